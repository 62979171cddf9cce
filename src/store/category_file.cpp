#include "category_file.h"

#include <unistd.h>

#include <algorithm>
#include <limits>
#include <new>

#include "atomic_file.h"
#include "byte_source.h"
#include "field_reader.h"
#include "field_writer.h"
#include "read_ahead_source.h"

namespace quillet {
namespace {

constexpr std::size_t kLoadGrowthStep = 500;
// Room is reserved for at most one record per this many bytes left; a table with smaller cards grows as they
// arrive.
constexpr std::uint64_t kReservedBytesPerRecord = 512;
// What a card whose content stays in the file costs beyond its name and address.
constexpr std::uint64_t kStoredCardMemory = 96;
constexpr std::size_t kMaxStoredLength = std::numeric_limits<std::uint32_t>::max();
constexpr std::uintmax_t kReadAheadFrom = 4 << 20;

std::uint64_t MemoryOf(const CardRecord& record) {
    return CardTable::kRecordOverhead + record.name.capacity() + record.content.capacity() + record.address.capacity();
}

bool FitsLengthPrefix(std::string_view field) { return field.size() <= std::numeric_limits<std::uint32_t>::max(); }

constexpr const char* kTooLarge = "资料太大，无法保存";

}  // namespace

StoreError ReadCategoryHeader(FieldReader& reader, const std::filesystem::path& file, HeaderCheck check,
                              std::string& categoryName, std::int32_t& cardCount) {
    std::string header;
    if (!reader.ReadString(header)) {
        return reader.Error(file);
    }
    if (check == HeaderCheck::Check && header != kCategoryHeader) {
        return StoreError{StoreErrorKind::BadHeader, file, "文件格式非法！不能读出"};
    }
    std::string ignored;
    std::string name;
    if (!reader.ReadString(ignored) || !reader.ReadString(name)) {
        return reader.Error(file);
    }
    categoryName = std::move(name);
    std::int32_t count = 0;
    if (!reader.ReadInt32(count)) {
        return reader.Error(file);
    }
    // A negative count means no cards, in a listing as in a full read.
    cardCount = std::max(count, 0);
    return {};
}

namespace {

// Whether the contents a table leaves in its file are held in memory, and count against the memory budget.
enum class ContentsHeld { InFile, InMemory };

// The cards after the header. With `contents`, the source is that file and each content is left in it.
StoreError ReadCards(FieldReader& reader, const std::filesystem::path& file, CategoryTarget& target,
                     const std::shared_ptr<const StoredContents>& contents, ContentsHeld held = ContentsHeld::InFile) {
    const std::int32_t count = target.cardCount;
    CardTable& cards = *target.cards;
    cards.Clear();
    cards.SetGrowthStep(kLoadGrowthStep);
    cards.SetStoredContents(contents);
    const std::uint64_t budget =
        target.memoryBudget > 0 ? target.memoryBudget : DefaultMemoryBudget(reader.Position() + reader.Remaining());
    std::uint64_t used = 0;
    reader.SetTextBudget(budget);
    try {
        // Never reserved from the count alone: a damaged count cannot make us allocate more than a small part
        // of what the file holds.
        cards.Reserve(static_cast<std::size_t>(
            std::min<std::uint64_t>({static_cast<std::uint64_t>(count), reader.Remaining() / kReservedBytesPerRecord,
                                     budget / CardTable::kRecordOverhead})));
        if (contents) {
            // Names are a small part of a file; what is reserved and not used is never touched.
            cards.ReserveText(static_cast<std::size_t>(reader.Remaining() / 8));
        }
        // Each card costs what `used` counts; past the budget the last card read is given back.
        const auto overBudget = [&] {
            cards.RemoveAt(cards.Size() - 1);
            target.cardCount = static_cast<std::int32_t>(cards.Size());
            return StoreError{StoreErrorKind::Damaged, file,
                              "卡片数量或大小超出了可用内存，只读出了前 " + std::to_string(cards.Size()) + " 张卡片"};
        };
        if (contents) {
            StoreError error;
            const std::int32_t whole = reader.VisitCards(count, [&](const CardFields& card) {
                const StoredSpan record{card.recordStart, card.recordEnd - card.recordStart};
                used += kStoredCardMemory + card.name.size() + card.address.size() +
                        (held == ContentsHeld::InMemory ? record.bytes : 0);
                const StoredSpan content{card.contentStart, card.contentEnd - card.contentStart};
                if (card.name.size() < kMaxStoredLength && card.address.size() < kMaxStoredLength) {
                    cards.AppendStored(card.name, card.address, record, content, card.contentCanonical,
                                       card.wholeCanonical);
                } else {
                    // Too long to be kept in the table's own block; read whole instead.
                    std::string text;
                    if ((error = contents->Read(content, text))) {
                        return false;
                    }
                    used += text.size();
                    cards.Append(CardRecord{std::string(card.name), std::move(text), std::string(card.address)});
                }
                return used <= budget;
            });
            if (error) {
                return error;
            }
            if (used > budget) {
                return overBudget();
            }
            if (whole < count) {
                target.cardCount = static_cast<std::int32_t>(cards.Size());
                return reader.Error(file);
            }
            return {};
        }
        for (std::int32_t i = 0; i < count; ++i) {
            CardRecord record;
            if (!reader.ReadString(record.name) || !reader.ReadString(record.content, nullptr, FieldSize::Text) ||
                !reader.ReadString(record.address)) {
                target.cardCount = static_cast<std::int32_t>(cards.Size());
                return reader.Error(file);
            }
            used += MemoryOf(record);
            cards.Append(std::move(record));
            if (used > budget) {
                return overBudget();
            }
        }
    } catch (const std::bad_alloc&) {
        try {
            target.cardCount = static_cast<std::int32_t>(cards.Size());
            return StoreError{StoreErrorKind::CannotRead, file,
                              "内存不足，只读出了前 " + std::to_string(cards.Size()) + " 张卡片"};
        } catch (const std::bad_alloc&) {
            // Not even the message fits: what was read is given back to make room for it.
            cards = CardTable{};
            target.cardCount = 0;
            return StoreError{StoreErrorKind::CannotRead, file, "内存不足，卡片没有读出"};
        }
    }
    return {};
}

}  // namespace

StoreError ReadCategory(ByteSource& source, const std::filesystem::path& file, ReadMode mode, HeaderCheck check,
                        CategoryTarget target) {
    FieldReader reader(source);
    if (StoreError error = ReadCategoryHeader(reader, file, check, target.categoryName, target.cardCount)) {
        return error;
    }
    if (mode == ReadMode::HeaderOnly) {
        return {};
    }
    return ReadCards(reader, file, target, nullptr);
}

StoreError ReadCategoryBlock(FieldReader& reader, const std::filesystem::path& file, CategoryTarget target) {
    if (StoreError error = ReadCategoryBlockHead(reader, file, target.categoryName, target.cardCount)) {
        return error;
    }
    return ReadCards(reader, file, target, nullptr);
}

StoreError ReadCategoryBlockHead(FieldReader& reader, const std::filesystem::path& file, std::string& categoryName,
                                 std::int32_t& cardCount) {
    std::string name;
    std::int32_t count = 0;
    if (!reader.ReadString(name) || !reader.ReadInt32(count)) {
        return reader.Error(file);
    }
    categoryName = std::move(name);
    cardCount = std::max(count, 0);
    return {};
}

StoreError ReadCategoryBlockCards(FieldReader& reader, const std::filesystem::path& file, CategoryTarget target) {
    return ReadCards(reader, file, target, nullptr);
}

StoreError CopyCategoryBlockCards(FieldReader& reader, const std::filesystem::path& file, std::int32_t cardCount,
                                  ByteSink& sink) {
    FieldWriter writer(sink);
    std::string scratch;
    reader.SetTextBudget(DefaultMemoryBudget(reader.Position() + reader.Remaining()));
    for (std::int32_t i = 0; i < cardCount; ++i) {
        for (const FieldSize size : {FieldSize::Name, FieldSize::Text, FieldSize::Name}) {
            std::string_view field;
            if (!reader.ReadStringView(field, scratch, nullptr, size)) {
                return reader.Error(file);
            }
            writer.WriteString(field);
        }
    }
    return {};
}

void WriteCategoryHead(ByteSink& sink, std::string_view categoryName, std::int32_t cardCount) {
    FieldWriter writer(sink);
    writer.WriteString(kCategoryHeader);
    writer.WriteString(kCategoryVersion);
    writer.WriteString(categoryName);
    writer.WriteInt32(cardCount);
}

std::uint64_t DefaultMemoryBudget(std::uint64_t fileBytes) {
    constexpr std::uint64_t kFloor = 64ull << 20;
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    const std::uint64_t machine = pages > 0 && pageSize > 0
                                      ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize) / 8
                                      : std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t scaled = fileBytes > (std::numeric_limits<std::uint64_t>::max() - kFloor) / 2
                                     ? std::numeric_limits<std::uint64_t>::max()
                                     : kFloor + 2 * fileBytes;
    return std::min(scaled, std::max(machine, kFloor));
}

StoreError ScanCategory(ByteSource& source, const std::filesystem::path& file, HeaderCheck check,
                        std::string& categoryName, std::int32_t& cardCount, const CardVisitor& visit) {
    FieldReader reader(source);
    if (StoreError error = ReadCategoryHeader(reader, file, check, categoryName, cardCount)) {
        return error;
    }
    const std::int32_t whole = reader.VisitCards(cardCount, [&visit](const CardFields& card) {
        if (visit) {
            visit(card.name, card.address);
        }
        return true;
    });
    if (whole < cardCount) {
        cardCount = whole;
        return reader.Error(file);
    }
    return {};
}

StoreError ScanCategoryFile(const std::filesystem::path& file, HeaderCheck check, std::string& categoryName,
                            std::int32_t& cardCount, const CardVisitor& visit) {
    const auto scan = [&](OpenedFileSource& source) {
        if (StoreError error = source.Open(file)) {
            return error;
        }
        return ScanCategory(source, file, check, categoryName, cardCount, visit);
    };
    // A large file is read ahead on a thread of its own while the caller converts or checks what was read; for a
    // small one, starting the thread would cost more than it saves.
    std::error_code sizeError;
    if (std::filesystem::file_size(file, sizeError) >= kReadAheadFrom && !sizeError) {
        ReadAheadFileSource source;
        return scan(source);
    }
    FileSource source;
    return scan(source);
}

StoreError ReadCategoryFile(const std::filesystem::path& file, ReadMode mode, HeaderCheck check,
                            CategoryTarget target) {
    if (mode == ReadMode::Full) {
        // The file's bytes are the contents: one copy in large pieces, no string of its own for each field.
        auto loaded = std::make_shared<LoadedContents>(file);
        LoadingFileSource source(loaded->Image());
        if (StoreError error = source.Open(file)) {
            return error;
        }
        FieldReader reader(source);
        if (StoreError error = ReadCategoryHeader(reader, file, check, target.categoryName, target.cardCount)) {
            return error;
        }
        return ReadCards(reader, file, target, std::move(loaded), ContentsHeld::InMemory);
    }
    // Not read ahead as a scan is: building the table of names while a thread copies the bytes measured slower
    // than doing both in turn.
    FileSource source;
    if (StoreError error = source.Open(file)) {
        return error;
    }
    if (mode == ReadMode::HeaderOnly) {
        return ReadCategory(source, file, mode, check, target);
    }
    FieldReader reader(source);
    if (StoreError error = ReadCategoryHeader(reader, file, check, target.categoryName, target.cardCount)) {
        return error;
    }
    const int fd = source.DuplicateDescriptor();
    if (fd < 0) {
        return StoreError::FromErrno(StoreErrorKind::CannotOpen, file, errno);
    }
    return ReadCards(reader, file, target, std::make_shared<const OpenFileContents>(fd, file));
}

StoreError WriteCategory(ByteSink& sink, std::string_view categoryName, const CardTable& cards) {
    FieldWriter writer(sink);
    writer.WriteString(kCategoryHeader);
    writer.WriteString(kCategoryVersion);
    return WriteCategoryBlock(sink, categoryName, cards);
}

StoreError WriteCategoryBlock(ByteSink& sink, std::string_view categoryName, const CardTable& cards) {
    if (cards.Size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return StoreError{StoreErrorKind::CannotWrite, {}, kTooLarge};
    }
    FieldWriter writer(sink);
    writer.WriteString(categoryName);
    writer.WriteInt32(static_cast<std::int32_t>(cards.Size()));
    const StoredContents* contents = cards.Contents();
    if (contents) {
        if (StoreError error = contents->CheckUnchanged()) {
            return error;
        }
    }
    // Unchanged cards that follow each other in the file are copied from it in one piece.
    StoredSpan run;
    const auto flush = [&]() -> StoreError {
        StoreError error = run.bytes > 0 ? contents->CopyTo(run, sink) : StoreError{};
        run = {};
        return error;
    };
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        if (const std::optional<StoredSpan> stored = contents ? cards.StoredRecord(i) : std::nullopt) {
            if (run.bytes > 0 && run.offset + run.bytes == stored->offset) {
                run.bytes += stored->bytes;
                continue;
            }
            if (StoreError error = flush()) {
                return error;
            }
            run = *stored;
            continue;
        }
        if (StoreError error = flush()) {
            return error;
        }
        // A content still in the file came with a length prefix, and so did the name and address beside it.
        if (const std::optional<StoredSpan> content = contents ? cards.StoredContent(i) : std::nullopt) {
            writer.WriteString(cards.NameAt(i));
            if (StoreError error = contents->CopyTo(*content, sink)) {
                return error;
            }
            writer.WriteString(cards.AddressAt(i));
            continue;
        }
        const CardRecord& card = cards.At(i);
        if (cards.ContentError()) {
            return cards.ContentError();
        }
        // Checked card by card as it is written: a field too long for its prefix stops the write before it.
        if (!FitsLengthPrefix(card.name) || !FitsLengthPrefix(card.content) || !FitsLengthPrefix(card.address)) {
            return StoreError{StoreErrorKind::CannotWrite, {}, kTooLarge};
        }
        writer.WriteString(card.name);
        writer.WriteString(card.content);
        writer.WriteString(card.address);
    }
    if (StoreError error = flush()) {
        return error;
    }
    // A change of the file while it was copied from would have mixed two versions.
    return contents ? contents->CheckUnchanged() : StoreError{};
}

StoreError WriteCategoryFile(const std::filesystem::path& file, std::string_view categoryName, const CardTable& cards,
                             AtomicFileWriter::FolderSync folderSync, FileStamp* written) {
    if (cards.ContentError()) {
        return cards.ContentError();
    }
    AtomicFileWriter writer(file);
    if (StoreError error = writer.Open()) {
        return error;
    }
    if (StoreError error = WriteCategory(writer, categoryName, cards)) {
        // The writer removes its temporary file; the category stays as it was.
        if (error.file.empty()) {
            error.file = file;
        }
        return error;
    }
    StoreError error = writer.Commit(folderSync);
    if (!error && written) {
        *written = writer.Written();
    }
    return error;
}

}  // namespace quillet
