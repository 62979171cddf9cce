// A later start of the real program hands its request to this process's program, which carries it out.
#include "app/start_requests.h"

#include <QApplication>
#include <QTabBar>
#include <QtTest>
#include <atomic>
#include <thread>

#include "reading/card_viewer_control.h"
#include "reading/reading_mode.h"
#include "res/resource_ids.h"
#include "shell/quillet_app.h"
#include "store/codec.h"
#include "support/scripted_prompter.h"
#include "support/test_folder.h"
#include "tray/capture_window.h"
#include "tray/hidden_mode.h"
#include "ui/dialog_builder.h"

namespace quillet {

class StartRequestsTest final : public QObject {
    Q_OBJECT

private:
    // The program as main() puts it together, in this process, with a category to file into.
    struct Program {
        Program() {
            ::setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
            std::filesystem::create_directories(home / "Qu_data");
            test::WriteBytes(home / "Qu_data" / "Qulan.001", test::CategoryBytes(ToStoredText("算法"), {}));
            test::WriteBytes(home / "Qu_data" / "Qulan.002", test::CategoryBytes(ToStoredText("工具"), {}));
            test::WriteBytes(home / "Qu_data" / "Quweb.001", test::CategoryBytes(ToStoredText("站点"), {}));
            app.InitInstance({QStringLiteral("quillet"), QStringLiteral("-Embedding")});
            CMainFrame& frame = *app.Frame();
            captures = InstallCaptureWindows(frame, app.Store(), app.Settings(), prompter);
            CardViewerControl* viewer = InstallCardViewer(frame, app.Store(), app.Settings());
            tray = InstallTray(frame, prompter);
            reading = InstallReadingMode(frame, app.Store(), prompter, *viewer, *tray);
            requests = std::make_unique<StartRequests>(frame, app.Store(), *captures, *tray, *reading, prompter);
            QObject::connect(&app.Channel(), &InstanceChannel::requested, &frame,
                             [this](const StartRequest& request) { requests->CarryOut(request); });
        }
        ~Program() {
            // Gone without the question about what was typed into them; a hidden one would outlive the test.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* capture = qobject_cast<CaptureWindow*>(window)) {
                    delete capture;
                }
            }
            app.Frame()->close();
            app.ExitInstance();
        }
        // The real program started again with these options; its exit status.
        int StartAgain(const QStringList& options) {
            QProcess second;
            second.setProcessChannelMode(QProcess::ForwardedChannels);
            second.start(QStringLiteral(QUILLET_PATH),
                         QStringList{QStringLiteral("--data"), QString::fromStdString(home.Path().string())} + options);
            // Served by this process's event loop while the second start waits for the answer.
            QDeadlineTimer deadline(10000);
            while (second.state() != QProcess::NotRunning && !deadline.hasExpired()) {
                QTest::qWait(10);
            }
            return second.state() == QProcess::NotRunning ? second.exitCode() : -1;
        }
        CaptureWindow* Capture() const {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (auto* capture = qobject_cast<CaptureWindow*>(window); capture && capture->isVisible()) {
                    return capture;
                }
            }
            return nullptr;
        }

        test::TestFolder runtime;
        test::TestFolder home;
        test::ScriptedPrompter prompter;
        QSettings profile{QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat};
        CQuilletApp app{home.Path(), prompter, profile};
        CaptureWindows* captures = nullptr;
        HiddenMode* tray = nullptr;
        ReadingMode* reading = nullptr;
        std::unique_ptr<StartRequests> requests;
    };

private slots:
    void newCard_fromASecondStart_opensTheCaptureWindowOnTheCategoryAsked() {
        Program program;
        QCOMPARE(program.StartAgain({QStringLiteral("--new-card"), QStringLiteral("0"), QStringLiteral("工具")}), 0);
        QTRY_VERIFY(program.Capture() != nullptr);
        QCOMPARE(program.Capture()->WindowKind(), CaptureWindow::Kind::Cards);
        QCOMPARE(program.app.Store().Open().storedName, ToStoredText("工具"));
        QVERIFY(program.prompter.notices.empty());

        // A site with its address: the capture window of the web library, the address filled in.
        QCOMPARE(program.StartAgain({QStringLiteral("--new-site"), QStringLiteral("https://example.org/")}), 0);
        QTRY_VERIFY(program.Capture() && program.Capture()->WindowKind() == CaptureWindow::Kind::Sites);
        QCOMPARE(program.app.Store().Library(), kWebLibrary);
        QVERIFY(program.Capture()->HoldsTypedText());
    }

    // Without a status area (as here) hiding minimises: a plain second start brings the window back.
    void show_fromASecondStart_bringsTheWindowBack() {
        Program program;
        program.app.Frame()->Command(CommandId::HideToTray)->trigger();
        QTRY_VERIFY(program.app.Frame()->isMinimized());
        QCOMPARE(program.StartAgain({}), 0);
        QTRY_VERIFY(!program.app.Frame()->isMinimized());
        QVERIFY(program.app.Frame()->isVisible());
        program.prompter.notices.clear();  // the notice about the missing status area

        QCOMPARE(program.StartAgain({QStringLiteral("--new-card"), QStringLiteral("0"), QStringLiteral("无")}), 0);
        QTRY_COMPARE(program.prompter.notices.size(), std::size_t{1});
        QCOMPARE(program.prompter.notices[0], std::string("没有这个类别：无"));
    }

    // Reading mode, on its search tab: a second start brings the window out and it stays out until visited,
    // --new-card files into a real library, --hide leaves for the tray as 隐 does; a start for another data
    // folder is told which folder this program uses.
    void secondStartsInReadingMode() {
        Program program;
        program.reading->Enter();
        QTRY_VERIFY(program.reading->Window() != nullptr);
        ReadingWindow& window = *program.reading->Window();
        window.SetAutoHide(false);  // the cursor is looked at by this test alone: its own places, not the screen's
        Control<QTabBar>(window.Body(), res::kReadingTabs)->setCurrentIndex(kSearchResultsLibrary);
        QCOMPARE(program.app.Store().Library(), kSearchResultsLibrary);
        QCOMPARE(program.StartAgain({}), 0);
        QTRY_VERIFY(!window.IsTucked());
        window.CheckCursor(window.DockedGeometry().bottomRight() + QPoint(300, 300));
        QVERIFY2(!window.IsTucked(), "out until the cursor has been there");
        window.CheckCursor(window.DockedGeometry().center());
        window.CheckCursor(window.DockedGeometry().bottomRight() + QPoint(300, 300));
        QVERIFY(window.IsTucked());

        QCOMPARE(program.StartAgain({QStringLiteral("--new-card"), QStringLiteral("0"), QStringLiteral("工具")}), 0);
        QTRY_VERIFY(program.Capture() != nullptr);
        QCOMPARE(program.app.Store().Open().storedName, ToStoredText("工具"));
        delete program.Capture();
        Control<QTabBar>(window.Body(), res::kReadingTabs)->setCurrentIndex(kSearchResultsLibrary);
        QCOMPARE(program.StartAgain({QStringLiteral("--new-card")}), 0);
        QTRY_VERIFY(program.Capture() != nullptr);
        QVERIFY(IsLibrary(program.app.Store().Library()) && program.app.Store().Library() != kWebLibrary);
        QVERIFY(program.Capture()->windowTitle().startsWith(QStringLiteral("在“")));
        QVERIFY(program.prompter.notices.empty());
        delete program.Capture();

        // Handed over from a thread of its own: this thread's event loop serves the answer.
        std::string elsewhere;
        std::atomic<int> handed = -1;
        StartRequest other;
        other.dataFolder = (program.home / "other").string();
        std::thread start([&] { handed = InstanceChannel::HandOver(other, 5000, &elsewhere) ? 1 : 0; });
        QTRY_VERIFY(handed != -1);
        start.join();
        QCOMPARE(handed.load(), 0);
        QCOMPARE(elsewhere, program.home.Path().string());
        QVERIFY(program.prompter.notices.empty());

        QCOMPARE(program.StartAgain({QStringLiteral("--hide")}), 0);
        QTRY_VERIFY(program.reading->Window() == nullptr);
        QVERIFY(program.tray->Mode() != ProgramMode::Reading);
    }

    // Starts that come while a request's message box is open wait for it instead of opening boxes inside it
    // (thousands of them ran the stack out); the same request again makes no second box.
    void requestsDuringAMessageBox_waitAndAreNotRepeated() {
        Program program;
        int depth = 0;
        int deepest = 0;
        bool startedMore = false;
        program.prompter.whileNoticeShown = [&] {
            deepest = std::max(deepest, ++depth);
            if (!std::exchange(startedMore, true)) {
                for (const char* category : {"无", "无", "无", "另一个无"}) {
                    QCOMPARE(program.StartAgain(
                                 {QStringLiteral("--new-card"), QStringLiteral("0"), QString::fromUtf8(category)}),
                             0);
                }
            }
            --depth;
        };
        QCOMPARE(program.StartAgain({QStringLiteral("--new-card"), QStringLiteral("0"), QStringLiteral("无")}), 0);
        QTRY_COMPARE(program.prompter.notices.size(), std::size_t{2});
        QTest::qWait(200);
        QCOMPARE(program.prompter.notices, (std::vector<std::string>{"没有这个类别：无", "没有这个类别：另一个无"}));
        QCOMPARE(deepest, 1);
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::StartRequestsTest)
#include "start_requests_test.moc"
