/*
 * Tests the store's data folder: how a category file name is built from a library index and a
 * number, which library indexes are accepted, how the next free number is picked, which directory
 * entries a listing counts as categories and in what order, and when the folder itself gets
 * created. Each test builds a CardStore on a program folder. Those that touch the disk work in a
 * TestFolder and call EnsureDataFolder before writing into CategoryFolder().
 */
#include <gtest/gtest.h>

#include "store/card_store.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::TestFolder;
using test::WriteBytes;

// Keeps only the bare file names, so the comparisons don't depend on where the temporary folder
// lies.
std::vector<std::string> Names(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> names;
    for (const auto& file : files) {
        names.push_back(file.filename().string());
    }
    return names;
}

TEST(DataFolder, categoryFileName_padsToThreeDigitsBelowAHundred) {
    const CardStore store("/prog");
    // Below 100 the number is zero-padded to three digits; from 100 on its digits stand as they
    // are, so 1000 gives four.
    const std::pair<int, const char*> cases[] = {{1, "Qulan.001"},    {9, "Qulan.009"},   {10, "Qulan.010"},
                                                 {99, "Qulan.099"},   {100, "Qulan.100"}, {101, "Qulan.101"},
                                                 {1000, "Qulan.1000"}};
    for (const auto& [number, name] : cases) {
        EXPECT_EQ(store.CategoryFileName(0, number), std::filesystem::path("/prog/Qu_data") / name);
    }
    // Library 3 gives the Quweb prefix, in the same Qu_data folder.
    EXPECT_EQ(store.CategoryFileName(3, 1), std::filesystem::path("/prog/Qu_data/Quweb.001"));
}

TEST(DataFolder, libraryOutsideZeroToThree_doesNothing) {
    const CardStore store("/prog");
    // These indexes lie just outside 0 to 3; each call must give an empty result rather than a
    // path or a listing.
    for (int library : {-1, 4, 5}) {
        EXPECT_FALSE(store.CategoryFileName(library, 1));
        EXPECT_FALSE(store.NewCategoryPath(library));
        EXPECT_TRUE(store.ListCategories(library).empty());
    }
}

TEST(DataFolder, newCategoryPath_fillsTheFirstGap) {
    TestFolder home;
    CardStore store(home.Path());
    store.EnsureDataFolder();
    EXPECT_EQ(store.NewCategoryPath(0)->filename(), "Qulan.001");
    // With 001, 002 and 004 present, the first gap is 003. Library 1 has no files yet, so it
    // starts at 001.
    for (const char* name : {"Qulan.001", "Qulan.002", "Qulan.004"}) {
        WriteBytes(store.CategoryFolder() / name, CategoryBytes("x", {}));
    }
    EXPECT_EQ(store.NewCategoryPath(0)->filename(), "Qulan.003");
    EXPECT_EQ(store.NewCategoryPath(1)->filename(), "Quuse.001");
}

TEST(DataFolder, listing_isByFileNameAndSkipsRenumberingAndTemporaryFiles) {
    TestFolder home;
    CardStore store(home.Path());
    store.EnsureDataFolder();
    // Only the plain prefix-and-number names count; the suffixed, temporary, unnumbered,
    // other-library and other-extension names must all be skipped.
    for (const char* name : {"Qulan.010", "Qulan.002", "Qulan.001", "Qulan.001.!!!", ".quillet-ab12cd.tmp", "Quuse.001",
                             "Qulan", "Quillet.sch"}) {
        WriteBytes(store.CategoryFolder() / name, CategoryBytes(name, {{"a", "", ""}}));
    }
    // A directory named like a category must not be listed either.
    std::filesystem::create_directory(store.CategoryFolder() / "Qulan.dir");
    EXPECT_EQ(Names(CategoryFiles(store.CategoryFolder(), 0)),
              (std::vector<std::string>{"Qulan.001", "Qulan.002", "Qulan.010"}));

    const std::vector<CategoryInfo> list = store.ListCategories(0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[2].name, "Qulan.010");
    // The count comes from the file's header: one card was written.
    EXPECT_EQ(list[2].cardCount, 1);
    EXPECT_FALSE(list[2].error);
}

TEST(DataFolder, missingDataFolder_listsNothingAndIsCreatedOneLevelDeep) {
    TestFolder home;
    CardStore store(home / "not-there");
    EXPECT_TRUE(store.ListCategories(0).empty());
    store.EnsureDataFolder();
    // EnsureDataFolder creates only Qu_data itself, so under a missing program folder nothing
    // appears.
    EXPECT_FALSE(std::filesystem::exists(store.CategoryFolder())) << "parents are never created";

    store.SetProgramFolder(home.Path());
    store.EnsureDataFolder();
    EXPECT_TRUE(std::filesystem::is_directory(home / "Qu_data"));
}

}  // namespace
}  // namespace quillet
