#include "category_append.h"

#include <algorithm>
#include <limits>

#include "atomic_file.h"
#include "byte_source.h"
#include "category_file.h"
#include "field_reader.h"
#include "field_writer.h"

namespace quillet {
namespace {

// Passes on what it reads from another source, and also writes every byte it passes over to a sink: the old
// records reach the new file in the same pass that looks through them.
class CopyingSource final : public ByteSource {
public:
    CopyingSource(ByteSource& source, ByteSink& copy) : m_source(source), m_copy(copy) {}

    bool Read(char* dst, std::size_t n) override {
        if (!m_source.Read(dst, n)) {
            return false;
        }
        m_copy.Write(std::string_view(dst, n));
        return true;
    }
    // Through the source's buffer, never by seeking past bytes the copy needs.
    bool Skip(std::uint64_t n) override {
        while (n > 0) {
            const std::string_view held = m_source.Peek(static_cast<std::size_t>(std::min<std::uint64_t>(n, kStep)));
            if (held.empty()) {
                return false;
            }
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, held.size()));
            m_copy.Write(held.substr(0, take));
            m_source.Skip(take);
            n -= take;
        }
        return true;
    }
    std::string_view Peek(std::size_t wanted) override { return m_source.Peek(wanted); }
    std::uint64_t Remaining() const override { return m_source.Remaining(); }
    std::uint64_t Position() const override { return m_source.Position(); }

private:
    static constexpr std::size_t kStep = 64 * 1024;

    ByteSource& m_source;
    ByteSink& m_copy;
};

// What one pass over the file found, and whether the new file it wrote on the way is the one to keep.
struct Pass {
    bool canonical = true;
    bool nameTaken = false;
};

// Writes the new file while looking through the old one: a fresh header with one card more, the old records as
// they are, the card at the end. Not committed: the caller keeps it only when the old file was in the writer's
// own form and the name is free.
StoreError CopiedWithCard(const std::filesystem::path& file, const CardRecord& card, AtomicFileWriter& writer,
                          Pass& pass) {
    FileSource source;
    if (StoreError error = source.Open(file)) {
        return error;
    }
    FieldReader header(source);
    std::string headerText;
    std::string version;
    std::string categoryName;
    std::int32_t count = 0;
    if (!header.ReadString(headerText, &pass.canonical) || !header.ReadString(version, &pass.canonical) ||
        !header.ReadString(categoryName, &pass.canonical) || !header.ReadInt32(count)) {
        return header.Error(file);
    }
    pass.canonical = pass.canonical && headerText == kCategoryHeader && version == kCategoryVersion && count >= 0 &&
                     count < std::numeric_limits<std::int32_t>::max();
    // A file in another form is only looked through, for the name: it is rewritten whole afterwards.
    FieldWriter fields(writer);
    if (pass.canonical) {
        fields.WriteString(kCategoryHeader);
        fields.WriteString(kCategoryVersion);
        fields.WriteString(categoryName);
        fields.WriteInt32(count + 1);
    }
    CopyingSource copying(source, writer);
    FieldReader reader(pass.canonical ? static_cast<ByteSource&>(copying) : source);
    const std::int32_t whole = reader.VisitCards(count, [&](const CardFields& old) {
        pass.canonical = pass.canonical && old.wholeCanonical;
        pass.nameTaken = pass.nameTaken || old.name == card.name;
        return true;
    });
    if (whole < count) {
        return reader.Error(file);
    }
    // A rewrite drops whatever follows the last card; a copy would keep it.
    pass.canonical = pass.canonical && reader.Remaining() == 0;
    fields.WriteString(card.name);
    fields.WriteString(card.content);
    fields.WriteString(card.address);
    return {};
}

StoreError Rewritten(const std::filesystem::path& file, const CardRecord& card) {
    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    if (StoreError error = ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Skip, {name, count, &cards})) {
        return error;
    }
    cards.Append(card);
    return WriteCategoryFile(file, name, cards);
}

}  // namespace

AppendResult AppendCardToFile(const std::filesystem::path& file, const CardRecord& card) {
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (card.name.size() > kMax || card.content.size() > kMax || card.address.size() > kMax) {
        return {StoreError{StoreErrorKind::CannotWrite, file, "资料太大，无法保存"}};
    }
    AtomicFileWriter writer(file);
    if (StoreError error = writer.Open()) {
        return {error};
    }
    Pass pass;
    if (StoreError error = CopiedWithCard(file, card, writer, pass)) {
        return {error};
    }
    // The new file is given up unless kept: nothing is written for a name that is taken.
    if (pass.nameTaken) {
        return {{}, true};
    }
    return {pass.canonical ? writer.Commit() : Rewritten(file, card)};
}

}  // namespace quillet
