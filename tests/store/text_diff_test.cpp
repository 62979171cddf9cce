/*
 * Checks CompareTexts, which lists two texts line by line as same, removed or added, and marks the
 * changed characters on paired lines. Shown renders each DiffLine with a two-character prefix and
 * puts brackets around each marked [begin, end) range. Each piece is converted from stored text to
 * UTF-8 separately.
 */
#include "store/text_diff.h"

#include <gtest/gtest.h>

#include "store/codec.h"

namespace quillet {
namespace {

// A comparison written as lines: "  same", "- removed", "+ added", with the marked characters in [brackets].
std::vector<std::string> Shown(std::string_view older, std::string_view newer) {
    std::vector<std::string> shown;
    for (const DiffLine& line : CompareTexts(ToStoredText(older), ToStoredText(newer))) {
        std::string text = line.kind == DiffLine::Kind::Same      ? "  "
                           : line.kind == DiffLine::Kind::Removed ? "- "
                                                                  : "+ ";
        std::size_t at = 0;
        // Assumes the marks come in increasing order without overlap and fall on character
        // boundaries, since each piece is converted on its own.
        for (const auto& [begin, end] : line.marks) {
            text += ToUtf8(line.text.substr(at, begin - at)) + "[" + ToUtf8(line.text.substr(begin, end - begin)) + "]";
            at = end;
        }
        shown.push_back(text + ToUtf8(line.text.substr(at)));
    }
    return shown;
}

TEST(TextDiff, linesAndCharacters) {
    struct Case {
        const char* what;
        const char* older;
        const char* newer;
        std::vector<std::string> shown;
    };
    // The cases show these rules: a final newline starts no empty line, CR LF counts as LF, and
    // empty text has no lines. Changed lines pair up as removed then added, and leftover removals
    // follow the pairs.
    const Case cases[] = {
        {"the same", "a\nb", "a\nb", {"  a", "  b"}},
        {"a line added", "a\nc", "a\nb\nc", {"  a", "+ b", "  c"}},
        {"a line removed", "a\nb\nc", "a\nc", {"  a", "- b", "  c"}},
        {"a changed line marks its characters",
         "int x = 1;\nend",
         "int y = 1;\nend",
         {"- int [x] = 1;", "+ int [y] = 1;", "  end"}},
        {"Chinese characters, never half of one", "数据结构\n", "数据库结构\n", {"- 数据结构", "+ 数据[库]结构"}},
        {"a character only GB18030 holds", "字𠀀a", "字𠀁a", {"- 字[𠀀]a", "+ 字[𠀁]a"}},
        {"CR LF is LF", "a\r\nb\r\n", "a\nb\n", {"  a", "  b"}},
        {"two changed lines and one more removed",
         "x1\nx2\nx3\nkeep",
         "y1\ny2\nkeep",
         {"- [x]1", "+ [y]1", "- [x]2", "+ [y]2", "- x3", "  keep"}},
        {"from nothing", "", "new", {"+ new"}},
        {"to nothing", "old", "", {"- old"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Shown(c.older, c.newer), c.shown) << c.what;
    }
}

TEST(TextDiff, aHugeChangeIsShownWholeInsteadOfTakingLong) {
    std::string older, newer;
    for (int i = 0; i < 5000; ++i) {
        older += "old " + std::to_string(i) + "\n";
        newer += "new " + std::to_string(i) + "\n";
    }
    const std::vector<DiffLine> lines = CompareTexts("head\n" + older + "tail", "head\n" + newer + "tail");
    // The lines are head, 5000 removed, 5000 added and tail: 1 + 5000 + 5000 + 1 = 10002.
    ASSERT_EQ(lines.size(), 10002u);
    EXPECT_EQ(lines.front().kind, DiffLine::Kind::Same);
    EXPECT_EQ(lines.back().kind, DiffLine::Kind::Same);
}

}  // namespace
}  // namespace quillet
