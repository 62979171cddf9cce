#pragma once

#include <QObject>
#include <QTimer>
#include <filesystem>
#include <thread>
#include <vector>

#include "store/card_store.h"

class QSocketNotifier;

namespace quillet {

// Watches the data folder for what other programs and computers write there and has the store tell the windows.
// A burst of changes (a file-sync tool bringing over hundreds of files) is taken in once: after the folder has
// been quiet for a moment, and never later than a second after the first change.
class DataFolderWatcher final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataFolderWatcher)

public:
    explicit DataFolderWatcher(CardStore& store, QObject* parent = nullptr);
    ~DataFolderWatcher() override;

private:
    void Watch();
    // The bin and the history, where a sync tool's copies of the program's own files arrive: only what arrives
    // there is news. Made late (the first deletion makes the bin), so looked for again at each take-in.
    void WatchOwnFolders();
    void OnEvents();
    void TakeIn();
    void TakeInMerged(std::vector<ConflictCopyMerged> merged);

    CardStore& m_store;
    // Conflict copies are merged by a store of its own on this thread: ten thousand of them never hold the window.
    std::thread m_merger;
    bool m_merging = false;
    bool m_takeInAgain = false;  // a change came while the merger ran
    int m_fd = -1;
    int m_folderWatch = -1;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_quiet;     // restarted by every change
    QTimer m_deadline;  // started by the first change of a burst
    QTimer m_retry;     // until the data folder exists
};

}  // namespace quillet
