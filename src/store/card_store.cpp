/*
 * Keeps the program's shared state: which library is chosen, the open category with its cards, the
 * selected card and each library's remembered row, and tells registered listeners of changes.
 * Every write into the data folder goes through BeginWrite or WriteInDataFolder, which count
 * nesting in m_writeDepth and take the folder lock only for the outermost write; EndWrite
 * re-stamps the category files, gives back a lock it took and runs the after-write probe. With
 * tracking on, file stamps are compared with m_knownFiles so that only other writers' changes are
 * announced, after sync-conflict copies are merged. WriteOpenCategory writes directly when the
 * file's stamp still matches what was read, and otherwise merges three ways with the other
 * writer's version.
 */
#include "card_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "atomic_file.h"
#include "card_history.h"
#include "card_merge.h"
#include "recycle_bin.h"

namespace quillet {
namespace {

// How long a write waits for another writer's write to end before it is refused, naming that writer.
constexpr std::chrono::milliseconds kWritePatience{3000};

}  // namespace

CardStore::CardStore(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

std::filesystem::path CardStore::CategoryFolder() const { return DataFolderOf(m_programFolder); }

void CardStore::EnsureDataFolder() const { CreateFolder(CategoryFolder()); }

std::optional<std::filesystem::path> CardStore::CategoryFileName(int library, int number) const {
    // The number must be 1 or more; 0 or a negative number gives no path, as does a library that
    // fails IsLibrary.
    if (!IsLibrary(library) || number < 1) {
        return std::nullopt;
    }
    return CategoryFilePath(CategoryFolder(), library, number);
}

std::optional<std::filesystem::path> CardStore::NewCategoryPath(int library) const {
    if (!IsLibrary(library)) {
        return std::nullopt;
    }
    return FirstFreeCategoryPath(CategoryFolder(), library);
}

std::vector<CategoryInfo> CardStore::ListCategories(int library, HeaderCheck check) const {
    if (!IsLibrary(library)) {
        return {};
    }
    return ReadCategoryList(CategoryFolder(), library, check);
}

CategoryNameCheck CardStore::CheckCategoryName(int library, const std::string& candidate, StoreError* readError) const {
    // A default StoreError tests false; it becomes true only for a bad library or a read failure.
    StoreError error;
    if (!IsLibrary(library)) {
        error = StoreError{StoreErrorKind::Refused, {}, "资料库编号无效"};
    }
    // With a bad library the folder is never listed, so the loop is skipped and the answer is
    // Unreadable.
    const std::vector<std::filesystem::path> files =
        error ? std::vector<std::filesystem::path>{} : CategoryFiles(CategoryFolder(), library, &error);
    // Reads into locals: a name check leaves the current category name and the card count alone.
    for (const std::filesystem::path& file : files) {
        std::string name;
        std::int32_t count = 0;
        if (StoreError fileError = ReadCategoryFile(file, ReadMode::HeaderOnly, HeaderCheck::Skip, {name, count})) {
            error = fileError;
            // The scan stops at the first unreadable file: a match in an earlier file still
            // answers Taken, but none after it is looked at.
            break;
        }
        if (name == candidate) {
            return CategoryNameCheck::Taken;
        }
    }
    if (error) {
        if (readError) {
            *readError = error;
        }
        return CategoryNameCheck::Unreadable;
    }
    return CategoryNameCheck::Free;
}

CardNameCheck CardStore::CheckCardName(const std::string& candidate, StoreError* readError) {
    // Reopening closes and reads the file again; if that fails, nothing stays open afterwards.
    StoreError error = m_open.IsOpen() ? OpenCategoryFile(m_open.file, HeaderCheck::Skip)
                                       : StoreError{StoreErrorKind::Refused, {}, "没有打开的类别"};
    if (error) {
        if (readError) {
            *readError = error;
        }
        return CardNameCheck::Unreadable;
    }
    // FindFirst's index counts as a hit only when it is below Size().
    return m_cards.FindFirst(candidate) < m_cards.Size() ? CardNameCheck::Taken : CardNameCheck::Free;
}

StoreError CardStore::AcquireDataLock(std::string_view holder, DataFolderLock::Hold hold,
                                      std::chrono::milliseconds patience) {
    // Holder and hold are kept so that EnsureLock can take the lock again later under the same
    // name.
    m_lockHolder = holder;
    m_lockHold = hold;
    // A lock taken here is not flagged, so EndWrite never gives it back; only ReleaseDataLock
    // does.
    m_lockedForWrite = false;
    return m_lock.Acquire(CategoryFolder(), holder, hold, patience);
}

StoreError CardStore::EnsureLock() {
    if (HoldsDataLock()) {
        // Held already (by AcquireDataLock): only confirmed, and m_lockedForWrite stays as it was.
        return m_lock.Confirm();
    }
    // Another writer's write (the tool adding a card, say) is over in moments: it is waited for.
    StoreError error = m_lock.Acquire(CategoryFolder(), m_lockHolder, m_lockHold, kWritePatience);
    // Only a lock taken here is marked for release when the outermost write ends.
    m_lockedForWrite = !error;
    return error;
}

void CardStore::EndWrite() {
    // Inner writes only count down; the stamping, release and probe happen once, at the outermost
    // end.
    if (--m_writeDepth > 0) {
        return;
    }
    if (m_tracking) {
        // Stamped while the lock is still held, so the new baseline holds our writes and nothing
        // from another writer.
        m_knownFiles = StampCategoryFiles();  // what we wrote is no news
    }
    if (m_lockedForWrite) {
        m_lock.Release();
        m_lockedForWrite = false;
    }
    if (m_afterWrite) {
        // Runs after the lock is given back, when another writer may already come in.
        m_afterWrite();
    }
}

CardStore::FolderStamps CardStore::StampCategoryFiles() const {
    FolderStamps stamps;
    std::error_code error;
    // The error_code overloads never throw: a missing or unreadable folder just ends the loop,
    // giving fewer or no stamps.
    for (std::filesystem::directory_iterator it(CategoryFolder(), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        for (int library = 0; library < kLibraryCount; ++library) {
            if (IsCategoryFileName(library, name)) {
                stamps.emplace(name, StampOfFile(it->path()));
                break;
            }
        }
    }
    return stamps;
}

void CardStore::NoteOthersChanges() {
    FolderStamps now = StampCategoryFiles();
    // Each library whose pattern matches the name is noted, not just the first.
    const auto noteLibraryOf = [this](const std::string& name) {
        for (int library = 0; library < kLibraryCount; ++library) {
            if (IsCategoryFileName(library, name)) {
                m_changedByOthers.insert(library);
            }
        }
    };
    // New and changed files count here, removed ones in the next loop. Example: known {A, B}, now
    // {A changed, C}: the libraries of A, C and B are all noted.
    for (const auto& [name, stamp] : now) {
        const auto known = m_knownFiles.find(name);
        if (known == m_knownFiles.end() || known->second != stamp) {
            noteLibraryOf(name);
        }
    }
    for (const auto& [name, stamp] : m_knownFiles) {
        if (!now.contains(name)) {
            noteLibraryOf(name);
        }
    }
    // The baseline moves on so the same change is not noted twice.
    m_knownFiles = std::move(now);
}

void CardStore::TrackChangesOnDisk() {
    m_tracking = true;
    m_knownFiles = StampCategoryFiles();
    // Pending notes from before tracking started are dropped.
    m_changedByOthers.clear();
}

StoreError CardStore::MergeConflictCopies(std::vector<ConflictCopyMerged>& merged, const FileStamps* mine) {
    merged.clear();
    if (!MayHoldConflictCopies(CategoryFolder())) {
        return {};  // no lock taken for nothing
    }
    return WriteInDataFolder([&]() -> StoreError {
        // The bin and the history first: a category's merge reads them for what each side deleted and replaced.
        StoreError first = RecycleBin(CategoryFolder()).SeparateSyncCopies();
        if (StoreError error = CardHistory(CategoryFolder()).UniteSyncCopies(); error && !first) {
            first = std::move(error);
        }
        // The copies of each category together: one read and one write of it however many there are.
        std::map<std::filesystem::path, std::vector<ConflictCopy>> byCategory;
        for (ConflictCopy& copy : FindConflictCopies(CategoryFolder())) {
            // Copies are grouped by the path of the category they belong to; std::map visits the
            // categories in path order.
            byCategory[copy.original].push_back(std::move(copy));
        }
        for (const auto& [original, copies] : byCategory) {
            StoreError error = MergeConflictCopiesOf(CategoryFolder(), copies, merged, mine);
            if (error && !first) {
                first = std::move(error);
            }
        }
        return first;
    });
}

void CardStore::TakeInChangesOnDisk() {
    if (!m_tracking) {
        return;
    }
    std::vector<ConflictCopyMerged> merged;
    // A copy that cannot be merged now (another writer holds the folder) is tried again at the next change.
    const FileStamps mine = m_knownFiles;
    // The returned error is dropped; each copy's failure is carried in `merged`.
    static_cast<void>(MergeConflictCopies(merged, &mine));
    TakeInChangesOnDisk(std::move(merged));
}

void CardStore::TakeInChangesOnDisk(std::vector<ConflictCopyMerged> merged) {
    if (!m_tracking) {
        return;
    }
    for (const ConflictCopyMerged& copy : merged) {
        for (int library = 0; library < kLibraryCount; ++library) {
            if (IsCategoryFileName(library, copy.original.filename().string())) {
                // The merge's write re-stamped these files as ours, so NoteOthersChanges would not
                // report them.
                m_changedByOthers.insert(library);  // their cards, though a write of ours brought them in
            }
        }
    }
    // One that cannot be merged at all (damaged) is said once, not at every change, until it changes.
    FolderStamps unmergeable;
    // Keeps a failed copy unless it was told before with the same stamp. Example: told with stamp
    // s, fails again with s: dropped; its file changes to s': told again.
    std::erase_if(merged, [&](const ConflictCopyMerged& copy) {
        if (!copy.error) {
            return false;
        }
        const std::string name = copy.copy.filename().string();
        const OpenCategory::Stamp stamp = StampOfFile(copy.copy);
        unmergeable.emplace(name, stamp);
        const auto told = m_toldUnmergeable.find(name);
        return told != m_toldUnmergeable.end() && told->second == stamp;
    });
    // Only copies failing now are remembered, so one that merges or vanishes and later fails again
    // is told anew.
    m_toldUnmergeable = std::move(unmergeable);
    if (!merged.empty()) {
        Tell(nullptr, [&merged](StoreListener& listener) { listener.ConflictCopiesMerged(merged); });
    }
    NoteOthersChanges();
    // The set is emptied before any listener runs, so notes a listener's actions add wait for the
    // next call.
    for (const int library : std::exchange(m_changedByOthers, {})) {
        Tell(nullptr, [library](StoreListener& listener) { listener.ChangedOnDisk(library); });
    }
}

DataFolderWrite& DataFolderWrite::operator=(DataFolderWrite&& other) noexcept {
    if (this != &other) {
        if (m_store) {
            // Ends the write this object held before taking over the other's, keeping the depth
            // count balanced.
            m_store->EndWrite();
        }
        m_store = std::exchange(other.m_store, nullptr);
        m_error = std::move(other.m_error);
    }
    return *this;
}

DataFolderWrite::~DataFolderWrite() {
    if (m_store) {
        m_store->EndWrite();
    }
}

DataFolderWrite CardStore::BeginWrite() {
    // Only the outermost write makes the folder, takes the lock and notes others' changes; nested
    // ones just count.
    if (m_writeDepth == 0) {
        // The first write of a new installation makes the folder, which the lock lives in.
        EnsureDataFolder();
        if (StoreError error = EnsureLock()) {
            // A refused write does not count: the object is empty, and its destructor calls no
            // EndWrite.
            return DataFolderWrite(nullptr, std::move(error));
        }
        if (m_tracking) {
            // Noted before we write, or EndWrite's re-stamp would hide others' changes as ours.
            NoteOthersChanges();  // what others did before this write is news, however late the watcher is
        }
    }
    ++m_writeDepth;
    return DataFolderWrite(this, {});
}

StoreError CardStore::WriteInDataFolder(const std::function<StoreError()>& write) {
    // The lock is held until `writing` is destroyed on return, after write() has run.
    const DataFolderWrite writing = BeginWrite();
    return writing ? write() : writing.Error();
}

StoreError CardStore::RecoverInterruptedWork() {
    // Does not take the lock: it must be held already through AcquireDataLock.
    if (!HoldsDataLock()) {
        return StoreError{StoreErrorKind::Locked, CategoryFolder(), "没有取得资料文件夹的写入权"};
    }
    return quillet::RecoverInterruptedWork(CategoryFolder());
}

StoreError CardStore::CheckWritable(const std::filesystem::path& file) const {
    // Only a category file of a library, directly in our data folder: a remembered or damaged path can never
    // make us write anywhere else.
    bool categoryName = false;
    for (int library = 0; library < kLibraryCount; ++library) {
        // The name must match some library's category pattern.
        categoryName = categoryName || IsCategoryFileName(library, file.filename().string());
    }
    // The parent is compared as a path, with no resolving: a file in a subfolder is refused even
    // if its name matches.
    if (file.parent_path() != CategoryFolder() || !categoryName) {
        return StoreError{StoreErrorKind::Refused, file, "这不是资料文件夹中的类别文件，不能写入"};
    }
    return {};
}

void CardStore::BecomeOpen(OpenCategory open) {
    m_open = std::move(open);
    // The row is updated only for a library that passes IsLibrary.
    if (IsLibrary(m_library)) {
        LibraryState& row = m_remembered[m_library];
        row.categoryName = m_open.storedName;
        row.categoryPath = m_open.file.string();
    }
}

void CardStore::ChooseLibrary(int library) {
    // Out-of-range numbers are ignored and the current library stays.
    if (library >= 0 && library <= kSearchResultsLibrary) {
        m_library = library;
    }
}

const LibraryState& CardStore::Remembered(int library) const {
    // An index out of range reads a shared empty row.
    static const LibraryState kNone;
    return library >= 0 && library <= kSearchResultsLibrary ? m_remembered[library] : kNone;
}

void CardStore::RememberCategory(int library, std::string name, std::filesystem::path file) {
    if (library >= 0 && library <= kSearchResultsLibrary) {
        LibraryState& row = m_remembered[library];
        // The card remembered belongs to the category: it goes when another category is remembered.
        if (row.categoryName != name) {
            row.cardName.clear();
        }
        row.categoryName = std::move(name);
        row.categoryPath = file.string();
    }
}

void CardStore::RememberCard(int library, std::string cardName) {
    if (library >= 0 && library <= kSearchResultsLibrary) {
        m_remembered[library].cardName = std::move(cardName);
    }
}

void CardStore::Forget(int library) {
    if (library >= 0 && library <= kSearchResultsLibrary) {
        m_remembered[library] = LibraryState{};
    }
}

void CardStore::SelectCard(std::string name) {
    // The name is copied into the row before being moved into the selection.
    RememberCard(m_library, name);
    m_selectedCard = std::move(name);
}

StoreListener::~StoreListener() {
    if (m_store) {
        // The store's destructor clears m_store first, so a listener outliving its store calls
        // nothing on it.
        m_store->RemoveListener(*this);
    }
}

CardStore::~CardStore() {
    for (StoreListener* listener : m_listeners) {
        listener->m_store = nullptr;
    }
}

void CardStore::AddListener(StoreListener& listener) {
    if (listener.m_store) {
        // A listener is in one store only; adding it again to the same store removes it first, so
        // it is never listed twice.
        listener.m_store->RemoveListener(listener);
    }
    listener.m_store = this;
    m_listeners.push_back(&listener);
}

void CardStore::RemoveListener(StoreListener& listener) {
    if (std::erase(m_listeners, &listener) > 0) {
        listener.m_store = nullptr;
    }
}

void CardStore::Tell(const StoreListener* from, const std::function<void(StoreListener&)>& tell) const {
    // A listener may add or remove listeners (a window closing, say): each is told only while it listens.
    const std::vector<StoreListener*> listeners = m_listeners;
    for (StoreListener* listener : listeners) {
        if (listener != from && std::ranges::find(m_listeners, listener) != m_listeners.end()) {
            tell(*listener);
        }
    }
}

void CardStore::AnnounceCategoriesChanged(int library, const StoreListener* from) const {
    Tell(from, [library](StoreListener& listener) { listener.CategoriesChanged(library); });
}

void CardStore::AnnounceOpenCategoryChanged(const StoreListener* from) const {
    Tell(from, [](StoreListener& listener) { listener.OpenCategoryChanged(); });
}

void CardStore::AnnounceSelectionChanged(const StoreListener* from) const {
    Tell(from, [](StoreListener& listener) { listener.SelectionChanged(); });
}

StoreError CardStore::OpenCategoryFile(const std::filesystem::path& file, HeaderCheck check) {
    const std::filesystem::path path = file;  // `file` may be our own member, which closing clears
    // Reading the open category again (the name checks do) keeps the card that is selected in it.
    const bool reopening = m_open.IsOpen() && m_open.file == path;
    // Saved before CloseCategory clears the selection and the library's remembered row.
    const std::string selectedCard = m_selectedCard;
    const std::string rememberedCard = Remembered(m_library).cardName;
    // Closed first: a failed open leaves nothing open.
    CloseCategory();
    if (StoreError error = CheckWritable(path)) {
        return error;
    }
    // Beyond CheckWritable, the name must match the current library's pattern.
    if (!IsLibrary(m_library) || !IsCategoryFileName(m_library, path.filename().string())) {
        return StoreError{StoreErrorKind::Refused, path, "这不是当前资料库的类别文件"};
    }
    // Stamped before reading, so a change made during the read shows as a different stamp and the
    // next save merges.
    const OpenCategory::Stamp stamp = StampOfFile(path);
    std::string name;
    std::int32_t count = 0;
    // Contents stay in the file until a card is shown: a big category opens in the time its names take.
    if (StoreError error = ReadCategoryFile(path, ReadMode::ContentsOnDemand, check, {name, count, &m_cards})) {
        // A failed read may have filled the table partly; it is emptied.
        m_cards.Clear();
        return error;
    }
    BecomeOpen(OpenCategory{path, name, stamp});
    // Only a reopen of the same file restores the selection and remembered card; BecomeOpen
    // restored its name and path.
    if (reopening) {
        m_selectedCard = selectedCard;
        RememberCard(m_library, rememberedCard);
    }
    return {};
}

bool CardStore::IsOpenAndUnchanged(const std::filesystem::path& file) const {
    return m_open.IsOpen() && m_open.file == file && !m_cards.ContentError() && StampOfFile(file) == m_open.stamp;
}

bool CardStore::ReadAgainKeepingCard(const std::string& cardName) {
    // Our table and its index of the card, before anything is read.
    const std::size_t mine = m_cards.FindFirst(cardName);
    if (!m_open.IsOpen() || mine >= m_cards.Size() || m_cards.ContentError()) {
        return false;
    }
    const OpenCategory::Stamp stamp = StampOfFile(m_open.file);
    std::string name;
    std::int32_t count = 0;
    CardTable theirs;
    // A failed read changes nothing and answers false.
    if (ReadCategoryFile(m_open.file, ReadMode::ContentsOnDemand, HeaderCheck::Check, {name, count, &theirs})) {
        return false;
    }
    const std::size_t found = theirs.FindFirst(cardName);
    if (found >= theirs.Size() || !(theirs.At(found) == m_cards.At(mine)) || theirs.ContentError() ||
        m_cards.ContentError()) {
        return false;
    }
    // The whole table becomes theirs; the unsaved text is not in m_cards.
    m_cards = std::move(theirs);
    BecomeOpen(OpenCategory{m_open.file, name, stamp});
    return true;
}

void CardStore::CloseCategory() {
    m_open = {};
    m_cards.Clear();
    m_selectedCard.clear();
    if (IsLibrary(m_library)) {
        // Closing also forgets the current library's remembered category and card.
        m_remembered[m_library] = LibraryState{};
    }
}

int CardStore::OpenLibrary() const {
    const std::string fileName = m_open.file.filename().string();
    for (int library = 0; library < kLibraryCount; ++library) {
        if (IsCategoryFileName(library, fileName)) {
            return library;
        }
    }
    // Nothing open (an empty name) or no match falls back to the current library.
    return m_library;
}

StoreError CardStore::WriteOpenCategory(const std::string& name, const CardTable& cards, VersionSource source) {
    if (!m_open.IsOpen()) {
        return StoreError{StoreErrorKind::Refused, m_open.file, "没有完整打开的类别，不能保存"};
    }
    if (StoreError error = CheckWritable(m_open.file)) {
        return error;
    }
    std::optional<ConcurrentMerge> merged;
    std::string writtenName = name;
    OpenCategory::Stamp written;
    if (StoreError error = WriteInDataFolder([&]() -> StoreError {
            const OpenCategory::Stamp onDisk = StampOfFile(m_open.file);
            const CardHistory history(CategoryFolder());
            // Unchanged since read: the replaced cards go into the history, then the file is
            // written.
            if (onDisk == m_open.stamp) {
                if (StoreError error =
                        history.KeepReplaced(OpenLibrary(), m_open.storedName, m_cards, name, cards, source)) {
                    return error;
                }
                return WriteCategoryFile(m_open.file, name, cards, AtomicFileWriter::FolderSync::Now, &written);
            }
            // A default stamp is taken as the file being gone; it is not made again.
            if (onDisk == OpenCategory::Stamp{}) {
                return StoreError{StoreErrorKind::Refused, m_open.file,
                                  "类别文件在读出以后被别的程序删除或移走了，这次没有保存。请重新选择类别"};
            }
            // Another writer's version, merged with ours over what we read; never written over unread.
            std::string theirName;
            std::int32_t count = 0;
            CardTable theirs;
            if (StoreError error =
                    ReadCategoryFile(m_open.file, ReadMode::Full, HeaderCheck::Check, {theirName, count, &theirs})) {
                return error;
            }
            // Three-way merge: m_cards is what we read, `cards` our edit, `theirs` the file now.
            merged = MergeConcurrentChanges(m_cards, cards, theirs);
            for (const CardTable* read : std::initializer_list<const CardTable*>{&m_cards, &cards}) {
                // A table whose contents could not be read fully stops the write before anything
                // is kept or written.
                if (const StoreError& unread = read->ContentError()) {
                    return unread;
                }
            }
            if (name == m_open.storedName) {
                // Example: read "A", they renamed to "B": we kept "A", so "B" is written; had we
                // renamed to "C", "C" is written.
                writtenName = theirName;  // their rename stands unless we renamed it too
            }
            // What replaces their cards is a merge of both sides, whoever asked for the write.
            if (StoreError error = history.KeepReplaced(OpenLibrary(), theirName, theirs, writtenName, merged->cards,
                                                        VersionSource::Merge)) {
                return error;
            }
            return WriteCategoryFile(m_open.file, writtenName, merged->cards, AtomicFileWriter::FolderSync::Now,
                                     &written);
        })) {
        return error;
    }
    if (merged) {
        m_cards = std::move(merged->cards);
    } else if (&cards != &m_cards) {
        m_cards = cards;
    }
    // The stamp of what we wrote, not of what is there now: another writer may have replaced it already, and
    // the next save must merge with that.
    BecomeOpen(OpenCategory{m_open.file, writtenName, written});
    if (merged) {
        // Told after the new state is in place; `merged` outlives the call, so capturing it by
        // reference holds.
        Tell(nullptr,
             [&](StoreListener& listener) { listener.OpenCategoryMerged(merged->bothChanged, merged->beside); });
    }
    return {};
}

StoreError CardStore::WriteCardText(const std::string& cardName, const std::string& text, VersionSource source) {
    // Edits a copy; the open table changes only if the write succeeds.
    CardTable cards = m_cards;
    cards.ReplaceFirstNamed(cardName, [&](const CardRecord& card) { return CardRecord{card.name, text, ""}; });
    return WriteOpenCategory(m_open.storedName, cards, source);
}

StoreError CardStore::AppendCard(const std::filesystem::path& file, const CardRecord& card, bool& nameTaken) {
    // Reset first, so a refused write never reports a taken name.
    nameTaken = false;
    if (StoreError error = CheckWritable(file)) {
        return error;
    }
    return WriteInDataFolder([&] {
        const AppendResult result = AppendCardToFile(file, card);
        nameTaken = result.nameTaken;
        return result.error;
    });
}

StoreError CardStore::CreateCategory(int library, const std::string& name) {
    if (!IsLibrary(library)) {
        return StoreError{StoreErrorKind::Refused, {}, "资料库编号无效"};
    }
    EnsureDataFolder();
    CardTable empty;
    empty.SetGrowthStep(500);
    StringSink bytes;
    // Serialised once outside the lock; every attempt writes the same bytes.
    WriteCategory(bytes, name, empty);
    std::filesystem::path file;
    OpenCategory::Stamp stamp;
    StoreError error;
    // Created exclusively: a number taken meanwhile is never written over, the next free one is used.
    error = WriteInDataFolder([&] {
        StoreError written;
        // At most three tries; only a file that already exists (EEXIST) retries, with the next
        // free number chosen anew.
        for (int attempt = 0; attempt < 3; ++attempt) {
            // The library passed IsLibrary above, so a path is always returned here.
            file = *NewCategoryPath(library);
            written = WriteFileAtomically(file, bytes.Bytes(), AtomicFileWriter::Target::New, &stamp);
            if (!written || written.reason != DescribeErrno(EEXIST)) {
                break;
            }
        }
        return written;
    });
    if (error) {
        return error;
    }
    ChooseLibrary(library);
    // CloseCategory empties m_cards, so the empty table is moved in after it.
    CloseCategory();
    m_cards = std::move(empty);
    BecomeOpen(OpenCategory{file, name, stamp});
    return {};
}

void CardStore::ForgetDeletedCategory(const std::filesystem::path& file) {
    // Only the open category's own file closes it.
    if (m_open.file == file) {
        CloseCategory();
    }
}

StoreError CardStore::RenumberCategories(int library, const std::vector<std::filesystem::path>& order,
                                         const RenumberProbe& probe) {
    // The lock is held for the whole renumbering.
    return WriteInDataFolder([&] { return RenumberCategoryFiles(CategoryFolder(), library, order, probe); });
}

}  // namespace quillet
