/*
 * Drives the card history dialog over a seeded world and checks what it shows. A card saved
 * several times lists its earlier versions newest first, with a diff against the current text in
 * which a changed character is highlighted. A chosen version can be restored, and that restore can
 * itself be undone. Further cases cover a card with unsaved changes, a card with no versions, a
 * deleted card read from the recycle bin, a version stored under an earlier card name, and a
 * history file that cannot be decoded. Each case builds its own HistoryWorld, opens the dialog
 * through Drive, and reads controls by resource id before closing it.
 */
#include "tools/history_dialog.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTreeView>
#include <QtTest>

#include "shell/quillet_view.h"
#include "store/codec.h"
#include "support/test_world.h"
#include "tools/recycle_bin_dialog.h"

namespace quillet {

class HistoryDialogTest final : public QObject {
    Q_OBJECT

private:
    // One category in library 0 holding one card whose text uses CRLF line ends. The constructor
    // opens that category, installs the history and recycle bin commands, and selects card item 0,
    // so CardHistory acts on that card.
    struct HistoryWorld : World {
        HistoryWorld() {
            Seed("Qulan.001", ToStoredText("算法"), {{ToStoredText("排序"), ToStoredText("第一版\r\n不变的行"), ""}});
            Open(0, ToStoredText("算法"));
            InstallCardHistory(*frame, store, prompter);
            InstallRecycleBin(*frame, store, prompter);
            frame->Bar().SelectCardItem(0);
        }
        // Typed into the editor and saved, as a user does.
        void Edit(const char* text) {
            frame->View().SetText(ToStoredText(text));
            frame->View().SetModified(true);
            frame->Command(CommandId::SaveCard)->trigger();
        }
        QString EditorText() {
            // Converts the stored text back to UTF-8 and folds CRLF to LF, so comparisons can use
            // plain \n literals.
            return QString::fromStdString(ToUtf8(frame->View().Text()))
                .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
    };

    // Plain text of the compare pane, where each line starts with "- ", "+ " or two spaces, as the
    // expected strings below show.
    static QString Compared(HistoryDialog& dialog) {
        return Control<QPlainTextEdit>(dialog, res::kHistoryCompare)->toPlainText();
    }

private slots:
    // Three edits, the window over them, a restore of the first text, and the restore undone.
    void versions_compare_restore_andUndo() {
        HistoryWorld world;
        world.Edit("第二版\n不变的行");
        world.Edit("第三版\n不变的行");
        world.Edit("第三版改\n不变的行\n新的一行");
        // Each save keeps the text it replaced, so three saves give three versions. Row 0 is the
        // third text and row 2 is the seeded first text.
        QVERIFY(world.prompter.notices.empty());

        const bool driven = world.Drive<HistoryDialog>(CommandId::CardHistory, [&](HistoryDialog& dialog) {
            QCOMPARE(dialog.VersionCount(), 3);
            auto* list = Control<QTreeView>(dialog, res::kHistoryVersions);
            QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("编辑"));
            QCOMPARE(Control<QPlainTextEdit>(dialog, res::kHistoryText)->toPlainText(),
                     QStringLiteral("第三版\n不变的行"));
            // The compare pane diffs the chosen version against the editor text. The changed first
            // line shows as a removal plus an addition, the shared line is indented two spaces,
            // and the appended line is an addition.
            QCOMPARE(Compared(dialog), QStringLiteral("- 第三版\n+ 第三版改\n  不变的行\n+ 新的一行"));
            // The changed character is marked, not the whole line.
            const QTextBlock added =
                Control<QPlainTextEdit>(dialog, res::kHistoryCompare)->document()->findBlockByNumber(1);
            // The loop reassigns this flag at every highlighted fragment of block 1, the first "+"
            // line. It therefore ends true only if the last highlighted fragment is exactly the
            // one changed character.
            bool markedOnlyTheNewCharacter = false;
            for (auto fragment = added.begin(); !fragment.atEnd(); ++fragment) {
                if (fragment.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush)) {
                    markedOnlyTheNewCharacter = fragment.fragment().text() == QStringLiteral("改");
                }
            }
            QVERIFY(markedOnlyTheNewCharacter);
            QVERIFY(Control<QLabel>(dialog, res::kHistoryLimits)->text().contains(QStringLiteral("256 MB")));

            dialog.Choose(2);
            QCOMPARE(Control<QPlainTextEdit>(dialog, res::kHistoryText)->toPlainText(),
                     QStringLiteral("第一版\n不变的行"));
            // The restore is preceded by a confirmation, which the prompter answers yes.
            world.prompter.confirmAnswer = true;
            dialog.RestoreChosen();
            QVERIFY(dialog.Restored());
            // The restore is kept as a version too, so the count goes from 3 to 4 and the newest
            // row is labelled as a restore instead of an edit.
            QCOMPARE(dialog.VersionCount(), 4);
            QCOMPARE(list->model()->index(0, 1).data().toString(), QStringLiteral("恢复"));
            // The text that was replaced by the restore goes back in its turn.
            dialog.Choose(0);
            // Row 0 now holds the text the restore replaced. Restoring it brings the editor back
            // to the third edit, as checked once the dialog has closed.
            dialog.RestoreChosen();
            dialog.accept();
        });
        QVERIFY(driven);
        QCOMPARE(world.EditorText(), QStringLiteral("第三版改\n不变的行\n新的一行"));
        QVERIFY(world.prompter.notices.empty());
    }

    // A changed card is saved (or not) first; a card with no versions says so; a deleted card's versions are
    // there from the recycle bin, to read only.
    void changedCard_noVersions_andADeletedCard() {
        HistoryWorld world;
        world.frame->View().SetText(ToStoredText("改了没存"));
        world.frame->View().SetModified(true);
        // The editor holds unsaved text and the save prompt is answered yes. Opening history saves
        // first, and that save keeps the seeded text as the single version.
        world.prompter.saveAnswer = SaveAnswer::Yes;
        QVERIFY(world.Drive<HistoryDialog>(CommandId::CardHistory, [](HistoryDialog& dialog) {
            QCOMPARE(dialog.VersionCount(), 1);
            dialog.accept();
        }));

        world.prompter.confirmAnswer = true;
        // Deleting the only card is confirmed yes, which leaves the category empty.
        world.frame->Command(CommandId::DeleteCard)->trigger();
        QCOMPARE(world.CardCount(), 0);
        const bool driven = world.Drive<RecycleBinDialog>(CommandId::RecycleBin, [&](RecycleBinDialog& bin) {
            // The bin's history button opens a nested modal dialog. RunAndDrive clicks the button
            // and works the inner dialog while the bin stays open.
            QVERIFY(test::RunAndDrive<HistoryDialog>(
                [&] { Control<QPushButton>(bin, res::kRecycleBinHistory)->click(); },
                [](HistoryDialog& dialog) {
                    QCOMPARE(dialog.VersionCount(), 1);
                    // A deleted card's versions are read only: restore is disabled, and the
                    // compare pane reports the card as deleted.
                    QVERIFY(!Control<QPushButton>(dialog, res::kHistoryRestore)->isEnabled());
                    QVERIFY(Compared(dialog).contains(QStringLiteral("已经删除")));
                    dialog.accept();
                }));
            bin.reject();
        });
        QVERIFY(driven);

        HistoryWorld fresh;
        QVERIFY(fresh.Drive<HistoryDialog>(CommandId::CardHistory, [](HistoryDialog& dialog) {
            // A world that was never saved has no versions, so the text pane shows its not-yet
            // message and restore is disabled.
            QCOMPARE(dialog.VersionCount(), 0);
            QVERIFY(
                Control<QPlainTextEdit>(dialog, res::kHistoryText)->toPlainText().contains(QStringLiteral("还没有")));
            QVERIFY(!Control<QPushButton>(dialog, res::kHistoryRestore)->isEnabled());
            dialog.accept();
        }));

        // A version under an earlier name says that name in its row.
        HistoryWorld renamed;
        const CardHistory renamedHistory(renamed.store.CategoryFolder());
        CardVersion before;
        before.categoryName = ToStoredText("算法");
        before.cardName = ToStoredText("排序");
        before.card = {ToStoredText("旧名"), ToStoredText("第一版\r\n不变的行"), ""};
        // A version is written straight through CardHistory, with a stored card name different
        // from the current one. Keep must return false before the dialog is opened.
        QVERIFY(!renamedHistory.Keep(before));
        QVERIFY(renamed.Drive<HistoryDialog>(CommandId::CardHistory, [](HistoryDialog& dialog) {
            const auto* view = Control<QTreeView>(dialog, res::kHistoryVersions);
            QVERIFY2(view->model()->index(0, 0).data().toString().contains(QStringLiteral("那时名为“旧名”")),
                     qPrintable(view->model()->index(0, 0).data().toString()));
            dialog.accept();
        }));

        // A history that cannot be read is said so, never "no versions yet".
        HistoryWorld damaged;
        const CardHistory history(damaged.store.CategoryFolder());
        std::filesystem::create_directories(history.Folder());
        // Puts arbitrary bytes at the path the history key gives for this card, so the dialog
        // finds a file it cannot decode.
        test::WriteBytes(history.Folder() / (HistoryKey(0, ToStoredText("算法"), ToStoredText("排序")) + ".qv"),
                         "no history file at all");
        QVERIFY(damaged.Drive<HistoryDialog>(CommandId::CardHistory, [](HistoryDialog& dialog) {
            const QString text = Control<QPlainTextEdit>(dialog, res::kHistoryText)->toPlainText();
            // The read-failure message must appear, and the no-versions message must not.
            QVERIFY2(text.contains(QStringLiteral("读不出")) && !text.contains(QStringLiteral("还没有")),
                     qPrintable(text));
            dialog.accept();
        }));
    }
};

}  // namespace quillet

// QTEST_MAIN supplies main, which creates the Qt application and runs each private slot.
QTEST_MAIN(quillet::HistoryDialogTest)
#include "history_dialog_test.moc"
