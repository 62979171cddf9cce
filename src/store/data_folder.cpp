/*
 * Names and locates the files of the data folder: the folder paths, the padded category numbers,
 * and the listings of a library's category files and of files a renumbering set aside.
 * IsCategoryFileName is the one test those listings share. It rejects set-aside, temporary and
 * conflict-copy names, so none of them is ever listed as a category. FirstFreeCategoryPath and
 * RestoreSetAsideFile give files numbers without replacing existing ones, while OwnFolder and
 * RefuseInsideDataFolder keep writes off anything that is not the store's own folder and out of
 * the data folder.
 */
#include "data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "atomic_file.h"
#include "conflict_copies.h"
#include "libraries.h"
#include "program_folder.h"

namespace quillet {

std::filesystem::path DataFolderOf(const std::filesystem::path& programFolder) {
    return programFolder / kDataFolderName;
}

StoreError CreateFolder(const std::filesystem::path& folder) {
    // EEXIST is success even when a file, not a folder, holds the name; OwnFolder checks for that
    // first.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        return StoreError::FromErrno(StoreErrorKind::CannotWrite, folder, errno);
    }
    return {};
}

StoreError OwnFolder(const std::filesystem::path& folder) {
    struct stat info {};
    // lstat sees a link itself rather than its target. A failed lstat, such as a missing path,
    // falls through to creating the folder.
    if (::lstat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
        return StoreError{StoreErrorKind::Refused, folder,
                          S_ISLNK(info.st_mode) ? "这里应该是程序自己的文件夹，却是一个链接，为了安全没有使用它"
                                                : "这里应该是程序自己的文件夹，却是一个文件，没有使用它"};
    }
    return CreateFolder(folder);
}

namespace {

// Every part of the folder's path begins the path's.
bool IsInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    // Whole components are compared, so "Qu_data2" is not inside "Qu_data"; a path equal to the
    // folder counts as inside it.
    auto part = path.begin();
    for (const std::filesystem::path& piece : folder) {
        if (part == path.end() || *part != piece) {
            return false;
        }
        ++part;
    }
    return !folder.empty();
}

}  // namespace

StoreError RefuseInsideDataFolder(const std::filesystem::path& target, const std::filesystem::path& dataFolder) {
    std::error_code error;
    // weakly_canonical resolves links in the existing part of each path, so a target reached
    // through a link is caught. If either path fails to resolve, nothing is refused.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(dataFolder, error);
    const std::filesystem::path resolved =
        std::filesystem::weakly_canonical(std::filesystem::absolute(target, error), error);
    if (error || folder.empty()) {
        return {};
    }
    // Beside the data folder: the settings file and whatever else of ours is named so; and the whole per-user
    // folder, which holds nothing but ours.
    const std::filesystem::path perUser = PerUserFolder();
    const bool ours =
        (resolved.parent_path() == folder.parent_path() && resolved.filename().string().starts_with("Quillet")) ||
        (!perUser.empty() && IsInside(resolved, std::filesystem::weakly_canonical(perUser, error)));
    if (IsInside(resolved, folder) || ours) {
        return StoreError{StoreErrorKind::Refused, target,
                          "这是资料文件夹里的位置，导出到这里会覆盖资料文件。请选择资料文件夹以外的地方"};
    }
    return {};
}

std::string PaddedCategoryNumber(int number) {
    // For example, 7 gives "007", 42 gives "042" and 123 stays "123".
    std::string digits = std::to_string(number);
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return digits;
}

bool IsCategoryFileName(int library, std::string_view fileName) {
    return IsLibrary(library) && fileName.starts_with(kLibraries[library].filePrefix) &&
           !fileName.ends_with(kRenumberSuffix) && !AtomicFileWriter::IsTemporaryName(fileName) &&
           !ConflictCopyOriginal(fileName);
}

namespace {

template <class Wanted>
std::vector<std::filesystem::path> FilesOf(const std::filesystem::path& dataFolder, StoreError* listError,
                                           Wanted&& wanted) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(dataFolder, error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // is_directory follows links, and when the type cannot be read it is false, so such an
        // entry is listed.
        if (wanted(it->path().filename().string()) && !it->is_directory(typeError)) {
            files.push_back(it->path());
        }
    }
    // A missing folder is no error; on any other listing error the files found so far are still
    // returned.
    if (error && error != std::errc::no_such_file_or_directory && listError) {
        *listError = StoreError::FromErrno(StoreErrorKind::CannotOpen, dataFolder, error.value());
    }
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename().native() < b.filename().native(); });
    return files;
}

}  // namespace

std::vector<std::filesystem::path> CategoryFiles(const std::filesystem::path& dataFolder, int library,
                                                 StoreError* listError) {
    if (!IsLibrary(library)) {
        return {};
    }
    return FilesOf(dataFolder, listError,
                   [library](const std::string& name) { return IsCategoryFileName(library, name); });
}

std::vector<std::filesystem::path> SetAsideFiles(const std::filesystem::path& dataFolder, StoreError* listError) {
    return FilesOf(dataFolder, listError, [](const std::string& name) {
        // A set-aside file is a category file name of some library followed by the suffix.
        if (!name.ends_with(kRenumberSuffix)) {
            return false;
        }
        const std::string original = name.substr(0, name.size() - kRenumberSuffix.size());
        for (int library = 0; library < kLibraryCount; ++library) {
            if (IsCategoryFileName(library, original)) {
                return true;
            }
        }
        return false;
    });
}

StoreError RestoreSetAsideFile(const std::filesystem::path& setAside, std::filesystem::path& restored) {
    const std::string name = setAside.filename().string();
    if (!name.ends_with(kRenumberSuffix)) {
        return StoreError{StoreErrorKind::Refused, setAside, "这不是排序时留下的文件"};
    }
    std::filesystem::path target = setAside.parent_path() / name.substr(0, name.size() - kRenumberSuffix.size());
    int library = 0;
    while (library < kLibraryCount && !IsCategoryFileName(library, target.filename().string())) {
        ++library;
    }
    if (library == kLibraryCount) {
        return StoreError{StoreErrorKind::Refused, setAside, "这不是排序时留下的文件"};
    }
    // First try the file's own name; if it is taken (EEXIST), try the library's first free number
    // once. If that number is taken in the meantime, the restore ends with EEXIST.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::renameat2(AT_FDCWD, setAside.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            // Syncs the folder so that the rename persists.
            SyncFolder(setAside.parent_path());
            restored = target;
            return {};
        }
        if (errno != EEXIST) {
            return StoreError::FromErrno(StoreErrorKind::CannotRename, setAside, errno);
        }
        target = FirstFreeCategoryPath(setAside.parent_path(), library);
    }
    return StoreError::FromErrno(StoreErrorKind::CannotRename, setAside, EEXIST);
}

std::filesystem::path CategoryFilePath(const std::filesystem::path& dataFolder, int library, int number) {
    // The library is not checked here, so callers must pass a valid one.
    return dataFolder / (std::string(kLibraries[library].filePrefix) + PaddedCategoryNumber(number));
}

std::filesystem::path FirstFreeCategoryPath(const std::filesystem::path& dataFolder, int library) {
    for (int number = 1;; ++number) {
        std::filesystem::path candidate = CategoryFilePath(dataFolder, library, number);
        std::error_code error;
        // symlink_status counts a dangling link as taken. The search has no upper bound and
        // returns the lowest free number.
        if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) {
            return candidate;
        }
    }
}

std::vector<CategoryInfo> ReadCategoryList(const std::filesystem::path& dataFolder, int library, HeaderCheck check,
                                           StoreError* listError) {
    std::vector<CategoryInfo> list;
    for (const std::filesystem::path& file : CategoryFiles(dataFolder, library, listError)) {
        CategoryInfo info;
        info.file = file;
        // Only the header is read, which is enough for the name and the card count.
        info.error = ReadCategoryFile(file, ReadMode::HeaderOnly, check, {info.name, info.cardCount});
        list.push_back(std::move(info));
    }
    return list;
}

}  // namespace quillet
