/*
 * Checks the order dialog for cards and for categories. Cards move as whole records, so two cards
 * with the same name stay distinct. The category file is rewritten in the new order, and the tree
 * keeps the card that was selected. Cancel writes nothing, and OK with no move leaves the bytes as
 * they were. Categories are renumbered from 001 with no gaps. The statistics dialog's order button
 * opens the card order dialog while statistics is still open.
 */
#include "tools/order_dialog.h"

#include <QListView>
#include <QPushButton>
#include <QtTest>

#include "store/codec.h"
#include "support/test_world.h"
#include "tools/statistics_dialog.h"

namespace quillet {

class OrderDialogTest final : public QObject {
    Q_OBJECT

private:
    // Seed is called before Install in every case, so Open finds the category files already
    // written.
    struct OrderWorld : World {
        void Install(int library, const std::string& category) {
            Open(library, category);
            InstallOrderCommands(*frame, store, prompter);
        }
        // Runs a command; `drive` works the dialog while it is open.
        void Run(CommandId id, const std::function<void(QDialog&)>& drive) { Drive(id, drive); }
        static void Click(QDialog& dialog, int id) {
            QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
        }
        // Makes a row current in the order list without clicking, which is what the move buttons
        // act on.
        static void Select(QDialog& dialog, int row) {
            auto* list = Control<QListView>(dialog, res::kOrderList);
            list->setCurrentIndex(list->model()->index(row, 0));
        }
    };

private slots:
    void cards_moveWholeRecords_andTheTreeFollowsWithTheSelectionKept() {
        OrderWorld world;
        world.Seed("Qulan.001", "c",
                   {{"a", "1", ""}, {"same", "first", ""}, {"b", "2", ""}, {"same", "second", ""}, {"e", "5", ""}});
        world.Install(0, "c");
        // Card item 2, named "b", is selected before ordering. After the reorder the tree must
        // still have "b" current and the editor its text.
        world.frame->Bar().SelectCardItem(2);
        world.Run(CommandId::OrderCards, [](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("卡片顺序整理："));
            // Start: a, same(first), b, same(second), e. Row 3 to top gives same(second), a,
            // same(first), b, e. Row 1, which is a, to bottom then gives the expected file order.
            OrderWorld::Select(dialog, 3);
            OrderWorld::Click(dialog, res::kOrderTop);
            OrderWorld::Select(dialog, 1);
            OrderWorld::Click(dialog, res::kOrderBottom);
            OrderWorld::Click(dialog, res::kIdOk);
        });
        QCOMPARE(
            test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
            test::CategoryBytes(
                "c", {{"same", "second", ""}, {"same", "first", ""}, {"b", "2", ""}, {"e", "5", ""}, {"a", "1", ""}}));
        QCOMPARE(world.Tree().currentIndex().data().toString(), QStringLiteral("b"));
        QCOMPARE(world.frame->View().Text(), "2");

        // Cancel writes nothing; OK without a move writes the same cards again.
        const std::string before = test::ReadBytes(world.store.CategoryFolder() / "Qulan.001");
        world.Run(CommandId::OrderCards, [](QDialog& dialog) {
            OrderWorld::Click(dialog, res::kOrderDown);
            dialog.reject();
        });
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"), before);
        world.Run(CommandId::OrderCards, [](QDialog& dialog) { OrderWorld::Click(dialog, res::kIdOk); });
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"), before);
    }

    void categories_areRenumberedInTheNewOrder_withoutGaps() {
        OrderWorld world;
        for (int i = 1; i <= 12; ++i) {
            char file[16];
            // i from 1 to 6 gives 001 to 006, and i from 7 to 12 gives 010 to 015: twelve files
            // with numbers 007 to 009 missing.
            std::snprintf(file, sizeof file, "Qulan.%03d", i + (i > 6 ? 3 : 0));  // a gap after the sixth
            world.Seed(file, "k" + std::to_string(i), {});
        }
        world.Install(0, "k1");
        world.Run(CommandId::OrderCategories, [](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("类别顺序整理："));
            QCOMPARE(Control<QListView>(dialog, res::kOrderList)->model()->rowCount(), 12);
            // Row 11 is k12. Moving it to the top makes k12 first and k1 second, and the files are
            // numbered 001 to 012 in that order.
            OrderWorld::Select(dialog, 11);
            OrderWorld::Click(dialog, res::kOrderTop);
            OrderWorld::Click(dialog, res::kIdOk);
        });
        std::vector<std::string> expected;
        for (int i = 1; i <= 12; ++i) {
            char file[16];
            std::snprintf(file, sizeof file, "Qulan.%03d", i);
            expected.push_back(file);
        }
        std::vector<std::string> files = test::FileNames(world.store.CategoryFolder());
        // rfind with position 0 matches only at the start, so only files beginning with "Qulan."
        // are kept.
        std::erase_if(files, [](const std::string& name) { return name.rfind("Qulan.", 0) != 0; });
        QCOMPARE(files, expected);
        QCOMPARE(world.Categories().itemText(0), QStringLiteral("k12"));
        QCOMPARE(world.Categories().itemText(1), QStringLiteral("k1"));
        QCOMPARE(world.Categories().count(), 12);
    }

    void theStatisticsButton_opensTheCardOrder_now() {
        OrderWorld world;
        world.Seed("Qulan.001", "c", {{"a", "1", ""}});
        world.Install(0, "c");
        InstallStatistics(*world.frame, world.store, world.prompter);
        bool opened = false;
        world.Run(CommandId::Statistics, [&opened](QDialog& statistics) {
            auto* order = Control<QPushButton>(statistics, res::kStatisticsOrderCards);
            QVERIFY(order->isEnabled());
            // The timer is queued before the click. The click opens the order dialog's modal loop,
            // where the timer fires, checks the active modal window's title and rejects it, so the
            // click returns.
            QTimer::singleShot(0, [&opened] {
                QWidget* dialog = QApplication::activeModalWidget();
                opened = dialog && dialog->windowTitle() == QStringLiteral("卡片顺序整理：");
                QMetaObject::invokeMethod(dialog, "reject");
            });
            QTest::mouseClick(order, Qt::LeftButton);
            statistics.reject();
        });
        QVERIFY(opened);
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::OrderDialogTest)
#include "order_dialog_test.moc"
