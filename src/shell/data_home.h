#pragma once

#include <QSettings>
#include <filesystem>
#include <memory>

#include "entry/prompter.h"

namespace quillet {

// The profile (window positions, tip settings): ~/.config/Quillet/Quillet.ini. What an older version kept
// under its organisation name is carried over the first time, when the new profile is still empty.
std::unique_ptr<QSettings> OpenProfile();

// Cards found in a build tree beside the executable (the old default place, which the next clean of the build
// would delete) are offered once to be moved into the per-user folder. Returns the folder to use: the per-user
// one after a move, else `folder` as it was. Nothing is offered while another instance runs or when the
// per-user folder has data already; a refusal is remembered in the profile.
std::filesystem::path OfferMoveOutOfBuildTree(const std::filesystem::path& folder,
                                              const std::filesystem::path& perUserFolder, Prompter& prompter,
                                              QSettings& profile);

}  // namespace quillet
