#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "card_search.h"
#include "text_search.h"

namespace quillet {

// What the search field of entry mode looks for, read from what was typed (UTF-8): blank-separated words that
// must all be somewhere in the card (name, text or address), ASCII letters in either case unless a word has a
// capital letter, and filters typed as words of their own: `lib:编程资料` (a library by a beginning of its name,
// or its number; repeatable) and `cat:文字` (categories whose name holds the text).
struct QuickQuery {
    SearchRequest request;
    std::string error;  // UTF-8: a filter that names nothing; the query then finds nothing
};
QuickQuery ParseQuickQuery(std::string_view typed);

// Where the first match of a found card lies, and the line around it to show.
struct QuickHit {
    enum class Field { Name, Content, Address };

    int library = 0;
    std::string categoryName;   // stored text
    std::size_t position = 0;   // the card's place in its category
    std::string name;           // stored text
    Field field = Field::Name;  // Name: every word is in the name
    std::string line;           // stored text: around the first match in the content or address, on one line
    std::size_t markStart = 0, markLength = 0;  // the match within `line`
};
// Whether every word is in the card's name: such a card is shown among the first.
bool IsNameHit(const FoundCard& card, const TextMatcher& matcher);
QuickHit MakeQuickHit(const FoundCard& card, const TextMatcher& matcher, bool nameHit);

// Every place in the text where a word of the matcher occurs (start, length in bytes), in order, overlapping
// places joined.
std::vector<std::pair<std::size_t, std::size_t>> MatchRanges(std::string_view text, const TextMatcher& matcher);

}  // namespace quillet
