/*
 * Checks the recycle bin: trashing a category file or a table of cards, listing items, restoring
 * them without overwriting anything in the library, separating copies made by sync tools, expiry
 * and emptying. The fixture seeds category files under one home folder and keeps a RecycleBin on
 * that folder; some tests fork a second process with its own bin, to stand for another computer or
 * to kill a restore midway. Calls return a false value on success, and a restore that was cut
 * short must be safe to run again.
 */
#include "store/recycle_bin.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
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

// Builds a CardTable in the order given, which TrashCards takes.
CardTable Table(const std::vector<CardRecord>& cards) {
    CardTable table;
    for (const CardRecord& card : cards) {
        table.Append(card);
    }
    return table;
}

class RecycleBinTest : public ::testing::Test {
protected:
    // Returns the path so a test can trash or read back the file it just seeded.
    std::filesystem::path Seed(const char* file, std::string_view name, const std::vector<CardRecord>& cards) {
        WriteBytes(home / file, CategoryBytes(name, cards));
        return home / file;
    }

    test::TestFolder home;
    // Members are made in declaration order, so home exists before the bin is given its path.
    RecycleBin bin{home.Path()};
};

TEST_F(RecycleBinTest, aTrashedCategory_leavesTheLibrary_andComesBackByteForByte) {
    const auto file = Seed("Qulan.002", "c", {{"a", "1", ""}, {"b", "2", ""}});
    const std::string bytes = ReadBytes(file);
    std::string id;
    ASSERT_FALSE(bin.TrashCategory(file, 0, &id));
    // Library 0 has no category files left once the only one is trashed.
    EXPECT_TRUE(CategoryFiles(home.Path(), 0).empty());
    const std::vector<TrashItem> items = bin.List();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].id, id);
    EXPECT_EQ(items[0].kind, TrashItem::Kind::Category);
    EXPECT_EQ(items[0].originalFile, "Qulan.002");
    EXPECT_EQ(items[0].categoryName, "c");
    EXPECT_EQ(items[0].cardNames, (std::vector<std::string>{"a", "b"}));

    RestoreOutcome outcome;
    // The outcome says which file the restore wrote, checked against the original path.
    ASSERT_FALSE(bin.Restore(id, &outcome));
    EXPECT_EQ(outcome.file, file);
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_TRUE(bin.List().empty());
}

// The file number is taken again after trashing, so the restore must take the next free number and
// add "（恢复）" to the name; cards whose name is taken get the same mark, others come back as they
// were, after the cards already there.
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

// Three items made within one second must still get three different ids.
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

// Two computers deleting at the same place in the same second: their items never share a name, and what a sync
// tool made of names shared before (a conflict copy, two files of one id) becomes items of their own.
TEST_F(RecycleBinTest, itemsOfTwoComputers_neverShareAName_andSyncCopiesBecomeItemsOfTheirOwn) {
    // Each computer its own folder and process; tried again in the rare case the two fall in different seconds.
    test::TestFolder other;
    std::string here, there;
    // Up to three attempts, repeated while the two ids differ in their first 10 characters, which
    // the assert below takes as the second they were made in.
    for (int attempt = 0; attempt < 3 && (here.empty() || here.substr(0, 10) != there.substr(0, 10)); ++attempt) {
        // Both bins are emptied each attempt, so List()[0] below is the item of this attempt.
        RecycleBin(home.Path()).Empty();
        RecycleBin(other.Path()).Empty();
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        // The child trashes in the other folder while the parent trashes here, and the child's id
        // comes back through the pipe.
        const pid_t child = ::fork();
        if (child == 0) {
            std::string id;
            RecycleBin(other.Path()).TrashCards(0, "other", Table({{"plan", "2", ""}}), &id, 0);
            ::write(pipeEnds[1], id.data(), id.size());
            ::_exit(0);
        }
        ::close(pipeEnds[1]);
        ASSERT_FALSE(bin.TrashCards(0, "recipes", Table({{"pork", "1", ""}}), &here, 0));
        // The zeroed buffer leaves the read id terminated as long as it is shorter than 64 bytes.
        char buffer[64] = {};
        ASSERT_GT(::read(pipeEnds[0], buffer, sizeof buffer), 0);
        ::close(pipeEnds[0]);
        ::waitpid(child, nullptr, 0);
        there = buffer;
    }
    ASSERT_EQ(here.substr(0, 10), there.substr(0, 10)) << "the same second";
    // Same second, yet the file names of the two items differ.
    EXPECT_NE(bin.List()[0].file.filename(), RecycleBin(other.Path()).List()[0].file.filename());

    // What the names of the old kind met: a card item's copy, and a category item of the same id as another.
    const std::filesystem::path folder = bin.Folder();
    // Files of the older naming: a card item with its sync-conflict copy, and two category items
    // that share one id.
    WriteBytes(folder / "0000000100-0001.0.cards.0", CategoryBytes("recipes", {{"pork", "1", ""}}));
    WriteBytes(folder / "0000000100-0001.0.cards.sync-conflict-20261214-101010-ABCDEFG.0",
               CategoryBytes("other", {{"plan", "2", ""}}));
    WriteBytes(folder / "0000000200-0001.1.cat.Quuse.001", CategoryBytes("a", {}));
    WriteBytes(folder / "0000000200-0001.1.cat.Quuse.sync-conflict-20261214-101010-ABCDEFG.001",
               CategoryBytes("b", {}));
    // Both conflict files are seen as sync copies before they are separated.
    EXPECT_EQ(bin.SyncCopies().size(), 2u);
    std::size_t separated = 0;
    ASSERT_FALSE(bin.SeparateSyncCopies(&separated));
    EXPECT_EQ(separated, 2u);
    EXPECT_TRUE(bin.SyncCopies().empty());
    std::set<std::string> ids, categories;
    for (const TrashItem& item : bin.List()) {
        ids.insert(item.id);
        categories.insert(item.categoryName);
        EXPECT_FALSE(item.syncCopy) << item.file;
    }
    // Five items: this test's own one plus the four planted files, each now with an id of its own.
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_EQ(categories, (std::set<std::string>{"recipes", "other", "a", "b"}));
    for (const TrashItem& item : bin.List()) {
        // Every item, former copies included, must restore without error.
        EXPECT_FALSE(bin.Restore(item.id)) << item.file;
    }
    EXPECT_EQ(ReadBytes(home / "Qulan.002"), CategoryBytes("other", {{"plan", "2", ""}}));
    // Both planted category items come back in library 1 as two files, neither written over the
    // other.
    EXPECT_EQ(CategoryFiles(home.Path(), 1).size(), 2u) << "both categories back, neither over the other";
}

// A merged sync copy goes back as a category of its own, never under the copy's name (merged again at once).
TEST_F(RecycleBinTest, aMergedSyncCopy_isMarked_andComesBackAsACategoryOfItsOwn) {
    // The seeded file carries a sync-conflict part in its name while Qulan.001 holds the live
    // category of the same name.
    const auto copy = Seed("Qulan.sync-conflict-20261214-101010-ABCDEFG.001", "c", {{"a", "old", ""}});
    Seed("Qulan.001", "c", {{"a", "new", ""}});
    std::string id;
    ASSERT_FALSE(bin.TrashCategory(copy, 0, &id));
    ASSERT_EQ(bin.List().size(), 1u);
    EXPECT_TRUE(bin.List()[0].syncCopy);
    RestoreOutcome outcome;
    ASSERT_FALSE(bin.Restore(id, &outcome));
    // Restored beside the live category as number 002 with the marked name, so it is not merged
    // again.
    EXPECT_EQ(outcome.file, home / "Qulan.002");
    EXPECT_EQ(ReadBytes(outcome.file), CategoryBytes(ToStoredText("c（恢复）"), {{"a", "old", ""}}));
}

// No Quweb file exists, so restoring cards of library 3 makes the category anew as Quweb.001.
TEST_F(RecycleBinTest, cardsWhoseCategoryIsGone_makeItAgain) {
    std::string id;
    ASSERT_FALSE(bin.TrashCards(3, "sites", Table({{"s", "about", "http://s/"}}), &id));
    ASSERT_FALSE(bin.Restore(id));
    EXPECT_EQ(ReadBytes(home / "Quweb.001"), CategoryBytes("sites", {{"s", "about", "http://s/"}}));
}

TEST_F(RecycleBinTest, aDamagedItem_isListedAndRefused_andExpiryKeepsTheNewest) {
    std::string good;
    ASSERT_FALSE(bin.TrashCards(1, "c", Table({{"a", "", ""}}), &good));
    // A planted item whose id starts with second 1 and whose contents cannot be read.
    WriteBytes(bin.Folder() / "0000000001-0001.1.cards", "QuilletArchive File:broken");
    std::vector<TrashItem> items = bin.List();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, good) << "newest first";
    // Listed second, as the older item, and marked with an error rather than left out.
    EXPECT_TRUE(items[1].error);
    // Restore returns true, its failure value, for the damaged item and for an unknown id, and
    // makes no file.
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
    // The seeded category already holds a card "keep", so the trashed "keep" must come back with
    // the mark.
    const auto file = Seed("Qulan.001", "c", {{"keep", "k", ""}});
    std::string cards;
    ASSERT_FALSE(bin.TrashCards(0, "c", Table({{"a", "1", ""}, {"keep", "other text", ""}}), &cards));
    const auto category = Seed("Qulan.002", "d", {{"x", "2", ""}});
    std::string whole;
    ASSERT_FALSE(bin.TrashCategory(category, 0, &whole));
    // A new category now sits at 002, so the trashed one comes back as Qulan.003.
    Seed("Qulan.002", "d", {});  // the name is taken meanwhile: it comes back beside it
    const std::vector<TrashItem> items = bin.List();
    for (const TrashItem& item : items) {
        SCOPED_TRACE(item.id);
        const std::string copy = ReadBytes(item.file);
        ASSERT_FALSE(bin.Restore(item.id));
        // The library's contents after the first restore, to compare with those after the second.
        const std::string once = ReadBytes(file) + ReadBytes(home / "Qulan.003");
        // Putting the bin's copy back makes the state of a restore stopped just before its last
        // step.
        WriteBytes(item.file, copy);
        RestoreOutcome outcome;
        ASSERT_FALSE(bin.Restore(item.id, &outcome));
        EXPECT_EQ(ReadBytes(file) + ReadBytes(home / "Qulan.003"), once) << "nothing restored twice";
        // The second restore only removed the item from the bin.
        EXPECT_FALSE(bin.Holds(item.id));
    }
    EXPECT_EQ(
        ReadBytes(file),
        CategoryBytes("c", {{"keep", "k", ""}, {"a", "1", ""}, {"keep" + ToStoredText("（恢复）"), "other text", ""}}));
    EXPECT_EQ(ReadBytes(home / "Qulan.003"), CategoryBytes("d" + ToStoredText("（恢复）"), {{"x", "2", ""}}));
    // Library 0 ends with three files: 001, the new 002 and the restored 003.
    EXPECT_TRUE(CategoryFiles(home.Path(), 0).size() == 3u);
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// A restore killed at any moment, then run again: each card is in its category exactly once, and the bin's
// copy is gone.
TEST(RecycleBinKill, aKilledRestoreRunAgain_restoresEveryCardOnce) {
    // 2000 cards of 1500 bytes on each side make files of about 3 MB, so a restore can be caught
    // partway.
    test::TestFolder home;
    std::vector<CardRecord> kept;
    std::vector<CardRecord> deleted;
    for (int i = 0; i < 2000; ++i) {
        kept.push_back({"kept " + std::to_string(i), std::string(1500, static_cast<char>('a' + i % 26)), ""});
        deleted.push_back({"card " + std::to_string(i), std::string(1500, static_cast<char>('A' + i % 26)), ""});
    }
    // A fixed seed gives the same sleep times on every run of the test.
    std::mt19937 random(2026);
    int killedMidway = 0;
    for (int round = 0; round < 30; ++round) {
        WriteBytes(home / "Qulan.001", CategoryBytes("big", kept));
        RecycleBin bin(home.Path());
        // Emptied each round so the item made below is the only one.
        bin.Empty();
        std::string id;
        ASSERT_FALSE(bin.TrashCards(0, "big", Table(deleted), &id));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            RecycleBin(home.Path()).Restore(id);
            ::_exit(0);
        }
        // The child is killed after 0.5 to 40 milliseconds, at a different point of its restore in
        // each round.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(500, 40000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        // Counts rounds in which the kill came before the restore finished.
        killedMidway += bin.Holds(id) ? 1 : 0;
        if (bin.Holds(id)) {
            ASSERT_FALSE(bin.Restore(id)) << "round " << round;
        }
        EXPECT_FALSE(bin.Holds(id));
        std::vector<CardRecord> expected = kept;
        expected.insert(expected.end(), deleted.begin(), deleted.end());
        // Kept cards then deleted ones, each exactly once, whatever moment the kill came at.
        ASSERT_EQ(ReadBytes(home / "Qulan.001"), CategoryBytes("big", expected)) << "round " << round;
    }
    EXPECT_GT(killedMidway, 0) << "some rounds ended before the restore did";
}

}  // namespace
}  // namespace quillet
