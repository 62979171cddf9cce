#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "card_table.h"
#include "store_error.h"

namespace quillet {

// What a deletion took, kept in the data folder's recycle bin.
struct TrashItem {
    enum class Kind { Category, Cards };

    // The time of the deletion, a sequence number and a random mark: "1765474000-0001-5c0ffee1".
    std::string id;
    Kind kind = Kind::Cards;
    int library = 0;
    std::string originalFile;             // a category's file name in the data folder
    bool syncCopy = false;                // a sync tool's conflict copy of a category, merged into it
    std::optional<std::size_t> position;  // a card's place in its category
    std::string categoryName;             // stored text
    std::int32_t cardCount = 0;
    // The names when there are few (at most kNamesListed), else none: a big item is listed in no time.
    std::vector<std::string> cardNames;
    std::int64_t deletedAt = 0;  // seconds since the epoch
    std::uint64_t bytes = 0;
    std::filesystem::path file;
    StoreError error;  // the bin's file is damaged: listed, never restored
};

struct RestoreOutcome {
    std::filesystem::path file;  // the category file restored into
    std::string categoryName;    // stored text, as restored
    std::vector<std::string> cardNames;
    bool cardsOnly = false;  // cards went back into a category, not a category as a whole
};

// The recycle bin: a folder in the data folder that no library's pattern matches. A deleted category's file is
// moved there whole, in one rename; deleted cards are written there as a category file of their own before
// their category lets them go. A crash at any moment leaves what was deleted in its place or in the bin.
class RecycleBin final {
public:
    static constexpr std::string_view kFolderName = "Quillet.trash";
    static constexpr auto kKeptFor = std::chrono::hours(24 * 30);
    static constexpr std::uint64_t kLargestSize = 256ull << 20;

    explicit RecycleBin(std::filesystem::path dataFolder);

    std::filesystem::path Folder() const { return m_dataFolder / kFolderName; }

    // Moves a category file of that library into the bin.
    StoreError TrashCategory(const std::filesystem::path& categoryFile, int library, std::string* id = nullptr);
    // The same for many files, each an item of its own: the bin is listed once and synced once, so ten thousand
    // files take what ten thousand renames do. Stops at the first file that cannot be moved.
    StoreError TrashCategories(const std::vector<std::filesystem::path>& categoryFiles, int library);
    // Keeps these cards of a category; write the category without them only after this succeeded. A single
    // card remembers its place, so that it goes back there.
    StoreError TrashCards(int library, const std::string& categoryName, const CardTable& cards,
                          std::string* id = nullptr, std::optional<std::size_t> position = std::nullopt);

    // Keeps these cards in the bin, then runs `write`, which writes their category without them. When that
    // write fails the item goes again: the bin only ever holds what was really taken away. No cards: only the
    // write.
    StoreError TrashCardsWhile(int library, const std::string& categoryName, const CardTable& cards,
                               const std::function<StoreError()>& write, std::string* id = nullptr,
                               std::optional<std::size_t> position = std::nullopt);

    static constexpr std::int32_t kNamesListed = 50;
    enum class Depth {
        FileNames,  // what the file names say, and the size
        Summary,    // and the category's name, its number of cards and their names when there are few
        Checked,    // and every card's structure read through, so that a damaged item says so
    };
    // Newest first.
    std::vector<TrashItem> List(Depth depth = Depth::Summary) const;
    // The item of that id, found by its file name alone.
    bool Holds(const std::string& id) const { return Find(id, Depth::FileNames).has_value(); }
    // A category goes back under its file name, or the library's first free number when that is taken, and
    // under its name, or beside a category that took it meanwhile ("name（恢复）"); cards go back to the end of
    // their category (made again when it is gone), a card whose name is taken beside it the same way.
    StoreError Restore(const std::string& id, RestoreOutcome* outcome = nullptr);
    StoreError Empty();
    // Removes one item without restoring it: the deletion it kept was not written after all.
    StoreError Discard(const std::string& id);
    // A sync tool that found one item name made on two computers keeps one and a conflict copy of the other, which
    // no listing would show: each such copy, and every second file of an id, becomes an item of its own under an
    // id nobody has, in the second of its deletion. `separated` counts them.
    StoreError SeparateSyncCopies(std::size_t* separated = nullptr);
    struct SyncCopy {
        std::filesystem::path file;
        std::string nameAfterId;  // ".<library>.cards.<place>", say: what its own name will have after its id
        std::int64_t deletedAt = 0;
    };
    // What SeparateSyncCopies would move, for whoever reports what is left over.
    std::vector<SyncCopy> SyncCopies() const;
    // Items older than kKeptFor go, then the oldest until the bin holds at most kLargestSize.
    void Expire(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

private:
    // Gives a new item the first id of this second that no item has; `place` puts it there, and its error for
    // a name taken meanwhile (EEXIST) means: try the next id.
    StoreError AddItem(const std::function<StoreError(const std::string& id)>& place,
                       const std::filesystem::path& about, std::string* id);
    static std::optional<TrashItem> ItemOf(const std::filesystem::directory_entry& entry);
    // The bin's folder is a link or a file: nothing of it is listed, changed or removed.
    StoreError FolderRefused() const;
    static void Read(TrashItem& item, Depth depth);
    std::optional<TrashItem> Find(const std::string& id, Depth depth) const;

    std::filesystem::path m_dataFolder;
};

}  // namespace quillet
