/*
 * Drives RecycleBinDialog through a World fixture. BinWorld seeds one category with two cards,
 * opens it and installs the recycle bin command on the main frame. Run then hands the dialog
 * opened by that command to a callback, which inspects and clicks its controls and finally rejects
 * it. Cards reach the bin either through the frame's delete command, with a scripted confirmation,
 * or directly through RecycleBin::TrashCards. The checks cover the listed columns and preview, a
 * restore that writes the category back byte for byte, emptying that waits for a confirmation
 * whose default is No, and large items shown by their count.
 */
#include "tools/recycle_bin_dialog.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include "store/codec.h"
#include "store/recycle_bin.h"
#include "support/test_world.h"

namespace quillet {

class RecycleBinDialogTest final : public QObject {
    Q_OBJECT

private:
    struct BinWorld : World {
        BinWorld() {
            // Names are passed through ToStoredText, so the file holds the stored encoding while
            // the dialog is expected to show the decoded text.
            Seed("Qulan.001", ToStoredText("笔记"), {{ToStoredText("第一"), ToStoredText("正文"), ""}, {"b", "2", ""}});
            Open(0, ToStoredText("笔记"));
            InstallRecycleBin(*frame, store, prompter);
        }
        void Run(const std::function<void(RecycleBinDialog&)>& drive) { Drive(CommandId::RecycleBin, drive); }
    };

private slots:
    void aDeletedCard_isListedWithItsText_andRestoredFromTheWindow() {
        BinWorld world;
        const std::string before = test::ReadBytes(world.store.CategoryFolder() / "Qulan.001");
        // A true confirmation lets the delete command go ahead.
        world.prompter.confirmAnswer = true;
        world.frame->Bar().SelectCardItem(0);
        world.frame->Command(CommandId::DeleteCard)->trigger();
        QCOMPARE(world.CardCount(), 1);
        world.Run([](RecycleBinDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("回收站"));
            QCOMPARE(dialog.ItemCount(), 1);
            auto* items = Control<QTreeView>(dialog, res::kRecycleBinItems);
            // Column 2 shows the category name and column 3 the card name.
            QCOMPARE(items->model()->index(0, 2).data().toString(), QStringLiteral("笔记"));
            QCOMPARE(items->model()->index(0, 3).data().toString(), QStringLiteral("第一"));
            QVERIFY(Control<QPlainTextEdit>(dialog, res::kRecycleBinPreview)
                        ->toPlainText()
                        .contains(QStringLiteral("正文")));
            // Restore acts on the selected row, so the row is selected before the button is
            // clicked.
            items->selectionModel()->select(items->model()->index(0, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QTest::mouseClick(Control<QPushButton>(dialog, res::kRecycleBinRestore), Qt::LeftButton);
            QCOMPARE(dialog.ItemCount(), 0);
            dialog.reject();
        });
        // After the restore the file equals its bytes from before the delete, so the card is back
        // in its old place.
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"), before);
        QCOMPARE(world.CardCount(), 2);
    }

    void emptying_asksFirst() {
        BinWorld world;
        world.prompter.confirmAnswer = true;
        world.frame->Bar().SelectCardItem(1);
        world.frame->Command(CommandId::DeleteCard)->trigger();
        world.Run([&world](RecycleBinDialog& dialog) {
            // The first click is answered No and must leave the item. The second is answered Yes
            // and must remove it, after which Restore is disabled with nothing left.
            world.prompter.confirmAnswer = false;
            QTest::mouseClick(Control<QPushButton>(dialog, res::kRecycleBinEmpty), Qt::LeftButton);
            QCOMPARE(dialog.ItemCount(), 1);
            world.prompter.confirmAnswer = true;
            QTest::mouseClick(Control<QPushButton>(dialog, res::kRecycleBinEmpty), Qt::LeftButton);
            QCOMPARE(dialog.ItemCount(), 0);
            QVERIFY(!Control<QPushButton>(dialog, res::kRecycleBinRestore)->isEnabled());
            dialog.reject();
        });
        QVERIFY(world.prompter.shown.back().starts_with("confirm:回收站中的卡片和类别将被永久删除"));
        // The confirmation's preferred answer is No.
        QCOMPARE(world.prompter.preferredAnswers.back(), Prompter::Default::No);
    }

    // A big item is listed by its count, not its 20,000 names, and a look at it shows its first cards and says
    // how many more there are.
    void aBigItem_isListedByItsCount_andPreviewedInPart() {
        BinWorld world;
        CardTable many;
        // All 20,000 cards are trashed in one call, so they form a single bin item.
        for (int i = 0; i < 20000; ++i) {
            many.Append({"card " + std::to_string(i), "text " + std::to_string(i), ""});
        }
        QVERIFY(!RecycleBin(world.store.CategoryFolder()).TrashCards(0, ToStoredText("笔记"), many));
        world.Run([](RecycleBinDialog& dialog) {
            auto* items = Control<QTreeView>(dialog, res::kRecycleBinItems);
            QCOMPARE(items->model()->index(0, 3).data().toString(), QStringLiteral("20000 张卡片"));
            const QString preview = Control<QPlainTextEdit>(dialog, res::kRecycleBinPreview)->toPlainText();
            QVERIFY(preview.startsWith(QStringLiteral("【card 0】\ntext 0")));
            // 20000 − 19800 = 200, so the preview is expected to show the first 200 cards before
            // the closing line.
            QVERIFY(preview.endsWith(QStringLiteral("……还有 19800 张卡片，还原以后可以在类别中看到。")));
            dialog.reject();
        });
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::RecycleBinDialogTest)
#include "recycle_bin_dialog_test.moc"
