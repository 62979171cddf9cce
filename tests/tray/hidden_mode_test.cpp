/*
 * Tests how the hidden (tray) mode hides the main frame, what it does with an unsaved card edit on
 * the way, and how it comes back. ShownArea is a fake status area that records whether the icon is
 * up and its tip. TrayWorld opens a seeded store with a HiddenMode on top, so each case starts
 * from fresh files and a fresh tray. The last case builds the whole application instead, to show
 * that the event loop outlives the viewer while the frame is hidden.
 */
#include "tray/hidden_mode.h"

#include <sys/stat.h>

#include <QMenu>
#include <QtTest>

#include "reading/card_viewer_control.h"
#include "res/menus.h"
#include "shell/quillet_app.h"
#include "store/codec.h"
#include "support/test_world.h"

namespace quillet {
namespace {

// A status area that shows whatever it is given.
struct ShownArea final : StatusArea {
    bool Available() const override { return available; }
    // Records the tip as well, so a test can read the text the tray gave its icon.
    bool Add(const TrayIconData& data) override {
        shown = true;
        tip = data.tip;
        return true;
    }
    bool Delete(const TrayIconData&) override {
        shown = false;
        return true;
    }
    bool Modify(const TrayIconData&) override { return true; }
    // Cleared by a test to act as a desktop with no status area at all.
    bool available = true;
    bool shown = false;
    std::string tip;
};

}  // namespace

class HiddenModeTest final : public QObject {
    Q_OBJECT

private:
    struct TrayWorld : World {
        // The tray talks to the area until it goes, and the area is destroyed before the frame.
        ~TrayWorld() { delete tray; }
        // Start(0) leaves the frame visible with no icon up; later steps hide it through the
        // frame's HideToTray command.
        void OpenWithTray(int library, const std::string& category) {
            Open(library, category);
            tray = new HiddenMode(*frame, prompter, area);
            tray->Start(0);
        }
        ShownArea area;
        HiddenMode* tray = nullptr;
    };

    // The program's single-instance lock lives in the runtime folder: one of our own, so that tests running side
    // by side never find each other's program running.
    test::TestFolder m_runtime;

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.Path().string())); }

    // Each row is one place the selection can be when the user hides with a modified editor.
    // "asked" is whether the save prompt appeared, storedSecond is the second card as it should be
    // on disk (null means disk is not checked), and markAfter is the editor's modified mark after
    // hiding.
    void hideToTray_asksAndSavesByTheRules() {
        enum class Select { Nothing, Category, Card };
        const struct {
            const char* what;
            int library;
            Select select;
            SaveAnswer answer;
            bool asked;
            const char* storedSecond;  // the second card's content on disk afterwards
            bool markAfter;
        } cases[] = {
            {"web library", 3, Select::Card, SaveAnswer::Yes, false, nullptr, true},
            {"nothing selected", 0, Select::Nothing, SaveAnswer::Yes, false, "第二张", false},
            {"category node", 0, Select::Category, SaveAnswer::Yes, false, "第二张", false},
            {"card, Yes", 0, Select::Card, SaveAnswer::Yes, true, "改过的", false},
            {"card, No", 0, Select::Card, SaveAnswer::No, true, "第二张", true},
        };
        // A new TrayWorld for every row, so one row's save can't show up in the next row's file.
        for (const auto& c : cases) {
            TrayWorld world;
            world.Seed(
                "Qulan.001", ToStoredText("甲"),
                {{ToStoredText("一"), ToStoredText("第一张"), ""}, {ToStoredText("二"), ToStoredText("第二张"), ""}});
            world.Seed("Quweb.001", ToStoredText("站"), {{"s", "about", "http://s.example"}});
            world.OpenWithTray(c.library, ToStoredText("甲"));
            // The web library row opens library 3 and selects card 0, the single card seeded under
            // Quweb.001.
            if (c.library == 3) {
                world.frame->Bar().SelectCardItem(0);
            } else if (c.select == Select::Card) {
                world.frame->Bar().SelectCardItem(1);
            } else if (c.select == Select::Category) {
                world.frame->Bar().SelectCategoryNode();
            } else {
                world.Tree().setCurrentIndex({});
            }
            // The edit and the mark are made after the selection, so that changing the selection
            // doesn't save or clear them first.
            world.frame->View().setPlainText(QStringLiteral("改过的"));
            world.frame->View().SetModified(true);
            world.prompter.saveAnswer = c.answer;
            // Clears prompts left over from opening, so the count below covers only the hide.
            world.prompter.shown.clear();

            world.frame->Command(CommandId::HideToTray)->trigger();
            // Whatever the answer, and whether or not the save ran, the program still ends up
            // hidden with the icon shown.
            QVERIFY2(world.tray->Mode() == ProgramMode::Hidden, c.what);
            QVERIFY2(!world.frame->isVisible(), c.what);
            QVERIFY2(world.area.shown, c.what);
            QCOMPARE(world.prompter.shown.size(), std::size_t{c.asked ? 1u : 0u});
            QCOMPARE(world.frame->View().Modified(), c.markAfter);
            if (c.storedSecond) {
                // The whole file is compared byte for byte, so the first card must also be
                // rewritten unchanged.
                QCOMPARE(
                    test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                    test::CategoryBytes(ToStoredText("甲"), {{ToStoredText("一"), ToStoredText("第一张"), ""},
                                                             {ToStoredText("二"), ToStoredText(c.storedSecond), ""}}));
            }
        }
    }

    // When the save fails, hiding is called off: the frame stays up in entry mode, no icon appears
    // and the edited text stays with its mark.
    void failedSave_keepsEntryModeAndTheMark() {
        TrayWorld world;
        world.Seed("Qulan.001", "alpha", {{"one", "first", ""}, {"two", "second", ""}});
        world.OpenWithTray(0, "alpha");
        world.frame->Bar().SelectCardItem(1);
        world.frame->View().setPlainText(QStringLiteral("unsaved"));
        world.frame->View().SetModified(true);
        // The file is made read-only so the save after "Yes" fails. Its mode is set back before
        // any check, so a failing check can't leave a file the test folder cannot clean up.
        const std::filesystem::path file = world.store.CategoryFolder() / "Qulan.001";
        ::chmod(file.c_str(), 0444);
        world.prompter.saveAnswer = SaveAnswer::Yes;
        world.frame->Command(CommandId::HideToTray)->trigger();
        ::chmod(file.c_str(), 0644);
        QVERIFY(world.tray->Mode() == ProgramMode::Entry);
        QVERIFY(world.frame->isVisible());
        QVERIFY(!world.area.shown);
        QVERIFY(world.frame->View().Modified());
        QCOMPARE(world.frame->View().Text(), std::string("unsaved"));
        // Exactly one notice is expected, and it must name the file that couldn't be written.
        QVERIFY2(world.prompter.notices.size() == 1 && world.prompter.notices[0].find("Qulan.001") != std::string::npos,
                 "the failure is told with the file");
    }

    void trayIcon_doubleClickComesBackAndTheMenuCarriesItsEightPositions() {
        TrayWorld world;
        world.Seed("Qulan.001", "alpha", {{"one", "first", ""}});
        world.OpenWithTray(0, "alpha");
        QVERIFY(!world.area.shown);
        // The tip is set when the tray starts, while the icon is still down.
        QCOMPARE(world.area.tip, std::string("青榆资料夹－隐藏模式"));
        world.frame->Command(CommandId::HideToTray)->trigger();
        QVERIFY(world.area.shown);

        // A right release opens the tray menu. QTRY_VERIFY keeps processing events until the popup
        // becomes visible.
        world.tray->OnNotification(res::kTrayIconId, TrayMouse::RightRelease);
        QMenu* menu = world.tray->Menu();
        QTRY_VERIFY(menu->isVisible());
        const QList<QAction*> entries = menu->actions();
        // The menu is checked position by position against res::TrayMenu(): a CommandId::None
        // entry becomes a separator, and every other entry keeps its text.
        QCOMPARE(entries.size(), 8);
        QCOMPARE(menu->defaultAction(), entries[0]);
        const res::Menu& tray = res::TrayMenu();
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(entries[i]->isSeparator(), tray.items[i].id == CommandId::None);
            if (!entries[i]->isSeparator()) {
                QCOMPARE(entries[i]->text().toStdString(), std::string(tray.items[i].text));
            }
        }
        QVERIFY(entries[0]->isEnabled());
        QVERIFY2(!entries[1]->isEnabled() && !entries[4]->isEnabled(), "reading mode and statistics come later");
        QVERIFY(entries[3]->isEnabled() && entries[6]->isEnabled() && entries[7]->isEnabled());
        menu->hide();

        // A left release alone is ignored. Only the double click brings the frame back and takes
        // the icon down.
        world.tray->OnNotification(res::kTrayIconId, TrayMouse::LeftRelease);
        QVERIFY2(!world.frame->isVisible(), "a single click does nothing on this status area");
        world.tray->OnNotification(res::kTrayIconId, TrayMouse::LeftDoubleClick);
        QVERIFY(world.frame->isVisible());
        QVERIFY(!world.area.shown);
        QVERIFY(world.tray->Mode() == ProgramMode::Entry);

        // Exit from the tray menu while hidden ends the program.
        world.frame->Command(CommandId::HideToTray)->trigger();
        // The entries collected above are used again, so the tray keeps the same menu when it is
        // shown a second time.
        entries[7]->trigger();
        QVERIFY(world.frame->ExitRequested());
    }

    // Start(2) begins hidden. When the area says no status area is available, the frame is
    // minimized instead and the user gets one notice. A later hide through the command minimizes
    // again without a second notice.
    void startModeHidden_leavesOnlyTheIcon_orMinimizesWithoutAStatusArea() {
        TrayWorld world;
        world.Open(1, "");
        world.tray = new HiddenMode(*world.frame, world.prompter, world.area);
        world.tray->Start(2);
        QVERIFY(!world.frame->isVisible());
        QVERIFY(world.area.shown);

        TrayWorld bare;
        bare.area.available = false;
        bare.Open(1, "");
        bare.tray = new HiddenMode(*bare.frame, bare.prompter, bare.area);
        bare.tray->Start(2);
        QVERIFY(bare.frame->isMinimized());
        QVERIFY(!bare.area.shown);
        QCOMPARE(bare.prompter.notices.size(), std::size_t{1});
        bare.tray->EnterEntryMode();
        bare.frame->Command(CommandId::HideToTray)->trigger();
        QVERIFY(bare.frame->isMinimized());
        QCOMPARE(bare.prompter.notices.size(), std::size_t{1});
    }

    // The real program object: with the frame in the tray, closing the viewer (its last window) ends nothing.
    void closingTheViewerWithTheFrameHidden_keepsTheProgramRunning() {
        // Its own home folder and profile, so this run of the whole application touches no real
        // settings.
        test::TestFolder home;
        test::ScriptedPrompter prompter;
        QSettings profile(QString::fromStdString((home / "profile.ini").string()), QSettings::IniFormat);
        CQuilletApp app(home.Path(), prompter, profile);
        QVERIFY(app.InitInstance({QStringLiteral("quillet"), QStringLiteral("-Embedding")}));
        ShownArea area;
        // The tray is attached after InitInstance, to the frame the application built.
        auto* tray = new HiddenMode(*app.Frame(), prompter, area);
        CardViewerControl* viewer = InstallCardViewer(*app.Frame(), app.Store(), app.Settings());
        app.Frame()->Command(CommandId::ViewCard)->trigger();
        QVERIFY(viewer->IsOpen());
        app.Frame()->Command(CommandId::HideToTray)->trigger();
        QVERIFY(tray->Mode() == ProgramMode::Hidden);
        // Both timers fire inside the loop below. The viewer is closed first, and the second timer
        // ends the loop with 7. exec returning 7 shows that closing the viewer didn't end the loop
        // sooner.
        QTimer::singleShot(0, [viewer] { viewer->Viewer()->accept(); });
        QTimer::singleShot(300, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 7);
        QVERIFY(!viewer->IsOpen());
        // The frame is closed before ExitInstance, the same order the application uses at
        // shutdown.
        app.Frame()->close();
        app.ExitInstance();
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::HiddenModeTest)
#include "hidden_mode_test.moc"
