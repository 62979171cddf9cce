/*
 * Starts the program. It parses the command line before Qt exists, then builds the QApplication,
 * picks and creates the data folder, initialises CQuilletApp, and installs each tool's commands
 * onto the main frame. Requests from this launch, and from later launches arriving over the
 * instance channel, all go through one StartRequests object on main's stack. ExitInstance runs
 * once the event loop ends, or straight away when an exit was already asked for during start-up.
 */
#include <QApplication>
#include <iostream>

#include "app/start_requests.h"
#include "reading/card_viewer_control.h"
#include "reading/reading_mode.h"
#include "shell/command_line.h"
#include "shell/data_home.h"
#include "shell/message_box_prompter.h"
#include "shell/quillet_app.h"
#include "shell/translations.h"
#include "store/program_folder.h"
#include "tools/backup_commands.h"
#include "tools/category_export_command.h"
#include "tools/favorites_dialog.h"
#include "tools/history_dialog.h"
#include "tools/order_dialog.h"
#include "tools/organize_dialog.h"
#include "tools/recycle_bin_dialog.h"
#include "tools/statistics_dialog.h"
#include "tray/capture_window.h"
#include "tray/hidden_mode.h"

int main(int argc, char* argv[]) {
    // Before any window system is touched: --help and --version work on a console without a display.
    const quillet::CommandLine line = quillet::ParseCommandLine({argv + 1, argv + argc});
    // A bad command line exits with 2 and prints the error before the usage text, while --help and
    // --version both exit with 0.
    if (!line.error.empty()) {
        std::cerr << line.error << "\n\n" << quillet::CommandLineUsage();
        return 2;
    }
    if (line.help) {
        std::cout << quillet::CommandLineUsage();
        return 0;
    }
    if (line.version) {
        std::cout << "quillet " << QUILLET_VERSION << '\n';
        return 0;
    }
    quillet::CQuilletApp::PreferX11();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillet"));
    QApplication::setApplicationVersion(QStringLiteral(QUILLET_VERSION));
    // The desktop matches the program's windows to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUILLET_APP_ID));
    quillet::InstallChineseTranslations(app);
    const std::unique_ptr<QSettings> profile = quillet::OpenProfile();
    quillet::MessageBoxPrompter prompter;
    std::filesystem::path folder;
    // The error_code overloads are used on purpose: a failure to make the path absolute or to
    // create the folder cannot throw here, and it does not stop start-up.
    if (line.dataFolder) {
        std::error_code ignored;
        folder = std::filesystem::absolute(*line.dataFolder, ignored);
        std::filesystem::create_directories(folder, ignored);
    } else {
        // With no folder given, OfferMoveOutOfBuildTree chooses between the default program folder
        // and the per-user folder, asking through the prompter and consulting the profile.
        folder = quillet::OfferMoveOutOfBuildTree(quillet::DefaultProgramFolder(), quillet::PerUserFolder(), prompter,
                                                  *profile);
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);  // the settings are written there
    }
    // The profile, prompter and folder are declared before quillet and passed to it by reference,
    // so they are destroyed after it.
    quillet::CQuilletApp quillet(folder, prompter, *profile);
    quillet::StartRequest request = line.request;
    if (line.dataFolder) {
        request.dataFolder = folder.string();  // a running program on another folder says so
    }
    quillet.SetStartRequest(request);
    // A false InitInstance ends the process with 0, not an error code, and ExitInstance is not
    // called on that path.
    if (!quillet.InitInstance(QApplication::arguments())) {
        return 0;
    }
    quillet::CMainFrame& frame = *quillet.Frame();
    // Every Install call needs the frame, which only exists after a successful InitInstance.
    // Reading mode takes the viewer and the tray, so those three installs must keep this order.
    quillet::CaptureWindows* captures =
        quillet::InstallCaptureWindows(frame, quillet.Store(), quillet.Settings(), prompter);
    quillet::InstallBackupCommands(frame, quillet.Store(), prompter);
    quillet::InstallStatistics(frame, quillet.Store(), prompter);
    quillet::InstallOrderCommands(frame, quillet.Store(), prompter);
    quillet::InstallCategoryExportCommand(frame, quillet.Store(), prompter);
    quillet::InstallOrganizeTool(frame, quillet.Store(), prompter);
    quillet::InstallFavoritesCommands(frame, quillet.Store(), prompter);
    quillet::InstallRecycleBin(frame, quillet.Store(), prompter);
    quillet::InstallCardHistory(frame, quillet.Store(), prompter);
    quillet::CardViewerControl* viewer = quillet::InstallCardViewer(frame, quillet.Store(), quillet.Settings());
    quillet::HiddenMode* tray = quillet::InstallTray(frame, prompter);
    quillet::ReadingMode* reading = quillet::InstallReadingMode(frame, quillet.Store(), prompter, *viewer, *tray);
    tray->Start(quillet.Settings().startMode);
    // When startMode is 1, the tray is started in that mode first and reading mode is then entered
    // on top of it.
    if (quillet.Settings().startMode == 1) {
        reading->Enter();
    }
    quillet::StartRequests requests(frame, quillet.Store(), *captures, *tray, *reading, prompter);
    // The lambda captures requests by reference. That is valid because requests lives until main
    // returns, which is after exec has finished delivering signals.
    QObject::connect(&quillet.Channel(), &quillet::InstanceChannel::requested, &frame,
                     [&requests](const quillet::StartRequest& request) { requests.CarryOut(request); });
    // What this start asked for beyond starting, once the windows stand.
    if (line.request.action != quillet::StartRequest::Action::Show) {
        requests.CarryOut(line.request);
    }
    // An exit chosen while start-up still ran (from the tip of the day, say) is not lost.
    const int result = frame.ExitRequested() ? 0 : QApplication::exec();
    quillet.ExitInstance();
    return result;
}
