#pragma once

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "card_record.h"
#include "libraries.h"

namespace quillet {

enum class SearchBy { Name = 0, Content = 1, Both = 2 };  // content: the content or the address

struct SearchRequest {
    std::string text;  // stored text
    SearchBy by = SearchBy::Name;
    std::array<bool, 4> libraries{true, true, true, true};
    // Beyond the dialog: ASCII letters in either case, and every blank-separated word somewhere in the card.
    bool ignoreCase = false;
    bool allWords = false;
    // Only categories whose name holds this text (stored text; empty: every category), in the same case rule.
    std::string categoryText;
};

struct SearchHit {
    int library = 0;
    std::string categoryName;  // stored text
    CardRecord card;
};

struct SearchOutcome {
    std::vector<SearchHit> hits;  // library order, then file order, then card order
    // Files that could not be read or are damaged: they gave no results. UTF-8 messages naming the file.
    std::vector<std::string> unreadable;
    bool stopped = false;
};

// What a running search has done so far, read by another thread.
class SearchProgress final {
public:
    struct Snapshot {
        bool running = false;
        int found = 0;
        std::string categoryName;  // stored text: the category of the last card found
        int foundInCategory = 0;
    };

    void Begin();
    void Found(const std::string& categoryName, int inCategory, int total);
    void Finish();
    Snapshot Get() const;

private:
    mutable std::mutex m_mutex;
    Snapshot m_state;
};

// A card a search found, as its file holds it: the views are valid only during the call that shows it.
struct FoundCard {
    int library = 0;
    std::string_view categoryName;  // stored text
    std::size_t position = 0;       // the card's place in its category
    std::string_view name, content, address;
};
using FoundCardVisitor = std::function<void(const FoundCard& card)>;

struct SearchSummary {
    std::size_t found = 0;
    // Files that could not be read or are damaged: they gave no results. UTF-8 messages naming the file.
    std::vector<std::string> unreadable;
    bool stopped = false;
};

// Searches the category files of the ticked libraries in the data folder and shows each card found to `visit`
// in library order, then file order, then card order, nothing copied: each file is read once into a buffer
// and scanned there, by as many threads as the computer has cores (at most `threads`, 0: all of them), each
// file's cards shown once the file was read through (a damaged file shows none). A set `stop` ends the search
// after the card at hand with what was found so far. `visit` is called by one thread at a time.
SearchSummary StreamSearch(const std::filesystem::path& dataFolder, const SearchRequest& request,
                           const FoundCardVisitor& visit, SearchProgress* progress = nullptr,
                           const std::atomic<bool>* stop = nullptr, unsigned threads = 0);

// The same, with every card found copied into the outcome.
SearchOutcome SearchCards(const std::filesystem::path& dataFolder, const SearchRequest& request,
                          SearchProgress* progress = nullptr, const std::atomic<bool>* stop = nullptr);

}  // namespace quillet
