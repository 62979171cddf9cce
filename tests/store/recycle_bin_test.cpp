#include "store/recycle_bin.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <thread>

#include "store/category_file.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::ReadBytes;
using test::WriteBytes;

CardTable Table(const std::vector<CardRecord>& cards) {
    CardTable table;
    for (const CardRecord& card : cards) {
        table.Append(card);
    }
    return table;
}

class RecycleBinTest : public ::testing::Test {
protected:
    std::filesystem::path Seed(const char* file, std::string_view name, const std::vector<CardRecord>& cards) {
        WriteBytes(home / file, CategoryBytes(name, cards));
        return home / file;
    }

    test::TestFolder home;
    RecycleBin bin{home.Path()};
};

TEST_F(RecycleBinTest, aTrashedCategory_leavesTheLibrary_andComesBackByteForByte) {
    const auto file = Seed("Qulan.002", "c", {{"a", "1", ""}, {"b", "2", ""}});
    const std::string bytes = ReadBytes(file);
    std::string id;
    ASSERT_FALSE(bin.TrashCategory(file, 0, &id));
    EXPECT_TRUE(CategoryFiles(home.Path(), 0).empty());
    const std::vector<TrashItem> items = bin.List();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, id);
    EXPECT_EQ(items[0].kind, TrashItem::Kind::Category);
    EXPECT_EQ(items[0].originalFile, "Qulan.002");
    EXPECT_EQ(items[0].categoryName, "c");
    EXPECT_EQ(items[0].cardNames, (std::vector<std::string>{"a", "b"}));

    RestoreOutcome outcome;
    ASSERT_FALSE(bin.Restore(id, &outcome));
    EXPECT_EQ(outcome.file, file);
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_TRUE(bin.List().empty());
}

TEST_F(RecycleBinTest, restoringWhereTheNameOrNumberIsTaken_goesBesideNeverOver) {
    const auto file = Seed("Qulan.001", "c", {{"a", "1", ""}});
    std::string category;
    ASSERT_FALSE(bin.TrashCategory(file, 0, &category));
    const std::string newer = CategoryBytes("c", {{"new", "", ""}});
    WriteBytes(file, newer);  // a new category of the same name under the same number
    RestoreOutcome outcome;
    ASSERT_FALSE(bin.Restore(category, &outcome));
    EXPECT_EQ(ReadBytes(file), newer);
    EXPECT_EQ(outcome.file, home / "Qulan.002");
    EXPECT_EQ(ReadBytes(home / "Qulan.002"), CategoryBytes("c" + ToStoredText("（恢复）"), {{"a", "1", ""}}));

    std::string cards;
    ASSERT_FALSE(bin.TrashCards(0, "c", Table({{"new", "old text", ""}, {"z", "", "http://z/"}}), &cards));
    ASSERT_FALSE(bin.Restore(cards, &outcome));
    EXPECT_EQ(ReadBytes(file),
              CategoryBytes(
                  "c", {{"new", "", ""}, {"new" + ToStoredText("（恢复）"), "old text", ""}, {"z", "", "http://z/"}}));
}

TEST_F(RecycleBinTest, itemsOfOneSecond_getIdsOfTheirOwn) {
    std::string first, second, third;
    ASSERT_FALSE(bin.TrashCategory(Seed("Qulan.001", "a", {}), 0, &first));
    ASSERT_FALSE(bin.TrashCategory(Seed("Qulan.002", "b", {}), 0, &second));
    ASSERT_FALSE(bin.TrashCards(0, "c", Table({{"x", "", ""}}), &third));
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    EXPECT_NE(first, third);
    RestoreOutcome outcome;
    ASSERT_FALSE(bin.Restore(first, &outcome));
    EXPECT_EQ(outcome.categoryName, "a");
}

TEST_F(RecycleBinTest, cardsWhoseCategoryIsGone_makeItAgain) {
    std::string id;
    ASSERT_FALSE(bin.TrashCards(3, "sites", Table({{"s", "about", "http://s/"}}), &id));
    ASSERT_FALSE(bin.Restore(id));
    EXPECT_EQ(ReadBytes(home / "Quweb.001"), CategoryBytes("sites", {{"s", "about", "http://s/"}}));
}

TEST_F(RecycleBinTest, aDamagedItem_isListedAndRefused_andExpiryKeepsTheNewest) {
    std::string good;
    ASSERT_FALSE(bin.TrashCards(1, "c", Table({{"a", "", ""}}), &good));
    WriteBytes(bin.Folder() / "0000000001-0001.1.cards", "QuilletArchive File:broken");
    std::vector<TrashItem> items = bin.List();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, good) << "newest first";
    EXPECT_TRUE(items[1].error);
    EXPECT_TRUE(bin.Restore("0000000001-0001"));
    EXPECT_TRUE(CategoryFiles(home.Path(), 1).empty());
    EXPECT_TRUE(bin.Restore("nothing"));

    bin.Expire();
    items = bin.List();
    ASSERT_EQ(items.size(), 1u) << "the one of 1970 is long past thirty days";
    EXPECT_EQ(items[0].id, good);
    ASSERT_FALSE(bin.Empty());
    EXPECT_TRUE(bin.List().empty());
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// A restore that ended after putting things back and before removing the bin's copy (the copy is still there):
// run again, it finds them back and only removes the copy, for cards and for a category beside a taken name.
TEST_F(RecycleBinTest, aRestoreRunAgain_findsItsWorkDoneAndOnlyRemovesTheItem) {
    const auto file = Seed("Qulan.001", "c", {{"keep", "k", ""}});
    std::string cards;
    ASSERT_FALSE(bin.TrashCards(0, "c", Table({{"a", "1", ""}, {"keep", "other text", ""}}), &cards));
    const auto category = Seed("Qulan.002", "d", {{"x", "2", ""}});
    std::string whole;
    ASSERT_FALSE(bin.TrashCategory(category, 0, &whole));
    Seed("Qulan.002", "d", {});  // the name is taken meanwhile: it comes back beside it
    const std::vector<TrashItem> items = bin.List();
    for (const TrashItem& item : items) {
        SCOPED_TRACE(item.id);
        const std::string copy = ReadBytes(item.file);
        ASSERT_FALSE(bin.Restore(item.id));
        const std::string once = ReadBytes(file) + ReadBytes(home / "Qulan.003");
        WriteBytes(item.file, copy);
        RestoreOutcome outcome;
        ASSERT_FALSE(bin.Restore(item.id, &outcome));
        EXPECT_EQ(ReadBytes(file) + ReadBytes(home / "Qulan.003"), once) << "nothing restored twice";
        EXPECT_FALSE(bin.Holds(item.id));
    }
    EXPECT_EQ(
        ReadBytes(file),
        CategoryBytes("c", {{"keep", "k", ""}, {"a", "1", ""}, {"keep" + ToStoredText("（恢复）"), "other text", ""}}));
    EXPECT_EQ(ReadBytes(home / "Qulan.003"), CategoryBytes("d" + ToStoredText("（恢复）"), {{"x", "2", ""}}));
    EXPECT_TRUE(CategoryFiles(home.Path(), 0).size() == 3u);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// A restore killed at any moment, then run again: each card is in its category exactly once, and the bin's
// copy is gone.
TEST(RecycleBinKill, aKilledRestoreRunAgain_restoresEveryCardOnce) {
    test::TestFolder home;
    std::vector<CardRecord> kept;
    std::vector<CardRecord> deleted;
    for (int i = 0; i < 2000; ++i) {
        kept.push_back({"kept " + std::to_string(i), std::string(1500, static_cast<char>('a' + i % 26)), ""});
        deleted.push_back({"card " + std::to_string(i), std::string(1500, static_cast<char>('A' + i % 26)), ""});
    }
    std::mt19937 random(2026);
    int killedMidway = 0;
    for (int round = 0; round < 30; ++round) {
        WriteBytes(home / "Qulan.001", CategoryBytes("big", kept));
        RecycleBin bin(home.Path());
        bin.Empty();
        std::string id;
        ASSERT_FALSE(bin.TrashCards(0, "big", Table(deleted), &id));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecycleBin(home.Path()).Restore(id);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(500, 40000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        killedMidway += bin.Holds(id) ? 1 : 0;
        if (bin.Holds(id)) {
            ASSERT_FALSE(bin.Restore(id)) << "round " << round;
        }
        EXPECT_FALSE(bin.Holds(id));
        std::vector<CardRecord> expected = kept;
        expected.insert(expected.end(), deleted.begin(), deleted.end());
        ASSERT_EQ(ReadBytes(home / "Qulan.001"), CategoryBytes("big", expected)) << "round " << round;
    }
    EXPECT_GT(killedMidway, 0) << "some rounds ended before the restore did";
}

}  // namespace
}  // namespace quillet
