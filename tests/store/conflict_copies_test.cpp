/*
 * Tests how sync-tool conflict copies of category files are found and merged. Copy names are
 * recognised and traced back to their original. Each copy is merged into its category, using the
 * card history and the recycle bin as the common base, and then goes to the bin. A copy whose
 * category is gone takes its place, and a copy restored from the bin becomes a category of its
 * own. Through CardStore, a damaged copy is reported once per change, and a link named like a copy
 * is left alone.
 */
#include "store/conflict_copies.h"

#include <gtest/gtest.h>

#include "store/card_history.h"
#include "store/card_store.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "store/recycle_bin.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::ReadBytes;
using test::WriteBytes;

TEST(ConflictCopies, namesOfTheThreeToolsAreKnown_andLookAlikesAreNot) {
    // Stacked conflict markers lead back to the same original, and a name with no extension maps
    // to itself without the marker. Look-alikes that lack the stamp parts map to nullopt.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"Qulan.sync-conflict-20261213-101010-ABCDEFG.001", "Qulan.001"},
        {"Qulan.sync-conflict-20261213-101010-ABCDEFG.sync-conflict-20261214-090000-HIJKLMN.001", "Qulan.001"},
        {"Quillet.sync-conflict-20261213-101010-ABCDEFG.sch", "Quillet.sch"},
        {"Quweb (conflicted copy 2026-12-13 101010).012", "Quweb.012"},
        {"Qulan (Alice's conflicted copy 2026-12-13).001", "Qulan.001"},
        {"Qulan (Alice's conflicted copy 2026-12-13 (1)).001", "Qulan.001"},
        {"notes.sync-conflict-20261213-101010-ABCDEFG", "notes"},
        {"Qulan.001", std::nullopt},
        {"Qulan.sync-conflict.001", std::nullopt},
        {"Qulan.sync-conflict-2026-101010-ABCDEFG.001", std::nullopt},
        {"Qulan (conflicted copy).001", std::nullopt},
        {"Qulan.conflicted copy 2026-12-13.001", std::nullopt},
        {"Qulan.001 (conflicted copy 2026-12-13 101010)", "Qulan.001"},
    };
    for (const auto& [name, original] : cases) {
        EXPECT_EQ(ConflictCopyOriginal(name), original) << name;
    }
    // A conflict-copy name is never taken for a category file, even though it ends in .001.
    EXPECT_FALSE(IsCategoryFileName(0, "Qulan.sync-conflict-20261213-101010-ABCDEFG.001"));
    EXPECT_TRUE(IsCategoryFileName(0, "Qulan.001"));
}

TEST(ConflictCopies, aCopyIsMergedIntoItsCategory_andGoesToTheBin) {
    test::TestFolder folder;
    const std::filesystem::path original = folder / "Qulan.001";
    const std::filesystem::path syncthing = folder / "Qulan.sync-conflict-20261213-101010-ABCDEFG.001";
    const std::filesystem::path dropbox = folder / "Qulan (Bob's conflicted copy 2026-12-13).002";
    WriteBytes(original, CategoryBytes("c", {{"a", "1", ""}, {"b", "2", ""}}));
    WriteBytes(syncthing, CategoryBytes("c", {{"a", "1", ""}, {"b", "other", ""}, {"n", "new", ""}}));
    WriteBytes(dropbox, CategoryBytes("gone", {{"x", "9", ""}}));
    WriteBytes(folder / "Quillet.sync-conflict-20261213-101010-ABCDEFG.sch", "results");

    // The .sch copy is not a category file, so only two copies are found. The test takes copies[1]
    // as the copy of Qulan.001 and copies[0] as the copy of Qulan.002.
    const std::vector<ConflictCopy> copies = FindConflictCopies(folder.Path());
    ASSERT_EQ(copies.size(), 2u) << "category files only";
    ConflictCopyMerged merged;
    ASSERT_FALSE(MergeConflictCopy(folder.Path(), copies[1], merged));
    // The beside name is the card name with a suffix appended in stored text.
    const std::string beside = "b" + ToStoredText("（另一处的修改）");
    // "a" is the same on both sides. "b" differs and has no history to show which side changed it,
    // so this side's text keeps the name and the copy's goes beside it. "n" exists only in the
    // copy and is appended.
    EXPECT_EQ(ReadBytes(original),
              CategoryBytes("c", {{"a", "1", ""}, {"b", "2", ""}, {beside, "other", ""}, {"n", "new", ""}}));
    // Only "n" counts as added; the beside card is reported through bothChanged.
    EXPECT_EQ(merged.cardsAdded, 1u);
    EXPECT_EQ(merged.bothChanged, std::vector<std::string>{"b"});
    EXPECT_FALSE(std::filesystem::exists(syncthing));
    ASSERT_EQ(RecycleBin(folder.Path()).List().size(), 1u);

    // The same copy once more changes nothing.
    const std::string before = ReadBytes(original);
    // The copy is written again with the same cards. Merging it adds nothing, because the beside
    // card and "n" are already there.
    WriteBytes(syncthing, CategoryBytes("c", {{"a", "1", ""}, {"b", "other", ""}, {"n", "new", ""}}));
    ASSERT_FALSE(MergeConflictCopy(folder.Path(), FindConflictCopies(folder.Path())[1], merged));
    EXPECT_EQ(ReadBytes(original), before);
    EXPECT_EQ(merged.cardsAdded, 0u);

    // A copy whose category is gone on this side becomes the category.
    ASSERT_FALSE(MergeConflictCopy(folder.Path(), copies[0], merged));
    EXPECT_EQ(ReadBytes(folder / "Qulan.002"), CategoryBytes("gone", {{"x", "9", ""}}));

    // Restored from the bin, a merged copy comes back as a category of its own, never to be merged again.
    RecycleBin bin(folder.Path());
    // Restoring every bin item brings the merged copy back as Qulan.003, its name given a suffix,
    // not as a copy that would be merged again.
    for (const TrashItem& item : bin.List()) {
        ASSERT_FALSE(bin.Restore(item.id));
    }
    EXPECT_TRUE(FindConflictCopies(folder.Path()).empty());
    EXPECT_EQ(ReadBytes(folder / "Qulan.003"),
              CategoryBytes("c" + ToStoredText("（恢复）"), {{"a", "1", ""}, {"b", "other", ""}, {"n", "new", ""}}));
    EXPECT_FALSE(std::filesystem::exists(dropbox));
}

// A damaged copy is said, and the copies after it are merged all the same; a link named like a copy is no copy.
TEST(ConflictCopies, aDamagedCopyStopsNoOther_andALinkIsNoCopy) {
    test::TestFolder home;
    // The store creates its data folder, and the category files live in its category folder.
    CardStore store(home.Path());
    store.EnsureDataFolder();
    const std::filesystem::path folder = store.CategoryFolder();
    const test::TestFolder outside;
    WriteBytes(folder / "Qulan.001", CategoryBytes("c", {{"a", "1", ""}}));
    WriteBytes(folder / "Qulan.sync-conflict-20261213-101010-AAAAAAA.001", "damaged");
    WriteBytes(folder / "Qulan.sync-conflict-20261213-101010-BBBBBBB.001", CategoryBytes("c", {{"n", "new", ""}}));
    WriteBytes(outside / "secret", CategoryBytes("c", {{"secret", "outside", ""}}));
    const std::filesystem::path link = folder / "Qulan.sync-conflict-20261213-101010-CCCCCCC.001";
    // A link named like a copy points at a file outside the folder. It must be neither read nor
    // moved.
    std::filesystem::create_symlink(outside / "secret", link);

    struct Told : StoreListener {
        // Each call records one batch of merge results, so a test can count the notices.
        std::vector<std::vector<ConflictCopyMerged>> notices;
        void ConflictCopiesMerged(const std::vector<ConflictCopyMerged>& merged) override { notices.push_back(merged); }
    } told;
    store.AddListener(told);
    store.TrackChangesOnDisk();
    // Tracking must start before changes are taken in. This single pass merges the good copy and
    // reports the damaged one.
    store.TakeInChangesOnDisk();
    EXPECT_EQ(ReadBytes(folder / "Qulan.001"), CategoryBytes("c", {{"a", "1", ""}, {"n", "new", ""}}));
    ASSERT_EQ(told.notices.size(), 1u);
    // One notice with two entries: the damaged copy first with Damaged, then the good copy without
    // an error. The link is not among them.
    ASSERT_EQ(told.notices[0].size(), 2u);
    EXPECT_EQ(told.notices[0][0].copy.filename(), "Qulan.sync-conflict-20261213-101010-AAAAAAA.001");
    EXPECT_EQ(told.notices[0][0].error.kind, StoreErrorKind::Damaged);
    EXPECT_FALSE(told.notices[0][1].error);
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "left where it is";
    EXPECT_EQ(RecycleBin(folder).List().size(), 1u) << "only the merged copy";

    // The damaged copy is said once, not at every change of the folder; again once it changes.
    WriteBytes(folder / "Qulan.002", CategoryBytes("d", {}));
    // A new category file changes the folder, but the unchanged damaged copy is not reported
    // again.
    store.TakeInChangesOnDisk();
    EXPECT_EQ(told.notices.size(), 1u);
    WriteBytes(folder / "Qulan.sync-conflict-20261213-101010-AAAAAAA.001", "damaged again");
    // Rewriting the damaged copy makes it new, so a second notice follows.
    store.TakeInChangesOnDisk();
    EXPECT_EQ(told.notices.size(), 2u);
}

// The card history and the bin are the merge's base: what one side only changed, deleted or renamed takes that
// side's change; "both changed" means both did. Each case: the category here, the sync tool's copy of the other
// side's, what the history says was replaced and what the bin holds, and what the merge must make.
TEST(ConflictCopies, theHistoryAndTheBinAreTheBase_soOneSidedChangesWinAndBothChangedMeansBoth) {
    using Cards = std::vector<CardRecord>;
    struct Case {
        const char* what;
        const char* name;
        Cards here;
        const char* copyName;
        Cards copy;
        Cards replaced;  // card versions the history holds, each as the text a write replaced
        std::vector<std::pair<std::string, std::string>> renamed;  // the category's renames, from and to
        Cards binned;                                              // cards the bin holds, deleted from the category
        const char* mergedName;
        Cards merged;
        std::size_t bothChanged = 0;
    };
    const std::string beside = ToStoredText("（另一处的修改）");
    // Traced: "deleted here, changed there" brings b back with 2y, because the copy's text differs
    // from the binned 2. When the bin holds b unchanged, the deletion stands on either side.
    // "renamed on both sides" keeps this side's d.
    const Case cases[] = {
        {"different cards changed on each side",
         "c",
         {{"a", "1x", ""}, {"b", "2", ""}},
         "c",
         {{"a", "1", ""}, {"b", "2y", ""}},
         {{"a", "1", ""}, {"b", "2", ""}},
         {},
         {},
         "c",
         {{"a", "1x", ""}, {"b", "2y", ""}}},
        {"the same card changed on both",
         "c",
         {{"a", "1x", ""}},
         "c",
         {{"a", "1y", ""}},
         {{"a", "1", ""}},
         {},
         {},
         "c",
         {{"a", "1x", ""}, {"a" + beside, "1y", ""}},
         1},
        {"deleted here, changed there",
         "c",
         {{"a", "1", ""}},
         "c",
         {{"a", "1", ""}, {"b", "2y", ""}},
         {{"b", "2", ""}},
         {},
         {{"b", "2", ""}},
         "c",
         {{"a", "1", ""}, {"b", "2y", ""}}},
        {"deleted there, unchanged here",
         "c",
         {{"a", "1", ""}, {"b", "2", ""}},
         "c",
         {{"a", "1", ""}},
         {},
         {},
         {{"b", "2", ""}},
         "c",
         {{"a", "1", ""}}},
        {"deleted here, unchanged there",
         "c",
         {{"a", "1", ""}},
         "c",
         {{"a", "1", ""}, {"b", "2", ""}},
         {},
         {},
         {{"b", "2", ""}},
         "c",
         {{"a", "1", ""}}},
        {"added on both under one name",
         "c",
         {{"n", "x", ""}},
         "c",
         {{"n", "y", ""}},
         {},
         {},
         {},
         "c",
         {{"n", "x", ""}, {"n" + beside, "y", ""}},
         1},
        {"renamed there only",
         "c",
         {{"a", "1", ""}},
         "d",
         {{"a", "1", ""}, {"b", "2", ""}},
         {},
         {{"c", "d"}},
         {},
         "d",
         {{"a", "1", ""}, {"b", "2", ""}}},
        {"renamed on both sides",
         "d",
         {{"a", "1", ""}},
         "e",
         {{"a", "1", ""}},
         {},
         {{"c", "d"}, {"c", "e"}},
         {},
         "d",
         {{"a", "1", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TestFolder folder;
        WriteBytes(folder / "Qulan.001", CategoryBytes(c.name, c.here));
        const std::filesystem::path copy = folder / "Qulan.sync-conflict-20261214-101010-ABCDEFG.001";
        WriteBytes(copy, CategoryBytes(c.copyName, c.copy));
        const CardHistory history(folder.Path());
        for (const CardRecord& card : c.replaced) {
            CardVersion version;
            version.categoryName = c.name;
            version.cardName = card.name;
            version.card = card;
            // Each replaced card is kept as a version of category c.name, standing as the text a
            // past write replaced.
            ASSERT_FALSE(history.Keep(version));
        }
        for (const auto& [from, to] : c.renamed) {
            // A rename is kept as a category version: categoryName holds the new name and
            // card.name the old one.
            CardVersion version;
            version.ofCategory = true;
            version.categoryName = to;
            version.card.name = from;
            ASSERT_FALSE(history.Keep(version));
        }
        CardTable binned;
        for (const CardRecord& card : c.binned) {
            binned.Append(card);
        }
        if (!binned.Empty()) {
            // The bin takes cards only when there are some, so a case with none leaves the bin
            // untouched.
            ASSERT_FALSE(RecycleBin(folder.Path()).TrashCards(0, c.name, binned));
        }

        ConflictCopyMerged merged;
        // at(0) throws if no copy is found, which stops the case instead of merging nothing.
        ASSERT_FALSE(MergeConflictCopy(folder.Path(), FindConflictCopies(folder.Path()).at(0), merged));
        EXPECT_EQ(ReadBytes(folder / "Qulan.001"), CategoryBytes(c.mergedName, c.merged));
        EXPECT_EQ(merged.bothChanged.size(), c.bothChanged);
        // Each card both sides changed gets exactly one beside card.
        EXPECT_EQ(merged.beside.size(), c.bothChanged);
        EXPECT_EQ(merged.categoryName, c.mergedName);
    }
}

// Whichever version the sync tool kept under the file's name, a card both sides changed keeps the text this
// computer last saw under its name, and the other side's goes beside it.
TEST(ConflictCopies, aCardBothChanged_keepsTheReadersOwnTextUnderItsName) {
    const std::string beside = "a" + ToStoredText("（另一处的修改）");
    for (const bool copyIsMine : {false, true}) {
        SCOPED_TRACE(copyIsMine ? "the copy is mine" : "the file is mine");
        test::TestFolder folder;
        const std::filesystem::path original = folder / "Qulan.001";
        const std::filesystem::path copy = folder / "Qulan.sync-conflict-20261214-101010-ABCDEFG.001";
        WriteBytes(copyIsMine ? copy : original, CategoryBytes("c", {{"a", "mine", ""}}));
        WriteBytes(copyIsMine ? original : copy, CategoryBytes("c", {{"a", "theirs", ""}}));
        // The stamp of whichever file holds "mine" is recorded under Qulan.001 as the version this
        // computer last saw.
        const FileStamps mine{{"Qulan.001", StampOfFile(copyIsMine ? copy : original)}};
        std::vector<ConflictCopyMerged> merged;
        ASSERT_FALSE(MergeConflictCopiesOf(folder.Path(), FindConflictCopies(folder.Path()), merged, &mine));
        // In both arrangements "mine" keeps the name a and "theirs" goes beside it. copyWasMine
        // tells which file held this side's text.
        EXPECT_EQ(ReadBytes(original), CategoryBytes("c", {{"a", "mine", ""}, {beside, "theirs", ""}}));
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0].copyWasMine, copyIsMine);
    }
}

// A category made on each side while apart takes the same free number: the copy, sharing no card and no rename
// with the category, is another category and gets a number of its own.
TEST(ConflictCopies, aCategoryMadeOnEachSide_isKeptAsTwoCategories) {
    test::TestFolder folder;
    WriteBytes(folder / "Qulan.001", CategoryBytes("recipes", {{"pork", "1", ""}}));
    WriteBytes(folder / "Qulan.003", CategoryBytes("other", {{"plan", "2", ""}}));
    WriteBytes(folder / "Qulan.sync-conflict-20261214-101010-ABCDEFG.003",
               CategoryBytes("travel", {{"ticket", "", ""}}));
    ConflictCopyMerged merged;
    ASSERT_FALSE(MergeConflictCopy(folder.Path(), FindConflictCopies(folder.Path()).at(0), merged));
    // Qulan.001 and Qulan.003 are taken, so the new category gets 002, the lowest free number.
    EXPECT_EQ(merged.madeApart, folder / "Qulan.002");
    EXPECT_EQ(merged.categoryName, "travel");
    EXPECT_EQ(ReadBytes(folder / "Qulan.002"), CategoryBytes("travel", {{"ticket", "", ""}}));
    EXPECT_EQ(ReadBytes(folder / "Qulan.003"), CategoryBytes("other", {{"plan", "2", ""}}));
    EXPECT_TRUE(FindConflictCopies(folder.Path()).empty());
    EXPECT_TRUE(RecycleBin(folder.Path()).List().empty()) << "nothing was merged, nothing to undo";
}

}  // namespace
}  // namespace quillet
