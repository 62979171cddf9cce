#include "shell/data_folder_watcher.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QSocketNotifier>

#include "store/card_history.h"
#include "store/recycle_bin.h"

namespace quillet {
namespace {

constexpr int kQuietMs = 150;
constexpr int kDeadlineMs = 1000;
constexpr int kRetryMs = 2000;

}  // namespace

DataFolderWatcher::DataFolderWatcher(CardStore& store, QObject* parent) : QObject(parent), m_store(store) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(kDeadlineMs);
    m_retry.setInterval(kRetryMs);
    connect(&m_quiet, &QTimer::timeout, this, &DataFolderWatcher::TakeIn);
    connect(&m_deadline, &QTimer::timeout, this, &DataFolderWatcher::TakeIn);
    connect(&m_retry, &QTimer::timeout, this, &DataFolderWatcher::Watch);
    m_store.TrackChangesOnDisk();
    Watch();
    // Conflict copies a file-sync tool left while the program was not running are merged once it is up.
    QTimer::singleShot(0, this, &DataFolderWatcher::TakeIn);
}

DataFolderWatcher::~DataFolderWatcher() {
    if (m_merger.joinable()) {
        m_merger.join();  // what it tells afterwards finds no watcher and is dropped
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void DataFolderWatcher::Watch() {
    if (m_fd < 0) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) {
            return;  // no watching on this system: changes show when a category is chosen again
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &DataFolderWatcher::OnEvents);
    }
    // Files written in place (a card appended), replaced by a rename (every other write and the sync tools),
    // made and removed. A folder that is not there yet (a new installation) is looked for again.
    constexpr std::uint32_t kEvents =
        IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
    m_folderWatch = ::inotify_add_watch(m_fd, m_store.CategoryFolder().c_str(), kEvents | IN_ONLYDIR);
    if (m_folderWatch < 0) {
        m_retry.start();
        return;
    }
    WatchOwnFolders();
    if (m_retry.isActive()) {
        // The folder is back (made, or made again): what it holds now is news against what was known.
        m_retry.stop();
        TakeIn();
    }
}

void DataFolderWatcher::WatchOwnFolders() {
    if (m_fd < 0) {
        return;
    }
    for (const std::string_view folder : {RecycleBin::kFolderName, CardHistory::kFolderName}) {
        // Adding a watch that is there already only gives its number again.
        ::inotify_add_watch(m_fd, (m_store.CategoryFolder() / folder).c_str(), IN_MOVED_TO | IN_CREATE | IN_ONLYDIR);
    }
}

void DataFolderWatcher::OnEvents() {
    alignas(inotify_event) char buffer[16 * 1024];
    bool folderGone = false;
    for (ssize_t got; (got = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            folderGone = folderGone || (event->wd == m_folderWatch &&
                                        (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (folderGone) {
        m_retry.start();
    }
    m_quiet.start();
    if (!m_deadline.isActive()) {
        m_deadline.start();
    }
}

void DataFolderWatcher::TakeIn() {
    m_quiet.stop();
    m_deadline.stop();
    WatchOwnFolders();
    if (m_merging) {
        m_takeInAgain = true;
        return;
    }
    if (!MayHoldConflictCopies(m_store.CategoryFolder())) {
        m_store.TakeInChangesOnDisk({});
        return;
    }
    m_merging = true;
    if (m_merger.joinable()) {
        m_merger.join();  // long done: it told us so
    }
    m_merger = std::thread([this, folder = m_store.ProgramFolder(), mine = m_store.KnownCategoryFiles()] {
        CardStore store(folder);
        std::vector<ConflictCopyMerged> merged;
        // A copy that cannot be merged now (another writer holds the folder) is tried again at the next change.
        static_cast<void>(store.MergeConflictCopies(merged, &mine));
        QMetaObject::invokeMethod(
            this, [this, merged = std::move(merged)]() mutable { TakeInMerged(std::move(merged)); },
            Qt::QueuedConnection);
    });
}

void DataFolderWatcher::TakeInMerged(std::vector<ConflictCopyMerged> merged) {
    m_merging = false;
    m_store.TakeInChangesOnDisk(std::move(merged));
    if (std::exchange(m_takeInAgain, false)) {
        TakeIn();
    }
}

}  // namespace quillet
