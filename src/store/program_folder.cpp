/*
 * Finds where the program runs from and where its data and bundled files live. Each function takes
 * the executable's folder and looks only at what already exists; none of them creates a folder.
 */
#include "program_folder.h"

#include <cstdlib>

namespace quillet {

std::filesystem::path ExecutableFolder() {
    std::error_code error;
    // When the link cannot be read, the current folder stands in; if that also fails, the path is
    // empty.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return std::filesystem::current_path(error);
    }
    return exe.parent_path();
}

std::filesystem::path PerUserFolder() {
    // Only an absolute value counts. A relative XDG_DATA_HOME such as "data" falls through to
    // HOME.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
        return std::filesystem::path(xdg) / "Quillet";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "Quillet";
    }
    return {};
}

std::filesystem::path DefaultProgramFolder(const std::filesystem::path& executableFolder) {
    const std::filesystem::path& beside = executableFolder;
    std::error_code error;
    if (std::filesystem::is_directory(beside / "Qu_data", error)) {
        return beside;
    }
    const std::filesystem::path perUser = PerUserFolder();
    return perUser.empty() ? beside : perUser;  // made by the first write, not by a look
}

std::filesystem::path FindProgramFile(std::string_view name, const std::filesystem::path& executableFolder) {
    const std::filesystem::path installed = executableFolder.parent_path() / "share" / "quillet" / name;
    std::error_code error;
    // The installed place is tried first, so an installed file is chosen over one beside the
    // executable.
    for (const std::filesystem::path& candidate : {installed, executableFolder / name}) {
        if (std::filesystem::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    return installed;
}

bool IsBuildTree(const std::filesystem::path& executableFolder) {
    std::error_code error;
    // The second call reuses `error`; a failure simply counts as absent.
    return std::filesystem::exists(executableFolder / "CMakeCache.txt", error) ||
           std::filesystem::exists(executableFolder.parent_path() / "CMakeCache.txt", error);
}

}  // namespace quillet
