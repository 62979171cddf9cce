/*
 * Tests the tray capture window through its own World. World writes two categories in library 0
 * and one Quweb category, remembers one category for library 0 and one for library 3, and builds
 * the main frame with a scripted prompter and settings. It then installs the capture windows,
 * triggers NewCard and picks the visible CaptureWindow among the top-level widgets. Tests type
 * into the CTextDragEdit fields and add by clicking OK. They check the category bytes, what the
 * prompter recorded, the window titles and the stored settings. Cases cover refusals and failed
 * writes that keep the typed text, the window following the main window's category changes and
 * deletions, screen placement, exit prompts, the site library, and shrink and restore.
 */
#include "tray/capture_window.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <QtTest>

#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "store/codec.h"
#include "store/recycle_bin.h"
#include "support/scripted_prompter.h"
#include "support/test_folder.h"
#include "ui/dialog_builder.h"
#include "ui/text_drag_edit.h"

namespace quillet {

class CaptureWindowTest final : public QObject {
    Q_OBJECT

private:
    struct World {
        // With placeRemembered false, settings.cardCapture is left unset, so the window has to
        // choose its own place.
        explicit World(int library, bool placeRemembered = true) : store(home.Path()) {
            store.EnsureDataFolder();
            settings.noSavedState = false;
            test::WriteBytes(store.CategoryFolder() / "Qulan.001", test::CategoryBytes("cat", {{"old", "text", ""}}));
            test::WriteBytes(store.CategoryFolder() / "Qulan.002", test::CategoryBytes("other", {}));
            test::WriteBytes(store.CategoryFolder() / "Quweb.001", test::CategoryBytes("sites", {}));
            // The remembered categories are set for libraries 0 and 3 whichever library is chosen.
            store.ChooseLibrary(library);
            store.RememberCategory(0, "cat");
            store.RememberCategory(3, "sites");
            if (placeRemembered) {
                settings.cardCapture = {50, 60, 300, 400};
            }
            // The frame is built only after the files, remembered categories and settings are in
            // place.
            frame = std::make_unique<CMainFrame>(store, prompter, settings);
            InstallCaptureWindows(*frame, store, settings, prompter);
            if (!placeRemembered) {
                frame->setGeometry(0, 0, 240, 400);  // narrow, so that the room beside it is plain
            }
            frame->show();
            // With the node of a category that has cards selected, the command does nothing.
            if (frame->Bar().CardItemCount() > 0) {
                frame->Bar().SelectCardItem(0);
            }
            frame->Command(CommandId::NewCard)->trigger();
            // Keeps the last visible CaptureWindow found. window stays null if NewCard opened
            // none.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* capture = qobject_cast<CaptureWindow*>(top); capture && capture->isVisible()) {
                    window = capture;
                }
            }
        }
        // window is a QPointer, so it is null if the window was already deleted. Tests that end
        // the window themselves set it to null.
        ~World() {
            if (window) {
                window->reject();
            }
        }
        // SetText fills the field directly, without key events.
        void Type(int id, const QString& text) { Control<CTextDragEdit>(*window, id)->SetText(text); }
        QString Field(int id) { return Control<CTextDragEdit>(*window, id)->Text(); }
        void Add() { QTest::mouseClick(Control<QPushButton>(*window, res::kIdOk), Qt::LeftButton); }
        std::string File(const char* name) { return test::ReadBytes(store.CategoryFolder() / name); }

        test::TestFolder home;
        CardStore store;
        AppSettings settings;
        test::ScriptedPrompter prompter;
        std::unique_ptr<CMainFrame> frame;
        QPointer<CaptureWindow> window;
    };

private slots:
    void addedCard_isWrittenSelectedAndShownWithItsTwoLines() {
        World world(0);
        QVERIFY(world.window);
        QVERIFY(world.frame->Capture().IsOpen());
        QCOMPARE(world.window->windowTitle(), QStringLiteral("在“cat”中加入新知识卡片："));
        QVERIFY(world.window->windowFlags() & Qt::WindowStaysOnTopHint);
        // A name of two spaces is not trimmed: it is stored as given and selected in the tree by
        // that text.
        world.Type(res::kCaptureName, QStringLiteral("  "));
        world.Type(res::kCaptureSecond, QStringLiteral("第一行\n第二行"));
        world.Add();
        // The stored text starts with a line "++ " plus the category, then "++ " plus the card
        // name, then an empty line, then the typed lines. Every line ends in CRLF.
        const std::string text = ToStoredText("++ cat\r\n++   \r\n\r\n第一行\r\n第二行");
        QCOMPARE(world.File("Qulan.001"), test::CategoryBytes("cat", {{"old", "text", ""}, {"  ", text, ""}}));
        // A successful add clears both fields.
        QCOMPARE(world.Field(res::kCaptureName), QString());
        QCOMPARE(world.Field(res::kCaptureSecond), QString());
        QTreeView* tree = Control<QTreeView>(world.frame->Bar(), res::kDataBarTree);
        QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("  "));
        QCOMPARE(world.frame->View().Text(), text);
    }

    void refusals_keepTheFields() {
        World world(0);
        // A name of only a space is refused as empty.
        world.Type(res::kCaptureName, QStringLiteral(" "));
        world.Add();
        // "old" is refused because a card of that name exists. The second field's "kept" stays
        // filled after the refusal.
        world.Type(res::kCaptureName, QStringLiteral("old"));
        world.Type(res::kCaptureSecond, QStringLiteral("kept"));
        world.Add();
        QCOMPARE(world.prompter.notices,
                 (std::vector<std::string>{"请输入卡片名！", "卡片名已经存在，不能重复加入！"}));
        QCOMPARE(world.prompter.captions, (std::vector<std::string>{"Quillet", "双击空白处清空："}));
        QCOMPARE(world.Field(res::kCaptureSecond), QStringLiteral("kept"));
        // "OLD" is accepted: no new notice appears and the name field is cleared. The name check
        // tells case apart.
        world.Type(res::kCaptureName, QStringLiteral("OLD"));
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{2});
        QCOMPARE(world.Field(res::kCaptureName), QString());
    }

    void unreadableOrUnwritableFile_addsNothingAndSaysWhy() {
        World world(0);
        const std::string whole = test::CategoryBytes("cat", {{"old", "text", ""}, {"b", "c", ""}});
        // Cutting two bytes off makes the category unreadable as a whole.
        test::WriteBytes(world.store.CategoryFolder() / "Qulan.001", whole.substr(0, whole.size() - 2));
        world.Type(res::kCaptureName, QStringLiteral("new"));
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY(world.prompter.notices[0].find("卡片没有加入") != std::string::npos);
        // After the failed read the typed name stays in the field.
        QCOMPARE(world.Field(res::kCaptureName), QStringLiteral("new"));

        // Nothing is open after the damaged read, so even a repaired file is not written until chosen again.
        test::WriteBytes(world.store.CategoryFolder() / "Qulan.001", whole);
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{2});
        QCOMPARE(world.File("Qulan.001"), whole);

        // Reopening the category through the bar reads the repaired file. Making it read-only
        // (0444) then makes the write fail.
        world.frame->Bar().OpenCategoryAt(0);
        ::chmod((world.store.CategoryFolder() / "Qulan.001").c_str(), 0444);
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{3});
        // The failure notice names the file.
        QVERIFY(world.prompter.notices[2].find("Qulan.001") != std::string::npos);
        QCOMPARE(world.File("Qulan.001"), whole);
        QTreeView* tree = Control<QTreeView>(world.frame->Bar(), res::kDataBarTree);
        // The tree still shows two cards under the category, so a failed write adds nothing to the
        // view.
        QCOMPARE(tree->model()->rowCount(tree->model()->index(0, 0)), 2);
    }

    // The main window changes under the capture window: it follows, says so, and files nothing elsewhere.
    void mainWindowSwitchingOrDeleting_neverMisfilesACard() {
        World world(0);
        const std::string cat = world.File("Qulan.001");
        QVERIFY(world.window->windowTitle().contains(QStringLiteral("cat")));
        // Opening category 1 in the main frame retitles the capture window.
        world.frame->Bar().OpenCategoryAt(1);
        QVERIFY(world.window->windowTitle().contains(QStringLiteral("other")));
        // Tab 3 holds the Quweb category. After switching there, the window no longer points at
        // "other", and an add is refused with one notice while Quweb.001 stays unchanged.
        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(3);
        QVERIFY(!world.window->windowTitle().contains(QStringLiteral("other")));
        world.Type(res::kCaptureName, QStringLiteral("card"));
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QCOMPARE(world.File("Quweb.001"), test::CategoryBytes("sites", {}));

        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(0);
        world.frame->Bar().OpenCategoryAt(1);
        world.frame->Bar().SelectCategoryNode();
        world.prompter.confirmAnswer = true;
        // Deleting "other" from the main frame leaves only "cat" in the window's list.
        world.frame->Operations().DeleteCategory();
        QVERIFY(!std::filesystem::exists(world.store.CategoryFolder() / "Qulan.002"));
        // The main window opened the category that is left; the window says so before anything is typed.
        QVERIFY(world.window->windowTitle().contains(QStringLiteral("cat")));
        QCOMPARE(Control<QComboBox>(*world.window, res::kCaptureCategories)->count(), 1);
        world.Type(res::kCaptureName, QStringLiteral("card"));
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY(world.File("Qulan.001") != cat);
        // The card is filed in "cat" after its existing card "old".
        QCOMPARE(world.store.Cards().At(1).name, std::string("card"));
    }

    // Another program deletes the category the window files into: the title says so, and the first 加入 only
    // says it, keeping the typed card; the next one files it where the window now points.
    void categoryDeletedElsewhere_isSaid_andTheTypedCardKept() {
        World world(0);
        // Tracking starts before the outside change, so TakeInChangesOnDisk can see the category
        // vanish.
        world.store.TrackChangesOnDisk();
        QVERIFY(world.window->windowTitle().contains(QStringLiteral("cat")));
        world.Type(res::kCaptureName, QStringLiteral("card"));
        // TrashCategory is called straight on the RecycleBin, as another program would do, not
        // through the store.
        QVERIFY(!RecycleBin(world.store.CategoryFolder()).TrashCategory(world.store.CategoryFolder() / "Qulan.001", 0));
        world.store.TakeInChangesOnDisk();
        // QTRY_VERIFY waits until the title reports the deletion.
        QTRY_VERIFY(world.window->windowTitle().contains(QStringLiteral("已被别的程序删除")));
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY2(world.prompter.notices[0].find("“cat”已经被别的程序删除") != std::string::npos,
                 world.prompter.notices[0].c_str());
        // The first Add only reports the deletion: "other" is untouched and the typed name stays.
        QCOMPARE(world.File("Qulan.002"), test::CategoryBytes("other", {}));
        QCOMPARE(world.Field(res::kCaptureName), QStringLiteral("card"));
        QVERIFY(world.window->windowTitle().contains(QStringLiteral("other")));
        // By now the window points at "other", so the second Add files the card there as its first
        // card.
        world.Add();
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QCOMPARE(world.store.Cards().At(0).name, std::string("card"));
    }

    void placeOffEveryScreen_isBroughtBackBeforeUseAndBeforeItIsStored() {
        World world(0);
        world.window->reject();
        // This place lies off every screen.
        world.settings.cardCapture = {-4000, 9000, 300, 400};
        world.frame->Bar().SelectCardItem(0);
        world.frame->Command(CommandId::NewCard)->trigger();
        CaptureWindow* window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* capture = qobject_cast<CaptureWindow*>(top); capture && capture->isVisible()) {
                window = capture;
            }
        }
        QVERIFY(window);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // On opening, the window has been moved inside the primary screen's available area.
        QVERIFY(available.contains(window->geometry()));
        window->move(-4000, 9000);
        window->reject();
        // Moving it off the screen again and then rejecting it still stores a place inside the
        // available area.
        QVERIFY(available.contains(QPoint(world.settings.cardCapture.left, world.settings.cardCapture.top)));
        world.window = nullptr;

        // A place over the main window's menus (kept at another display scale, say) is left for one beside it.
        const QRect menus(world.frame->frameGeometry().topLeft(),
                          QPoint(world.frame->frameGeometry().right(),
                                 world.frame->ToolBar().geometry().bottom() + world.frame->geometry().top()));
        // The stored place lies 10 pixels into the menu band, and the window must open clear of
        // it.
        world.settings.cardCapture = {menus.left() + 10, menus.top(), 300, 400};
        world.frame->Command(CommandId::NewCard)->trigger();
        window = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* capture = qobject_cast<CaptureWindow*>(top); capture && capture->isVisible()) {
                window = capture;
            }
        }
        QVERIFY(window);
        QVERIFY(!window->frameGeometry().intersects(menus));
        window->reject();
    }

    void exit_closesTheCaptureWindowAndEndsTheProgram() {
        World world(0);
        QPointer<CaptureWindow> window = world.window;
        QVERIFY(window->isVisible());
        world.frame->Command(CommandId::Exit)->trigger();
        QVERIFY(!world.frame->isVisible());
        // The window is either deleted or hidden once exit runs.
        QVERIFY(window.isNull() || !window->isVisible());
        QVERIFY(!world.frame->Capture().IsOpen());
        world.window = nullptr;
    }

    // Typed and not added: every way out asks (add, give up, cancel) instead of dropping it.
    void exitWithTypedText_asksToAddGiveUpOrStay() {
        const struct {
            SaveAnswer answer;
            bool programEnds;
            bool added;
        } cases[] = {{SaveAnswer::Cancel, false, false}, {SaveAnswer::No, true, false}, {SaveAnswer::Yes, true, true}};
        for (const auto& c : cases) {
            World world(0);
            QPointer<CaptureWindow> window = world.window;
            world.Type(res::kCaptureName, QStringLiteral("typed"));
            world.Type(res::kCaptureSecond, QStringLiteral("text"));
            world.prompter.chooseAnswer = c.answer;
            world.frame->Command(CommandId::Exit)->trigger();
            QCOMPARE(world.prompter.shown.back(),
                     std::string("choose:加入(&A)/放弃(&D):快速收集窗口中的卡片“typed”还没有加入，现在加入吗？"));
            QCOMPARE(world.frame->ExitRequested(), c.programEnds);
            QCOMPARE(!window.isNull() && window->isVisible(), !c.programEnds);
            QCOMPARE(world.File("Qulan.001").find("typed") != std::string::npos, c.added);
            if (!c.programEnds) {
                QCOMPARE(world.Field(res::kCaptureName), QStringLiteral("typed"));
            } else {
                // The window is gone, so the pointer is cleared for World's destructor.
                world.window = nullptr;
            }
        }
    }

    // Without a place of its own it opens beside the main window, never over its tabs or menus; its title names
    // the category, or asks for one where the main window shows none.
    void firstOpening_besideTheMainWindow_andATitleThatNeverShowsEmptyQuotes() {
        World world(0, false);
        QVERIFY(world.window);
        auto* tabs = Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs);
        // The tab bar's rectangle is mapped to screen coordinates so it can be compared with the
        // window's frame.
        const QRect tabsOnScreen(tabs->mapToGlobal(QPoint()), tabs->size());
        QVERIFY(!world.window->frameGeometry().intersects(tabsOnScreen));
        QVERIFY(!world.window->frameGeometry().intersects(
            QRect(world.frame->menuBar()->mapToGlobal(QPoint()), world.frame->menuBar()->size())));
        tabs->setCurrentIndex(2);  // a library without categories
        QCOMPARE(world.window->windowTitle(), QStringLiteral("请先选择类别，再加入新知识卡片"));
        // The window must be wide enough to show its whole title.
        QVERIFY(world.window->width() > world.window->fontMetrics().horizontalAdvance(world.window->windowTitle()));
    }

    // Another category chosen here is a move of the main window's: a card changed there is asked about first,
    // and a save that fails keeps both windows on the old category with the text.
    void choosingAnotherCategory_asksAboutTheChangedCardFirst() {
        const struct {
            SaveAnswer answer;
            bool writable;
            // stored is the text of card "old" expected in Qulan.001 afterwards.
            const char* stays;  // the category both windows show afterwards
            const char* stored;
        } cases[] = {{SaveAnswer::Yes, true, "other", "edited"},
                     {SaveAnswer::No, true, "other", "text"},
                     {SaveAnswer::Yes, false, "cat", "text"}};
        for (const auto& c : cases) {
            World world(0);
            // Typing into the main view makes its card modified, which makes choosing a category
            // ask about saving.
            world.frame->View().setFocus();
            world.frame->View().selectAll();
            QTest::keyClicks(&world.frame->View(), QStringLiteral("edited"));
            QVERIFY(world.frame->View().Modified());
            if (!c.writable) {
                ::chmod((world.store.CategoryFolder() / "Qulan.001").c_str(), 0444);
            }
            world.prompter.saveAnswer = c.answer;
            auto* categories = Control<QComboBox>(*world.window, res::kCaptureCategories);
            categories->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, so the signal is emitted here as a user's
            // choice would emit it.
            emit categories->activated(1);
            QCOMPARE(world.prompter.shown.front(), std::string("save:资料卡片内容已经改变，是否存盘？"));
            // After a failed save, the combo box and the store's open category both fall back to
            // "cat".
            QCOMPARE(categories->currentText(), QString::fromUtf8(c.stays));
            QCOMPARE(world.store.Open().storedName, std::string(c.stays));
            QCOMPARE(world.File("Qulan.001"), test::CategoryBytes("cat", {{"old", c.stored, ""}}));
            if (!c.writable) {
                // The failed save keeps the edited text in the main view.
                QCOMPARE(world.frame->View().Text(), std::string("edited"));
            }
        }
    }

    void siteWithEmptyAddressAndDescription_isAdded() {
        World world(kWebLibrary);
        QCOMPARE(world.window->WindowKind(), CaptureWindow::Kind::Sites);
        QCOMPARE(world.window->windowTitle(), QStringLiteral("“sites”中加入新站点："));
        // Only a name is given. Address and description stay empty.
        world.Type(res::kCaptureName, QStringLiteral("青榆"));
        world.Add();
        QCOMPARE(world.File("Quweb.001"), test::CategoryBytes("sites", {{ToStoredText("青榆"), "", ""}}));
        // The view shows the name followed by empty brackets and two CRLFs.
        QCOMPARE(world.frame->View().Text(), ToStoredText("青榆  [  ]\r\n\r\n"));
        // The fields were cleared by the first add, so this add has no name and is refused.
        world.Add();
        QCOMPARE(world.prompter.notices, std::vector<std::string>{"卡片名不能为空！"});
    }

    void siteWindow_ignoresCategoryChoicesOfAnotherLibrary() {
        World world(kWebLibrary);
        // The main frame moves to library 0 while the window stays a site window.
        world.store.ChooseLibrary(0);
        const std::string before = world.store.Remembered(0).categoryName;
        // Choosing entry 0 from a site window must not change what library 0 or library 3
        // remembers.
        world.window->OnCategoryChosen(0);
        QCOMPARE(world.store.Remembered(0).categoryName, before);
        QCOMPARE(world.store.Remembered(3).categoryName, std::string("sites"));
    }

    void shrinkAndRestore_keepTheMainWindowHiddenAndReturnShowsIt() {
        World world(0);
        world.window->move(400, 300);
        QPoint restoredAt;
        int mark = 0;
        bool stayedThroughAClickElsewhere = false;
        // RestoreWindowRunner is replaced so the test can see the restore dialog's place and its
        // "mark" property, and can check that the capture window is hidden while the dialog runs.
        CaptureWindow::RestoreWindowRunner() = [&](QDialog& restore) {
            restoredAt = restore.pos();
            mark = restore.property("mark").toInt();
            QVERIFY(!world.window->isVisible());
            // The user works in another window meanwhile: the restore button stays.
            QTimer::singleShot(0, [&] {
                QWidget elsewhere;
                elsewhere.show();
                QTest::mouseClick(&elsewhere, Qt::LeftButton);
                stayedThroughAClickElsewhere = restore.isVisible();
                QTest::mouseClick(Control<QPushButton>(restore, res::kCaptureRestore), Qt::LeftButton);
            });
            restore.exec();
        };
        world.window->Shrink();
        // The runner is set back to plain exec so later tests see the normal behavior.
        CaptureWindow::RestoreWindowRunner() = [](QDialog& dialog) { dialog.exec(); };
        // The restore dialog opens at the stored place (50, 60), not where the window was moved
        // to.
        QCOMPARE(restoredAt, QPoint(50, 60));
        QCOMPARE(mark, 1);
        QVERIFY(stayedThroughAClickElsewhere);
        QVERIFY(world.window->isVisible());
        QVERIFY(!world.frame->isVisible());
        // After the restore the main frame stays hidden and the window reports it as not shown.
        QVERIFY(!world.window->MainShown());

        const int left = world.window->frameGeometry().left();
        // Closing shows the main frame again and stores the window's left edge. The window is then
        // deleted later, which QTRY_VERIFY waits for.
        world.window->close();
        QVERIFY(world.frame->isVisible());
        QVERIFY(!world.frame->Capture().IsOpen());
        QCOMPARE(world.settings.cardCapture.left, left);
        QTRY_VERIFY(world.window.isNull());
    }

    void doubleClick_clearsTheFields() {
        World world(0);
        world.Type(res::kCaptureName, QStringLiteral("x"));
        // A double click at (2, 2) lands on the window itself, not on a field, and clears the
        // typed name.
        QTest::mouseDClick(world.window, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(world.Field(res::kCaptureName), QString());
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::CaptureWindowTest)
#include "capture_window_test.moc"
