#include "tools/import_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "ui/dialog_builder.h"
#include "ui/dynamic_wnd.h"
#include "ui/screen_text.h"

namespace quillet {

QString BackupFileFilter() {
    // Linux has no "*.*": a name without a dot would be hidden by it.
    return QStringLiteral("\"青榆资料夹\"资料备份文件(*.quo);;所有文件 (*)");
}

ImportDialog::ImportDialog(CardStore& store, Prompter& prompter, QWidget* parent)
    : QDialog(parent), m_store(store), m_prompter(prompter) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kImportDialog));
    m_log = Control<QListWidget>(*this, res::kImportLog);
    // Many lines of one height: laid out without measuring each.
    m_log->setUniformItemSizes(true);
    // The file choice alone at first; the log comes into view below it once the import runs.
    const QRect start = FindControl(*this, res::kImportStart)->geometry();
    m_smallHeight = start.bottom() + start.height() / 2 + 1;
    m_largeHeight = m_log->geometry().bottom() + (m_log->x() + 1);
    setFixedSize(width(), m_smallHeight);
    FindControl(*this, res::kImportExit)->hide();
    m_chooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), BackupFileFilter(), nullptr,
                                            QFileDialog::ReadOnly);
    };
    connect(Control<QPushButton>(*this, res::kImportBrowse), &QPushButton::clicked, this, &ImportDialog::Browse);
    connect(Control<QPushButton>(*this, res::kImportStart), &QPushButton::clicked, this, &ImportDialog::RunImport);
    connect(Control<QPushButton>(*this, res::kImportExit), &QPushButton::clicked, this, &QDialog::accept);
    // "返回" stops a running import instead of leaving it.
    auto* back = Control<QPushButton>(*this, res::kIdCancel);
    disconnect(back, &QPushButton::clicked, this, nullptr);
    connect(back, &QPushButton::clicked, this, [this] {
        if (Running()) {
            StopImport();
        } else {
            reject();
        }
    });
    m_progress.setInterval(100);
    connect(&m_progress, &QTimer::timeout, this, &ImportDialog::TakeProgress);
}

ImportDialog::~ImportDialog() {
    // Whatever ends the dialog, the import ends with it, between two categories.
    m_stop = true;
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void ImportDialog::ShowLog() {
    setFixedSize(width(), m_largeHeight);
    // From here on the dialog can be made larger, and the log, whose lines can be long, grows with it.
    auto* layout = new DynamicWnd(*this, DynamicWnd::kBothDirections, DynamicWnd::kSizeGrip);
    layout->AddSzControl(m_log, SizeMode::Resize, SizeMode::Resize, false);
    layout->AddSzControl(FindControl(*this, res::kImportGroup), SizeMode::Resize, SizeMode::None, false);
    layout->AddSzControl(FindControl(*this, res::kImportFile), SizeMode::Resize, SizeMode::None, false);
    for (const int id : {res::kImportBrowse, res::kImportStart, res::kImportExit, res::kIdCancel}) {
        layout->AddSzControl(FindControl(*this, id), SizeMode::Move, SizeMode::None, false);
    }
    layout->Initialize();
}

void ImportDialog::Browse() {
    if (const QString file = m_chooseFile(); !file.isEmpty()) {
        Control<QLineEdit>(*this, res::kImportFile)->setText(file);
    }
}

void ImportDialog::RunImport() {
    if (m_ran) {
        return;
    }
    // The data folder is written by this import alone until it ends.
    m_write = m_store.BeginWrite();
    if (!m_write) {
        m_prompter.Notice(m_write.Error().Message() + "\n没有导入。");
        return;
    }
    m_ran = true;
    const std::filesystem::path file = Control<QLineEdit>(*this, res::kImportFile)->text().toStdString();
    ImportOptions options;
    options.overwrite = Control<QCheckBox>(*this, res::kImportOverwrite)->isChecked();
    options.stop = &m_stop;
    ShowLog();
    for (const int id : {res::kImportBrowse, res::kImportStart, res::kImportOverwrite, res::kImportFile}) {
        FindControl(*this, id)->setEnabled(false);
    }
    SetButtonCaption(*Control<QPushButton>(*this, res::kIdCancel), QStringLiteral("停止"));
    m_worker = std::thread([this, folder = m_store.CategoryFolder(), file, options] {
        // Each line once its file is written, handed over in batches.
        const ImportOutcome outcome = ImportBackup(folder, file, options, [this](const std::string& line) {
            const QString shown = ToScreenText(line);
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_lines << shown;
        });
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_result = outcome;
        m_ended = true;
    });
    m_progress.start();
}

void ImportDialog::TakeProgress() {
    QStringList lines;
    bool ended = false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        lines.swap(m_lines);
        ended = m_ended;
    }
    if (!lines.isEmpty()) {
        m_log->addItems(lines);
        m_log->scrollToBottom();
    }
    if (ended && m_worker.joinable()) {
        Finish();
    }
}

void ImportDialog::Finish() {
    m_progress.stop();
    m_worker.join();
    m_write = {};
    m_outcome = m_result;
    SetButtonCaption(*Control<QPushButton>(*this, res::kIdCancel), QStringLiteral("返回"));
    if (m_outcome.end != ImportEnd::Finished) {
        m_prompter.Notice(ImportEndMessage(m_outcome));
    }
    // A wrong header still ends the work; a file that could not be opened, a stop or a failure on the way do
    // not.
    if (m_outcome.end == ImportEnd::CannotOpen || m_outcome.end == ImportEnd::Failed ||
        m_outcome.end == ImportEnd::Stopped) {
        return;
    }
    setWindowTitle(QStringLiteral("导入工作结束"));
    FindControl(*this, res::kImportExit)->show();
    FindControl(*this, res::kIdCancel)->hide();
    Control<QPushButton>(*this, res::kImportExit)->setDefault(true);
}

void ImportDialog::done(int result) {
    // Closed while it runs: the import ends first, between two categories, and what it wrote is known.
    if (Running()) {
        m_stop = true;
        m_worker.join();
        m_progress.stop();
        m_write = {};
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_outcome = m_result;
    }
    QDialog::done(result);
}

}  // namespace quillet
