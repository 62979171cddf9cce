/*
 * Checks CardOperations, the editing commands of the entry pane, against a real CardStore in a
 * temporary folder and the fakes from entry_fakes.h. FakePane records the tree, card list,
 * selection and editor text. ScriptedPrompter supplies answers and logs each question with its
 * kind, and ScriptedInput supplies names and sites. RecordingCapture records opened capture
 * windows. Each test seeds category files, reloads the pane, calls one operation and then checks
 * file bytes, pane state, the store's remembered selection and the questions asked. Two
 * process-level checks kill a forked writer at random moments and require every card to survive in
 * its category or in the recycle bin.
 */
#include "entry/card_operations.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <thread>

#include "entry_fakes.h"
#include "store/category_file.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "store/recycle_bin.h"
#include "support/test_folder.h"

namespace quillet {
namespace {

using test::CategoryBytes;
using test::ReadBytes;
using Kind = EntryPane::TreeSelection::Kind;

// Category names in stored form, as the store keeps them.
const std::string kAlpha = ToStoredText("算法");
const std::string kBeta = ToStoredText("工具");
// The first card's text ends in CR LF, so tests can tell it apart after a save.
const std::vector<CardRecord> kThreeCards = {{"one", "1\r\n", ""}, {"two", "2", ""}, {"three", "3", ""}};

class CardOperationsTest : public ::testing::Test {
protected:
    // Members initialise in their declaration order below: home before store, store before pane,
    // and all of them before ops.
    CardOperationsTest() : store(home.Path()), pane(store), ops(store, pane, prompter, input, capture) {
        store.EnsureDataFolder();
        store.ChooseLibrary(0);
        // With scriptOnly set, a question that was not scripted is recorded in unexpected, and
        // TearDown fails the test on it.
        prompter.scriptOnly = true;
    }
    void TearDown() override { EXPECT_EQ(prompter.unexpected, std::vector<std::string>{}) << "questions not scripted"; }

    std::filesystem::path File(const char* name) const { return store.CategoryFolder() / name; }
    void Seed(const char* file, const std::string& name, const std::vector<CardRecord>& cards) {
        test::WriteBytes(File(file), CategoryBytes(name, cards));
    }
    // Alpha (three cards) in Qulan.001 and Beta (empty) in Qulan.002, Alpha open with its node selected.
    void OpenTwoCategories() {
        Seed("Qulan.001", kAlpha, kThreeCards);
        Seed("Qulan.002", kBeta, {});
        // Remembering Alpha before reloading makes the reload open it with its category node
        // selected.
        store.RememberCategory(0, kAlpha);
        pane.ReloadLibrary();
    }
    // The web library with one category "sites" holding these sites, its first site selected.
    void OpenSites(const std::vector<CardRecord>& sites) {
        // kWebLibrary is the same library that RememberCategory is given as 3.
        store.ChooseLibrary(kWebLibrary);
        Seed("Quweb.001", "sites", sites);
        store.RememberCategory(3, "sites");
        pane.ReloadLibrary();
        pane.SelectCardItem(0);
    }
    // Each question as "kind:text", so a whole sequence of questions compares as one vector.
    std::vector<std::string> Shown() const {
        std::vector<std::string> texts;
        for (const auto& shown : prompter.log) {
            texts.push_back(shown.kind + ":" + shown.text);
        }
        return texts;
    }

    // The order of these members matters: see the constructor.
    test::TestFolder home;
    CardStore store;
    test::FakePane pane;
    test::ScriptedPrompter prompter;
    test::ScriptedInput input;
    test::RecordingCapture capture;
    CardOperations ops;
};

TEST_F(CardOperationsTest, createCategory_writesAnEmptyFileAndSelectsIt) {
    OpenTwoCategories();
    // The input names "||" prompt carries the question and the library's display name.
    input.names = {ToStoredText("新类")};
    ops.CreateCategory();
    EXPECT_EQ(input.asked, std::vector<std::string>{"请输入新类别名称||编程资料"});
    // Qulan.001 and .002 are taken, so the new file is Qulan.003, and it holds the name with no
    // cards.
    EXPECT_EQ(ReadBytes(File("Qulan.003")), CategoryBytes(ToStoredText("新类"), {}));
    EXPECT_EQ(pane.categories.back(), ToStoredText("新类"));
    EXPECT_EQ(pane.selectedCategory, 2);
    EXPECT_EQ(pane.categoryNode, ToStoredText("新类"));
    // The editor shows the category summary with its card count, in stored text with CR LF.
    EXPECT_EQ(pane.editor, ToStoredText("当前类别为：新类 \r\n资料卡片数：0 "));
    EXPECT_EQ(store.Open().file, File("Qulan.003"));
    EXPECT_EQ(store.Remembered(0).categoryName, ToStoredText("新类"));
    EXPECT_TRUE(store.CategoryNodeOpen());
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(CardOperationsTest, createCategory_takenNameIsRefusedButOtherCaseIsNot) {
    OpenTwoCategories();
    // First the exact name of Alpha, which is refused; then nullopt, which cancels; then "ALPHA".
    input.names = {kAlpha, std::nullopt, std::string("ALPHA")};
    // A category named "alpha" is seeded as Qulan.003, so any new file is Qulan.004, and "ALPHA"
    // differs from it only in case.
    Seed("Qulan.003", "alpha", {});
    ops.CreateCategory();
    EXPECT_EQ(Shown(), std::vector<std::string>{"notice:这个类型已经存在，不能重复加入！"});
    EXPECT_FALSE(std::filesystem::exists(File("Qulan.004")));
    ops.CreateCategory();  // cancelled
    EXPECT_FALSE(std::filesystem::exists(File("Qulan.004")));
    ops.CreateCategory();
    EXPECT_EQ(ReadBytes(File("Qulan.004")), CategoryBytes("ALPHA", {}));
    EXPECT_EQ(store.Open().storedName, "ALPHA");
}

TEST_F(CardOperationsTest, renameCategory_toItsOwnNameIsRefused_toANewNameRewritesInPlace) {
    OpenTwoCategories();
    // Renaming to the category's own current name counts as taken.
    input.names = {kAlpha, std::string("renamed")};
    ops.RenameCategory();
    EXPECT_EQ(input.asked[0], "请进行类别名称的修改：|算法|编程资料");
    EXPECT_EQ(Shown(), std::vector<std::string>{"notice:这个类型已经存在，类型名称修改失败！"});
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, kThreeCards));

    ops.RenameCategory();
    // The new name is written into the same file, and the cards are unchanged.
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes("renamed", kThreeCards));
    EXPECT_EQ(pane.categories, (std::vector<std::string>{"renamed", kBeta}));
    EXPECT_EQ(pane.selectedCategory, 0);
    EXPECT_EQ(pane.categoryNode, "renamed");
    EXPECT_EQ(pane.editor, ToStoredText("当前类别为：renamed \r\n资料卡片数：3 "));
}

TEST_F(CardOperationsTest, deleteCategory_asksAndRemovesExactlyItsFile) {
    OpenTwoCategories();
    Seed("Quuse.001", kAlpha, {});
    // The first question is answered No and the file stays; the second is answered Yes.
    prompter.confirmAnswers = {false, true};
    ops.DeleteCategory();
    EXPECT_TRUE(std::filesystem::exists(File("Qulan.001")));
    ops.DeleteCategory();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"confirm:即将删除本类型和其中的所有卡片资料，继续吗？",
                                                 "confirm:即将删除本类型和其中的所有卡片资料，继续吗？"}));
    // The category file goes into the bin folder. Quuse.001 holds the same name in another library
    // and is untouched.
    EXPECT_EQ(test::FileNames(store.CategoryFolder()),
              (std::vector<std::string>{".~lock.Quillet#", "Quillet.trash", "Qulan.002", "Quuse.001"}));
    EXPECT_EQ(pane.categories, std::vector<std::string>{kBeta});
    EXPECT_EQ(pane.categoryNode, kBeta) << "the first remaining category is opened";

    // Deleting the last category leaves no category node open.
    prompter.confirmAnswers = {true};
    ops.DeleteCategory();
    EXPECT_TRUE(pane.categories.empty());
    EXPECT_FALSE(pane.categoryNode);
}

TEST_F(CardOperationsTest, deleteAllCategories_refusesWithNothingRemembered_andNoChangesNothing) {
    // With no category remembered, only a notice is shown.
    ops.DeleteAllCategories();
    EXPECT_EQ(Shown(), std::vector<std::string>{"notice:没有可以删除的类别！"});

    OpenTwoCategories();
    Seed("Quuse.001", "other library", {});
    prompter.log.clear();
    pane.SelectCardItem(1);
    prompter.confirmAnswers = {false, true};
    ops.DeleteAllCategories();
    EXPECT_EQ(Shown(),
              std::vector<std::string>{"confirm:此操作将会删除【编程资料】中所有的类型和所有的卡片资料，继续吗？"});
    // The question's default answer is No.
    EXPECT_EQ(prompter.log.back().preferred, Prompter::Default::No);
    EXPECT_EQ(test::FileNames(store.CategoryFolder()).size(), 3u);
    // Answering No leaves the selected card in the editor.
    EXPECT_EQ(pane.editor, "2") << "No leaves the card where it is";
    EXPECT_TRUE(pane.EditorHoldsSelectedCard());

    ops.DeleteAllCategories();
    EXPECT_EQ(test::FileNames(store.CategoryFolder()),
              (std::vector<std::string>{".~lock.Quillet#", "Quillet.trash", "Quuse.001"}));
    EXPECT_TRUE(pane.categories.empty());
    EXPECT_FALSE(pane.categoryNode);
    // The remembered category path is cleared along with the files.
    EXPECT_EQ(store.Remembered(0).categoryPath, "");

    // SaveCard afterwards must not write the deleted category back.
    ops.SaveCard();
    EXPECT_EQ(test::FileNames(store.CategoryFolder()),
              (std::vector<std::string>{".~lock.Quillet#", "Quillet.trash", "Quuse.001"}))
        << "saving afterwards never brings a deleted category back";
}

TEST_F(CardOperationsTest, deleteAllCards_noChangesNothing_yesLeavesAnEmptyCategory) {
    OpenTwoCategories();
    pane.SelectCardItem(0);
    prompter.confirmAnswers = {false, true};
    ops.DeleteAllCards();
    EXPECT_EQ(Shown(), std::vector<std::string>{"confirm:即将删除本类别中的所有卡片资料，继续吗？"});
    EXPECT_EQ(prompter.log.back().preferred, Prompter::Default::No);
    // Answering No keeps the first card, with its CR LF text, in the editor, and a save then
    // writes the same bytes.
    EXPECT_EQ(pane.editor, "1\r\n") << "No leaves the card where it is";
    ops.SaveCard();
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, kThreeCards));

    ops.DeleteAllCards();
    // Yes leaves the category file in place with no cards, and the store's table is empty too.
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, {}));
    EXPECT_TRUE(pane.cards.empty());
    EXPECT_EQ(store.Cards().Size(), 0u);

    // With the category closed, the operation stops at a notice without asking.
    store.CloseCategory();
    prompter.log.clear();
    ops.DeleteAllCards();
    EXPECT_EQ(Shown(), std::vector<std::string>{"notice:没有选择类别，不能继续操作！"});
}

TEST_F(CardOperationsTest, deleteCard_selectsTheNextOrThePreviousCard) {
    OpenTwoCategories();
    pane.SelectCardItem(1);
    prompter.confirmAnswers = {true};
    ops.DeleteCard();
    EXPECT_EQ(Shown(), std::vector<std::string>{"confirm:即将删除本卡片资料，继续吗？"});
    // The middle card is deleted and its follower is selected at the same row.
    EXPECT_EQ(pane.cards, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(pane.selection.row, 1) << "the next card";
    EXPECT_EQ(pane.editor, "3");
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, {kThreeCards[0], kThreeCards[2]}));

    prompter.confirmAnswers = {true};
    // Deleting the last card selects the one before it.
    ops.DeleteCard();
    EXPECT_EQ(pane.cards, std::vector<std::string>{"one"});
    EXPECT_EQ(pane.selection.row, 0) << "the previous card, for the last one";

    prompter.confirmAnswers = {true};
    // Deleting the only card left selects the category node, and the file keeps the category with
    // no cards.
    ops.DeleteCard();
    EXPECT_TRUE(pane.cards.empty());
    EXPECT_EQ(pane.selection.kind, Kind::Category);
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, {}));
    EXPECT_EQ(store.Cards().Size(), 0u);

    prompter.log.clear();
    // With the category node selected, DeleteCard asks nothing and does nothing.
    ops.DeleteCard();
    EXPECT_TRUE(prompter.log.empty()) << "the category node selected: nothing";
}

TEST_F(CardOperationsTest, deleteCard_ofTwoWithTheSameNameRemovesTheFirstRecord) {
    // Two cards with the same name, told apart only by their text.
    Seed("Qulan.001", kAlpha, {{"same", "first", ""}, {"same", "second", ""}});
    store.RememberCategory(0, kAlpha);
    pane.ReloadLibrary();
    // Row 1 is selected, yet the first record with that name is the one removed.
    pane.SelectCardItem(1);
    prompter.confirmAnswers = {true};
    ops.DeleteCard();
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, {{"same", "second", ""}}));
    EXPECT_EQ(pane.cards, std::vector<std::string>{"same"});
}

TEST_F(CardOperationsTest, renameCard_refusesATakenName) {
    OpenTwoCategories();
    pane.SelectCardItem(0);
    // "two" is taken by another card, so the first rename is refused; "uno" then succeeds.
    input.names = {std::string("two"), std::string("uno")};
    ops.RenameCard();
    // The prompt is the question, the current card name and the category, separated by "|".
    EXPECT_EQ(input.asked[0], "请进行卡片名称的修改：|one|算法");
    EXPECT_EQ(Shown(), std::vector<std::string>{"notice:这个知识卡片已经存在，卡片名称修改失败！"});
    ops.RenameCard();
    EXPECT_EQ(pane.cards[0], "uno");
    EXPECT_EQ(ReadBytes(File("Qulan.001")),
              CategoryBytes(kAlpha, {{"uno", "1\r\n", ""}, kThreeCards[1], kThreeCards[2]}));
}

// After a rename the card is still the selected one: what is typed next is saved into it.
TEST_F(CardOperationsTest, renamedCard_keepsTakingTheEditorsText) {
    OpenTwoCategories();
    pane.SelectCardItem(1);
    input.names = {std::string("deux")};
    ops.RenameCard();
    // The remembered card name follows the rename, so the next save goes to the renamed card.
    EXPECT_EQ(store.Remembered(0).cardName, "deux");
    pane.editor = "typed after the rename";
    pane.modified = true;
    ops.SaveCard();
    EXPECT_EQ(ReadBytes(File("Qulan.001")),
              CategoryBytes(kAlpha, {kThreeCards[0], {"deux", "typed after the rename", ""}, kThreeCards[2]}));
}

TEST_F(CardOperationsTest, renameSite_ontoAnotherSitesNameIsAllowed) {
    const std::vector<CardRecord> sites = {{"a", "about a", "http://a"}, {"b", "about b", "http://b"}};
    OpenSites(sites);
    // The site dialog returns a whole record, and the name "b" is the other site's name.
    input.sites = {CardRecord{"b", "new text", "http://new"}};
    ops.RenameCard();
    // The dialog is shown the current site's record.
    EXPECT_EQ(input.siteShown[0], sites[0]);
    EXPECT_EQ(ReadBytes(File("Quweb.001")), CategoryBytes("sites", {{"b", "new text", "http://new"}, sites[1]}));
    // Both sites are now named "b", and the renamed one keeps its row.
    EXPECT_EQ(pane.cards, (std::vector<std::string>{"b", "b"}));
    // The editor shows the site layout, with CR LF between its parts.
    EXPECT_EQ(pane.editor, "b  [ http://new ]\r\n\r\nnew text");
    EXPECT_TRUE(prompter.log.empty());
}

TEST_F(CardOperationsTest, save_writesTheEditorTextInTextLibrariesAndNothingForSites) {
    OpenTwoCategories();
    pane.SelectCardItem(1);
    pane.editor = "changed";
    pane.modified = true;
    ops.SaveCard();
    EXPECT_EQ(ReadBytes(File("Qulan.001")),
              CategoryBytes(kAlpha, {kThreeCards[0], {"two", "changed", ""}, kThreeCards[2]}));
    // A successful save clears the modified mark.
    EXPECT_FALSE(pane.modified);
    EXPECT_EQ(store.Remembered(0).cardName, "two");

    OpenSites({{"a", "about", "http://a"}});
    pane.editor = "edited";
    pane.modified = true;
    // In the site library SaveCard writes nothing from the editor.
    ops.SaveCard();
    EXPECT_EQ(ReadBytes(File("Quweb.001")), CategoryBytes("sites", {{"a", "about", "http://a"}}));
}

// The open category's file is deleted by another program while a card is edited: the save keeps the typed text,
// putting the category back from the bin with the card in it, or saving the card into a category the user names.
TEST_F(CardOperationsTest, save_intoACategoryDeletedElsewhere_keepsTheTypedText) {
    const std::string fresh = ToStoredText("新类别");
    const struct {
        const char* what;
        // intoBin chooses between the three-way question (bin) and a yes/no confirm (removed
        // outright).
        bool intoBin;                      // deleted into the bin (as the tool does), or removed outright
        SaveAnswer choice;                 // with the bin: 放回类别 (Yes), 另存 (No), Cancel
        std::optional<std::string> named;  // the category typed for 另存
        const char* file;                  // where the card ends
        std::string category;
        std::vector<CardRecord> cards;
    } cases[] = {
        {"put back from the bin",
         true,
         SaveAnswer::Yes,
         {},
         "Qulan.001",
         kAlpha,
         {kThreeCards[0], {"two", "typed", ""}, kThreeCards[2]}},
        {"into another category", true, SaveAnswer::No, kBeta, "Qulan.002", kBeta, {{"two", "typed", ""}}},
        {"into a new category", true, SaveAnswer::No, fresh, "Qulan.001", fresh, {{"two", "typed", ""}}},
        {"removed outright, made again", false, SaveAnswer::No, kAlpha, "Qulan.001", kAlpha, {{"two", "typed", ""}}},
        {"kept in the editor", true, SaveAnswer::Cancel, {}, nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an emptied data folder with Alpha open and card "two" selected and
        // edited.
        std::filesystem::remove_all(store.CategoryFolder());
        store.EnsureDataFolder();
        OpenTwoCategories();
        pane.SelectCardItem(1);
        pane.editor = "typed";
        pane.modified = true;
        if (c.intoBin) {
            // TrashCategory returns a false value on success.
            ASSERT_FALSE(RecycleBin(store.CategoryFolder()).TrashCategory(File("Qulan.001"), 0));
            prompter.chooseAnswer = c.choice;
        } else {
            std::filesystem::remove(File("Qulan.001"));
            // Without a bin item, Yes leads on to naming a category, and No leaves the text in the
            // editor.
            prompter.confirmAnswers = {c.choice != SaveAnswer::Cancel};
        }
        if (c.named) {
            input.names = {c.named};
        }
        ops.SaveCard();
        // Exactly one question, and it says the category was deleted or moved.
        ASSERT_EQ(prompter.log.size(), 1u);
        EXPECT_NE(prompter.log.back().text.find("删除或移走"), std::string::npos);
        // Cancel keeps the text and the modified mark, and no category file comes back.
        if (!c.file) {
            EXPECT_TRUE(pane.modified);
            EXPECT_EQ(pane.editor, "typed");
            EXPECT_FALSE(std::filesystem::exists(File("Qulan.001")));
        } else {
            EXPECT_FALSE(pane.modified);
            EXPECT_EQ(ReadBytes(File(c.file)), CategoryBytes(c.category, c.cards));
            EXPECT_EQ(store.Remembered(0).categoryName, c.category);
            EXPECT_EQ(store.Remembered(0).cardName, "two");
        }
        prompter.log.clear();
    }
}

TEST_F(CardOperationsTest, stepping_asksTheSaveQuestionOnlyWhenThereIsSomewhereToGo) {
    OpenTwoCategories();
    pane.SelectCardItem(0);
    pane.modified = true;
    // On the first card there is no previous one, so no save question is asked.
    ops.PreviousCard();
    EXPECT_TRUE(prompter.log.empty()) << "previous on the first card does nothing";
    EXPECT_EQ(pane.selection.row, 0);

    // Cancel, then No, then Yes, one answer for each NextCard below.
    prompter.saveAnswers = {SaveAnswer::Cancel, SaveAnswer::No, SaveAnswer::Yes};
    ops.NextCard();
    EXPECT_EQ(Shown(), std::vector<std::string>{"save:资料卡片内容已经改变，是否存盘？"});
    // Cancel stays on the card and keeps it marked as edited.
    EXPECT_EQ(pane.selection.row, 0) << "Cancel stays";
    EXPECT_TRUE(store.CardEdited());

    pane.editor = "discarded";
    pane.modified = true;
    ops.NextCard();
    EXPECT_EQ(pane.selection.row, 1);
    // No moves on and writes nothing, even though the editor held other text.
    EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, kThreeCards)) << "No writes nothing";

    pane.editor = "kept";
    pane.modified = true;
    // Yes writes "kept" into card "two", then moves to row 2.
    ops.NextCard();
    EXPECT_EQ(pane.selection.row, 2);
    EXPECT_EQ(ReadBytes(File("Qulan.001")),
              CategoryBytes(kAlpha, {kThreeCards[0], {"two", "kept", ""}, kThreeCards[2]}));
}

TEST_F(CardOperationsTest, newCard_needsACategory_andFilesIntoTheOpenOne) {
    // With no category open, NewCard shows a notice and opens no capture window.
    ops.NewCard();
    EXPECT_EQ(Shown(), std::vector<std::string>{"notice:没有选择所属类别，创建失败！"});

    // The category's own row, as after start: the card goes into that category.
    OpenTwoCategories();
    ops.NewCard();
    // With the category's own row selected, the capture window opens for library 0 and the open
    // category.
    EXPECT_EQ(capture.opened, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_TRUE(capture.IsOpen());
    pane.SelectCardItem(2);
    ops.NewCard();
    // A second NewCard while the window is open opens no other window.
    EXPECT_EQ(capture.opened.size(), 1u) << "one capture window at a time";
}

TEST_F(CardOperationsTest, closing_asksOnlyForAChangedCard) {
    OpenTwoCategories();
    pane.modified = true;
    // With the category node selected there is no card to save: no question is asked, the close
    // goes ahead, and the mark is cleared.
    EXPECT_TRUE(ops.SaveQuestionAtClosing()) << "the category node selected";
    EXPECT_FALSE(pane.modified);
    EXPECT_TRUE(prompter.log.empty());

    pane.SelectCardItem(0);
    EXPECT_TRUE(ops.SaveQuestionAtClosing()) << "unchanged";
    struct Case {
        SaveAnswer answer;
        bool closes;
        std::string content;
    };
    // Cancel stops the close and writes nothing, No closes without writing, and Yes writes the
    // editor text and closes.
    for (const Case& c : {Case{SaveAnswer::Cancel, false, "1\r\n"}, Case{SaveAnswer::No, true, "1\r\n"},
                          Case{SaveAnswer::Yes, true, "edited"}}) {
        pane.editor = "edited";
        pane.modified = true;
        prompter.saveAnswers = {c.answer};
        EXPECT_EQ(ops.SaveQuestionAtClosing(), c.closes);
        EXPECT_EQ(ReadBytes(File("Qulan.001")),
                  CategoryBytes(kAlpha, {{"one", c.content, ""}, kThreeCards[1], kThreeCards[2]}));
    }
    EXPECT_EQ(prompter.log.back().text, "资料卡片内容已经改变，是否存盘？");
}

TEST_F(CardOperationsTest, closingWithAnEditedSite_yesClosesWithoutWriting) {
    OpenSites({{"a", "about", "http://a"}});
    pane.editor = "edited";
    pane.modified = true;
    prompter.saveAnswers = {SaveAnswer::Yes};
    // For an edited site, Yes closes without writing, because site text is not saved from the
    // editor.
    EXPECT_TRUE(ops.SaveQuestionAtClosing());
    EXPECT_EQ(ReadBytes(File("Quweb.001")), CategoryBytes("sites", {{"a", "about", "http://a"}}));
}

TEST_F(CardOperationsTest, modeSwitch_asksWithYesAndNoOnly) {
    OpenTwoCategories();
    pane.SelectCardItem(1);
    pane.editor = "edited";
    pane.modified = true;
    prompter.saveAnswers = {SaveAnswer::No, SaveAnswer::Yes};
    // The mode-switch question offers only Yes and No, logged as "save-yes-no". No keeps the
    // modified mark, and Yes writes.
    ops.SaveQuestionBeforeModeSwitch();
    EXPECT_TRUE(pane.modified) << "No keeps the mark";
    ops.SaveQuestionBeforeModeSwitch();
    EXPECT_EQ(ReadBytes(File("Qulan.001")),
              CategoryBytes(kAlpha, {kThreeCards[0], {"two", "edited", ""}, kThreeCards[2]}));
    ASSERT_EQ(prompter.log.size(), 2u);
    EXPECT_EQ(prompter.log[0].kind, "save-yes-no");
}

// A deletion whose write fails is reported, changes nothing, and leaves nothing in the recycle bin: a bin item
// of a card that is still there would come back beside it as a duplicate.
TEST_F(CardOperationsTest, failedWrite_isReportedAndChangesNothing) {
    // Pointers to the two member functions, so the same checks run for both deletions.
    const std::pair<const char*, void (CardOperations::*)()> deletions[] = {
        {"a card", &CardOperations::DeleteCard}, {"all cards", &CardOperations::DeleteAllCards}};
    for (const auto& [what, remove] : deletions) {
        SCOPED_TRACE(what);
        ::chmod(File("Qulan.001").c_str(), 0644);
        OpenTwoCategories();
        pane.SelectCardItem(0);
        ::chmod(File("Qulan.001").c_str(), 0444);
        prompter.log.clear();
        prompter.confirmAnswers = {true};
        (ops.*remove)();
        // The confirm question, then an error naming the file.
        ASSERT_EQ(prompter.log.size(), 2u);
        EXPECT_NE(prompter.log[1].text.find("Qulan.001"), std::string::npos);
        EXPECT_EQ(pane.cards.size(), 3u);
        EXPECT_EQ(store.Cards().Size(), 3u);
        EXPECT_EQ(ReadBytes(File("Qulan.001")), CategoryBytes(kAlpha, kThreeCards));
        // The bin stays empty and undo is not offered, since an item for a card still in the file
        // would come back beside it.
        EXPECT_TRUE(RecycleBin(store.CategoryFolder()).List().empty());
        EXPECT_FALSE(ops.CanUndoDelete());
    }

    // The file is still read-only, so this save fails too.
    pane.editor = "unsaved";
    pane.modified = true;
    ops.SaveCard();
    EXPECT_TRUE(pane.modified) << "a failed save keeps the text marked as changed";
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// Every way of deleting puts what it took into the recycle bin, and undo brings it back byte for byte.
TEST_F(CardOperationsTest, everyDeletion_goesToTheBin_andUndoPutsItBack) {
    const struct {
        const char* what;
        // Each case's remove selects what it deletes and runs one operation. rememberedCard is the
        // card undo shows again, and it is empty where a whole category comes back.
        std::function<void(CardOperations&, test::FakePane&)> remove;
        std::string rememberedCard;  // what undo shows again
    } cases[] = {
        {"a card by the menu",
         [](CardOperations& ops, test::FakePane& pane) {
             pane.SelectCardItem(1);
             ops.DeleteCard();
         },
         "two"},
        {"all cards of the category", [](CardOperations& ops, test::FakePane&) { ops.DeleteAllCards(); }, "one"},
        {"the category",
         [](CardOperations& ops, test::FakePane& pane) {
             pane.SelectCategory(0);
             ops.DeleteCategory();
         },
         ""},
        {"every category of the library", [](CardOperations& ops, test::FakePane&) { ops.DeleteAllCategories(); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass starts clean: library 0's category files gone, the bin empty and no category
        // selected.
        for (const auto& file : CategoryFiles(store.CategoryFolder(), 0)) {
            std::filesystem::remove(file);
        }
        RecycleBin(store.CategoryFolder()).Empty();
        pane.selectedCategory.reset();
        OpenTwoCategories();
        const std::string alpha = ReadBytes(File("Qulan.001"));
        const std::string beta = ReadBytes(File("Qulan.002"));
        prompter.confirmAnswers = {true};
        EXPECT_FALSE(ops.CanUndoDelete());
        c.remove(ops, pane);
        // After the deletion Qulan.001 is gone or its bytes have changed.
        EXPECT_NE(std::filesystem::exists(File("Qulan.001")) ? ReadBytes(File("Qulan.001")) : "", alpha);
        EXPECT_FALSE(RecycleBin(store.CategoryFolder()).List().empty());
        // Undo is offered only after a deletion that went to the bin.
        ASSERT_TRUE(ops.CanUndoDelete());

        prompter.log.clear();
        // Undo asks nothing, puts both files back byte for byte, empties the bin and is no longer
        // offered.
        ops.UndoDelete();
        EXPECT_TRUE(prompter.log.empty()) << prompter.log.front().text;
        EXPECT_EQ(ReadBytes(File("Qulan.001")), alpha);
        EXPECT_EQ(ReadBytes(File("Qulan.002")), beta);
        EXPECT_TRUE(RecycleBin(store.CategoryFolder()).List().empty());
        EXPECT_EQ(store.Remembered(0).categoryName, kAlpha);
        EXPECT_EQ(store.Remembered(0).cardName, c.rememberedCard);
        EXPECT_FALSE(ops.CanUndoDelete());
    }
}

}  // namespace
}  // namespace quillet

namespace quillet {
namespace {

// A program killed at any moment while it deletes a card or a whole large category (and undoes it) leaves
// each card in its category or in the recycle bin, whole: never in neither.
TEST(DeletionKill, killedAtRandomMoments_neverLosesACardOrTheCategory) {
    test::TestFolder home;
    CardStore seeding(home.Path());
    seeding.EnsureDataFolder();
    std::vector<CardRecord> cards;
    // 2000 cards of 2000 bytes each make the category large enough that a rewrite can be cut off
    // partway.
    for (int i = 0; i < 2000; ++i) {
        cards.push_back({"card " + std::to_string(i), std::string(2000, static_cast<char>('a' + i % 26)), ""});
    }
    test::WriteBytes(seeding.CategoryFolder() / "Qulan.001", CategoryBytes("big", cards));
    // A fixed seed keeps the kill times the same on every run.
    std::mt19937 random(2026);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child loops deleting and undoing cards and the whole category until it is killed.
        // Eight Yes answers are queued each turn, enough for that turn's four deletions.
        if (child == 0) {
            CardStore store(home.Path());
            store.ChooseLibrary(0);
            store.RememberCategory(0, "big");
            test::FakePane pane(store);
            test::ScriptedPrompter prompter;
            test::ScriptedInput input;
            test::RecordingCapture capture;
            CardOperations ops(store, pane, prompter, input, capture);
            for (;;) {
                prompter.confirmAnswers.assign(8, true);
                pane.selectedCategory.reset();
                pane.ReloadLibrary();
                for (int card = 1; card <= 3; ++card) {
                    pane.SelectCardItem(card);
                    ops.DeleteCard();
                    ops.UndoDelete();
                }
                pane.SelectCategory(0);
                ops.DeleteCategory();
                ops.UndoDelete();
            }
        }
        // The child is killed at a random moment between 1 and 80 milliseconds after the fork.
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution(1000, 80000)(random)));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        // Every card somewhere: in the category or in the bin, with its own text.
        std::set<std::string> seen;
        // Each file must read whole, and each card in it must equal the seeded card its name's
        // number gives.
        const auto collect = [&](const std::filesystem::path& file) {
            std::string name;
            std::int32_t count = 0;
            CardTable table;
            ASSERT_FALSE(ReadCategoryFile(file, ReadMode::Full, HeaderCheck::Check, {name, count, &table}))
                << "round " << round << ": " << file;
            for (std::size_t i = 0; i < table.Size(); ++i) {
                const CardRecord& card = table.At(i);
                // substr(5) skips the "card " prefix to reach the number.
                const int number = std::stoi(card.name.substr(5));
                ASSERT_EQ(card, cards[static_cast<std::size_t>(number)]) << "round " << round;
                seen.insert(card.name);
            }
        };
        for (const auto& file : CategoryFiles(seeding.CategoryFolder(), 0)) {
            collect(file);
        }
        for (const TrashItem& item : RecycleBin(seeding.CategoryFolder()).List()) {
            collect(item.file);
        }
        // A set counts each name once, so a card found in both the category and the bin still
        // passes, but a card found in neither fails.
        ASSERT_EQ(seen.size(), cards.size()) << "round " << round;
        // Put things as they were for the next round.
        if (!std::filesystem::exists(seeding.CategoryFolder() / "Qulan.001")) {
            for (const TrashItem& item : RecycleBin(seeding.CategoryFolder()).List()) {
                if (item.kind == TrashItem::Kind::Category) {
                    ASSERT_FALSE(RecycleBin(seeding.CategoryFolder()).Restore(item.id));
                }
            }
        }
        test::WriteBytes(seeding.CategoryFolder() / "Qulan.001", CategoryBytes("big", cards));
        RecycleBin(seeding.CategoryFolder()).Empty();
        // Other category files of library 0 left by the killed child are removed before the next
        // round.
        for (const auto& file : CategoryFiles(seeding.CategoryFolder(), 0)) {
            if (file.filename() != "Qulan.001") {
                std::filesystem::remove(file);
            }
        }
    }
}

}  // namespace
}  // namespace quillet
