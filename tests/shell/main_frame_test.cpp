/*
 * Qt Test checks of the main frame and of the free functions it relies on: accessible names,
 * command rules, card export, browser command lines and address checks. Most slots build their own
 * World, open a library by number (sometimes with a category file written first) and then drive
 * the frame through actions, keys and events. Notices that would reach the user land in
 * world.prompter.notices, where the checks read them. The pure functions (AccessibleText,
 * IsEnabled, FindCommand, ExportText, BrowserCommand, IsOpenableAddress) are called directly, with
 * no window. No state passes between slots except the application that QTEST_MAIN creates.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "res/string_table.h"
#include "shell/command_rules.h"
#include "shell/open_address.h"
#include "store/card_text.h"
#include "store/codec.h"
#include "support/test_world.h"
#include "ui/dialog_builder.h"

namespace quillet {

// QtTest runs each private slot below as one test, in declaration order; each slot sets up
// everything it checks.
class MainFrameTest final : public QObject {
    Q_OBJECT

private slots:
    // A screen reader hears names without padding, mnemonics or shortcuts, for the panes, every toolbar button
    // and the fields of the dialogs.
    void accessibleNames_areCleanForPanesToolbarAndFields() {
        // AccessibleText drops the mnemonic in brackets, the padding before it and anything after
        // a tab; for "卡片另存为   (&A)\tCtrl+S" the spaces, "(&A)" and "\tCtrl+S" all go.
        QCOMPARE(AccessibleText(QStringLiteral("修改类别名称 (&C)")), QStringLiteral("修改类别名称"));
        QCOMPARE(AccessibleText(QStringLiteral("卡片另存为   (&A)\tCtrl+S")), QStringLiteral("卡片另存为"));
        // A leading & and a trailing full-width colon are dropped as well, leaving "Name".
        QCOMPARE(AccessibleText(QStringLiteral("&Name：")), QStringLiteral("Name"));
        World world;
        world.Open(0);
        QCOMPARE(world.frame->View().accessibleName(), QStringLiteral("卡片内容"));
        // The pane names are read after Open, once the frame and its data bar exist.
        QCOMPARE(Control<QTreeView>(world.frame->Bar(), res::kDataBarTree)->accessibleName(),
                 QStringLiteral("类别和卡片"));
        const auto* toolBar = world.frame->findChild<QToolBar*>();
        int buttons = 0;
        for (QAction* action : toolBar->actions()) {
            // widgetForAction can return no widget, and separators are skipped, so only real
            // buttons are counted and checked.
            if (QWidget* button = toolBar->widgetForAction(action); button && !action->isSeparator()) {
                const QString name = button->accessibleName();
                QVERIFY2(!name.isEmpty() && !name.contains(QLatin1Char('&')) && name == name.trimmed() &&
                             !name.contains(QLatin1Char('(')),
                         qPrintable(name));
                ++buttons;
            }
        }
        // Requiring more than ten buttons keeps the loop from passing when the toolbar yields no
        // widgets at all.
        QVERIFY(buttons > 10);
        QDialog site;
        // The dialog is built straight from its resource template, so the field's name comes from
        // the dialog builder and not from the frame.
        BuildDialog(site, *res::FindDialogTemplate(res::kSiteInputDialog));
        QCOMPARE(FindControl(site, res::kSiteAddressEdit)->accessibleName(), QStringLiteral("站点地址"));
    }

    // A build that names no web page or feedback address offers neither, and says why; never an example address.
    void webPageAndFeedback_withoutConfiguredAddresses_areUnavailable() {
        World world;
        world.Open(0);
        // UpdateCommands is called first so that the enabled state and tool tip reflect the
        // command rules before they are read.
        world.frame->UpdateCommands();
        for (const CommandId id : {CommandId::HomePage, CommandId::MailAuthor}) {
            QVERIFY(!world.frame->Command(id)->isEnabled());
            // A disabled command still explains itself: its tool tip carries the fixed reason text
            // in place of an address.
            QCOMPARE(world.frame->Command(id)->toolTip(), QStringLiteral("这个版本没有设置网址：编译时没有给出"));
        }
    }

    void keyboard_reachesThePanesTheMenuAndTheCards() {
        World world;
        // The category file holds two cards with texts "1" and "2", so paging between cards can be
        // seen in the editor's text.
        test::WriteBytes(world.store.CategoryFolder() / "Qulan.001",
                         test::CategoryBytes("c", {{"a", "1", ""}, {"b", "2", ""}}));
        world.Open(0, "c");
        // Key clicks and focus checks only work reliably once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(world.frame.get()));
        auto* tree = Control<QTreeView>(world.frame->Bar(), res::kDataBarTree);
        tree->setFocus();
        // F6 moves focus from the tree to the editor, and Shift+F6 moves it back.
        QTest::keyClick(world.frame.get(), Qt::Key_F6);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&world.frame->View()));
        QTest::keyClick(world.frame.get(), Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));

        // With the first card selected, Ctrl+PageDown shows card "2" and Ctrl+PageUp returns to
        // "1".
        world.frame->Bar().SelectCardItem(0);
        QTest::keyClick(world.frame.get(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(world.frame->View().Text(), std::string("2"));
        QTest::keyClick(world.frame.get(), Qt::Key_PageUp, Qt::ControlModifier);
        QCOMPARE(world.frame->View().Text(), std::string("1"));

        bool menuShown = false;
        // The timer is queued before the key, so it runs when events are next processed; if a
        // popup is open by then, it is recorded and closed, and the key click can return.
        QTimer::singleShot(0, [&menuShown] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        // Shift+F10 is the keyboard's request for the context menu of the focused tree.
        QTest::keyClick(tree, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(menuShown);

        // Always on top makes a new native window; the focus stays where it was.
        tree->setFocus();
        // The window is active again before focus is checked, and QTRY waits for focus to settle
        // in the tree.
        world.frame->Command(CommandId::AlwaysOnTop)->trigger();
        QVERIFY(QTest::qWaitForWindowActive(world.frame.get()));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(tree));
    }

    void dialogButtons_haveAltKeys() {
        for (const int id : {res::kStartOptionsDialog, res::kCardCaptureDialog, res::kTipDialog}) {
            QDialog dialog;
            BuildDialog(dialog, *res::FindDialogTemplate(id));
            for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                QVERIFY2(QRegularExpression(QStringLiteral("\\(&[A-Z]\\)$")).match(button->text()).hasMatch(),
                         qPrintable(button->text()));
            }
        }
    }

    void hiddenBar_greysTheCategoryCommandsOnly() {
        World world;
        world.Open(0, "");
        // These commands need the data bar; the card commands below must not depend on it.
        const CommandId categoryCommands[] = {CommandId::CreateCategory, CommandId::RenameCategory,
                                              CommandId::DeleteCategory, CommandId::DeleteAllCategories,
                                              CommandId::DeleteAllCards};
        const CommandId cardCommands[] = {CommandId::DeleteCard,   CommandId::RenameCard, CommandId::SaveCard,
                                          CommandId::PreviousCard, CommandId::NextCard,   CommandId::SaveCardAsText};
        for (CommandId id : categoryCommands) {
            QVERIFY(world.frame->Command(id)->isEnabled());
        }
        // After the toggle the bar is hidden and the action reads as checked, so the check mark
        // follows "hidden", not "visible".
        world.frame->Command(CommandId::ToggleDataBar)->trigger();
        QVERIFY(!world.settings.dataBarVisible);
        QVERIFY(world.frame->Command(CommandId::ToggleDataBar)->isChecked());
        for (CommandId id : categoryCommands) {
            // The command id is printed on failure to show which command broke the rule.
            QVERIFY2(!world.frame->Command(id)->isEnabled(), qPrintable(QString::number(static_cast<int>(id))));
        }
        for (CommandId id : cardCommands) {
            QVERIFY2(world.frame->Command(id)->isEnabled(), qPrintable(QString::number(static_cast<int>(id))));
        }
    }

    void laterCommands_areVisiblyUnavailable() {
        World world;
        // Library 3 is opened because the web commands in the list are judged on that tab too.
        world.Open(3, "");
        for (CommandId id :
             {CommandId::ReadingMode, CommandId::HideToTray, CommandId::Statistics, CommandId::Organize,
              CommandId::ImportBackup, CommandId::ExportBackup, CommandId::ImportFavorites, CommandId::OrderCards}) {
            // Each command is checked to exist before isEnabled is called, so a missing action
            // fails the check and does not crash the test.
            QVERIFY2(world.frame->Command(id) && !world.frame->Command(id)->isEnabled(),
                     qPrintable(QString::number(static_cast<int>(id))));
        }
    }

    void favoritesRule_followsTheWebTabOnceTheCommandsExist() {
        // FindCommand looks the rule up in the static command rows, with no frame needed.
        QCOMPARE(FindCommand(CommandId::ImportFavorites)->rule, CommandRule::Web);
        QCOMPARE(FindCommand(CommandId::ExportFavorites)->rule, CommandRule::Web);
        QCOMPARE(FindCommand(CommandId::CreateCategory)->rule, CommandRule::Bar);
        // In the state given to IsEnabled, the first field behaves as "data bar shown", the second
        // as the tab (3 is the web tab) and the third as the commands that are provided.
        QVERIFY(IsEnabled(CommandId::SelectAll, {false, 3, {}}));
        QVERIFY(!IsEnabled(CommandId::CreateCategory, {false, 0, {}}));
        QVERIFY2(!IsEnabled(CommandId::ImportFavorites, {true, 3, {}}), "not built yet: unavailable on every tab");
        // A Web-rule command needs both the web tab and its own entry in the provided list;
        // removing either one disables it.
        QVERIFY(IsEnabled(CommandId::ImportFavorites, {true, 3, {CommandId::ImportFavorites}}));
        QVERIFY2(!IsEnabled(CommandId::ImportFavorites, {true, 0, {CommandId::ImportFavorites}}),
                 "provided, off the web tab");
    }

    void menus_carryEveryItemAndTheTipFirstInHelp() {
        World world;
        world.Open(0, "");
        const QList<QAction*> menus = world.frame->menuBar()->actions();
        // Six top-level menus; the first is the data menu and the last is Help.
        QCOMPARE(menus.size(), 6);
        QCOMPARE(menus[0]->text(), QStringLiteral("资料(&F)"));
        QMenu* help = menus[5]->menu();
        QCOMPARE(menus[5]->text(), QStringLiteral("帮助(&H)"));
        // Menu items carry their CommandId as an int in data(); Help's first item is the tip of
        // the day, followed by a separator.
        QCOMPARE(help->actions()[0]->data().toInt(), static_cast<int>(CommandId::TipOfTheDay));
        QVERIFY(help->actions()[1]->isSeparator());
        // Menu texts keep the padding, the bracketed mnemonic and the tab-separated shortcut that
        // AccessibleText removes.
        QCOMPARE(world.frame->Command(CommandId::SaveCard)->text(), QStringLiteral("保存当前卡片 (&S)\tCtrl+S"));
        QCOMPARE(world.frame->Command(CommandId::CreateCategory)->toolTip(), QStringLiteral("创建新类别"));
        QCOMPARE(world.frame->Command(CommandId::SaveCardAsText)->toolTip(), QStringLiteral("将卡片导出文本文件"));
        int buttons = 0;
        for (QAction* action : world.frame->ToolBar().actions()) {
            buttons += action->isSeparator() ? 0 : 1;
        }
        // 21 command buttons plus one widget for the search.
        QCOMPARE(buttons, 21 + 1);  // and the search
        // Every command of the menus and the toolbar finds its tool tip and its status text.
        for (const QAction* menu : menus) {
            for (const QAction* item : menu->menu()->actions()) {
                if (!item->isSeparator()) {
                    // Every non-separator item must map back to a command row that has both a tool
                    // tip and fly-by text, and the action must have its status tip set.
                    const CommandRow* row = FindCommand(static_cast<CommandId>(item->data().toInt()));
                    QVERIFY2(row && !row->toolTip.empty() && !row->flyBy.empty(), qPrintable(item->text()));
                    QVERIFY2(!item->statusTip().isEmpty(), qPrintable(item->text()));
                }
            }
        }
        // Commands that are not built yet, such as Organize, still get their tool tip and status
        // text.
        QCOMPARE(world.frame->Command(CommandId::RecycleBin)->toolTip(), QStringLiteral("回收站"));
        QCOMPARE(world.frame->Command(CommandId::Organize)->statusTip(), QStringLiteral("资料整理"));
    }

    void saveCardAsText_writesTheBytesOfEachLayout() {
        test::TestFolder out;
        // One export case: library number, category file name, the single card it holds and the
        // exact bytes expected in the text file.
        struct Case {
            int library;
            const char* file;
            CardRecord card;
            std::string expected;
        };
        const Case cases[] = {
            {0, "Qulan.001", {"\xBF\xA8", "\xD0\xD0 1\r\nline 2", ""}, "行 1\nline 2"},
            {3, "Quweb.001", {"site", "about it", "http://a.example"}, "site  [ http://a.example ]\n\nabout it"},
        };
        // The chooser's flag picks the form: true writes the stored bytes unchanged, CRLF
        // included, and false writes the converted text with "\n" breaks.
        for (const bool stored : {false, true}) {
            World world;
            test::WriteBytes(world.store.CategoryFolder() / "Qulan.001",
                             test::CategoryBytes("cat", {{"\xBF\xA8", "\xD0\xD0 1\r\nline 2", ""}}));
            world.Open(0, "cat");
            world.frame->Bar().SelectCardItem(0);
            const QString target = QString::fromStdString((out / "choice.txt").string());
            // SetSaveFileChooser replaces the file dialog with a lambda that returns the path and
            // the flag, so no dialog opens.
            world.frame->SetSaveFileChooser([target, stored] { return CMainFrame::TextFileChoice{target, stored}; });
            world.frame->Command(CommandId::SaveCardAsText)->trigger();
            QCOMPARE(test::ReadBytes(target.toStdString()),
                     stored ? std::string("\xD0\xD0 1\r\nline 2") : std::string("行 1\nline 2"));
        }
        for (const Case& c : cases) {
            World world;
            test::WriteBytes(world.store.CategoryFolder() / c.file, test::CategoryBytes("cat", {c.card}));
            world.Open(c.library, "cat");
            world.frame->Bar().SelectCardItem(0);
            const QString target = QString::fromStdString((out / c.file).string() + ".txt");
            // The one-argument TextFileChoice leaves the flag at its default, which gives the
            // converted form, as the expected bytes of the cases show.
            world.frame->SetSaveFileChooser([target] { return CMainFrame::TextFileChoice{target}; });
            world.frame->Command(CommandId::SaveCardAsText)->trigger();
            QCOMPARE(test::ReadBytes(target.toStdString()), c.expected);
        }
        QCOMPARE(ExportText(4, {"hit", "content", "http://h"}), std::string("hit   http://h \r\n\r\ncontent"));
        {
            // What the editor shows goes out, typed changes and all, even with the category gone meanwhile.
            World world;
            test::WriteBytes(world.store.CategoryFolder() / "Qulan.001", test::CategoryBytes("cat", {{"a", "b", ""}}));
            world.Open(0, "cat");
            world.frame->Bar().SelectCardItem(0);
            world.frame->View().SetText("typed");
            world.frame->View().SetModified(true);
            // The category file is removed after the editor holds the typed text, so the export
            // has to take the editor's text and not reread the file.
            std::filesystem::remove(world.store.CategoryFolder() / "Qulan.001");
            const QString target = QString::fromStdString((out / "typed.txt").string());
            world.frame->SetSaveFileChooser([target] { return CMainFrame::TextFileChoice{target}; });
            world.frame->Command(CommandId::SaveCardAsText)->trigger();
            QCOMPARE(test::ReadBytes(target.toStdString()), std::string("typed"));
        }

        World world;
        test::WriteBytes(world.store.CategoryFolder() / "Qulan.001", test::CategoryBytes("cat", {{"a", "b", ""}}));
        world.Open(0, "cat");
        world.frame->Bar().SelectCardItem(0);
        // The target lies under a folder that does not exist, so the write fails; exactly one
        // notice follows, and it names the file.
        world.frame->SetSaveFileChooser([&out] {
            return CMainFrame::TextFileChoice{QString::fromStdString((out / "missing" / "x.txt").string())};
        });
        world.frame->Command(CommandId::SaveCardAsText)->trigger();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY(world.prompter.notices[0].find("x.txt") != std::string::npos);
    }

    void browserCommandLine_cutsAtThePlaceholder_data() {
        // Each row pairs a configured command line with the argument list it must produce for the
        // fixed address.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("command");
        const QString address = QStringLiteral("http://a.example/x?y=1&z=2");
        // The quoted program path loses its quotes, and everything after the placeholder ("-more")
        // is cut; the address, with its ? and &, stays one argument.
        QTest::newRow("quoted") << QStringLiteral("\"/usr/bin/browser\" -new \"%1\" -more")
                                << QStringList{QStringLiteral("/usr/bin/browser"), QStringLiteral("-new"), address};
        QTest::newRow("bare") << QStringLiteral("browser --open %1")
                              << QStringList{QStringLiteral("browser"), QStringLiteral("--open"), address};
        // A line with no %1 gets the address appended as the last argument.
        QTest::newRow("none") << QStringLiteral("browser -x")
                              << QStringList{QStringLiteral("browser"), QStringLiteral("-x"), address};
    }
    void browserCommandLine_cutsAtThePlaceholder() {
        QFETCH(QString, line);
        QFETCH(QStringList, command);
        QCOMPARE(BrowserCommand(line, QStringLiteral("http://a.example/x?y=1&z=2")), command);
    }

    void onlyWebAndMailAddressesAreOpened() {
        // Accepted: http, https, ftp and mailto addresses, including non-ASCII characters, valid
        // percent escapes and surrounding spaces.
        for (const char* address : {"http://a.example", "https://a.example/p", "ftp://f.example", "mailto:a@b.c",
                                    "https://zh.wikipedia.org/wiki/C_(语言)?a=1&b=%E4%B8%AD#x", " http://a.example "}) {
            QVERIFY2(IsOpenableAddress(QString::fromUtf8(address)), address);
        }
        // Rejected: empty input, local paths, file: and javascript: schemes, a scheme with no
        // host, shell text, spaces, quotes, backticks, newlines, bad or cut-off percent escapes
        // and angle brackets.
        for (const char* address :
             {"", "C:\\Windows\\notepad.exe", "/usr/bin/xterm", "file:///etc/passwd", "javascript:alert(1)", "http://",
              "; rm -rf ~", "http://a.example/x y", "http://a.example/\"q\"", "http://a.example/`id`",
              "http://a.example/\nX", "http://a.example/%zz", "http://a.example/%4", "http://a.example/<b>"}) {
            QVERIFY2(!IsOpenableAddress(QString::fromUtf8(address)), address);
        }
        World world;
        // A site card whose address is a program path: VisitSite must refuse it with one notice
        // and start nothing.
        world.Seed("Quweb.001", "s", {{"x", "", "/usr/bin/xterm"}});
        world.Open(3, "s");
        world.frame->Bar().SelectCardItem(0);
        world.frame->VisitSite();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY(world.prompter.notices[0].find("只能打开网页或电子邮件地址") != std::string::npos);
    }

    // Qt's own right-click menu of toolbars and docking bars is not offered: nothing hides the fixed toolbar.
    void rightClickOnTheToolbar_offersNoMenuThatHidesIt() {
        World world;
        world.Open(0, "");
        // A mouse context-menu event at (5,5) on the toolbar; sendEvent delivers it at once.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                world.frame->ToolBar().mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(&world.frame->ToolBar(), &click);
        // A short wait gives any popup a chance to appear before the check that none did.
        QTest::qWait(20);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(world.frame->ToolBar().isVisible());
    }

    // Help and sites go to the desktop's opener; when it has no program for them (it fails, or is missing),
    // help comes in the program's own window and a site is said to be unopenable, never nothing at all.
    void desktopThatCannotOpen_helpInOurWindow_siteSaidSo() {
        // What: the case label. Opener: the shell script body written into the opener file. Opens:
        // whether the desktop is expected to open things.
        const struct {
            const char* what;
            const char* opener;  // the script of a stand-in xdg-open; nullptr: none installed
            bool opens;
        } cases[] = {
            {"opener succeeds", "exit 0", true}, {"no handler", "exit 3", false}, {"no opener", nullptr, false}};
        for (const auto& c : cases) {
            World world;
            world.Seed("Quweb.001", "s", {{"deb", "", "https://www.debian.org/"}});
            world.Open(3, "s");
            world.frame->Bar().SelectCardItem(0);
            // The opener sits under the World's home in bin; for the nullptr case no file is made,
            // so starting it fails.
            const std::filesystem::path opener = world.home / "bin" / "xdg-open";
            if (c.opener) {
                std::filesystem::create_directories(opener.parent_path());
                test::WriteBytes(opener, std::string("#!/bin/sh\n") + c.opener + "\n");
                // owner_all includes execute permission, which the #!/bin/sh script needs in order
                // to run.
                std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
            }
            // The configured command line quotes the placeholder, so the address arrives as one
            // argument.
            world.frame->SetBrowserCommandLine(QString::fromStdString(opener.string()) + QStringLiteral(" \"%1\""));
            world.frame->Command(CommandId::Help)->trigger();
            world.frame->VisitSite();
            // When the opener succeeds, waiting 300 ms gives a wrong fallback time to appear
            // before the check that it did not; in the failing cases QTRY does the waiting.
            QTest::qWait(c.opens ? 300 : 0);
            // The help window must be shown exactly when the opener fails, whether it exits
            // non-zero or is not there.
            QTRY_VERIFY2((world.frame->HelpWindow() && world.frame->HelpWindow()->isVisible()) == !c.opens, c.what);
            QTRY_VERIFY2(world.prompter.notices.size() == (c.opens ? 0u : 1u), c.what);
            if (!c.opens) {
                // The notice starts with the fixed "cannot open" text, followed by the address.
                QVERIFY(world.prompter.notices[0].starts_with("无法打开网址：https://www.debian.org/"));
            }
        }
    }
};

}  // namespace quillet

// QTEST_MAIN creates the QApplication and runs the slots; the .moc include supplies the
// meta-object code for the Q_OBJECT class in this file.
QTEST_MAIN(quillet::MainFrameTest)
#include "main_frame_test.moc"
