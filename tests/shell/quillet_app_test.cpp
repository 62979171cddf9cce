/*
 * Qt Test checks of the application object and its smaller windows, each run against a temporary
 * home that holds the settings file Quillet.tmp, the data folder Qu_data and an ini profile. The
 * usual order is to construct CQuilletApp with home, prompter and profile, call InitInstance with
 * kQuiet, then close the frame and call ExitInstance, after which the settings are on disk.
 * Single-instance tests fork the real program built at QUILLET_PATH and watch its lock file and
 * hand-over channel. One test also runs the command-line tool at QUILLET_CLI_PATH against the same
 * home. The rest cover window placement, Qt translations, the editor, start options, the about box
 * and the splash.
 */
#include "shell/quillet_app.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QPrinter>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBrowser>
#include <QTreeView>
#include <QtTest>

#include "res/resource_ids.h"
#include "shell/about_dialog.h"
#include "shell/splash_window.h"
#include "shell/start_options_dialog.h"
#include "shell/translations.h"
#include "store/codec.h"
#include "store/instance_lock.h"
#include "support/scripted_prompter.h"
#include "support/test_folder.h"
#include "ui/dialog_builder.h"
#include "ui/screen_fit.h"

namespace quillet {

using RecordingPrompter = test::ScriptedPrompter;

class QuilletAppTest final : public QObject {
    Q_OBJECT

private:
    // A temporary folder used as XDG_RUNTIME_DIR for the whole run; it lives as long as the test
    // object.
    test::TestFolder m_runtime;
    // The argument list given to InitInstance; its "-Embedding" is the same flag the forked
    // program gets on its command line.
    const QStringList kQuiet{QStringLiteral("quillet"), QStringLiteral("-Embedding")};

    // Ends the program whatever a check decides: one left running would keep the test run waiting.
    struct EndedAtScopeExit {
        // The forked program's process id.
        pid_t program;
        // SIGKILL ends the program even if it is stopped, and waitpid reaps it so it does not
        // linger as a zombie.
        ~EndedAtScopeExit() {
            ::kill(program, SIGKILL);
            ::waitpid(program, nullptr, 0);
        }
    };

    static bool LockHeldElsewhere() {
        // O_CREAT makes the lock file if it is absent, so the check works before any program has
        // run.
        const int fd = ::open(InstanceLock::LockFilePath().c_str(), O_RDWR | O_CREAT, 0600);
        // A failed non-blocking exclusive flock means another open of the file holds the lock;
        // success means nobody does.
        const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        // Closing the descriptor also releases any lock this call just took, so the probe never
        // keeps the lock itself.
        if (fd >= 0) {
            ::close(fd);
        }
        return held;
    }

private slots:
    // initTestCase runs once before all slots, so every instance lock in this run lives under
    // m_runtime.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.Path().string())); }

    void firstStart_usesStartValuesAndWritesThemAtTheEnd() {
        test::TestFolder home;
        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        RecordingPrompter prompter;
        AppSettings expected;
        {
            CQuilletApp app(home.Path(), prompter, profile);
            // In an empty home, library 1 is chosen, noSavedState is set and the data folder is
            // not created.
            QVERIFY(app.InitInstance(kQuiet));
            QCOMPARE(app.Store().Library(), 1);
            QVERIFY(app.Settings().noSavedState);
            QVERIFY(app.Frame()->isVisible());
            QVERIFY(!app.Frame()->isMaximized());
            QCOMPARE(app.Frame()->windowTitle(), QStringLiteral("青榆资料夹－录入模式"));
            QVERIFY2(!QApplication::windowIcon().isNull(), "message boxes and dialogs carry the program's picture");
            QVERIFY(!std::filesystem::exists(home / "Qu_data"));
            // The data bar keeps its own size in the settings from its first layout on.
            expected.dataBarWidth = app.Frame()->Bar().width();
            expected.dataBarHeight = app.Frame()->Bar().height();
            QCOMPARE(app.Settings().dataBarWidth, expected.dataBarWidth);
            // Closing the frame and then calling ExitInstance is what writes Quillet.tmp.
            app.Frame()->close();
            app.ExitInstance();
        }
        StringSink startValues;
        // The expected file is rebuilt by writing the same settings and an empty store to a sink;
        // it must match byte for byte and be 96 bytes long.
        WriteSettings(startValues, expected, CardStore{});
        QCOMPARE(test::ReadBytes(home / "Quillet.tmp"), startValues.Bytes());
        QCOMPARE(test::ReadBytes(home / "Quillet.tmp").size(), std::size_t{96});
        QVERIFY(prompter.notices.empty());

        // The second run finds the file, so noSavedState is false and the data folder gets
        // created.
        CQuilletApp again(home.Path(), prompter, profile);
        QVERIFY(again.InitInstance(kQuiet));
        QVERIFY(!again.Settings().noSavedState);
        QVERIFY2(std::filesystem::exists(home / "Qu_data"), "a run with saved state makes the data folder");
        again.Frame()->close();
        again.ExitInstance();
    }

    // Cards brought along but no settings yet: the first start shows the library that has them.
    void firstStart_showsTheLibraryThatHasCards() {
        test::TestFolder home;
        // A library 0 category file but no Quillet.tmp: the start picks library 0 over the default
        // 1, because that library has cards.
        std::filesystem::create_directories(home / "Qu_data");
        test::WriteBytes(home / "Qu_data" / "Qulan.001", test::CategoryBytes("c", {{"a", "1", ""}}));
        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        RecordingPrompter prompter;
        CQuilletApp app(home.Path(), prompter, profile);
        QVERIFY(app.InitInstance(kQuiet));
        QCOMPARE(app.Store().Library(), 0);
        QCOMPARE(app.Frame()->Bar().CardItemCount(), 1);
        app.Frame()->close();
        app.ExitInstance();
    }

    // The first instance is the real program in its own process; the second start is this process. It hands
    // its request over and ends; only a program that does not answer gets the box.
    void secondStart_handsOverOrSaysSo_andLeavesTheSettingsAlone() {
        test::TestFolder home;
        // The program is run from a copy inside the home, with --data pointing at the home.
        std::filesystem::copy_file(QUILLET_PATH, home / "quillet");
        AppSettings saved;
        saved.startMode = 2;
        CardStore savedStore;
        // SaveSettingsFile gives a false result when the write works, as the negated checks show.
        QVERIFY(!SaveSettingsFile(home / "Quillet.tmp", saved, savedStore));
        const std::string before = test::ReadBytes(home / "Quillet.tmp");

        // The child sets the offscreen platform and execs the program; _exit(127) runs only if
        // exec fails, so the child never goes on into the test's code.
        const pid_t first = ::fork();
        QVERIFY(first >= 0);
        if (first == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            const std::string exe = (home / "quillet").string();
            const std::string data = home.Path().string();
            ::execl(exe.c_str(), exe.c_str(), "--data", data.c_str(), "-Embedding", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits up to 10 s until the child holds the instance lock.
        QTRY_VERIFY_WITH_TIMEOUT(LockHeldElsewhere(), 10000);

        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        RecordingPrompter prompter;
        // A second start must fail InitInstance and build no frame.
        const auto secondStart = [&] {
            CQuilletApp second(home.Path(), prompter, profile);
            QVERIFY(!second.InitInstance(kQuiet));
            QVERIFY(second.Frame() == nullptr);
        };
        // The program may still be starting: it answers once its start-up is through.
        QTRY_VERIFY_WITH_TIMEOUT(InstanceChannel::HandOver(StartRequest{}), 10000);
        secondStart();
        QVERIFY(prompter.notices.empty());

        ::kill(first, SIGSTOP);  // running, but not answering
        QElapsedTimer waited;
        waited.start();
        secondStart();
        QVERIFY2(waited.elapsed() < 3000, "a program that does not answer is not waited for long");
        QCOMPARE(prompter.notices, std::vector<std::string>{"青榆资料夹已经正在运行!"});
        // The failed second start must not touch the saved settings; the file still has the bytes
        // written before.
        QCOMPARE(test::ReadBytes(home / "Quillet.tmp"), before);

        ::kill(first, SIGKILL);
        ::waitpid(first, nullptr, 0);
        CQuilletApp afterCrash(home.Path(), prompter, profile);
        QVERIFY2(afterCrash.InitInstance(kQuiet), "the lock of a killed program is taken over");
        QCOMPARE(afterCrash.Settings().startMode, 2);
        afterCrash.Frame()->close();
        afterCrash.ExitInstance();
    }

    // The real program in one environment, the real tool in another: the running program lets the tool write,
    // and their writes never interleave (the data folder's lock, taken for each write, is all they share).
    void runningProgram_letsTheToolOfAnotherEnvironmentWrite() {
        test::TestFolder home;
        test::TestFolder otherRuntime;
        std::filesystem::copy_file(QUILLET_PATH, home / "quillet");
        QVERIFY(!SaveSettingsFile(home / "Quillet.tmp", AppSettings{}, CardStore{}));
        const pid_t program = ::fork();
        QVERIFY(program >= 0);
        if (program == 0) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            const std::string exe = (home / "quillet").string();
            const std::string data = home.Path().string();
            ::execl(exe.c_str(), exe.c_str(), "--data", data.c_str(), "-Embedding", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Defined right after the fork, so a failing QVERIFY returning early still ends the
        // program.
        const EndedAtScopeExit ending{program};
        QTRY_VERIFY_WITH_TIMEOUT(LockHeldElsewhere(), 10000);

        // runTool runs the CLI through the shell with the other runtime folder, stdin from
        // /dev/null and stderr merged into the captured output; it returns the shell's exit
        // status.
        const auto runTool = [&](const std::string& arguments, std::string& out) {
            const std::string tool = "XDG_RUNTIME_DIR='" + otherRuntime.Path().string() + "' " + QUILLET_CLI_PATH +
                                     " --home '" + home.Path().string() + "' " + arguments + " 2>&1 </dev/null";
            FILE* pipe = ::popen(tool.c_str(), "r");
            char buffer[1024];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
                out.append(buffer, n);
            }
            return WEXITSTATUS(::pclose(pipe));
        };
        std::string created;
        QCOMPARE(runTool("new-category 0 x", created), 0);
        // new-category prints the name of the file it created.
        QCOMPARE(created, std::string("Qulan.001\n"));
        std::string added;
        QCOMPARE(runTool("add 0 x card", added), 0);
        QVERIFY2(!DataFolderLock::DescribeHolder(home / "Qu_data").empty(), "the lock file names the last writer");
        // kill with signal 0 only checks that the program is still alive after the tool wrote
        // beside it.
        QCOMPARE(::kill(program, 0), 0);
    }

    // The tool changed the folder while the program was closed; the settings still name the old file, or a
    // file outside the folder. Typing and answering Yes must not write either.
    void rememberedPathsThatTheListDoesNotConfirm_areNeverWritten() {
        test::TestFolder home;
        const std::string tool = std::string(QUILLET_CLI_PATH) + " --home '" + home.Path().string() + "' ";
        // With no program running, the tool makes category B in library 0 and adds five cards to
        // it.
        QCOMPARE(std::system((tool + "new-category 0 B >/dev/null").c_str()), 0);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(std::system(("echo text | " + tool + "add 0 B card" + std::to_string(i)).c_str()), 0);
        }
        const std::filesystem::path other = home / "Qu_data" / "Qulan.001";
        const std::filesystem::path outside = home / "notes.txt";
        test::WriteBytes(outside, "my notes");
        const std::string otherBytes = test::ReadBytes(other);

        CardStore remembered;
        remembered.ChooseLibrary(0);
        std::array<LibraryState, kLibraryCount + 1> rows;
        // The remembered library 0 row names the real file under a name, "A", that the file does
        // not confirm, and the library 1 row names a file outside the data folder.
        rows[0] = {"A", "", other.string()};
        rows[1] = {"N", "", outside.string()};
        remembered.SetRememberedRows(rows);
        QVERIFY(!SaveSettingsFile(home / "Quillet.tmp", AppSettings{}, remembered));

        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        RecordingPrompter prompter;
        // Yes to every save question, so any write the program allowed would actually happen.
        prompter.saveAnswer = SaveAnswer::Yes;
        CQuilletApp app(home.Path(), prompter, profile);
        QVERIFY(app.InitInstance(kQuiet));
        // The remembered "A" is not there: the list's own last category is chosen, with its node selected.
        QCOMPARE(app.Store().Open().storedName, std::string("B"));
        auto* tabs = Control<QTabBar>(app.Frame()->Bar(), res::kDataBarTabs);
        // Typing and then switching to tab 1 and then tab 2 gives the program a chance to save
        // each remembered path; neither file may change.
        for (const int next : {1, 2}) {
            app.Frame()->View().setFocus();
            QTest::keyClicks(&app.Frame()->View(), QStringLiteral("typed"));
            tabs->setCurrentIndex(next);
        }
        QCOMPARE(test::ReadBytes(other), otherBytes);
        QCOMPARE(test::ReadBytes(outside), std::string("my notes"));
        app.Frame()->close();
        app.ExitInstance();
    }

    void setAsideCategories_areOfferedBackAtStart() {
        test::TestFolder home;
        QVERIFY(!SaveSettingsFile(home / "Quillet.tmp", AppSettings{}, CardStore{}));
        std::filesystem::create_directory(home / "Qu_data");
        const std::string hidden = test::CategoryBytes("hidden", {{"a", "b", ""}});
        // A category file set aside with the ".!!!" suffix and a damaged Quillet.rnm are left in
        // the data folder before start.
        test::WriteBytes(home / "Qu_data" / "Qulan.001.!!!", hidden);
        test::WriteBytes(home / "Qu_data" / "Quillet.rnm", "damaged");
        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        RecordingPrompter prompter;
        CQuilletApp app(home.Path(), prompter, profile);
        QVERIFY(app.InitInstance(kQuiet));
        // Two prompts appear, and the second names the set-aside file; after that, the file is
        // back under its own name and the .rnm file is gone.
        QCOMPARE(prompter.shown.size(), std::size_t{2});
        QVERIFY(prompter.shown[1].find("Qulan.001.!!!") != std::string::npos);
        QCOMPARE(test::ReadBytes(home / "Qu_data" / "Qulan.001"), hidden);
        QVERIFY(!std::filesystem::exists(home / "Qu_data" / "Qulan.001.!!!"));
        QVERIFY(!std::filesystem::exists(home / "Qu_data" / "Quillet.rnm"));
        app.Frame()->close();
        app.ExitInstance();
    }

    // Centred at two thirds of the screen, with the data bar as wide as it was left.
    void start_placesTheWindowOnTheScreenAndRestoresTheBarWidth() {
        test::TestFolder home;
        AppSettings saved;
        // A saved bar width of 260 must come back; the frame's geometry must equal
        // DefaultFrameRect of the primary screen's available area.
        saved.dataBarWidth = 260;
        QVERIFY(!SaveSettingsFile(home / "Quillet.tmp", saved, CardStore{}));
        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        RecordingPrompter prompter;
        CQuilletApp app(home.Path(), prompter, profile);
        QVERIFY(app.InitInstance(kQuiet));
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(app.Frame()->geometry(), DefaultFrameRect(available));
        // QTRY waits for the layout to give the bar its width.
        QTRY_COMPARE(app.Frame()->Bar().width(), 260);
        QCOMPARE(app.Settings().dataBarWidth, 260);

        // The configured opener does not exist in the home, so help has to appear in the program's
        // own window with no notice.
        app.Frame()->SetBrowserCommandLine(QString::fromStdString((home / "xdg-open").string()) +
                                           QStringLiteral(" %1"));
        app.Frame()->Command(CommandId::Help)->trigger();
        QTRY_VERIFY(app.Frame()->HelpWindow() && app.Frame()->HelpWindow()->isVisible());
        QVERIFY(app.Frame()->HelpWindow()->toPlainText().contains(QStringLiteral("帮助")));
        QVERIFY(prompter.notices.empty());
        app.Frame()->close();
        app.ExitInstance();
    }

    void qtsOwnTexts_areChinese() {
        // InstallChineseTranslations returns true once Qt's own texts are loaded; three contexts
        // are then checked.
        QVERIFY(InstallChineseTranslations(*QCoreApplication::instance()));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("查找范围："));
        QCOMPARE(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("复制(&C)"));
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"), QStringLiteral("文件夹"));

        // The file dialog lists a folder's kind in Chinese, with room for its dates.
        test::TestFolder folder;
        std::filesystem::create_directory(folder / "子文件夹");
        QFileDialog dialog(nullptr, QString(), QString::fromStdString(folder.Path().string()));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The non-native dialog in detail view shows a tree view whose column 2 is the kind and
        // column 3 the date.
        dialog.setViewMode(QFileDialog::Detail);
        dialog.show();
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        QTRY_COMPARE(view->model()->rowCount(view->rootIndex()), 1);
        QCOMPARE(view->model()->index(0, 2, view->rootIndex()).data().toString(), QStringLiteral("文件夹"));
        // Room for the date as the model writes it, in whatever locale the system has.
        const QString date = view->model()->index(0, 3, view->rootIndex()).data().toString();
        // The date column must be at least as wide as the date text in the view's font.
        QVERIFY2(view->header()->sectionSize(3) >= view->fontMetrics().horizontalAdvance(date), qPrintable(date));
    }

    void documentCommands_ctrlOpensNothingAndNewNeedsACategory() {
        test::TestFolder home;
        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        RecordingPrompter prompter;
        CQuilletApp app(home.Path(), prompter, profile);
        QVERIFY(app.InitInstance(kQuiet));
        // FileOpen does nothing and gives no notice; FileNew with no category chosen gives exactly
        // the failure notice.
        app.Frame()->Command(CommandId::FileOpen)->trigger();
        QVERIFY(prompter.notices.empty());
        app.Frame()->Command(CommandId::FileNew)->trigger();
        QCOMPARE(prompter.notices, std::vector<std::string>{"没有选择所属类别，创建失败！"});
        QCOMPARE(app.Frame()->Command(CommandId::FileSave)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        app.Frame()->close();
        app.ExitInstance();
    }

    void editor_wrapsLongLinesAndKeepsLineBreaks() {
        CQuilletView view;
        view.resize(300, 200);
        view.show();
        // 400 x's, a CRLF, a second line and a final CRLF, converted by ToStoredText; SetText and
        // then Text must give back the same bytes.
        const std::string text = ToStoredText(std::string(400, 'x') + "\r\n第二行\r\n");
        view.SetText(text);
        QVERIFY(!view.Modified());
        QCOMPARE(view.Text(), text);
        // With the horizontal scroll bar always off, the 400-character line must wrap in a
        // 300-pixel view, which the layout's height confirms.
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY2(view.document()->documentLayout()->documentSize().height() > 5, "the long line wraps");
        // Typing sets the modified flag, and SetText clears it again.
        QTest::keyClicks(&view, QStringLiteral("y"));
        QVERIFY(view.Modified());
        view.SetText("again");
        QVERIFY(!view.Modified());
        QVERIFY(view.tabStopDistance() > 0);
    }

    void editor_printsItsText() {
        test::TestFolder folder;
        CQuilletView view;
        view.SetText(ToStoredText("打印这张卡片\r\n第二行"));
        // The printer writes a PDF file, and the check only looks for the PDF header.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString((folder / "card.pdf").string()));
        view.Print(printer);
        QVERIFY(test::ReadBytes(folder / "card.pdf").starts_with("%PDF"));
    }

    void startOptions_okStoresCancelKeeps() {
        AppSettings settings;
        {
            // The defaults show the left bar and entry mode; clicks on the disabled hidden mode
            // leave entry mode checked, and reject leaves the settings at their defaults.
            StartOptionsDialog dialog(settings);
            QVERIFY(Control<QRadioButton>(dialog, res::kOptionBarLeft)->isChecked());
            QVERIFY(Control<QRadioButton>(dialog, res::kOptionEntryMode)->isChecked());
            Control<QRadioButton>(dialog, res::kOptionBarBottom)->click();
            Control<QRadioButton>(dialog, res::kOptionHiddenMode)->click();
            Control<QCheckBox>(dialog, res::kOptionMaximize)->click();
            QVERIFY2(!Control<QRadioButton>(dialog, res::kOptionHiddenMode)->isEnabled() &&
                         Control<QRadioButton>(dialog, res::kOptionEntryMode)->isChecked(),
                     "modes that are not built yet cannot be chosen");
            QVERIFY(Control<QRadioButton>(dialog, res::kOptionHiddenMode)->text().contains(QStringLiteral("暂不可用")));
            dialog.reject();
        }
        QVERIFY(settings == AppSettings{});
        // The third argument enables the modes, so accept stores bar position 2 for the top,
        // startMode 1 for reading and maximize on.
        StartOptionsDialog dialog(settings, nullptr, {true, true, true});
        Control<QRadioButton>(dialog, res::kOptionBarTop)->click();
        Control<QRadioButton>(dialog, res::kOptionReadingMode)->click();
        Control<QCheckBox>(dialog, res::kOptionMaximize)->click();
        dialog.accept();
        QCOMPARE(settings.dataBarPosition, 2);
        QCOMPARE(settings.startMode, 1);
        QVERIFY(settings.maximizeAtStart);
    }

    void about_closesOnALeftButtonRelease() {
        AboutDialog about;
        about.open();
        // A right click leaves the box open; only a left button click closes it.
        QTest::mouseClick(FindControl(about, res::kAboutVersion), Qt::RightButton);
        QVERIFY(about.isVisible());
        QTest::mouseClick(FindControl(about, res::kAboutVersion), Qt::LeftButton);
        QVERIFY(!about.isVisible());
    }

    void splash_goesAfterItsTimeOrAtAKey() {
        // QPointer turns null once the splash deletes itself: within 3 s when left alone.
        QPointer<SplashWindow> timed = new SplashWindow;
        timed->show();
        QTRY_VERIFY_WITH_TIMEOUT(timed.isNull(), 3000);

        QPointer<SplashWindow> keyed = new SplashWindow;
        keyed->show();
        QWidget other;
        other.show();
        // A key sent to another widget still ends the splash within 300 ms, so it reacts to keys
        // beyond its own window.
        QTest::keyClick(&other, Qt::Key_A);
        QTRY_VERIFY_WITH_TIMEOUT(keyed.isNull(), 300);
    }
};

}  // namespace quillet

// QTEST_MAIN creates the QApplication and runs the slots; the .moc include supplies the
// meta-object code for this file's Q_OBJECT class.
QTEST_MAIN(quillet::QuilletAppTest)
#include "quillet_app_test.moc"
