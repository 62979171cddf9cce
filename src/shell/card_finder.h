#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/quick_search.h"

namespace quillet {

// Finds cards as the user types. Each text is searched on a thread of the finder's own (and the scan's
// helpers), never on the window's; a new text stops the search still running. Hits arrive in batches: the
// first as soon as the first file that holds one was read, the rest while the window takes them, so neither a
// frequent word nor a big store ever makes the window wait.
class CardFinder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardFinder)

public:
    // At most this many hits of each kind are kept to show; the rest are only counted.
    static constexpr std::size_t kMostKept = 500;

    struct Results {
        QString typed;
        std::vector<QuickHit> names;          // every word in the card's name
        std::vector<QuickHit> others;         // found in the text or address
        std::size_t found = 0;                // all of them, kept or not
        std::vector<std::string> unreadable;  // UTF-8 messages, each damaged or unreadable file once
        std::string error;                    // UTF-8: what in the text could not be understood
        bool finished = false;
    };

    explicit CardFinder(std::filesystem::path dataFolder, QObject* parent = nullptr);
    ~CardFinder() override;

    // Searches for what was typed; an empty text ends the search and shows nothing.
    void Find(const QString& typed);
    // Searches again for the same text: the files changed.
    void Refresh() { Find(m_results.typed); }
    const Results& Current() const { return m_results; }
    // The words of the current text, as the search matches them.
    const TextMatcher& Matcher() const { return m_matcher; }

signals:
    // The results of a new text replace the old ones (`reset`), or more hits of the same text arrived.
    void resultsChanged(bool reset);

private:
    // What the search thread found for one text and the window has not taken yet.
    struct Batch {
        std::uint64_t generation = 0;
        QString typed;
        SearchRequest request;  // as the typed text was read
        std::string error;
        std::vector<QuickHit> names, others;
        std::size_t found = 0;
        std::vector<std::string> unreadable;
        bool finished = false;
        bool posted = false;  // the window was told
    };

    void Run();
    void Search(std::uint64_t generation, const QuickQuery& query);
    // Under the lock: tells the window there is something to take, once until it took it.
    void PostLocked();
    void TakeBatch();

    const std::filesystem::path m_dataFolder;
    Results m_results;
    TextMatcher m_matcher{{}, false, false};
    std::uint64_t m_shownGeneration = 0;

    std::mutex m_mutex;
    std::condition_variable m_wanted;
    std::uint64_t m_generation = 0;  // the text wanted
    QString m_typed;
    bool m_quit = false;
    std::atomic<bool> m_stop{false};
    Batch m_batch;
    std::thread m_thread;
};

}  // namespace quillet
