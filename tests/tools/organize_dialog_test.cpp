/*
 * Works the organize dialog, which moves cards between categories through a clipboard tree. Copy
 * fills the clipboard with the ticked source cards, all ticked, and the invert buttons flip ticks.
 * After switching the tool to another library tab and leaving with Escape, the main window shows
 * the tool's library and category, and later saves go only to that category. A cut without a paste
 * makes closing ask whether to put the cards back. A cut left by a session that was never closed
 * is offered back the next time the tool opens.
 */
#include "tools/organize_dialog.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QtTest>

#include "shell/quillet_view.h"
#include "store/category_file.h"
#include "support/test_world.h"
#include "ui/checked_name_model.h"

namespace quillet {

class OrganizeDialogTest final : public QObject {
    Q_OBJECT

private:
    // Install opens the category and then installs the tool. Run opens the tool through the
    // Organize command and works it with the given callback.
    struct OrganizeWorld : World {
        void Install(int library, const std::string& category) {
            Open(library, category);
            InstallOrganizeTool(*frame, store, prompter);
        }
        // Runs the tool; `drive` works it while it is open.
        void Run(const std::function<void(OrganizeDialog&)>& drive) { Drive(CommandId::Organize, drive); }
        std::string Bytes(const char* file) { return test::ReadBytes(store.CategoryFolder() / file); }
    };
    static void Click(QDialog& dialog, int id) { QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton); }
    static QTreeView& Tree(QDialog& dialog, int id) { return *Control<QTreeView>(dialog, id); }
    // Ticks a row from the keyboard, as a user does: the row made current, then Space.
    static void Tick(QDialog& dialog, int id, int row) {
        QTreeView& tree = Tree(dialog, id);
        tree.setFocus();
        tree.setCurrentIndex(tree.model()->index(row, 0));
        QTest::keyClick(&tree, Qt::Key_Space);
    }
    // Reads CheckStateRole for each row. Only Qt::Checked counts as ticked, so a partial check
    // reads as false.
    static std::vector<bool> Ticks(QDialog& dialog, int id) {
        const QAbstractItemModel& model = *Tree(dialog, id).model();
        std::vector<bool> ticks;
        for (int row = 0; row < model.rowCount(); ++row) {
            ticks.push_back(model.index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked);
        }
        return ticks;
    }

private slots:
    void copyAndTicks_fillTheClipboardAllTicked_andInvertUnticksThem() {
        OrganizeWorld world;
        world.Seed("Qulan.001", "x", {{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}});
        world.Install(0, "x");
        world.Run([](OrganizeDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("资料整理工具："));
            // The skip choice for an already existing card is selected when the tool opens.
            QVERIFY(Control<QRadioButton>(dialog, res::kOrganizeSkip)->isChecked());
            QCOMPARE(Ticks(dialog, res::kOrganizeSource), (std::vector<bool>{false, false, false}));
            Tick(dialog, res::kOrganizeSource, 2);
            Tick(dialog, res::kOrganizeSource, 0);
            Click(dialog, res::kOrganizeCopy);
            // Rows 2 and 0 are ticked, and the clipboard lists them in source order, so row 1 is
            // c.
            QCOMPARE(Ticks(dialog, res::kOrganizeClipboard), (std::vector<bool>{true, true}));
            QCOMPARE(Tree(dialog, res::kOrganizeClipboard).model()->index(1, 0).data().toString(), QStringLiteral("c"));
            Click(dialog, res::kOrganizeClipboardInvert);
            QCOMPARE(Ticks(dialog, res::kOrganizeClipboard), (std::vector<bool>{false, false}));
            Click(dialog, res::kOrganizeSourceInvert);
            // Copy leaves the source ticks in place: a and c stay ticked, and inverting leaves
            // only b ticked.
            QCOMPARE(Ticks(dialog, res::kOrganizeSource), (std::vector<bool>{false, true, false}));
            // Nothing ticked: the clipboard stays, and its tree is filled again all ticked.
            Click(dialog, res::kOrganizeSourceInvert);
            Click(dialog, res::kOrganizeCopy);
            QCOMPARE(Ticks(dialog, res::kOrganizeClipboard), (std::vector<bool>{true, true}));
            dialog.accept();
        });
        QVERIFY(world.prompter.notices.empty());
    }

    void escapeAfterATabSwitch_keepsTheToolsLibrary_andTheBarSavesOnlyWhatItShows() {
        OrganizeWorld world;
        world.Seed("Qulan.001", "x", {{"a", "1", ""}});
        world.Seed("Quuse.001", "tools", {{"t", "old", ""}});
        world.Install(0, "x");
        world.Run([](OrganizeDialog& dialog) {
            // Tab 1 is the library seeded from Quuse.001, which holds one category with one card.
            Control<QTabBar>(dialog, res::kOrganizeTabs)->setCurrentIndex(1);
            // Nothing remembered in that library yet: its last category is chosen.
            QCOMPARE(Ticks(dialog, res::kOrganizeSource).size(), 1u);
            auto* categories = Control<QComboBox>(dialog, res::kOrganizeCategories);
            categories->setCurrentIndex(0);
            emit categories->activated(0);
            QCOMPARE(Ticks(dialog, res::kOrganizeSource).size(), 1u);
            // Escape closes the tool, and the main window must then follow the tool's library and
            // category.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(world.store.Library(), 1);
        QCOMPARE(Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->currentIndex(), 1);
        QCOMPARE(world.Categories().currentText(), QStringLiteral("tools"));

        const std::string x = world.Bytes("Qulan.001");
        world.Click(world.Card(0));
        world.frame->View().selectAll();
        // selectAll followed by typing replaces the card text. The save must rewrite only the
        // tools file and leave Qulan.001 as it was.
        QTest::keyClicks(&world.frame->View(), QStringLiteral("new"));
        world.frame->Command(CommandId::SaveCard)->trigger();
        QCOMPARE(world.Bytes("Quuse.001"), test::CategoryBytes("tools", {{"t", "new", ""}}));
        QCOMPARE(world.Bytes("Qulan.001"), x);
    }

    void closingWithUnpastedCutCards_asks_andYesPutsThemBack() {
        OrganizeWorld world;
        world.Seed("Qulan.001", "x", {{"a", "1", ""}, {"b", "2", ""}});
        world.Install(0, "x");
        // The first close is answered Cancel, so the dialog must stay open. The answer is then set
        // to Yes before the second OK.
        world.prompter.saveAnswer = SaveAnswer::Cancel;
        bool stayed = false;
        world.Run([&world, &stayed](OrganizeDialog& dialog) {
            Tick(dialog, res::kOrganizeSource, 0);
            Click(dialog, res::kOrganizeCut);
            QCOMPARE(Ticks(dialog, res::kOrganizeSource).size(), 1u);
            // The cut writes at once: the source loses card a, both in the tree and in the file.
            QCOMPARE(world.Bytes("Qulan.001"), test::CategoryBytes("x", {{"b", "2", ""}}));
            Click(dialog, res::kIdOk);
            stayed = dialog.isVisible();
            world.prompter.saveAnswer = SaveAnswer::Yes;
            Click(dialog, res::kIdOk);
        });
        QVERIFY(stayed);
        QCOMPARE(world.prompter.shown.back(), std::string("save:剪切板中还有尚未粘贴的卡片，是否放回原来的类别？"));
        QCOMPARE(world.Bytes("Qulan.001"), test::CategoryBytes("x", {{"a", "1", ""}, {"b", "2", ""}}));
        QCOMPARE(world.CardCount(), 2);
        // Once the cards are put back, the cut file is gone from the category folder.
        QVERIFY(!std::filesystem::exists(world.store.CategoryFolder() / "Quillet.cut"));
    }

    void cutCardsLeftByARunThatDidNotEnd_areOfferedBackAtTheNextOpening() {
        OrganizeWorld world;
        world.Seed("Qulan.001", "x", {{"a", "1", ""}, {"b", "2", ""}});
        world.Install(0, "x");
        {
            // A session destroyed without a dialog leaves its cut of row 1 (card b) behind, as a
            // run that never closed the tool would. Cut must return false.
            OrganizeSession crashed(world.store);
            crashed.ChooseLibrary(0);
            QVERIFY(!crashed.Cut({1}, ExistingCard::Skip));
        }
        // The put-back offer made on opening is answered yes.
        world.prompter.confirmAnswer = true;
        world.Run([&world](OrganizeDialog& dialog) {
            QVERIFY(!dialog.Session().Clipboard().HasUnpastedCut());
            QCOMPARE(Ticks(dialog, res::kOrganizeSource).size(), 2u);
            // Back in their category, they are no longer in the clipboard: a paste cannot make a second copy.
            QVERIFY(Ticks(dialog, res::kOrganizeClipboard).empty());
            Click(dialog, res::kOrganizePaste);
            QCOMPARE(world.Bytes("Qulan.001"), test::CategoryBytes("x", {{"a", "1", ""}, {"b", "2", ""}}));
            dialog.accept();
        });
        // The first prompt shown in this world is the offer to put back the leftover cut cards.
        QVERIFY(world.prompter.shown.front().starts_with("confirm:上次整理资料时剪切的卡片还没有粘贴"));
        QCOMPARE(world.Bytes("Qulan.001"), test::CategoryBytes("x", {{"a", "1", ""}, {"b", "2", ""}}));
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::OrganizeDialogTest)
#include "organize_dialog_test.moc"
