#pragma once

#include <filesystem>
#include <string_view>

namespace quillet {

// The folder of the running executable, without a trailing separator.
std::filesystem::path ExecutableFolder();

// The folder that holds Qu_data and the settings file: a Qu_data folder that already stands beside the
// executable (portable use, and every older installation's cards), else the per-user folder, which is not
// made here: a command that only reads leaves no empty folder behind. Neither the build tree nor any other
// folder gets a data folder made on its own.
std::filesystem::path DefaultProgramFolder(const std::filesystem::path& executableFolder = ExecutableFolder());

// $XDG_DATA_HOME/Quillet, or ~/.local/share/Quillet; empty when neither variable says where that is.
std::filesystem::path PerUserFolder();

// A read-only file that comes with the program (help page, tips): where an install puts it
// (<prefix>/share/quillet beside <prefix>/bin), else beside the executable, as a build tree has it. When it is
// nowhere, the installed place, for the message that says so.
std::filesystem::path FindProgramFile(std::string_view name,
                                      const std::filesystem::path& executableFolder = ExecutableFolder());

// True for an executable inside a CMake build tree (a CMakeCache.txt in its folder or the one above).
bool IsBuildTree(const std::filesystem::path& executableFolder);

}  // namespace quillet
