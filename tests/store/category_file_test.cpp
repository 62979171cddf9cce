/*
 * Covers reading and writing category files: the exact bytes of an empty category, card order,
 * header-only reads, foreign headers, trailing bytes, 16-bit strings, damaged and negative counts,
 * failed writes, and the streaming scan. Loaded starts from sentinel values: a name of "before", a
 * count of -99 and one "old" card. A test can then see which fields a read set and which it never
 * reached. The damage cases use this to pin down how far a read gets before it stops.
 */
#include "store/category_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::ReadBytes;
using test::TestFolder;
using test::WriteBytes;

// What a read leaves behind, started from values a read must not keep by accident.
struct Loaded {
    // Sentinels: any field still holding one of these after a read was not written by that read.
    std::string name = "before";
    std::int32_t count = -99;
    CardTable cards;

    // Gives the table one card in advance, so a test can tell a read that keeps cards from one
    // that clears or fills them.
    Loaded() { cards.Append({"old", "card", ""}); }
    // Name and count are passed by reference and the table by pointer, so the read writes straight
    // into this fixture.
    CategoryTarget Target() { return {name, count, &cards}; }
    StoreError Read(const std::filesystem::path& file, ReadMode mode, HeaderCheck check = HeaderCheck::Skip) {
        return ReadCategoryFile(file, mode, check, Target());
    }
};

CardTable TableOf(const std::vector<CardRecord>& records) {
    CardTable table;
    for (const CardRecord& record : records) {
        table.Append(record);
    }
    return table;
}

TEST(CategoryFile, emptyCategory_isHeaderVersionNameAndZeroCount) {
    TestFolder folder;
    ASSERT_FALSE(WriteCategoryFile(folder / "Qulan.001", "C", CardTable{}));
    // 30 bytes of header, version and the one-byte name, then a 4-byte count of zero: 30 + 4 = 34.
    const std::string expected = std::string("\x14QuilletArchive File:\x06Ver1.0\x01\x43", 30) + std::string(4, '\0');
    EXPECT_EQ(ReadBytes(folder / "Qulan.001"), expected);
    EXPECT_EQ(expected.size(), 34u);
}

TEST(CategoryFile, cards_areWrittenInOrderAndTextCardsEndWithEmptyAddress) {
    TestFolder folder;
    // The first name holds code-page bytes outside ASCII and the first content holds CR LF. Both
    // must survive unchanged. The second card carries an address.
    const std::vector<CardRecord> cards = {{"\xB1\xE0", "a\r\nb", ""}, {"site", "desc", "http://x"}};
    ASSERT_FALSE(WriteCategoryFile(folder / "f", "cat", TableOf(cards)));
    const std::string bytes = ReadBytes(folder / "f");
    EXPECT_EQ(bytes, CategoryBytes("cat", cards));

    Loaded loaded;
    ASSERT_FALSE(loaded.Read(folder / "f", ReadMode::Full));
    EXPECT_EQ(loaded.name, "cat");
    EXPECT_EQ(loaded.count, 2);
    ASSERT_EQ(loaded.cards.Size(), 2u);
    EXPECT_EQ(loaded.cards.At(0), cards[0]);
    EXPECT_EQ(loaded.cards.At(1), cards[1]);
}

TEST(CategoryFile, headerOnly_setsNameAndCountAndLeavesTheCards) {
    TestFolder folder;
    WriteBytes(folder / "f", CategoryBytes("name", {{"a", "", ""}, {"b", "", ""}}));
    Loaded loaded;
    // HeaderOnly sets the name and a count of 2 but leaves the table alone, so the single "old"
    // card is still there.
    ASSERT_FALSE(loaded.Read(folder / "f", ReadMode::HeaderOnly));
    EXPECT_EQ(loaded.name, "name");
    EXPECT_EQ(loaded.count, 2);
    ASSERT_EQ(loaded.cards.Size(), 1u);
    EXPECT_EQ(loaded.cards.At(0).name, "old");
}

TEST(CategoryFile, foreignHeader_refusedByCheckingReaderReadByTheOther_andNeverWrittenBack) {
    TestFolder folder;
    WriteBytes(folder / "f", CategoryBytes("n", {{"a", "b", ""}}, "SomethingElse"));

    Loaded checked;
    // Checking refuses the file with BadHeader and names it. All three sentinels are kept, so
    // nothing is half-loaded.
    const StoreError error = checked.Read(folder / "f", ReadMode::Full, HeaderCheck::Check);
    EXPECT_EQ(error.kind, StoreErrorKind::BadHeader);
    EXPECT_EQ(error.file, folder / "f");
    EXPECT_EQ(checked.name, "before");
    EXPECT_EQ(checked.count, -99);
    EXPECT_EQ(checked.cards.Size(), 1u);

    Loaded unchecked;
    ASSERT_FALSE(unchecked.Read(folder / "f", ReadMode::Full, HeaderCheck::Skip));
    EXPECT_EQ(unchecked.name, "n");
    // After a Skip read, the write back uses the standard header, as CategoryBytes does without
    // its third argument.
    ASSERT_FALSE(WriteCategoryFile(folder / "f", unchecked.name, unchecked.cards));
    EXPECT_EQ(ReadBytes(folder / "f"), CategoryBytes("n", {{"a", "b", ""}}));
}

TEST(CategoryFile, extraBytesAfterLastRecord_loadAndAreDroppedOnNextWrite) {
    TestFolder folder;
    const std::string clean = CategoryBytes("n", {{"a", "b", ""}});
    // Junk after the last record loads without an error, and the next write leaves it out.
    WriteBytes(folder / "f", clean + "trailing junk");
    Loaded loaded;
    ASSERT_FALSE(loaded.Read(folder / "f", ReadMode::Full));
    ASSERT_FALSE(WriteCategoryFile(folder / "f", loaded.name, loaded.cards));
    EXPECT_EQ(ReadBytes(folder / "f"), clean);
}

TEST(CategoryFile, wideString_loadsAsCodePageAndIsRewrittenInEightBitForm) {
    TestFolder folder;
    std::string bytes = CategoryBytes("n", {});
    // Sets the count to 1, then appends one hand-built card whose name is in the 16-bit form.
    bytes.replace(bytes.size() - 4, 4, test::Int32(1));
    bytes += std::string("\xFF\xFE\xFF\x02\x16\x7F\x0B\x7A", 8) + std::string("\x00\x00", 2);
    WriteBytes(folder / "f", bytes);
    Loaded loaded;
    ASSERT_FALSE(loaded.Read(folder / "f", ReadMode::Full));
    ASSERT_FALSE(WriteCategoryFile(folder / "f", loaded.name, loaded.cards));
    // The 16-bit name is written back as the four code-page bytes the expectation lists, in the
    // 8-bit form.
    EXPECT_EQ(ReadBytes(folder / "f"), CategoryBytes("n", {{"\xB1\xE0\xB3\xCC", "", ""}}));
}

TEST(CategoryFile, damagedFile_endsTheReadWithAnErrorNamingIt_keepingWhatWasRead) {
    const std::string whole = CategoryBytes("n", {{"one", "1", ""}, {"two", "2", ""}, {"three", "3", ""}});
    // headerEnd is the empty category without its 4-byte count, so a case can splice in a count of
    // its own.
    const std::string headerEnd = CategoryBytes("n", {}).substr(0, CategoryBytes("n", {}).size() - 4);
    struct Case {
        const char* what;
        std::string bytes;
        std::string name;
        std::int32_t count;
        std::size_t cards;
    };
    // Traced: cut at 10 bytes stops in the header, so no field is set. Cut 2 bytes into the count
    // sets only the name. A count of 1000000 with 3 records gives count 3 and 3 cards. A count of
    // 0x7FFFFFFF with no records gives 0 and 0. A card length far beyond the file gives no card.
    const Case cases[] = {
        {"empty file", "", "before", -99, 1},
        {"cut inside the header", whole.substr(0, 10), "before", -99, 1},
        {"cut inside the count", whole.substr(0, headerEnd.size() + 2), "n", -99, 1},
        {"cut in the second card", whole.substr(0, whole.size() - 12), "n", 1, 1},
        {"count beyond the records", headerEnd + test::Int32(1000000) + whole.substr(headerEnd.size() + 4), "n", 3, 3},
        {"count at the maximum", headerEnd + test::Int32(0x7FFFFFFF), "n", 0, 0},
        {"card length of gigabytes", headerEnd + test::Int32(1) + std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7), "n",
         0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        WriteBytes(folder / "f", c.bytes);
        Loaded loaded;
        const StoreError error = loaded.Read(folder / "f", ReadMode::Full);
        EXPECT_EQ(error.kind, StoreErrorKind::Damaged);
        // The message must contain the full path of the damaged file.
        EXPECT_NE(error.Message().find((folder / "f").string()), std::string::npos);
        EXPECT_EQ(loaded.name, c.name);
        EXPECT_EQ(loaded.count, c.count);
        EXPECT_EQ(loaded.cards.Size(), c.cards);
        // Whatever the damage, the count never exceeds the number of cards actually held.
        EXPECT_LE(loaded.count, static_cast<std::int32_t>(loaded.cards.Size()));
    }
}

TEST(CategoryFile, negativeCount_meansNoCards) {
    TestFolder folder;
    std::string bytes = CategoryBytes("n", {{"a", "b", ""}});
    const std::size_t countAt = CategoryBytes("n", {}).size() - 4;
    // A count of -3 is read as no cards at all, with no error, even though a complete record
    // follows.
    bytes.replace(countAt, 4, test::Int32(-3));
    WriteBytes(folder / "f", bytes);
    Loaded loaded;
    ASSERT_FALSE(loaded.Read(folder / "f", ReadMode::Full));
    EXPECT_EQ(loaded.count, 0);
    EXPECT_TRUE(loaded.cards.Empty());
}

TEST(CategoryFile, failedWrite_namesTheFileAndLeavesItAsItWas) {
    TestFolder folder;
    const CardTable cards = TableOf({{"a", "b", ""}});

    // A missing parent folder gives CannotWrite, and the message names the file.
    const StoreError missingFolder = WriteCategoryFile(folder / "missing" / "Qulan.001", "n", cards);
    EXPECT_EQ(missingFolder.kind, StoreErrorKind::CannotWrite);
    EXPECT_NE(missingFolder.Message().find("Qulan.001"), std::string::npos);

    const std::string old = CategoryBytes("old", {});
    WriteBytes(folder / "Qulan.001", old);
    ::chmod((folder / "Qulan.001").c_str(), 0444);
    const StoreError readOnly = WriteCategoryFile(folder / "Qulan.001", "n", cards);
    EXPECT_EQ(readOnly.kind, StoreErrorKind::CannotWrite);
    EXPECT_EQ(ReadBytes(folder / "Qulan.001"), old);
    EXPECT_EQ(test::FileNames(folder.Path()), std::vector<std::string>{"Qulan.001"}) << "no temporary file left";
}

// The streaming scan of listings and checks sees what decoding every field gives, and stops where it stops: in a
// small file, and in a large one, which is read ahead in blocks, with cards across them and a content longer than
// a block.
TEST(CategoryFile, scan_seesTheCardsOfAFullReadWithoutKeepingThem) {
    TestFolder folder;
    // The small file: two cards from CategoryBytes plus a third appended by hand with a 16-bit
    // name, and the count raised to 3.
    std::string wide = "\xFF\xFE\xFF\x02" + std::string("\x2D\x4E\x87\x65", 4);  // "中文" in 16-bit form
    std::string bytes = CategoryBytes("n", {{"a", std::string(70000, 'x'), ""}, {"b", "", "http://b"}});
    bytes += wide + test::LengthPrefixed("content") + test::LengthPrefixed("");
    bytes.replace(CategoryBytes("n", {}).size() - 4, 4, test::Int32(3));
    std::vector<CardRecord> many;
    // 30000 cards with names of 1 to 200 'n's plus the index, contents of i % 397 bytes, and an
    // address on every fifth card. At i = 0, 7000, 14000, 21000 and 28000 a card with 600000 + i
    // bytes of content is added, longer than a block.
    for (int i = 0; i < 30000; ++i) {
        many.push_back({std::string(1 + i % 200, 'n') + std::to_string(i), std::string(i % 397, 'c'),
                        i % 5 ? "" : "http://example.org/" + std::to_string(i)});
        if (i % 7000 == 0) {
            many.push_back({"long", std::string(600000 + i, 'L'), ""});
        }
    }
    const std::string large = CategoryBytes("n", many);
    // 5 << 20 is 5242880 bytes, so the large file is read ahead in several blocks.
    ASSERT_GT(large.size(), std::size_t{5} << 20);
    for (const std::string& file :
         {bytes, bytes.substr(0, bytes.size() - 3), large, large.substr(0, large.size() * 3 / 4)}) {
        WriteBytes(folder / "f", file);
        std::string decodedName;
        std::int32_t decodedCount = 0;
        CardTable decoded;
        // The reference decode reads from memory with the same HeaderCheck::Check, so any
        // difference comes from the scan.
        MemorySource memory(file);
        const StoreError readError = ReadCategory(memory, folder / "f", ReadMode::Full, HeaderCheck::Check,
                                                  {decodedName, decodedCount, &decoded});
        std::vector<std::pair<std::string, std::string>> scanned;
        std::string name;
        std::int32_t count = 0;
        // The callback receives each card's name and address as views, which are copied into
        // strings at once.
        const StoreError scanError =
            ScanCategoryFile(folder / "f", HeaderCheck::Check, name, count,
                             [&](std::string_view n, std::string_view a) { scanned.emplace_back(n, a); });
        EXPECT_EQ(scanError.kind, readError.kind);
        EXPECT_EQ(count, decodedCount);
        ASSERT_EQ(scanned.size(), decoded.Size());
        for (std::size_t i = 0; i < scanned.size(); ++i) {
            EXPECT_EQ(scanned[i].first, decoded.At(i).name);
            EXPECT_EQ(scanned[i].second, decoded.At(i).address);
        }
        std::int32_t structureCount = 0;
        // Without a callback the scan still walks every record and must reach the same count and
        // error kind.
        EXPECT_EQ(ScanCategoryFile(folder / "f", HeaderCheck::Check, name, structureCount).kind, readError.kind);
        EXPECT_EQ(structureCount, decodedCount);
    }
}

TEST(CategoryFile, missingFile_cannotOpenAndChangesNothing) {
    TestFolder folder;
    Loaded loaded;
    // A missing file gives CannotOpen and leaves every sentinel in place.
    EXPECT_EQ(loaded.Read(folder / "none", ReadMode::Full).kind, StoreErrorKind::CannotOpen);
    EXPECT_EQ(loaded.name, "before");
    EXPECT_EQ(loaded.cards.Size(), 1u);
}

}  // namespace
}  // namespace quillet
