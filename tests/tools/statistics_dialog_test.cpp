/*
 * Checks the statistics command on one seeded and opened category. The command is triggered while
 * a zero-delay timer inspects the modal dialog: it collects the list's lines and the state of the
 * order button, then closes the dialog with Escape. With the search results library chosen, the
 * same command must not open a dialog at all.
 */
#include "tools/statistics_dialog.h"

#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "store/codec.h"
#include "support/test_world.h"

namespace quillet {

class StatisticsDialogTest final : public QObject {
    Q_OBJECT

private slots:
    void command_listsTheStoredCounts_notWhileTheSearchResultsAreCurrent() {
        World world;
        world.Seed("Qulan.001", ToStoredText("算法"), {{"one", "1", ""}, {"two", "2", ""}});
        world.Open(0, ToStoredText("算法"));
        InstallStatistics(*world.frame, world.store, world.prompter);
        QVERIFY(world.frame->Command(CommandId::Statistics)->isEnabled());
        QStringList lines;
        bool orderOffered = true;
        // The timer fires inside the dialog's modal loop, because trigger does not return while
        // the dialog is open.
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QStringLiteral("资料统计："));
            auto* list = Control<QListWidget>(*dialog, res::kStatisticsList);
            for (int i = 0; i < list->count(); ++i) {
                lines << list->item(i)->text();
            }
            orderOffered = Control<QPushButton>(*dialog, res::kStatisticsOrderCards)->isEnabled();
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        world.frame->Command(CommandId::Statistics)->trigger();
        QCOMPARE(lines.size(), 13);
        // Line index 2 is the entry for the seeded category with its count of two cards.
        QCOMPARE(lines[2], QStringLiteral(" 1） 算法 [卡片:2]"));
        QVERIFY2(!orderOffered, "the order dialog is not there yet");

        // The store is switched directly to the search results library, without going through the
        // tabs.
        world.store.ChooseLibrary(kSearchResultsLibrary);
        world.frame->Command(CommandId::Statistics)->trigger();  // would block here if it opened
        QVERIFY(!QApplication::activeModalWidget());
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::StatisticsDialogTest)
#include "statistics_dialog_test.moc"
