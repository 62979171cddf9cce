#pragma once

#include <QSettings>
#include <QStringList>
#include <filesystem>
#include <future>
#include <memory>

#include "entry/prompter.h"
#include "shell/command_line.h"
#include "shell/instance_channel.h"
#include "shell/main_frame.h"
#include "shell/settings_file.h"
#include "store/card_store.h"
#include "store/instance_lock.h"

namespace quillet {

class DataFolderWatcher;

// The program: one running instance, the settings of the last run, the shared card store and the entry-mode
// window. Start-up and end follow one fixed order.
class CQuilletApp final {
public:
    CQuilletApp(std::filesystem::path programFolder, Prompter& prompter, QSettings& profile);
    ~CQuilletApp();
    CQuilletApp(const CQuilletApp&) = delete;
    CQuilletApp& operator=(const CQuilletApp&) = delete;

    // What this start asks for: handed to the running program when there is one.
    void SetStartRequest(const StartRequest& request) { m_request = request; }
    // False when the program must end at once: another instance runs (and was handed the request, or did not
    // answer, which the user is told).
    bool InitInstance(const QStringList& arguments);
    // Later starts' requests arrive here while the program runs.
    InstanceChannel& Channel() { return m_channel; }
    // Writes the settings file and empties the tables; run after the window has closed.
    void ExitInstance();

    void ShowAbout();
    void ShowTipOfTheDay();
    void ShowStartOptions();

    CardStore& Store() { return m_store; }
    AppSettings& Settings() { return m_settings; }
    CMainFrame* Frame() { return m_frame.get(); }
    std::filesystem::path SettingsFile() const;

    // Before the application object exists: on a Wayland session that also offers X11, X11, where a program
    // may place its windows, keep them on top and dock them to an edge. A platform the user chose is kept.
    static void PreferX11();
    // The switches that start the program without its picture and tip: an embedding or automation start.
    static bool IsQuietStart(const QStringList& arguments);

private:
    // The work a crash left unfinished: an interrupted renumbering, expired deletions, set-aside files.
    void FinishInterruptedWork();
    void OfferSetAsideFiles();

    InstanceLock m_lock;
    StartRequest m_request;
    InstanceChannel m_channel;
    CardStore m_store;
    AppSettings m_settings;
    Prompter& m_prompter;
    QSettings& m_profile;
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<DataFolderWatcher> m_watcher;
    // Thins the card history at the start, beside the windows; waited for when the program ends. Declared
    // last, so it ends first.
    std::future<void> m_historyCleanUp;
};

}  // namespace quillet
