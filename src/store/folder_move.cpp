/*
 * Moves the data folder and settings file between program folders through a temporary copy.
 * CopyTree writes every regular file under the temporary name, SameFiles compares it with the
 * original, a rename gives it the final name, and RemoveOld takes the old folder away.
 * IsWritersOwn keeps a writer's ".~" files out of both the copy and the comparison, so they never
 * make the two differ. Each failure before the rename removes the temporary copy.
 */
#include "store/folder_move.h"

#include <optional>

#include "store/atomic_file.h"
#include "store/byte_source.h"

namespace quillet {
namespace {

constexpr std::string_view kDataFolderName = "Qu_data";
constexpr std::string_view kMovingName = ".Qu_data.moving";
constexpr std::string_view kMovedName = ".Qu_data.moved";

// Judged by the last part of the path alone.
bool IsWritersOwn(const std::filesystem::path& file) { return file.filename().string().starts_with(".~"); }

// Nothing for a file that cannot be read: an unreadable file must never pass for an empty one.
std::optional<std::string> Contents(const std::filesystem::path& file) {
    std::string bytes;
    // ReadWholeFile's result tests true on failure, as CopyTree uses it, so a failed read gives
    // nullopt here.
    if (ReadWholeFile(file, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

// Recurses one folder at a time. The first failure of a nested copy, a read or a write ends the
// whole copy and is returned unchanged. Each file goes through WriteFileAtomically.
StoreError CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::create_directories(to, error);
    if (error) {
        return StoreError::FromErrno(StoreErrorKind::CannotWrite, to, error.value());
    }
    for (const auto& entry : std::filesystem::directory_iterator(from, error)) {
        const std::filesystem::path target = to / entry.path().filename();
        // A link is never followed out of the folder: it was no part of the cards. Nor are a writer's lock
        // and temporary files.
        if (entry.is_symlink(error) || IsWritersOwn(entry.path())) {
            continue;
        }
        if (entry.is_directory(error)) {
            if (StoreError failed = CopyTree(entry.path(), target)) {
                return failed;
            }
        } else if (entry.is_regular_file(error)) {
            std::string bytes;
            if (StoreError failed = ReadWholeFile(entry.path(), bytes)) {
                return failed;
            }
            if (StoreError failed = WriteFileAtomically(target, bytes)) {
                return failed;
            }
        }
    }
    if (error) {
        return StoreError::FromErrno(StoreErrorKind::CannotRead, from, error.value());
    }
    // Synced so the new entries are on disk before the move depends on them.
    SyncFolder(to);
    return {};
}

// Every regular file of `original` is in `copy` with the same bytes.
bool SameFiles(const std::filesystem::path& original, const std::filesystem::path& copy) {
    // One-way: files that exist only in `copy` are not looked for. An unreadable copy is a
    // mismatch too, since nullopt differs from any content.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(original, error)) {
        if (entry.is_regular_file(error) && !entry.is_symlink(error) && !IsWritersOwn(entry.path())) {
            const std::filesystem::path relative = std::filesystem::relative(entry.path(), original, error);
            const std::optional<std::string> bytes = Contents(entry.path());
            if (!bytes || bytes != Contents(copy / relative)) {
                return false;
            }
        }
    }
    // An error left by the iteration, such as a missing original folder, makes the result false
    // even when no file differed.
    return !error;
}

// Renamed first, so that the old place holds no Qu_data the moment after, then removed.
StoreError RemoveOld(const std::filesystem::path& from, std::string_view settingsFileName) {
    std::error_code error;
    const std::filesystem::path moved = from / kMovedName;
    // A .Qu_data.moved left by an earlier interrupted removal is cleared first, so the rename has
    // a free name.
    std::filesystem::remove_all(moved, error);
    std::filesystem::rename(from / kDataFolderName, moved, error);
    // Only the rename's failure is reported; the removals after it ignore their errors, since
    // Qu_data no longer stands at the old place.
    if (error) {
        return StoreError::FromErrno(StoreErrorKind::CannotRename, from / kDataFolderName, error.value());
    }
    // The rename is made durable before anything is deleted.
    SyncFolder(from);
    std::filesystem::remove_all(moved, error);
    std::filesystem::remove(from / settingsFileName, error);
    return {};
}

}  // namespace

StoreError MoveProgramData(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::string_view settingsFileName, const std::function<void(std::string_view step)>& step) {
    // Lets the step callback be empty.
    const auto at = [&step](std::string_view name) {
        if (step) {
            step(name);
        }
    };
    std::error_code error;
    const std::filesystem::path target = to / kDataFolderName;
    const std::filesystem::path moving = to / kMovingName;
    // The check runs before any copying, so an existing target is never overwritten.
    if (std::filesystem::exists(target, error)) {
        // A move that stopped after its copy took the name: only the old folder is left to go.
        if (!SameFiles(from / kDataFolderName, target)) {
            return StoreError{StoreErrorKind::Refused, target, "那里已经有资料文件夹，没有移动"};
        }
        at("remove");
        return RemoveOld(from, settingsFileName);
    }
    at("copy");
    // Must be cleared first: CopyTree writes into an existing folder and would otherwise mix old
    // leftovers into the new copy.
    std::filesystem::remove_all(moving, error);  // a copy an interrupted move left
    if (StoreError failed = CopyTree(from / kDataFolderName, moving)) {
        std::filesystem::remove_all(moving, error);
        return failed;
    }
    const std::filesystem::path settings = from / settingsFileName;
    // Copied only when it exists as a regular file; the program folder may have none yet.
    if (std::filesystem::is_regular_file(settings, error)) {
        std::string bytes;
        StoreError failed = ReadWholeFile(settings, bytes);
        if (!failed) {
            failed = WriteFileAtomically(to / settingsFileName, bytes);
        }
        if (failed) {
            std::filesystem::remove_all(moving, error);
            return failed;
        }
    }
    at("check");
    // Compared only after the settings file is written, so the rename waits until both are in
    // place.
    if (!SameFiles(from / kDataFolderName, moving)) {
        std::filesystem::remove_all(moving, error);
        return StoreError{StoreErrorKind::CannotWrite, moving, "复制的资料和原来的不一样，没有移动"};
    }
    at("rename");
    std::filesystem::rename(moving, target, error);
    if (error) {
        // The temporary copy is left in place here; the next move clears it before copying again.
        return StoreError::FromErrno(StoreErrorKind::CannotRename, moving, error.value());
    }
    // After this sync, a crash finds the target under its final name, and the branch above
    // finishes the move.
    SyncFolder(to);
    at("remove");
    return RemoveOld(from, settingsFileName);
}

}  // namespace quillet
