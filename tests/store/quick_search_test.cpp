/*
 * Checks the quick search from typed text to displayed hit. ParseQuickQuery splits the text into
 * words and filters, StreamSearch walks the category files that SetUp writes and calls back for
 * each found card, and MakeQuickHit turns each card into either a name hit or a line of text with
 * a marked range. Find renders every hit as a string, so each expected case reads as the card name
 * or "name:line[mark]". MatchRanges is checked on its own for where words are found in stored
 * bytes.
 */
#include "store/quick_search.h"

#include <gtest/gtest.h>

#include "store/codec.h"
#include "store/text_search.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::TestFolder;
using test::WriteBytes;

// A store with cards whose names say what should find them.
class QuickSearchTest : public ::testing::Test {
protected:
    // The cases show Qulan files as library 0 and Quweb as library 3, which the lib: filters
    // select by.
    void SetUp() override {
        // The CRLF line break lets a case check that the shown line stops before the CR.
        Write("Qulan.001", "算法",
              {{"快速排序", "分治：选一个基准\r\n再排两边", ""},
               {"QuickSort in Qt", "void quickSort(int* a)", ""},
               {"堆", "建堆 O(n)，排序 O(n log n)", ""}});
        Write("Qulan.002", "Qt 笔记", {{"信号", "connect(sender, &A::done, this, &B::go);", ""}});
        Write("Quown.001", "日记", {{"排序以后", "今天整理了快速排序的笔记", ""}});
        Write("Quweb.001", "站点", {{"Qt 文档", "官方", "https://doc.qt.io/qt-6/qsort.html"}});
    }

    // Every text is converted to the stored encoding first, so files hold what the program itself
    // would write.
    void Write(const std::string& file, const std::string& category, const std::vector<CardRecord>& cards) {
        std::vector<CardRecord> stored;
        for (const CardRecord& card : cards) {
            stored.push_back({ToStoredText(card.name), ToStoredText(card.content), ToStoredText(card.address)});
        }
        WriteBytes(folder / file, CategoryBytes(ToStoredText(category), stored));
    }

    // Every hit as "名字" for a name hit, "名字:行[标记]" otherwise, in search order.
    std::vector<std::string> Find(std::string_view typed) {
        const QuickQuery query = ParseQuickQuery(typed);
        // The matcher is built from the parsed request, so the marks agree with what the search
        // matched.
        const TextMatcher matcher(query.request.text, query.request.ignoreCase, query.request.allWords);
        std::vector<std::string> found;
        StreamSearch(folder.Path(), query.request, [&](const FoundCard& card) {
            const QuickHit hit = MakeQuickHit(card, matcher, IsNameHit(card, matcher));
            std::string shown = ToUtf8(hit.name);
            // Line hits are cut into three parts at markStart and markLength on the stored bytes,
            // each converted separately, so a mark is always whole characters.
            if (hit.field != QuickHit::Field::Name) {
                shown += ":" + ToUtf8(hit.line.substr(0, hit.markStart)) + "[" +
                         ToUtf8(hit.line.substr(hit.markStart, hit.markLength)) + "]" +
                         ToUtf8(hit.line.substr(hit.markStart + hit.markLength));
            }
            found.push_back(shown);
        });
        return found;
    }

    TestFolder folder;
};

TEST_F(QuickSearchTest, typedQuery_findsByWordsCaseRuleAndFilters) {
    const struct {
        const char* typed;
        std::vector<std::string> found;
    } cases[] = {
        {"排序", {"快速排序", "堆:建堆 O(n)，[排序] O(n log n)", "排序以后"}},
        {"quicksort", {"QuickSort in Qt"}},                           // no capital: either case, name and text
        {"quickSort", {"QuickSort in Qt:void [quickSort](int* a)"}},  // a capital: exact
        {"排序 笔记", {"排序以后:今天整理了快速[排序]的笔记"}},       // every word, name or text
        {"基准 两边", {"快速排序:分治：选一个[基准]"}},               // the line of the first match, no CR
        {"qt lib:网络", {"Qt 文档"}},
        {"qt lib:3 lib:编程", {"QuickSort in Qt", "Qt 文档"}},
        {"qt lib：0", {"QuickSort in Qt"}},  // the full-width colon too
        {"go cat:qt", {"信号:connect(sender, &A::done, this, &B::[go]);"}},
        {"go cat:QT", {}},  // a capital in the filter: exact, so no category "QT"
        {"qsort", {"Qt 文档:https://doc.qt.io/qt-6/[qsort].html"}},
        {"qt lib:nowhere", {}},  // a filter that names nothing finds nothing
        {"lib:0", {}},           // filters alone find nothing
        {"　 ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(Find(c.typed), c.found);
    }
    // A library name that is unknown is reported as an error on the parsed query.
    EXPECT_EQ(ParseQuickQuery("a lib:nowhere").error, "没有这个资料库：nowhere");
}

// 60 repeats of two characters give 120 characters on each side of the target; with two-byte
// stored characters that is 240 bytes per side, far over the limit checked below.
TEST_F(QuickSearchTest, longLine_isCutAroundTheMatchAtCharacterStarts) {
    std::string text;
    for (int i = 0; i < 60; ++i) {
        text += "汉字";
    }
    // The extra files give the search more than one category to walk past.
    Write("Qumy.001", "x", {});
    Write("Quown.002", "长", {{"long", text + "目标" + text, ""}});
    const std::vector<std::string> found = Find("目标");
    ASSERT_EQ(found.size(), 1u);
    const QuickHit hit = [&] {
        const QuickQuery query = ParseQuickQuery("目标");
        // Case is ignored and all words are required, as the parse of a lowercase-free single word
        // yields.
        const TextMatcher matcher(query.request.text, true, true);
        QuickHit made;
        StreamSearch(folder.Path(), query.request,
                     [&](const FoundCard& card) { made = MakeQuickHit(card, matcher, IsNameHit(card, matcher)); });
        return made;
    }();
    EXPECT_LE(hit.line.size(), 170u);
    EXPECT_EQ(hit.line.substr(hit.markStart, hit.markLength), ToStoredText("目标"));
    // Converting to UTF-8 and back gives the same bytes only if the cut started and ended on
    // character boundaries.
    EXPECT_EQ(ToStoredText(ToUtf8(hit.line)), hit.line) << "no character cut in two";
    // Every character before the mark is two bytes, so a start on a character boundary is even.
    EXPECT_EQ(hit.markStart % 2, 0u);
}

// Ranges are (start, length) pairs in bytes. In "Qt的qt信号" the second "qt" is at 4 and "信号" at 6,
// so {4,2} and {6,4} join into {4,6}; "abc" at 0 and "bcd" at 1 overlap into {0,4}; in the
// four-byte case the two "0" bytes inside the character are skipped and only the one at 5 counts.
TEST(MatchRanges, everyPlaceOfEveryWord_inOrderAndJoined) {
    const struct {
        const char* what;
        std::string text, words;
        bool ignoreCase;
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
    } cases[] = {
        {"Chinese, each place", ToStoredText("排序和排序"), ToStoredText("排序"), false, {{0, 4}, {6, 4}}},
        {"never inside a character", "\xB0\xA1\xB0\xA1", "\xA1\xB0", false, {}},
        {"mixed, two words, either case",
         ToStoredText("Qt的qt信号"),
         ToStoredText("qt 信号"),
         true,
         {{0, 2}, {4, 6}}},  // touching places make one
        {"overlapping words joined", "abcd", "abc bcd", false, {{0, 4}}},
        {"a GB18030 four-byte character",
         "a\x81\x30\x81\x30"
         "0",
         "0",
         false,
         {{5, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MatchRanges(c.text, TextMatcher(c.words, c.ignoreCase, true)), c.ranges);
    }
}

}  // namespace
}  // namespace quillet
