#include "text_search.h"

#include <algorithm>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "processor.h"

namespace quillet {
namespace {

bool IsLead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool IsDigit(unsigned char byte) { return byte >= 0x30 && byte <= 0x39; }

// ASCII letters lowered where they are characters of their own, never where they are the trail of a
// double-byte character.
std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (std::size_t at = 0; at < folded.size();) {
        const std::size_t length = CharacterLength(std::string_view(folded).substr(at));
        if (length == 1 && folded[at] >= 'A' && folded[at] <= 'Z') {
            folded[at] = static_cast<char>(folded[at] - 'A' + 'a');
        }
        at += length;
    }
    return folded;
}

bool IsLowerLetter(char byte) { return byte >= 'a' && byte <= 'z'; }

}  // namespace

std::string CaseBitsOf(std::string_view folded) {
    std::string bits(folded.size(), '\0');
    for (std::size_t at = 0; at < folded.size();) {
        const std::size_t length = CharacterLength(folded.substr(at));
        if (length == 1 && IsLowerLetter(folded[at])) {
            bits[at] = 0x20;
        }
        at += length;
    }
    return bits;
}

namespace {

// The bytes equal the folded text, its letters matching either case.
bool EqualIgnoringCase(const char* bytes, std::string_view folded, std::string_view caseBits) {
    for (std::size_t i = 0; i < folded.size(); ++i) {
        if ((bytes[i] | caseBits[i]) != folded[i]) {
            return false;
        }
    }
    return true;
}

bool IsBlank(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == ' ' || byte == '\t') {
        length = 1;
        return true;
    }
    // The ideographic space of code page 936.
    if (byte == 0xA1 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) == 0xA1) {
        length = 2;
        return true;
    }
    return false;
}

// The length of the character at `at`, read straight from the bytes.
std::size_t CharacterLengthAt(const unsigned char* bytes, std::size_t at, std::size_t size) {
    if (!IsLead(bytes[at]) || at + 1 >= size) {
        return 1;
    }
    if (IsDigit(bytes[at + 1]) && at + 3 < size && IsLead(bytes[at + 2]) && IsDigit(bytes[at + 3])) {
        return 4;
    }
    return 2;
}

// A byte below '0', or between '9' and '@', is never part of a multi-byte character: the next byte starts one.
bool EndsCharacter(unsigned char byte) { return byte < 0x30 || (byte > 0x39 && byte < 0x40); }

// The nearest character start at or before `at` that the bytes alone prove, not before `known`.
std::size_t ProvenBoundary(const unsigned char* bytes, std::size_t known, std::size_t at) {
    for (std::size_t i = at; i > known; --i) {
        if (EndsCharacter(bytes[i - 1])) {
            return i;
        }
    }
    return known;
}

// Whether `at` starts a character, told by the run of lead-range bytes (0x81 to 0xFE) just before it, back to
// `known` at most, a character start: the run is whole double-byte characters (a four-byte one holds digits)
// from a character start on, so `at` starts one exactly when the run is even. Only a digit before the run, which
// may be the second byte of a four-byte character, leaves it unknown.
std::optional<bool> StartsByLeadRun(const unsigned char* bytes, std::size_t known, std::size_t at) {
    std::size_t start = at;
    while (start > known && IsLead(bytes[start - 1])) {
        --start;
    }
    if (start > known && IsDigit(bytes[start - 1])) {
        return std::nullopt;
    }
    return (at - start) % 2 == 0;
}

#if defined(__x86_64__)
// Thirty-two places a step where the processor has AVX2.
template <typename Equal>
[[gnu::target("avx2")]] const char* FindInWideSteps(const char* begin, std::size_t size, std::string_view text,
                                                    char firstBit, char lastBit, std::size_t& at, const Equal& equal) {
    const std::size_t length = text.size();
    const __m256i firstCase = _mm256_set1_epi8(firstBit);
    const __m256i lastCase = _mm256_set1_epi8(lastBit);
    const __m256i first = _mm256_set1_epi8(text.front());
    const __m256i last = _mm256_set1_epi8(text.back());
    for (; at + length - 1 + 32 <= size; at += 32) {
        const __m256i atFirst =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + at)), firstCase);
        const __m256i atLast =
            _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + at + length - 1)), lastCase);
        auto mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(atFirst, first), _mm256_cmpeq_epi8(atLast, last))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (equal(begin + at + bit)) {
                return begin + at + bit;
            }
            mask &= mask - 1;
        }
    }
    return nullptr;
}
#endif

// The vectorised part of both finders: sixteen places at a time where the first and the last byte of the text
// both fit (each with its case bit set, so both cases of a letter pass), only those compared whole by `equal`.
// Common double-byte characters share lead bytes, so one byte alone would stop too often. `at` is left where
// the places too near the end for a whole step begin.
template <typename Equal>
const char* FindInSteps([[maybe_unused]] const char* begin, [[maybe_unused]] std::size_t size,
                        [[maybe_unused]] std::string_view text, [[maybe_unused]] char firstBit,
                        [[maybe_unused]] char lastBit, std::size_t& at, [[maybe_unused]] const Equal& equal) {
    at = 0;
#if defined(__x86_64__)
    if (ProcessorHasAvx2()) {
        if (const char* found = FindInWideSteps(begin, size, text, firstBit, lastBit, at, equal)) {
            return found;
        }
    }
#endif
#if defined(__SSE2__)
    const std::size_t length = text.size();
    const __m128i firstCase = _mm_set1_epi8(firstBit);
    const __m128i lastCase = _mm_set1_epi8(lastBit);
    const __m128i first = _mm_set1_epi8(text.front());
    const __m128i last = _mm_set1_epi8(text.back());
    for (; at + length - 1 + 16 <= size; at += 16) {
        const __m128i atFirst = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at)), firstCase);
        const __m128i atLast =
            _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + at + length - 1)), lastCase);
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atLast, last))));
        while (mask != 0) {
            const auto bit = static_cast<std::size_t>(__builtin_ctz(mask));
            if (equal(begin + at + bit)) {
                return begin + at + bit;
            }
            mask &= mask - 1;
        }
    }
#endif
    return nullptr;
}

}  // namespace

const char* FindText(const char* begin, const char* end, std::string_view text) {
    const std::size_t length = text.size();
    const auto size = static_cast<std::size_t>(end - begin);
    if (length == 0) {
        return begin;
    }
    if (length > size) {
        return nullptr;
    }
    if (length == 1) {
        return static_cast<const char*>(std::memchr(begin, text[0], size));
    }
    std::size_t at = 0;
    if (const char* found = FindInSteps(begin, size, text, 0, 0, at, [&](const char* place) {
            return std::memcmp(place + 1, text.data() + 1, length - 2) == 0;
        })) {
        return found;
    }
    return static_cast<const char*>(::memmem(begin + at, size - at, text.data(), length));
}

const char* FindTextIgnoringCase(const char* begin, const char* end, std::string_view folded) {
    return FindTextIgnoringCase(begin, end, folded, CaseBitsOf(folded));
}

const char* FindTextIgnoringCase(const char* begin, const char* end, std::string_view folded,
                                 std::string_view caseBits) {
    const std::size_t length = folded.size();
    const auto size = static_cast<std::size_t>(end - begin);
    if (length == 0) {
        return begin;
    }
    if (length > size) {
        return nullptr;
    }
    const auto equal = [&](const char* place) { return EqualIgnoringCase(place, folded, caseBits); };
    std::size_t at = 0;
    if (const char* found = FindInSteps(begin, size, folded, caseBits.front(), caseBits.back(), at, equal)) {
        return found;
    }
    for (; at + length <= size; ++at) {
        if (equal(begin + at)) {
            return begin + at;
        }
    }
    return nullptr;
}

std::size_t CharacterLength(std::string_view text) {
    return text.empty() ? 0 : CharacterLengthAt(reinterpret_cast<const unsigned char*>(text.data()), 0, text.size());
}

bool ContainsText(std::string_view field, std::string_view text) {
    return FindTextInField(field, text) != std::string_view::npos;
}

std::size_t FindTextInField(std::string_view field, std::string_view text, bool ignoreCase) {
    const char* const end = field.data() + field.size();
    const char* candidate =
        ignoreCase ? FindTextIgnoringCase(field.data(), end, text) : FindText(field.data(), end, text);
    return FindTextInFieldFrom(field, text, candidate, ignoreCase);
}

bool ContainsTextFrom(std::string_view field, std::string_view text, const char* candidate, bool ignoreCase) {
    return FindTextInFieldFrom(field, text, candidate, ignoreCase) != std::string_view::npos;
}

std::size_t FindTextInFieldFrom(std::string_view field, std::string_view text, const char* candidate, bool ignoreCase) {
    if (text.empty()) {
        return 0;
    }
    const char* const begin = field.data();
    const char* const end = begin + field.size();
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin);
    // Character boundaries are found walking forward, as far as the candidates go.
    std::size_t boundary = 0;
    while (candidate && candidate + text.size() <= end) {
        const auto at = static_cast<std::size_t>(candidate - begin);
        if (const std::optional<bool> starts = StartsByLeadRun(bytes, boundary, at)) {
            if (*starts) {
                return at;
            }
            boundary = at - 1 + CharacterLengthAt(bytes, at - 1, field.size());
        } else {
            // Long texts: start the walk at the last blank or ASCII mark before the candidate, not at the start.
            boundary = ProvenBoundary(bytes, boundary, at);
            while (boundary < at) {
                boundary += CharacterLengthAt(bytes, boundary, field.size());
            }
            if (boundary == at) {
                return at;
            }
        }
        // The candidate starts inside the character that ends at `boundary`.
        candidate =
            ignoreCase ? FindTextIgnoringCase(begin + boundary, end, text) : FindText(begin + boundary, end, text);
    }
    return std::string_view::npos;
}

TextMatcher::TextMatcher(std::string_view text, bool ignoreCase, bool allWords) {
    auto add = [&](std::string_view word) {
        if (word.empty()) {
            return;
        }
        if (!ignoreCase) {
            m_words.push_back({std::string(word), false, {}});
            return;
        }
        std::string folded = FoldCase(word);
        const bool hasLetters = std::ranges::any_of(folded, IsLowerLetter);
        std::string caseBits = hasLetters ? CaseBitsOf(folded) : std::string();
        m_words.push_back({std::move(folded), hasLetters, std::move(caseBits)});
    };
    if (!allWords) {
        add(text);
        return;
    }
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = 0;
        if (IsBlank(text, at, length)) {
            add(text.substr(start, at - start));
            at += length;
            start = at;
        } else {
            at += CharacterLength(text.substr(at));
        }
    }
    add(text.substr(start));
}

std::size_t TextMatcher::Find(std::string_view field, std::size_t word) const {
    const SoughtWord& sought = m_words[word];
    if (!sought.ignoreCase) {
        return FindTextInField(field, sought.text);
    }
    const char* candidate =
        FindTextIgnoringCase(field.data(), field.data() + field.size(), sought.text, sought.caseBits);
    return FindTextInFieldFrom(field, sought.text, candidate, true);
}

}  // namespace quillet
