/*
 * Tests the search over category files. At the bottom is a finder that accepts a match only where
 * it starts on a character boundary of code page 936 / GB18030 byte text. Above it sit a
 * TextMatcher that can fold case and split the query into words, SearchCards over a small data
 * folder, and StreamSearch, which streams hits to a callback and may use several threads. Slow
 * reference walkers defined here judge the fast finder on random input. The fixture writes one
 * category per file, with the library told by the file prefix, and formats each hit as
 * "library/category/card".
 */
#include "store/card_search.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <thread>

#include "store/category_file.h"
#include "store/data_folder.h"
#include "store/text_search.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::TestFolder;
using test::WriteBytes;

// Code page 936 bytes: 啊 = B0 A1, 中 = D6 D0; a GB18030 four-byte character = 81 30 81 30.
const std::string kAh = "\xB0\xA1";
const std::string kFourByte = "\x81\x30\x81\x30";

// The boundary is found by walking characters from the front. For kAh + kAh the text A1 B0 sits at
// offset 1, inside the first character, so it is not found; after kAh alone, offset 2 is a
// character start, so the same bytes are found there.
TEST(TextSearch, containment_startsOnlyAtACharacterBoundary) {
    const struct {
        const char* what;
        std::string field;
        std::string text;
        bool found;
    } cases[] = {
        {"plain substring", "xabx", "ab", true},
        {"case-sensitive", "AB", "ab", false},
        {"empty field", "", "a", false},
        {"double-byte text across two characters", kAh + kAh, "\xA1\xB0", false},
        {"the same bytes later on a boundary", kAh + "\xA1\xB0", "\xA1\xB0", true},
        {"ASCII letter as a trail byte",
         "\xB0"
         "a",
         "a", false},
        {"digit inside a four-byte character", kFourByte, "0", false},
        {"across the halves of a four-byte character", kFourByte, "\x30\x81", false},
        {"four-byte character after ASCII", "a" + kFourByte, kFourByte, true},
        {"digit after a four-byte character", kFourByte + "0", "0", true},
        {"lead byte at the very end", "ab\xB0", "\xB0", true},
        {"across characters after a blank", "a " + kAh + kAh + kAh, "\xA1\xB0", false},
        {"inside a four-byte character after a blank", "x " + kFourByte, "0", false},
        {"a digit is no resting point", "x " + kFourByte + kAh, "\x81\x30\xB0", false},
    };
    // A lone lead byte at the end of the field still counts as a character start, as the "lead
    // byte at the very end" case expects.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ContainsText(c.field, c.text), c.found);
    }
}

// The boundary rule spelt out the slow way: every character start, walked from the front, tried in turn.
bool ContainsTextSlowly(std::string_view field, std::string_view text) {
    // Each step adds the length of the character that starts at the current offset, so only
    // character starts are tried; the loop ends once the text no longer fits in what is left.
    for (std::size_t at = 0; at + text.size() <= field.size(); at += CharacterLength(field.substr(at))) {
        if (field.substr(at, text.size()) == text) {
            return true;
        }
    }
    return false;
}

// Letters that are characters of their own lowered, walked from the front.
std::string FoldedSlowly(std::string_view text) {
    std::string folded(text);
    // The same front-to-back walk, so a byte is judged by the character it belongs to and not by
    // its value alone.
    for (std::size_t at = 0; at < folded.size(); at += CharacterLength(std::string_view(folded).substr(at))) {
        // Only a one-byte character in A–Z is lowered; an uppercase-looking trail byte inside a
        // double-byte character is left as it is. 32 is the ASCII distance from 'A' to 'a'.
        if (CharacterLength(std::string_view(folded).substr(at)) == 1 && folded[at] >= 'A' && folded[at] <= 'Z') {
            folded[at] = static_cast<char>(folded[at] + 32);
        }
    }
    return folded;
}

TEST(TextSearch, fastFinder_agreesWithAPlainSearchOnRandomFields) {
    // Few distinct bytes, lead bytes and digits among them, so that matches, near misses and four-byte
    // sequences are common; lengths around the 16- and 32-byte steps of the finder.
    const char alphabet[] = {'a', 'b', 'A', '0', ' ', '\x81', '\xB0', '\xA1', '\x30'};
    // A fixed seed makes any failure repeatable.
    std::mt19937 random(1);
    auto pick = [&](std::size_t length) {
        std::string text;
        for (std::size_t i = 0; i < length; ++i) {
            text += alphabet[random() % sizeof alphabet];
        }
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        // Fields are 0 to 99 bytes and texts 1 to 5 bytes, so an empty text is never tried.
        const std::string field = pick(random() % 100);
        const std::string text = pick(1 + random() % 5);
        SCOPED_TRACE(::testing::PrintToString(field) + " / " + ::testing::PrintToString(text));
        // memmem gives the first byte match with no boundary rule, so FindText must return the
        // same pointer, or null when nothing matches; the boundary rule is checked separately
        // through ContainsText.
        const void* plain = ::memmem(field.data(), field.size(), text.data(), text.size());
        ASSERT_EQ(FindText(field.data(), field.data() + field.size(), text), plain);
        ASSERT_EQ(ContainsText(field, text), ContainsTextSlowly(field, text));
        // Either case: the same as lowering every letter that is a character of its own on both sides first.
        const TextMatcher eitherCase(text, true, false);
        // Word 0 is the whole text here, since all-words is off.
        ASSERT_EQ(eitherCase.Contains(field, 0), ContainsTextSlowly(FoldedSlowly(field), FoldedSlowly(text)));
    }
}

TEST(TextSearch, matcher_foldsOnlyAsciiLettersAndSplitsWordsOnBlanks) {
    const struct {
        const char* what;
        std::string text;
        bool ignoreCase, allWords;
        std::string field;
        bool found;  // every word in the one field
    } cases[] = {
        {"either case", "aB", true, false, "xAbx", true},
        {"a trail byte is never folded", "a", true, false,
         "\xB0"
         "A",
         false},
        {"a folded letter still needs a boundary",
         "\xA1"
         "a",
         true, false, kAh + "A", false},
        {"all words in any order", "foo bar", false, true, "bar and foo", true},
        {"one word missing", "foo bar", false, true, "foo only", false},
        {"ideographic space separates",
         "foo\xA1\xA1"
         "bar",
         false, true, "barfoo", true},
        {"without all-words the blank is text", "foo bar", false, false, "bar foo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TextMatcher matcher(c.text, c.ignoreCase, c.allWords);
        bool all = true;
        // All words must occur in the one field; with all-words off there is exactly one word, so
        // the blank in "foo bar" must match as text.
        for (std::size_t word = 0; word < matcher.WordCount(); ++word) {
            all = all && matcher.Contains(c.field, word);
        }
        EXPECT_EQ(all, c.found);
    }
}

// A data folder with categories in three libraries; the names say where a card is.
class CardSearchTest : public ::testing::Test {
protected:
    // Qulan, Quuse and Quweb files land in libraries 0, 1 and 3, as the expected hits show; no
    // Quown file is written, so library 2 stays empty. "q" holds "AB" only as content, so it is
    // found only when case is ignored and content is searched. "same" occurs in three files, and
    // the two double-byte names serve the boundary case.
    void SetUp() override {
        Write("Qulan.001", "甲", {{"ab", "ab twice", ""}, {"q", "AB", ""}, {"same", "x", ""}});
        Write("Qulan.002", "乙", {{"n1", "only content ab", ""}, {"same", "y", ""}, {kAh + kAh, "", ""}});
        Write("Quuse.001", "丙", {{"same", "z", ""}, {"\xA1\xB0", "", ""}});
        Write("Quweb.001", "站", {{"site", "a description", "http://ab.example"}});
    }

    void Write(const std::string& file, const std::string& category, const std::vector<CardRecord>& cards) {
        // CategoryBytes builds the whole file image, header included, from the category name and
        // its cards.
        WriteBytes(folder / file, CategoryBytes(category, cards));
    }

    std::vector<std::string> Found(const SearchRequest& request) {
        // The outcome is kept in the fixture, so tests can check unreadable files and the stop
        // flag after Found returns.
        outcome = SearchCards(folder.Path(), request, &progress);
        std::vector<std::string> found;
        for (const SearchHit& hit : outcome.hits) {
            found.push_back(std::to_string(hit.library) + "/" + hit.categoryName + "/" + hit.card.name);
        }
        return found;
    }

    TestFolder folder;
    SearchProgress progress;
    SearchOutcome outcome;
};

TEST_F(CardSearchTest, modesAndLibraries_giveEachCardOnceInStoreOrder) {
    using Hits = std::vector<std::string>;
    const struct {
        const char* what;
        std::string text;
        SearchBy by;
        // The index is the library number: ticking only index 1 finds just the Quuse card.
        std::array<bool, 4> libraries;
        Hits found;
    } cases[] = {
        {"by name", "ab", SearchBy::Name, {true, true, true, true}, {"0/甲/ab"}},
        {"by content, a site by its address",
         "ab",
         SearchBy::Content,
         {true, true, true, true},
         {"0/甲/ab", "0/乙/n1", "3/站/site"}},
        {"both fields match: one result",
         "ab",
         SearchBy::Both,
         {true, true, true, true},
         {"0/甲/ab", "0/乙/n1", "3/站/site"}},
        {"same name: library, file, card order",
         "same",
         SearchBy::Name,
         {true, true, true, true},
         {"0/甲/same", "0/乙/same", "1/丙/same"}},
        {"only the ticked libraries", "same", SearchBy::Name, {false, true, false, false}, {"1/丙/same"}},
        {"no library ticked", "same", SearchBy::Both, {false, false, false, false}, {}},
        {"never from a trail byte, but on a boundary",
         "\xA1\xB0",
         SearchBy::Name,
         {true, true, true, true},
         {"1/丙/\xA1\xB0"}},
        {"an address is not a name", "http", SearchBy::Name, {true, true, true, true}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SearchRequest request;
        request.text = c.text;
        request.by = c.by;
        request.libraries = c.libraries;
        EXPECT_EQ(Found(request), c.found);
        // None of the fixture files is damaged, so no case may name an unreadable file.
        EXPECT_TRUE(outcome.unreadable.empty());
        // Once SearchCards has returned, the progress no longer says running, and its found count
        // equals the number of hits.
        const SearchProgress::Snapshot done = progress.Get();
        EXPECT_FALSE(done.running);
        EXPECT_EQ(done.found, static_cast<int>(c.found.size()));
    }
}

TEST_F(CardSearchTest, foundCard_keepsAllThreeFieldsAndTheProgressNamesItsCategory) {
    SearchRequest request;
    // "ab.example" occurs only in the site's address, so exactly one card is found.
    request.text = "ab.example";
    request.by = SearchBy::Content;
    ASSERT_EQ(Found(request).size(), 1u);
    const CardRecord& card = outcome.hits[0].card;
    EXPECT_EQ(card.content, "a description");
    EXPECT_EQ(card.address, "http://ab.example");
    const SearchProgress::Snapshot done = progress.Get();
    // The progress keeps the name of the category the hit came from, with one card found there.
    EXPECT_EQ(done.categoryName, "站");
    EXPECT_EQ(done.foundInCategory, 1);
}

TEST_F(CardSearchTest, wideStoredField_isSearchedAsStoredText) {
    // A name kept in the 16-bit form: "ab" as two UTF-16 units.
    const std::string wideName(
        "\xFF\xFE\xFF\x02"
        "a\0b\0",
        8);
    // The file is built by hand: the header texts, the category name, a count of 1 as a 32-bit
    // integer, then the wide name followed by an empty content and an empty address.
    WriteBytes(folder / "Qulan.003", test::LengthPrefixed("QuilletArchive File:") + test::LengthPrefixed("Ver1.0") +
                                         test::LengthPrefixed("宽") + test::Int32(1) + wideName +
                                         test::LengthPrefixed("") + test::LengthPrefixed(""));
    SearchRequest request;
    request.text = "ab";
    // The request keeps its default field, which searches names. The wide "ab" matches like the
    // narrow one in 甲, and Qulan.003 comes after Qulan.001 within library 0.
    EXPECT_EQ(Found(request), (std::vector<std::string>{"0/甲/ab", "0/宽/ab"}));
}

TEST_F(CardSearchTest, damagedOrForeignFile_givesNothingAndIsNamed) {
    // Cutting the last two bytes leaves the second card incomplete.
    std::string cut = CategoryBytes("坏", {{"same", "", ""}, {"same 2", "", ""}});
    cut.resize(cut.size() - 2);
    WriteBytes(folder / "Qulan.003", cut);
    // Passing another header text to CategoryBytes makes a file whose contents are otherwise well
    // formed.
    WriteBytes(folder / "Quown.001", CategoryBytes("外", {{"same", "", ""}}, "SomethingElse"));
    SearchRequest request;
    request.text = "same";
    // Both bad files hold a card named "same", yet neither adds a hit.
    EXPECT_EQ(Found(request), (std::vector<std::string>{"0/甲/same", "0/乙/same", "1/丙/same"}));
    ASSERT_EQ(outcome.unreadable.size(), 2u);
    // The unreadable list follows store order: library 0's cut file comes before the library 2
    // file.
    EXPECT_NE(outcome.unreadable[0].find("Qulan.003"), std::string::npos);
    EXPECT_NE(outcome.unreadable[1].find("Quown.001"), std::string::npos);
    EXPECT_NE(outcome.unreadable[1].find("文件格式非法"), std::string::npos);
    EXPECT_EQ(progress.Get().found, 3) << "the damaged file's card is not counted";
}

TEST_F(CardSearchTest, unreadableFile_isNamedAndTheSearchGoesOn) {
    // A FIFO cannot be read as a category, by root either.
    ASSERT_EQ(::mkfifo((folder / "Qulan.000").c_str(), 0600), 0);
    SearchRequest request;
    request.text = "same";
    EXPECT_EQ(Found(request), (std::vector<std::string>{"0/甲/same", "0/乙/same", "1/丙/same"}));
    ASSERT_EQ(outcome.unreadable.size(), 1u);
    EXPECT_NE(outcome.unreadable[0].find("Qulan.000"), std::string::npos);
}

TEST_F(CardSearchTest, stopBeforeTheStart_findsNothingAndSaysSo) {
    // The stop flag is set before the call, so the search returns without any hit and marks itself
    // stopped.
    const std::atomic<bool> stop{true};
    SearchRequest request;
    request.text = "same";
    outcome = SearchCards(folder.Path(), request, &progress, &stop);
    EXPECT_TRUE(outcome.hits.empty());
    EXPECT_TRUE(outcome.stopped);
    EXPECT_FALSE(progress.Get().running);
}

TEST_F(CardSearchTest, extendedOptions_ignoreCaseAndAllWordsAcrossFields) {
    SearchRequest request;
    request.text = "ab";
    request.ignoreCase = true;
    // The default field is names, so with case ignored only the card named "ab" matches; "q" is
    // not found by its "AB" content.
    EXPECT_EQ(Found(request), (std::vector<std::string>{"0/甲/ab"})) << "names only";
    request.by = SearchBy::Content;
    EXPECT_EQ(Found(request), (std::vector<std::string>{"0/甲/ab", "0/甲/q", "0/乙/n1", "3/站/site"}));
    // Resetting the request clears ignoreCase and the field set earlier, so only the new options
    // apply.
    request = {};
    request.text = "site description";
    request.allWords = true;
    request.by = SearchBy::Both;
    EXPECT_EQ(Found(request), (std::vector<std::string>{"3/站/site"})) << "one word in the name, one in the content";
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// The search, on one thread or several, against a plain reading of every card on a random store of 10,000
// cards: the same cards in the same order for every kind of query, and a damaged file giving nothing. Also
// when showing a file's cards is held up (as by a full pipe), so that other files are scanned ahead of it.
TEST(StreamSearch, agreesWithAPlainReadingOfEveryCard_onARandomStore) {
    test::TestFolder folder;
    std::mt19937 random(37);
    // The pieces mix both letter cases, ASCII and ideographic blanks, double-byte and four-byte
    // characters, a lone lead byte, a digit and a line break, so boundary, folding and word
    // splitting all come up.
    const std::vector<std::string> pieces = {"a",        "B",       "ab", "Ab", " ",    "\xA1\xA1", kAh,
                                             "\xD6\xD0", kFourByte, "x",  "qt", "\xB0", "1",        "\r\n"};
    const auto text = [&](int most) {
        std::string made;
        // Each text joins between 0 and most randomly chosen pieces, so empty names, contents and
        // queries occur.
        for (int n = std::uniform_int_distribution(0, most)(random); n > 0; --n) {
            made += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
        }
        return made;
    };
    const char* prefixes[] = {"Qulan.", "Quuse.", "Quown.", "Quweb."};
    // 40 files of 250 cards give 10,000 cards. file % 4 picks the prefix, and file / 4 numbers the
    // files 000 to 009 within each library.
    for (int file = 0; file < 40; ++file) {
        std::vector<CardRecord> cards(250);
        for (CardRecord& card : cards) {
            // Only cards in Quweb files get an address.
            card = {text(6), text(30), file % 4 == 3 ? text(4) : ""};
        }
        WriteBytes(folder / (prefixes[file % 4] + std::string("00") + std::to_string(file / 4)),
                   CategoryBytes("c" + std::to_string(file), cards));
    }
    std::string damaged = CategoryBytes("damaged", {{"ab", "ab", ""}, {"ab", "ab", ""}});
    // Three bytes are cut from a two-card file in library 0, so that file must yield no card at
    // all.
    WriteBytes(folder / "Qulan.099", damaged.substr(0, damaged.size() - 3));

    const auto plain = [&](const SearchRequest& request) {
        std::vector<std::string> found;
        const TextMatcher matcher(request.text, request.ignoreCase, request.allWords);
        for (int library = 0; library < kLibraryCount; ++library) {
            for (const std::filesystem::path& file : CategoryFiles(folder.Path(), library)) {
                std::string name;
                std::int32_t count = 0;
                CardTable cards;
                // ReadCategoryFile returns an error value that tests true on failure, so a file
                // that cannot be read fully is skipped whole, just as the search is expected to
                // skip it.
                if (ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Check, {name, count, &cards})) {
                    continue;
                }
                for (std::size_t i = 0; i < cards.Size(); ++i) {
                    const CardRecord& card = cards.At(i);
                    // all starts false when the query has no words, so an empty query finds
                    // nothing.
                    bool all = matcher.WordCount() > 0;
                    for (std::size_t word = 0; word < matcher.WordCount(); ++word) {
                        // The name counts unless only content is searched; content or address
                        // counts unless only names are searched. Each word may match a different
                        // field.
                        all = all && ((request.by != SearchBy::Content && matcher.Contains(card.name, word)) ||
                                      (request.by != SearchBy::Name &&
                                       (matcher.Contains(card.content, word) || matcher.Contains(card.address, word))));
                    }
                    if (all) {
                        found.push_back(name + "/" + std::to_string(i) + "/" + card.name);
                    }
                }
            }
        }
        return found;
    };
    int compared = 0;
    for (int query = 0; query < 60; ++query) {
        SearchRequest request;
        request.text = text(3);
        // query % 3 cycles the field through the first three SearchBy values, while the other two
        // options come on at offsets of their own, giving mixed combinations.
        request.by = static_cast<SearchBy>(query % 3);
        request.ignoreCase = query % 4 == 1;
        request.allWords = query % 5 == 2;
        const std::vector<std::string> expected = plain(request);
        // The same request runs on one thread, on two, and on two with a slow callback.
        for (const auto& [threads, heldUp] : {std::pair{1u, false}, {2u, false}, {2u, true}}) {
            std::vector<std::string> found;
            const SearchSummary summary = StreamSearch(
                folder.Path(), request,
                [&](const FoundCard& card) {
                    // Sleeping at the first card of each category holds up that category's
                    // delivery, so other files are read ahead of it; the hits must still come in
                    // store order.
                    if (heldUp && card.position == 0) {
                        std::this_thread::sleep_for(std::chrono::microseconds(100));
                    }
                    found.push_back(std::string(card.categoryName) + "/" + std::to_string(card.position) + "/" +
                                    std::string(card.name));
                },
                nullptr, nullptr, threads);
            ASSERT_EQ(found, expected) << "query " << query << ", " << threads << " threads"
                                       << (heldUp ? ", held up" : "");
            // The damaged file must be named exactly once, but only for queries that have at least
            // one word.
            if (TextMatcher(request.text, request.ignoreCase, request.allWords).WordCount() > 0) {
                ASSERT_EQ(summary.unreadable.size(), 1u) << "the damaged file, named once";
            }
        }
        compared += expected.empty() ? 0 : 1;
    }
    // This guards against random queries that match nothing, which would make the comparisons say
    // little.
    EXPECT_GT(compared, 30) << "most queries should find something";
}

}  // namespace
}  // namespace quillet
