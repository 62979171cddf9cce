#include "card_search.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "byte_source.h"
#include "category_file.h"
#include "data_folder.h"
#include "field_reader.h"
#include "text_search.h"

namespace quillet {

void SearchProgress::Begin() {
    const std::lock_guard lock(m_mutex);
    m_state = Snapshot{true, 0, {}, 0};
}

void SearchProgress::Found(const std::string& categoryName, int inCategory, int total) {
    const std::lock_guard lock(m_mutex);
    m_state.found = total;
    m_state.categoryName = categoryName;
    m_state.foundInCategory = inCategory;
}

void SearchProgress::Finish() {
    const std::lock_guard lock(m_mutex);
    m_state.running = false;
}

SearchProgress::Snapshot SearchProgress::Get() const {
    const std::lock_guard lock(m_mutex);
    return m_state;
}

namespace {

// Files up to this size are read whole into the search's one buffer; a larger one (no real category is) is
// read through a small buffer instead, so memory never follows a file's size beyond it.
constexpr std::uint64_t kWholeReadLimit = 256u << 20;

// The rest of the file into the buffer, which only grows, so one allocation serves every file of the search.
StoreError ReadWhole(FileSource& source, const std::filesystem::path& file, std::string& buffer, std::size_t& size) {
    size = static_cast<std::size_t>(source.Remaining());
    if (buffer.size() < size) {
        buffer.resize(size);
    }
    if (!source.Read(buffer.data(), size)) {
        return source.ReadErrno() != 0 ? StoreError::FromErrno(StoreErrorKind::CannotRead, file, source.ReadErrno())
                                       : StoreError{StoreErrorKind::CannotRead, file, "文件在读出时变短了"};
    }
    return {};
}

// Where the text occurs in a file's bytes, found with one pass over them: a field needs the full test only
// when the next occurrence lies inside it, which makes a search cost about one scan of the file.
class Occurrences final {
public:
    // With `ignoreCase`, `caseBits` are the text's CaseBitsOf, kept by the caller for the search's length.
    void Start(std::string_view bytes, std::string_view text, bool ignoreCase, std::string_view caseBits) {
        m_bytes = bytes;
        m_text = text;
        m_ignoreCase = ignoreCase;
        m_caseBits = caseBits;
        m_next = bytes.data();
        m_searched = false;
    }

    // Whether the field lies in the file's bytes; a field converted elsewhere is tested on its own.
    bool Covers(std::string_view field) const {
        return !m_bytes.empty() && field.data() >= m_bytes.data() &&
               field.data() + field.size() <= m_bytes.data() + m_bytes.size();
    }

    // The first occurrence inside a covered field, or nullptr. Fields are asked about in file order.
    const char* FirstIn(std::string_view field) {
        const char* const begin = field.data();
        if (field.size() < m_text.size()) {
            return nullptr;
        }
        if (!m_searched || (m_next && m_next < begin)) {
            const char* const end = m_bytes.data() + m_bytes.size();
            m_next = m_ignoreCase ? FindTextIgnoringCase(begin, end, m_text, m_caseBits) : FindText(begin, end, m_text);
            m_searched = true;
        }
        return m_next && m_next + m_text.size() <= begin + field.size() ? m_next : nullptr;
    }

private:
    std::string_view m_bytes;
    std::string_view m_text;
    const char* m_next = nullptr;  // nullptr: no occurrence after the last field asked about
    bool m_searched = false;
    bool m_ignoreCase = false;
    std::string_view m_caseBits;
};

class CardTest final {
public:
    explicit CardTest(const SearchRequest& request)
        : m_matcher(request.text, request.ignoreCase, request.allWords),
          m_by(request.by),
          m_category(request.categoryText, request.ignoreCase, false) {}

    bool Searches() const { return m_matcher.WordCount() > 0; }

    // Whether the cards of a category of that name are searched at all.
    bool SearchesCategory(std::string_view name) const {
        return m_category.WordCount() == 0 || m_category.Contains(name, 0);
    }

    // The file whose cards come next; their fields may lie in these bytes. The first word is found in the
    // whole file at once, which is what a search costs: a card without it is not looked at any further.
    void StartFile(std::string_view bytes) {
        if (Searches()) {
            m_occurrences.Start(bytes, m_matcher.Word(0), m_matcher.IgnoresCase(0), m_matcher.CaseBits(0));
        }
    }

    bool Matches(std::string_view name, std::string_view content, std::string_view address) {
        for (std::size_t word = 0; word < m_matcher.WordCount(); ++word) {
            const bool found = (m_by != SearchBy::Content && Holds(name, word)) ||
                               (m_by != SearchBy::Name && (Holds(content, word) || Holds(address, word)));
            if (!found) {
                return false;
            }
        }
        return true;
    }

private:
    bool Holds(std::string_view field, std::size_t word) {
        if (word == 0 && m_occurrences.Covers(field)) {
            const char* candidate = m_occurrences.FirstIn(field);
            return candidate && ContainsTextFrom(field, m_matcher.Word(0), candidate, m_matcher.IgnoresCase(0));
        }
        return m_matcher.Contains(field, word);
    }

    TextMatcher m_matcher;
    SearchBy m_by;
    TextMatcher m_category;
    Occurrences m_occurrences;
};

// What one file gave: its name, and the cards found, as views into the file's bytes where they lie there, else
// into strings of their own.
struct FileScan {
    std::size_t turn = 0;  // the file's place among the search's files
    std::string categoryName;
    std::vector<FoundCard> found;
    std::deque<std::string> owned;
    StoreError error;

    void Clear() {
        categoryName.clear();
        found.clear();
        owned.clear();
        error = {};
    }
};

// One category file's cards tested in order. `bytes`: what the source holds in memory, whose views stay valid.
StoreError ScanCategoryCards(ByteSource& source, std::string_view bytes, const std::filesystem::path& file, int library,
                             CardTest& test, const std::atomic<bool>* stop, FileScan& scan) {
    FieldReader reader(source);
    std::int32_t count = 0;
    if (StoreError error = ReadCategoryHeader(reader, file, HeaderCheck::Check, scan.categoryName, count)) {
        return error;
    }
    if (!test.SearchesCategory(scan.categoryName)) {
        return {};
    }
    const auto kept = [&](std::string_view field) {
        const bool inBytes = !bytes.empty() && field.data() >= bytes.data() &&
                             field.data() + field.size() <= bytes.data() + bytes.size();
        return inBytes || field.empty() ? field : std::string_view(scan.owned.emplace_back(field));
    };
    bool stopped = false;
    std::size_t index = 0;
    const std::int32_t read = reader.VisitCards(
        count,
        [&](const CardFields& card) {
            if (test.Matches(card.name, card.content, card.address)) {
                scan.found.push_back({library, {}, index, kept(card.name), kept(card.content), kept(card.address)});
            }
            ++index;
            stopped = stop && stop->load(std::memory_order_relaxed);
            return !stopped;
        },
        Content::Read);
    if (read < count && !stopped) {
        return reader.Error(file);
    }
    return {};
}

// The files a search reads, in the order their cards are shown; a library whose folder could not be listed
// has its error where its files would end.
struct SearchJob {
    int library = 0;
    std::filesystem::path file;
    StoreError listError;
};

std::vector<SearchJob> SearchJobs(const std::filesystem::path& dataFolder, const SearchRequest& request) {
    std::vector<SearchJob> jobs;
    for (int library = 0; library < kLibraryCount; ++library) {
        if (!request.libraries[static_cast<std::size_t>(library)]) {
            continue;
        }
        StoreError listError;
        for (std::filesystem::path& file : CategoryFiles(dataFolder, library, &listError)) {
            jobs.push_back({library, std::move(file), {}});
        }
        if (listError) {
            jobs.push_back({library, {}, std::move(listError)});
        }
    }
    return jobs;
}

// Reads one file into the buffer (a file too large for it through a small one instead) and scans it.
void ScanFile(const SearchJob& job, CardTest& test, const std::atomic<bool>* stop, std::string& buffer,
              FileScan& scan) {
    FileSource source;
    if ((scan.error = source.Open(job.file))) {
        return;
    }
    if (source.Remaining() > kWholeReadLimit) {
        test.StartFile({});
        scan.error = ScanCategoryCards(source, {}, job.file, job.library, test, stop, scan);
        return;
    }
    std::size_t size = 0;
    if ((scan.error = ReadWhole(source, job.file, buffer, size))) {
        return;
    }
    const std::string_view bytes(buffer.data(), size);
    MemorySource inMemory(bytes);
    test.StartFile(bytes);
    scan.error = ScanCategoryCards(inMemory, bytes, job.file, job.library, test, stop, scan);
}

// A file's scan and the buffer its found cards point into.
struct ScanSlot {
    std::string buffer;
    FileScan scan;
};

// Files are scanned side by side but shown in order. A file scanned before its turn waits in its slot, and
// whichever thread finds the next turn ready shows it and every one ready after it; meanwhile the others go on
// scanning, so no thread idles while the one showing is held up (by a full pipe, say). The slots, one more
// than the threads, bound how far the scans run ahead.
class ScanQueue final {
public:
    explicit ScanQueue(std::size_t threads) : m_slots(threads + 1) {
        for (ScanSlot& slot : m_slots) {
            m_free.push_back(&slot);
        }
    }

    ScanSlot* Take() {
        std::unique_lock lock(m_mutex);
        m_freed.wait(lock, [&] { return !m_free.empty(); });
        ScanSlot* slot = m_free.back();
        m_free.pop_back();
        return slot;
    }

    void Give(ScanSlot* slot) {
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back(slot);
        }
        m_freed.notify_one();
    }

    // The slot of that turn is scanned; shows it, and what is ready after it, unless another thread is showing.
    template <class Show>
    void Done(std::size_t turn, ScanSlot* slot, const Show& show) {
        std::unique_lock lock(m_mutex);
        m_ready.emplace(turn, slot);
        if (m_showing) {
            return;  // the thread showing sees it before it stops
        }
        m_showing = true;
        while (!m_ready.empty() && m_ready.begin()->first == m_next) {
            ScanSlot* next = m_ready.begin()->second;
            m_ready.erase(m_ready.begin());
            lock.unlock();
            show(*next);
            lock.lock();
            m_free.push_back(next);
            ++m_next;
            m_freed.notify_one();
        }
        m_showing = false;
    }

private:
    std::vector<ScanSlot> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    std::vector<ScanSlot*> m_free;
    std::map<std::size_t, ScanSlot*> m_ready;
    std::size_t m_next = 0;
    bool m_showing = false;
};

}  // namespace

SearchSummary StreamSearch(const std::filesystem::path& dataFolder, const SearchRequest& request,
                           const FoundCardVisitor& visit, SearchProgress* progress, const std::atomic<bool>* stop,
                           unsigned threads) {
    SearchSummary summary;
    if (progress) {
        progress->Begin();
    }
    const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
    const std::vector<SearchJob> jobs =
        CardTest(request).Searches() ? SearchJobs(dataFolder, request) : std::vector<SearchJob>{};
    std::atomic<std::size_t> nextJob{0};
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const auto helpers = static_cast<std::size_t>(
        std::min<std::size_t>(threads == 0 ? cores : std::min(threads, cores), std::max<std::size_t>(jobs.size(), 1)) -
        1);
    ScanQueue queue(helpers + 1);
    const auto show = [&](ScanSlot& slot) {
        const SearchJob& job = jobs[slot.scan.turn];
        FileScan& scan = slot.scan;
        if (job.listError || scan.error) {
            // A damaged file gives nothing, not the cards before the damage.
            summary.unreadable.push_back(job.listError ? job.listError.Message() : scan.error.Message());
            return;
        }
        int inCategory = 0;
        for (FoundCard& card : scan.found) {
            card.categoryName = scan.categoryName;
            visit(card);
            ++summary.found;
            if (progress) {
                progress->Found(scan.categoryName, ++inCategory, static_cast<int>(summary.found));
            }
        }
    };
    const auto work = [&] {
        CardTest test(request);
        for (;;) {
            // The slot first: the thread with the earliest turn not yet scanned always has one.
            ScanSlot* slot = queue.Take();
            const std::size_t turn = nextJob.fetch_add(1);
            if (turn >= jobs.size()) {
                queue.Give(slot);
                break;
            }
            const SearchJob& job = jobs[turn];
            slot->scan.Clear();
            slot->scan.turn = turn;
            if (!job.listError && !stopped()) {
                ScanFile(job, test, stop, slot->buffer, slot->scan);
            }
            queue.Done(turn, slot, show);
        }
    };
    std::vector<std::thread> helping;
    for (std::size_t i = 0; i < helpers; ++i) {
        helping.emplace_back(work);
    }
    work();
    for (std::thread& helper : helping) {
        helper.join();
    }
    summary.stopped = stopped();
    if (progress) {
        progress->Finish();
    }
    return summary;
}

SearchOutcome SearchCards(const std::filesystem::path& dataFolder, const SearchRequest& request,
                          SearchProgress* progress, const std::atomic<bool>* stop) {
    SearchOutcome outcome;
    SearchSummary summary = StreamSearch(
        dataFolder, request,
        [&outcome](const FoundCard& card) {
            outcome.hits.push_back(
                {card.library, std::string(card.categoryName),
                 CardRecord{std::string(card.name), std::string(card.content), std::string(card.address)}});
        },
        progress, stop);
    outcome.unreadable = std::move(summary.unreadable);
    outcome.stopped = summary.stopped;
    return outcome;
}

}  // namespace quillet
