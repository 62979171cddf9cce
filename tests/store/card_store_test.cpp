/*
 * Tests CardStore, which works inside a data folder under a home path. It opens one category file
 * of the chosen library at a time, keeps its cards and checks category and card names against what
 * is on disk. It writes the open category back, merging in another writer's changes, and guards
 * every write with a data-folder lock. It also tells listeners what changed on disk. The fixture
 * makes the data folder and chooses library 0 before each test. Another writer is played either by
 * writing a file named "new" and renaming it over a category, or by a second CardStore on the same
 * home.
 */
#include "store/card_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "store/codec.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::TestFolder;
using test::WriteBytes;

class CardStoreTest : public ::testing::Test {
protected:
    // The data folder must exist before CategoryFolder can be written into; library 0 is the one
    // whose Qulan files the tests open.
    CardStoreTest() : store(home.Path()) {
        store.EnsureDataFolder();
        store.ChooseLibrary(0);
    }

    // Category files of all libraries go into the one category folder; only the prefix tells the
    // library apart.
    std::filesystem::path Category(const char* file, std::string_view name, const std::vector<CardRecord>& cards) {
        const std::filesystem::path path = store.CategoryFolder() / file;
        WriteBytes(path, CategoryBytes(name, cards));
        return path;
    }

    TestFolder home;
    CardStore store;
};

TEST_F(CardStoreTest, startValues) {
    const CardStore fresh;
    EXPECT_EQ(fresh.Library(), 1);
    EXPECT_FALSE(fresh.CardEdited());
    EXPECT_FALSE(fresh.Open().IsOpen());
    EXPECT_EQ(fresh.Cards().Size(), 0u);
    EXPECT_EQ(fresh.RememberedRows().size(), 5u);
}

TEST_F(CardStoreTest, categoryName_isComparedByteForByteAndTheCheckChangesNothing) {
    const auto open = Category("Qulan.001", "Alpha", {{"a", "", ""}, {"b", "", ""}});
    Category("Qulan.002", "\xB1\xE0\xB3\xCC", {});
    Category("Quuse.001", "Beta", {});
    // A StoreError tests true when it holds an error, so success is asserted with ASSERT_FALSE.
    ASSERT_FALSE(store.OpenCategoryFile(open, HeaderCheck::Check));

    EXPECT_EQ(store.CheckCategoryName(0, "Alpha"), CategoryNameCheck::Taken);
    EXPECT_EQ(store.CheckCategoryName(0, "\xB1\xE0\xB3\xCC"), CategoryNameCheck::Taken);
    // Names are compared byte for byte, so a case difference or a trailing blank gives a free
    // name.
    EXPECT_EQ(store.CheckCategoryName(0, "alpha"), CategoryNameCheck::Free);
    EXPECT_EQ(store.CheckCategoryName(0, "Alpha "), CategoryNameCheck::Free);
    // Beta lives in a Quuse file, which is library 1, so it is taken only when library 1 is
    // checked.
    EXPECT_EQ(store.CheckCategoryName(0, "Beta"), CategoryNameCheck::Free) << "another library";
    EXPECT_EQ(store.CheckCategoryName(1, "Beta"), CategoryNameCheck::Taken);
    // After the checks the open category and its two cards are still as they were read.
    EXPECT_EQ(store.Open().storedName, "Alpha");
    EXPECT_EQ(store.Cards().Size(), 2u);
}

TEST_F(CardStoreTest, cardName_reloadsTheOpenCategory) {
    const auto file = Category("Qulan.001", "c", {});
    ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
    // Written by someone else since it was opened.
    Category("Qulan.001", "c", {{"Card", "x", ""}, {"Card", "y", ""}, {"two  ", "", ""}});

    // The check reads the file again, so the cards saved by the other writer count, and they
    // replace the open table.
    EXPECT_EQ(store.CheckCardName("Card"), CardNameCheck::Taken);
    EXPECT_EQ(store.CheckCardName("card"), CardNameCheck::Free);
    EXPECT_EQ(store.Cards().Size(), 3u);
    EXPECT_EQ(store.Open().storedName, "c");
    EXPECT_EQ(store.Cards().FindFirst("Card"), 0u) << "duplicates: the first one counts";

    std::filesystem::remove(file);
    // A file that has vanished never answers Free: it answers Unreadable and closes the category.
    EXPECT_NE(store.CheckCardName("new"), CardNameCheck::Free) << "a vanished file answers taken";
    EXPECT_EQ(store.CheckCardName("new"), CardNameCheck::Unreadable);
    EXPECT_FALSE(store.Open().IsOpen());
}

TEST_F(CardStoreTest, damagedCategory_leavesNothingOpenToWriteInto) {
    const auto healthy = Category("Qulan.001", "healthy", {{"a", "1", ""}});
    const std::string whole = CategoryBytes("cut", {{"a", "1", ""}, {"b", "2", ""}});
    const auto cut = store.CategoryFolder() / "Qulan.002";
    WriteBytes(cut, whole.substr(0, whole.size() - 2));
    ASSERT_FALSE(store.OpenCategoryFile(healthy, HeaderCheck::Check));

    // The failed open clears the open category and the remembered path and name of library 0, so
    // no earlier file stays open to write into.
    EXPECT_EQ(store.OpenCategoryFile(cut, HeaderCheck::Check).kind, StoreErrorKind::Damaged);
    EXPECT_FALSE(store.Open().IsOpen());
    EXPECT_EQ(store.Remembered(0).categoryPath, "");
    EXPECT_EQ(store.Remembered(0).categoryName, "");
    EXPECT_EQ(store.Open().file, "");
    EXPECT_EQ(store.CheckCardName("new"), CardNameCheck::Unreadable);
    CardTable cards;
    cards.Append({"new", "", ""});
    // With nothing open the write is refused, and neither the healthy file nor the cut one
    // changes.
    EXPECT_EQ(store.WriteOpenCategory("cut", cards).kind, StoreErrorKind::Refused);
    EXPECT_EQ(test::ReadBytes(healthy), CategoryBytes("healthy", {{"a", "1", ""}}));
    EXPECT_EQ(test::ReadBytes(cut), whole.substr(0, whole.size() - 2));
}

TEST_F(CardStoreTest, onlyCategoryFilesOfTheLibraryInTheDataFolder_areOpened) {
    const std::string bytes = CategoryBytes("x", {{"a", "1", ""}});
    const std::filesystem::path outside = home / "notes.txt";
    // The paths are a file outside the data folder, a file of another library, a name with an
    // extra suffix, a file in a subfolder, and the folder itself.
    const std::filesystem::path paths[] = {outside, store.CategoryFolder() / "Quuse.001",
                                           store.CategoryFolder() / "Qulan.001.!!!",
                                           store.CategoryFolder() / "sub" / "Qulan.001", store.CategoryFolder()};
    WriteBytes(outside, bytes);
    WriteBytes(paths[1], bytes);
    WriteBytes(paths[2], bytes);
    std::filesystem::create_directory(store.CategoryFolder() / "sub");
    WriteBytes(paths[3], bytes);
    for (const std::filesystem::path& path : paths) {
        SCOPED_TRACE(path);
        // Even with the header check skipped, each open fails, and the write that follows is
        // refused.
        EXPECT_TRUE(store.OpenCategoryFile(path, HeaderCheck::Skip));
        EXPECT_EQ(store.WriteOpenCategory("x", CardTable{}).kind, StoreErrorKind::Refused);
    }
    EXPECT_EQ(test::ReadBytes(outside), bytes);
}

TEST_F(CardStoreTest, writeOpenCategory_mergesWithWhatAnotherWriterMadeOfTheFile) {
    struct Merges : StoreListener {
        std::vector<std::vector<std::string>> told;
        // Only the names both sides changed are recorded; the second list is ignored.
        void OpenCategoryMerged(const std::vector<std::string>& bothChanged, const std::vector<std::string>&) override {
            told.push_back(bothChanged);
        }
    } merges;
    store.AddListener(merges);
    const auto file = Category("Qulan.001", "c", {{"a", "1", ""}, {"b", "2", ""}});
    ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));

    // Another writer changes b and adds a card whose name it stored in 16-bit characters.
    std::string theirs = CategoryBytes("c", {{"a", "1", ""}, {"b", "t", ""}, {"A", "new", ""}});
    const std::string narrowName = test::LengthPrefixed("A") + test::LengthPrefixed("new");
    // The narrow "A", found through its card's content so that no other bytes match, is replaced
    // by its six-byte 16-bit form.
    theirs.replace(theirs.find(narrowName), 2, std::string("\xFF\xFE\xFF\x01\x41\x00", 6));
    WriteBytes(store.CategoryFolder() / "new", theirs);
    // The rename replaces the file whole, as another writer would.
    std::filesystem::rename(store.CategoryFolder() / "new", file);

    CardTable mine = store.Cards();
    // We change a and b; they changed only b, so a takes our text, and b keeps ours with theirs
    // beside it.
    mine.Replace(0, {"a", "x", ""});
    mine.Replace(1, {"b", "o", ""});
    ASSERT_FALSE(store.WriteOpenCategory("c", mine));
    const std::string beside = "b" + ToStoredText("（另一处的修改）");
    // Their new card comes back with its name in narrow form, and the beside card follows b.
    EXPECT_EQ(test::ReadBytes(file),
              CategoryBytes("c", {{"a", "x", ""}, {"b", "o", ""}, {beside, "t", ""}, {"A", "new", ""}}));
    EXPECT_EQ(store.Cards().Size(), 4u);
    EXPECT_EQ(merges.told, std::vector<std::vector<std::string>>{{"b"}});

    CardTable again = store.Cards();
    again.RemoveAt(2);
    // Nobody else wrote since our last write, so this write does not merge and the listener is not
    // told again.
    ASSERT_FALSE(store.WriteOpenCategory("c", again));
    EXPECT_EQ(test::ReadBytes(file), CategoryBytes("c", {{"a", "x", ""}, {"b", "o", ""}, {"A", "new", ""}}));
    EXPECT_EQ(merges.told.size(), 1u) << "nothing to merge when nobody else wrote";

    std::filesystem::remove(file);
    // The write is refused once the file has been removed elsewhere, and the file is not created
    // again.
    EXPECT_EQ(store.WriteOpenCategory("c", again).kind, StoreErrorKind::Refused);
    EXPECT_FALSE(std::filesystem::exists(file)) << "a category removed elsewhere is not made again";
}

TEST_F(CardStoreTest, openAndUnchanged_onlyWhileTheFileIsWhatWasRead) {
    const auto file = Category("Qulan.001", "c", {{"a", "1", ""}});
    const auto other = Category("Qulan.002", "d", {});
    ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
    EXPECT_TRUE(store.IsOpenAndUnchanged(file));
    EXPECT_FALSE(store.IsOpenAndUnchanged(other));
    // Our own write keeps it current; anyone else's makes it stale.
    ASSERT_FALSE(store.WriteOpenCategory("c", CardTable(store.Cards())));
    EXPECT_TRUE(store.IsOpenAndUnchanged(file));
    WriteBytes(store.CategoryFolder() / "new", CategoryBytes("c", {{"theirs", "", ""}}));
    std::filesystem::rename(store.CategoryFolder() / "new", file);
    EXPECT_FALSE(store.IsOpenAndUnchanged(file));
    store.CloseCategory();
    EXPECT_FALSE(store.IsOpenAndUnchanged(file));
}

// Read again under a card with unsaved text: taken only when the other writer left that card alone.
TEST_F(CardStoreTest, readAgainKeepingCard_takesOthersWritesThatLeaveTheCardAlone) {
    const auto file = Category("Qulan.001", "c", {{"a", "1", ""}, {"b", "2", ""}});
    ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
    const auto replace = [&](const std::vector<CardRecord>& cards) {
        WriteBytes(store.CategoryFolder() / "new", CategoryBytes("c", cards));
        std::filesystem::rename(store.CategoryFolder() / "new", file);
    };
    replace({{"a", "1", ""}, {"b", "theirs", ""}, {"n", "new", ""}});
    // They left a alone, so the new cards are taken and the file counts as current again.
    ASSERT_TRUE(store.ReadAgainKeepingCard("a"));
    EXPECT_EQ(store.Cards().Size(), 3u);
    EXPECT_TRUE(store.IsOpenAndUnchanged(file));

    replace({{"a", "changed by them", ""}});
    // They changed a itself, so nothing is read in and our cards stay for the save to merge.
    EXPECT_FALSE(store.ReadAgainKeepingCard("a"));
    EXPECT_EQ(store.Cards().Size(), 3u) << "nothing taken: the save merges both sides";
    EXPECT_FALSE(store.IsOpenAndUnchanged(file));
    EXPECT_FALSE(store.ReadAgainKeepingCard("missing"));
}

TEST_F(CardStoreTest, secondWriterOfAFolder_isRefusedAndToldWhoHoldsIt) {
    const auto file = Category("Qulan.001", "c", {});
    // The lock is taken under a holder name that later appears in the refusal.
    ASSERT_FALSE(store.AcquireDataLock("青榆资料夹"));
    CardStore other(home.Path());
    other.ChooseLibrary(0);
    // Opening and reading need no lock; only writing calls are refused.
    ASSERT_FALSE(other.OpenCategoryFile(file, HeaderCheck::Check));
    const StoreError refused = other.WriteOpenCategory("c", CardTable{});
    EXPECT_EQ(refused.kind, StoreErrorKind::Locked);
    // Both stores run in this process, so the refusal names the holder and this process id.
    EXPECT_NE(refused.Message().find("青榆资料夹（进程 " + std::to_string(::getpid()) + "）"), std::string::npos)
        << refused.Message();
    EXPECT_EQ(other.CreateCategory(0, "d").kind, StoreErrorKind::Locked);
    EXPECT_EQ(other.RenumberCategories(0, {file}).kind, StoreErrorKind::Locked);
    EXPECT_EQ(other.RecoverInterruptedWork().kind, StoreErrorKind::Locked);

    store.ReleaseDataLock();
    // Once released, the lock is free for the other store's write.
    EXPECT_FALSE(other.WriteOpenCategory("c", CardTable{}));
}

TEST_F(CardStoreTest, aWriteHoldsTheLockWhileItLasts_andAnExplicitHoldOutlastsIt) {
    Category("Qulan.001", "c", {});
    const auto othersTry = [&] {
        DataFolderLock probe;
        // A separate lock object stands in for another process trying the same folder.
        return probe.Acquire(store.CategoryFolder(), "probe");
    };
    ASSERT_FALSE(store.WriteInDataFolder([&] {
        EXPECT_TRUE(store.HoldsDataLock());
        // A nested write runs inside the outer one and must not give the lock back when it ends.
        EXPECT_FALSE(store.WriteInDataFolder([] { return StoreError{}; })) << "writes nest";
        EXPECT_TRUE(store.HoldsDataLock()) << "the inner write leaves it to the outer one";
        const StoreError refused = othersTry();
        EXPECT_EQ(refused.kind, StoreErrorKind::Locked);
        // A write that was given no holder name still puts the same holder text into the refusal.
        EXPECT_NE(refused.Message().find("青榆资料夹（进程 "), std::string::npos) << refused.Message();
        return StoreError{};
    }));
    EXPECT_FALSE(store.HoldsDataLock());
    EXPECT_FALSE(othersTry()) << "given back when the write ended";

    // An explicit hold outlasts any write made under it; the lock stays until released.
    ASSERT_FALSE(store.AcquireDataLock("quillet-cli add"));
    ASSERT_FALSE(store.WriteInDataFolder([] { return StoreError{}; }));
    EXPECT_TRUE(store.HoldsDataLock());
    EXPECT_EQ(othersTry().kind, StoreErrorKind::Locked);
}

TEST_F(CardStoreTest, changesOnDisk_areToldPerLibrary_andOurOwnWritesAreNoNews) {
    struct Told : StoreListener {
        std::vector<int> libraries;
        void ChangedOnDisk(int library) override { libraries.push_back(library); }
    } told;
    store.AddListener(told);
    Category("Qulan.001", "a", {});
    // Tracking starts here, so the category written before it is not news.
    store.TrackChangesOnDisk();
    CardStore other(home.Path());

    ASSERT_FALSE(store.CreateCategory(0, "ours"));
    store.TakeInChangesOnDisk();
    EXPECT_EQ(told.libraries, std::vector<int>{}) << "our own write";

    ASSERT_FALSE(other.CreateCategory(1, "theirs"));
    std::filesystem::remove(store.CategoryFolder() / "Qulan.001");
    WriteBytes(store.CategoryFolder() / "notes.txt", "not a category");
    store.TakeInChangesOnDisk();
    // Their new category in library 1 and the removal in library 0 are both told, ordered by
    // library.
    EXPECT_EQ(told.libraries, (std::vector<int>{0, 1}));

    // Their change just before a write of ours is still theirs, though the look comes after our write.
    told.libraries.clear();
    ASSERT_FALSE(other.CreateCategory(3, "site"));
    ASSERT_FALSE(store.CreateCategory(2, "mine"));
    store.TakeInChangesOnDisk();
    // Only library 3 is told: our own write to library 2 does not hide their earlier change.
    EXPECT_EQ(told.libraries, std::vector<int>{3});
    store.TakeInChangesOnDisk();
    EXPECT_EQ(told.libraries, std::vector<int>{3}) << "told once";
}

TEST_F(CardStoreTest, removedLockFile_countsAsLost) {
    const auto file = Category("Qulan.001", "c", {});
    ASSERT_FALSE(store.AcquireDataLock("test"));
    ASSERT_FALSE(store.OpenCategoryFile(file, HeaderCheck::Check));
    // With the lock file gone, any store can make a new one and take the lock.
    std::filesystem::remove(store.CategoryFolder() / std::string(kDataLockName));
    CardStore other(home.Path());
    ASSERT_FALSE(other.AcquireDataLock("other")) << "a new lock file is anyone's";
    // Our store no longer holds the lock, so its write is refused as Locked.
    EXPECT_EQ(store.WriteOpenCategory("c", CardTable{}).kind, StoreErrorKind::Locked);
}

TEST_F(CardStoreTest, createCategory_takesTheFirstFreeNumberAndOpensIt) {
    Category("Qulan.001", "a", {});
    Category("Qulan.003", "c", {});
    // 001 and 003 are used, so the gap 002 is taken; the new file is opened and remembered for
    // library 0.
    ASSERT_FALSE(store.CreateCategory(0, "b"));
    EXPECT_EQ(store.Open().file, store.CategoryFolder() / "Qulan.002");
    EXPECT_EQ(store.Remembered(0).categoryPath, store.Open().file.string());
    EXPECT_EQ(test::ReadBytes(store.Open().file), CategoryBytes("b", {}));
}

// Unreadable stands in for what a permission setting does to a user who is not root.
TEST_F(CardStoreTest, unreadableFolderOrFile_makesTheCategoryNameCheckFailClosed) {
    const auto fifo = store.CategoryFolder() / "Qulan.001";
    // A FIFO would block a plain read, yet the check still returns.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Category("Qulan.002", "Beta", {});
    StoreError error;
    EXPECT_EQ(store.CheckCategoryName(0, "Beta", &error), CategoryNameCheck::Unreadable) << "never hangs either";
    EXPECT_NE(error.Message().find("Qulan.001"), std::string::npos);
    // While any file is unreadable, no name counts as free.
    EXPECT_NE(store.CheckCategoryName(0, "Gamma"), CategoryNameCheck::Free);

    std::filesystem::remove_all(store.CategoryFolder());
    // A file where the folder should be is reported as CannotOpen.
    WriteBytes(store.CategoryFolder(), "a file where the folder should be");
    EXPECT_EQ(store.CheckCategoryName(0, "Gamma", &error), CategoryNameCheck::Unreadable);
    EXPECT_EQ(error.kind, StoreErrorKind::CannotOpen);
    std::filesystem::remove(store.CategoryFolder());
    // Once the path is gone entirely the check can answer Free.
    EXPECT_EQ(store.CheckCategoryName(0, "Gamma"), CategoryNameCheck::Free) << "no folder yet: nothing is taken";
}

TEST(CardTable, removeAndReplaceKeepTheOrder) {
    CardTable table;
    // A step of 500 with 2000 cards makes the table grow several times.
    table.SetGrowthStep(500);
    for (int i = 0; i < 2000; ++i) {
        table.Append({std::to_string(i), "", ""});
    }
    table.RemoveAt(0);
    // After the first removal, index 1 holds "2", and that card is replaced.
    table.Replace(1, {"x", "", ""});
    // Index 5000 is past the end, and the size below shows this call removes nothing.
    table.RemoveAt(5000);
    ASSERT_EQ(table.Size(), 1999u);
    EXPECT_EQ(table.At(0).name, "1");
    EXPECT_EQ(table.At(1).name, "x");
    EXPECT_EQ(table.At(1998).name, "1999");
    // A missing name gives Size(), which the merge test uses to mean "not found".
    EXPECT_EQ(table.FindFirst("missing"), table.Size());
}

}  // namespace
}  // namespace quillet
