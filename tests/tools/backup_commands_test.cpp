/*
 * Drives the backup import and export menu commands end to end through a seeded World. BackupWorld
 * seeds one category file holding one card, opens that category and installs the backup commands
 * on its frame. Import tests set a dialog hook that queues the test's driver on the event loop
 * once the dialog exists, so the driver runs while the dialog is open: it fills in the backup
 * path, presses start and waits for the run to end. Once the dialog closes, the tests check the
 * reloaded category list, the card count, the view text and what the prompter recorded. Export
 * tests replace the file chooser with a lambda that returns a fixed path or an empty string.
 */
#include "tools/backup_commands.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "store/backup_file.h"
#include "store/category_file.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "support/test_world.h"
#include "tools/import_dialog.h"

namespace quillet {

class BackupCommandsTest final : public QObject {
    Q_OBJECT

private:
    struct BackupWorld : World {
        BackupWorld() {
            // Qulan.001 holds category 算法 with the single card one, so a backup carrying card two
            // under the same category name has one card to add.
            Seed("Qulan.001", ToStoredText("算法"), {{"one", "1", ""}});
            Open(0, ToStoredText("算法"));
            // Kept so tests can swap in the import dialog hook and the export file chooser.
            commands = InstallBackupCommands(*frame, store, prompter);
        }
        // A backup of another store, holding one new category and the existing one with a new card.
        std::filesystem::path OtherBackup(bool damaged = false) {
            const std::filesystem::path other = home / "other";
            std::filesystem::create_directories(other);
            test::WriteBytes(other / "Qulan.001", test::CategoryBytes(ToStoredText("算法"), {{"two", "2", ""}}));
            test::WriteBytes(other / "Qulan.002", test::CategoryBytes(ToStoredText("新类"), {{"x", "", ""}}));
            test::WriteBytes(other / "Quuse.001", test::CategoryBytes("later", {{"y", std::string(200, 'y'), ""}}));
            const std::filesystem::path file = home / "other.quo";
            [[maybe_unused]] const bool failed = static_cast<bool>(ExportBackup(other, file).error);
            if (damaged) {
                // Cutting off the last 100 bytes gives a damaged backup; the damaged-import test
                // expects a notice naming other.quo, while categories written before the damage
                // still appear.
                std::filesystem::resize_file(file, std::filesystem::file_size(file) - 100);
            }
            return file;
        }
        // Runs the import command; `drive` works the dialog while it is open.
        void RunImport(const std::function<void(ImportDialog&)>& drive) {
            // The hook fires when the dialog is made. singleShot(0) defers drive until events are
            // being processed with the dialog open, because trigger() below does not return until
            // the dialog has closed. Using the dialog as the timer's context drops the call if the
            // dialog is gone first.
            commands->SetImportDialogHook(
                [drive](ImportDialog& dialog) { QTimer::singleShot(0, &dialog, [&dialog, drive] { drive(dialog); }); });
            frame->Command(CommandId::ImportBackup)->trigger();
        }
        static void Start(ImportDialog& dialog, const std::filesystem::path& file) {
            Control<QLineEdit>(dialog, res::kImportFile)->setText(QString::fromStdString(file.string()));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kImportStart), Qt::LeftButton);
            // QTRY_VERIFY keeps processing events, up to its timeout, until the import finishes,
            // because the import runs while the window stays live.
            QTRY_VERIFY(!dialog.Running());
        }
        // Reads the category combo box item by item, in display order.
        QStringList CategoryNames() {
            QStringList names;
            for (int i = 0; i < Categories().count(); ++i) {
                names << Categories().itemText(i);
            }
            return names;
        }
        BackupCommands* commands = nullptr;
    };

private slots:
    void import_growsToShowItsLog_endsWithExit_andLeavesTheHint() {
        BackupWorld world;
        const std::filesystem::path backup = world.OtherBackup();
        // A changed card is asked about first.
        world.frame->Bar().SelectCardItem(0);
        world.frame->View().SetText("edited");
        world.frame->View().SetModified(true);
        // The prompter records every prompt; after the dialog closes, the test expects the save
        // prompt to be the first one shown.
        world.prompter.saveAnswer = SaveAnswer::Yes;
        bool checked = false;
        world.RunImport([&](ImportDialog& dialog) {
            QListWidget* log = Control<QListWidget>(dialog, res::kImportLog);
            QCOMPARE(dialog.windowTitle(), QStringLiteral("资料导入："));
            // Before a run the dialog is small and its log lies below the bottom edge, out of
            // sight.
            QVERIFY2(log->geometry().top() >= dialog.height(), "the log is below the small dialog");
            QVERIFY(Control<QPushButton>(dialog, res::kImportExit)->isHidden());
            QVERIFY(!Control<QCheckBox>(dialog, res::kImportOverwrite)->isChecked());
            BackupWorld::Start(dialog, backup);
            // After Start the dialog has grown, so the bottom of the log is now inside it.
            QVERIFY(log->geometry().bottom() < dialog.height());
            // After a run the browse, start, overwrite and file controls stay disabled, leaving
            // Exit as the only way on.
            for (const int id : {res::kImportBrowse, res::kImportStart, res::kImportOverwrite, res::kImportFile}) {
                QVERIFY(!FindControl(dialog, id)->isEnabled());
            }
            QCOMPARE(dialog.windowTitle(), QStringLiteral("导入工作结束"));
            QVERIFY(!Control<QPushButton>(dialog, res::kImportExit)->isHidden());
            QVERIFY(Control<QPushButton>(dialog, res::kIdCancel)->isHidden());
            QStringList lines;
            for (int i = 0; i < log->count(); ++i) {
                lines << log->item(i)->text();
            }
            // Expected start of the log: a blank line, a heading, then 算法 with original 1, to add
            // 1, new 1, overwritten 0 (card two joins card one), a separator, then 新类 as a new
            // category with its one card.
            QCOMPARE(lines.mid(0, 7),
                     (QStringList{QString(), QStringLiteral("【编程资料】:"), QStringLiteral(" ++ 算法"),
                                  QStringLiteral(" 原卡片:[1],待加卡片:[1],新加:[1],覆盖:[0] "),
                                  QStringLiteral(" +++++++++++++++++++++++++++++++++++++++++++++++++"),
                                  QStringLiteral(" ++ 新类 "),
                                  QStringLiteral(" ++++++++++++++++++++++++++++++ 加入新卡片:[1]")}));
            // With its log shown the dialog can be made larger, and the log grows with it.
            QVERIFY(dialog.maximumWidth() > dialog.width());
            const QSize logBefore = log->size();
            dialog.resize(dialog.width() + 200, dialog.height() + 100);
            // The log follows the dialog's size exactly: making the dialog 200 wider and 100
            // taller makes the log 200 wider and 100 taller.
            QCOMPARE(log->size(), logBefore + QSize(200, 100));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kImportExit), Qt::LeftButton);
            checked = true;
        });
        // Fails if the hook never fired and the driver never ran.
        QVERIFY(checked);
        QCOMPARE(world.prompter.shown.front().rfind("save:", 0), std::size_t{0});
        QCOMPARE(world.CategoryNames(), (QStringList{QStringLiteral("算法"), QStringLiteral("新类")}));
        // Two cards in 算法: the seeded one plus two from the backup.
        QCOMPARE(world.CardCount(), 2);
        // After a finished import the view shows a completion hint instead of a card, neither
        // modified nor editable.
        QVERIFY(world.frame->View().Text().starts_with(ToStoredText("++ 导入工作已经完成！\r\n")));
        QVERIFY(!world.frame->View().Modified());
        QVERIFY2(world.frame->View().isReadOnly(), "the hint is no card to type into");
    }

    // A long import runs while the window stays live; 停止 ends it between two categories, each file it wrote
    // whole, and the window then offers to go back.
    void longImport_canBeStopped_leavingWholeFiles() {
        BackupWorld world;
        const std::filesystem::path other = world.home / "many";
        std::filesystem::create_directories(other);
        // 300 categories of 2000 bytes each make the import long enough to press cancel while it
        // is still running.
        for (int i = 1; i <= 300; ++i) {
            char file[16];
            // Builds Quown.001 to Quown.300; the 16-byte buffer holds the 9 characters and the
            // terminator.
            std::snprintf(file, sizeof file, "Quown.%03d", i);
            test::WriteBytes(other / file,
                             test::CategoryBytes("c" + std::to_string(i), {{"x", std::string(2000, 'x'), ""}}));
        }
        const std::filesystem::path backup = world.home / "many.quo";
        QVERIFY(!ExportBackup(other, backup).error);
        world.RunImport([&](ImportDialog& dialog) {
            Control<QLineEdit>(dialog, res::kImportFile)->setText(QString::fromStdString(backup.string()));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kImportStart), Qt::LeftButton);
            // Still running right after the click, so the import does not complete inside the
            // click handler.
            QVERIFY(dialog.Running());
            QTest::mouseClick(Control<QPushButton>(dialog, res::kIdCancel), Qt::LeftButton);
            QTRY_VERIFY(!dialog.Running());
            QVERIFY(dialog.isVisible());
            dialog.reject();
        });
        // Whatever was written must read back whole: each file passes a full read with the header
        // check and holds exactly its one card.
        const std::vector<std::filesystem::path> written = CategoryFiles(world.store.CategoryFolder(), 2);
        for (const std::filesystem::path& file : written) {
            std::string name;
            std::int32_t count = 0;
            CardTable cards;
            QVERIFY(!ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Check, {name, count, &cards}));
            QCOMPARE(cards.Size(), std::size_t{1});
        }
        // If all 300 categories went in before the stop took effect, no stop notice is expected.
        if (written.size() < 300) {
            QCOMPARE(world.prompter.notices.back(),
                     std::string("导入已经停止；此前写入的类别都是完整的，再导入一次可以把其余的加进来。"));
        }
    }

    void import_ofADamagedBackup_saysSo_showsNoHint_andStillReloads() {
        BackupWorld world;
        const std::filesystem::path backup = world.OtherBackup(true);
        world.frame->Bar().SelectCardItem(0);
        world.RunImport([&](ImportDialog& dialog) {
            BackupWorld::Start(dialog, backup);
            // A failed import leaves Exit hidden and the title unchanged, so Escape is used to
            // leave.
            QVERIFY(Control<QPushButton>(dialog, res::kImportExit)->isHidden());
            QCOMPARE(dialog.windowTitle(), QStringLiteral("资料导入："));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // Exactly one notice, and it names the backup file.
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY(world.prompter.notices[0].find("other.quo") != std::string::npos);
        QVERIFY2(world.CategoryNames().contains(QStringLiteral("新类")), "what was written is shown");
        // No hint replaces the card: the view still shows card one's content 1.
        QCOMPARE(world.frame->View().Text(), "1");

        // Back out of the dialog without importing: nothing is reloaded, nothing said.
        world.RunImport([](ImportDialog& dialog) { dialog.reject(); });
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
    }

    void export_cancelledLeavesTheOldFile_andAChosenNameGetsItsExtension() {
        BackupWorld world;
        test::WriteBytes(world.home / "old.quo", "older");
        // An empty string from the chooser counts as a cancel, and the existing .quo file keeps
        // its bytes.
        world.commands->SetExportFileChooser([] { return QString(); });
        world.frame->Command(CommandId::ExportBackup)->trigger();
        QCOMPARE(test::ReadBytes(world.home / "old.quo"), "older");

        // A stray Qulan.txt in the category folder is not a category; the export still runs and
        // reports that file in its one notice.
        test::WriteBytes(world.store.CategoryFolder() / "Qulan.txt", "not a category\n");
        const QString chosen = QString::fromStdString((world.home / "mine").string());
        world.commands->SetExportFileChooser([chosen] { return chosen; });
        world.frame->Command(CommandId::ExportBackup)->trigger();
        // The chosen name mine has no extension, so .quo is appended.
        QVERIFY(std::filesystem::exists(world.home / "mine.quo"));
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY(world.prompter.notices[0].find("Qulan.txt") != std::string::npos);
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::BackupCommandsTest)
#include "backup_commands_test.moc"
