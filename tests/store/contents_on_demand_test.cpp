#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "store/category_file.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::Int32;
using test::ReadBytes;
using test::TestFolder;
using test::WriteBytes;

struct Read {
    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    StoreError error;
    Read(const std::filesystem::path& file, ReadMode mode) {
        error = ReadCategoryFile(file, mode, HeaderCheck::Check, {name, count, &cards});
    }
    // The reference: every field decoded into a record of its own, from bytes in memory.
    explicit Read(const std::string& bytes) {
        MemorySource source(bytes);
        error = ReadCategory(source, "memory", ReadMode::Full, HeaderCheck::Check, {name, count, &cards});
    }
};

std::string Written(const Read& read) {
    StringSink sink;
    EXPECT_FALSE(WriteCategory(sink, read.name, read.cards));
    return sink.Bytes();
}

// A file with one card whose content field is spelled as given.
std::string OneCardWithContentField(const std::string& field) {
    std::string bytes = CategoryBytes("n", {});
    bytes.replace(bytes.size() - 4, 4, Int32(2));
    return bytes + test::LengthPrefixed("first") + field + test::LengthPrefixed("") + test::LengthPrefixed("second") +
           test::LengthPrefixed("2") + test::LengthPrefixed("addr");
}

// Left in the file or held in memory, a category reads and writes back as decoding every field would give: the
// same cards, the same bytes, also after a change, whatever form the stored fields have.
TEST(ContentsOnDemand, readAndWrittenBackAsEveryFieldDecoded) {
    const std::string whole = CategoryBytes("n", {{"one", "1", ""}, {"two", std::string(300, 'x'), ""}, {"", "", ""}});
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"fields in the writer's form", whole},
        {"long content with a three-byte prefix", CategoryBytes("n", {{"a", std::string(70000, 'y'), "u"}})},
        {"content of 16-bit characters", OneCardWithContentField(std::string("\xFF\xFE\xFF\x02\x16\x7F\x0B\x7A", 8))},
        {"content with a longer prefix than needed", OneCardWithContentField(std::string("\xFF\x02\x00"
                                                                                         "ab",
                                                                                         5))},
        {"bytes after the last card", whole + "tail"},
        {"cut in the last card", whole.substr(0, whole.size() - 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFolder folder;
        WriteBytes(folder / "Qulan.001", c.bytes);
        const Read decoded(c.bytes);
        for (const ReadMode mode : {ReadMode::ContentsOnDemand, ReadMode::Full}) {
            SCOPED_TRACE(mode == ReadMode::Full ? "in memory" : "left in the file");
            Read read(folder / "Qulan.001", mode);
            EXPECT_EQ(read.error.kind, decoded.error.kind);
            ASSERT_EQ(read.cards.Size(), decoded.cards.Size());
            EXPECT_EQ(Written(read), Written(decoded)) << "untouched";
            for (std::size_t i = 0; i < decoded.cards.Size(); ++i) {
                EXPECT_EQ(read.cards.At(i), decoded.cards.At(i)) << i;
            }
            EXPECT_EQ(Written(read), Written(decoded)) << "contents read";
            // Into a file, unchanged cards are copied from file to file by the kernel.
            ASSERT_FALSE(WriteCategoryFile(folder / "Qulan.002", read.name, read.cards));
            EXPECT_EQ(ReadBytes(folder / "Qulan.002"), Written(decoded)) << "written to a file";

            Read changed(folder / "Qulan.001", mode);
            CardTable expected = decoded.cards;
            if (!expected.Empty()) {
                changed.cards.Replace(0, {"new", "text", ""});
                expected.Replace(0, {"new", "text", ""});
            }
            changed.cards.Append({"last", "z", ""});
            expected.Append({"last", "z", ""});
            StringSink sink;
            EXPECT_FALSE(WriteCategory(sink, decoded.name, expected));
            EXPECT_EQ(Written(changed), sink.Bytes()) << "first card changed, one added";
        }
    }
}

// A full read holds the file's bytes in pieces of 16 MiB: cards that run across from one piece into the next,
// small ones and a content of its own size, read and write back as decoding them gives.
TEST(ContentsOnDemand, fullReadOfALargeFile_readsCardsAcrossItsPieces) {
    constexpr std::size_t kPiece = 16 << 20;
    std::vector<CardRecord> cards;
    std::size_t bytes = CategoryBytes("n", {}).size();
    const auto add = [&](CardRecord card) {
        bytes += test::LengthPrefixed(card.name).size() + test::LengthPrefixed(card.content).size() +
                 test::LengthPrefixed(card.address).size();
        cards.push_back(std::move(card));
    };
    const auto large = [](int i, std::size_t size) {
        return CardRecord{"large " + std::to_string(i), std::string(size, static_cast<char>('a' + i % 26)), ""};
    };
    // Large cards up to near the first piece's end, small ones of many sizes across it, large ones up to near the
    // second's end, and one content across that.
    int i = 0;
    for (; bytes + 300100 < kPiece - 100000; ++i) {
        add(large(i, 300000));
    }
    for (int n = 0; bytes < kPiece + 100000; ++n) {
        add({std::string(1 + n % 300, 'n'), std::to_string(n), n % 3 ? "" : "http://example.org/" + std::to_string(n)});
    }
    for (; bytes + 300100 < 2 * kPiece - 200000; ++i) {
        add(large(i, 300000));
    }
    while (bytes < 2 * kPiece - 150000) {
        add({"filler", std::string(200, 'f'), ""});
    }
    const std::size_t acrossStarts = bytes;
    add({"across", std::string(300000, '#') + "end", "addr"});
    ASSERT_LT(acrossStarts, 2 * kPiece);
    ASSERT_GT(bytes, 2 * kPiece);
    add({"after", "last", ""});
    const std::string file = CategoryBytes("n", cards);
    ASSERT_EQ(file.size(), bytes);

    TestFolder folder;
    WriteBytes(folder / "Qulan.001", file);
    // Left in the file, the same cards and the same bytes.
    for (const ReadMode mode : {ReadMode::Full, ReadMode::ContentsOnDemand}) {
        SCOPED_TRACE(mode == ReadMode::Full ? "in memory" : "left in the file");
        Read read(folder / "Qulan.001", mode);
        ASSERT_FALSE(read.error);
        ASSERT_EQ(read.cards.Size(), cards.size());
        EXPECT_EQ(Written(read), file) << "copied as it is";
        for (std::size_t i = 0; i < cards.size(); ++i) {
            ASSERT_EQ(read.cards.At(i), cards[i]) << i;
        }
        read.cards.Replace(0, {"first", "changed", ""});
        std::vector<CardRecord> changed = cards;
        changed[0] = {"first", "changed", ""};
        EXPECT_EQ(Written(read), CategoryBytes("n", changed)) << "after a change";
    }
}

TEST(ContentsOnDemand, fullRead_keepsTheContentsWhateverBecomesOfTheFile) {
    TestFolder folder;
    const std::filesystem::path file = folder / "Qulan.001";
    const std::string bytes = CategoryBytes("n", {{"a", "content a", ""}, {"b", "content b", ""}});
    WriteBytes(file, bytes);
    Read read(file, ReadMode::Full);
    WriteBytes(file, CategoryBytes("n", {{"a", "CONTENT A", ""}}));  // written in place
    EXPECT_EQ(read.cards.At(1).content, "content b");
    std::filesystem::remove(file);
    EXPECT_EQ(Written(read), bytes);
    EXPECT_FALSE(read.cards.ContentError());
}

TEST(ContentsOnDemand, fileReplacedByASave_stillGivesTheContentsRead) {
    TestFolder folder;
    const std::filesystem::path file = folder / "Qulan.001";
    WriteBytes(file, CategoryBytes("n", {{"a", "old a", ""}, {"b", "old b", ""}}));
    Read read(file, ReadMode::ContentsOnDemand);
    CardTable other;
    other.Append({"a", "new a", ""});
    ASSERT_FALSE(WriteCategoryFile(file, "n", other));  // replaces the file by a new one
    EXPECT_EQ(read.cards.At(1).content, "old b");
    EXPECT_FALSE(read.cards.ContentError());
}

TEST(ContentsOnDemand, fileRewrittenInPlace_isNeverMixedIntoAWrite) {
    TestFolder folder;
    const std::filesystem::path file = folder / "Qulan.001";
    WriteBytes(file, CategoryBytes("n", {{"a", "content a", ""}, {"b", "content b", ""}}));
    Read read(file, ReadMode::ContentsOnDemand);
    // Another program writes into the same file.
    const std::string theirs = CategoryBytes("n", {{"a", "CONTENT A", ""}, {"b", "CONTENT B", ""}, {"c", "", ""}});
    const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, theirs.data(), theirs.size()), static_cast<ssize_t>(theirs.size()));
    ::close(fd);

    EXPECT_EQ(read.cards.At(1).content, "");
    EXPECT_EQ(read.cards.ContentError().kind, StoreErrorKind::Refused);
    EXPECT_TRUE(WriteCategoryFile(file, "n", read.cards));
    EXPECT_EQ(ReadBytes(file), theirs);
    StringSink sink;
    EXPECT_TRUE(WriteCategory(sink, "n", read.cards));
}

}  // namespace
}  // namespace quillet
