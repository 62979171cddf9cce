/*
 * Keeps a search's text and its result cards in one file: the text, a 32-bit count, then each
 * card's name, content and address as strings. ReadSearchResults checks the count against the
 * file's size, reserves only what the file could fill, charges each record to a memory budget, and
 * hands over its results only once every record was read. LoadSearchResults treats a missing file
 * as a success that leaves the outputs as they were, and SaveSearchResults writes through an
 * AtomicFileWriter.
 */
#include "search_results.h"

#include <algorithm>

#include "atomic_file.h"
#include "category_file.h"
#include "field_reader.h"
#include "field_writer.h"

namespace quillet {
namespace {

// What one record costs in memory beyond its bytes, for the budget.
constexpr std::uint64_t kRecordMemory = CardTable::kRecordOverhead;
// An assumed on-disk size of an ordinary record, used only to cap the reservation.
constexpr std::uint64_t kReservedBytesPerRecord = 64;

}  // namespace

void WriteSearchResults(ByteSink& sink, std::string_view searchText, const CardTable& results) {
    FieldWriter writer(sink);
    writer.WriteString(searchText);
    // The count and the three strings per card must stay in the order ReadSearchResults reads
    // them.
    writer.WriteInt32(static_cast<std::int32_t>(results.Size()));
    for (std::size_t i = 0; i < results.Size(); ++i) {
        const CardRecord& record = results.At(i);
        writer.WriteString(record.name);
        writer.WriteString(record.content);
        writer.WriteString(record.address);
    }
}

StoreError ReadSearchResults(ByteSource& source, const std::filesystem::path& file, std::string& searchText,
                             CardTable& results, std::uint64_t memoryBudget) {
    FieldReader reader(source);
    auto damaged = [&](std::string reason) { return StoreError{StoreErrorKind::Damaged, file, std::move(reason)}; };
    std::string text;
    std::int32_t stored = 0;
    if (!reader.ReadString(text) || !reader.ReadInt32(stored)) {
        return damaged(reader.Failure());
    }
    // A negative stored count becomes a huge unsigned one and fails the next check.
    const auto count = static_cast<std::uint32_t>(stored);
    // Every record takes at least three bytes: a count beyond that is made up, and nothing is reserved for it.
    if (count > reader.Remaining() / 3) {
        return damaged("结果数（" + std::to_string(count) + "）超出了文件所能容纳的数目");
    }
    // A budget of zero means the default for the whole file's size, the position so far plus what
    // remains.
    const std::uint64_t budget =
        memoryBudget > 0 ? memoryBudget : DefaultMemoryBudget(reader.Position() + reader.Remaining());
    std::uint64_t used = 0;
    reader.SetTextBudget(budget);
    CardTable read;
    // Example: a count of 2,000 with 6,400 bytes left passes the three-byte check (2,133), yet
    // reserves only min(2000, 100, budget ÷ overhead) records; the table grows past that as
    // records arrive.
    try {
        // Reserved for what the file could hold of ordinary results, never from the count alone.
        read.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(
            {count, reader.Remaining() / kReservedBytesPerRecord, budget / CardTable::kRecordOverhead})));
        for (std::uint32_t i = 0; i < count; ++i) {
            CardRecord record;
            if (!reader.ReadString(record.name) || !reader.ReadString(record.content, nullptr, FieldSize::Text) ||
                !reader.ReadString(record.address)) {
                return damaged(reader.Failure());
            }
            // Each record costs its fixed overhead plus its three strings, so both many small
            // records and a few huge ones reach the budget.
            used += kRecordMemory + record.name.size() + record.content.size() + record.address.size();
            if (used > budget) {
                return damaged("结果占用的内存超出了限度");
            }
            read.Append(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        // Given back first: the message needs memory too.
        read = CardTable{};
        return damaged("内存不足，查找结果没有读出");
    }
    // The outputs are assigned only here: on any error the caller's search text and results keep
    // their former values.
    searchText = std::move(text);
    results = std::move(read);
    return {};
}

StoreError LoadSearchResults(const std::filesystem::path& file, std::string& searchText, CardTable& results) {
    std::error_code missing;
    // An error while checking also counts as missing.
    if (!std::filesystem::exists(file, missing)) {
        return {};
    }
    FileSource source;
    if (StoreError error = source.Open(file)) {
        return error;
    }
    StoreError error = ReadSearchResults(source, file, searchText, results);
    // When the file itself could not be read, that read error is reported instead of damage.
    if (error && source.ReadErrno() != 0) {
        error = StoreError::FromErrno(StoreErrorKind::CannotRead, file, source.ReadErrno());
    }
    return error;
}

StoreError SaveSearchResults(const std::filesystem::path& file, std::string_view searchText, const CardTable& results) {
    AtomicFileWriter writer(file);
    if (StoreError error = writer.Open()) {
        return error;
    }
    WriteSearchResults(writer, searchText, results);
    // The writes return nothing; Commit's result is what the caller gets.
    return writer.Commit();
}

}  // namespace quillet
