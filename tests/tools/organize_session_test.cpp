/*
 * Tests OrganizeSession against a real category folder. Each test writes category files straight
 * to disk as bytes, chooses a library and its remembered category the way the UI does, drives
 * Copy, Cut, Paste, PutBack, GiveUpCutCards or TakeOverRecovery, and then reads the files back
 * with CardsOf. The fixture owns a temporary home folder and a CardStore built on it, so every
 * test starts from an empty data folder. While a cut card is unpasted the session keeps a recovery
 * file. The tests expect that file to vanish once the card is pasted, put back or given up. Abrupt
 * ends are simulated by letting a session go out of scope or by killing a forked child, and a
 * fresh session must then recover every card.
 */
#include "tools/organize_session.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <numeric>
#include <random>
#include <thread>

#include "store/card_history.h"
#include "store/category_file.h"
#include "store/recycle_bin.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::ReadBytes;

// Reads a category file whole and returns its cards in file order. A failed read also returns an
// empty vector, so here a damaged file looks the same as an empty category.
std::vector<CardRecord> CardsOf(const std::filesystem::path& file) {
    std::string name;
    std::int32_t count = 0;
    CardTable table;
    // A truthy result is an error. The name and count outputs are filled by the call but not used
    // here.
    if (ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Check, {name, count, &table})) {
        return {};
    }
    std::vector<CardRecord> cards;
    for (std::size_t i = 0; i < table.Size(); ++i) {
        cards.push_back(table.At(i));
    }
    return cards;
}

class OrganizeSessionTest : public ::testing::Test {
protected:
    // The data folder is created before any test writes into CategoryFolder(), so seeded files
    // have somewhere to go.
    OrganizeSessionTest() : store(home.Path()) { store.EnsureDataFolder(); }

    // Writes the file as raw bytes without going through the store. The returned path lets a test
    // later compare the file's cards or bytes.
    std::filesystem::path Seed(const char* file, std::string_view name, const std::vector<CardRecord>& cards) {
        const std::filesystem::path path = store.CategoryFolder() / file;
        test::WriteBytes(path, CategoryBytes(name, cards));
        return path;
    }
    // Chooses the category of that name in that library, as the tab and the list do.
    void Choose(OrganizeSession& session, int library, const std::string& name) {
        // Remembering comes first because ChooseLibrary opens the library's remembered category.
        // The assertions then require that the session picked an entry and that the store has it
        // open.
        store.RememberCategory(library, name);
        ASSERT_FALSE(session.ChooseLibrary(library));
        ASSERT_GE(session.Chosen(), 0) << name;
        ASSERT_TRUE(store.Open().IsOpen()) << name;
    }

    test::TestFolder home;
    CardStore store;
};

// `older` has the same name as `a`, so the two clash under the ExistingCard rules. `site` is the
// only one with its third field set, and it is seeded into a Quweb file.
const CardRecord a{"a", "A", ""}, b{"b", "B", ""}, older{"a", "older", ""}, site{"s", "about", "http://s.example"};

TEST_F(OrganizeSessionTest, choices_becomeTheProgramsCurrentLibraryCategoryAndPath) {
    Seed("Qulan.001", "x", {a});
    const auto web = Seed("Quweb.001", "sites", {site});
    OrganizeSession session(store);
    // Library 3 is the one whose remembered category is "sites", which is seeded in Quweb.001.
    Choose(session, 3, "sites");
    EXPECT_EQ(store.Library(), 3);
    EXPECT_EQ(store.Remembered(store.Library()).categoryName, "sites");
    // The remembered path is the full path of the seeded file, not only its name.
    EXPECT_EQ(store.Remembered(3).categoryPath, web.string());
    EXPECT_EQ(session.Cards().At(0), site);

    // A library with no category to open empties the cards.
    ASSERT_FALSE(session.ChooseLibrary(2));
    EXPECT_EQ(store.Library(), 2);
    EXPECT_TRUE(session.Cards().Empty());
    EXPECT_TRUE(session.Categories().empty());
}

// The clash of names between the clipboard and the category decides what a Skip cut leaves in
// place.
TEST_F(OrganizeSessionTest, cut_takesOutOnlyWhatTheClipboardHolds_byPosition) {
    Seed("Qulan.001", "y", {older});
    const auto x = Seed("Qulan.002", "x", {a, b, {"b", "second b", ""}});
    OrganizeSession session(store);
    Choose(session, 0, "y");
    // Copying `older` from y puts a card named "a" in the clipboard before x is opened, so the
    // later cut of x's "a" meets a clash.
    ASSERT_FALSE(session.Copy({0}, ExistingCard::Skip));
    Choose(session, 0, "x");

    // "a" is in the clipboard already and the rule is skip: it stays where it is; of the two "b" only the
    // second was ticked, and only that one goes.
    ASSERT_FALSE(session.Cut({0, 2}, ExistingCard::Skip));
    // Positions refer to x as it was before the cut: 0 is `a`, which Skip holds back, and 2 is the
    // second "b", which leaves. x therefore keeps `a` and the first `b`.
    EXPECT_EQ(CardsOf(x), (std::vector<CardRecord>{a, b}));
    ASSERT_EQ(session.Clipboard().Size(), 2u);
    EXPECT_EQ(session.Clipboard().At(0).card, older);
    EXPECT_EQ(session.Clipboard().At(1).card.content, "second b");
    // The recovery file exists as long as a cut card is unpasted.
    EXPECT_TRUE(std::filesystem::exists(session.RecoveryFile()));
    EXPECT_FALSE(session.Clear()) << "an unpasted cut card is never thrown away unasked";

    // Pasted somewhere, the cut card is safe: the recovery file goes.
    Choose(session, 0, "y");
    // Clipboard position 1 is the cut card. It is appended after `older`, and with no unpasted cut
    // left the recovery file is deleted and Clear succeeds.
    ASSERT_FALSE(session.Paste({1}, ExistingCard::Skip));
    EXPECT_EQ(CardsOf(store.CategoryFolder() / "Qulan.001"), (std::vector<CardRecord>{older, {"b", "second b", ""}}));
    EXPECT_FALSE(std::filesystem::exists(session.RecoveryFile()));
    EXPECT_TRUE(session.Clear());
}

// Overwriting y's card "a" with the cut `a` must put the replaced `older` in the bin and in the
// card's history. Giving up a cut must put the cut cards in the bin.
TEST_F(OrganizeSessionTest, whatPasteWritesOverAndCutCardsGivenUp_goToTheRecycleBin) {
    Seed("Qulan.001", "x", {a, b});
    Seed("Qulan.002", "y", {older});
    OrganizeSession session(store);
    Choose(session, 0, "x");
    ASSERT_FALSE(session.Cut({0}, ExistingCard::Skip));
    Choose(session, 0, "y");
    RecycleBin bin(store.CategoryFolder());
    // A paste that cannot be written leaves no copy of the card it would have written over in the bin.
    ::chmod((store.CategoryFolder() / "Qulan.002").c_str(), 0444);
    // With the file read-only (0444) the paste reports an error, and the bin must still be empty.
    // That means nothing is trashed before the write succeeds.
    EXPECT_TRUE(session.Paste({0}, ExistingCard::Overwrite));
    EXPECT_TRUE(bin.List().empty());
    ::chmod((store.CategoryFolder() / "Qulan.002").c_str(), 0644);
    // With write access back, the same paste succeeds, and exactly one bin item records category y
    // and the overwritten card's name.
    ASSERT_FALSE(session.Paste({0}, ExistingCard::Overwrite));
    std::vector<TrashItem> items = bin.List();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].categoryName, "y");
    EXPECT_EQ(items[0].cardNames, std::vector<std::string>{"a"});
    // And into the card's history, as the organize tool's doing.
    const CardRecord pasted = a;
    // Versions is asked for library 0, category y, card "a", with the pasted card as the current
    // one. The single stored version is the overwritten `older`, tagged as coming from Organize.
    const std::vector<CardVersion> versions = CardHistory(store.CategoryFolder()).Versions(0, "y", "a", &pasted);
    ASSERT_EQ(versions.size(), 1u);
    EXPECT_EQ(versions[0].card, older);
    EXPECT_EQ(versions[0].source, VersionSource::Organize);

    Choose(session, 0, "x");
    // After the earlier cut, x holds only `b`, so position 0 is `b`.
    ASSERT_FALSE(session.Cut({0}, ExistingCard::Skip));
    // Giving up sends the unpasted cut to the bin and deletes the recovery file. The test expects
    // this newer item at index 0 of List.
    ASSERT_FALSE(session.GiveUpCutCards());
    EXPECT_FALSE(std::filesystem::exists(session.RecoveryFile()));
    items = bin.List();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].categoryName, "x");
    EXPECT_EQ(items[0].cardNames, std::vector<std::string>{"b"});
}

// Copying every card and pasting them back into their own category with Skip must leave the file
// byte-identical. A paste in which each card is skipped must therefore not reorder or re-encode
// anything.
TEST_F(OrganizeSessionTest, pasteIntoTheSourceWithSkip_rewritesTheSameBytes) {
    const auto x = Seed("Qulan.001", "x", {a, b, site});
    const std::string before = ReadBytes(x);
    OrganizeSession session(store);
    Choose(session, 0, "x");
    ASSERT_FALSE(session.Copy({0, 1, 2}, ExistingCard::Skip));
    ASSERT_FALSE(session.Paste({0, 1, 2}, ExistingCard::Skip));
    EXPECT_EQ(ReadBytes(x), before);
}

// One clipboard holds cuts from two libraries.
TEST_F(OrganizeSessionTest, putBack_returnsCutCardsToTheirCategories_evenOneThatIsGone) {
    const auto x = Seed("Qulan.001", "x", {a, b});
    const auto web = Seed("Quweb.001", "sites", {site});
    OrganizeSession session(store);
    Choose(session, 0, "x");
    ASSERT_FALSE(session.Cut({0}, ExistingCard::Skip));
    Choose(session, 3, "sites");
    ASSERT_FALSE(session.Cut({0}, ExistingCard::Skip));
    // Removing Quweb.001 before PutBack shows that a missing category is remade under its old file
    // name.
    std::filesystem::remove(web);

    ASSERT_FALSE(session.PutBack());
    EXPECT_EQ(CardsOf(x), (std::vector<CardRecord>{a, b})) << "back in its place in a category nobody changed";
    const auto remade = store.CategoryFolder() / "Quweb.001";
    EXPECT_EQ(CardsOf(remade), (std::vector<CardRecord>{site}));
    EXPECT_FALSE(std::filesystem::exists(session.RecoveryFile()));
    EXPECT_EQ(store.Library(), 3) << "the tool's library stays chosen";
    // PutBack empties the clipboard as well as the category files' gaps, so nothing can be pasted
    // a second time.
    EXPECT_TRUE(session.Clipboard().Empty()) << "put back, they are no longer there to paste";
}

// Cut cards put back after a run that did not end: where they stood when their category is as the cut left it
// (also after two cuts from it), at its end when it changed since; and never left in the clipboard to paste twice.
TEST_F(OrganizeSessionTest, recoveredCutCards_goBackToTheirPlacesUnlessTheCategoryChanged) {
    // Expected orders: unchanged, the cut cards return to their old positions, giving a b c d e.
    // Changed, they are appended after `added` in the order they were cut, d first and then b.
    const CardRecord c{"c", "C", ""}, d{"d", "D", ""}, e{"e", "E", ""}, added{"new", "N", ""};
    const struct {
        const char* what;
        bool changedSince;
        std::vector<CardRecord> expected;
    } cases[] = {
        {"unchanged", false, {a, b, c, d, e}},
        {"a card added since", true, {a, c, e, added, d, b}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.what);
        // Each case reseeds x, so the cases do not depend on each other.
        const auto x = Seed("Qulan.001", "x", {a, b, c, d, e});
        {
            // The session is destroyed with its cuts unpasted, standing in for a run that never
            // reached PutBack.
            OrganizeSession crashed(store);
            Choose(crashed, 0, "x");
            ASSERT_FALSE(crashed.Cut({3}, ExistingCard::Skip));  // d
            // After d is gone, x is a b c e, so position 1 is b.
            ASSERT_FALSE(crashed.Cut({1}, ExistingCard::Skip));  // b, from what is left
        }
        ASSERT_EQ(CardsOf(x), (std::vector<CardRecord>{a, c, e}));
        if (testCase.changedSince) {
            // Rewriting x with `added` makes the category differ from what the cuts left, which
            // moves the returning cards to the end.
            test::WriteBytes(x, CategoryBytes("x", {a, c, e, added}));
        }
        OrganizeSession next(store);
        bool found = false;
        // found reports whether an earlier run left a recovery file to take over.
        ASSERT_FALSE(next.TakeOverRecovery(found));
        ASSERT_TRUE(found);
        ASSERT_FALSE(next.PutBack());
        EXPECT_EQ(CardsOf(x), testCase.expected);
        EXPECT_TRUE(next.Clipboard().Empty());
        EXPECT_FALSE(std::filesystem::exists(next.RecoveryFile()));
        // Pasting position 0 into an empty clipboard must succeed and change nothing.
        ASSERT_FALSE(next.Paste({0}, ExistingCard::Skip));
        EXPECT_EQ(CardsOf(x), testCase.expected) << "nothing left to paste a second time";
    }
}

TEST_F(OrganizeSessionTest, aCategoryNotReadWhole_isNeverWrittenFromThePartRead) {
    std::string damaged = CategoryBytes("x", {a, b});
    // Dropping the last byte leaves x unreadable as a whole.
    damaged.resize(damaged.size() - 1);
    const auto x = store.CategoryFolder() / "Qulan.001";
    test::WriteBytes(x, damaged);
    Seed("Qulan.002", "y", {site});
    OrganizeSession session(store);
    Choose(session, 0, "y");
    // The clipboard now holds a card, so the later Paste would have something to write if it were
    // not refused.
    ASSERT_FALSE(session.Copy({0}, ExistingCard::Skip));

    // x is remembered directly, so ChooseLibrary has to open the damaged file and report the
    // failure.
    store.RememberCategory(0, "x");
    EXPECT_TRUE(session.ChooseLibrary(0)) << "the failed read is reported";
    EXPECT_EQ(store.Remembered(0).categoryName, "x") << "the choice stays";
    EXPECT_TRUE(session.Cards().Empty());
    // With no whole category open, both Cut and Paste are refused rather than writing a category
    // built from the part that was read.
    EXPECT_EQ(session.Cut({0}, ExistingCard::Skip).kind, StoreErrorKind::Refused);
    EXPECT_EQ(session.Paste({0}, ExistingCard::Overwrite).kind, StoreErrorKind::Refused);
    EXPECT_EQ(ReadBytes(x), damaged);
}

TEST_F(OrganizeSessionTest, recovery_offersCutCardsBackAfterARunThatDidNotEnd_andSetsADamagedFileAside) {
    const auto x = Seed("Qulan.001", "x", {a, b});
    {
        OrganizeSession crashed(store);
        Choose(crashed, 0, "x");
        ASSERT_FALSE(crashed.Cut({0, 1}, ExistingCard::Skip));
    }  // gone without a word, as a killed program
    // Both cuts have already left x on disk. From here the cards exist only in the recovery file.
    EXPECT_TRUE(CardsOf(x).empty());

    OrganizeSession next(store);
    bool found = false;
    ASSERT_FALSE(next.TakeOverRecovery(found));
    ASSERT_TRUE(found);
    ASSERT_EQ(next.Clipboard().Size(), 2u);
    EXPECT_EQ(next.Clipboard().At(1).card, b);
    // Each entry remembers its origin, library 0 and category "x", which is where PutBack returns
    // it.
    EXPECT_EQ(next.Clipboard().At(1).cutFrom, (CutOrigin{0, "x"}));
    Choose(next, 0, "x");
    ASSERT_FALSE(next.PutBack());
    EXPECT_EQ(CardsOf(x), (std::vector<CardRecord>{a, b}));

    // Replaces the recovery file with bytes that do not form a valid recovery file.
    test::WriteBytes(next.RecoveryFile(), "QuilletArchive Output File:broken");
    OrganizeSession third(store);
    // Taking over fails, found stays false, and the file is moved aside to Quillet.cut.damaged, so
    // the recovery name is free again.
    EXPECT_TRUE(third.TakeOverRecovery(found));
    EXPECT_FALSE(found);
    EXPECT_TRUE(std::filesystem::exists(store.CategoryFolder() / "Quillet.cut.damaged"));
    EXPECT_FALSE(std::filesystem::exists(third.RecoveryFile()));

    // A second damaged file is set aside under a name of its own, never over the first; and one whose length
    // field claims a gigabyte is the file's fault, not a crash.
    test::WriteSparse(third.RecoveryFile(), "\x1bQuilletArchive Output File:" + test::ClaimedString(0x3FFF0000),
                      (std::uint64_t{1} << 30) + 4096);
    // The lambda returns 0 only when TakeOverRecovery fails with a reason that names
    // Quillet.cut.damaged.2. The oversized length claim must therefore end in an ordinary error
    // while the address space is limited to 1 << 30 bytes.
    EXPECT_EQ(test::RunWithAddressSpace(
                  std::uint64_t{1} << 30,
                  [this] {
                      OrganizeSession fourth(store);
                      bool recovered = false;
                      const StoreError error = fourth.TakeOverRecovery(recovered);
                      return error && error.reason.find("Quillet.cut.damaged.2") != std::string::npos ? 0 : 1;
                  }),
              0);
    // The first damaged file keeps its bytes after the second is set aside.
    EXPECT_EQ(test::ReadBytes(store.CategoryFolder() / "Quillet.cut.damaged"), "QuilletArchive Output File:broken");
    EXPECT_TRUE(std::filesystem::exists(store.CategoryFolder() / "Quillet.cut.damaged.2"));
}

// A process killed at any moment while it cuts and pastes cards back and forth leaves every card in a
// category or in the recovery file; the next run puts the rest back and nothing is missing.
TEST_F(OrganizeSessionTest, killedWhileCuttingAndPasting_losesNoCard) {
    std::vector<CardRecord> all;
    // 300 cards of 3000 bytes each make every rewrite of a category about 900,000 bytes of card
    // text.
    for (int i = 0; i < 300; ++i) {
        all.push_back({"card " + std::to_string(i), std::string(3000, static_cast<char>('a' + i % 26)), ""});
    }
    const auto x = Seed("Qulan.001", "x", all);
    const auto y = Seed("Qulan.002", "y", {});
    // The fixed seed makes the sequence of kill delays the same on every run.
    std::mt19937 random(4711);
    for (int round = 0; round < 30; ++round) {
        // Each round forks a child that moves every card from x to y and back, with no end, until
        // the parent kills it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CardStore own(home.Path());
            OrganizeSession session(own);
            bool found = false;
            // The child first takes over whatever recovery file the previous round's kill left.
            // Its result is ignored.
            session.TakeOverRecovery(found);
            for (int i = 0;; ++i) {
                const char* from = i % 2 == 0 ? "x" : "y";
                const char* to = i % 2 == 0 ? "y" : "x";
                own.RememberCategory(0, from);
                session.ChooseLibrary(0);
                std::vector<std::size_t> everything(session.Cards().Size());
                std::iota(everything.begin(), everything.end(), std::size_t{0});
                session.Cut(everything, ExistingCard::Skip);
                own.RememberCategory(0, to);
                session.ChooseLibrary(0);
                std::vector<std::size_t> clipboard(session.Clipboard().Size());
                std::iota(clipboard.begin(), clipboard.end(), std::size_t{0});
                session.Paste(clipboard, ExistingCard::Skip);
                // Clear after the paste keeps the clipboard from growing across iterations.
                session.Clear();
            }
        }
        // The child runs between 2000 and 120000 microseconds before SIGKILL, so it dies at
        // different points in the cut and paste cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(2000, 120000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // A fresh store and session in the parent stand in for the next program run.
        CardStore after(home.Path());
        OrganizeSession session(after);
        bool found = false;
        // PutBack runs only when a recovery file was found. Either step failing fails the round.
        ASSERT_FALSE(session.TakeOverRecovery(found)) << "round " << round;
        if (found) {
            ASSERT_FALSE(session.PutBack()) << "round " << round;
        }
        // Cards are collected by name from both files. Duplicates collapse in the map, so the
        // checks prove that no name is missing and that each card kept its content.
        std::map<std::string, CardRecord> seen;
        for (const auto& file : {x, y}) {
            for (const CardRecord& card : CardsOf(file)) {
                seen.emplace(card.name, card);
            }
        }
        ASSERT_EQ(seen.size(), all.size()) << "round " << round;
        for (const CardRecord& card : all) {
            ASSERT_EQ(seen[card.name], card) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace quillet
