/*
 * These tests check TipFile on files written into a temporary folder. They cover which lines count
 * as tips, how long lines are split, wrapping back to the start, and what NextTip returns when the
 * file holds no tip. They also check seeking by byte offset and the format of FileTimeStamp.
 */
#include "ui/tip_file.h"

#include <gtest/gtest.h>

#include "support/test_folder.h"

namespace quillet {
namespace {

std::vector<std::string> Tips(const std::string& content, int count) {
    test::TestFolder folder;
    test::WriteBytes(folder / "Quillet.tip", content);
    TipFile file;
    EXPECT_TRUE(file.Open(folder / "Quillet.tip"));
    std::vector<std::string> tips;
    for (int i = 0; i < count; ++i) {
        tips.push_back(file.NextTip().value_or("<none>"));
    }
    return tips;
}

TEST(TipFile, skipsCommentsIndentedAndEmptyLines_andWrapsAround) {
    // Lines starting with ';', a space or a tab are skipped, as are empty lines. "\r\n" comes back
    // as "\n", and the last line, which has no newline, is returned as it is.
    EXPECT_EQ(Tips("; comment\n indented\n\ttabbed\n\nfirst\r\n;x\nsecond", 4),
              (std::vector<std::string>{"first\n", "second", "first\n", "second"}));
}

TEST(TipFile, longLine_isReadInPiecesOf999) {
    const std::string line(1500, 'x');
    // A 1500-character line comes back as 999 characters first, then the other 501 with the
    // newline.
    EXPECT_EQ(Tips(line + "\n", 2), (std::vector<std::string>{std::string(999, 'x'), std::string(501, 'x') + "\n"}));
}

TEST(TipFile, fileWithoutATip_endsTheSearch) {
    EXPECT_EQ(Tips("", 1), std::vector<std::string>{"<none>"});
    EXPECT_EQ(Tips("; only\n  comments\n\n", 2), (std::vector<std::string>{"<none>", "<none>"}));
}

TEST(TipFile, positionAndTimeStamp) {
    test::TestFolder folder;
    test::WriteBytes(folder / "Quillet.tip", "a\nb\n");
    TipFile file;
    ASSERT_TRUE(file.Open(folder / "Quillet.tip"));
    // In "a\nb\n", offset 2 is where "b" starts; after that tip is read, Position is 4, the end of
    // the file.
    ASSERT_TRUE(file.Seek(2));
    EXPECT_EQ(file.NextTip(), "b\n");
    EXPECT_EQ(file.Position(), 4u);
    const std::string stamp = FileTimeStamp(folder / "Quillet.tip");
    // A stamp is 25 characters long and ends with a newline, while a missing file gives an empty
    // string.
    EXPECT_EQ(stamp.size(), 25u) << stamp;
    EXPECT_EQ(stamp.back(), '\n');
    EXPECT_EQ(FileTimeStamp(folder / "none"), "");
}

}  // namespace
}  // namespace quillet
