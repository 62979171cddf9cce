#pragma once

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "entry/prompter.h"
#include "store/backup_import.h"
#include "store/card_store.h"

class QListWidget;

namespace quillet {

// The import dialog: a backup file to merge into the card store, whether same-named cards are overwritten,
// and, once the import runs, its log. The import runs on a thread of its own while the window stays live: its
// log comes in batches, and "停止" ends it between two categories, every file it wrote whole. It runs at most one
// import; "退出" accepts, "返回", Escape and the close box reject (stopping a running import first).
class ImportDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImportDialog)

public:
    ImportDialog(CardStore& store, Prompter& prompter, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // The import of button 1030: started, with the data folder's lock held until it ends.
    void RunImport();
    bool Ran() const { return m_ran; }
    bool Running() const { return m_worker.joinable(); }
    // Asks a running import to end between two categories.
    void StopImport() { m_stop = true; }
    const ImportOutcome& Outcome() const { return m_outcome; }

    // The two heights: the file choice alone, and with the log below it.

    void done(int result) override;

private:
    void Browse();
    // The dialog at its large height with the log, resizable from then on.
    void ShowLog();
    // Takes the lines the import gave since the last look; once it ended, its outcome.
    void TakeProgress();
    void Finish();

    CardStore& m_store;
    Prompter& m_prompter;
    QListWidget* m_log;
    // What the "..." button asks. Empty: cancelled.
    std::function<QString()> m_chooseFile;
    int m_smallHeight = 0;
    int m_largeHeight = 0;
    bool m_ran = false;
    ImportOutcome m_outcome;

    DataFolderWrite m_write;
    std::thread m_worker;
    std::atomic<bool> m_stop = false;
    QTimer m_progress;
    // Handed over from the import's thread.
    std::mutex m_mutex;
    QStringList m_lines;
    bool m_ended = false;
    ImportOutcome m_result;
};

// The file dialogs' filter for backup files, in the form QFileDialog takes.
QString BackupFileFilter();

}  // namespace quillet
