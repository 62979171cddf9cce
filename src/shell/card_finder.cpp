/*
 * Runs type-ahead card searches on one background thread started in the constructor and joined in
 * the destructor. Find raises a generation counter, stores the typed text and sets m_stop so a
 * scan in progress ends early. Run waits for a generation it has not done yet, parses the query
 * and streams matches into m_batch under m_mutex. PostLocked queues at most one TakeBatch call to
 * the object's thread at a time, and TakeBatch appends the new hits to m_results, starting over
 * when the generation changed, before emitting resultsChanged.
 */
#include "shell/card_finder.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QMetaObject>
#include <optional>
#include <utility>

namespace quillet {
namespace {

constexpr int kSearchNiceness = 4;

}  // namespace

CardFinder::CardFinder(std::filesystem::path dataFolder, QObject* parent)
    : QObject(parent), m_dataFolder(std::move(dataFolder)), m_thread([this] { Run(); }) {}

// Setting both flags ends the wait and any scan in progress, so the join returns.
CardFinder::~CardFinder() {
    {
        const std::lock_guard lock(m_mutex);
        m_quit = true;
        m_stop = true;
    }
    m_wanted.notify_one();
    m_thread.join();
}

// Each call is a new generation, even for the same text.
void CardFinder::Find(const QString& typed) {
    {
        const std::lock_guard lock(m_mutex);
        ++m_generation;
        m_typed = typed;
        m_stop = true;
    }
    m_wanted.notify_one();
}

void CardFinder::Run() {
    // Below the window's thread, so a search on every core never keeps it from the next key or paint; the
    // scan's helper threads inherit it.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kSearchNiceness);
    std::uint64_t done = 0;
    for (;;) {
        std::uint64_t generation = 0;
        QString typed;
        {
            std::unique_lock lock(m_mutex);
            // Several Find calls made during a scan fold into the newest one: if generations 3, 4
            // and 5 arrive while 2 runs, only 5 is searched next.
            m_wanted.wait(lock, [&] { return m_quit || m_generation != done; });
            if (m_quit) {
                return;
            }
            generation = m_generation;
            typed = m_typed;
            // m_stop is cleared under the lock together with reading the generation; a Find after
            // this point sets it again.
            m_stop = false;
        }
        const QuickQuery query = ParseQuickQuery(typed.toStdString());
        {
            const std::lock_guard lock(m_mutex);
            m_batch = Batch{};
            m_batch.generation = generation;
            m_batch.typed = typed;
            m_batch.request = query.request;
            m_batch.error = query.error;
        }
        Search(generation, query);
        done = generation;
    }
}

void CardFinder::Search(std::uint64_t generation, const QuickQuery& query) {
    const TextMatcher matcher(query.request.text, query.request.ignoreCase, query.request.allWords);
    std::size_t keptNames = 0, keptOthers = 0;
    const SearchSummary summary = StreamSearch(
        m_dataFolder, query.request,
        [&](const FoundCard& card) {
            // Past what is shown, a card is only counted: its line is never looked for.
            std::optional<QuickHit> hit;
            const bool nameHit = IsNameHit(card, matcher);
            // Name hits and other hits each keep at most kMostKept entries; beyond that a card
            // only raises the found count.
            if (std::size_t& kept = nameHit ? keptNames : keptOthers; kept < kMostKept) {
                ++kept;
                hit = MakeQuickHit(card, matcher, nameHit);
            }
            const std::lock_guard lock(m_mutex);
            ++m_batch.found;
            if (hit) {
                (hit->field == QuickHit::Field::Name ? m_batch.names : m_batch.others).push_back(std::move(*hit));
                PostLocked();
            }
        },
        nullptr, &m_stop);
    const std::lock_guard lock(m_mutex);
    // A batch is marked finished only when the scan ran to its end and no newer generation has
    // replaced the batch.
    if (!summary.stopped && m_batch.generation == generation) {
        m_batch.unreadable = summary.unreadable;
        m_batch.finished = true;
        PostLocked();
    }
}

// The caller holds m_mutex. While a posted TakeBatch has not run yet, new hits only add to the
// batch.
void CardFinder::PostLocked() {
    if (!m_batch.posted) {
        m_batch.posted = true;
        QMetaObject::invokeMethod(this, &CardFinder::TakeBatch, Qt::QueuedConnection);
    }
}

// Hits are moved out under the lock, leaving the batch's lists empty for the next ones, while
// found, unreadable and finished are copied as running totals.
void CardFinder::TakeBatch() {
    Batch batch;
    {
        const std::lock_guard lock(m_mutex);
        batch.generation = m_batch.generation;
        batch.typed = m_batch.typed;
        batch.request = m_batch.request;
        batch.error = m_batch.error;
        batch.names = std::exchange(m_batch.names, {});
        batch.others = std::exchange(m_batch.others, {});
        batch.found = m_batch.found;
        batch.unreadable = m_batch.unreadable;
        batch.finished = m_batch.finished;
        m_batch.posted = false;
    }
    const bool reset = batch.generation != m_shownGeneration;
    if (reset) {
        m_shownGeneration = batch.generation;
        m_results = Results{};
        m_results.typed = batch.typed;
        m_results.error = batch.error;
        m_matcher = TextMatcher(batch.request.text, batch.request.ignoreCase, batch.request.allWords);
    }
    for (auto [from, to] : {std::pair{&batch.names, &m_results.names}, std::pair{&batch.others, &m_results.others}}) {
        to->insert(to->end(), std::make_move_iterator(from->begin()), std::make_move_iterator(from->end()));
    }
    m_results.found = batch.found;
    m_results.unreadable = std::move(batch.unreadable);
    m_results.finished = batch.finished;
    emit resultsChanged(reset);
}

}  // namespace quillet
