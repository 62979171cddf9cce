/*
 * Reads the program's little-endian 32-bit integers and length-prefixed strings from a ByteSource.
 * Cards take a fast path: inlined parsers work on a window the source already holds in memory and
 * move nothing until a whole card is found. 16-bit strings, cards longer than the window, and
 * cut-short data fall back to field-by-field reads through ReadPrefix, which checks every length
 * against what is left and against a size limit before anything is allocated. Failure is sticky:
 * Fail keeps the first reason, and every later read returns false.
 */
#include "field_reader.h"

#include <algorithm>
#include <limits>
#include <new>

#include "category_file.h"
#include "codec.h"
#include "field_writer.h"

namespace quillet {
namespace {

// After a 0xFF lead byte, the next two bytes read little-endian: 0xFFFE marks a 16-bit string
// whose length follows as a second prefix, and 0xFFFF means a 4-byte length follows.
constexpr std::uint16_t kWideMarker = 0xFFFE;
constexpr std::uint16_t kLongMarker = 0xFFFF;
// Wide strings are converted piece by piece, so their memory stays near the size of the result.
constexpr std::size_t kWideChunkBytes = 64 * 1024;
// Long strings are read in steps of this size.
constexpr std::size_t kReadStep = 1 << 20;

// A card's record is looked for in a window of this size, and in the source's largest when it is longer.
constexpr std::size_t kCardWindow = 8 * 1024;
// Asking for the largest size lets Peek give as much of the card as the source can hold in memory.
constexpr std::size_t kLargestCardWindow = std::numeric_limits<std::size_t>::max();

// Whole: parsed, and `at` moved past it. NeedsMore: the window ends before the field does.
// FieldByField: a 16-bit string, which only the field-by-field path converts.
enum class Parsed { Whole, NeedsMore, FieldByField };

// An 8-bit string's prefix at `at`. The three parsers are inlined into the loops over cards, which call them
// three times a card.
[[gnu::always_inline]] inline Parsed ParsePrefix(std::string_view bytes, std::size_t& at, std::uint64_t& length,
                                                 bool& canonical) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (at >= bytes.size()) {
        return Parsed::NeedsMore;
    }
    // A lead byte below 0xFF is the length itself: 0x05 is five bytes with a one-byte prefix,
    // which is always the shortest, so `canonical` is left alone.
    if (p[at] < 0xFF) {
        length = p[at++];
        return Parsed::Whole;
    }
    // The 0xFF byte and its two middle bytes must all be in the window.
    if (bytes.size() - at < 3) {
        return Parsed::NeedsMore;
    }
    // For example, FF 10 27 gives 0x2710 = 10000 bytes from a three-byte prefix.
    const unsigned middle = p[at + 1] | p[at + 2] << 8;
    if (middle == kWideMarker) {
        return Parsed::FieldByField;
    }
    std::size_t used = 3;
    length = middle;
    // For example, FF FF FF 00 00 01 00 gives 0x10000 = 65536 bytes from a seven-byte prefix.
    if (middle == kLongMarker) {
        if (bytes.size() - at < 7) {
            return Parsed::NeedsMore;
        }
        length = static_cast<std::uint32_t>(p[at + 3] | p[at + 4] << 8 | p[at + 5] << 16) |
                 static_cast<std::uint32_t>(p[at + 6]) << 24;
        used = 7;
    }
    // A length written with more prefix bytes than the writer would use still parses, but the
    // field can no longer be copied byte for byte.
    canonical = canonical && used == FieldWriter::PrefixLength(length);
    at += used;
    return Parsed::Whole;
}

// A string's prefix and bytes at `at`; `view` shows them.
[[gnu::always_inline]] inline Parsed ParseString(std::string_view bytes, std::size_t& at, std::string_view* view,
                                                 bool& canonical) {
    std::uint64_t length = 0;
    if (const Parsed parsed = ParsePrefix(bytes, at, length, canonical); parsed != Parsed::Whole) {
        return parsed;
    }
    // Never overflows: `at` is within the window here, so the subtraction cannot go below zero.
    if (length > bytes.size() - at) {
        return Parsed::NeedsMore;
    }
    // A null view passes the bytes over, which is how skipped content is handled.
    if (view) {
        *view = bytes.substr(at, static_cast<std::size_t>(length));
    }
    at += static_cast<std::size_t>(length);
    return Parsed::Whole;
}

// A whole card in `bytes` from `at` on, which then ends behind it; `base` is where `bytes` start in the source.
// `at` moves only for a whole card.
[[gnu::always_inline]] inline Parsed ParseCard(std::string_view bytes, std::size_t& at, std::uint64_t base,
                                               CardFields& card, Content content) {
    // `end` is a working copy, so a card cut short leaves `at` unchanged; the caller can then
    // retry with a larger window or field by field.
    std::size_t end = at;
    card.recordStart = base + at;
    card.contentCanonical = true;
    bool canonical = true;
    Parsed parsed = ParseString(bytes, end, &card.name, canonical);
    card.contentStart = base + end;
    if (parsed == Parsed::Whole) {
        // Content canonicity is kept apart from the other fields, so the content field alone can
        // be judged copyable.
        parsed = ParseString(bytes, end, content == Content::Read ? &card.content : nullptr, card.contentCanonical);
    }
    card.contentEnd = base + end;
    if (parsed == Parsed::Whole) {
        parsed = ParseString(bytes, end, &card.address, canonical);
    }
    if (parsed == Parsed::Whole) {
        card.recordEnd = base + end;
        card.wholeCanonical = canonical && card.contentCanonical;
        at = end;
    }
    return parsed;
}

// The two bytes are one little-endian UTF-16 unit, low byte first.
bool IsHighSurrogate(unsigned char low, unsigned char high) {
    const unsigned unit = low | high << 8;
    return unit >= 0xD800 && unit <= 0xDBFF;
}

}  // namespace

// A read error from the device means the file could not be read; any other failure means the data
// is damaged.
StoreError FieldReader::Error(const std::filesystem::path& file) const {
    return StoreError{m_readError ? StoreErrorKind::CannotRead : StoreErrorKind::Damaged, file, m_failure};
}

// Only the first reason is kept, so Failure() names the offset where things first went wrong.
bool FieldReader::Fail(std::string reason) {
    if (m_failure.empty()) {
        m_failure = std::move(reason);
    }
    return false;
}

bool FieldReader::ReadBytes(char* dst, std::size_t n) {
    if (Failed()) {
        return false;
    }
    const std::uint64_t at = m_source.Position();
    // Checked before reading, so a file that ends too soon counts as damaged rather than
    // unreadable.
    if (n > m_source.Remaining()) {
        return Fail("第 " + std::to_string(at) + " 字节处的数据超出了文件末尾");
    }
    if (!m_source.Read(dst, n)) {
        m_readError = true;
        return Fail("第 " + std::to_string(at) + " 字节处读取失败");
    }
    return true;
}

bool FieldReader::ReadInt32(std::int32_t& value) {
    unsigned char bytes[4];
    if (!ReadBytes(reinterpret_cast<char*>(bytes), 4)) {
        return false;
    }
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                      static_cast<std::uint32_t>(bytes[2]) << 16 |
                                      static_cast<std::uint32_t>(bytes[3]) << 24);
    return true;
}

// For the 16-bit marker only `wide` is set; `length` is left as it was, and the caller reads a
// second prefix.
bool FieldReader::ReadLength(std::uint64_t& length, bool& wide) {
    unsigned char first = 0;
    if (!ReadBytes(reinterpret_cast<char*>(&first), 1)) {
        return false;
    }
    if (first < 0xFF) {
        length = first;
        return true;
    }
    unsigned char two[2];
    if (!ReadBytes(reinterpret_cast<char*>(two), 2)) {
        return false;
    }
    const std::uint16_t middle = static_cast<std::uint16_t>(two[0] | two[1] << 8);
    if (middle == kWideMarker) {
        wide = true;
        return true;
    }
    if (middle < kLongMarker) {
        length = middle;
        return true;
    }
    // Read as a signed integer and taken back as unsigned, so lengths reach 4 GiB − 1.
    std::int32_t full = 0;
    if (!ReadInt32(full)) {
        return false;
    }
    length = static_cast<std::uint32_t>(full);
    return true;
}

std::uint64_t FieldReader::LongestOf(FieldSize size) {
    if (size == FieldSize::Name) {
        return kLongestName;
    }
    // The default budget is worked out once, from the source's total size (position plus
    // remaining), and cached. Because 0 means unset, SetTextBudget(0) also gets the default.
    if (m_textBudget == 0) {
        m_textBudget = DefaultMemoryBudget(m_source.Position() + m_source.Remaining());
    }
    return m_textBudget;
}

bool FieldReader::ReadPrefix(std::uint64_t& bytes, bool& wide, bool* canonical, std::uint64_t longest) {
    const std::uint64_t start = m_source.Position();
    wide = false;
    if (!ReadLength(bytes, wide)) {
        return false;
    }
    // The second prefix counts 16-bit units, so FF FE 03 gives 3 units, or 6 bytes. A second
    // marker inside it is damage, and a wide string is never canonical.
    if (wide) {
        bool nested = false;
        if (!ReadLength(bytes, nested)) {
            return false;
        }
        if (nested) {
            return Fail("第 " + std::to_string(start) + " 字节处的字符串长度格式错误");
        }
        bytes *= 2;
    }
    // Position minus start is the number of prefix bytes actually used.
    if (canonical && (wide || m_source.Position() - start != FieldWriter::PrefixLength(bytes))) {
        *canonical = false;
    }
    // Checked before anything is allocated: a damaged length never asks for more memory than the file holds,
    // nor for more than a string of its kind may hold.
    if (bytes > m_source.Remaining()) {
        return Fail("第 " + std::to_string(start) + " 字节处的字符串长度（" + std::to_string(bytes) +
                    " 字节）超出了文件末尾");
    }
    // `longest` is kLongestName for names and the text budget for card text.
    if (bytes > longest) {
        return Fail("第 " + std::to_string(start) + " 字节处的字符串长度（" + std::to_string(bytes) +
                    " 字节）超出了可用内存或允许的长度");
    }
    return true;
}

bool FieldReader::ReadInSteps(std::string& buffer, std::uint64_t length) {
    const std::uint64_t at = m_source.Position();
    try {
        std::size_t done = 0;
        // Memory grows by at most 1 MiB per read, so a device failure partway through never leaves
        // a full-size buffer; running out of memory becomes a failure of the file, not an
        // exception.
        buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, kReadStep)));
        while (done < length) {
            const std::size_t step = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kReadStep));
            buffer.resize(done + step);
            if (!ReadBytes(buffer.data() + done, step)) {
                return false;
            }
            done += step;
        }
        return true;
    } catch (const std::bad_alloc&) {
        return Fail("内存不足，第 " + std::to_string(at) + " 字节处的字符串（" + std::to_string(length) +
                    " 字节）没有读出");
    }
}

bool FieldReader::ReadString(std::string& value, bool* canonical, FieldSize size) {
    // Assigned only once read whole.
    std::string bytes;
    // Read into a local first, so `value` keeps its old text when the read fails.
    if (!ReadStringInPlace(bytes, canonical, size)) {
        return false;
    }
    value = std::move(bytes);
    return true;
}

bool FieldReader::ReadStringInPlace(std::string& buffer, bool* canonical, FieldSize size) {
    std::uint64_t length = 0;
    bool wide = false;
    if (!ReadPrefix(length, wide, canonical, LongestOf(size))) {
        return false;
    }
    if (wide) {
        return ReadWide(length / 2, buffer);
    }
    return ReadInSteps(buffer, length);
}

bool FieldReader::ReadStringView(std::string_view& view, std::string& scratch, bool* canonical, FieldSize size) {
    std::uint64_t length = 0;
    bool wide = false;
    if (!ReadPrefix(length, wide, canonical, LongestOf(size))) {
        return false;
    }
    if (wide) {
        if (!ReadWide(length / 2, scratch)) {
            return false;
        }
        view = scratch;
        return true;
    }
    // The prefix check has made sure the bytes are there.
    if (const char* inPlace = m_source.TakeInPlace(static_cast<std::size_t>(length))) {
        view = std::string_view(inPlace, static_cast<std::size_t>(length));
        return true;
    }
    if (!ReadInSteps(scratch, length)) {
        return false;
    }
    view = scratch;
    return true;
}

bool FieldReader::SkipString(bool* canonical) {
    const std::uint64_t start = m_source.Position();
    std::uint64_t length = 0;
    bool wide = false;
    // Passed over, never held: only the file's end limits it.
    if (!ReadPrefix(length, wide, canonical, std::numeric_limits<std::uint64_t>::max())) {
        return false;
    }
    // ReadPrefix has already checked the length against what remains, so a failed skip comes from
    // the device.
    if (!m_source.Skip(length)) {
        m_readError = true;
        return Fail("第 " + std::to_string(start) + " 字节处读取失败");
    }
    return true;
}

// After a failure the window is empty, so VisitCards falls through to ReadCardFields, which
// returns false.
std::string_view FieldReader::BufferedCards() { return Failed() ? std::string_view() : m_source.Peek(kCardWindow); }

bool FieldReader::ParseBufferedCard(std::string_view buffered, std::uint64_t base, std::size_t& at, CardFields& card,
                                    Content content) {
    return ParseCard(buffered, at, base, card, content) == Parsed::Whole;
}

// These bytes are already in memory and were parsed, so the source only moves past them.
void FieldReader::PassBufferedCards(std::size_t bytes) { m_source.Skip(bytes); }

bool FieldReader::ReadCardFields(CardFields& card, Content content) {
    if (Failed()) {
        return false;
    }
    const std::uint64_t start = m_source.Position();
    // First an 8 KiB window, then as much as the source holds. For a 20 KiB card, the 8 KiB window
    // gives NeedsMore while more remains, so the larger window is tried.
    for (const std::size_t wanted : {kCardWindow, kLargestCardWindow}) {
        const std::string_view window = m_source.Peek(wanted);
        std::size_t at = 0;
        const Parsed parsed = ParseCard(window, at, start, card, content);
        if (parsed == Parsed::Whole) {
            m_source.Skip(at);
            return true;
        }
        // A larger window cannot help for a 16-bit field, for a window shorter than asked (the
        // source holds no more), or for a window that already covers everything left.
        if (parsed == Parsed::FieldByField || window.size() < wanted || window.size() == m_source.Remaining()) {
            break;
        }
    }
    // Peek did not move the source, so the field-by-field read starts again at the card's first
    // byte.
    card.recordStart = start;
    card.contentCanonical = true;
    bool canonical = true;
    if (!ReadStringInPlace(m_name, &canonical)) {
        return false;
    }
    card.contentStart = m_source.Position();
    card.content = {};
    if (content == Content::Read ? !ReadStringInPlace(m_content, &card.contentCanonical, FieldSize::Text)
                                 : !SkipString(&card.contentCanonical)) {
        return false;
    }
    card.contentEnd = m_source.Position();
    if (!ReadStringInPlace(m_address, &canonical)) {
        return false;
    }
    card.recordEnd = m_source.Position();
    // The views point into the reader's own buffers and stay valid until the next read; skipped
    // content stays empty.
    card.name = m_name;
    card.address = m_address;
    if (content == Content::Read) {
        card.content = m_content;
    }
    card.wholeCanonical = canonical && card.contentCanonical;
    return true;
}

// The function-try-block catches an allocation failure from any resize or append in the loop.
bool FieldReader::ReadWide(std::uint64_t units, std::string& value) try {
    std::string result;
    std::string chunk;
    std::uint64_t left = units * 2;
    while (left > 0) {
        const std::size_t carried = chunk.size();
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, kWideChunkBytes));
        chunk.resize(carried + take);
        if (!ReadBytes(chunk.data() + carried, take)) {
            return false;
        }
        left -= take;
        // A surrogate pair split between two pieces is converted with the next piece.
        std::string carry;
        const std::size_t size = chunk.size();
        // If a piece ends in a high surrogate and more bytes follow, those two bytes are held back
        // and joined to the next piece. For example, from 65536 bytes ending in 0xD83D, 65534 are
        // converted and 2 are carried. The last piece (`left` is 0) is always converted whole.
        if (left > 0 && size >= 2 &&
            IsHighSurrogate(static_cast<unsigned char>(chunk[size - 2]), static_cast<unsigned char>(chunk[size - 1]))) {
            carry = chunk.substr(size - 2);
            chunk.resize(size - 2);
        }
        result += Utf16LeToStoredText(chunk);
        chunk = std::move(carry);
    }
    value = std::move(result);
    return true;
} catch (const std::bad_alloc&) {
    return Fail("内存不足，一个 16 位字符的字符串没有读出");
}

}  // namespace quillet
