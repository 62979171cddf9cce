// Another program holds the data folder: every writing command of the window and of the tools refuses, says who
// holds the folder, and writes nothing at all.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QtTest>
#include <map>

#include "reading/card_viewer_control.h"
#include "reading/reading_mode.h"
#include "store/backup_file.h"
#include "store/codec.h"
#include "store/recycle_bin.h"
#include "support/test_world.h"
#include "tools/backup_commands.h"
#include "tools/favorites_dialog.h"
#include "tools/import_dialog.h"
#include "tools/order_dialog.h"
#include "tools/organize_dialog.h"
#include "tools/recycle_bin_dialog.h"
#include "tray/capture_window.h"
#include "tray/hidden_mode.h"
#include "ui/text_drag_edit.h"

namespace quillet {
namespace {

// Status area with no tray: Available reports false and Add fails, while Delete and Modify report
// success. It is given to HiddenMode instead of a real area.
struct NoStatusArea final : StatusArea {
    bool Available() const override { return false; }
    bool Add(const TrayIconData&) override { return false; }
    bool Delete(const TrayIconData&) override { return true; }
    bool Modify(const TrayIconData&) override { return true; }
};

// Every file under the folder with its bytes.
std::map<std::string, std::string> Snapshot(const std::filesystem::path& folder) {
    // Keys are paths relative to the folder and the map is ordered, so two snapshots compare equal
    // exactly when the same files hold the same bytes.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // The lock file is left out, so the comparison covers the data files alone.
        if (entry.is_regular_file() && entry.path().filename() != ".~lock.Quillet#") {
            files[std::filesystem::relative(entry.path(), folder).string()] = test::ReadBytes(entry.path());
        }
    }
    return files;
}

}  // namespace

class LockedFolderTest final : public QObject {
    Q_OBJECT

private:
    // The program over a store with cards, a site, a bin item and a backup and a bookmarks file to import.
    struct LockedWorld : World {
        // Seeds two categories in library 0, one site category, a card in the recycle bin, a
        // backup exported from a separate folder holding a card named "new", and a bookmarks file
        // with one folder and one link. Each command in the table therefore has data it would
        // write.
        LockedWorld() {
            Seed("Qulan.001", "c", {{"a", "1", ""}, {"b", "2", ""}});
            Seed("Qulan.002", "d", {{"x", "3", ""}});
            Seed("Quweb.001", "sites", {{"s", "about", "http://s.example/"}});
            CardTable binned;
            binned.Append({"old", "text", ""});
            // This puts an item in the bin, so the restore and empty-bin commands have something
            // to act on.
            RecycleBin(store.CategoryFolder()).TrashCards(0, "c", binned);
            const std::filesystem::path other = home / "other";
            std::filesystem::create_directories(other);
            test::WriteBytes(other / "Qulan.001", test::CategoryBytes("c", {{"new", "n", ""}}));
            // The backup is built from its own folder, so importing it would add a card that the
            // store does not have yet.
            ExportBackup(other, home / "other.quo");
            test::WriteBytes(home / "bookmarks.html",
                             "<DL><p><DT><H3>工具</H3><DL><p><DT><A HREF=\"http://t.example/\">t</A></DL><p></DL><p>");
            Open(0, "c");
            InstallCaptureWindows(*frame, store, settings, prompter);
            backup = InstallBackupCommands(*frame, store, prompter);
            InstallOrderCommands(*frame, store, prompter);
            InstallOrganizeTool(*frame, store, prompter);
            InstallFavoritesCommands(*frame, store, prompter);
            InstallRecycleBin(*frame, store, prompter);
            viewer = InstallCardViewer(*frame, store, settings);
            // The tray and reading mode are plain new'd pointers released in the destructor.
            // Reading is deleted first, because it was built over the tray.
            tray = new HiddenMode(*frame, prompter, area);
            reading = InstallReadingMode(*frame, store, prompter, *viewer, *tray);
            // Another program, in another environment, holds the folder for its whole run.
            held = !holder.AcquireDataLock("另一个青榆资料夹", DataFolderLock::Hold::WholeRun);
            // The baseline is taken after the lock is held and before any command, so each command
            // must leave it unchanged.
            before = Snapshot(store.CategoryFolder());
        }
        ~LockedWorld() {
            delete reading;
            delete tray;
        }
        // Runs the command; `drive` works its modal dialog, if it opens one.
        void Run(CommandId id, const std::function<void(QDialog&)>& drive = {}) {
            if (!drive) {
                frame->Command(id)->trigger();
                return;
            }
            // Rejects the dialog if it is still visible after drive has run, so each run ends with
            // the dialog closed however the command responded.
            const std::function<void(QDialog&)> driveAndClose = [drive](QDialog& dialog) {
                drive(dialog);
                if (dialog.isVisible()) {
                    dialog.reject();
                }
            };
            Drive(id, driveAndClose, true);
        }
        static void Click(QDialog& dialog, int id) {
            QTest::mouseClick(Control<QPushButton>(dialog, id), Qt::LeftButton);
        }

        NoStatusArea area;
        CardViewerControl* viewer = nullptr;
        HiddenMode* tray = nullptr;
        ReadingMode* reading = nullptr;
        BackupCommands* backup = nullptr;
        // A second CardStore over the same home path. This store, not store, takes the lock, and
        // store's writes are then expected to refuse.
        CardStore holder{home.Path()};
        bool held = false;
        std::map<std::string, std::string> before;
    };

private slots:
    // Points XDG_RUNTIME_DIR at a folder that lives as long as the test object. It is set before
    // any world is built.
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(m_runtime.Path().string())); }

    void everyWritingCommand_refusesAndWritesNothing() {
        // Each entry pairs a label, used in failure messages, with an action that drives one
        // writing path of the program.
        const struct {
            const char* what;
            std::function<void(LockedWorld&)> run;
        } commands[] = {
            {"create a category",
             [](LockedWorld& w) {
                 bool answered = false;
                 // AnswerNextName sets the reply to the next name prompt. The answered flag is not
                 // checked afterwards.
                 w.AnswerNextName(QStringLiteral("new"), answered);
                 w.Run(CommandId::CreateCategory);
             }},
            {"rename the category",
             [](LockedWorld& w) {
                 bool answered = false;
                 w.AnswerNextName(QStringLiteral("renamed"), answered);
                 w.Run(CommandId::RenameCategory);
             }},
            {"delete the category", [](LockedWorld& w) { w.Run(CommandId::DeleteCategory); }},
            {"delete every category", [](LockedWorld& w) { w.Run(CommandId::DeleteAllCategories); }},
            {"delete all cards", [](LockedWorld& w) { w.Run(CommandId::DeleteAllCards); }},
            {"delete a card",
             [](LockedWorld& w) {
                 w.Tree().setCurrentIndex(w.Card(0));
                 w.Run(CommandId::DeleteCard);
             }},
            {"the Delete key",
             [](LockedWorld& w) {
                 w.Tree().setCurrentIndex(w.Card(1));
                 // The same deletion as the command above, reached through the tree's Delete key
                 // on another card.
                 QTest::keyClick(&w.Tree(), Qt::Key_Delete);
             }},
            {"rename a card",
             [](LockedWorld& w) {
                 w.Tree().setCurrentIndex(w.Card(0));
                 bool answered = false;
                 w.AnswerNextName(QStringLiteral("renamed"), answered);
                 w.Run(CommandId::RenameCard);
             }},
            {"save a card",
             [](LockedWorld& w) {
                 w.World::Click(w.Card(0));
                 w.frame->View().setFocus();
                 // Typing into the editor gives the card unsaved text, so the save has something
                 // to write.
                 QTest::keyClicks(&w.frame->View(), QStringLiteral("typed"));
                 w.Run(CommandId::SaveCard);
             }},
            {"add a card in the capture window",
             [](LockedWorld& w) {
                 w.Tree().setCurrentIndex(w.Card(0));
                 w.Run(CommandId::NewCard);
                 for (QWidget* top : QApplication::topLevelWidgets()) {
                     // The capture window is found among the top-level widgets. It is accepted
                     // with a name and then rejected, so it closes whether or not the accept was
                     // refused.
                     if (auto* capture = qobject_cast<CaptureWindow*>(top); capture && capture->isVisible()) {
                         Control<CTextDragEdit>(*capture, res::kCaptureName)->SetText(QStringLiteral("added"));
                         capture->accept();
                         capture->reject();
                     }
                 }
             }},
            {"import a backup",
             [](LockedWorld& w) {
                 w.Run(CommandId::ImportBackup, [&w](QDialog& dialog) {
                     Control<QLineEdit>(dialog, res::kImportFile)
                         ->setText(QString::fromStdString((w.home / "other.quo").string()));
                     Control<QCheckBox>(dialog, res::kImportOverwrite)->setChecked(true);
                     LockedWorld::Click(dialog, res::kImportStart);
                     // Import reports Running while it works. QTRY_VERIFY waits for it to stop
                     // before the dialog is closed and the folder compared.
                     QTRY_VERIFY(!static_cast<ImportDialog&>(dialog).Running());
                 });
             }},
            {"order the cards",
             [](LockedWorld& w) {
                 w.Run(CommandId::OrderCards, [](QDialog& dialog) {
                     auto* list = Control<QListView>(dialog, res::kOrderList);
                     // Moves row 1 to the top and confirms, which would rewrite the category's
                     // file.
                     list->setCurrentIndex(list->model()->index(1, 0));
                     LockedWorld::Click(dialog, res::kOrderTop);
                     LockedWorld::Click(dialog, res::kIdOk);
                 });
             }},
            {"order the categories",
             [](LockedWorld& w) {
                 w.Run(CommandId::OrderCategories, [](QDialog& dialog) {
                     auto* list = Control<QListView>(dialog, res::kOrderList);
                     list->setCurrentIndex(list->model()->index(1, 0));
                     LockedWorld::Click(dialog, res::kOrderTop);
                     LockedWorld::Click(dialog, res::kIdOk);
                 });
             }},
            {"cut and paste in the organize tool",
             [](LockedWorld& w) {
                 w.Run(CommandId::Organize, [](QDialog& dialog) {
                     auto* source = Control<QTreeView>(dialog, res::kOrganizeSource);
                     // Ticks the first card, copies and cuts it, then switches to the second
                     // category and pastes. Both the cut and the paste would write.
                     source->model()->setData(source->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
                     LockedWorld::Click(dialog, res::kOrganizeCopy);
                     LockedWorld::Click(dialog, res::kOrganizeCut);
                     auto* categories = Control<QComboBox>(dialog, res::kOrganizeCategories);
                     categories->setCurrentIndex(1);
                     // setCurrentIndex alone does not emit activated, and the dialog reacts to
                     // activated, so the signal is emitted by hand.
                     emit categories->activated(1);
                     LockedWorld::Click(dialog, res::kOrganizePaste);
                 });
             }},
            {"restore from the recycle bin",
             [](LockedWorld& w) {
                 w.Run(CommandId::RecycleBin,
                       [](QDialog& dialog) { LockedWorld::Click(dialog, res::kRecycleBinRestore); });
             }},
            {"empty the recycle bin",
             [](LockedWorld& w) {
                 w.Run(CommandId::RecycleBin,
                       [](QDialog& dialog) { LockedWorld::Click(dialog, res::kRecycleBinEmpty); });
             }},
            {"import Favorites",
             [](LockedWorld& w) {
                 // The data bar is moved to tab 3 before the favorites import runs.
                 Control<QTabBar>(w.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(3);
                 w.Run(CommandId::ImportFavorites, [&w](QDialog& dialog) {
                     Control<QLineEdit>(dialog, res::kFavoritesFolder)
                         ->setText(QString::fromStdString((w.home / "bookmarks.html").string()));
                     LockedWorld::Click(dialog, res::kIdOk);
                 });
             }},
            {"reading mode's search results",
             [](LockedWorld& w) {
                 // Enters reading mode and leaves it back to entry mode, the path this entry's
                 // label names.
                 w.Run(CommandId::ReadingMode);
                 w.Run(CommandId::LeaveForEntryMode);
             }},
        };
        // A new world per entry, so one attempt cannot change the next entry's baseline, lock or
        // notices.
        for (const auto& command : commands) {
            LockedWorld world;
            QVERIFY(world.held);
            // Confirmations and save prompts are answered yes, so no command stops at a prompt
            // before it reaches the locked folder.
            world.prompter.confirmAnswer = true;
            world.prompter.saveAnswer = SaveAnswer::Yes;
            command.run(world);
            // A short wait lets queued events and timers run before the folder is compared.
            QTest::qWait(20);
            // An entry passes only if no file changed and at least one notice quotes the name the
            // holder locked with.
            QVERIFY2(Snapshot(world.store.CategoryFolder()) == world.before, command.what);
            bool told = false;
            for (const std::string& notice : world.prompter.notices) {
                told = told || notice.find("另一个青榆资料夹") != std::string::npos;
            }
            QVERIFY2(told, command.what);
        }
    }

private:
    test::TestFolder m_runtime;
};

}  // namespace quillet

QTEST_MAIN(quillet::LockedFolderTest)
#include "locked_folder_test.moc"
