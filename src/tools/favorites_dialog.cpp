/*
 * Shows a one-shot dialog that exchanges the web library's sites with a browser, in either
 * direction. The constructor builds the window from a resource template, fills in the default
 * place and wires the buttons. The start button runs Run, which turns the typed text into an
 * absolute path and, for an export over an existing bookmarks file, asks first. It then calls
 * ExportFavorites, or ImportFavorites inside the store's data-folder write guard, and appends
 * every line they report to the list. InstallFavoritesCommands registers both directions, and
 * whether RunTool reloads depends on Ran and Outcome once the dialog has closed.
 */
#include "tools/favorites_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include "entry/tool_run.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "shell/data_bar.h"
#include "shell/main_frame.h"
#include "store/card_store.h"
#include "store/libraries.h"
#include "ui/dialog_builder.h"

namespace quillet {
namespace {

// Shared by the folder chooser and both bookmarks-file choosers.
const QString kChooserTitle = QStringLiteral("青榆资料夹－站点导出（请选择IE收藏夹导出位置）");

// The path's native bytes are shown as they are; the same text is later compared with
// m_confirmedFile.
QString Shown(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

FavoritesDialog::FavoritesDialog(Mode mode, CardStore& store, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_mode(mode), m_store(store), m_prompter(prompter) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kFavoritesDialog));
    m_folder = Control<QLineEdit>(*this, res::kFavoritesFolder);
    m_log = Control<QListWidget>(*this, res::kFavoritesLog);
    auto* overwrite = Control<QCheckBox>(*this, res::kFavoritesOverwrite);
    auto* start = Control<QPushButton>(*this, res::kIdOk);
    // Overwriting only has a meaning when sites come in, so export hides the box.
    overwrite->setVisible(mode == Mode::Import);
    if (mode == Mode::Import) {
        setWindowTitle(QStringLiteral("网络资源－站点导入："));
        SetButtonCaption(*start, QStringLiteral("导入"));
    }
    // For export this is the export subfolder under the default favourites folder; for import it
    // is the favourites folder itself.
    m_folder->setText(Shown(DefaultFavoritesFolder(mode == Mode::Export)));
    m_folder->setToolTip(QStringLiteral("收藏夹文件夹，或者浏览器的书签文件（.html）"));

    // false asks for a folder; true asks for a file to open when importing, or a file to save when
    // exporting.
    m_choose = [this](bool bookmarksFile) {
        const QString current = m_folder->text();
        if (!bookmarksFile) {
            return QFileDialog::getExistingDirectory(this, kChooserTitle, current);
        }
        const QString filter = QStringLiteral("书签文件 (*.html *.htm)");
        if (m_mode == Mode::Import) {
            return QFileDialog::getOpenFileName(this, kChooserTitle, current, filter);
        }
        QString chosen = QFileDialog::getSaveFileName(this, kChooserTitle, current, filter);
        // A saved name without .html or .htm gets ".html" added, for example "bookmarks" becomes
        // "bookmarks.html". The save dialog's replace question then did not cover that file, so
        // m_confirmedFile is left as it was and Run may ask.
        if (!chosen.isEmpty() && !IsBookmarksFile(chosen.toStdString())) {
            chosen += QStringLiteral(".html");
        } else {
            // Also reached on cancel, which clears it to an empty string.
            m_confirmedFile = chosen;  // the dialog asked about replacing it
        }
        return chosen;
    };
    // One button, two kinds of place: Linux browsers keep bookmarks files, not shortcut folders.
    auto* change = Control<QPushButton>(*this, res::kFavoritesChange);
    auto* places = new QMenu(change);
    connect(places->addAction(QStringLiteral("选择收藏夹文件夹(&F)...")), &QAction::triggered, this,
            [this] { Change(false); });
    connect(places->addAction(QStringLiteral("选择书签文件(&B)...")), &QAction::triggered, this,
            [this] { Change(true); });
    change->setMenu(places);
    // Resets the text to the default place and makes that folder.
    connect(Control<QPushButton>(*this, res::kFavoritesDefault), &QPushButton::clicked, this,
            &FavoritesDialog::UseDefault);
    // Removes every existing link from the start button to this dialog, so that only Run answers
    // the click.
    disconnect(start, nullptr, this, nullptr);
    connect(start, &QPushButton::clicked, this, &FavoritesDialog::Run);
    // Exit accepts; InstallFavoritesCommands tells this apart from Escape or the close box, which
    // reject.
    connect(Control<QPushButton>(*this, res::kFavoritesExit), &QPushButton::clicked, this, &QDialog::accept);
}

// A cancelled chooser leaves the typed text as it was.
void FavoritesDialog::Change(bool bookmarksFile) {
    const QString chosen = m_choose(bookmarksFile);
    if (!chosen.isEmpty()) {
        m_folder->setText(chosen);
    }
}

void FavoritesDialog::UseDefault() {
    const std::filesystem::path folder = DefaultFavoritesFolder(m_mode == Mode::Export);
    std::error_code ignored;
    // Makes only the last folder; if its parent is missing the call fails and the error is
    // ignored.
    std::filesystem::create_directory(folder, ignored);
    m_folder->setText(Shown(folder));
}

void FavoritesDialog::Run() {
    // Only one exchange per dialog; the start button is disabled too, but a second call still does
    // nothing.
    if (m_ran) {
        return;
    }
    auto* start = Control<QPushButton>(*this, res::kIdOk);
    auto* exit = Control<QPushButton>(*this, res::kFavoritesExit);
    // Surrounding spaces are dropped; an empty result means the text was not an absolute path
    // after expanding "~".
    const std::filesystem::path path = ExpandedFavoritesPath(m_folder->text().trimmed().toStdString());
    const auto log = [this](const std::string& line) { m_log->addItem(QString::fromStdString(line)); };
    if (path.empty()) {
        log("“" + m_folder->text().toStdString() + "”不是完整的路径，请以 / 或 ~/ 开头");
        return;  // nothing ran: the path can be mended
    }
    std::error_code missing;
    // Asks only when exporting to a bookmarks file that exists and was not already confirmed in
    // the save dialog. A text that differs from the chosen one, such as a typed "~/b.html", is
    // asked about again. An error while checking existence counts as "does not exist".
    if (m_mode == Mode::Export && IsBookmarksFile(path) && std::filesystem::exists(path, missing) &&
        QString::fromStdString(path.string()) != m_confirmedFile &&
        !m_prompter.Confirm("书签文件“" + path.string() + "”已经存在，要替换它吗？", Prompter::Default::No)) {
        return;  // nothing ran: another file can be given
    }
    // Set before the work, so a run that fails still counts as run.
    m_ran = true;
    // Both buttons stay off while the exchange runs; only exit comes back.
    start->setEnabled(false);
    exit->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_mode == Mode::Export) {
        m_outcome = ExportFavorites(m_store.CategoryFolder(), path, log);
    } else if (StoreError refused = m_store.WriteInDataFolder([&] {
                   m_outcome = ImportFavorites(m_store.CategoryFolder(), path,
                                               Control<QCheckBox>(*this, res::kFavoritesOverwrite)->isChecked(), log);
                   return StoreError{};
               })) {
        // A refused import is reported twice: in the log and in a notice.
        m_outcome.error = refused;
        log(refused.Message() + "，站点没有导入");
        m_prompter.Notice(refused.Message() + "\n站点没有导入。");
    }
    QApplication::restoreOverrideCursor();
    m_log->scrollToBottom();
    // Start stays disabled because the dialog runs once; exit becomes the way out.
    exit->setEnabled(true);
    exit->setDefault(true);
    exit->setFocus();
}

void InstallFavoritesCommands(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    const auto run = [&frame, &store, &prompter](FavoritesDialog::Mode mode) {
        // The commands do nothing outside the web library.
        if (store.Library() != kWebLibrary) {
            return;
        }
        RunTool(frame.Operations(), store, [&] {
            FavoritesDialog dialog(mode, store, prompter, &frame);
            const bool exited = dialog.exec() == QDialog::Accepted;
            // Exiting after a run, or any category file written even if the dialog was then
            // rejected, tells RunTool something changed.
            return (exited && dialog.Ran()) || dialog.Outcome().filesWritten > 0;
        });
    };
    frame.Provide(CommandId::ExportFavorites, [run] { run(FavoritesDialog::Mode::Export); });
    frame.Provide(CommandId::ImportFavorites, [run] { run(FavoritesDialog::Mode::Import); });
}

}  // namespace quillet
