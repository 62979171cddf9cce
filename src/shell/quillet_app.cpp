#include "shell/quillet_app.h"

#include <QAction>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>

#include "res/resource_ids.h"
#include "shell/about_dialog.h"
#include "shell/data_folder_watcher.h"
#include "shell/splash_window.h"
#include "shell/start_options_dialog.h"
#include "store/atomic_file.h"
#include "store/card_history.h"
#include "store/memory_policy.h"
#include "store/program_folder.h"
#include "store/recycle_bin.h"
#include "ui/screen_fit.h"
#include "ui/tip_dialog.h"
#include "ui/tip_file.h"

namespace quillet {

CQuilletApp::CQuilletApp(std::filesystem::path programFolder, Prompter& prompter, QSettings& profile)
    : m_store(std::move(programFolder)), m_prompter(prompter), m_profile(profile) {}

CQuilletApp::~CQuilletApp() = default;

std::filesystem::path CQuilletApp::SettingsFile() const { return m_store.ProgramFolder() / kSettingsFileName; }

void CQuilletApp::PreferX11() {
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM") || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
        qEnvironmentVariableIsEmpty("DISPLAY")) {
        return;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
}

bool CQuilletApp::IsQuietStart(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        const QString option = argument.mid(1);
        if ((argument.startsWith(QLatin1Char('-')) || argument.startsWith(QLatin1Char('/'))) &&
            (option.compare(QStringLiteral("Embedding"), Qt::CaseInsensitive) == 0 ||
             option.compare(QStringLiteral("Automation"), Qt::CaseInsensitive) == 0)) {
            return true;
        }
    }
    return false;
}

bool CQuilletApp::InitInstance(const QStringList& arguments) {
    KeepFreedMemory();
    // The program ends by its exit commands, never because its last visible window closed: with the frame
    // hidden in the tray, closing the card viewer must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // Every window and message box carries the program's picture, not a generic one.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/images/quillet.svg")));
    if (!m_lock.TryAcquire()) {
        std::string elsewhere;
        if (InstanceChannel::HandOver(m_request, 1000, &elsewhere)) {
            return false;
        }
        m_prompter.Notice(elsewhere.empty()
                              ? std::string("青榆资料夹已经正在运行!")
                              : "青榆资料夹已经在运行，用的是另一个资料文件夹：\n" + elsewhere +
                                    "\n\n同一时间只能运行一个青榆资料夹。要用这个资料文件夹，请先退出正在运行的程序。");
        return false;
    }
    m_channel.SetProgramFolder(m_store.ProgramFolder());
    m_channel.Listen();
    // Holding the instance lock, the program is the only writer of its settings: a temporary file beside them
    // is left from a run that died.
    RemoveTemporaryFiles(m_store.ProgramFolder());
    if (LoadSettingsFile(SettingsFile(), m_settings, m_store)) {
        m_store.EnsureDataFolder();
    } else if (m_store.ListCategories(m_store.Library()).empty()) {
        // No settings yet (a first start, or cards brought from elsewhere): the first library that has
        // categories, not an empty tab.
        for (int library = 0; library < kLibraryCount; ++library) {
            if (!m_store.ListCategories(library).empty()) {
                m_store.ChooseLibrary(library);
                break;
            }
        }
    }
    FinishInterruptedWork();
    const bool withPictures = !IsQuietStart(arguments);
    // Entry mode always starts on a real library: the search results are a tab of reading mode only, which
    // gets them back when the program starts in it.
    const bool startInReadingMode = m_settings.startMode == 1;
    const bool searchTabRemembered = m_store.Library() == kSearchResultsLibrary;
    if (searchTabRemembered) {
        m_store.ChooseLibrary(0);
    }

    m_frame = std::make_unique<CMainFrame>(m_store, m_prompter, m_settings);
    QObject::connect(m_frame.get(), &CMainFrame::tipOfTheDayRequested, [this] { ShowTipOfTheDay(); });
    QObject::connect(m_frame.get(), &CMainFrame::aboutRequested, [this] { ShowAbout(); });
    QObject::connect(m_frame.get(), &CMainFrame::startOptionsRequested, [this] { ShowStartOptions(); });
    // Others (the tool, scripts, a file-sync tool) write the folder too; the windows show what they did.
    m_watcher = std::make_unique<DataFolderWatcher>(m_store);
    if (withPictures) {
        auto* splash = new SplashWindow(m_frame.get());
        splash->show();
    }
    // Centred at a size that shows the four tabs, a useful tree and the editor.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_frame->setGeometry(DefaultFrameRect(screen->availableGeometry()));
    }
    if (searchTabRemembered && startInReadingMode) {
        m_store.ChooseLibrary(kSearchResultsLibrary);
    }
    // Starting in reading mode, the window is first shown when the user leaves that mode for entry mode.
    if (!startInReadingMode) {
        m_frame->ShowForEntryMode();
    }
    if (withPictures && !startInReadingMode) {
        TipDialog tip(FindProgramFile(kTipsFileName), m_profile, m_frame.get());
        if (tip.ShowAtStartUp()) {
            tip.exec();
        }
    }
    return true;
}

void CQuilletApp::FinishInterruptedWork() {
    if (!std::filesystem::is_directory(m_store.CategoryFolder())) {
        return;  // a new installation: nothing was begun
    }
    // Under the lock, as every write: a renumbering another writer began is finished by whoever writes next.
    // Old deletions go at the start, never in the middle of an operation.
    const StoreError error = m_store.WriteInDataFolder([this] {
        StoreError recovered = m_store.RecoverInterruptedWork();
        RecycleBin(m_store.CategoryFolder()).Expire();
        return recovered;
    });
    if (error && error.kind != StoreErrorKind::Locked) {
        m_prompter.Notice(error.Message());
    }
    // Each history file is locked while it changes, so this needs no lock of the folder and takes no time from
    // the start; its errors leave the versions as they were until the next start.
    m_historyCleanUp =
        std::async(std::launch::async, [history = CardHistory(m_store.CategoryFolder())] { history.Expire(); });
    OfferSetAsideFiles();
}

void CQuilletApp::OfferSetAsideFiles() {
    const std::vector<std::filesystem::path> files = SetAsideFiles(m_store.CategoryFolder());
    if (files.empty()) {
        return;
    }
    std::string names;
    for (const std::filesystem::path& file : files) {
        names += "\n  " + file.filename().string();
    }
    if (!m_prompter.Confirm("资料文件夹中有排序时移开、没有放回的类别文件：" + names +
                            "\n\n它们现在不在任何类别列表中。要把它们恢复为类别吗？")) {
        return;
    }
    std::string failures;
    for (const std::filesystem::path& file : files) {
        std::filesystem::path restored;
        if (StoreError error = m_store.WriteInDataFolder([&] { return RestoreSetAsideFile(file, restored); })) {
            failures += error.Message() + "\n";
        }
    }
    if (!failures.empty()) {
        m_prompter.Notice(failures);
        return;
    }
    // Whatever journal is left described these files, which are back in their lists.
    std::error_code ignored;
    std::filesystem::remove(m_store.CategoryFolder() / kRenumberJournalName, ignored);
}

void CQuilletApp::ExitInstance() {
    // A settings file that cannot be written costs only the window state of this run.
    SaveSettingsFile(SettingsFile(), m_settings, m_store);
    m_store.CloseCategory();
    m_store.SetSearchResults({});
    m_watcher.reset();
    m_frame.reset();
}

void CQuilletApp::ShowAbout() {
    AboutDialog dialog(m_frame.get());
    dialog.exec();
}

void CQuilletApp::ShowTipOfTheDay() {
    TipDialog dialog(FindProgramFile(kTipsFileName), m_profile, m_frame.get());
    dialog.exec();
}

void CQuilletApp::ShowStartOptions() {
    // A start mode is offered once the program carries out the command that enters it.
    const auto carriedOut = [this](CommandId id) {
        const QAction* command = m_frame->Command(id);
        return command && command->isEnabled();
    };
    StartOptionsDialog dialog(m_settings, m_frame.get(),
                              {true, carriedOut(CommandId::ReadingMode), carriedOut(CommandId::HideToTray)});
    dialog.exec();
}

}  // namespace quillet
