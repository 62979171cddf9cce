#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store_error.h"

namespace quillet {

// The name of the file that a file-sync tool's conflict copy is a copy of, or nothing when the name is no
// conflict copy. Syncthing: "NAME.sync-conflict-DATE-TIME-DEVICE.EXT"; Nextcloud and ownCloud: "NAME (conflicted
// copy DATE TIME).EXT"; Dropbox: "NAME (… conflicted copy DATE).EXT". A copy of a copy gives the first original.
std::optional<std::string> ConflictCopyOriginal(std::string_view fileName);

// A category file of the library, or a sync tool's conflict copy of one (which the bin keeps as it was named).
bool IsCategoryFileOrItsCopy(int library, std::string_view fileName);

// A conflict copy of a category file in the data folder.
struct ConflictCopy {
    std::filesystem::path copy;
    std::filesystem::path original;
    int library = 0;
};
std::vector<ConflictCopy> FindConflictCopies(const std::filesystem::path& dataFolder);
// A quick look, for a caller that must not take long: some name in the folder, its recycle bin or its card
// history may be a conflict copy's.
bool MayHoldConflictCopies(const std::filesystem::path& dataFolder);

struct ConflictCopyMerged {
    std::filesystem::path copy;
    std::filesystem::path original;
    std::string categoryName;  // stored text
    std::size_t cardsAdded = 0;
    std::vector<std::string> bothChanged;  // cards whose copy text went into a card beside them (stored names)
    StoreError error;                      // why the copy could not be merged: it stays where it is
};

// Merges the copy's cards into its category card by card (a category that is gone is made again from the copy)
// and moves the copy into the recycle bin, so that the merge can be undone. Cards of the copy the category has
// as they are change nothing; a card of the same name with another text is kept beside the category's own as
// "名称（另一处的修改）". Run it holding the data folder's lock.
StoreError MergeConflictCopy(const std::filesystem::path& dataFolder, const ConflictCopy& copy,
                             ConflictCopyMerged& merged);
// The same for every copy of one category file, in the order given: the category is read once and written once,
// and the copies go into the bin together, so that ten thousand copies take time in proportion. One entry is
// added to `merged` for each copy; a copy that cannot be read is left where it is, its entry holding the error.
// Returns the first error.
StoreError MergeConflictCopiesOf(const std::filesystem::path& dataFolder, const std::vector<ConflictCopy>& copies,
                                 std::vector<ConflictCopyMerged>& merged);

}  // namespace quillet
