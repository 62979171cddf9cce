// Files that are not what they seem: FIFOs, sparse giants, failing devices, and the modes of what we create.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "store/atomic_file.h"
#include "store/backup_import.h"
#include "store/category_file.h"
#include "store/codec.h"
#include "store/field_reader.h"
#include "store/recycle_bin.h"
#include "store/renumber.h"
#include "store/search_results.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::ReadBytes;
using test::TestFolder;
using test::WriteBytes;

// An open for reading on a FIFO with no writer blocks, so the test finishing at all is part of
// what it checks.
TEST(HostileFiles, fifoNamedLikeOurFiles_isRefusedWithoutHanging) {
    TestFolder folder;
    for (const char* name : {"Qulan.001", "Quillet.tmp", "Quillet.rnm"}) {
        ASSERT_EQ(::mkfifo((folder / name).c_str(), 0600), 0);
    }
    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    const StoreError category =
        ReadCategoryFile(folder / "Qulan.001", ReadMode::Full, HeaderCheck::Check, {name, count, &cards});
    EXPECT_EQ(category.kind, StoreErrorKind::CannotOpen);
    // Besides the kind, the message must contain the given phrase naming the cause.
    EXPECT_NE(category.Message().find("不是普通文件"), std::string::npos);
    std::string bytes;
    EXPECT_EQ(ReadWholeFile(folder / "Quillet.tmp", bytes).kind, StoreErrorKind::CannotOpen);
    // Recovery must also come back, with a true result, though the temporary and journal names in
    // the folder are FIFOs.
    EXPECT_TRUE(RecoverInterruptedWork(folder.Path()));
}

// A 1 GB file of zeros behind a count of 2^31 - 1: it looks as if it held 350 million empty cards.
TEST(HostileFiles, sparseGiantWithAHugeCount_isReadWithinItsMemoryBudget) {
    TestFolder folder;
    const std::filesystem::path file = folder / "Qulan.001";
    std::string header = CategoryBytes("big", {});
    // The last four bytes of the header are the card count; they are set to the largest int32, and
    // resize_file then extends the file to 1 GiB, which reads as zeros.
    header.replace(header.size() - 4, 4, test::Int32(0x7FFFFFFF));
    WriteBytes(file, header);
    std::filesystem::resize_file(file, std::uint64_t{1} << 30);

    std::string name;
    std::int32_t count = 0;
    // HeaderOnly stops after the header, so the huge count is reported without any card being
    // read.
    ASSERT_FALSE(ReadCategoryFile(file, ReadMode::HeaderOnly, HeaderCheck::Check, {name, count}));
    EXPECT_EQ(count, 0x7FFFFFFF) << "the list still shows it";

    CardTable cards;
    const StoreError error =
        ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Check, {name, count, &cards, std::uint64_t{4} << 20});
    EXPECT_EQ(error.kind, StoreErrorKind::Damaged);
    EXPECT_NE(error.Message().find("内存"), std::string::npos);
    // After the failure, count matches the cards actually kept, and those stay well under 100000.
    EXPECT_EQ(static_cast<std::size_t>(count), cards.Size());
    EXPECT_LT(cards.Size(), std::size_t{100000});

    // An input of 0 still gives at least 64 MiB; an input of 1 TiB gives less than that.
    EXPECT_GE(DefaultMemoryBudget(0), std::uint64_t{64} << 20);
    EXPECT_LT(DefaultMemoryBudget(std::uint64_t{1} << 40), std::uint64_t{1} << 40) << "bounded by the machine";
}

// Writes each UTF-16 code unit low byte first, as little-endian order requires.
std::string Utf16Le(const std::u16string& text) {
    std::string bytes;
    for (const char16_t unit : text) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// Wide strings are converted piece by piece; a surrogate pair that straddles two pieces stays one character.
TEST(HostileFiles, wideStringAcrossConversionPieces_isConvertedWhole) {
    // The pair starts at 32767 and 65535, one unit before 32768 and 65536, or at 32766, where it
    // ends just before 32768.
    for (const std::size_t pairAt : {std::size_t{32767}, std::size_t{32766}, std::size_t{65535}}) {
        SCOPED_TRACE(pairAt);
        std::u16string text(70000, u'\u4E2D');
        // A high surrogate (D800 to DBFF) followed by a low one (DC00 to DFFF) forms a single
        // character.
        text[pairAt] = 0xD83D;
        text[pairAt + 1] = 0xDE00;
        const std::string wide = Utf16Le(text);
        std::string field = "\xFF\xFE\xFF";
        // The length that follows is the count of code units, 70000 here, not of bytes.
        field += "\xFF\xFF\xFF" + test::Int32(static_cast<std::int32_t>(text.size()));
        field += wide;
        MemorySource source(field);
        FieldReader reader(source);
        std::string value;
        ASSERT_TRUE(reader.ReadString(value)) << reader.Failure();
        // The expected value converts the whole buffer in one call, so a pair split at a piece
        // boundary would show as a difference.
        EXPECT_EQ(value, Utf16LeToStoredText(wide));
        EXPECT_EQ(ToUtf8(value).find("\xEF\xBF\xBD"), std::string::npos) << "no replacement character";
    }
}

// Claims 100 bytes remain but fails every read, the way a device error would.
class FailingSource final : public ByteSource {
public:
    bool Read(char*, std::size_t) override { return false; }
    std::uint64_t Remaining() const override { return 100; }
    std::uint64_t Position() const override { return 0; }
};

TEST(HostileFiles, deviceError_isAReadFailureNotDamage) {
    FailingSource source;
    std::string name;
    std::int32_t count = 0;
    const StoreError error = ReadCategory(source, "Qulan.001", ReadMode::HeaderOnly, HeaderCheck::Check, {name, count});
    // A failed read is CannotRead, and its message must not contain the given damage phrase.
    EXPECT_EQ(error.kind, StoreErrorKind::CannotRead);
    EXPECT_EQ(error.Message().find("损坏"), std::string::npos) << error.Message();
    // A known code must be described without the given word; an unknown one must still show its
    // number.
    EXPECT_EQ(DescribeErrno(ELOOP).find("代码"), std::string::npos);
    EXPECT_NE(DescribeErrno(12345).find("12345"), std::string::npos) << "an unknown code is still named";
}

class UmaskTest : public ::testing::Test {
protected:
    // umask is process-wide, so the old mask is saved here and restored in the destructor, keeping
    // 027 from leaking into later tests.
    UmaskTest() : m_old(::umask(027)) {}
    ~UmaskTest() override { ::umask(m_old); }

private:
    mode_t m_old;
};

mode_t ModeOf(const std::filesystem::path& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    // Keeps the permission bits together with setuid, setgid and sticky, and drops the file type.
    return info.st_mode & 07777;
}

TEST_F(UmaskTest, newFilesHonourTheUmask_replacedFilesKeepTheirMode) {
    TestFolder folder;
    ASSERT_FALSE(WriteCategoryFile(folder / "Qulan.001", "n", CardTable{}));
    // Umask 027 clears group write and every bit for others, which leaves 0640.
    EXPECT_EQ(ModeOf(folder / "Qulan.001"), mode_t{0640});
    ASSERT_EQ(::chmod((folder / "Qulan.001").c_str(), 0604), 0);
    // Rewriting an existing file keeps its 0604 mode, even though the umask would clear the
    // others' read bit.
    ASSERT_FALSE(WriteCategoryFile(folder / "Qulan.001", "m", CardTable{}));
    EXPECT_EQ(ModeOf(folder / "Qulan.001"), mode_t{0604});
}

TEST(HostileFiles, newFileTarget_neverReplacesAFileThatIsThere) {
    TestFolder folder;
    WriteBytes(folder / "Qulan.001", "theirs");
    // Target::New must fail with CannotWrite rather than overwrite, and the listing below shows no
    // other file left behind.
    const StoreError error = WriteFileAtomically(folder / "Qulan.001", "mine", AtomicFileWriter::Target::New);
    EXPECT_EQ(error.kind, StoreErrorKind::CannotWrite);
    EXPECT_EQ(ReadBytes(folder / "Qulan.001"), "theirs");
    EXPECT_EQ(test::FileNames(folder.Path()), std::vector<std::string>{"Qulan.001"});
    // Where no file has that name, the same call succeeds.
    ASSERT_FALSE(WriteFileAtomically(folder / "Qulan.002", "mine", AtomicFileWriter::Target::New));
    EXPECT_EQ(ReadBytes(folder / "Qulan.002"), "mine");
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// One GiB: the length the hostile files are given and the address space that each reader may use.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// Every reader of the program's files, given a 1 GB sparse file whose length field or count claims about all of
// it, in a process that may not use more than 1 GB: it says the file is damaged (or that memory ran short), and
// never dies of an allocation made from the claim.
TEST(HostileFiles, lengthsAndCountsThatClaimAGigabyte_areTheFilesFault_notACrash) {
    TestFolder folder;
    const std::filesystem::path data = folder / "Qu_data";
    std::filesystem::create_directories(data / "Quillet.trash");
    const std::string header = test::LengthPrefixed("QuilletArchive File:") + test::LengthPrefixed("Ver1.0");
    const std::string claim = test::ClaimedString(0x3FFF0000);
    // Gives 0 only if both the full read and the scan report an error; HeaderCheck::Skip lets the
    // read reach the claimed length even when the header is not valid.
    const auto readCategory = [](const std::filesystem::path& file) {
        std::string name;
        std::int32_t count = 0;
        CardTable cards;
        const bool full = ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Skip, {name, count, &cards}).kind !=
                          StoreErrorKind::None;
        const bool scanned = static_cast<bool>(ScanCategoryFile(file, HeaderCheck::Skip, name, count));
        return full && scanned ? 0 : 1;
    };
    const struct {
        const char* what;
        std::string bytes;
        std::function<int(const std::filesystem::path&)> read;
    } cases[] = {
        {"the header of a category", claim, readCategory},
        {"a category's name", header + claim, readCategory},
        {"the name of a card", header + test::LengthPrefixed("c") + test::Int32(1) + claim, readCategory},
        {"a category of 2^31 - 1 empty cards", header + test::LengthPrefixed("c") + test::Int32(0x7FFFFFFF),
         readCategory},
        {"the text of the search results", claim,
         [](const std::filesystem::path& file) {
             std::string text;
             CardTable results;
             return LoadSearchResults(file, text, results) ? 0 : 1;
         }},
        {"300,000,000 empty search results", test::LengthPrefixed("x") + test::Int32(300000000),
         [](const std::filesystem::path& file) {
             std::string text;
             CardTable results;
             return LoadSearchResults(file, text, results) ? 0 : 1;
         }},
        {"a backup block of 2^31 - 1 empty cards",
         test::LengthPrefixed("QuilletArchive Output File:") + test::LengthPrefixed("Ver1.0") + test::Int32(1) +
             test::LengthPrefixed("b") + test::Int32(0x7FFFFFFF),
         [&data](const std::filesystem::path& file) {
             // Here an import that ends as Finished counts as the failure; any other end passes.
             const ImportOutcome outcome = ImportBackup(data, file, {false, true}, [](const std::string&) {});
             return outcome.end == ImportEnd::Finished ? 1 : 0;
         }},
        {"an item of the recycle bin", header + claim,
         [&data](const std::filesystem::path& file) {
             // The file is moved in under an item name of the recycle bin, so that List finds it;
             // it must be listed, and carry an error.
             std::filesystem::rename(file, data / "Quillet.trash" / "0000000001-0001.0.cards");
             const std::vector<TrashItem> items = RecycleBin(data).List(RecycleBin::Depth::Checked);
             return items.size() == 1 && items[0].error ? 0 : 1;
         }},
        {"the renumbering journal", "QuilletRenumber 2\ncopying\n0\n",
         [&data](const std::filesystem::path& file) {
             // The file becomes the renumbering journal, and recovery must then give a true
             // result.
             std::filesystem::rename(file, data / "Quillet.rnm");
             return RecoverInterruptedWork(data) ? 0 : 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path file = folder / "hostile";
        // The file is made kGiB + 4096 bytes long, so the file's size alone cannot rule out what
        // its fields claim.
        test::WriteSparse(file, c.bytes, kGiB + 4096);
        // Under a 1 GiB address-space limit, an allocation sized from the claim would fail; 0
        // means the reader reported the error and went on.
        EXPECT_EQ(test::RunWithAddressSpace(kGiB, [&] { return c.read(file); }), 0);
        std::filesystem::remove(file);
        // The trash and the journal are cleared, so each case starts from the same empty data
        // folder.
        std::filesystem::remove_all(data / "Quillet.trash");
        std::filesystem::create_directories(data / "Quillet.trash");
        std::filesystem::remove(data / "Quillet.rnm");
    }
}

}  // namespace
}  // namespace quillet
