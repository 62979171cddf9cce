/*
 * Drives the favorites import and export dialogs through the frame's commands. FavoritesWorld
 * seeds one category file, Quweb.001, holding a single site card with an address, opens it and
 * installs the favorites commands; Run hands the driver to World's Drive along with the open
 * dialog. Drivers set the folder or file field, press OK, read the log list and leave by Exit,
 * Escape or reject. Checks after the dialog closes cover the files on disk, the reloaded card bar
 * and what the prompter recorded.
 */
#include "tools/favorites_dialog.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "store/codec.h"
#include "support/test_world.h"
#include "tools/shortcut_file.h"

namespace quillet {

class FavoritesDialogTest final : public QObject {
    Q_OBJECT

private:
    struct FavoritesWorld : World {
        FavoritesWorld() {
            Seed("Quweb.001", ToStoredText("常用网站"), {{"Qt", ToStoredText("框架"), "https://qt.io/"}});
            Open(3, ToStoredText("常用网站"));
            InstallFavoritesCommands(*frame, store, prompter);
        }
        void Run(CommandId id, const std::function<void(FavoritesDialog&)>& drive) { Drive(id, drive); }
        // Collects the log list's lines in order; the last line is the run's summary.
        static QStringList Log(QDialog& dialog) {
            QStringList lines;
            auto* log = Control<QListWidget>(dialog, res::kFavoritesLog);
            for (int i = 0; i < log->count(); ++i) {
                lines << log->item(i)->text();
            }
            return lines;
        }
    };

private slots:
    void export_runsOnce_andWritesTheShortcutFolder() {
        FavoritesWorld world;
        const std::filesystem::path target = world.home / "导出";
        world.Run(CommandId::ExportFavorites, [&target](FavoritesDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("网络资源－站点导出："));
            QVERIFY(Control<QLineEdit>(dialog, res::kFavoritesFolder)
                        ->text()
                        .endsWith(QStringLiteral("/Favorites/青榆资料夹－导出站点")));
            // Export shows no overwrite switch; the import test below expects one.
            QVERIFY(Control<QCheckBox>(dialog, res::kFavoritesOverwrite)->isHidden());
            // A relative path does not run the export and leaves the dialog open for another try.
            Control<QLineEdit>(dialog, res::kFavoritesFolder)->setText(QStringLiteral("relative"));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kIdOk), Qt::LeftButton);
            QVERIFY(!dialog.Ran());  // a path that can be mended
            Control<QLineEdit>(dialog, res::kFavoritesFolder)->setText(QString::fromStdString(target.string()));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kIdOk), Qt::LeftButton);
            QVERIFY(dialog.Ran());
            // After a run OK is disabled, so one dialog exports only once.
            QVERIFY(!Control<QPushButton>(dialog, res::kIdOk)->isEnabled());
            QCOMPARE(FavoritesWorld::Log(dialog).back(), QStringLiteral("导出工作结束,共导出站点[1]个"));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kFavoritesExit), Qt::LeftButton);
        });
        // Each site becomes category-folder/name.url holding exactly the bytes ShortcutFileBytes
        // makes for its address.
        QCOMPARE(test::ReadBytes(target / "常用网站" / "Qt.url"), ShortcutFileBytes("https://qt.io/"));
        QVERIFY(world.prompter.notices.empty());
    }

    void import_thenEscape_stillReloadsTheBarFromDisk() {
        FavoritesWorld world;
        const std::filesystem::path favorites = world.home / "收藏夹";
        std::filesystem::create_directories(favorites / "常用网站");
        test::WriteBytes(favorites / "常用网站" / "新站.url", ShortcutFileBytes("http://new/"));
        // Qt already exists in the category, so with overwrite off it is logged 未覆盖 and only 新站 is
        // added.
        test::WriteBytes(favorites / "常用网站" / "Qt.url", ShortcutFileBytes("https://qt.io/6"));
        world.Run(CommandId::ImportFavorites, [&favorites](FavoritesDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("网络资源－站点导入："));
            QCOMPARE(Control<QPushButton>(dialog, res::kIdOk)->text().left(2), QStringLiteral("导入"));
            QVERIFY(!Control<QCheckBox>(dialog, res::kFavoritesOverwrite)->isHidden());
            Control<QLineEdit>(dialog, res::kFavoritesFolder)->setText(QString::fromStdString(favorites.string()));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kIdOk), Qt::LeftButton);
            QVERIFY(FavoritesWorld::Log(dialog).contains(QStringLiteral("Qt [未覆盖]")));
            QCOMPARE(FavoritesWorld::Log(dialog).back(), QStringLiteral("新加站点[1],未覆盖站点[1],覆盖站点[0]"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // Even though the dialog was left with Escape, the bar is reloaded from disk and the new
        // card appears second.
        QCOMPARE(world.CardCount(), 2);
        QCOMPARE(world.Card(1).data().toString(), QStringLiteral("新站"));
    }

    // A first import makes the data folder; before, every category failed and the log still said "[新加]".
    void importIntoAFreshInstallation_writesItsSites() {
        FavoritesWorld world;
        const std::filesystem::path bookmarks = world.home / "bookmarks.html";
        test::WriteBytes(bookmarks,
                         "<DL><p><DT><H3>编程</H3><DL><p><DT><A HREF=\"https://cppreference.com/\">cppreference</A>"
                         "</DL><p></DL><p>");
        // With the category folder removed, the import must create it before it can write
        // Quweb.001.
        std::filesystem::remove_all(world.store.CategoryFolder());
        world.Run(CommandId::ImportFavorites, [&bookmarks](FavoritesDialog& dialog) {
            Control<QLineEdit>(dialog, res::kFavoritesFolder)->setText(QString::fromStdString(bookmarks.string()));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kIdOk), Qt::LeftButton);
            QCOMPARE(FavoritesWorld::Log(dialog).back(), QStringLiteral("新加站点[1],未覆盖站点[0],覆盖站点[0]"));
            QTest::mouseClick(Control<QPushButton>(dialog, res::kFavoritesExit), Qt::LeftButton);
        });
        // The bookmarks folder 编程 becomes the category name, and the card's description names the
        // folder the site came from.
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Quweb.001"),
                 test::CategoryBytes(ToStoredText("编程"),
                                     {{"cppreference", ToStoredText("从IE收藏夹[编程]栏目中导入的站点"),
                                       "https://cppreference.com/"}}));
    }

    // A bookmarks file typed into the box is replaced only when the user says so (the save dialog asks itself).
    void exportOverAnExistingBookmarksFile_asksFirst() {
        // Runs once declining and once accepting the replace prompt, each time in a fresh world.
        for (const bool replace : {false, true}) {
            FavoritesWorld world;
            const std::filesystem::path target = world.home / "bookmarks.html";
            test::WriteBytes(target, "mine");
            world.prompter.confirmAnswer = replace;
            world.Run(CommandId::ExportFavorites, [&target, replace](FavoritesDialog& dialog) {
                Control<QLineEdit>(dialog, res::kFavoritesFolder)->setText(QString::fromStdString(target.string()));
                QTest::mouseClick(Control<QPushButton>(dialog, res::kIdOk), Qt::LeftButton);
                QCOMPARE(dialog.Ran(), replace);
                dialog.reject();
            });
            QCOMPARE(world.prompter.shown.back(), "confirm:书签文件“" + target.string() + "”已经存在，要替换它吗？");
            // The replace prompt is asked with No as its preferred answer.
            QCOMPARE(world.prompter.preferredAnswers.back(), Prompter::Default::No);
            // The file keeps its old bytes exactly when the answer was no.
            QCOMPARE(test::ReadBytes(target) == "mine", !replace);
        }
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::FavoritesDialogTest)
#include "favorites_dialog_test.moc"
