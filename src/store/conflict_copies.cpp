#include "conflict_copies.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <regex>

#include "card_merge.h"
#include "category_file.h"
#include "data_folder.h"
#include "libraries.h"
#include "recycle_bin.h"

namespace quillet {
namespace {

// What each tool puts between a name and its extension (the last dot on). Dropbox adds " (1)" when the date is
// taken.
const std::regex& SyncthingMark() {
    static const std::regex mark(R"(\.sync-conflict-\d{8}-\d{6}-[A-Z0-9]{7}$)");
    return mark;
}
const std::regex& ConflictedCopyMark() {
    static const std::regex mark(R"( \((?:[^()]*'s )?conflicted copy \d{4}-\d{2}-\d{2}(?: \d{6})?(?: \(\d+\))?\)$)");
    return mark;
}

}  // namespace

std::optional<std::string> ConflictCopyOriginal(std::string_view fileName) {
    if (fileName.find("conflict") == std::string_view::npos) {
        return std::nullopt;  // every file name of a listing comes here: most go at once
    }
    std::string name(fileName);
    bool copy = false;
    for (bool found = true; found;) {
        found = false;
        // The mark stands before the extension, or at the end of a name without one.
        const std::size_t dot = name.rfind('.');
        for (const std::size_t end : {name.size(), dot == std::string::npos || dot == 0 ? name.size() : dot}) {
            const std::string stem = name.substr(0, end);
            std::smatch match;
            if (std::regex_search(stem, match, SyncthingMark()) ||
                std::regex_search(stem, match, ConflictedCopyMark())) {
                name = stem.substr(0, static_cast<std::size_t>(match.position(0))) + name.substr(end);
                found = copy = true;
                break;
            }
        }
    }
    return copy && !name.empty() ? std::optional<std::string>(name) : std::nullopt;
}

bool IsCategoryFileOrItsCopy(int library, std::string_view fileName) {
    if (IsCategoryFileName(library, fileName)) {
        return true;
    }
    const std::optional<std::string> original = ConflictCopyOriginal(fileName);
    return original && IsCategoryFileName(library, *original);
}

std::vector<ConflictCopy> FindConflictCopies(const std::filesystem::path& dataFolder) {
    std::vector<ConflictCopy> copies;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
        // Only a file: a link named like a copy would bring an outside file's cards into a category.
        std::error_code typeError;
        if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) {
            continue;
        }
        const std::optional<std::string> original = ConflictCopyOriginal(it->path().filename().string());
        for (int library = 0; original && library < kLibraryCount; ++library) {
            if (IsCategoryFileName(library, *original)) {
                copies.push_back({it->path(), dataFolder / *original, library});
            }
        }
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.copy < b.copy; });
    return copies;
}

StoreError MergeConflictCopy(const std::filesystem::path& dataFolder, const ConflictCopy& copy,
                             ConflictCopyMerged& merged) {
    merged = {};
    merged.copy = copy.copy;
    merged.original = copy.original;
    std::string copyName;
    std::int32_t count = 0;
    CardTable copyCards;
    if (StoreError error =
            ReadCategoryFile(copy.copy, ReadMode::Full, HeaderCheck::Check, {copyName, count, &copyCards})) {
        return error;
    }
    std::string keptName;
    CardTable kept;
    std::error_code missing;
    if (!std::filesystem::exists(copy.original, missing)) {
        // The category was removed or renumbered on the other side: the copy is all there is of it.
        merged.categoryName = copyName;
        merged.cardsAdded = copyCards.Size();
        if (::renameat2(AT_FDCWD, copy.copy.c_str(), AT_FDCWD, copy.original.c_str(), RENAME_NOREPLACE) != 0) {
            return StoreError::FromErrno(StoreErrorKind::CannotWrite, copy.original, errno);
        }
        return {};
    }
    if (StoreError error =
            ReadCategoryFile(copy.original, ReadMode::Full, HeaderCheck::Check, {keptName, count, &kept})) {
        return error;
    }
    ConcurrentMerge result = MergeCopyInto(kept, copyCards, &merged.cardsAdded);
    merged.categoryName = keptName;
    merged.bothChanged = std::move(result.bothChanged);
    if (merged.cardsAdded > 0 || !merged.bothChanged.empty()) {
        if (StoreError error = WriteCategoryFile(copy.original, keptName, result.cards)) {
            return error;
        }
    }
    return RecycleBin(dataFolder).TrashCategory(copy.copy, copy.library);
}

}  // namespace quillet
