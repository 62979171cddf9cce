#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_stamp.h"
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

// Files of the data folder by name, as a reader last saw them.
using FileStamps = std::map<std::string, FileStamp, std::less<>>;

struct ConflictCopyMerged {
    std::filesystem::path copy;
    std::filesystem::path original;
    std::string categoryName;  // stored text: the category's name after the merge
    std::size_t cardsAdded = 0;
    std::vector<std::string> bothChanged;  // cards whose copy text went into a card beside them (stored names)
    std::vector<std::string> beside;       // the names those texts got there
    std::size_t takenFromCopy = 0;         // cards changed on the copy's side only, now as it has them
    std::size_t deletedThere = 0;          // cards deleted on the copy's side only, gone here too
    std::size_t undeleted = 0;             // cards deleted on one side and changed on the other, kept
    // The two sides named the category differently: the name given up (both renamed it: the copy's).
    std::string otherName;
    bool renamedThere = false;  // the copy's side renamed it, this side did not: its name was taken
    // The copy was another category made under the same file name on the other side: it is a category of its
    // own now, in this file.
    std::filesystem::path madeApart;
    // The copy is the version this computer last saw (the sync tool gave the other side's the name): a card both
    // changed keeps its text here under its name, and the other side's goes beside it.
    bool copyWasMine = false;
    StoreError error;  // why the copy could not be merged: it stays where it is
};

// What merging copies did to their category, in words (UTF-8) for the program's notice and the tool: what was
// added, taken from the other side, deleted, kept beside, renamed or kept apart. Several copies of one category
// are summed.
std::string DescribeMerged(const std::vector<const ConflictCopyMerged*>& copies);

// Merges the copy's cards into its category card by card (a category that is gone is made again from the copy)
// and moves the copy into the recycle bin, so that the merge can be undone. The card history and the bin are the
// base: a card changed or deleted on one side only takes that side's change; a card both sides changed keeps
// the category's text under its name and the copy's beside it as "名称（另一处的修改）". A copy of another name
// that shares no card and no rename with the category is another category: it gets the library's next free
// number. Run it holding the data folder's lock.
StoreError MergeConflictCopy(const std::filesystem::path& dataFolder, const ConflictCopy& copy,
                             ConflictCopyMerged& merged);
// `mine`: the category files as this computer last saw them, which tells its own version among the two.
// The same for every copy of one category file, in the order given: the category is read once and written once,
// and the copies go into the bin together, so that ten thousand copies take time in proportion. One entry is
// added to `merged` for each copy; a copy that cannot be read is left where it is, its entry holding the error.
// Returns the first error.
StoreError MergeConflictCopiesOf(const std::filesystem::path& dataFolder, const std::vector<ConflictCopy>& copies,
                                 std::vector<ConflictCopyMerged>& merged, const FileStamps* mine = nullptr);

}  // namespace quillet
