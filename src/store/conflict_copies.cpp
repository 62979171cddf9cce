/*
 * Recognises sync-tool conflict copies of category files by their names, finds them in the data
 * folder and merges them back into their category. ConflictCopyOriginal strips every conflict mark
 * from a name, and FindConflictCopies and IsCategoryFileOrItsCopy use it to match copies to a
 * library's category file names. MergeConflictCopiesOf reads the category once, or places the
 * first readable copy where the category file is missing. It feeds each copy to one CopyMerger,
 * with a CategoryPast that answers from the card history and the recycle bin, writes the category
 * once after the history has kept what it replaces, and then moves the merged copies into the bin.
 * DescribeMerged turns the per-copy results into one notice.
 */
#include "conflict_copies.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <regex>
#include <set>
#include <utility>

#include "card_history.h"
#include "card_merge.h"
#include "category_file.h"
#include "codec.h"
#include "data_folder.h"
#include "libraries.h"
#include "recycle_bin.h"

namespace quillet {
namespace {

// What each tool puts between a name and its extension (the last dot on). Dropbox adds " (1)" when the date is
// taken.
const std::regex& SyncthingMark() {
    // The stem must end in ".sync-conflict-", eight digits, a dash, six digits, a dash and seven
    // upper-case letters or digits. Function-local statics build each regex once, on first use.
    static const std::regex mark(R"(\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}$)");
    return mark;
}
const std::regex& ConflictedCopyMark() {
    // Anchored at the stem's end: " (", an optional owner part ending in "'s ", "conflicted copy",
    // a dashed date, an optional six-digit time, an optional " (n)" counter and the closing
    // parenthesis.
    static const std::regex mark(R"( \((?:[^()]*'s )?conflicted copy \d{4}-\d{2}-\d{2}(?: \d{6})?(?: \(\d+\))?\)$)");
    return mark;
}

// What the card history and the bin know of a category's past, under either side's name of it.
class CategoryPast final : public CopyMergeBase {
public:
    // `names` starts as the category's name on this side; AddName appends the other sides' names
    // as copies are merged.
    CategoryPast(const std::filesystem::path& dataFolder, int library, std::vector<std::string> names)
        : m_dataFolder(dataFolder), m_history(dataFolder), m_library(library), m_names(std::move(names)) {}

    // True when the card history, under any of the category's names, holds a version of this
    // card's name whose content and address both equal the card's.
    bool Replaced(const CardRecord& card) const override {
        for (const std::string& category : m_names) {
            for (const CardVersion& version : m_history.Versions(m_library, category, card.name, nullptr)) {
                if (version.card.content == card.content && version.card.address == card.address) {
                    return true;
                }
            }
        }
        return false;
    }
    // Matches name, content and address together, so a card later changed under the same name is
    // not taken as deleted.
    bool Deleted(const CardRecord& card) const override {
        ReadBin();
        return m_deleted.contains({card.name, {card.content, card.address}});
    }
    // Any binned card of that name counts, whatever its content.
    bool DeletedName(const std::string& name) const override {
        ReadBin();
        return m_deletedNames.contains(name);
    }
    // Another name the category had on a side: its cards' history and the bin's items under it count too.
    void AddName(const std::string& name) {
        // A duplicate name changes nothing. A new name drops the cached bin contents, so the next
        // question lists the bin again and includes items filed under that name.
        if (std::find(m_names.begin(), m_names.end(), name) == m_names.end()) {
            m_names.push_back(name);
            m_binRead = false;
            m_deleted.clear();
            m_deletedNames.clear();
        }
    }

private:
    // The cards the bin holds of this category, read when first asked: most merges never ask.
    void ReadBin() const {
        // std::exchange sets the flag and returns its old value, so the bin is listed at most once
        // for each set of names.
        if (std::exchange(m_binRead, true)) {
            return;
        }
        for (const TrashItem& item : RecycleBin(m_dataFolder).List(RecycleBin::Depth::Summary)) {
            // Unreadable items, items that are not cards, other libraries and other categories'
            // items are all passed over.
            if (item.error || item.kind != TrashItem::Kind::Cards || item.library != m_library ||
                std::find(m_names.begin(), m_names.end(), item.categoryName) == m_names.end()) {
                continue;
            }
            std::string name;
            std::int32_t count = 0;
            CardTable cards;
            // A non-empty StoreError means the read failed; that bin file then adds nothing to
            // what counts as deleted.
            if (ReadCategoryFile(item.file, ReadMode::Full, HeaderCheck::Check, {name, count, &cards})) {
                continue;
            }
            for (std::size_t i = 0; i < cards.Size(); ++i) {
                const CardRecord card = cards.At(i);
                m_deleted.insert({card.name, {card.content, card.address}});
                m_deletedNames.insert(card.name);
            }
        }
    }

    std::filesystem::path m_dataFolder;
    CardHistory m_history;
    int m_library;
    std::vector<std::string> m_names;
    mutable bool m_binRead = false;
    // Mutable so that the const queries can fill the cache lazily; the key is the card name, then
    // its content and address.
    mutable std::set<std::pair<std::string, std::pair<std::string, std::string>>> m_deleted;
    mutable std::set<std::string> m_deletedNames;
};

}  // namespace

std::optional<std::string> ConflictCopyOriginal(std::string_view fileName) {
    // Every mark either tool adds contains this word, so this substring test rejects nearly all
    // names before any regex runs.
    if (fileName.find("conflict") == std::string_view::npos) {
        return std::nullopt;  // every file name of a listing comes here: most go at once
    }
    std::string name(fileName);
    bool copy = false;
    // Repeats until a pass finds no mark, so each mark of a copy of a copy is removed in turn. For
    // "notes.sync-conflict-DATE-TIME-DEV.txt", the whole-name stem ends in ".txt" and fails; the
    // stem up to the last dot matches; the name becomes "notes.txt", and the next pass finds
    // nothing.
    for (bool found = true; found;) {
        found = false;
        // The mark stands before the extension, or at the end of a name without one.
        const std::size_t dot = name.rfind('.');
        // The whole name is tried first because a Syncthing mark on a name without an extension
        // begins with the last dot itself. A leading dot counts as no extension.
        for (const std::size_t end : {name.size(), dot == std::string::npos || dot == 0 ? name.size() : dot}) {
            const std::string stem = name.substr(0, end);
            std::smatch match;
            if (std::regex_search(stem, match, SyncthingMark()) ||
                std::regex_search(stem, match, ConflictedCopyMark())) {
                // Keeps what precedes the mark and what follows the stem, the extension included.
                name = stem.substr(0, static_cast<std::size_t>(match.position(0))) + name.substr(end);
                found = copy = true;
                break;
            }
        }
    }
    // Nothing is returned when no mark was found, or when removing the marks left an empty name.
    return copy && !name.empty() ? std::optional<std::string>(name) : std::nullopt;
}

bool IsCategoryFileOrItsCopy(int library, std::string_view fileName) {
    // IsCategoryFileName rejects conflict-copy names, so a copy is accepted only through its
    // original's name.
    if (IsCategoryFileName(library, fileName)) {
        return true;
    }
    const std::optional<std::string> original = ConflictCopyOriginal(fileName);
    return original && IsCategoryFileName(library, *original);
}

std::vector<ConflictCopy> FindConflictCopies(const std::filesystem::path& dataFolder) {
    std::vector<ConflictCopy> copies;
    std::error_code error;
    // Listing stops at the first error, and a missing folder gives an empty result.
    for (std::filesystem::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
        // Only a file: a link named like a copy would bring an outside file's cards into a category.
        std::error_code typeError;
        // is_regular_file follows links, which is why links are tested separately.
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) {
            continue;
        }
        const std::optional<std::string> original = ConflictCopyOriginal(it->path().filename().string());
        // One entry is added for each library whose category file name the original fits.
        for (int library = 0; original && library < kLibraryCount; ++library) {
            if (IsCategoryFileName(library, *original)) {
                copies.push_back({it->path(), dataFolder / *original, library});
            }
        }
    }
    // Ordered by copy path, so the result does not depend on the order the folder is listed in.
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.copy < b.copy; });
    return copies;
}

// Only a name test: any name containing the word counts, and a folder that cannot be listed counts
// as having none.
bool MayHoldConflictCopies(const std::filesystem::path& dataFolder) {
    // The category files, and what the program keeps beside them: the bin's items and the card history.
    for (const std::filesystem::path& folder :
         {dataFolder, dataFolder / RecycleBin::kFolderName, dataFolder / CardHistory::kFolderName}) {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
            if (it->path().filename().string().find("conflict") != std::string::npos) {
                return true;
            }
        }
    }
    return false;
}

std::string DescribeMerged(const std::vector<const ConflictCopyMerged*>& copies) {
    constexpr std::size_t kNamesListed = 5;
    std::size_t added = 0, taken = 0, deleted = 0, undeleted = 0;
    std::vector<std::string> beside;
    std::vector<std::string> said;
    for (const ConflictCopyMerged* copy : copies) {
        // A copy kept as a category of its own is described alone, and its cards are not added to
        // the sums below.
        if (!copy->madeApart.empty()) {
            said.push_back("另一处新建的类别“" + ToUtf8(copy->categoryName) + "”用了同一个文件名，已另存为 " +
                           copy->madeApart.filename().string() + "（" + std::to_string(copy->cardsAdded) +
                           " 张卡片），两个类别都在");
            continue;
        }
        if (copy->renamedThere) {
            said.push_back("另一处把类别“" + ToUtf8(copy->otherName) + "”改名为“" + ToUtf8(copy->categoryName) + "”");
        } else if (!copy->otherName.empty()) {
            said.push_back("两边都改了类别名：保留“" + ToUtf8(copy->categoryName) + "”，另一处的“" +
                           ToUtf8(copy->otherName) + "”留在回收站的副本中");
        }
        // The other copies' counts and beside-names are summed over every copy given.
        added += copy->cardsAdded;
        taken += copy->takenFromCopy;
        deleted += copy->deletedThere;
        undeleted += copy->undeleted;
        beside.insert(beside.end(), copy->beside.begin(), copy->beside.end());
    }
    if (added > 0) {
        said.push_back("新加 " + std::to_string(added) + " 张卡片");
    }
    if (taken > 0) {
        said.push_back(std::to_string(taken) + " 张卡片换成了另一处修改后的内容");
    }
    if (deleted > 0) {
        said.push_back(std::to_string(deleted) + " 张卡片在另一处删除了，这里也删除（回收站中有）");
    }
    if (undeleted > 0) {
        said.push_back(std::to_string(undeleted) + " 张卡片在一处删除、在另一处改过，保留了改过的");
    }
    if (!beside.empty()) {
        std::string names;
        // At most five names are quoted. With seven names, the first five are listed, the "more"
        // mark is appended and the count says 7.
        for (std::size_t i = 0; i < beside.size() && i < kNamesListed; ++i) {
            names += (i == 0 ? "“" : "、“") + ToUtf8(beside[i]) + "”";
        }
        if (beside.size() > kNamesListed) {
            names += "等";
        }
        said.push_back(std::to_string(beside.size()) + " 张卡片两边都改了，另一处的内容在旁边的" + names + "中");
    }
    if (said.empty()) {
        said.push_back("没有新的内容");
    }
    std::string text;
    for (const std::string& part : said) {
        // Parts are joined by a full-width semicolon, with none before the first part.
        text += (text.empty() ? "" : "；") + part;
    }
    return text;
}

StoreError MergeConflictCopy(const std::filesystem::path& dataFolder, const ConflictCopy& copy,
                             ConflictCopyMerged& merged) {
    // The batch form with one copy; its error is returned first, and otherwise the entry's own
    // error.
    std::vector<ConflictCopyMerged> one;
    const StoreError error = MergeConflictCopiesOf(dataFolder, {copy}, one);
    merged = one.empty() ? ConflictCopyMerged{} : std::move(one.front());
    return error ? error : merged.error;
}

// Takes the original and the library from the first copy, so every copy given must be of that same
// category file.
StoreError MergeConflictCopiesOf(const std::filesystem::path& dataFolder, const std::vector<ConflictCopy>& copies,
                                 std::vector<ConflictCopyMerged>& merged, const FileStamps* mine) {
    if (copies.empty()) {
        return {};
    }
    const std::filesystem::path& original = copies.front().original;
    const int library = copies.front().library;
    // Entries are appended after whatever `merged` already holds; firstEntry turns a copy's index
    // into its entry's index.
    const std::size_t firstEntry = merged.size();
    for (const ConflictCopy& copy : copies) {
        ConflictCopyMerged entry;
        entry.copy = copy.copy;
        entry.original = copy.original;
        merged.push_back(std::move(entry));
    }
    StoreError first;
    // Records the error on the copy's entry and keeps the first one seen for the return value.
    const auto fail = [&](std::size_t entry, StoreError error) {
        merged[firstEntry + entry].error = error;
        if (!first) {
            first = std::move(error);
        }
    };
    const auto read = [&](std::size_t entry, std::string& name, CardTable& cards) {
        std::int32_t count = 0;
        StoreError error =
            ReadCategoryFile(copies[entry].copy, ReadMode::Full, HeaderCheck::Check, {name, count, &cards});
        if (error) {
            fail(entry, error);
        }
        return !error;
    };
    std::string keptName;
    CardTable kept;
    std::size_t next = 0;
    std::error_code missing;
    // exists with an error_code returns false when the check itself fails, so that case also takes
    // the missing branch.
    if (!std::filesystem::exists(original, missing)) {
        // The category was removed or renumbered on the other side: its first readable copy is all there is of
        // it, and the others merge into that.
        for (bool placed = false; !placed && next < copies.size(); ++next) {
            if (!read(next, keptName, kept)) {
                continue;
            }
            ConflictCopyMerged& entry = merged[firstEntry + next];
            entry.categoryName = keptName;
            entry.cardsAdded = kept.Size();
            // RENAME_NOREPLACE fails rather than replace a file that appeared at the original's
            // path meanwhile; the merge then stops, and the remaining copies stay where they are.
            if (::renameat2(AT_FDCWD, copies[next].copy.c_str(), AT_FDCWD, original.c_str(), RENAME_NOREPLACE) != 0) {
                fail(next, StoreError::FromErrno(StoreErrorKind::CannotWrite, original, errno));
                return first;
            }
            placed = true;
        }
    } else {
        std::int32_t count = 0;
        if (StoreError error =
                ReadCategoryFile(original, ReadMode::Full, HeaderCheck::Check, {keptName, count, &kept})) {
            // Without a readable category nothing can be merged, so every copy gets the error and
            // none is moved.
            for (std::size_t entry = 0; entry < copies.size(); ++entry) {
                fail(entry, error);
            }
            return first;
        }
    }
    const CardHistory history(dataFolder);
    // The kept cards' names, used below to tell whether a copy shares any card with the category.
    std::set<std::string> keptNames;
    for (std::size_t i = 0; i < kept.Size(); ++i) {
        keptNames.emplace(kept.NameAt(i));
    }
    // Starts as this side's name and can be replaced by a rename on a copy's side.
    std::string finalName = keptName;
    CopyMerger merger(kept);
    // One for all the copies: the bin is read once however many copies a sync left.
    CategoryPast past(dataFolder, library, {keptName});
    std::vector<std::filesystem::path> merge;
    std::vector<std::size_t> mergedEntries;
    for (; next < copies.size(); ++next) {
        std::string copyName;
        CardTable copyCards;
        if (!read(next, copyName, copyCards)) {
            continue;
        }
        ConflictCopyMerged& entry = merged[firstEntry + next];
        if (copyName != keptName) {
            // The history is asked about a rename in each direction between the two names.
            const bool renamedThere = history.WasRenamed(library, keptName, copyName);
            const bool renamedHere = history.WasRenamed(library, copyName, keptName);
            bool shared = false;
            // The search stops at the first card name the copy shares with the category.
            for (std::size_t i = 0; i < copyCards.Size() && !shared; ++i) {
                shared = keptNames.contains(std::string(copyCards.NameAt(i)));
            }
            if (!shared && !renamedThere && !renamedHere) {
                // Another category, made on each side under the one free number: both are kept.
                const std::filesystem::path apart = FirstFreeCategoryPath(dataFolder, library);
                // If the rename fails the copy stays put with its error, and it is not added to
                // the merge or the bin.
                if (::renameat2(AT_FDCWD, copies[next].copy.c_str(), AT_FDCWD, apart.c_str(), RENAME_NOREPLACE) != 0) {
                    fail(next, StoreError::FromErrno(StoreErrorKind::CannotWrite, apart, errno));
                    continue;
                }
                entry.madeApart = apart;
                entry.categoryName = copyName;
                entry.cardsAdded = copyCards.Size();
                continue;
            }
            // With a rename recorded only from keptName to copyName, the copy's name wins and the
            // replaced name is recorded. With neither rename recorded but cards shared, the name
            // stays and the copy's name is recorded. When the rename from copyName to keptName is
            // recorded, nothing is recorded.
            if (renamedThere && !renamedHere) {
                entry.otherName = finalName;
                entry.renamedThere = true;
                finalName = copyName;
            } else if (!renamedHere) {
                entry.otherName = copyName;  // renamed on both sides: this side's name stays
            }
        }
        // Later questions about the history and the bin then also cover cards filed under the
        // copy's name.
        past.AddName(copyName);
        CopyMergeCounts counts;
        if (mine) {
            const auto seen = mine->find(original.filename().string());
            // The copy is this computer's version when its current stamp equals the stamp last
            // seen for the original's file name. Without `mine`, it stays false.
            entry.copyWasMine = seen != mine->end() && seen->second == StampOfFile(copies[next].copy);
        }
        merger.Merge(copyCards, past, counts, entry.copyWasMine);
        entry.cardsAdded = counts.added;
        entry.bothChanged = std::move(counts.bothChanged);
        entry.beside = std::move(counts.beside);
        entry.takenFromCopy = counts.takenFromCopy;
        entry.deletedThere = counts.deletedThere;
        entry.undeleted = counts.undeleted;
        // Only copies merged here are moved to the bin and given the final name.
        merge.push_back(copies[next].copy);
        mergedEntries.push_back(next);
    }
    for (const std::size_t entry : mergedEntries) {
        // Set after the loop because a later copy's rename can change finalName after earlier
        // copies were merged.
        merged[firstEntry + entry].categoryName = finalName;
    }
    // With no change, the category file is left untouched, but the merged copies still go into the
    // bin.
    if (merger.Changed() || finalName != keptName) {
        // What the merge replaces is kept first, as every write does: a wrong guess of which side was behind
        // loses nothing.
        const CardTable cards = merger.Cards();
        StoreError error = history.KeepReplaced(library, keptName, kept, finalName, cards, VersionSource::Merge);
        if (!error) {
            error = WriteCategoryFile(original, finalName, cards);
        }
        if (error) {
            // The copies are not binned, so they stay in place for a later merge.
            for (const std::size_t entry : mergedEntries) {
                fail(entry, error);
            }
            return first;
        }
    }
    // Written first: a copy that a crash leaves behind is merged again, which changes nothing.
    if (StoreError error = RecycleBin(dataFolder).TrashCategories(merge, library)) {
        // A copy's error is returned ahead of the bin's.
        return first ? first : error;
    }
    return first;
}

}  // namespace quillet
