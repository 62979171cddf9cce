#include "quick_search.h"

#include <algorithm>

#include "codec.h"
#include "libraries.h"

namespace quillet {
namespace {

// How much of a long line a result shows: some text before the match, the rest after it.
constexpr std::size_t kLineBefore = 40;
constexpr std::size_t kLineMost = 160;

bool IsBlankByte(char byte) { return byte == ' ' || byte == '\t'; }

// The words of the typed text, split at blanks (the ideographic space too), UTF-8.
std::vector<std::string> TypedWords(std::string_view typed) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t at = 0; at < typed.size();) {
        const bool ideographicSpace = typed.substr(at, 3) == "\u3000";
        if (IsBlankByte(typed[at]) || ideographicSpace) {
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
            at += ideographicSpace ? 3 : 1;
        } else {
            word += typed[at++];
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// The value of a filter word (`lib:` or `lib：`), or nothing when the word is no such filter.
bool FilterValue(std::string_view word, std::string_view key, std::string& value) {
    if (!word.starts_with(key)) {
        return false;
    }
    word.remove_prefix(key.size());
    for (const std::string_view colon : {std::string_view(":"), std::string_view("\uFF1A")}) {
        if (word.starts_with(colon)) {
            value = word.substr(colon.size());
            return true;
        }
    }
    return false;
}

// A library by its number, file prefix or a beginning of its name; -1 for none.
int LibraryBeginning(std::string_view text) {
    if (const int library = LibraryNamed(text); library >= 0) {
        return library;
    }
    for (int library = 0; library < kLibraryCount && !text.empty(); ++library) {
        if (kLibraries[static_cast<std::size_t>(library)].name.starts_with(text)) {
            return library;
        }
    }
    return -1;
}

bool HasCapital(std::string_view text) {
    return std::ranges::any_of(text, [](char byte) { return byte >= 'A' && byte <= 'Z'; });
}

// The nearest character start at or after `at` (`after`), or at or before it, walking from `from`.
std::size_t CharacterStart(std::string_view text, std::size_t from, std::size_t at, bool after) {
    std::size_t start = from;
    while (start < at) {
        const std::size_t next = start + std::max<std::size_t>(1, CharacterLength(text.substr(start)));
        if (next > at) {
            return after ? next : start;
        }
        start = next;
    }
    return start;
}

// The line of the field around a match, cut to a readable length at character starts.
void TakeLine(std::string_view field, std::size_t match, std::size_t length, QuickHit& hit) {
    const std::size_t lineBreak = field.rfind('\n', match);
    const std::size_t lineStart = lineBreak == std::string_view::npos ? 0 : lineBreak + 1;
    std::size_t lineEnd = field.find_first_of("\r\n", match + length);
    lineEnd = lineEnd == std::string_view::npos ? field.size() : lineEnd;
    std::size_t start = lineStart;
    if (match - lineStart > kLineBefore) {
        start = CharacterStart(field, lineStart, match - kLineBefore, true);
    }
    std::size_t end = lineEnd;
    if (end - start > kLineMost) {
        end = CharacterStart(field, start, std::max(start + kLineMost, match + length), false);
        end = std::max(end, match + length);
    }
    hit.line.assign(field.substr(start, end - start));
    hit.markStart = match - start;
    hit.markLength = length;
}

}  // namespace

QuickQuery ParseQuickQuery(std::string_view typed) {
    QuickQuery query;
    SearchRequest& request = query.request;
    request.by = SearchBy::Both;
    request.allWords = true;
    std::string text, category;
    bool librariesGiven = false;
    for (const std::string& word : TypedWords(typed)) {
        std::string value;
        if (FilterValue(word, "lib", value)) {
            const int library = LibraryBeginning(value);
            if (library < 0) {
                query.error = "没有这个资料库：" + value;
                continue;
            }
            if (!librariesGiven) {
                request.libraries.fill(false);
                librariesGiven = true;
            }
            request.libraries[static_cast<std::size_t>(library)] = true;
        } else if (FilterValue(word, "cat", value)) {
            category += value;
        } else {
            text += (text.empty() ? "" : " ") + word;
        }
    }
    request.ignoreCase = !HasCapital(text) && !HasCapital(category);
    request.text = ToStoredText(text);
    request.categoryText = ToStoredText(category);
    if (!query.error.empty()) {
        request.text.clear();  // a filter that names nothing finds nothing, rather than everything
    }
    return query;
}

bool IsNameHit(const FoundCard& card, const TextMatcher& matcher) {
    bool allInName = matcher.WordCount() > 0;
    for (std::size_t word = 0; word < matcher.WordCount() && allInName; ++word) {
        allInName = matcher.Contains(card.name, word);
    }
    return allInName;
}

QuickHit MakeQuickHit(const FoundCard& card, const TextMatcher& matcher, bool nameHit) {
    QuickHit hit;
    hit.library = card.library;
    hit.categoryName = card.categoryName;
    hit.position = card.position;
    hit.name = card.name;
    if (nameHit) {
        // The text's first line says what the card is about.
        const std::size_t lineEnd = std::min(card.content.find_first_of("\r\n"), card.content.size());
        TakeLine(card.content.substr(0, lineEnd), 0, 0, hit);
        return hit;
    }
    for (const auto& [field, kind] :
         {std::pair{card.content, QuickHit::Field::Content}, std::pair{card.address, QuickHit::Field::Address}}) {
        std::size_t first = std::string_view::npos, length = 0;
        for (std::size_t word = 0; word < matcher.WordCount(); ++word) {
            const std::size_t at = matcher.Find(field, word);
            if (at < first) {
                first = at;
                length = matcher.Word(word).size();
            }
        }
        if (first != std::string_view::npos) {
            hit.field = kind;
            TakeLine(field, first, length, hit);
            return hit;
        }
    }
    // Only some words in the name, the others in other fields: the name shows where.
    hit.field = QuickHit::Field::Content;
    return hit;
}

std::vector<std::pair<std::size_t, std::size_t>> MatchRanges(std::string_view text, const TextMatcher& matcher) {
    std::vector<std::pair<std::size_t, std::size_t>> ranges;
    for (std::size_t word = 0; word < matcher.WordCount(); ++word) {
        const std::size_t length = matcher.Word(word).size();
        for (std::size_t from = 0; from < text.size();) {
            const std::size_t at = matcher.Find(text.substr(from), word);
            if (at == std::string_view::npos) {
                break;
            }
            ranges.emplace_back(from + at, length);
            from += at + length;
        }
    }
    std::ranges::sort(ranges);
    std::vector<std::pair<std::size_t, std::size_t>> joined;
    for (const auto& [start, length] : ranges) {
        if (!joined.empty() && start <= joined.back().first + joined.back().second) {
            joined.back().second = std::max(joined.back().second, start + length - joined.back().first);
        } else {
            joined.emplace_back(start, length);
        }
    }
    return joined;
}

}  // namespace quillet
