/*
 * Checks that AppendCardToFile writes the same bytes as reading the whole category, appending the
 * card and writing it back, for each byte layout one category can have on disk. FullRewrite builds
 * that reference in a second file of the same folder, so the file under test is never touched by
 * it. A second test checks that a card whose name is already taken, or a damaged file, leaves both
 * the file and the folder exactly as they were.
 */
#include "store/category_append.h"

#include <gtest/gtest.h>

#include "store/category_file.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::LengthPrefixed;
using test::ReadBytes;
using test::WriteBytes;

// What a full read and rewrite with the card at the end makes of the same file.
std::string FullRewrite(const test::TestFolder& folder, const std::string& bytes, const CardRecord& card) {
    // The reference goes to its own file, so the append under test and the reference never share a
    // file. HeaderCheck::Skip lets the foreign-header form load as well.
    WriteBytes(folder / "reference", bytes);
    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    // A StoreError tests false when there is no error; every ASSERT_FALSE and EXPECT_FALSE on one
    // in these files relies on that.
    EXPECT_FALSE(ReadCategoryFile(folder / "reference", ReadMode::Full, HeaderCheck::Skip, {name, count, &cards}));
    cards.Append(card);
    EXPECT_FALSE(WriteCategoryFile(folder / "reference", name, cards));
    return ReadBytes(folder / "reference");
}

TEST(CategoryAppend, writesWhatAFullRewriteWrites_inEveryForm) {
    // Two cards whose contents are 300 and 70000 bytes long, so the canonical form also holds long
    // contents.
    const std::vector<CardRecord> cards = {{"a", std::string(300, 'x'), ""}, {"b", std::string(70000, 'y'), ""}};
    const std::string canonical = CategoryBytes("cat", cards);
    std::string longPrefix = CategoryBytes("cat", {});
    longPrefix += std::string(
                      "\xFF\x01\x00"
                      "a",
                      4) +
                  LengthPrefixed("") + LengthPrefixed("");
    // The last 4 bytes of an empty category are its count, as countAt in the file tests shows, so
    // they are overwritten with 1 to count the one hand-built card.
    longPrefix.replace(CategoryBytes("cat", {}).size() - 4, 4, test::Int32(1));
    std::string wide = CategoryBytes("cat", {});
    wide += std::string("\xFF\xFE\xFF\x01\x41\x00", 6) + LengthPrefixed("") + LengthPrefixed("");
    wide.replace(CategoryBytes("cat", {}).size() - 4, 4, test::Int32(1));
    // Each form is expected to come out as the full rewrite makes it, so the append must reproduce
    // the rewrite's normalising: canonical header, current version, 8-bit strings, no trailing
    // bytes.
    const std::pair<const char*, std::string> forms[] = {
        {"canonical", canonical},
        {"empty", CategoryBytes("cat", {})},
        {"foreign header", CategoryBytes("cat", cards, "SomethingElse")},
        {"old version",
         [&] {
             std::string bytes = canonical;
             bytes[22] = '9';
             return bytes;
         }()},
        {"longer prefix", longPrefix},
        {"16-bit string", wide},
        {"bytes after the last card", canonical + "trailing"},
    };
    const CardRecord card{"new", "line\r\n", ""};
    for (const auto& [form, bytes] : forms) {
        SCOPED_TRACE(form);
        // A fresh folder for each form keeps the reference and earlier results from leaking into
        // the next form.
        test::TestFolder folder;
        WriteBytes(folder / "Qulan.001", bytes);
        const AppendResult result = AppendCardToFile(folder / "Qulan.001", card);
        ASSERT_FALSE(result.error) << result.error.Message();
        EXPECT_FALSE(result.nameTaken);
        // The reference is built from the original bytes, not from the appended file, so both
        // paths start from the same input.
        EXPECT_EQ(ReadBytes(folder / "Qulan.001"), FullRewrite(folder, bytes, card));
    }
}

TEST(CategoryAppend, takenNameAndDamage_writeNothing) {
    test::TestFolder folder;
    const std::vector<CardRecord> cards = {{"a", "1", ""}, {"b", "2", ""}};
    const std::string bytes = CategoryBytes("cat", cards);
    // Copied on the way or to be rewritten whole: either way a taken name leaves the file and the folder alone.
    for (const std::string& form : {bytes, CategoryBytes("cat", cards, "SomethingElse")}) {
        WriteBytes(folder / "Qulan.001", form);
        // "b" is already a card of the file, so the append reports nameTaken and no error, rather
        // than failing.
        const AppendResult taken = AppendCardToFile(folder / "Qulan.001", {"b", "other", ""});
        EXPECT_TRUE(taken.nameTaken);
        EXPECT_FALSE(taken.error);
        EXPECT_EQ(ReadBytes(folder / "Qulan.001"), form);
        // The folder listing shows no temporary or extra file was left behind.
        EXPECT_EQ(test::FileNames(folder.Path()), std::vector<std::string>{"Qulan.001"});
    }

    // Dropping the last 2 bytes cuts the final card short. The append must report Damaged and keep
    // the cut bytes as they were.
    WriteBytes(folder / "Qulan.001", bytes.substr(0, bytes.size() - 2));
    EXPECT_EQ(AppendCardToFile(folder / "Qulan.001", {"c", "", ""}).error.kind, StoreErrorKind::Damaged);
    EXPECT_EQ(ReadBytes(folder / "Qulan.001"), bytes.substr(0, bytes.size() - 2));
    EXPECT_EQ(test::FileNames(folder.Path()), std::vector<std::string>{"Qulan.001"});
}

}  // namespace
}  // namespace quillet
