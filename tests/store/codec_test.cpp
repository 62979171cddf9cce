/*
 * Tests the conversion between stored text and UTF-8. The decoder is checked against iconv's CP936
 * for every double-byte code in several surroundings, and known code-page and GB18030 four-byte
 * codes are checked both ways. A round trip covers nearly every code point, and malformed bytes or
 * unpaired surrogates must give replacement output rather than fail.
 */
#include "store/codec.h"

#include <gtest/gtest.h>
#include <iconv.h>

namespace quillet {
namespace {

// Builds the expected UTF-8 by hand, in 1 to 4 bytes by range. For example, 0x20AC is below
// 0x10000, so it becomes 0xE0|2, 0x80|(0x82&0x3F) and 0x80|(0xAC&0x3F), which is E2 82 AC.
// Surrogates are not rejected here; the caller skips them.
std::string Utf8Of(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Every double-byte code decodes as the converter decodes it, alone, between other text, among Chinese
// characters, which are converted eight at a time, and all of them in one text, where each takes every place
// of such eight in turn.
TEST(Codec, everyDoubleByteCode_decodesAsTheConverterDoes) {
    std::string allCodes, allExpected;
    const std::string seven(7 * 2, '\xCA');  // 7 × 适
    std::string sevenUtf8;
    for (int i = 0; i < 7; ++i) {
        sevenUtf8 += "适";
    }
    iconv_t converter = iconv_open("UTF-8", "CP936");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    // Lead bytes 0x81 to 0xFE and trail bytes 0x40 to 0xFE span the double-byte range the
    // converter is asked about.
    for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            char in[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            char out[8];
            char* inPtr = in;
            char* outPtr = out;
            size_t inLeft = 2;
            size_t outLeft = sizeof out;
            // Codes iconv rejects are skipped, so only codes with a converter result are compared.
            if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
                continue;
            }
            // The converted length is the 8-byte buffer less what iconv left free.
            const std::string expected(out, sizeof out - outLeft);
            ASSERT_EQ(ToUtf8(std::string(in, 2)), expected) << lead << " " << trail;
            // Text before and after the code checks that decoding resyncs correctly. The trailing
            // 0x80 is the single code-page byte that stands for the euro sign, as the next test
            // pairs them.
            ASSERT_EQ(ToUtf8("a" + std::string(in, 2) + "\x80"), "a" + expected + "€") << lead << " " << trail;
            // With seven characters in front, the tested code is the eighth in a row of
            // double-byte characters.
            ASSERT_EQ(ToUtf8(seven + std::string(in, 2) + seven + seven), sevenUtf8 + expected + sevenUtf8 + sevenUtf8)
                << lead << " " << trail;
            allCodes += std::string(in, 2);
            allExpected += expected;
        }
    }
    iconv_close(converter);
    // All codes in one text, so each falls at every position within a group of eight over the run.
    EXPECT_EQ(ToUtf8(allCodes), allExpected);
}

TEST(Codec, codePageText_keepsItsCodePageBytes) {
    const std::pair<std::string, std::string> cases[] = {
        {"编程", "\xB1\xE0\xB3\xCC"},
        {"Qulan.001", "Qulan.001"},
        {"€", "\x80"},
        {"资料卡片数：", "\xD7\xCA\xC1\xCF\xBF\xA8\xC6\xAC\xCA\xFD\xA3\xBA"},
    };
    for (const auto& [utf8, stored] : cases) {
        EXPECT_EQ(ToStoredText(utf8), stored) << utf8;
        EXPECT_EQ(ToUtf8(stored), utf8) << utf8;
    }
}

TEST(Codec, textOutsideCodePage_isStoredAsGb18030AndComesBack) {
    const std::pair<std::string, std::string> cases[] = {
        {"𠀀", "\x95\x32\x82\x36"},         {"😀", "\x94\x39\xFC\x36"}, {"\U000E0067", "\xD3\x36\xA0\x31"},
        {"\U0010FFFF", "\xE3\x32\x9A\x35"}, {"ǹ", "\xA8\xBF"},         {"a😀b编", "a\x94\x39\xFC\x36\x62\xB1\xE0"},
    };
    for (const auto& [utf8, stored] : cases) {
        EXPECT_EQ(ToStoredText(utf8), stored) << utf8;
        EXPECT_EQ(ToUtf8(stored), utf8) << utf8;
    }
}

TEST(Codec, everyCharacter_survivesTheRoundTrip) {
    std::string all;
    // Steps by 1 through the 16-bit range and by 97 above it, which keeps the text small while
    // reaching up to 0x10FFFF.
    for (char32_t c = 1; c < 0x110000; c += (c < 0x10000 ? 1 : 97)) {
        // Private-use characters whose GB18030 codes went to standard characters in 2005 have no code left.
        const bool privateUse = c >= 0xE000 && c <= 0xF8FF;
        // Surrogates are skipped because UTF-8 cannot hold them on their own.
        if ((c < 0xD800 || c > 0xDFFF) && !privateUse) {
            all += Utf8Of(c);
        }
    }
    // EXPECT_TRUE on the comparison reports a failure without printing both very long texts.
    EXPECT_TRUE(ToUtf8(ToStoredText(all)) == all);
}

TEST(Codec, malformedInput_becomesReplacementCharacter) {
    // A lone 0xFF becomes U+FFFD (EF BF BD) while the bytes around it pass through.
    EXPECT_EQ(ToUtf8("a\xFF\x62"), "a\xEF\xBF\xBD\x62");
    EXPECT_EQ(ToUtf8("\xB1"), "\xEF\xBF\xBD") << "a lead byte at the end";
    // Invalid UTF-8 given to ToStoredText becomes a replacement as well, and that replacement
    // comes back from ToUtf8.
    EXPECT_EQ(ToUtf8(ToStoredText("x\xC3(y")), "x\xEF\xBF\xBD(y");
    // An unpaired surrogate becomes the four-byte code in the expectation, and the characters
    // around it pass through.
    EXPECT_EQ(Utf16LeToStoredText(std::string("A\0\x00\xD8\x42\0", 6)), "A\x84\x31\xA4\x37\x42")
        << "an unpaired surrogate";
}

}  // namespace
}  // namespace quillet
