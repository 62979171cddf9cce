#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// The length of the character that starts the text, in code page 936 with GB18030's four-byte sequences: a
// lead byte and the byte after it count as one character, a lead byte, a digit, a lead byte and a digit as one.
std::size_t CharacterLength(std::string_view text);

// The first place the bytes of the text occur, or nullptr; a plain byte search, as memmem but faster for the
// short texts people search for.
const char* FindText(const char* begin, const char* end, std::string_view text);

// The same with ASCII letters in either case: `folded` has its letters in lower case. A place found may start
// inside a character; the containment test below rules that out.
const char* FindTextIgnoringCase(const char* begin, const char* end, std::string_view folded);
// The same with `caseBits` of the text worked out beforehand (CaseBitsOf), for a search that asks many times.
const char* FindTextIgnoringCase(const char* begin, const char* end, std::string_view folded,
                                 std::string_view caseBits);
// For each byte of a folded text, the bit that makes its case irrelevant: 0x20 for a letter that is a character
// of its own, none for the trail byte of a double-byte character.
std::string CaseBitsOf(std::string_view folded);

// Where the field holds the text, byte for byte (with `ignoreCase` its ASCII letters, given in lower case, in
// either case), starting at a character boundary: never inside a double-byte or four-byte character; npos when
// nowhere. An empty field holds no non-empty text.
std::size_t FindTextInField(std::string_view field, std::string_view text, bool ignoreCase = false);
bool ContainsText(std::string_view field, std::string_view text);
// The same, when the first place the bytes occur in the field is known already (nullptr: nowhere).
bool ContainsTextFrom(std::string_view field, std::string_view text, const char* candidate, bool ignoreCase = false);
std::size_t FindTextInFieldFrom(std::string_view field, std::string_view text, const char* candidate,
                                bool ignoreCase = false);

// What a search looks for: one text, or with `allWords` each blank-separated word of it; with `ignoreCase`
// ASCII letters match either case.
class TextMatcher final {
public:
    TextMatcher(std::string_view text, bool ignoreCase, bool allWords);

    std::size_t WordCount() const { return m_words.size(); }
    // With ASCII letters in lower case when the case is ignored.
    const std::string& Word(std::size_t word) const { return m_words[word].text; }
    // Whether the word is looked for with its letters in either case (it has letters, and the case is ignored).
    bool IgnoresCase(std::size_t word) const { return m_words[word].ignoreCase; }
    // The word's CaseBitsOf, when its case is ignored.
    const std::string& CaseBits(std::size_t word) const { return m_words[word].caseBits; }
    bool Contains(std::string_view field, std::size_t word) const {
        return Find(field, word) != std::string_view::npos;
    }
    // Where the word first occurs in the field, or npos.
    std::size_t Find(std::string_view field, std::size_t word) const;

private:
    struct SoughtWord {
        std::string text;
        bool ignoreCase = false;
        std::string caseBits;
    };
    std::vector<SoughtWord> m_words;
};

}  // namespace quillet
