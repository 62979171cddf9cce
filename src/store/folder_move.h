#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "store/store_error.h"

namespace quillet {

// Moves a program folder's data (Qu_data with everything in it, and the settings file) into another program
// folder, so that a crash at any moment loses nothing: everything is copied into a folder of a temporary name
// there, synced and compared byte for byte, then that folder takes the name Qu_data, and only then does the old
// Qu_data go (first renamed, then removed). Refused when the target has a Qu_data already, unless it is the
// finished copy of this one: a move interrupted after its rename is finished so. One interrupted before leaves
// the old folder in use and the temporary copy, which the next move replaces.
// `step` is called before each step with its name, for tests that stop the move there.
StoreError MoveProgramData(const std::filesystem::path& from, const std::filesystem::path& to,
                           std::string_view settingsFileName,
                           const std::function<void(std::string_view step)>& step = {});

}  // namespace quillet
