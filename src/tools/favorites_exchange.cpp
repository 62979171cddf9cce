/*
 * Moves the web library's sites between the data folder and a browser's favourites, kept either as
 * a folder tree of shortcut files or as one bookmarks HTML file. Export reads every web category
 * whole. It then writes one subfolder of shortcut files per category, or one bookmarks file built
 * from all of them and written atomically. Import turns a bookmarks file (ParseBookmarks) or a
 * shortcut folder (ReadShortcutFolder) into a FavoritesTree. ImportFavoritesTree merges its root
 * sites into one fixed category and each top folder into the category of the same name through
 * SiteMerger. Replaced cards are put in the recycle bin and the card history before a category is
 * written. Every step reports lines through the log callback, and the returned outcome counts
 * sites and categories.
 */
#include "tools/favorites_exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <unordered_map>

#include "store/atomic_file.h"
#include "store/card_history.h"
#include "store/category_file.h"
#include "store/category_index.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "store/libraries.h"
#include "store/recycle_bin.h"
#include "store/text_format.h"
#include "tools/ascii_case.h"
#include "tools/bookmarks_file.h"
#include "tools/shortcut_file.h"

namespace quillet {
namespace {

// Root sites of the folder or file are gathered in the category of this name.
constexpr std::string_view kRootCategory = "IE收藏夹未分类别站点";
// The subfolder under the favourites folder that export uses by default.
constexpr std::string_view kExportFolder = "青榆资料夹－导出站点";
// Only this many bytes of a shortcut file are read; anything past them is not seen.
constexpr std::size_t kLargestShortcut = 64 * 1024;
// The most folders open at once while walking one top folder; deeper folders are logged and
// skipped.
constexpr int kDeepestFolder = 32;
// Bytes allowed in one file name component.
constexpr std::size_t kLongestFileName = 255;

// Repeats the wide dash `count` times for the log's separator lines.
std::string Dashes(int count) {
    std::string dashes;
    for (int i = 0; i < count; ++i) {
        dashes += "－";
    }
    return dashes;
}

// Up to `limit` bytes of a regular file; nothing for anything else (a FIFO, a device, a link), without blocking.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, std::uint64_t limit) {
    // O_NOFOLLOW makes opening a symbolic link fail, and O_NONBLOCK keeps the open from waiting on
    // a FIFO that has no writer.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    struct stat status {};
    std::optional<std::string> bytes;
    // Only a regular file gives bytes; an empty regular file gives an empty string, not nothing.
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        bytes.emplace();
        char buffer[65536];
        // Each read is capped by what is left, so the result never exceeds `limit`. A caller
        // passing one more than its maximum can then tell an over-large file apart.
        while (bytes->size() < limit) {
            const ssize_t got = ::read(
                fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, limit - bytes->size())));
            // An interrupted read is simply tried again.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // End of file or an error stops the loop; the bytes read so far are returned.
            if (got <= 0) {
                break;
            }
            bytes->append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(fd);
    return bytes;
}

struct Entry {
    std::string name;  // UTF-8, as the file system has it
    std::filesystem::file_type type;
};

// A folder's entries in byte order of their names, links seen as links.
std::vector<Entry> SortedEntries(const std::filesystem::path& folder) {
    std::vector<Entry> entries;
    std::error_code error;
    // Iteration stops at the first error and keeps the entries read so far; a folder that cannot
    // be opened gives an empty list.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // symlink_status leaves a link reported as a link, so callers that take only directories
        // and regular files skip links.
        entries.push_back({it->path().filename().string(), it->symlink_status(typeError).type()});
    }
    // Plain byte comparison of the names, so ASCII capitals sort before small letters.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

std::optional<FavoriteSite> ReadShortcut(const std::filesystem::path& file, const std::string& fileName) {
    const std::optional<std::string> bytes = ReadRegularFile(file, kLargestShortcut);
    const std::optional<std::string> address = bytes ? ReadShortcutAddress(*bytes) : std::nullopt;
    if (!address) {
        return std::nullopt;
    }
    // Drops the name's last four bytes as its extension, ".url" being four bytes. No description
    // is set, so an import uses its folder's description.
    return FavoriteSite{ToStoredText(fileName.substr(0, fileName.size() - 4)), *address, std::nullopt};
}

// A name that may stand as one component of a path below the chosen folder.
bool IsSafeFileName(const std::string& utf8) {
    // The explicit length keeps the NUL inside the set of refused characters; without it the
    // literal would end before it.
    return !utf8.empty() && utf8 != "." && utf8 != ".." && utf8.size() <= kLongestFileName &&
           utf8.find_first_of(std::string_view("/\0\r\n", 4)) == std::string::npos;
}

// Such an address would end the shortcut's address line early; the explicit length again keeps the
// NUL in the set.
bool BreaksShortcut(std::string_view address) {
    return address.find_first_of(std::string_view("\r\n\0", 3)) != address.npos;
}

// The folder, made if missing; an existing one must be a real folder, not a link to somewhere else.
bool MakeRealFolder(const std::filesystem::path& folder) {
    // The mode is reduced by the process umask.
    if (::mkdir(folder.c_str(), 0777) == 0) {
        return true;
    }
    struct stat status {};
    // lstat does not follow links, so a link to a folder is refused as well as a file of that
    // name.
    return errno == EEXIST && ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool WriteShortcut(const std::filesystem::path& file, std::string_view bytes) {
    // O_NOFOLLOW refuses writing through a link, and O_TRUNC replaces an existing shortcut of that
    // name.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    bool written = true;
    // Loops over partial writes; a write of zero bytes counts as a failure.
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t got = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        written = got > 0;
        done += got > 0 ? static_cast<std::size_t>(got) : 0;
    }
    // A failed close also fails the shortcut; a file that failed part way stays on disk.
    return ::close(fd) == 0 && written;
}

struct WebCategory {
    std::filesystem::path file;
    std::string name;
    CardTable cards;
};

// The web library's readable categories in file order, each read whole; the others named in the log.
std::vector<WebCategory> ReadWebCategories(const std::filesystem::path& dataFolder, const FavoritesLog& log,
                                           StoreError& listError) {
    std::vector<WebCategory> categories;
    // A listing failure is left in `listError` for the caller, which checks it after this returns.
    for (const std::filesystem::path& file : CategoryFiles(dataFolder, kWebLibrary, &listError)) {
        WebCategory category{file, {}, {}};
        std::int32_t count = 0;
        // An unreadable category is logged and skipped; the others are still exported.
        if (StoreError error =
                ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Check, {category.name, count, &category.cards})) {
            log(error.Message() + "，这个类别没有导出");
            continue;
        }
        categories.push_back(std::move(category));
    }
    return categories;
}

std::vector<FavoriteSite> SitesOf(const CardTable& cards) {
    std::vector<FavoriteSite> sites;
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        const CardRecord& card = cards.At(i);
        // The card's content becomes the site's description.
        sites.push_back({card.name, card.address, card.content});
    }
    return sites;
}

// Returns how many shortcut files were written in the category's folder.
int ExportCategoryFolder(const std::filesystem::path& root, const WebCategory& category, const FavoritesLog& log) {
    const std::string folderName = ToUtf8(category.name);
    // The category's name becomes one folder name below the target, so it must not hold a slash or
    // be "." or "..".
    if (!IsSafeFileName(folderName)) {
        log("“" + folderName + "”不能用作文件夹名，这个类别没有导出");
        return 0;
    }
    const std::filesystem::path folder = root / folderName;
    if (!MakeRealFolder(folder)) {
        log("文件夹“" + folder.string() + "”不能建立（或者不是真正的文件夹），这个类别没有导出");
        return 0;
    }
    int written = 0;
    // File names already written in this folder during this export; a later card with the same
    // name is skipped, not written over.
    std::set<std::string> fileNames;
    for (std::size_t i = 0; i < category.cards.Size(); ++i) {
        const CardRecord& card = category.cards.At(i);
        const std::string fileName = ToUtf8(card.name) + ".url";
        if (!IsSafeFileName(fileName)) {
            log(" " + ToUtf8(card.name) + " [名称不能用作文件名，未导出]");
        } else if (BreaksShortcut(card.address)) {
            log(" " + ToUtf8(card.name) + " [网址中有换行符，未导出]");
        } else if (!fileNames.insert(fileName).second) {
            log(" " + ToUtf8(card.name) + " [与前面的站点同名，未导出]");
        } else if (!WriteShortcut(folder / fileName, ShortcutFileBytes(card.address))) {
            log(" " + ToUtf8(card.name) + " [文件不能写入，未导出]");
        } else {
            ++written;
        }
    }
    return written;
}

// The first web category of that name, read whole.
struct Target {
    // Left empty when no category of the name exists; the file is then chosen when the category is
    // written.
    std::filesystem::path file;
    CardTable cards;
    bool exists = false;
    StoreError error;
};

// Without one, the file is chosen when the category is written.
Target FindWebCategory(const CategoryIndex& index, const std::string& name) {
    Target target;
    // `exists` false means a new category; `error` set means one exists but could not be read.
    if (const std::filesystem::path* file = index.Find(name)) {
        target.file = *file;
        target.exists = true;
        std::string storedName;
        std::int32_t count = 0;
        target.error = ReadCategoryFile(*file, ReadMode::Full, HeaderCheck::Check, {storedName, count, &target.cards});
    }
    return target;
}

// Merges sites into a category's cards by exact stored name, counting and logging each site as
// added, overwritten or not overwritten.
class SiteMerger final {
public:
    SiteMerger(CardTable& cards, bool overwrite, FavoritesOutcome& outcome, const FavoritesLog& log)
        : m_cards(cards), m_overwrite(overwrite), m_outcome(outcome), m_log(log) {
        for (std::size_t i = 0; i < cards.Size(); ++i) {
            // try_emplace keeps the first index when the category already holds two cards of one
            // name, so merges always hit the first.
            m_first.try_emplace(std::string(cards.NameAt(i)), i);
        }
    }

    // Compared with the cards read at the start and the sites added before it.
    void Merge(const FavoriteSite& site, const std::string& description) {
        // A site's own description wins; otherwise the folder's description is used.
        const CardRecord card{site.name, site.description.value_or(description), site.address};
        const auto found = m_first.find(site.name);
        if (found == m_first.end()) {
            // A new site is indexed at the position it is about to take. A second site of that
            // name in the same import is then overwritten or skipped, not added twice.
            m_first.emplace(site.name, m_cards.Size());
            m_cards.Append(card);
            ++m_outcome.added;
            m_changed = true;
            m_log(ToUtf8(site.name) + " [新加]");
        } else if (m_overwrite) {
            // The card as it was is kept before replacing; a card overwritten twice in one import
            // is kept in both of its earlier versions.
            m_replaced.Append(m_cards.At(found->second));
            m_cards.Replace(found->second, card);
            ++m_outcome.overwritten;
            m_changed = true;
            m_log(ToUtf8(site.name) + " [已覆盖]");
        } else {
            // The existing card stays and nothing is marked changed.
            ++m_outcome.notOverwritten;
            m_log(ToUtf8(site.name) + " [未覆盖]");
        }
    }
    bool Changed() const { return m_changed; }
    // The category's cards that sites were written over, as they were.
    const CardTable& Replaced() const { return m_replaced; }

private:
    CardTable& m_cards;
    bool m_overwrite;
    FavoritesOutcome& m_outcome;
    const FavoritesLog& m_log;
    // Stored name to the index of its first card.
    std::unordered_map<std::string, std::size_t> m_first;
    CardTable m_replaced;
    bool m_changed = false;
};

// A blank line, a row of 23 wide dashes, then the summary.
void EndLog(const FavoritesLog& log, const std::string& summary) {
    log(" ");
    log(Dashes(23));
    log(summary);
}

}  // namespace

std::filesystem::path DefaultFavoritesFolder(bool forExport) {
    const char* home = std::getenv("HOME");
    // HOME unset or empty gives "/Favorites".
    std::filesystem::path folder = std::filesystem::path(home && *home ? home : "/") / "Favorites";
    return forExport ? folder / kExportFolder : folder;
}

// Compared ignoring case: "b.HTML" counts, "b.html.bak" does not.
bool IsBookmarksFile(const std::filesystem::path& path) {
    const std::string extension = path.extension().string();
    return EqualsIgnoringCase(extension, ".html") || EqualsIgnoringCase(extension, ".htm");
}

// "~" gives HOME, and "~/x" gives HOME/x. "~user" is not expanded and, being relative, gives an
// empty path, as does "~/x" with HOME unset. lexically_normal removes ".." parts without looking
// at the disk.
std::filesystem::path ExpandedFavoritesPath(const std::string& typed) {
    std::filesystem::path path = typed;
    if (typed == "~" || typed.starts_with("~/")) {
        const char* home = std::getenv("HOME");
        path = std::filesystem::path(home ? home : "") / typed.substr(std::min<std::size_t>(2, typed.size()));
    }
    return path.is_absolute() ? path.lexically_normal() : std::filesystem::path();
}

// Shortcuts at the top become root sites. Each top folder becomes one Folder holding every
// shortcut of its whole subtree, flattened.
FavoritesTree ReadShortcutFolder(const std::filesystem::path& folder, const FavoritesLog& log) {
    FavoritesTree tree;
    std::vector<std::string> topFolders;
    for (const Entry& entry : SortedEntries(folder)) {
        // Links, being neither directories nor regular files here, are skipped.
        if (entry.type == std::filesystem::file_type::directory) {
            topFolders.push_back(entry.name);
        } else if (entry.type == std::filesystem::file_type::regular && IsShortcutFileName(entry.name)) {
            if (std::optional<FavoriteSite> site = ReadShortcut(folder / entry.name, entry.name)) {
                tree.rootSites.push_back(std::move(*site));
            }
        }
    }
    for (const std::string& top : topFolders) {
        FavoritesTree::Folder collected{ToStoredText(top), {}};
        // Depth first in name order, as a recursive walk would go, with a stack of its own.
        struct Level {
            std::filesystem::path folder;
            std::vector<Entry> entries;
            std::size_t next = 0;
        };
        // The top folder is the first level, so at most kDeepestFolder folders are ever open at
        // once.
        std::vector<Level> stack;
        stack.push_back({folder / top, SortedEntries(folder / top)});
        while (!stack.empty()) {
            // `level` is only used before the push below: the entry is copied and its path built
            // first, because push_back can move the stack's elements and leave the reference
            // dangling.
            Level& level = stack.back();
            if (level.next == level.entries.size()) {
                stack.pop_back();
                continue;
            }
            const Entry entry = level.entries[level.next++];
            const std::filesystem::path path = level.folder / entry.name;
            if (entry.type == std::filesystem::file_type::directory) {
                // A folder found while kDeepestFolder levels are open is logged and its contents
                // are not read.
                if (stack.size() >= kDeepestFolder) {
                    log("文件夹“" + path.string() + "”太深，没有读入");
                } else {
                    stack.push_back({path, SortedEntries(path)});
                }
            } else if (entry.type == std::filesystem::file_type::regular && IsShortcutFileName(entry.name)) {
                if (std::optional<FavoriteSite> site = ReadShortcut(path, entry.name)) {
                    collected.sites.push_back(std::move(*site));
                }
            }
        }
        // Added even without sites; import then still makes an empty category for it.
        tree.folders.push_back(std::move(collected));
    }
    return tree;
}

FavoritesOutcome ExportFavorites(const std::filesystem::path& dataFolder, const std::filesystem::path& target,
                                 const FavoritesLog& log) {
    FavoritesOutcome outcome;
    // Only an absolute target is taken.
    if (!target.is_absolute()) {
        outcome.error = StoreError{StoreErrorKind::Refused, target, "请给出完整的路径（以 / 或 ~/ 开头）"};
        log(outcome.error.Message());
        return outcome;
    }
    // The export must not write inside the data folder it reads.
    if (StoreError refused = RefuseInsideDataFolder(target, dataFolder)) {
        outcome.error = refused;
        log(refused.Message());
        return outcome;
    }
    const bool bookmarks = IsBookmarksFile(target);
    std::error_code error;
    // Errors here are ignored; whether a folder now exists is checked next.
    std::filesystem::create_directories(bookmarks ? target.parent_path() : target, error);
    const std::filesystem::path folder = bookmarks ? target.parent_path() : target;
    if (!std::filesystem::is_directory(folder, error)) {
        outcome.error = StoreError{StoreErrorKind::CannotWrite, folder, "文件夹不能建立"};
        log(outcome.error.Message());
        return outcome;
    }
    StoreError listError;
    const std::vector<WebCategory> categories = ReadWebCategories(dataFolder, log, listError);
    // A failed listing stops the export before any shortcut or bookmarks file is written, though
    // the folder may already have been made.
    if (listError) {
        outcome.error = listError;
        log(listError.Message());
        return outcome;
    }
    std::vector<BookmarksCategory> collected;
    for (const WebCategory& category : categories) {
        int written = 0;
        // Every card is counted for a bookmarks file, since no per-site check is made here.
        if (bookmarks) {
            collected.push_back({category.name, SitesOf(category.cards)});
            written = static_cast<int>(category.cards.Size());
        } else {
            // Shortcut folders count only what was actually written.
            written = ExportCategoryFolder(target, category, log);
        }
        outcome.exported += written;
        log("");
        log(ToUtf8(category.name) + "－－－导出站点：[ " + std::to_string(written) + " ]");
    }
    if (bookmarks) {
        // Written only after all categories are collected, atomically, so a failed write leaves no
        // half file.
        if (StoreError writeError = WriteFileAtomically(target, WriteBookmarks(collected))) {
            outcome.error = writeError;
            // Nothing counts as exported when the file could not be written.
            outcome.exported = 0;
            log(writeError.Message() + "，书签文件没有写成");
        }
    }
    EndLog(log, Filled("导出工作结束,共导出站点[%d]个", outcome.exported));
    return outcome;
}

// Merges the tree into the web library, one category per call of importInto: the root sites first,
// then each top folder in order. The first error is returned, but the later categories still run.
FavoritesOutcome ImportFavoritesTree(const std::filesystem::path& dataFolder, const FavoritesTree& tree, bool overwrite,
                                     const FavoritesLog& log) {
    FavoritesOutcome outcome;
    // A first import makes the data folder, as the backup import does.
    CreateFolder(dataFolder);
    // Looked up by name for each folder of the file: read once, not once a folder.
    StoreError listError;
    // Listed once for all folders; a listing error is applied to every category below, so none of
    // them is written.
    CategoryIndex webIndex(dataFolder, kWebLibrary, &listError);
    const auto importInto = [&](const std::string& name, const std::vector<FavoriteSite>& sites,
                                const std::string& description, bool writeWhenEmpty) {
        // A failed category counts all of its sites as failed, whatever the merge would have done.
        const auto notImported = [&](const StoreError& error) {
            log(error.Message() + "，这一栏的站点没有导入");
            ++outcome.failedCategories;
            outcome.failedSites += static_cast<int>(sites.size());
            return error;
        };
        Target target = FindWebCategory(webIndex, name);
        if (listError) {
            target.error = listError;
        }
        if (target.error) {
            // Never written back from the part that could be read.
            return notImported(target.error);
        }
        // Each site's line is said once its category is written: a category that fails counts nothing.
        FavoritesOutcome counted;
        // The merge's log lines are held back and only logged once the category is written; on
        // failure they are dropped.
        std::vector<std::string> lines;
        const FavoritesLog held = [&lines](const std::string& line) { lines.push_back(line); };
        // Counts go to `counted`, added to the outcome only after a write succeeds.
        SiteMerger merger(target.cards, overwrite, counted, held);
        for (const FavoriteSite& site : sites) {
            merger.Merge(site, description);
        }
        // An existing category is written only if something changed. A new one is written when it
        // has cards, or even empty when `writeWhenEmpty` is set. The root category passes false
        // and each folder true, so an empty browser folder still makes a category while no root
        // sites make none.
        const bool write = target.exists ? merger.Changed() : (writeWhenEmpty || !target.cards.Empty());
        if (write && !target.exists) {
            // The index chooses the file for a category that has none yet.
            target.file = webIndex.NewFile(name);
        }
        if (write) {
            // What the import writes over is kept in the recycle bin first.
            if (StoreError error = RecycleBin(dataFolder).TrashCardsWhile(kWebLibrary, name, merger.Replaced(), [&] {
                    if (StoreError kept = CardHistory(dataFolder)
                                              .KeepCards(kWebLibrary, name, merger.Replaced(), VersionSource::Import)) {
                        return kept;
                    }
                    // The folder is synced once at the end instead of after every file.
                    return WriteCategoryFile(target.file, name, target.cards, AtomicFileWriter::FolderSync::Later);
                })) {
                return notImported(error);
            }
            // Only written categories count, which tells the caller the library must be read
            // again.
            ++outcome.filesWritten;
        }
        for (const std::string& line : lines) {
            log(line);
        }
        outcome.added += counted.added;
        outcome.overwritten += counted.overwritten;
        outcome.notOverwritten += counted.notOverwritten;
        return StoreError{};
    };

    // The root sites are always handled first, under their own heading.
    log("－－－IE收藏夹根目录下的站点：" + Dashes(9));
    const std::string root = ToStoredText(kRootCategory);
    // The root category's error, if any, is the one returned.
    StoreError failed = importInto(root, tree.rootSites, ToStoredText("从IE收藏夹根目录中导入的站点"), false);
    for (const FavoritesTree::Folder& folder : tree.folders) {
        log(" ");
        log("－－－" + ToUtf8(folder.name) + Dashes(17));
        // A folder without a name is logged but not counted as failed.
        if (folder.name.empty()) {
            log("（栏目没有名称，没有导入）");
            continue;
        }
        const std::string description = ToStoredText("从IE收藏夹[") + folder.name + ToStoredText("]栏目中导入的站点");
        // Only the first error is kept; later categories still run.
        if (StoreError error = importInto(folder.name, folder.sites, description, true); error && !failed) {
            failed = error;
        }
    }
    // One folder sync covers every category file written with a later sync.
    if (outcome.filesWritten > 0) {
        SyncFolder(dataFolder);
    }
    outcome.error = failed;
    std::string summary =
        Filled("新加站点[%d],未覆盖站点[%d],覆盖站点[%d]", outcome.added, outcome.notOverwritten, outcome.overwritten);
    // The failure part of the summary appears only when some category failed.
    if (outcome.failedCategories > 0) {
        summary += Filled(",没有导入的栏目[%d](站点[%d])", outcome.failedCategories, outcome.failedSites);
    }
    EndLog(log, summary);
    return outcome;
}

FavoritesOutcome ImportFavorites(const std::filesystem::path& dataFolder, const std::filesystem::path& source,
                                 bool overwrite, const FavoritesLog& log) {
    // A relative source is refused before anything is read.
    if (!source.is_absolute()) {
        FavoritesOutcome outcome;
        outcome.error = StoreError{StoreErrorKind::Refused, source, "请给出完整的路径（以 / 或 ~/ 开头）"};
        log(outcome.error.Message());
        return outcome;
    }
    if (IsBookmarksFile(source)) {
        // Asks for one byte more than allowed, so a file of exactly the maximum is taken and any
        // larger one is seen as too large.
        const std::optional<std::string> html = ReadRegularFile(source, kLargestBookmarksFile + 1);
        // Nothing read means the source is missing, a link or not a regular file.
        if (!html || html->size() > kLargestBookmarksFile) {
            FavoritesOutcome outcome;
            outcome.error = StoreError{StoreErrorKind::CannotOpen, source,
                                       html ? "书签文件太大（超过 64 MB），没有导入" : "书签文件不能打开"};
            log(outcome.error.Message());
            return outcome;
        }
        return ImportFavoritesTree(dataFolder, ParseBookmarks(*html), overwrite, log);
    }
    std::error_code error;
    // Neither a bookmarks file nor an existing folder: nothing is imported.
    if (!std::filesystem::is_directory(source, error)) {
        FavoritesOutcome outcome;
        outcome.error = StoreError{StoreErrorKind::CannotOpen, source, "收藏夹文件夹不存在"};
        log(outcome.error.Message());
        return outcome;
    }
    // Shortcut files that cannot be read are left out without being logged.
    return ImportFavoritesTree(dataFolder, ReadShortcutFolder(source, log), overwrite, log);
}

}  // namespace quillet
