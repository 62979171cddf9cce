/*
 * Opens the user's INI profile, filling it once from a second settings location when it is empty,
 * and decides which folder holds the program's data. A `Qu_data` folder found in a build tree is
 * offered for a move into the per-user folder. The move runs only while the instance lock and then
 * the data lock are held. A refusal is stored in the profile under that folder's path.
 */
#include "shell/data_home.h"

#include "shell/settings_file.h"
#include "store/card_store.h"
#include "store/folder_move.h"
#include "store/instance_lock.h"
#include "store/program_folder.h"

namespace quillet {
namespace {

constexpr auto kKeptBesideKey = "DataFolder/KeptInBuildTree";
constexpr auto kDataLockPatience = std::chrono::seconds(3);

}  // namespace

std::unique_ptr<QSettings> OpenProfile() {
    auto profile = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillet"),
                                               QStringLiteral("Quillet"));
    // Only a profile with no keys at all is filled, so the copy happens once and never overwrites
    // what the user already has.
    if (profile->allKeys().isEmpty()) {
        const QSettings old(QSettings::IniFormat, QSettings::UserScope,
                            QStringLiteral("Local AppWizard-Generated Applications"), QStringLiteral("Quillet"));
        for (const QString& key : old.allKeys()) {
            profile->setValue(key, old.value(key));
        }
        // The copied keys are written out now rather than whenever the settings object is next
        // synced.
        profile->sync();
    }
    return profile;
}

std::filesystem::path OfferMoveOutOfBuildTree(const std::filesystem::path& folder,
                                              const std::filesystem::path& perUserFolder, Prompter& prompter,
                                              QSettings& profile) {
    std::error_code error;
    // Any one of these leaves the folder as it is: no per-user folder, not a build tree, no
    // `Qu_data` there, `Qu_data` already in the per-user folder, or a refusal stored for this
    // exact path.
    if (perUserFolder.empty() || !IsBuildTree(folder) || !std::filesystem::is_directory(folder / "Qu_data", error) ||
        std::filesystem::exists(perUserFolder / "Qu_data", error) ||
        profile.value(QLatin1String(kKeptBesideKey)).toString() == QString::fromStdString(folder.string())) {
        return folder;
    }
    // The running program uses these files: it is never moved from under it.
    InstanceLock instance;
    // If the instance lock cannot be taken, nothing is asked and the data stays where it is.
    if (!instance.TryAcquire()) {
        return folder;
    }
    if (!prompter.Confirm(
            "资料现在放在编译目录中程序旁边的 Qu_data 文件夹里：\n  " + (folder / "Qu_data").string() +
            "\n清理或重新建立编译目录时，这些资料会被一起删除。\n\n要把资料移到你自己的资料文件夹吗？\n  " +
            (perUserFolder / "Qu_data").string())) {
        // The refusal is keyed by the folder's path, so a build tree at another path is asked
        // about again.
        profile.setValue(QLatin1String(kKeptBesideKey), QString::fromStdString(folder.string()));
        return folder;
    }
    // Nor do the tool or scripts write while it is copied.
    CardStore store(folder);
    // The lock is held briefly, and the wait for it is capped at three seconds; if it is not
    // acquired, the move is skipped and its error is reported below.
    StoreError moveError = store.AcquireDataLock("青榆资料夹", DataFolderLock::Hold::Brief, kDataLockPatience);
    if (!moveError) {
        std::filesystem::create_directories(perUserFolder, error);
        moveError = MoveProgramData(folder, perUserFolder, kSettingsFileName);
    }
    // The lock is released on both paths before any notice is shown, so it is not held while a
    // dialog waits for the user.
    store.ReleaseDataLock();
    if (moveError) {
        prompter.Notice(moveError.Message() + "\n资料没有移动，仍然使用原来的文件夹。");
        return folder;
    }
    return perUserFolder;
}

}  // namespace quillet
