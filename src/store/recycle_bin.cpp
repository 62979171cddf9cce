/*
 * Keeps deleted categories and cards as files in a bin folder, so they can be listed, restored,
 * discarded, emptied or expired. Each item's name holds its id, library and kind, and sometimes a
 * card place or the category's file name. ParseName reads these names back, and ItemOf and List
 * build TrashItems from them. An id holds the second of the deletion, a sequence number and a
 * random mark. AddItem and TrashCategories pick a second and sequence number that no file in the
 * bin uses, and renameat2 with RENAME_NOREPLACE or a new-only atomic write stops a race from
 * overwriting an item. Restore is written so that a run cut short can be repeated: it finds what
 * was already put back and then only removes the bin's copy.
 */
#include "recycle_bin.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <unordered_map>

#include "atomic_file.h"
#include "category_file.h"
#include "codec.h"
#include "conflict_copies.h"
#include "data_folder.h"
#include "libraries.h"

namespace quillet {
namespace {

constexpr std::string_view kCategoryKind = "cat";
constexpr std::string_view kCardsKind = "cards";

// Whole seconds since the clock's epoch; ids and the age limit of Expire both count in them.
std::int64_t Seconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// Two computers sharing the folder through a sync tool may delete in the same second: a random mark in every
// id keeps their items' names apart, so that neither becomes the other's conflict copy.
std::string RandomMark() {
    static thread_local std::random_device random;
    char digits[16];
    // Eight hex digits of one random_device draw.
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(random()));
    return digits;
}

std::string Id(std::int64_t seconds, int sequence) {
    char id[48];
    // The seconds are padded to ten digits and the sequence to four, so for seconds of up to ten
    // digits the ids sort as text in the same order as by time, then by sequence.
    std::snprintf(id, sizeof id, "%010lld-%04d-%s", static_cast<long long>(seconds), sequence, RandomMark().c_str());
    return id;
}

// "<id>.<library>.cat.<file>", "<id>.<library>.cards" or "<id>.<library>.cards.<place>".
bool ParseName(const std::string& fileName, TrashItem& item) {
    const std::size_t first = fileName.find('.');
    const std::size_t second = first == std::string::npos ? first : fileName.find('.', first + 1);
    // The library is the single character between the first two dots; a library of two or more
    // characters is refused here.
    if (second == std::string::npos || second != first + 2) {
        return false;
    }
    item.id = fileName.substr(0, first);
    // A character that is not a digit gives a value that IsLibrary is expected to refuse just
    // below.
    item.library = fileName[first + 1] - '0';
    const std::string rest = fileName.substr(second + 1);
    if (!IsLibrary(item.library)) {
        return false;
    }
    if (rest == kCardsKind) {
        item.kind = TrashItem::Kind::Cards;
    } else if (rest.starts_with(std::string(kCardsKind) + ".")) {
        item.kind = TrashItem::Kind::Cards;
        std::size_t position = 0;
        const std::string digits = rest.substr(kCardsKind.size() + 1);
        // The place must use up every character after "cards.".
        if (std::from_chars(digits.data(), digits.data() + digits.size(), position).ptr !=
            digits.data() + digits.size()) {
            return false;
        }
        item.position = position;
    } else if (rest.starts_with(std::string(kCategoryKind) + ".") &&
               IsCategoryFileOrItsCopy(item.library, rest.substr(kCategoryKind.size() + 1))) {
        item.kind = TrashItem::Kind::Category;
        item.originalFile = rest.substr(kCategoryKind.size() + 1);
        // syncCopy marks a category item whose own file was a sync tool's conflict copy.
        item.syncCopy = ConflictCopyOriginal(item.originalFile).has_value();
    } else {
        return false;
    }
    const std::size_t dash = item.id.find('-');
    const char* end = item.id.data() + (dash == std::string::npos ? item.id.size() : dash);
    // deletedAt is the number before the first dash of the id; the characters after it are not
    // checked here.
    return std::from_chars(item.id.data(), end, item.deletedAt).ec == std::errc{};
}

std::string FileName(const std::string& id, int library, TrashItem::Kind kind, const std::string& original = {},
                     std::optional<std::size_t> position = std::nullopt) {
    std::string name = id + "." + std::to_string(library) + ".";
    if (kind == TrashItem::Kind::Category) {
        return name + std::string(kCategoryKind) + "." + original;
    }
    // The reverse of ParseName: the id "0000000100-0001-00000000", library 2 and place 5 give
    // "0000000100-0001-00000000.2.cards.5".
    return name + std::string(kCardsKind) + (position ? "." + std::to_string(*position) : std::string());
}

// The n-th name a restore gives beside a taken one: the name itself, "name（恢复）", "name（恢复2）", ...
std::string RestoredName(const std::string& name, int n) {
    if (n == 0) {
        return name;
    }
    return name + ToStoredText("（恢复") + (n == 1 ? std::string() : std::to_string(n)) + ToStoredText("）");
}

// The name itself or one a restore gives it beside a taken name.
bool IsRestoredName(const std::string& candidate, const std::string& name) {
    const std::string mark = ToStoredText("（恢复");
    // Any name made from the name, the opening mark and a closing "）" counts, whatever lies
    // between them.
    return candidate == name || (candidate.starts_with(name + mark) && candidate.ends_with(ToStoredText("）")));
}

// A name that no category of the library has, and no card of `taken`.
std::string FreeName(const std::string& name, const std::set<std::string>& taken) {
    // The loop ends because `taken` is finite: the first n whose name is not in it is returned, so
    // n 0 is tried first.
    for (int n = 0;; ++n) {
        if (std::string candidate = RestoredName(name, n); !taken.contains(candidate)) {
            return candidate;
        }
    }
}

// The names a card of this name may have been restored under: the name itself and "name（恢复）",
// "name（恢复2）", ... as far as they are taken.
std::vector<std::string> RestoredNames(const std::string& name, const std::set<std::string>& taken) {
    std::vector<std::string> names{name};
    // The list stops at the first free name: if "name（恢复）" is free, "name（恢复2）" is not looked at
    // even when it is taken.
    for (int n = 1;; ++n) {
        std::string candidate = RestoredName(name, n);
        if (!taken.contains(candidate)) {
            return names;
        }
        names.push_back(std::move(candidate));
    }
}

std::vector<std::string> NamesOf(const CardTable& cards) {
    std::vector<std::string> names;
    names.reserve(cards.Size());
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        names.emplace_back(cards.NameAt(i));
    }
    return names;
}

bool SameCards(const CardTable& a, const CardTable& b) {
    if (a.Size() != b.Size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Size(); ++i) {
        // Both the names and the records must be equal, in the same order.
        if (a.NameAt(i) != b.NameAt(i) || !(a.At(i) == b.At(i))) {
            return false;
        }
    }
    return true;
}

// The second and sequence number of an id, without its mark: the order of the items of one second.
std::string Numbered(const std::string& id) {
    const std::size_t dash = id.find('-');
    // "0000000100-0001-00000000" gives "0000000100-0001"; an id with fewer than two dashes is
    // returned whole.
    return id.substr(0, dash == std::string::npos ? dash : id.find('-', dash + 1));
}

// The seconds and sequence numbers the bin's files use: a new item's must be none of them, so that items of one
// second are listed in the order they were made.
std::set<std::string> UsedIds(const std::filesystem::path& folder) {
    std::set<std::string> ids;
    std::error_code error;
    // An error while listing ends the loop early, and the set then holds only what was seen so
    // far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Every entry counts, temporary files and names that do not parse included, because any of
        // them could collide with a new name.
        ids.insert(Numbered(name.substr(0, name.find('.'))));
    }
    return ids;
}

std::set<std::string> CategoryNames(const std::filesystem::path& dataFolder, int library) {
    std::set<std::string> names;
    for (const CategoryInfo& info : ReadCategoryList(dataFolder, library, HeaderCheck::Check)) {
        // Categories that fail their header check add no name, so a restore could choose a name
        // that such a file holds.
        if (!info.error) {
            names.insert(info.name);
        }
    }
    return names;
}

}  // namespace

RecycleBin::RecycleBin(std::filesystem::path dataFolder) : m_dataFolder(std::move(dataFolder)) {}

StoreError RecycleBin::AddItem(const std::function<StoreError(const std::string& id)>& place,
                               const std::filesystem::path& about, std::string* id) {
    // Every way of adding an item first goes through OwnFolder, and its error stops the add.
    if (StoreError error = OwnFolder(Folder())) {
        return error;
    }
    const std::int64_t now = Seconds(std::chrono::system_clock::now());
    const std::set<std::string> used = UsedIds(Folder());
    // Sequence numbers already used in this second are skipped without calling `place`; 9999 tries
    // are made before giving up.
    for (int sequence = 1; sequence < 10000; ++sequence) {
        const std::string itemId = Id(now, sequence);
        if (used.contains(Numbered(itemId))) {
            continue;
        }
        StoreError error = place(itemId);
        if (!error && id) {
            *id = itemId;
        }
        // Only a name collision, recognized by its errno text, moves on to the next sequence
        // number; success or any other error returns at once, and `id` is set only on success.
        if (!error || error.reason != DescribeErrno(EEXIST)) {
            return error;
        }
    }
    return StoreError{StoreErrorKind::CannotWrite, about, "回收站里这一秒的项目太多"};
}

StoreError RecycleBin::TrashCategory(const std::filesystem::path& categoryFile, int library, std::string* id) {
    return AddItem(
        [&](const std::string& itemId) {
            const std::filesystem::path target =
                Folder() / FileName(itemId, library, TrashItem::Kind::Category, categoryFile.filename().string());
            // Never over another item: the name is only taken when it is free.
            if (::renameat2(AT_FDCWD, categoryFile.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
                return StoreError::FromErrno(StoreErrorKind::CannotDelete, categoryFile, errno);
            }
            // Both folders are synced, because the rename removed an entry from the data folder
            // and added one to the bin.
            SyncFolder(Folder());
            SyncFolder(m_dataFolder);
            return StoreError{};
        },
        categoryFile, id);
}

StoreError RecycleBin::TrashCategories(const std::vector<std::filesystem::path>& categoryFiles, int library) {
    if (categoryFiles.empty()) {
        return {};
    }
    if (StoreError error = OwnFolder(Folder())) {
        return error;
    }
    // The clock is read once for all the files, so items of one batch share a second and list in
    // the order given.
    std::int64_t seconds = Seconds(std::chrono::system_clock::now());
    std::set<std::string> used = UsedIds(Folder());
    int sequence = 0;
    StoreError error;
    for (std::size_t i = 0; i < categoryFiles.size() && !error;) {
        // More items than a second's ids: the next second's, which no item can have yet.
        if (++sequence == 10000) {
            ++seconds;
            sequence = 1;
        }
        const std::string itemId = Id(seconds, sequence);
        // Inserting into `used` marks each id tried, so a `continue` or an EEXIST retry never
        // reuses it.
        if (!used.insert(Numbered(itemId)).second) {
            continue;
        }
        const std::filesystem::path& file = categoryFiles[i];
        const std::filesystem::path target =
            Folder() / FileName(itemId, library, TrashItem::Kind::Category, file.filename().string());
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            ++i;
        } else if (errno != EEXIST) {  // an id taken meanwhile: the next one
            // The first other failure stops the loop; the files moved before it stay in the bin.
            error = StoreError::FromErrno(StoreErrorKind::CannotDelete, file, errno);
        }
    }
    // Synced even after a failure, so the files already moved are recorded.
    SyncFolder(Folder());
    SyncFolder(m_dataFolder);
    return error;
}

StoreError RecycleBin::TrashCards(int library, const std::string& categoryName, const CardTable& cards, std::string* id,
                                  std::optional<std::size_t> position) {
    StringSink bytes;
    // Serialized once before the id loop, so each retry in AddItem writes the same bytes.
    if (StoreError error = WriteCategory(bytes, categoryName, cards)) {
        return error;
    }
    return AddItem(
        [&](const std::string& itemId) {
            const std::filesystem::path target = Folder() / FileName(itemId, library, TrashItem::Kind::Cards, {},
                                                                     cards.Size() == 1 ? position : std::nullopt);
            return WriteFileAtomically(target, bytes.Bytes(), AtomicFileWriter::Target::New);
        },
        Folder(), id);
}

StoreError RecycleBin::TrashCardsWhile(int library, const std::string& categoryName, const CardTable& cards,
                                       const std::function<StoreError()>& write, std::string* id,
                                       std::optional<std::size_t> position) {
    std::string itemId;
    // The cards go to the bin before `write` runs, so they are never lost if the write fails or
    // stops midway.
    if (!cards.Empty()) {
        if (StoreError error = TrashCards(library, categoryName, cards, &itemId, position)) {
            return error;
        }
    }
    StoreError error = write();
    // A failed write takes the bin item away again, so the cards are not kept twice; if the item
    // cannot be removed, that is added to the write's error.
    if (error && !itemId.empty()) {
        if (StoreError left = Discard(itemId)) {
            error.reason += "；回收站中多出的一项没能删除：" + left.Message();
        }
        // Cleared so that a failure always reports an empty id.
        itemId.clear();
    }
    if (id) {
        *id = itemId;
    }
    return error;
}

std::optional<TrashItem> RecycleBin::ItemOf(const std::filesystem::directory_entry& entry) {
    TrashItem item;
    std::error_code error;
    const std::string name = entry.path().filename().string();
    // Entries that are not regular files, atomic-write temporaries and names that ParseName
    // refuses are not items.
    if (!entry.is_regular_file(error) || AtomicFileWriter::IsTemporaryName(name) || !ParseName(name, item)) {
        return std::nullopt;
    }
    item.file = entry.path();
    item.bytes = entry.file_size(error);
    return item;
}

void RecycleBin::Read(TrashItem& item, Depth depth) {
    if (depth == Depth::FileNames) {
        return;
    }
    item.error =
        ReadCategoryFile(item.file, ReadMode::HeaderOnly, HeaderCheck::Check, {item.categoryName, item.cardCount});
    // At Summary depth a large item keeps only its header values; a header error stops here at
    // every depth.
    if (item.error || (depth == Depth::Summary && item.cardCount > kNamesListed)) {
        return;
    }
    // The names pass by as the file is read through; their contents are skipped.
    const bool few = item.cardCount <= kNamesListed;
    std::string name;
    std::int32_t count = 0;
    item.error = ScanCategoryFile(item.file, HeaderCheck::Check, name, count,
                                  [&item, few](std::string_view cardName, std::string_view) {
                                      if (few) {
                                          item.cardNames.emplace_back(cardName);
                                      }
                                  });
    if (item.error) {
        // Names from a scan that failed partway are dropped rather than shown incomplete.
        item.cardNames.clear();
    }
}

std::optional<TrashItem> RecycleBin::Find(const std::string& id, Depth depth) const {
    std::error_code error;
    for (std::filesystem::directory_iterator it(Folder(), error), end; !error && it != end; it.increment(error)) {
        // The first entry with the id is used; Find reads nothing more.
        if (std::optional<TrashItem> item = ItemOf(*it); item && item->id == id) {
            Read(*item, depth);
            return item;
        }
    }
    return std::nullopt;
}

std::vector<TrashItem> RecycleBin::List(Depth depth) const {
    std::vector<TrashItem> items;
    // A bin folder that is refused lists as empty.
    if (StoreError refused = FolderRefused()) {
        return items;
    }
    std::error_code error;
    for (std::filesystem::directory_iterator it(Folder(), error), end; !error && it != end; it.increment(error)) {
        if (std::optional<TrashItem> item = ItemOf(*it)) {
            Read(*item, depth);
            items.push_back(std::move(*item));
        }
    }
    // Sorting by id in descending order puts the newest second first and, within one second, the
    // higher sequence number first.
    std::sort(items.begin(), items.end(), [](const TrashItem& a, const TrashItem& b) { return a.id > b.id; });
    return items;
}

StoreError RecycleBin::Restore(const std::string& id, RestoreOutcome* outcome) {
    // The read below finds any damage.
    const std::optional<TrashItem> found = Find(id, Depth::FileNames);
    if (!found) {
        return StoreError{StoreErrorKind::Refused, Folder(), "回收站里没有“" + id + "”"};
    }
    const TrashItem& item = *found;
    RestoreOutcome restored;
    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    // The full read finds damage before anything is moved; a damaged item is left in the bin.
    if (StoreError error = ReadCategoryFile(item.file, ReadMode::Full, HeaderCheck::Check, {name, count, &cards})) {
        return error;
    }
    // The bin's copy goes once what it kept is back; a failure to remove it is said, so it is not restored twice
    // unknowingly (a second restore finds the cards back and only removes it).
    const auto removeItem = [&item]() -> StoreError {
        // A file that is already gone counts as removed.
        if (::unlink(item.file.c_str()) != 0 && errno != ENOENT) {
            StoreError error = StoreError::FromErrno(StoreErrorKind::CannotDelete, item.file, errno);
            error.reason = "卡片已经放回原处，但回收站中的这一项没能删除：" + error.reason;
            return error;
        }
        return {};
    };
    if (item.kind == TrashItem::Kind::Category) {
        // Restored before (a run that ended between writing it back and removing the bin's copy): only the copy
        // goes now.
        for (const CategoryInfo& info : ReadCategoryList(m_dataFolder, item.library, HeaderCheck::Check)) {
            // A category whose name is the item's name or a restored form of it is only a
            // candidate; it must also hold exactly the same cards.
            if (info.error || !IsRestoredName(info.name, name)) {
                continue;
            }
            std::string otherName;
            std::int32_t otherCount = 0;
            CardTable other;
            if (!ReadCategoryFile(info.file, ReadMode::ContentsOnDemand, HeaderCheck::Check,
                                  {otherName, otherCount, &other}) &&
                SameCards(other, cards)) {
                if (StoreError error = removeItem()) {
                    return error;
                }
                SyncFolder(Folder());
                // The last field false marks a whole category rather than cards merged into one.
                if (outcome) {
                    *outcome = {info.file, info.name, NamesOf(cards), false};
                }
                return {};
            }
        }
        // The name is chosen among the names of readable categories of the same library.
        const std::string freeName = FreeName(name, CategoryNames(m_dataFolder, item.library));
        // A sync tool's copy that was merged goes back as a category of its own, never under the copy's name,
        // which would merge it again at once.
        std::filesystem::path target =
            m_dataFolder / ConflictCopyOriginal(item.originalFile).value_or(item.originalFile);
        std::error_code missing;
        // symlink_status counts a dangling symlink as taken, so nothing is written through it.
        if (std::filesystem::exists(std::filesystem::symlink_status(target, missing))) {
            target = FirstFreeCategoryPath(m_dataFolder, item.library);
        }
        // A new name has to be written into the file's header, so the file is written anew; with
        // the old name the bin's file is moved as it is.
        if (freeName != name) {
            // Written under its new name first, then the bin's copy goes: a crash leaves it in both places.
            if (StoreError error = WriteFileAtomically(
                    target,
                    [&] {
                        StringSink bytes;
                        WriteCategory(bytes, freeName, cards);
                        return bytes.Bytes();
                    }(),
                    AtomicFileWriter::Target::New)) {
                return error;
            }
            if (StoreError error = removeItem()) {
                return error;
            }
        } else if (::renameat2(AT_FDCWD, item.file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            return StoreError::FromErrno(StoreErrorKind::CannotRename, target, errno);
        }
        SyncFolder(m_dataFolder);
        SyncFolder(Folder());
        restored = {target, freeName, NamesOf(cards), false};
    } else {
        std::filesystem::path target;
        for (const CategoryInfo& info : ReadCategoryList(m_dataFolder, item.library, HeaderCheck::Check)) {
            // Cards go back only into a category of exactly the stored name; with none, a new file
            // of that name is made at the first free path.
            if (!info.error && info.name == name) {
                target = info.file;
                break;
            }
        }
        CardTable existing;
        if (!target.empty()) {
            std::string existingName;
            std::int32_t existingCount = 0;
            if (StoreError error = ReadCategoryFile(target, ReadMode::ContentsOnDemand, HeaderCheck::Check,
                                                    {existingName, existingCount, &existing})) {
                return error;  // never written back from the part that was read
            }
        } else {
            target = FirstFreeCategoryPath(m_dataFolder, item.library);
        }
        std::set<std::string> taken;
        // byName can hold several indices for one name, so isBack compares every card of that
        // name.
        std::unordered_multimap<std::string_view, std::size_t> byName;
        for (std::size_t i = 0; i < existing.Size(); ++i) {
            taken.emplace(existing.NameAt(i));
            byName.emplace(existing.NameAt(i), i);
        }
        // A card that is there as it was, under its name or the one a restore gives it beside a taken name, is
        // back already (restored before, by a run that ended in between).
        const auto isBack = [&](const CardRecord& card) {
            for (const std::string& name : RestoredNames(card.name, taken)) {
                const auto [first, last] = byName.equal_range(name);
                const bool found = std::any_of(first, last, [&](const auto& entry) {
                    const CardRecord& there = existing.At(entry.second);
                    // A card is back only if content and address both match; an existing card that
                    // differs in either keeps the restored card from being taken as back.
                    return there.content == card.content && there.address == card.address;
                });
                if (found) {
                    return true;
                }
            }
            return false;
        };
        CardTable merged;
        // A single card goes back to its place when that is still within the category; others to the end.
        const std::size_t at = item.position && *item.position <= existing.Size() ? *item.position : existing.Size();
        std::vector<std::size_t> before(at);
        std::iota(before.begin(), before.end(), std::size_t{0});
        merged = existing.Reordered(before);
        bool adding = false;
        for (std::size_t i = 0; i < cards.Size(); ++i) {
            CardRecord card = cards.At(i);
            if (isBack(card)) {
                // A card that is already back is listed in the outcome under its stored name and
                // is not added again.
                restored.cardNames.push_back(card.name);
                continue;
            }
            card.name = FreeName(card.name, taken);
            // Adding each given name to `taken` keeps two cards of one name in the bin from both
            // getting the same free name.
            taken.insert(card.name);
            restored.cardNames.push_back(card.name);
            merged.Append(std::move(card));
            adding = true;
        }
        for (std::size_t i = at; i < existing.Size(); ++i) {
            merged.Append(existing.At(i));
        }
        // When every card was back already, nothing is written and only the bin's copy is removed.
        if (adding) {
            if (StoreError error = WriteCategoryFile(target, name, merged)) {
                return error;
            }
        }
        if (StoreError error = removeItem()) {
            return error;
        }
        SyncFolder(Folder());
        restored.file = target;
        restored.categoryName = name;
        restored.cardsOnly = true;
    }
    if (outcome) {
        *outcome = std::move(restored);
    }
    return {};
}

StoreError RecycleBin::Empty() {
    if (StoreError refused = FolderRefused()) {
        return refused;
    }
    StoreError first;
    // Every item is tried even after a failure; only the first error is returned.
    for (const TrashItem& item : List(Depth::FileNames)) {
        if (::unlink(item.file.c_str()) != 0 && !first) {
            first = StoreError::FromErrno(StoreErrorKind::CannotDelete, item.file, errno);
        }
    }
    return first;
}

std::vector<RecycleBin::SyncCopy> RecycleBin::SyncCopies() const {
    std::vector<SyncCopy> copies;
    if (FolderRefused()) {
        return copies;
    }
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(Folder(), error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        const std::string name = it->path().filename().string();
        // Symlinks and atomic-write temporaries are left out, so only real items are counted.
        if (it->is_regular_file(typeError) && !it->is_symlink(typeError) && !AtomicFileWriter::IsTemporaryName(name)) {
            names.push_back(name);
        }
    }
    // After sorting, the first name of each id comes first and is the one kept; later names with
    // the same id are separated.
    std::sort(names.begin(), names.end());
    std::map<std::string, int> filesOfId;
    for (const std::string& name : names) {
        if (TrashItem item; ParseName(name, item)) {
            // filesOfId tells whether an id is shared by more than one file.
            ++filesOfId[item.id];
        }
    }
    std::set<std::string> kept;
    for (const std::string& name : names) {
        TrashItem item;
        const bool parsed = ParseName(name, item);
        const std::optional<std::string> original = ConflictCopyOriginal(name);
        TrashItem ofOriginal;
        // A conflict copy is separated when its own name does not parse, or when its original's id
        // has more than one file; it keeps the original's name after the id and the original's
        // second.
        if (original && ParseName(*original, ofOriginal) && (!parsed || filesOfId[ofOriginal.id] > 1)) {
            copies.push_back({Folder() / name, original->substr(original->find('.')), ofOriginal.deletedAt});
        } else if (parsed && !kept.insert(item.id).second) {
            copies.push_back({Folder() / name, name.substr(name.find('.')), item.deletedAt});
        }
    }
    return copies;
}

StoreError RecycleBin::SeparateSyncCopies(std::size_t* separated) {
    if (separated) {
        *separated = 0;
    }
    if (StoreError refused = FolderRefused()) {
        return refused;
    }
    std::set<std::string> used = UsedIds(Folder());
    StoreError first;
    std::size_t count = 0;
    for (const SyncCopy& copy : SyncCopies()) {
        // The new id keeps the copy's second, so the copy still lists at the time of its deletion.
        for (int sequence = 1; sequence < 10000; ++sequence) {
            const std::string id = Id(copy.deletedAt, sequence);
            if (!used.insert(Numbered(id)).second) {
                continue;
            }
            const std::filesystem::path to = Folder() / (id + copy.nameAfterId);
            if (::renameat2(AT_FDCWD, copy.file.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
                ++count;
                break;
            }
            // A collision tries the next sequence number; any other failure is recorded if it is
            // the first and ends the attempts for this copy only.
            if (errno != EEXIST) {
                if (!first) {
                    first = StoreError::FromErrno(StoreErrorKind::CannotRename, copy.file, errno);
                }
                break;
            }
        }
    }
    if (count > 0) {
        SyncFolder(Folder());
    }
    if (separated) {
        *separated = count;
    }
    return first;
}

StoreError RecycleBin::FolderRefused() const {
    struct stat info {};
    // A missing path or a real directory is not refused; only a path that exists but is not a
    // directory, a symlink included since lstat does not follow it, is judged by OwnFolder.
    if (::lstat(Folder().c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return {};
    }
    return OwnFolder(Folder());
}

StoreError RecycleBin::Discard(const std::string& id) {
    const std::optional<TrashItem> item = Find(id, Depth::FileNames);
    // Discarding an id that is not in the bin succeeds with nothing to do.
    if (!item) {
        return {};
    }
    if (::unlink(item->file.c_str()) != 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotDelete, item->file, errno);
    }
    SyncFolder(Folder());
    return {};
}

void RecycleBin::Expire(std::chrono::system_clock::time_point now) {
    const std::int64_t oldest = Seconds(now - kKeptFor);
    std::uint64_t total = 0;
    for (const TrashItem& item : List(Depth::FileNames)) {  // newest first: the size keeps the newest
        total += item.bytes;
        // The size total only grows, so once it passes kLargestSize every older item goes as well:
        // with a limit of 100 and sizes 40, 50, 30, 5 from newest, the totals 120 and 125 remove
        // the last two.
        if (item.deletedAt < oldest || total > kLargestSize) {
            ::unlink(item.file.c_str());
        }
    }
}

}  // namespace quillet
