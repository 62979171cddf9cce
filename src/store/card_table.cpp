/*
 * Holds a category's cards, each entry either pointing at a record slot in m_records or keeping
 * file offsets with its name and address in the shared m_text block. AppendStored records where a
 * card's fields sit in the file, and At reads that content through m_contents the first time it is
 * asked for, giving the entry a record. StoredRecord and StoredContent tell a writer which bytes
 * can still be copied from the file. Slots are never reused or compacted, so Reordered and
 * RemoveAt leave every other entry's slot index valid.
 */
#include "card_table.h"

#include <algorithm>

namespace quillet {

// shrink_to_fit gives the memory back, not just the elements, and dropping m_contents releases
// this table's hold on the file.
void CardTable::Clear() {
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_records.clear();
    m_records.shrink_to_fit();
    m_text.clear();
    m_text.shrink_to_fit();
    m_contents.reset();
    m_contentError = {};
}

void CardTable::Grow() {
    // Grow by the step at least, and by half the size for big tables, so appending stays linear.
    const std::size_t byEighth = std::clamp<std::size_t>(m_entries.size() / 8, 4, 1024);
    // For example, 40 entries and no step give 40/8 = 5, and max(5, 20) reserves room for 60; with
    // step 500 and 2000 entries, 1000 more are reserved.
    const std::size_t step = m_growthStep > 0 ? m_growthStep : byEighth;
    m_entries.reserve(m_entries.size() + std::max(step, m_entries.size() / 2));
}

// Const because m_records is mutable, so At can call it. A new shared pointer is stored in the
// slot, never the old record changed, so a reordered copy keeps the record it had.
void CardTable::SetRecord(Entry& entry, CardRecord record) const {
    auto shared = std::make_shared<const CardRecord>(std::move(record));
    if (entry.record == kNoRecord) {
        entry.record = static_cast<std::uint32_t>(m_records.size());
        m_records.push_back(std::move(shared));
    } else {
        m_records[entry.record] = std::move(shared);
    }
}

void CardTable::Append(CardRecord record) {
    MakeRoomForOne();
    Entry entry;
    SetRecord(entry, std::move(record));
    m_entries.push_back(entry);
}

void CardTable::AppendStored(std::string_view name, std::string_view address, StoredSpan record, StoredSpan content,
                             bool contentCanonical, bool wholeCanonical) {
    MakeRoomForOne();
    Entry entry;
    entry.recordOffset = record.offset;
    // Offsets are kept from the record's start. For a record at 100 of 30 bytes with content at
    // 110 of 12 bytes, contentStart is 10 and addressBytes is 100+30-110-12 = 8.
    entry.contentStart = content.offset - record.offset;
    entry.contentBytes = content.bytes;
    entry.addressBytes = record.offset + record.bytes - content.offset - content.bytes;
    entry.inFile = true;
    // Taken before appending, so the name starts here and the address follows it directly.
    entry.textOffset = m_text.size();
    entry.nameLength = static_cast<std::uint32_t>(name.size());
    entry.addressLength = static_cast<std::uint32_t>(address.size());
    entry.contentCanonical = contentCanonical;
    entry.wholeCanonical = wholeCanonical;
    m_text.append(name).append(address);
    m_entries.push_back(entry);
}

void CardTable::Replace(std::size_t index, CardRecord record) {
    Entry& entry = m_entries.at(index);
    const std::uint32_t slot = entry.record;
    // Clearing the entry sets inFile to false, so the card is written from its record, never
    // copied from the file.
    entry = Entry{};
    entry.record = slot;
    SetRecord(entry, std::move(record));
}

CardTable CardTable::Reordered(const std::vector<std::size_t>& order) const {
    CardTable reordered;
    reordered.m_entries.reserve(order.size());
    for (const std::size_t index : order) {
        reordered.m_entries.push_back(m_entries.at(index));
    }
    // Names and addresses of cards in the file are found by their offsets into this block, records by their slots.
    reordered.m_text = m_text;
    reordered.m_records = m_records;
    reordered.m_contentError = m_contentError;
    reordered.m_contents = m_contents;
    reordered.m_growthStep = m_growthStep;
    return reordered;
}

void CardTable::RemoveAt(std::size_t index) {
    if (index < m_entries.size()) {
        // The slot stays, empty, so the other entries keep theirs.
        if (const std::uint32_t slot = m_entries[index].record; slot != kNoRecord) {
            m_records[slot].reset();
        }
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

std::string_view CardTable::NameAt(std::size_t index) const {
    const Entry& entry = m_entries.at(index);
    return entry.record != kNoRecord ? std::string_view(RecordOf(entry).name)
                                     : std::string_view(m_text).substr(entry.textOffset, entry.nameLength);
}

std::string_view CardTable::AddressAt(std::size_t index) const {
    const Entry& entry = m_entries.at(index);
    return entry.record != kNoRecord
               ? std::string_view(RecordOf(entry).address)
               : std::string_view(m_text).substr(entry.textOffset + entry.nameLength, entry.addressLength);
}

const CardRecord& CardTable::At(std::size_t index) const {
    // m_entries is mutable, so a const call can still attach the read record to the entry.
    Entry& entry = m_entries.at(index);
    if (entry.record == kNoRecord) {
        std::string content;
        // Only the first failure is kept; later ones are dropped.
        StoreError error = m_contents ? m_contents->Read(ContentField(entry), content)
                                      : StoreError{StoreErrorKind::CannotRead, {}, "卡片内容所在的文件已经关闭"};
        if (error && !m_contentError) {
            m_contentError = std::move(error);
        }
        // A card whose content could not be read is shown empty, and the table is never written again.
        SetRecord(entry, CardRecord{std::string(NameAt(index)), std::move(content), std::string(AddressAt(index))});
    }
    return RecordOf(entry);
}

std::optional<StoredSpan> CardTable::StoredRecord(std::size_t index) const {
    const Entry& entry = m_entries.at(index);
    if (!entry.inFile || !entry.wholeCanonical) {
        return std::nullopt;
    }
    // The length adds back to the record's size, 10+12+8 = 30 in the example above.
    return StoredSpan{entry.recordOffset, entry.contentStart + entry.contentBytes + entry.addressBytes};
}

std::optional<StoredSpan> CardTable::StoredContent(std::size_t index) const {
    const Entry& entry = m_entries.at(index);
    // Once At has read the content, the entry has a record and its content is no longer offered
    // for copying, though StoredRecord may still offer the whole record.
    if (!entry.inFile || entry.record != kNoRecord || !entry.contentCanonical) {
        return std::nullopt;
    }
    return ContentField(entry);
}

std::size_t CardTable::FindFirst(std::string_view name) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (NameAt(i) == name) {
            return i;
        }
    }
    return m_entries.size();
}

std::size_t CardTable::FindLast(std::string_view name) const {
    // Counting down from Size() and testing i-1 keeps the unsigned index from wrapping below zero.
    for (std::size_t i = m_entries.size(); i > 0; --i) {
        if (NameAt(i - 1) == name) {
            return i - 1;
        }
    }
    return m_entries.size();
}

}  // namespace quillet
