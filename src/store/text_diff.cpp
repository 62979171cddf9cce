/*
 * Compares two texts line by line, then character by character inside changed lines. Lines splits
 * on LF and drops a trailing CR. Steps builds an edit script over any item vector: it trims the
 * common head and tail, then fills a longest-common-subsequence table. CompareTexts walks that
 * script and buffers runs of removed and added lines. Its flush pairs them, and MarkCharacters
 * runs Steps again over multi-byte characters to record the byte ranges that differ.
 */
#include "text_diff.h"

#include <algorithm>
#include <cstdint>

#include "text_search.h"

namespace quillet {
namespace {

// Beyond this many cells a table of common parts costs more than it shows: the middle is removed and added
// whole.
constexpr std::size_t kLargestTable = 4'000'000;

// Empty text gives no lines, and a final LF adds no empty last line: "a\nb\n" gives "a" and "b",
// while "a\n\nb" gives "a", "" and "b".
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<std::string_view> Characters(std::string_view text) {
    std::vector<std::string_view> characters;
    while (!text.empty()) {
        // The length is clamped to at least one byte and at most what remains, so the loop always
        // advances and never reads past the end.
        const std::size_t length = std::max<std::size_t>(1, std::min(CharacterLength(text), text.size()));
        characters.push_back(text.substr(0, length));
        text.remove_prefix(length);
    }
    return characters;
}

enum class Step { Same, Removed, Added };

// The shortest way from a to b by keeping a longest common subsequence: common ends first, then a table.
template <class Item>
std::vector<Step> Steps(const std::vector<Item>& a, const std::vector<Item>& b) {
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) {
        ++head;
    }
    std::size_t tail = 0;
    // Bounding tail by what head left keeps the two from overlapping: for "aa" against "a", head
    // is 1 and tail stays 0.
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) {
        ++tail;
    }
    const std::size_t n = a.size() - head - tail;
    const std::size_t m = b.size() - head - tail;
    std::vector<Step> steps(head, Step::Same);
    // With 2000 changed lines on each side, 2001 × 2001 = 4004001 cells exceed the limit, so all
    // 2000 are removed and then all 2000 added.
    if ((n + 1) * (m + 1) > kLargestTable) {
        steps.insert(steps.end(), n, Step::Removed);
        steps.insert(steps.end(), m, Step::Added);
    } else {
        // common[i][j]: the longest common part of a[head+i..] and b[head+j..].
        std::vector<std::uint32_t> common((n + 1) * (m + 1), 0);
        const auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return common[i * (m + 1) + j]; };
        for (std::size_t i = n; i-- > 0;) {
            for (std::size_t j = m; j-- > 0;) {
                // Filling from the bottom-right means both neighbours are ready; row n and column
                // m stay 0, the value for an empty suffix.
                at(i, j) = a[head + i] == b[head + j] ? at(i + 1, j + 1) + 1 : std::max(at(i + 1, j), at(i, j + 1));
            }
        }
        std::size_t i = 0, j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && a[head + i] == b[head + j]) {
                steps.push_back(Step::Same);
                ++i;
                ++j;
            } else if (j < m && (i == n || at(i, j + 1) >= at(i + 1, j))) {
                steps.push_back(Step::Added);
                ++j;
            } else {
                steps.push_back(Step::Removed);
                ++i;
            }
        }
    }
    // The common tail follows the middle, so the script covers every item of a and b in order.
    steps.insert(steps.end(), tail, Step::Same);
    return steps;
}

// Marks the characters of a changed line that its other side does not have.
void MarkCharacters(DiffLine& removed, DiffLine& added) {
    const std::vector<std::string_view> before = Characters(removed.text);
    const std::vector<std::string_view> after = Characters(added.text);
    std::size_t from = 0, to = 0;
    const auto mark = [](DiffLine& line, std::size_t begin, std::size_t length) {
        // Adjacent marks merge into one half-open byte range: removing "bc" from "abcd" gives (1,
        // 3), not (1, 2) and (2, 3).
        if (!line.marks.empty() && line.marks.back().second == begin) {
            line.marks.back().second += length;
        } else {
            line.marks.emplace_back(begin, begin + length);
        }
    };
    std::size_t i = 0, j = 0;
    for (const Step step : Steps(before, after)) {
        switch (step) {
            case Step::Same:
                // from and to are byte offsets into each line, advanced by each character's own
                // length because characters take one, two or four bytes.
                from += before[i++].size();
                to += after[j++].size();
                break;
            case Step::Removed:
                mark(removed, from, before[i].size());
                from += before[i++].size();
                break;
            case Step::Added:
                mark(added, to, after[j].size());
                to += after[j++].size();
                break;
        }
    }
}

}  // namespace

std::vector<DiffLine> CompareTexts(std::string_view older, std::string_view newer) {
    const std::vector<std::string_view> before = Lines(older);
    const std::vector<std::string_view> after = Lines(newer);
    std::vector<DiffLine> lines;
    std::size_t i = 0, j = 0;
    // A run of removed lines and the added lines right after it pair up line by line as changed lines.
    std::vector<DiffLine> removed, added;
    // The k-th removed line pairs with the k-th added line and gets character marks; with 3
    // removed and 1 added, the first pair is marked and the other two removed lines follow
    // unmarked.
    const auto flush = [&] {
        const std::size_t paired = std::min(removed.size(), added.size());
        for (std::size_t k = 0; k < paired; ++k) {
            MarkCharacters(removed[k], added[k]);
            lines.push_back(std::move(removed[k]));
            lines.push_back(std::move(added[k]));
        }
        for (std::size_t k = paired; k < removed.size(); ++k) {
            lines.push_back(std::move(removed[k]));
        }
        for (std::size_t k = paired; k < added.size(); ++k) {
            lines.push_back(std::move(added[k]));
        }
        removed.clear();
        added.clear();
    };
    for (const Step step : Steps(before, after)) {
        switch (step) {
            case Step::Same:
                // A common line ends the pending run, so changed lines never pair across it.
                flush();
                lines.push_back({DiffLine::Kind::Same, std::string(before[i]), {}});
                ++i;
                ++j;
                break;
            case Step::Removed:
                removed.push_back({DiffLine::Kind::Removed, std::string(before[i++]), {}});
                break;
            case Step::Added:
                added.push_back({DiffLine::Kind::Added, std::string(after[j++]), {}});
                break;
        }
    }
    // The final flush emits a run that reaches the end of both texts.
    flush();
    return lines;
}

}  // namespace quillet
