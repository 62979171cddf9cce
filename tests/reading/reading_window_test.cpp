/*
 * Drives the reading window through the whole program. Most cases seed a temporary world of
 * libraries and categories and install the card viewer, the tray's hidden mode and reading mode on
 * the entry frame. They then trigger frame commands and check the frame, the reading window's
 * tabs, tree, category list and search box, the viewer's text and what the store wrote to disk.
 * Two cases build a whole CQuilletApp instead, to check what a start in reading mode shows and
 * what it leaves in the settings. Modal dialogs are answered from zero-delay timers queued just
 * before the action that opens them.
 */
#include "reading/reading_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>

#include "reading/card_viewer_control.h"
#include "reading/reading_mode.h"
#include "reading/search_dialog.h"
#include "shell/data_folder_watcher.h"
#include "shell/quillet_app.h"
#include "store/card_text.h"
#include "store/codec.h"
#include "store/search_results.h"
#include "support/test_world.h"
#include "tray/hidden_mode.h"
#include "ui/text_drag_edit.h"

namespace quillet {
namespace {

// Status area that records whether a tray icon is on show. Add sets shown and always succeeds,
// Delete clears it, and Modify succeeds without change. Setting available to false makes the
// program see no status area.
struct ShownArea final : StatusArea {
    bool Available() const override { return available; }
    bool available = true;
    bool Add(const TrayIconData&) override { return shown = true; }
    bool Delete(const TrayIconData&) override {
        shown = false;
        return true;
    }
    bool Modify(const TrayIconData&) override { return true; }
    bool shown = false;
};

}  // namespace

class ReadingWindowTest final : public QObject {
    Q_OBJECT

private:
    // Entry mode with the tray, the viewer and reading mode installed, over two text categories and a web one.
    struct ReadingWorld : World {
        // Seeds the two categories Qulan.001 and Qulan.002, the first with three cards whose third
        // is stored as plain "3". It also seeds Quweb.001 with two sites; the second has empty
        // content and an address the program refuses to visit.
        ReadingWorld() {
            Seed("Qulan.001", ToStoredText("算法"),
                 {{"one", ToStoredText("第一张"), ""}, {"two", ToStoredText("第二张"), ""}, {"three", "3", ""}});
            Seed("Qulan.002", ToStoredText("网络"), {});
            Seed("Quweb.001", ToStoredText("站点"),
                 {{"deb", ToStoredText("发行版"), "https://www.debian.org/"}, {"odd", "", "gopher://x.example/"}});
        }
        // Reverse order of Install: reading mode, which was built over the tray, is deleted first.
        ~ReadingWorld() {
            delete reading;
            delete tray;
        }
        // Opens the library and category in entry mode, then installs viewer, hidden mode and
        // reading mode in that order, each taking the one before. The tray is started with 0,
        // whereas the app-level cases pass 1 for a start in reading mode.
        void Install(int library, const std::string& category) {
            Open(library, category);
            viewer = InstallCardViewer(*frame, store, settings);
            tray = new HiddenMode(*frame, prompter, area);
            tray->Start(0);
            reading = InstallReadingMode(*frame, store, prompter, *viewer, *tray);
        }
        // Every command runs through the frame's action for it, the same path the program's own
        // controls take.
        void Run(CommandId id) { frame->Command(id)->trigger(); }
        ReadingWindow& Window() { return *reading->Window(); }
        QTreeView& ReadingTree() { return Window().Tree(); }
        QTabBar& Tabs() { return *Control<QTabBar>(Window().Body(), res::kReadingTabs); }
        QComboBox& ReadingCategories() { return *Control<QComboBox>(Window().Body(), res::kReadingCategories); }
        QLineEdit& SearchText() { return *Control<QLineEdit>(Window().Body(), res::kReadingSearchText); }
        // The category node is row 0 at the top of the reading tree; cards are its children.
        QModelIndex ReadingRoot() { return ReadingTree().model()->index(0, 0); }
        QModelIndex ReadingCard(int row) { return ReadingTree().model()->index(row, 0, ReadingRoot()); }
        QString SelectedText() { return ReadingTree().currentIndex().data().toString(); }
        QString ViewerText() { return viewer->Viewer()->TextBox().Text(); }
        // The results file lives in the store's current category folder, so it follows whichever
        // library is chosen.
        std::filesystem::path ResultsFile() { return store.CategoryFolder() / kSearchResultsFileName; }
        // Writes the file the search tab loads. SaveSearchResults signals success with a false
        // result, hence the negated check.
        void SaveResults(const std::string& text, const std::vector<CardRecord>& hits) {
            CardTable results;
            for (const CardRecord& hit : hits) {
                results.Append(hit);
            }
            QVERIFY(!SaveSearchResults(ResultsFile(), text, results));
        }

        ShownArea area;
        CardViewerControl* viewer = nullptr;
        HiddenMode* tray = nullptr;
        ReadingMode* reading = nullptr;
    };

    // Turns stored text into what a text box shows: converted with ToUtf8, then each CRLF reduced
    // to LF.
    static QString Shown(const std::string& stored) {
        return QString::fromStdString(ToUtf8(stored)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }

    // The program's single-instance lock lives in the runtime folder: one of our own, so that tests running side
    // by side never find each other's program running.
    test::TestFolder m_runtime;

private slots:
    // Started in reading mode, entry mode comes back with the data bar as wide as the user left it, and that
    // width is what the settings keep; also when it comes back minimised, hiding without a status area.
    void startInReadingMode_keepsTheDataBarWidth() {
        // Once with a status area, leaving to entry mode, and once without, leaving to the tray.
        // In the second run the frame must come back minimised, with a notice.
        for (const bool statusArea : {true, false}) {
            test::TestFolder home;
            AppSettings saved;
            saved.startMode = 1;
            saved.dataBarWidth = 282;
            // Written before the app starts: start in reading mode, data bar 282 wide.
            QVERIFY(!SaveSettingsFile(home / "Quillet.tmp", saved, CardStore{}));
            QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
            test::ScriptedPrompter prompter;
            CQuilletApp app(home.Path(), prompter, profile);
            QVERIFY(app.InitInstance({QStringLiteral("quillet"), QStringLiteral("-Embedding")}));
            ShownArea area;
            area.available = statusArea;
            CardViewerControl* viewer = InstallCardViewer(*app.Frame(), app.Store(), app.Settings());
            auto* tray = new HiddenMode(*app.Frame(), prompter, area);
            // Started with 1 to match startMode 1, the reading-mode start.
            tray->Start(1);
            ReadingMode* reading = InstallReadingMode(*app.Frame(), app.Store(), prompter, *viewer, *tray);
            reading->Enter();
            // Laid out while hidden, as a window manager or a change of screens does.
            app.Frame()->Bar().resize(190, 300);
            // Resizing the hidden bar to 190 must leave the saved 282 untouched.
            QCOMPARE(app.Settings().dataBarWidth, 282);
            app.Frame()->Command(statusArea ? CommandId::LeaveForEntryMode : CommandId::LeaveForTray)->trigger();
            QVERIFY(app.Frame()->isVisible());
            QCOMPARE(app.Frame()->isMinimized(), !statusArea);
            if (!statusArea) {
                QVERIFY(prompter.notices.back().find("窗口改为最小化") != std::string::npos);
                app.Frame()->showNormal();
            }
            // QTRY waits for the bar to be laid out again at 282. The second check, after 50 ms,
            // catches any later layout that shrinks it back.
            QTRY_COMPARE(app.Frame()->Bar().width(), 282);
            QTest::qWait(50);
            QCOMPARE(app.Frame()->Bar().width(), 282);
            QCOMPARE(app.Settings().dataBarWidth, 282);
            // Torn down in reverse: reading mode before the tray it was given, then the frame,
            // then the app.
            delete reading;
            delete tray;
            app.Frame()->close();
            app.ExitInstance();
        }
    }

    // In a first run (no settings file) reading mode shows what entry mode has open, and entry mode finds it
    // again: nothing jumps to another category.
    void firstRun_readingModeKeepsTheCategoryAndCardOfEntryMode() {
        ReadingWorld world;
        world.Seed("Qulan.003", ToStoredText("工具"), {{"grep", "-F", ""}});
        // Marks the run as a first run, with nothing remembered from an earlier session.
        world.settings.noSavedState = true;
        world.Install(0, {});
        QCOMPARE(world.Categories().currentText(), QStringLiteral("工具"));  // nothing remembered: the last one
        // setCurrentIndex does not emit activated, so each switch emits it by hand as a user's
        // choice would: first to category 0, then to category 2, the seeded third one.
        world.Categories().setCurrentIndex(0);
        emit world.Categories().activated(0);
        world.Categories().setCurrentIndex(2);
        emit world.Categories().activated(2);
        world.Click(world.Card(0));
        world.Run(CommandId::ReadingMode);
        QCOMPARE(world.ReadingCategories().currentText(), QStringLiteral("工具"));
        QCOMPARE(world.SelectedText(), QStringLiteral("grep"));
        world.Run(CommandId::LeaveForEntryMode);
        QCOMPARE(world.Categories().currentText(), QStringLiteral("工具"));
        QCOMPARE(world.Tree().currentIndex().data().toString(), QStringLiteral("grep"));
    }

    // Qt runs initTestCase once before the first case, so every CQuilletApp built later finds its
    // lock in m_runtime.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.Path().string())); }

    void switchFromEntryMode_asksAboutAChangedCard_thenHidesTheFrame() {
        // Each row gives the library, whether a card or the category node is selected, the answer
        // to the save question, whether the question is expected, and what card 1 must hold on
        // disk afterwards.
        const struct {
            const char* what;
            int library;
            bool selectCard;
            SaveAnswer answer;
            bool asked;
            const char* storedSecond;
        } cases[] = {
            {"card, Yes", 0, true, SaveAnswer::Yes, true, "改过的"},
            {"card, No", 0, true, SaveAnswer::No, true, "第二张"},
            {"category node", 0, false, SaveAnswer::Yes, false, "第二张"},
        };
        for (const auto& c : cases) {
            ReadingWorld world;
            world.Install(c.library, ToStoredText("算法"));
            if (c.selectCard) {
                // Card 1 is the second card, so Yes writes the edit over its content. With the
                // category node selected there is no card to save and no question.
                world.frame->Bar().SelectCardItem(1);
            } else {
                world.frame->Bar().SelectCategoryNode();
            }
            // Edited and marked modified, so switching modes has to settle the change before
            // leaving entry mode.
            world.frame->View().SetText(ToStoredText("改过的"));
            world.frame->View().SetModified(true);
            world.prompter.saveAnswer = c.answer;
            world.Run(CommandId::ReadingMode);

            QCOMPARE(!world.prompter.shown.empty(), c.asked);
            // A separate store reopens the category file from disk, so the check sees what was
            // written rather than what the world's store holds.
            CardStore check(world.home.Path());
            check.ChooseLibrary(0);
            QVERIFY(!check.OpenCategoryFile(check.CategoryFolder() / "Qulan.001", HeaderCheck::Check));
            QVERIFY2(check.Cards().At(1).content == ToStoredText(c.storedSecond), c.what);
            QVERIFY2(world.reading->Window() && world.Window().isVisible(), c.what);
            QVERIFY2(!world.frame->isVisible(), c.what);
            QVERIFY2(world.tray->Mode() == ProgramMode::Reading, c.what);
            QVERIFY2(!world.frame->View().Modified(), "nothing unsaved is left behind for the reload");
            QVERIFY(world.Window().IsTucked());
            QVERIFY(world.Window().windowFlags() & Qt::WindowStaysOnTopHint);
            QVERIFY(world.Window().windowTitle().startsWith(QStringLiteral("青榆资料夹－阅读模式")));
        }
    }

    void opening_showsTheRememberedCard_andEntryModeFindsWhatWasChosenHere() {
        ReadingWorld world;
        world.Install(0, ToStoredText("算法"));
        // The remembered card of library 0 is the one reading mode selects when it opens.
        world.store.RememberCard(0, "two");
        world.Run(CommandId::ReadingMode);
        // Five tabs, the last for search results. Opening on tab 0, a library tab, leaves the
        // search text hidden.
        QCOMPARE(world.Tabs().count(), 5);
        QCOMPARE(world.Tabs().tabText(4), QStringLiteral("资料搜索"));
        QCOMPARE(world.Tabs().currentIndex(), 0);
        QCOMPARE(world.ReadingCategories().currentText(), QStringLiteral("算法"));
        QCOMPARE(world.SelectedText(), QStringLiteral("two"));
        QVERIFY(world.SearchText().isHidden());

        // Another category and card here; entry mode comes back to them.
        world.ReadingCategories().setCurrentIndex(1);
        emit world.ReadingCategories().activated(1);
        // Category 1 was seeded empty, so its node has no children.
        QCOMPARE(world.ReadingTree().model()->rowCount(world.ReadingRoot()), 0);
        world.ReadingCategories().setCurrentIndex(0);
        emit world.ReadingCategories().activated(0);
        // Row 2 is card three, whose content is "3"; leaving must carry both category and card
        // back to entry mode.
        world.ReadingTree().setCurrentIndex(world.ReadingCard(2));
        world.Run(CommandId::LeaveForEntryMode);
        QVERIFY(world.frame->isVisible());
        QVERIFY(world.tray->Mode() == ProgramMode::Entry);
        QCOMPARE(world.Categories().currentText(), QStringLiteral("算法"));
        QCOMPARE(world.Tree().currentIndex().data().toString(), QStringLiteral("three"));
        QCOMPARE(world.frame->View().Text(), "3");
    }

    // A card the tool files while the reading window is out shows there within a second, the selection kept.
    void othersWrites_showInTheReadingWindow() {
        ReadingWorld world;
        world.Install(0, ToStoredText("算法"));
        world.store.RememberCard(0, "two");
        world.Run(CommandId::ReadingMode);
        // The watcher notices files written by other stores. It must live through the whole wait
        // below.
        const DataFolderWatcher watcher(world.store);
        CardStore tool(world.home.Path());
        bool nameTaken = false;
        // A second CardStore over the same home appends card four straight to the file on disk,
        // outside the world's store.
        QVERIFY(!tool.AppendCard(world.store.CategoryFolder() / "Qulan.001", {"four", "4", ""}, nameTaken));
        // Waits up to 1.5 seconds for the tree to show four cards.
        QTRY_COMPARE_WITH_TIMEOUT(world.ReadingTree().model()->rowCount(world.ReadingRoot()), 4, 1500);
        QCOMPARE(world.SelectedText(), QStringLiteral("two"));
    }

    void previousAndNext_moveAmongSiblingsOnly() {
        ReadingWorld world;
        world.Install(0, ToStoredText("算法"));
        world.Run(CommandId::ReadingMode);
        const struct {
            int from;  // -1: the category node
            CommandId command;
            QString after;
        } cases[] = {
            {-1, CommandId::ReadingNextCard, QStringLiteral("算法")},
            {0, CommandId::ReadingPreviousCard, QStringLiteral("one")},
            {0, CommandId::ReadingNextCard, QStringLiteral("two")},
            {2, CommandId::ReadingNextCard, QStringLiteral("three")},
            {2, CommandId::ReadingPreviousCard, QStringLiteral("two")},
        };
        for (const auto& c : cases) {
            // Previous on the first card stays put, and next on the last stays put. Next from the
            // category node does not step into its cards.
            world.ReadingTree().setCurrentIndex(c.from < 0 ? world.ReadingRoot() : world.ReadingCard(c.from));
            world.Run(c.command);
            QCOMPARE(world.SelectedText(), c.after);
        }
    }

    void theViewer_followsCardsSummariesAndSites() {
        ReadingWorld world;
        world.Install(0, ToStoredText("算法"));
        world.Run(CommandId::ReadingMode);
        // A site selected with the viewer closed is the one a visit opens (this address is refused, by name).
        world.Tabs().setCurrentIndex(3);
        world.ReadingCategories().setCurrentIndex(0);
        emit world.ReadingCategories().activated(0);
        world.ReadingTree().setCurrentIndex(world.ReadingCard(1));
        // Card 1 of the web category is the second site, whose address the notice names.
        world.Run(CommandId::VisitSite);
        QCOMPARE(world.prompter.notices.back(), "只能打开网页或电子邮件地址，不能打开：gopher://x.example/");
        world.Tabs().setCurrentIndex(0);
        world.ReadingTree().setCurrentIndex(world.ReadingCard(0));
        // Where a small viewer fits beside the panel on the test screen.
        world.settings.cardViewer = {254, 0, 300, 300};
        world.Run(CommandId::ViewCard);
        QVERIFY(world.viewer->IsOpen());
        QVERIFY(world.frame->Command(CommandId::ViewCard)->isChecked());
        QCOMPARE(world.ViewerText(), QStringLiteral("第一张"));
        QVERIFY2(!world.viewer->Viewer()->frameGeometry().intersects(world.Window().DockedGeometry()),
                 "the viewer opens beside the panel");

        world.ReadingTree().setCurrentIndex(world.ReadingCard(1));
        QCOMPARE(world.ViewerText(), QStringLiteral("第二张"));
        world.ReadingTree().setCurrentIndex(world.ReadingRoot());
        // On the category node the viewer shows CategorySummary for library 0, this category and
        // its 3 cards, with line breaks as a text box shows them.
        QCOMPARE(world.ViewerText(), Shown(CategorySummary(0, ToStoredText("算法"), 3)));

        // The web library: the viewer turns to sites without reopening, and the site's address can be visited.
        world.Tabs().setCurrentIndex(3);
        // Switching to tab 3, the web library, turns the open viewer to site mode.
        QCOMPARE(world.viewer->Viewer()->ViewerMode(), int(CCardViewer::kSite));
        world.ReadingCategories().setCurrentIndex(0);
        emit world.ReadingCategories().activated(0);
        world.ReadingTree().setCurrentIndex(world.ReadingCard(0));
        // A site is shown as name, address in brackets, a blank line, then its content.
        QCOMPARE(world.ViewerText(), QStringLiteral("deb  [ https://www.debian.org/ ]\n\n发行版"));
        // PaneInUse is the pane reading mode selects into. Its shown card is an index into a
        // table, which must exist before the address can be read.
        const CardPane::SelectedRecord site = world.frame->PaneInUse().ShownCard();
        QVERIFY(site.table);
        QCOMPARE(site.table->At(site.index).address, "https://www.debian.org/");

        // A double click on a card while the viewer is open closes it.
        emit world.ReadingTree().doubleClicked(world.ReadingCard(0));
        QVERIFY(!world.viewer->IsOpen());
    }

    void searchTab_showsTheSavedResults_searchesAndSavesThemAgain() {
        ReadingWorld world;
        world.SaveResults(ToStoredText("命"), {{"hit", ToStoredText("命中"), "addr"}, {"hit", "other", "b"}});
        world.store.Forget(kSearchResultsLibrary);
        world.Install(0, ToStoredText("算法"));
        // Choosing the results library after Install makes reading mode open on the search tab,
        // index 4. The saved search text is shown and the category list hidden.
        world.store.ChooseLibrary(kSearchResultsLibrary);
        world.Run(CommandId::ReadingMode);
        QCOMPARE(world.Tabs().currentIndex(), 4);
        QCOMPARE(world.SearchText().text(), QStringLiteral("命"));
        QVERIFY(!world.SearchText().isHidden());
        QVERIFY(world.ReadingCategories().isHidden());
        QCOMPARE(world.ReadingTree().model()->rowCount(), 2);
        QCOMPARE(world.ReadingTree().model()->index(0, 0).data().toString(), QStringLiteral("hit"));

        // Two hits of one name: each is shown in the viewer and saved as text as itself.
        const std::filesystem::path exported = world.home / "hit.txt";
        // The chooser is replaced so SaveCardAsText writes to exported without a file dialog.
        world.frame->SetSaveFileChooser([&exported] {
            return CMainFrame::TextFileChoice{QString::fromStdString(exported.string()), true};
        });
        world.ReadingTree().setCurrentIndex(world.ReadingTree().model()->index(0, 0));
        world.Run(CommandId::ViewCard);
        QCOMPARE(world.ViewerText(), QStringLiteral("hit   addr \n\n命中"));
        // Where the text it was found for is, marked.
        const QList<QTextEdit::ExtraSelection> marks = world.viewer->Viewer()->TextBox().extraSelections();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].cursor.selectedText(), QStringLiteral("命"));
        world.Run(CommandId::SaveCardAsText);
        // Each export is compared with SearchHitText of that exact hit, so the two hits named hit
        // are told apart.
        QCOMPARE(test::ReadBytes(exported), SearchHitText({"hit", ToStoredText("命中"), "addr"}));
        world.ReadingTree().setCurrentIndex(world.ReadingTree().model()->index(1, 0));
        QCOMPARE(world.ViewerText(), QStringLiteral("hit   b \n\nother"));
        world.Run(CommandId::SaveCardAsText);
        QCOMPARE(test::ReadBytes(exported), SearchHitText({"hit", "other", "b"}));

        // An empty text is refused; a real one runs the search dialog and lists what it found.
        world.SearchText().clear();
        // With the text cleared, the search button only gives a notice.
        QTest::mouseClick(Control<QPushButton>(world.Window().Body(), res::kReadingSearchButton), Qt::LeftButton);
        QCOMPARE(world.prompter.notices.back(), "搜索字串不能为空！");
        world.SearchText().setText(QStringLiteral("t"));
        bool searched = false;
        // Queued before the click, this runs inside the dialog's modal loop. It presses the
        // kIdCancel button to start, waits for the progress group's title to show the finished
        // text, then presses it again to close. QVERIFY in a lambda only returns from the lambda,
        // so searched shows it ran to the end.
        QTimer::singleShot(0, [&searched] {
            auto* dialog = qobject_cast<SearchDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto* start = Control<QPushButton>(*dialog, res::kIdCancel);
            QTest::mouseClick(start, Qt::LeftButton);
            QTRY_COMPARE(Control<QGroupBox>(*dialog, res::kSearchProgressGroup)->title(),
                         QStringLiteral("已经查找完毕"));
            QTest::mouseClick(start, Qt::LeftButton);
            searched = true;
        });
        // The click returns only after the modal dialog closes.
        QTest::mouseClick(Control<QPushButton>(world.Window().Body(), res::kReadingSearchButton), Qt::LeftButton);
        QVERIFY(searched);
        QStringList names;
        for (int row = 0; row < world.ReadingTree().model()->rowCount(); ++row) {
            names << world.ReadingTree().model()->index(row, 0).data().toString();
        }
        // The tree now lists only the hits of the search for t.
        QCOMPARE(names, (QStringList{QStringLiteral("two"), QStringLiteral("three")}));

        // A search given up before it started leaves the list as it was, under the text it was found for.
        world.SearchText().setText(QStringLiteral("nothing like it"));
        // Escape gives the dialog up if it opens. The search text then reverts to t, the text the
        // listed results belong to.
        QTimer::singleShot(0, [] {
            if (auto* dialog = qobject_cast<SearchDialog*>(QApplication::activeModalWidget())) {
                QTest::keyClick(dialog, Qt::Key_Escape);
            }
        });
        // Return in the search box starts a search as the button does.
        QTest::keyClick(&world.SearchText(), Qt::Key_Return);
        QCOMPARE(world.SearchText().text(), QStringLiteral("t"));
        QCOMPARE(world.ReadingTree().model()->rowCount(), 2);

        // Leaving from the search tab: library 0 in entry mode, and the results kept for the next time.
        world.Run(CommandId::LeaveForEntryMode);
        QCOMPARE(world.store.Library(), 0);
        QVERIFY(!world.viewer->IsOpen());
        std::string text;
        CardTable saved;
        // LoadSearchResults, like SaveSearchResults, signals success with a false result.
        QVERIFY(!LoadSearchResults(world.ResultsFile(), text, saved));
        QCOMPARE(text, "t");
        QCOMPARE(saved.Size(), std::size_t{2});
        // QTRY because the bar's tab switches back to 0 after the leave has been handled.
        QTRY_COMPARE(world.frame->Bar().findChild<QTabBar*>()->currentIndex(), 0);
    }

    void theWaysOut_toTheTrayAndOutOfTheProgram() {
        {
            ReadingWorld world;
            world.Install(1, {});
            world.Run(CommandId::ReadingMode);
            world.Run(CommandId::ViewCard);
            // Docked left at offset 40, so the return from the tray can be checked for the same
            // edge and offset.
            world.Window().DockAt(Edge::Left, 40, QGuiApplication::primaryScreen()->availableGeometry(), false);
            world.Run(CommandId::LeaveForTray);
            // Going to the tray destroys the reading window and puts the icon up.
            QVERIFY(!world.reading->Window());
            QVERIFY(world.tray->Mode() == ProgramMode::Hidden);
            QVERIFY(world.area.shown);
            QVERIFY(!world.frame->isVisible());
            QVERIFY2(world.viewer->IsOpen(), "hiding to the tray leaves the viewer open");
            // And back in from the tray's menu, where the panel was left.
            world.Run(CommandId::TrayReadingMode);
            QVERIFY(world.reading->Window());
            QVERIFY(!world.area.shown);
            QVERIFY(world.Window().CurrentEdge() == Edge::Left);
            QCOMPARE(world.Window().CurrentDock().along, 40);
        }
        {
            ReadingWorld world;
            world.Install(1, {});
            world.Run(CommandId::ReadingMode);
            world.Run(CommandId::ViewCard);
            // The search tab's index equals kSearchResultsLibrary, so selecting it chooses that
            // library.
            world.Tabs().setCurrentIndex(kSearchResultsLibrary);
            world.Run(CommandId::LeaveAndExit);
            QVERIFY(!world.viewer->IsOpen());
            QVERIFY(world.frame->ExitRequested());
            QCOMPARE(world.store.Library(), kSearchResultsLibrary);  // for the next start in reading mode
        }
    }

    void rightClick_opensTheReadingPopupOfTheLibrary() {
        const struct {
            int library;
            std::string category;
            CommandId firstCommand;  // None: no menu, on the category node
            bool onRoot;
        } cases[] = {
            {0, ToStoredText("算法"), CommandId::ViewCard, false},
            {3, ToStoredText("站点"), CommandId::VisitSite, false},
            {0, ToStoredText("算法"), CommandId::None, true},
        };
        for (const auto& c : cases) {
            ReadingWorld world;
            // Library 3 is the web library, whose popup starts with VisitSite.
            world.Install(c.library, c.category);
            world.Run(CommandId::ReadingMode);
            // Docked at the top of a fixed 1280 by 800 area, so the tree is laid out before
            // visualRect is read.
            world.Window().DockAt(Edge::Top, 0, QRect(0, 0, 1280, 800), false);
            const QModelIndex item = c.onRoot ? world.ReadingRoot() : world.ReadingCard(0);
            // The signal is emitted at the centre of the item's rectangle, as the tree emits it on
            // a right click.
            emit world.ReadingTree().customContextMenuRequested(world.ReadingTree().visualRect(item).center());
            if (c.firstCommand == CommandId::None) {
                // On the category node, a short wait then no popup at all.
                QTest::qWait(50);
                QVERIFY(!QApplication::activePopupWidget());
                continue;
            }
            QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // Each menu action's data carries its CommandId. The first one tells which library's
            // popup opened.
            QCOMPARE(menu->actions().front()->data().toInt(), static_cast<int>(c.firstCommand));
            menu->close();
        }
    }

    void startingInReadingMode_neverShowsTheFrameBeforeTheUserLeaves() {
        test::TestFolder home;
        test::ScriptedPrompter prompter;
        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        {
            // Entry mode never starts on the search results.
            CQuilletApp entry(home.Path(), prompter, profile);
            entry.Store().ChooseLibrary(kSearchResultsLibrary);
            QVERIFY(entry.InitInstance({QStringLiteral("quillet"), QStringLiteral("-Embedding")}));
            // Choosing the results library before InitInstance still ends on library 0, with the
            // bar's first tab selected.
            QCOMPARE(entry.Store().Library(), 0);
            QCOMPARE(entry.Frame()->Bar().findChild<QTabBar*>()->currentIndex(), 0);
            entry.Frame()->close();
            entry.ExitInstance();
        }
        // Without the settings file the second app starts with defaults. startMode is then set
        // directly to 1 before InitInstance.
        std::filesystem::remove(home / "Quillet.tmp");
        CQuilletApp app(home.Path(), prompter, profile);
        app.Settings().startMode = 1;
        app.Store().ChooseLibrary(kSearchResultsLibrary);
        QVERIFY(app.InitInstance({QStringLiteral("quillet"), QStringLiteral("-Embedding")}));
        // With startMode 1 the frame stays hidden from InitInstance onwards.
        QVERIFY(!app.Frame()->isVisible());
        ShownArea area;
        auto* tray = new HiddenMode(*app.Frame(), prompter, area);
        CardViewerControl* viewer = InstallCardViewer(*app.Frame(), app.Store(), app.Settings());
        ReadingMode* reading = InstallReadingMode(*app.Frame(), app.Store(), prompter, *viewer, *tray);
        tray->Start(1);
        reading->Enter();
        QVERIFY(!app.Frame()->isVisible());
        QVERIFY(reading->Window()->isVisible());
        // Reading mode opens on the search tab, the library chosen before start.
        QCOMPARE(Control<QTabBar>(reading->Window()->Body(), res::kReadingTabs)->currentIndex(), kSearchResultsLibrary);
        // Both modes can be chosen as start modes now that the program carries them out.
        bool offered = false;
        // Answers the options dialog from inside its modal loop. It records whether both
        // start-mode radio buttons are enabled, then rejects the dialog.
        QTimer::singleShot(0, [&offered] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            offered = Control<QRadioButton>(*dialog, res::kOptionReadingMode)->isEnabled() &&
                      Control<QRadioButton>(*dialog, res::kOptionHiddenMode)->isEnabled();
            QMetaObject::invokeMethod(dialog, "reject");
        });
        app.Frame()->Command(CommandId::ReadingStartOptions)->trigger();
        QVERIFY(offered);
        // Only leaving for entry mode brings the frame up.
        app.Frame()->Command(CommandId::LeaveForEntryMode)->trigger();
        QVERIFY(app.Frame()->isVisible());
        app.Frame()->close();
        delete reading;
        delete tray;
        app.ExitInstance();
    }
};

}  // namespace quillet

// Creates the application and runs every private slot as a test, initTestCase first.
QTEST_MAIN(quillet::ReadingWindowTest)
#include "reading_window_test.moc"
