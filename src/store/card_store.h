#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "card_history.h"
#include "card_record.h"
#include "card_table.h"
#include "category_append.h"
#include "category_file.h"
#include "conflict_copies.h"
#include "data_folder.h"
#include "data_folder_lock.h"
#include "file_stamp.h"
#include "libraries.h"
#include "renumber.h"
#include "store_error.h"

namespace quillet {

// The category and card last open in one library (rows 0 to 3) or in the search results (row 4).
struct LibraryState {
    std::string categoryName;
    std::string cardName;
    std::string categoryPath;  // full path of the category file, empty if none

    bool operator==(const LibraryState&) const = default;
};

enum class CardNameCheck { Free, Taken, Unreadable };
enum class CategoryNameCheck { Free, Taken, Unreadable };

// The category whose cards are in the open table. Replaced as a whole: a file and its stored name, with what
// the file looked like when we read or wrote it. Only a category read whole is ever open, so it may be written
// back.
struct OpenCategory {
    std::filesystem::path file;  // empty: none open
    std::string storedName;
    using Stamp = FileStamp;
    Stamp stamp;

    bool IsOpen() const { return !file.empty(); }
};

class CardStore;

// The data folder's lock held for one write, however long it takes (an import on a thread of its own, say): for
// as long as this object lives. Empty when the lock could not be had; Error() says why.
class DataFolderWrite final {
public:
    DataFolderWrite() = default;
    DataFolderWrite(DataFolderWrite&& other) noexcept
        : m_store(std::exchange(other.m_store, nullptr)), m_error(std::move(other.m_error)) {}
    DataFolderWrite& operator=(DataFolderWrite&& other) noexcept;
    DataFolderWrite(const DataFolderWrite&) = delete;
    DataFolderWrite& operator=(const DataFolderWrite&) = delete;
    ~DataFolderWrite();

    explicit operator bool() const { return m_store != nullptr; }
    const StoreError& Error() const { return m_error; }

private:
    friend class CardStore;
    DataFolderWrite(CardStore* store, StoreError error) : m_store(store), m_error(std::move(error)) {}

    CardStore* m_store = nullptr;
    StoreError m_error;
};

// What windows learn of a change they did not make themselves. Every method has an empty body: a listener
// takes what it needs.
class StoreListener {
public:
    StoreListener() = default;
    StoreListener(const StoreListener&) = delete;
    StoreListener& operator=(const StoreListener&) = delete;
    // Stops listening: a window may go after the store it listened to, or before it.
    virtual ~StoreListener();
    // A library's categories changed on disk: written from another window, by a tool, or by another program.
    virtual void CategoriesChanged(int library) { static_cast<void>(library); }
    // Another category is open, or none, or the open one was read again.
    virtual void OpenCategoryChanged() {}
    // Another card (or the category node) is selected, or another library chosen.
    virtual void SelectionChanged() {}
    // A write of the open category found it changed by another writer and merged both sides' cards; in the
    // middle of the write that told it, so a window takes it in once the operation at hand is over.
    // `bothChanged`: the cards both sides changed (stored names), whose other text went into a card beside, named
    // as `beside` says.
    virtual void OpenCategoryMerged(const std::vector<std::string>& bothChanged,
                                    const std::vector<std::string>& beside) {
        static_cast<void>(bothChanged);
        static_cast<void>(beside);
    }
    // Another program or computer added, changed, renamed or removed category files of the library.
    virtual void ChangedOnDisk(int library) { static_cast<void>(library); }
    // File-sync tools' conflict copies were merged into their categories and moved into the recycle bin.
    virtual void ConflictCopiesMerged(const std::vector<ConflictCopyMerged>& merged) { static_cast<void>(merged); }

private:
    friend class CardStore;
    CardStore* m_store = nullptr;
};

// The shared state of the program: which library is current, which category is open with its cards, which card
// is selected, the search results and each library's remembered category and card. Every window works on the
// one instance the application owns; tests make their own in a temporary folder. What can be worked out (the
// open category's name, path and number of cards) is, never kept twice; everything changes through the
// methods below, and windows learn of changes made by others through StoreListener.
class CardStore final {
public:
    explicit CardStore(std::filesystem::path programFolder = {});
    CardStore(const CardStore&) = delete;
    CardStore& operator=(const CardStore&) = delete;
    ~CardStore();

    const std::filesystem::path& ProgramFolder() const { return m_programFolder; }
    void SetProgramFolder(std::filesystem::path folder) { m_programFolder = std::move(folder); }

    std::filesystem::path CategoryFolder() const;
    // Failure is left to later file operations, which report it with the file's name.
    void EnsureDataFolder() const;
    // Each of these answers nothing for an index outside 0 to 3.
    std::optional<std::filesystem::path> CategoryFileName(int library, int number) const;
    std::optional<std::filesystem::path> NewCategoryPath(int library) const;
    // Empty for an index outside 0 to 3.
    std::vector<CategoryInfo> ListCategories(int library, HeaderCheck check = HeaderCheck::Skip) const;

    // No category of the library has this name (byte for byte). A folder or file that cannot be read makes the
    // answer "cannot tell", never "free": a duplicate must not slip through.
    CategoryNameCheck CheckCategoryName(int library, const std::string& candidate,
                                        StoreError* readError = nullptr) const;
    // Reloads the open category from its file, then looks for the name. With nothing open the answer is
    // Unreadable.
    CardNameCheck CheckCardName(const std::string& candidate, StoreError* readError = nullptr);

    // The one-writer lock of the data folder, held by whoever writes for as long as the write lasts. Taken here,
    // it is kept until released (the tool holds it for one command); otherwise every write takes it for itself.
    StoreError AcquireDataLock(std::string_view holder, DataFolderLock::Hold hold = DataFolderLock::Hold::Brief,
                               std::chrono::milliseconds patience = {});
    bool HoldsDataLock() const { return m_lock.HeldFor(CategoryFolder()); }
    void ReleaseDataLock() { m_lock.Release(); }
    // Finishes an interrupted renumbering and removes stale temporary files; needs the lock.
    StoreError RecoverInterruptedWork();
    // Every write into the data folder, by any window, tool or command, runs in here: with the folder's lock held
    // for it, taken now when it is not held (waiting a moment for another writer) and refused, with nothing
    // written, when another holds it. Writes may nest; the inner ones find the lock held.
    StoreError WriteInDataFolder(const std::function<StoreError()>& write);
    // The same for a write that outlives one call: the lock is held while the returned object lives.
    DataFolderWrite BeginWrite();

    // The library shown: 0 to 3, or 4 for the search results of reading mode.
    int Library() const { return m_library; }
    void ChooseLibrary(int library);
    // The category and card last open in a library (0 to 4); each library's row follows its open category and
    // selection.
    const LibraryState& Remembered(int library) const;
    // Remembering another category forgets the card remembered in the old one.
    void RememberCategory(int library, std::string name, std::filesystem::path file = {});
    void RememberCard(int library, std::string cardName);
    void Forget(int library);
    const std::array<LibraryState, kLibraryCount + 1>& RememberedRows() const { return m_remembered; }
    void SetRememberedRows(const std::array<LibraryState, kLibraryCount + 1>& rows) { m_remembered = rows; }

    // The open category. Opening reads the file whole into the open table; it is accepted only as a category
    // file of the current library inside the data folder. A failed open leaves nothing open.
    const OpenCategory& Open() const { return m_open; }
    const CardTable& Cards() const { return m_cards; }
    StoreError OpenCategoryFile(const std::filesystem::path& file, HeaderCheck check);
    // This file is the open category, read whole and unchanged on disk since: reading it again would give the
    // same table.
    bool IsOpenAndUnchanged(const std::filesystem::path& file) const;
    void CloseCategory();
    // Another writer changed the open category while this card has unsaved text: reads it again, once, and
    // takes it only when they left this card as it was read (its save then replaces nothing of theirs). False,
    // and nothing changed, otherwise: the save merges both sides.
    bool ReadAgainKeepingCard(const std::string& cardName);
    // Writes the open category with this name and these cards (what we made of the open cards), and makes them
    // the open state. Refused unless a category is open and readable and the lock is ours. When another writer
    // changed the file since we read it, their cards and ours are merged card by card and the listeners are
    // told (OpenCategoryMerged); a file that went away is not made again. Every card the write replaces is kept
    // in the card history first, as made by `source`.
    StoreError WriteOpenCategory(const std::string& name, const CardTable& cards,
                                 VersionSource source = VersionSource::Edit);
    // Writes this text into the first card of that name (the one a lookup by name shows) of the open category.
    StoreError WriteCardText(const std::string& cardName, const std::string& text,
                             VersionSource source = VersionSource::Edit);
    // Adds a card at the end of a category, streaming over the file instead of reading it into the open table;
    // refused like every write without the lock. `nameTaken` says a card of that name is there already and
    // nothing was written.
    StoreError AppendCard(const std::filesystem::path& file, const CardRecord& card, bool& nameTaken);
    // Creates a new, empty category of the library under its first free number, and opens it.
    StoreError CreateCategory(int library, const std::string& name);
    // The open category's file is gone (deleted by us): nothing may write it back.
    void ForgetDeletedCategory(const std::filesystem::path& file);
    // New numbers 1, 2, 3, ... for the library's categories, in the order of these files.
    StoreError RenumberCategories(int library, const std::vector<std::filesystem::path>& order,
                                  const RenumberProbe& probe = {});

    // The selected card of the open category, by name (the first card of that name); empty: the category node,
    // or nothing. Selecting also remembers it in the library's row.
    const std::string& SelectedCardName() const { return m_selectedCard; }
    void SelectCard(std::string name);

    // The save question about the selected card's edited text is being asked, or was answered No. Cleared
    // whenever the editor is filled anew or the card is written.
    bool CardEdited() const { return m_cardEdited; }
    void MarkCardEdited(bool edited) { m_cardEdited = edited; }
    // The category node of entry mode's tree was filled and expanded.
    bool CategoryNodeOpen() const { return m_categoryNodeOpen; }
    void SetCategoryNodeOpen(bool open) { m_categoryNodeOpen = open; }

    // The hits of the last search of reading mode, shown there as library 4.
    const CardTable& SearchResults() const { return m_searchResults; }
    void SetSearchResults(CardTable results) { m_searchResults = std::move(results); }

    // Keeps track of the category files from now on, so that TakeInChangesOnDisk can tell others' changes from
    // ours. The program does; a command of the tool has no use for it.
    void TrackChangesOnDisk();
    // Called when the data folder changed on disk (a watcher saw it): merges file-sync tools' conflict copies
    // into their categories, then tells the listeners which libraries' category files others changed since the
    // last look. Our own writes are no change.
    void TakeInChangesOnDisk();
    // The same after the conflict copies were merged elsewhere (by a store of its own on another thread, so that
    // ten thousand copies never hold a window): tells what was merged, a copy that could not be merged once, and
    // which libraries others changed, the merged ones included.
    void TakeInChangesOnDisk(std::vector<ConflictCopyMerged> mergedElsewhere);
    // Every conflict copy of a category file merged into its category, the copy moved into the recycle bin.
    // A copy that cannot be merged (damaged, say) is in `merged` with its error, and the others are merged all
    // the same; the first such error is returned.
    // `mine`: the category files as this computer last saw them (KnownCategoryFiles), so that a card both sides
    // changed keeps this computer's text under its name.
    StoreError MergeConflictCopies(std::vector<ConflictCopyMerged>& merged, const FileStamps* mine = nullptr);
    FileStamps KnownCategoryFiles() const { return m_knownFiles; }
    // Tells the listeners (but `from`, which made the change) what changed. A listener listens to one store.
    void AddListener(StoreListener& listener);
    void RemoveListener(StoreListener& listener);
    void AnnounceCategoriesChanged(int library, const StoreListener* from = nullptr) const;
    void AnnounceOpenCategoryChanged(const StoreListener* from = nullptr) const;
    void AnnounceSelectionChanged(const StoreListener* from = nullptr) const;

    // For tests: runs whenever the outermost write has ended and given the folder's lock back, which is when
    // another writer may come in.
    void SetAfterWriteProbe(std::function<void()> probe) { m_afterWrite = std::move(probe); }

private:
    // The library whose pattern the open category's file name matches.
    int OpenLibrary() const;
    StoreError CheckWritable(const std::filesystem::path& file) const;
    // The open category is now this one; the library's remembered row follows it.
    void BecomeOpen(OpenCategory open);
    StoreError EnsureLock();
    void Tell(const StoreListener* from, const std::function<void(StoreListener&)>& tell) const;
    friend class DataFolderWrite;
    void EndWrite();
    using FolderStamps = FileStamps;
    FolderStamps StampCategoryFiles() const;
    // Compares the category files with what we knew of them, notes the libraries that differ and knows them so.
    void NoteOthersChanges();

    std::filesystem::path m_programFolder;
    int m_library = 1;
    std::array<LibraryState, kLibraryCount + 1> m_remembered;
    OpenCategory m_open;
    CardTable m_cards;
    std::string m_selectedCard;
    bool m_cardEdited = false;
    bool m_categoryNodeOpen = false;
    CardTable m_searchResults;
    std::vector<StoreListener*> m_listeners;
    DataFolderLock m_lock;
    std::string m_lockHolder = "青榆资料夹";
    DataFolderLock::Hold m_lockHold = DataFolderLock::Hold::Brief;
    int m_writeDepth = 0;
    bool m_lockedForWrite = false;  // taken by the outermost write, given back when it ends
    bool m_tracking = false;
    FolderStamps m_knownFiles;        // the category files as our last look or our last write left them
    std::set<int> m_changedByOthers;  // libraries others changed, not yet told
    FolderStamps m_toldUnmergeable;   // conflict copies that could not be merged, as they were when told
    std::function<void()> m_afterWrite;
};

}  // namespace quillet
