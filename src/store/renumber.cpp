/*
 * Renumbers a library's category files so that the files listed in a given order become numbers 1,
 * 2, 3 and so on, in steps a crash can always undo or finish. RenumberCategoryFiles checks the
 * order, fingerprints every file, writes a journal in the copying phase, renames every file aside,
 * copies each aside file to its new number, marks the journal as removing, and then removes the
 * aside files and the journal. RecoverInterruptedWork reads a journal left behind and, by its
 * phase, either rolls back or finishes the removal. Run holds the folder and an optional probe
 * that every disk change consults first. Rollback and cleanup touch a file only when its size and
 * hash match the journal.
 */
#include "renumber.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <set>
#include <sstream>

#include "atomic_file.h"
#include "byte_source.h"
#include "data_folder.h"
#include "libraries.h"
#include "recycle_bin.h"

namespace quillet {
namespace {

// The journal's first line; any other first line makes ParseJournal refuse the journal, and
// recovery then leaves every file alone.
constexpr std::string_view kJournalMagic = "QuilletRenumber 2";
// Second line of a journal written before every copy was made: recovery rolls back.
constexpr std::string_view kPhaseCopying = "copying";
// Second line once every copy stands at its new number: recovery only removes the aside files.
constexpr std::string_view kPhaseRemoving = "removing";

// What a file held when the renumbering started, so recovery touches only files it made or moved itself.
struct Fingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0;
    bool operator==(const Fingerprint&) const = default;
};

// The journal file's content in memory; prints[i] belongs to oldNames[i], and both lists always
// have the same length.
struct Journal {
    int library = -1;
    bool copiesComplete = false;
    std::vector<std::string> oldNames;  // file names in the new order; entry i becomes number i + 1
    std::vector<Fingerprint> prints;    // one per entry
};

// FNV-1a over the whole file; nothing when it cannot be read.
std::optional<Fingerprint> FingerprintOf(const std::filesystem::path& file) {
    FileSource source;
    // Open returns an error that is true on failure; an unreadable file gives no fingerprint, and
    // callers count that as not matching.
    if (source.Open(file)) {
        return std::nullopt;
    }
    // The start value is the FNV-1a 64-bit offset basis, and 1099511628211 below is its prime:
    // each byte is XORed in, then multiplied.
    Fingerprint print{source.Remaining(), 14695981039346656037ull};
    std::string chunk;
    while (source.Remaining() > 0) {
        // Reads at most 1 MiB at a time, so a file of any size takes bounded memory; the last
        // chunk shrinks to what remains.
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(source.Remaining(), 1 << 20)));
        // A short read gives no fingerprint rather than a hash over part of the file.
        if (!source.Read(chunk.data(), chunk.size())) {
            return std::nullopt;
        }
        for (const char c : chunk) {
            print.hash = (print.hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
    return print;
}

// True only when the file reads whole and both size and hash equal the expected ones; a missing
// file never matches.
bool Holds(const std::filesystem::path& file, const Fingerprint& expected) {
    const std::optional<Fingerprint> print = FingerprintOf(file);
    return print && *print == expected;
}

std::filesystem::path JournalPath(const std::filesystem::path& dataFolder) { return dataFolder / kRenumberJournalName; }

// The file's own path with kRenumberSuffix appended, so the move aside stays within the data
// folder.
std::filesystem::path Aside(const std::filesystem::path& file) {
    std::filesystem::path moved = file;
    moved += kRenumberSuffix;
    return moved;
}

// symlink_status counts a link as existing even when it points nowhere, so a link at a name never
// looks like a free place; an error reading the status counts as not existing.
bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
}

// Carries out the disk steps of one renumbering or one recovery; it holds only the folder and the
// probe, so recovery builds one with no probe.
class Run final {
public:
    Run(std::filesystem::path dataFolder, RenumberProbe probe)
        : m_folder(std::move(dataFolder)), m_probe(std::move(probe)) {}

    // Each change on disk goes through here, so the probe sees every one.
    bool Allow(RenumberStep step, std::size_t index = 0) const { return !m_probe || m_probe(step, index); }

    // A refusing probe makes the step fail with EIO, as a real write failure would. The text is
    // the magic line, the phase, the library, then one "name, tab, size, tab, hash" line per
    // entry, the layout ParseJournal reads.
    StoreError WriteJournal(const Journal& journal, RenumberStep step) const {
        if (!Allow(step)) {
            return StoreError::FromErrno(StoreErrorKind::CannotWrite, JournalPath(m_folder), EIO);
        }
        std::string text(kJournalMagic);
        text += '\n';
        text += journal.copiesComplete ? kPhaseRemoving : kPhaseCopying;
        text += '\n' + std::to_string(journal.library) + '\n';
        for (std::size_t i = 0; i < journal.oldNames.size(); ++i) {
            text += journal.oldNames[i] + '\t' + std::to_string(journal.prints[i].size) + '\t' +
                    std::to_string(journal.prints[i].hash) + '\n';
        }
        return WriteFileAtomically(JournalPath(m_folder), text);
    }

    StoreError RenameFile(const std::filesystem::path& from, const std::filesystem::path& to, RenumberStep step,
                          std::size_t index) const {
        if (!Allow(step, index)) {
            return StoreError::FromErrno(StoreErrorKind::CannotRename, from, EIO);
        }
        // std::rename replaces an existing target on POSIX; RollBack relies on this to put a file
        // back over the copy that occupies its old name.
        if (std::rename(from.c_str(), to.c_str()) != 0) {
            return StoreError::FromErrno(StoreErrorKind::CannotRename, from, errno);
        }
        return {};
    }

    // Copies instead of renaming so the aside file stays until the journal records that every copy
    // is done; any failure returns before Commit.
    StoreError CopyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::size_t index) const {
        if (!Allow(RenumberStep::CopyToNumber, index)) {
            return StoreError::FromErrno(StoreErrorKind::CannotWrite, to, EIO);
        }
        FileSource source;
        if (StoreError error = source.Open(from)) {
            return error;
        }
        AtomicFileWriter writer(to);
        if (StoreError error = writer.Open()) {
            return error;
        }
        if (!CopyRest(source, writer)) {
            // A failed copy is reported against the source, with the source's read errno.
            return StoreError::FromErrno(StoreErrorKind::CannotOpen, from, source.ReadErrno());
        }
        return writer.Commit();
    }

    StoreError RemoveFile(const std::filesystem::path& file, RenumberStep step, std::size_t index) const {
        if (!Allow(step, index)) {
            return StoreError::FromErrno(StoreErrorKind::CannotDelete, file, EIO);
        }
        // A file already gone counts as removed, so a removal repeated after a crash succeeds.
        if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
            return StoreError::FromErrno(StoreErrorKind::CannotDelete, file, errno);
        }
        return {};
    }

    // Puts every file back under its old name and removes the copies that only the new numbering had. A file
    // that is not what the journal says it made or moved is left alone and named in the error.
    StoreError RollBack(const Journal& journal) const {
        // Only the first error is returned; both loops go on, so every other file still gets its
        // chance to go back.
        StoreError first;
        std::vector<std::string> untouched;
        const std::set<std::string> oldNames(journal.oldNames.begin(), journal.oldNames.end());
        // The fingerprint of the file this renumbering copied to that path when the path is one of
        // the numbers 1..n, else null.
        auto copyAt = [&](const std::filesystem::path& file) -> const Fingerprint* {
            for (std::size_t j = 0; j < journal.oldNames.size(); ++j) {
                if (CategoryFilePath(m_folder, journal.library, static_cast<int>(j) + 1) == file) {
                    return &journal.prints[j];
                }
            }
            return nullptr;
        };
        for (std::size_t i = 0; i < journal.oldNames.size(); ++i) {
            const std::filesystem::path file = m_folder / journal.oldNames[i];
            // No aside file: this entry was never moved, or is already back.
            if (!Exists(Aside(file))) {
                continue;
            }
            const Fingerprint* copy = copyAt(file);
            // The old name may be overwritten only if it is empty or holds just the copy made
            // there. Example: a swap lists number 2's file first, so its old name is number 2's
            // path; copyAt finds entry 1's print there, and a copy of the other file at that path
            // is replaced.
            const bool ours = Holds(Aside(file), journal.prints[i]);
            const bool placeFree = !Exists(file) || (copy && Holds(file, *copy));
            if (!ours || !placeFree) {
                untouched.push_back(Aside(file).filename().string());
                continue;
            }
            if (StoreError error = RenameFile(Aside(file), file, RenumberStep::MoveAside, i); error && !first) {
                first = error;
            }
        }
        for (std::size_t i = 0; i < journal.oldNames.size(); ++i) {
            const std::filesystem::path target = CategoryFilePath(m_folder, journal.library, static_cast<int>(i) + 1);
            // A number that is also an old name was handled by the first loop; a number with no
            // file needs nothing.
            if (oldNames.contains(target.filename().string()) || !Exists(target)) {
                continue;
            }
            // A copy goes only while its original is still there: a damaged journal never removes the one place
            // a category's cards are.
            const std::filesystem::path original = m_folder / journal.oldNames[i];
            if (!Holds(target, journal.prints[i]) ||
                !(Holds(original, journal.prints[i]) || Holds(Aside(original), journal.prints[i]))) {
                untouched.push_back(target.filename().string());
                continue;
            }
            if (StoreError error = RemoveFile(target, RenumberStep::RemoveOld, i); error && !first) {
                first = error;
            }
        }
        SyncFolder(m_folder);
        return Finish(first, untouched);
    }

    // Finishes a renumbering whose copies are all made: each aside file goes only when both it and
    // its copy match the journal.
    StoreError RemoveAsideFiles(const Journal& journal) const {
        StoreError first;
        std::vector<std::string> untouched;
        for (std::size_t i = 0; i < journal.oldNames.size(); ++i) {
            const std::filesystem::path aside = Aside(m_folder / journal.oldNames[i]);
            if (!Exists(aside)) {
                continue;
            }
            // Removed only while its copy stands at the new number: the card data must be somewhere.
            const std::filesystem::path copy = CategoryFilePath(m_folder, journal.library, static_cast<int>(i) + 1);
            if (!Holds(aside, journal.prints[i]) || !Holds(copy, journal.prints[i])) {
                untouched.push_back(aside.filename().string());
                continue;
            }
            if (StoreError error = RemoveFile(aside, RenumberStep::RemoveOld, i); error && !first) {
                first = error;
            }
        }
        SyncFolder(m_folder);
        return Finish(first, untouched);
    }

private:
    // The journal stays while anything was left alone, so the report comes again until someone looks.
    StoreError Finish(StoreError first, const std::vector<std::string>& untouched) const {
        // Any error keeps the journal, so recovery runs again; files left alone keep it too, with
        // a Damaged error that names them.
        if (first) {
            return first;
        }
        if (!untouched.empty()) {
            std::string names;
            for (const std::string& name : untouched) {
                // Names are joined with "、", with no separator before the first.
                names += (names.empty() ? "" : "、") + name;
            }
            return StoreError{StoreErrorKind::Damaged, JournalPath(m_folder),
                              "排序记录与资料文件夹中的文件不符，这些文件保持原样：" + names +
                                  "。请检查它们，确认无误后删除这个排序记录"};
        }
        // Only when every file matched is the journal removed, which ends the renumbering.
        return FinishJournal();
    }

    StoreError FinishJournal() const {
        // The folder is synced after the removal even when the removal failed.
        StoreError error = RemoveFile(JournalPath(m_folder), RenumberStep::RemoveJournal, 0);
        SyncFolder(m_folder);
        return error;
    }

    std::filesystem::path m_folder;
    RenumberProbe m_probe;
};

// Returns false on any deviation from the layout WriteJournal produces; the caller then changes no
// file.
bool ParseJournal(const std::string& text, Journal& journal) {
    std::istringstream lines(text);
    std::string magic;
    std::string phase;
    std::string library;
    if (!std::getline(lines, magic) || magic != kJournalMagic || !std::getline(lines, phase) ||
        !std::getline(lines, library)) {
        return false;
    }
    if (phase != kPhaseCopying && phase != kPhaseRemoving) {
        return false;
    }
    journal.copiesComplete = phase == kPhaseRemoving;
    // The library must be one character, 0 to 9, that IsLibrary accepts; an empty line or two
    // digits is refused.
    if (library.size() != 1 || !IsLibrary(library[0] - '0')) {
        return false;
    }
    journal.library = library[0] - '0';
    std::set<std::string> seen;
    // A journal with no entry lines parses, and rollback or cleanup then touches nothing.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        Fingerprint print;
        // The name runs up to the tab; size and hash are then read as two numbers.
        if (!std::getline(fields, name, '\t') || !(fields >> print.size >> print.hash)) {
            return false;
        }
        // Only plain category file names of that library: a damaged journal must not reach other files.
        if (!IsCategoryFileName(journal.library, name) || name.find('/') != std::string::npos ||
            !seen.insert(name).second) {
            return false;
        }
        journal.oldNames.push_back(name);
        journal.prints.push_back(print);
    }
    return true;
}

// Refuses before anything is written: each file must sit directly in the data folder, bear this
// library's category file name, appear once, exist, and have no aside file left by an earlier run.
StoreError CheckOrder(const std::filesystem::path& dataFolder, int library,
                      const std::vector<std::filesystem::path>& order) {
    std::set<std::string> names;
    for (const std::filesystem::path& file : order) {
        const std::string name = file.filename().string();
        if (file.parent_path() != dataFolder || !IsCategoryFileName(library, name) || !names.insert(name).second) {
            return StoreError{StoreErrorKind::CannotRename, file, "不是这个资料库的类别文件，或者重复出现"};
        }
        if (!Exists(file)) {
            return StoreError::FromErrno(StoreErrorKind::CannotRename, file, ENOENT);
        }
        if (Exists(Aside(file))) {
            return StoreError{StoreErrorKind::CannotRename, Aside(file), "上次排序留下的文件还在，请先处理它"};
        }
    }
    // The numbers 1..n may be held only by listed files, since only those are moved aside first;
    // with three listed files and an unlisted file at number 2, its copy would overwrite that
    // file, so the order is refused.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::filesystem::path target = CategoryFilePath(dataFolder, library, static_cast<int>(i) + 1);
        if (!names.contains(target.filename().string()) && Exists(target)) {
            return StoreError{StoreErrorKind::CannotRename, target, "这个类别文件不在排序列表中，不能覆盖它"};
        }
    }
    return {};
}

}  // namespace

StoreError RenumberCategoryFiles(const std::filesystem::path& dataFolder, int library,
                                 const std::vector<std::filesystem::path>& order, const RenumberProbe& probe) {
    if (!IsLibrary(library)) {
        return StoreError{StoreErrorKind::CannotRename, dataFolder, "资料库编号无效"};
    }
    if (StoreError error = CheckOrder(dataFolder, library, order)) {
        return error;
    }
    // Stays true only when each listed file already sits at its number; then nothing is written,
    // and an empty order ends here too.
    bool alreadyInPlace = true;
    Journal journal;
    journal.library = library;
    for (std::size_t i = 0; i < order.size(); ++i) {
        journal.oldNames.push_back(order[i].filename().string());
        alreadyInPlace = alreadyInPlace && order[i] == CategoryFilePath(dataFolder, library, static_cast<int>(i) + 1);
    }
    if (alreadyInPlace) {
        return {};
    }
    // Every file is fingerprinted before the journal exists, so one unreadable file stops the run
    // with nothing changed.
    for (const std::filesystem::path& file : order) {
        const std::optional<Fingerprint> print = FingerprintOf(file);
        if (!print) {
            return StoreError::FromErrno(StoreErrorKind::CannotRead, file, EIO);
        }
        journal.prints.push_back(*print);
    }

    Run run(dataFolder, probe);
    // The journal comes before any move, so recovery finds every later step a crash interrupts.
    if (StoreError error = run.WriteJournal(journal, RenumberStep::WriteJournal)) {
        return error;
    }
    // The rollback's own error is dropped and the failed step is reported; the rollback keeps the
    // journal when it left any file alone.
    auto failAndRollBack = [&](StoreError error) {
        run.RollBack(journal);
        return error;
    };
    // All files move aside before any copy, so every number 1..n is free even when it was another
    // listed file's old name, as in a swap.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (StoreError error = run.RenameFile(order[i], Aside(order[i]), RenumberStep::MoveAside, i)) {
            return failAndRollBack(error);
        }
    }
    // Synced between the moves aside and the first copy at a new number.
    SyncFolder(dataFolder);
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::filesystem::path target = CategoryFilePath(dataFolder, library, static_cast<int>(i) + 1);
        if (StoreError error = run.CopyFile(Aside(order[i]), target, i)) {
            return failAndRollBack(error);
        }
    }
    // Until this phase is written recovery rolls back; once it is written, recovery only removes
    // the aside files.
    journal.copiesComplete = true;
    if (StoreError error = run.WriteJournal(journal, RenumberStep::MarkCopied)) {
        journal.copiesComplete = false;
        return failAndRollBack(error);
    }
    return run.RemoveAsideFiles(journal);
}

// With no journal only temporary files go; with one, its phase chooses between RollBack and
// RemoveAsideFiles.
StoreError RecoverInterruptedWork(const std::filesystem::path& dataFolder) {
    // Every writer of the folder holds its lock, and so does our caller: a temporary file here, or in the
    // recycle bin's folder, belongs to a writer that died.
    RemoveTemporaryFiles(dataFolder);
    // The bin's temporary files are removed only when its folder is a real directory, not a link
    // or a file.
    if (std::error_code notThere; std::filesystem::is_directory(
            std::filesystem::symlink_status(dataFolder / RecycleBin::kFolderName, notThere))) {
        RemoveTemporaryFiles(dataFolder / RecycleBin::kFolderName);
    }
    std::error_code error;
    const std::filesystem::path journalPath = JournalPath(dataFolder);
    if (!Exists(journalPath)) {
        return {};
    }
    // A journal names each category file of one library once: a few hundred bytes a file in the folder.
    std::uint64_t files = 0;
    // Counts the folder's entries to bound the journal's size; counting stops at the first error.
    for (std::filesystem::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
        ++files;
    }
    std::string text;
    // With 100 entries in the folder the journal may hold 4096 + 512 × 100 = 55,296 bytes; a
    // larger one fails to read and no file is touched.
    if (StoreError readError = ReadWholeFile(journalPath, text, 4096 + 512 * files)) {
        readError.reason += "；类别文件保持原样";
        return readError;
    }
    Journal journal;
    if (!ParseJournal(text, journal)) {
        return StoreError{StoreErrorKind::Damaged, journalPath, "排序记录已损坏，类别文件保持原样"};
    }
    Run run(dataFolder, {});
    return journal.copiesComplete ? run.RemoveAsideFiles(journal) : run.RollBack(journal);
}

}  // namespace quillet
