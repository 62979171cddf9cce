#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "byte_source.h"

namespace quillet {

// One card's name and address and the places of its fields, its content passed over unless asked for. The
// views are valid until the next read.
struct CardFields {
    std::string_view name;
    std::string_view address;
    // Only when asked for (Content::Read); empty otherwise.
    std::string_view content;
    std::uint64_t recordStart = 0;
    // The content field, prefix included.
    std::uint64_t contentStart = 0;
    std::uint64_t contentEnd = 0;
    std::uint64_t recordEnd = 0;
    // The content field, and all three fields, are in the writer's own form.
    bool contentCanonical = true;
    bool wholeCanonical = true;
};

// Names, addresses, headers and the strings of the program's own small files are at most this long; a longer
// one is damage, never an allocation of that size.
inline constexpr std::uint64_t kLongestName = 16ull << 20;

// Whether a card's content is read with its name and address or passed over.
enum class Content { Skip, Read };

// What a string is, for how long it may be: a name (kLongestName) or a card's text (the reader's text budget).
enum class FieldSize { Name, Text };

// Reads the two field types of the program's files: little-endian 32-bit integers and length-prefixed strings
// (1, 3 or 7 prefix bytes, or the marker 0xFF 0xFFFE for a string of 16-bit characters, which comes back
// converted to stored text). After the first failure every read fails and Failure() says why.
class FieldReader final {
public:
    explicit FieldReader(ByteSource& source) : m_source(source) {}

    bool ReadInt32(std::int32_t& value);
    // `canonical`, when given, is cleared unless the field is in the form the writer gives it (8-bit, shortest
    // prefix); a file of only such fields is rewritten byte for byte by copying it. A string is read in bounded
    // steps, so memory follows the bytes really read; one longer than its size allows, or one memory cannot
    // hold, is a failure of the file.
    bool ReadString(std::string& value, bool* canonical = nullptr, FieldSize size = FieldSize::Name);
    // Reads into the buffer's own memory, for loops that read many strings into one; after a failure the
    // buffer holds anything.
    bool ReadStringInPlace(std::string& buffer, bool* canonical = nullptr, FieldSize size = FieldSize::Name);
    // A string without copying it where the source holds it in memory: the view shows the source's bytes, or
    // `scratch` for a string that had to be read or converted (16-bit). Valid until the next read.
    bool ReadStringView(std::string_view& view, std::string& scratch, bool* canonical = nullptr,
                        FieldSize size = FieldSize::Name);
    // The longest card text a read takes; by default the memory budget of a file of the source's size.
    void SetTextBudget(std::uint64_t bytes) { m_textBudget = bytes; }
    // Passes over a string without keeping it.
    bool SkipString(bool* canonical = nullptr);
    // The three fields of a card, the content passed over unless asked for. A card the source holds in memory
    // is read there in one step; long or 16-bit fields field by field.
    bool ReadCardFields(CardFields& card, Content content = Content::Skip);
    // `count` cards one after another, each passed to `visit`, which returns false to stop after it. Returns how
    // many were visited; fewer than `count` without a stop means a card was not whole (see Failure()). Cards
    // that lie in what the source holds in memory are taken from there in one run, without a call on the
    // source for each.
    template <class Visit>
    std::int32_t VisitCards(std::int32_t count, Visit&& visit, Content content = Content::Skip) {
        std::int32_t done = 0;
        CardFields card;
        while (done < count) {
            const std::string_view buffered = BufferedCards();
            const std::uint64_t base = Position();
            std::size_t at = 0;
            bool stopped = false;
            std::size_t prefetched = 0;
            while (done < count && !stopped && ParseBufferedCard(buffered, base, at, card, content)) {
                // Bytes read ahead on another core are not in this one's cache, and a card is looked at in one or
                // two places only, too far apart for the processor to fetch ahead: the next 4 KiB are asked for.
                for (const std::size_t ahead = std::min(at + kPrefetchBytes, buffered.size()); prefetched < ahead;
                     prefetched += kCacheLine) {
                    __builtin_prefetch(buffered.data() + prefetched);
                }
                ++done;
                stopped = !visit(static_cast<const CardFields&>(card));
            }
            PassBufferedCards(at);
            if (stopped) {
                break;
            }
            if (at == 0 && done < count) {
                // Longer than the buffer, in 16-bit characters, or cut short.
                if (!ReadCardFields(card, content)) {
                    break;
                }
                ++done;
                if (!visit(static_cast<const CardFields&>(card))) {
                    break;
                }
            }
        }
        return done;
    }

    bool Failed() const { return !m_failure.empty(); }
    // The failure came from the device, not from the data: the file is not damaged, it could not be read.
    bool ReadError() const { return m_readError; }
    // UTF-8, Chinese; names the byte offset where the data went wrong.
    const std::string& Failure() const { return m_failure; }
    // The failure as the file's error: it could not be read, or it is damaged.
    StoreError Error(const std::filesystem::path& file) const;
    std::uint64_t Position() const { return m_source.Position(); }
    std::uint64_t Remaining() const { return m_source.Remaining(); }

private:
    static constexpr std::size_t kPrefetchBytes = 4096;
    static constexpr std::size_t kCacheLine = 64;

    // What the source holds in memory from here on, for VisitCards; a whole card in it from `at` on, the views
    // into it; and passing over the bytes of the cards taken from it.
    std::string_view BufferedCards();
    // `base`: where `buffered` starts in the source.
    static bool ParseBufferedCard(std::string_view buffered, std::uint64_t base, std::size_t& at, CardFields& card,
                                  Content content);
    void PassBufferedCards(std::size_t bytes);

    bool ReadLength(std::uint64_t& length, bool& wide);
    // The whole prefix of a string: its length in bytes as stored, checked against what is left and against
    // what a string of that size may hold.
    bool ReadPrefix(std::uint64_t& bytes, bool& wide, bool* canonical, std::uint64_t longest);
    std::uint64_t LongestOf(FieldSize size);
    bool ReadBytes(char* dst, std::size_t n);
    // `length` bytes into the buffer, in steps: the buffer grows with what was read.
    bool ReadInSteps(std::string& buffer, std::uint64_t length);
    bool Fail(std::string reason);
    bool ReadWide(std::uint64_t units, std::string& value);

    ByteSource& m_source;
    // Names and addresses read field by field, for ReadCardFields.
    std::string m_name;
    std::string m_address;
    std::string m_content;
    std::string m_failure;
    bool m_readError = false;
    std::uint64_t m_textBudget = 0;  // 0: not set yet
};

}  // namespace quillet
