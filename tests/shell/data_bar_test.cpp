/*
 * Exercises the main frame's data bar, meaning the library tabs, the category list and the card
 * tree, together with the editor view, CardStore, DataFolderWatcher and the message bar. A World
 * from test_world.h seeds category files in a temporary home, opens a library and category, and
 * answers questions through a ScriptedPrompter. Tests act on the real widgets with clicks, keys,
 * tab and list changes and emitted signals, then compare both the widgets and the file bytes
 * against CategoryBytes of the expected cards. Other writers are imitated by renaming a seeded
 * file over the category, or by a second CardStore appending cards, while a watcher exists; those
 * checks poll with QTRY_ timeouts because the changes arrive only while the event loop turns.
 */
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabBar>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include "res/resource_ids.h"
#include "shell/data_folder_watcher.h"
#include "shell/main_frame.h"
#include "shell/message_bar.h"
#include "store/card_history.h"
#include "store/codec.h"
#include "support/scripted_prompter.h"
#include "support/test_folder.h"
#include "support/test_world.h"
#include "ui/dialog_builder.h"

namespace quillet {

class DataBarTest final : public QObject {
    Q_OBJECT

private slots:
    // Quuse.001 is a file of library 1, so library 0 has no categories: the list and the tree are
    // empty and the editor shows no text.
    void libraryWithoutCategories_showsAnEmptyListAndTree() {
        World world;
        world.Seed("Quuse.001", "elsewhere", {});
        world.Open(0);
        QCOMPARE(world.Categories().count(), 0);
        QCOMPARE(world.Tree().model()->rowCount(), 0);
        QCOMPARE(world.frame->View().Text(), std::string());
    }

    // With nothing remembered (a first start, a library not visited yet) the last category found is chosen and
    // its cards are shown; a remembered one is chosen wherever it stands.
    void nothingRemembered_choosesTheLastCategory() {
        // With nothing remembered, library 0 opens on "last", the category of Qulan.002. A
        // category remembered for library 1 is chosen even though it is the first file, and once
        // it is forgotten, the last file's "editors" is chosen.
        World world;
        world.settings.noSavedState = true;
        world.Seed("Qulan.001", "first", {{"a", "1", ""}});
        world.Seed("Qulan.002", "last", {{"b", "2", ""}, {"c", "3", ""}});
        world.Seed("Quuse.001", "tools", {{"t", "x", ""}});
        world.Seed("Quuse.002", "editors", {{"vim", "dd", ""}});
        world.Open(0);
        QCOMPARE(world.Categories().currentText(), QStringLiteral("last"));
        QCOMPARE(world.CardCount(), 2);
        world.store.RememberCategory(1, "tools");
        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(1);
        QCOMPARE(world.Categories().currentText(), QStringLiteral("tools"));
        // Going back to tab 0 first is needed because setting the index the tab bar already has
        // emits no change, and no library would be loaded.
        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(0);
        world.store.Forget(1);
        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(1);
        QCOMPARE(world.Categories().currentText(), QStringLiteral("editors"));
        QCOMPARE(world.CardCount(), 1);
    }

    // An empty category still has a root item, left collapsed. The editor shows the category
    // summary with a count of 0, in the stored encoding.
    void categoryWithoutCards_isClosedAndCountsZero() {
        World world;
        world.Seed("Qulan.001", "empty", {});
        world.Open(0, "empty");
        QVERIFY(world.Root().isValid());
        QVERIFY(!world.Tree().isExpanded(world.Root()));
        QCOMPARE(world.CardCount(), 0);
        QCOMPARE(world.frame->View().Text(), ToStoredText("当前类别为：empty \r\n资料卡片数：0 "));
    }

    // A category made or renamed here can be chosen again from the list, and opens its own file.
    void createdAndRenamedCategories_openAgainFromTheList() {
        World world;
        world.Seed("Qulan.001", "first", {{"a", "1", ""}});
        world.Open(0, "first");
        world.prompter.confirmAnswer = true;
        // The zero-delay timer fires inside the event loop that the modal name dialog runs, types
        // "second" into its line edit and accepts. With no modal widget open, it does nothing.
        QTimer::singleShot(0, [] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                dialog->findChild<QLineEdit*>()->setText(QStringLiteral("second"));
                QMetaObject::invokeMethod(dialog, "accept");
            }
        });
        world.frame->Operations().CreateCategory();
        QCOMPARE(world.Categories().count(), 2);
        world.Categories().setCurrentIndex(0);
        emit world.Categories().activated(0);
        QCOMPARE(world.store.Open().storedName, std::string("first"));
        world.Categories().setCurrentIndex(1);
        emit world.Categories().activated(1);
        QVERIFY(world.prompter.notices.empty());
        // The new category was written to Qulan.002, the next file number after the existing
        // Qulan.001, and choosing it from the list opens that file.
        QCOMPARE(world.store.Open().file, world.store.CategoryFolder() / "Qulan.002");
    }

    // The remembered card "b" is selected and shown when the category opens, and opening does not
    // clear the memory of it.
    void rememberedCard_isShownAndStaysRemembered() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "1", ""}, {"b", "2", ""}});
        world.store.RememberCard(0, "b");
        world.Open(0, "c");
        QCOMPARE(world.Tree().currentIndex(), world.Card(1));
        QCOMPARE(world.frame->View().Text(), std::string("2"));
        QCOMPARE(world.store.Remembered(0).cardName, std::string("b"));
    }

    // Both cards named "same" show "first": the text shown is that of the first card with the
    // clicked name, not the card at the clicked position.
    void twoCardsOfOneName_bothShowTheFirst() {
        World world;
        world.Seed("Qulan.001", "c", {{"same", "first", ""}, {"same", "second", ""}});
        world.Open(0, "c");
        world.Click(world.Card(1));
        QCOMPARE(world.frame->View().Text(), std::string("first"));
        world.Click(world.Card(0));
        QCOMPARE(world.frame->View().Text(), std::string("first"));
    }

    // Typing "x" marks card a as edited. Moving to b asks the save question, and the No answer
    // leaves the file untouched while CardEdited stays true. The "y" then typed lands before b's
    // text, and with Yes the arrow key saves "ytext b" and moves on to c.
    void noToTheSaveQuestion_keepsTheFlagAndShowsTheNewCard_keyboardAsksToo() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}, {"b", "text b", ""}, {"c", "text c", ""}});
        world.Open(0, "c");
        world.Click(world.Card(0));
        QTest::keyClicks(&world.frame->View(), QStringLiteral("x"));
        world.Click(world.Card(1));
        QCOMPARE(world.prompter.shown, std::vector<std::string>{"save:资料卡片内容已经改变，是否存盘？"});
        QVERIFY(world.store.CardEdited());
        QCOMPARE(world.frame->View().Text(), std::string("text b"));
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"a", "text a", ""}, {"b", "text b", ""}, {"c", "text c", ""}}));

        world.prompter.shown.clear();
        QTest::keyClicks(&world.frame->View(), QStringLiteral("y"));
        world.Tree().setFocus();
        world.prompter.saveAnswer = SaveAnswer::Yes;
        QTest::keyClick(&world.Tree(), Qt::Key_Down);
        QCOMPARE(world.prompter.shown, std::vector<std::string>{"save:资料卡片内容已经改变，是否存盘？"});
        QCOMPARE(world.frame->View().Text(), std::string("text c"));
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"a", "text a", ""}, {"b", "ytext b", ""}, {"c", "text c", ""}}));
    }

    // Yes with a folder that cannot be written: the notice, and the user stays on the card with the text.
    void failedSaveOnAnyMove_keepsTheUserOnTheCardWithTheText() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}, {"b", "text b", ""}});
        world.Seed("Qulan.002", "d", {});
        world.Open(0, "c");
        world.Click(world.Card(0));
        QTest::keyClicks(&world.frame->View(), QStringLiteral("typed "));
        ::chmod((world.store.CategoryFolder() / "Qulan.001").c_str(), 0444);
        world.prompter.saveAnswer = SaveAnswer::Yes;
        const std::string typed = "typed text a";
        auto staysWithText = [&](const char* move) {
            QVERIFY2(world.Tree().currentIndex() == world.Card(0), move);
            QCOMPARE(world.frame->View().Text(), typed);
            QVERIFY(world.frame->View().Modified());
            QCOMPARE(world.store.Library(), 0);
            QCOMPARE(world.Categories().currentIndex(), 0);
        };
        world.Click(world.Card(1));
        staysWithText("click");
        world.Tree().setFocus();
        QTest::keyClick(&world.Tree(), Qt::Key_Down);
        staysWithText("arrow key");
        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(1);
        staysWithText("library tab");
        world.Categories().setCurrentIndex(1);
        emit world.Categories().activated(1);
        staysWithText("category list");
        QCOMPARE(world.prompter.notices.size(), std::size_t{4});
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"a", "text a", ""}, {"b", "text b", ""}}));

        ::chmod((world.store.CategoryFolder() / "Qulan.001").c_str(), 0644);
        world.Click(world.Card(1));
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"a", typed, ""}, {"b", "text b", ""}}));
    }

    // A damaged category leaves nothing open: no card is filed anywhere, the editor shows the empty summary
    // and takes no typing, and the notice comes once however often the list is read.
    void damagedCategory_opensNothingAndIsReportedOnce() {
        // Qulan.002 is cut by two bytes, so it cannot be read. Choosing it gives one notice, opens
        // nothing, clears the remembered category path, and leaves a read-only editor with an
        // empty summary. Reloading and choosing it again adds no second notice, and Qulan.001 is
        // not rewritten.
        World world;
        world.Seed("Qulan.001", "healthy", {{"a", "1", ""}});
        const std::string whole = test::CategoryBytes("cut", {{"a", "1", ""}, {"b", "2", ""}});
        test::WriteBytes(world.store.CategoryFolder() / "Qulan.002", whole.substr(0, whole.size() - 2));
        world.Open(0, "healthy");
        world.Categories().setCurrentIndex(1);
        emit world.Categories().activated(1);
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QVERIFY(!world.store.Open().IsOpen());
        QCOMPARE(world.store.Remembered(0).categoryPath, std::string());
        QVERIFY(world.frame->View().isReadOnly());
        QCOMPARE(world.frame->View().Text(), ToStoredText("当前类别为： \r\n资料卡片数：0 "));
        world.frame->Bar().ReloadLibrary();
        emit world.Categories().activated(1);
        QCOMPARE(world.prompter.notices.size(), std::size_t{1});
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("healthy", {{"a", "1", ""}}));
    }

    // Escape is pressed with focus on the tree, the list and the bar in turn; the bar and the tree
    // must both stay visible.
    void escapeInTheBar_closesNothing() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "1", ""}});
        world.Open(0, "c");
        for (QWidget* target : {static_cast<QWidget*>(&world.Tree()), static_cast<QWidget*>(&world.Categories()),
                                static_cast<QWidget*>(&world.frame->Bar())}) {
            target->setFocus();
            QTest::keyClick(target, Qt::Key_Escape);
        }
        QVERIFY(world.frame->Bar().isVisible());
        QVERIFY(world.Tree().isVisible());
    }

    // Cards of library 3 (the Quweb files) open read-only and carry a tooltip.
    void webLibrary_showsSitesReadOnly() {
        World world;
        world.Seed("Quweb.001", "sites", {{"site", "about", "http://a"}});
        world.Open(3, "sites");
        world.Click(world.Card(0));
        QVERIFY(world.frame->View().isReadOnly());
        QVERIFY(!world.frame->View().toolTip().isEmpty());
    }

    // Rename by double click is the menu's rename: its name check, and only the card that was clicked.
    void doubleClickRename_checksTheNameAndRenamesOneCard() {
        // AnswerNextName answers the next name question and sets answered. The first name,
        // "other", is taken, so the rename fails with one notice. The second renames only the card
        // at index 1, and card 0, also named "same", keeps its name.
        World world;
        world.Seed("Qulan.001", "c", {{"same", "first", ""}, {"same", "second", ""}, {"other", "3", ""}});
        world.Open(0, "c");
        bool answered = false;
        world.AnswerNextName(QStringLiteral("other"), answered);
        world.Click(world.Card(1));
        emit world.Tree().doubleClicked(world.Card(1));
        QVERIFY(answered);
        QCOMPARE(world.prompter.notices, std::vector<std::string>{"这个知识卡片已经存在，卡片名称修改失败！"});
        answered = false;
        world.AnswerNextName(QStringLiteral("renamed"), answered);
        world.Click(world.Card(1));
        emit world.Tree().doubleClicked(world.Card(1));
        QVERIFY(answered);
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"same", "first", ""}, {"renamed", "second", ""}, {"other", "3", ""}}));
        QCOMPARE(world.Card(0).data().toString(), QStringLiteral("same"));
        QCOMPARE(world.Card(1).data().toString(), QStringLiteral("renamed"));
    }

    // Select-all then typing replaces card a's text, and Yes on the move writes "new" into card a
    // before card b is shown.
    void yesToTheSaveQuestion_writesTheCardLeft() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}, {"b", "text b", ""}});
        world.Open(0, "c");
        world.Click(world.Card(0));
        world.frame->View().selectAll();
        QTest::keyClicks(&world.frame->View(), QStringLiteral("new"));
        world.prompter.saveAnswer = SaveAnswer::Yes;
        world.Click(world.Card(1));
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"a", "new", ""}, {"b", "text b", ""}}));
    }

    // Another writer (the tool, a file-sync tool) rewrote the category while a card was being edited: the save
    // keeps both sides, the tree shows the other side's cards afterwards, and the user hears of the card both
    // changed once.
    void saveAfterAnotherWriter_keepsBothSidesAndShowsTheirCards() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}, {"b", "text b", ""}});
        world.Open(0, "c");
        world.Click(world.Card(0));
        world.frame->View().selectAll();
        QTest::keyClicks(&world.frame->View(), QStringLiteral("mine"));
        // The other writer's version changes a to "theirs" and adds n. It is seeded under another
        // name and renamed over Qulan.001, so the category is replaced in one step.
        world.Seed("Qulan.002", "c", {{"a", "theirs", ""}, {"b", "text b", ""}, {"n", "new", ""}});
        std::filesystem::rename(world.store.CategoryFolder() / "Qulan.002", world.store.CategoryFolder() / "Qulan.001");

        // The save keeps "mine" in a and puts the other writer's a beside it, right after it,
        // under the suffixed name. The message bar's last line names that rename, while the
        // selection and the editor stay on a with "mine".
        world.frame->Command(CommandId::SaveCard)->trigger();
        const std::string beside = "a" + ToStoredText("（另一处的修改）");
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes(
                     "c", {{"a", "mine", ""}, {beside, "theirs", ""}, {"b", "text b", ""}, {"n", "new", ""}}));
        QTRY_COMPARE(world.CardCount(), 4);
        QVERIFY2(world.prompter.notices.empty(), "told in the message bar, never in a box");
        QVERIFY2(world.frame->Messages().Shown().endsWith(QStringLiteral("\n  a → a（另一处的修改）")),
                 qPrintable(world.frame->Messages().Shown()));
        QCOMPARE(world.Tree().currentIndex().data().toString(), QStringLiteral("a"));
        QCOMPARE(world.frame->View().toPlainText(), QStringLiteral("mine"));
    }

    // The tool adds and changes cards while the program runs: the watcher brings them into the tree within a
    // second, the selected card stays selected and shows its new text; a card with unsaved text keeps it, and
    // its cursor, while the list goes on following; a card the tool renames stays shown under its new name.
    void othersWrites_showWithinASecond_butNeverOverUnsavedText() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}, {"b", "text b", ""}});
        world.Open(0, "c");
        // The watcher follows the folder only while it exists; here it lives until the test ends.
        const DataFolderWatcher watcher(world.store);
        world.Click(world.Card(1));
        CardStore tool(world.home.Path());
        bool nameTaken = false;
        // AppendCard returns a false value on success, which QVERIFY(!...) checks; nameTaken is
        // its out flag for a name already in use.
        QVERIFY(!tool.AppendCard(world.store.CategoryFolder() / "Qulan.001", {"n", "new", ""}, nameTaken));
        QTRY_COMPARE_WITH_TIMEOUT(world.CardCount(), 3, 1500);
        QCOMPARE(world.Tree().currentIndex().data().toString(), QStringLiteral("b"));

        world.Seed("Qulan.009", "c", {{"a", "text a", ""}, {"b", "b changed", ""}, {"n", "new", ""}});
        std::filesystem::rename(world.store.CategoryFolder() / "Qulan.009", world.store.CategoryFolder() / "Qulan.001");
        QTRY_COMPARE_WITH_TIMEOUT(world.frame->View().toPlainText(), QStringLiteral("b changed"), 1500);

        // The "!" is typed at the start of the reloaded card and stays unsaved. The tool's next
        // append must bring in card m without replacing that text, moving the cursor from position
        // 1 or moving the selection off b.
        QTest::keyClicks(&world.frame->View(), QStringLiteral("!"));
        QVERIFY(!tool.AppendCard(world.store.CategoryFolder() / "Qulan.001", {"m", "more", ""}, nameTaken));
        QTRY_COMPARE_WITH_TIMEOUT(world.CardCount(), 4, 1500);
        QCOMPARE(world.frame->View().toPlainText(), QStringLiteral("!b changed"));
        QVERIFY(world.frame->View().Modified());
        QCOMPARE(world.frame->View().textCursor().position(), 1);
        QCOMPARE(world.Tree().currentIndex().data().toString(), QStringLiteral("b"));
        // "?" goes in at position 1, after "!", so the save writes "!?b changed" beside the tool's
        // cards n and m.
        QTest::keyClicks(&world.frame->View(), QStringLiteral("?"));
        world.frame->Command(CommandId::SaveCard)->trigger();
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes(
                     "c", {{"a", "text a", ""}, {"b", "!?b changed", ""}, {"n", "new", ""}, {"m", "more", ""}}));
        QVERIFY(world.prompter.notices.empty());

        // Renamed by the tool while shown: still shown, under its new name.
        CardTable renamed = world.store.Cards();
        // ReplaceFirstNamed changes only the first card named "b", and WriteCategoryFile writes
        // the table straight to the file, as a tool would. The tree must follow the card to "b2"
        // while the editor keeps the unsaved text.
        renamed.ReplaceFirstNamed("b", [](const CardRecord& card) { return CardRecord{"b2", card.content, ""}; });
        QVERIFY(!WriteCategoryFile(world.store.CategoryFolder() / "Qulan.001", "c", renamed));
        QTRY_COMPARE_WITH_TIMEOUT(world.Tree().currentIndex().data().toString(), QStringLiteral("b2"), 1500);
        QCOMPARE(world.frame->View().toPlainText(), QStringLiteral("!?b changed"));
    }

    // After a save, another writer's change to the category reloads the shown card: the cursor, the selection
    // and the scroll stay where they were, moving with the text when the card itself changed, so that what is
    // typed next never lands at the top.
    void othersWrites_keepTheCursorOfTheShownCard() {
        World world;
        // 200 copies of "line\n" make 1000 characters, so the selection from 1000 to 1003 covers
        // "end" at the bottom. The scroll value must be above 0 for the later scroll comparison to
        // mean anything.
        const QString lines = QStringLiteral("line\n").repeated(200);
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}, {"b", lines.toStdString() + "end", ""}});
        world.Open(0, "c");
        const DataFolderWatcher watcher(world.store);
        world.Click(world.Card(1));
        CQuilletView& editor = world.frame->View();
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(static_cast<int>(lines.size()));
        cursor.setPosition(static_cast<int>(lines.size()) + 3, QTextCursor::KeepAnchor);
        editor.setTextCursor(cursor);
        editor.ensureCursorVisible();
        const int scrolled = editor.verticalScrollBar()->value();
        QVERIFY(scrolled > 0);

        CardStore tool(world.home.Path());
        bool nameTaken = false;
        QVERIFY(!tool.AppendCard(world.store.CategoryFolder() / "Qulan.001", {"n", "new", ""}, nameTaken));
        QTRY_COMPARE_WITH_TIMEOUT(world.CardCount(), 3, 1500);
        // The append did not change card b, so the anchor, the position and the scroll must be
        // exactly as before.
        QCOMPARE(editor.textCursor().anchor(), static_cast<int>(lines.size()));
        QCOMPARE(editor.textCursor().position(), static_cast<int>(lines.size()) + 3);
        QCOMPARE(editor.verticalScrollBar()->value(), scrolled);

        world.Seed("Qulan.009", "c",
                   {{"a", "text a", ""}, {"b", "XX" + lines.toStdString() + "end", ""}, {"n", "new", ""}});
        std::filesystem::rename(world.store.CategoryFolder() / "Qulan.009", world.store.CategoryFolder() / "Qulan.001");
        QTRY_VERIFY_WITH_TIMEOUT(editor.toPlainText().startsWith(QStringLiteral("XX")), 1500);
        // Card b gained "XX" at its front, so the selection moves by 2 with its text and still
        // covers "end". Typing "!" replaces it, and the text ends in "line\n!".
        QCOMPARE(editor.textCursor().selectedText(), QStringLiteral("end"));
        QTest::keyClicks(&editor, QStringLiteral("!"));
        QVERIFY(editor.toPlainText().endsWith(QStringLiteral("line\n!")));
    }

    // Others changed the card on screen: the user is told, and where the text shown before went when a merge on
    // the other computer put it beside the card.
    void othersChangeOfTheShownCard_isToldWithWhereItsTextWent() {
        // beside is the name a merge elsewhere gives to the earlier text of q. The first case only
        // changes q; the second also adds beside with the shown text "mine", and the message must
        // then point to that card.
        const std::string beside = "q" + ToStoredText("（另一处的修改）");
        const struct {
            const char* what;
            std::vector<CardRecord> written;
            const char* told;
        } cases[] = {
            {"changed", {{"q", "theirs", ""}}, "刚在别处改过"},
            {"merged elsewhere",
             {{"q", "theirs", ""}, {beside, "mine", ""}},
             "这里原来的内容在旁边的“q（另一处的修改）”里"},
        };
        for (const auto& c : cases) {
            World world;
            world.Seed("Qulan.001", "c", {{"q", "mine", ""}});
            world.Open(0, "c");
            const DataFolderWatcher watcher(world.store);
            world.Click(world.Card(0));
            world.Seed("Qulan.009", "c", c.written);
            std::filesystem::rename(world.store.CategoryFolder() / "Qulan.009",
                                    world.store.CategoryFolder() / "Qulan.001");
            QTRY_COMPARE_WITH_TIMEOUT(world.frame->View().toPlainText(), QStringLiteral("theirs"), 1500);
            QVERIFY2(world.frame->Messages().Shown().contains(QString::fromUtf8(c.told)),
                     qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + world.frame->Messages().Shown()));
            // Only in the plain-change case does a second change follow: the message bar must show
            // the news without queueing another message, so Waiting() stays 0.
            if (c.written.size() == 1) {
                // Changed again the same way: still one message, not a pile.
                world.Seed("Qulan.009", "c", {{"q", "again", ""}});
                std::filesystem::rename(world.store.CategoryFolder() / "Qulan.009",
                                        world.store.CategoryFolder() / "Qulan.001");
                QTRY_COMPARE_WITH_TIMEOUT(world.frame->View().toPlainText(), QStringLiteral("again"), 1500);
                QCOMPARE(world.frame->Messages().Waiting(), 0);
            }
        }
    }

    // A file-sync tool leaves a conflict copy of the open category: it is never listed, its cards come into the
    // category, and the user is told once what was merged, in the message bar, while typing goes on into the
    // card; Escape closes the message, and a second one waits behind the first.
    void conflictCopy_isMergedIntoItsCategoryAndSaidOnce() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}});
        world.Open(0, "c");
        // Activating the window and focusing the editor lets the later key clicks reach the
        // editor, as a user's typing would.
        world.frame->activateWindow();
        world.Click(world.Card(0));
        world.frame->View().setFocus();
        const DataFolderWatcher watcher(world.store);
        // A copy named in the sync tool's conflict form beside Qulan.001: its new card n joins the
        // category, the list still has one entry, the message goes to the bar rather than the
        // prompter, and the copy file is removed.
        world.Seed("Qulan.sync-conflict-20261213-101010-ABCDEFG.001", "c", {{"a", "text a", ""}, {"n", "new", ""}});
        QTRY_COMPARE_WITH_TIMEOUT(world.CardCount(), 2, 1500);
        QCOMPARE(world.Categories().count(), 1);
        MessageBar& messages = world.frame->Messages();
        QTRY_VERIFY(messages.isVisible());
        QVERIFY(world.prompter.notices.empty());
        QVERIFY2(messages.Shown().contains(QStringLiteral("c（Qulan.001）：新加 1 张卡片")),
                 qPrintable(messages.Shown()));
        QVERIFY(
            !std::filesystem::exists(world.store.CategoryFolder() / "Qulan.sync-conflict-20261213-101010-ABCDEFG.001"));

        QTest::keyClicks(&world.frame->View(), QStringLiteral(" typed"));
        QVERIFY(world.frame->View().toPlainText().contains(QStringLiteral(" typed")));
        QVERIFY2(messages.isVisible(), "a typed space closes nothing");
        // A second copy arrives while the first message is still shown, so its message waits.
        // Escape shows it (two new cards) with nothing left waiting, and a second Escape hides the
        // bar.
        world.Seed("Qulan.sync-conflict-20261213-101010-BBBBBBB.001", "c", {{"m", "more", ""}, {"o", "", ""}});
        QTRY_COMPARE_WITH_TIMEOUT(messages.Waiting(), 1, 1500);
        QTest::keyClick(&world.frame->View(), Qt::Key_Escape);
        QVERIFY2(messages.Shown().contains(QStringLiteral("新加 2 张卡片")), qPrintable(messages.Shown()));
        QCOMPARE(messages.Waiting(), 0);
        QTest::keyClick(&world.frame->View(), Qt::Key_Escape);
        QVERIFY(!messages.isVisible());
    }

    // A sync tool's copy of a history file can arrive with no category changing: it is united all the same.
    void syncCopyOfAHistoryFile_isUnitedWithinASecond() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}});
        world.Open(0, "c");
        // One kept version of card a is written before the watcher starts; the test then waits for
        // the watcher's first look before placing the copy.
        const CardHistory history(world.store.CategoryFolder());
        CardVersion version;
        version.categoryName = "c";
        version.cardName = "a";
        version.card = {"a", "older", ""};
        QVERIFY(!history.Keep(version));
        const DataFolderWatcher watcher(world.store);
        QTest::qWait(300);  // its first look is done
        const std::filesystem::path file = history.Folder() / (HistoryKey(0, "c", "a") + ".qv");
        const std::filesystem::path copy =
            history.Folder() / (HistoryKey(0, "c", "a") + ".sync-conflict-20261214-101010-ABCDEFG.qv");
        std::filesystem::copy_file(file, history.Folder() / "incoming");
        std::filesystem::rename(history.Folder() / "incoming", copy);  // as a sync tool puts a file in place
        // The copy holds the same version as the file it copies, so once it is united no sync
        // copies remain and card a still has exactly one version.
        QTRY_VERIFY_WITH_TIMEOUT(history.SyncCopies().empty(), 1500);
        QCOMPARE(history.Versions(0, "c", "a", nullptr).size(), std::size_t{1});
    }

    // Thousands of copies at once (a sync that was apart for long): merged off the window's thread, every card
    // in, and one notice that fits on the screen.
    void manyConflictCopies_areMergedIntoOneShortNotice() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "text a", ""}});
        world.Seed("Qulan.002", "d", {{"x", "x", ""}});
        world.Open(0, "c");
        // 3000 copies of c, each adding its own card n0 to n2999, give 1 + 3000 cards. %07d pads
        // the number to seven digits, well inside the 64-byte buffer.
        constexpr int kCopies = 3000;
        for (int i = 0; i < kCopies; ++i) {
            char name[64];
            std::snprintf(name, sizeof name, "Qulan.sync-conflict-20261213-101010-%07d.001", i);
            world.Seed(name, "c", {{"a", "text a", ""}, {"n" + std::to_string(i), "new", ""}});
        }
        world.Seed("Qulan.sync-conflict-20261213-101010-ZZZZZZZ.002", "d", {{"y", "y", ""}});
        // The damaged copy is seeded and then overwritten with bytes that are not a category file,
        // so the notice must name it while the other copies still merge.
        world.Seed("Qulan.sync-conflict-20261213-101010-DAMAGED.002", "d", {});
        test::WriteBytes(world.store.CategoryFolder() / "Qulan.sync-conflict-20261213-101010-DAMAGED.002", "damaged");
        const DataFolderWatcher watcher(world.store);
        QTRY_VERIFY_WITH_TIMEOUT(world.frame->Messages().isVisible(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(world.CardCount(), kCopies + 1, 5000);
        const std::string notice = world.frame->Messages().Shown().toStdString();
        // The notice sums up the 3000 copies of c in one line and d's single copy in another,
        // names the damaged copy, and stays under 12 lines.
        QVERIFY2(notice.find("c（Qulan.001）：3000 个副本，新加 3000 张卡片") != std::string::npos, notice.c_str());
        QVERIFY2(notice.find("d（Qulan.002）：新加 1 张卡片") != std::string::npos, notice.c_str());
        QVERIFY2(notice.find("DAMAGED.002") != std::string::npos, notice.c_str());
        QVERIFY(std::count(notice.begin(), notice.end(), '\n') < 12);
    }

    // Delete on the root item asks the category question. After it, the file is gone and the list
    // and the tree are both empty.
    void deleteKeyOnTheLastCategory_leavesListAndTreeEmpty() {
        World world;
        world.Seed("Qulan.001", "only", {{"a", "1", ""}});
        world.Open(0, "only");
        world.Tree().setCurrentIndex(world.Root());
        QTest::keyClick(&world.Tree(), Qt::Key_Delete);
        QCOMPARE(world.prompter.shown,
                 std::vector<std::string>{"confirm:即将删除本类型和其中的所有卡片资料，继续吗？"});
        QVERIFY(!std::filesystem::exists(world.store.CategoryFolder() / "Qulan.001"));
        QCOMPARE(world.Categories().count(), 0);
        QCOMPARE(world.Tree().model()->rowCount(), 0);
    }

    // Deleting the last card selects the card above it (index 1, text "2"), and the file keeps a
    // and b.
    void deleteKeyOnACard_selectsTheCardAbove() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}});
        world.Open(0, "c");
        world.Tree().setCurrentIndex(world.Card(2));
        QTest::keyClick(&world.Tree(), Qt::Key_Delete);
        QCOMPARE(world.CardCount(), 2);
        QCOMPARE(world.Tree().currentIndex(), world.Card(1));
        QCOMPARE(world.frame->View().Text(), std::string("2"));
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"a", "1", ""}, {"b", "2", ""}}));
    }

    // A slip of the Delete key is taken back with Ctrl+Z where it happened: the card, then the category, come
    // back as they were and are shown again.
    void ctrlZInTheBar_undoesTheLastDeletion() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}});
        const std::string before = test::ReadBytes(world.store.CategoryFolder() / "Qulan.001");
        world.Open(0, "c");
        // Waiting for the window to be active lets the Ctrl+Z key clicks reach the tree as
        // shortcuts.
        QVERIFY(QTest::qWaitForWindowActive(world.frame.get()));
        QVERIFY(!world.frame->Command(CommandId::UndoDelete)->isEnabled());
        world.Tree().setFocus();
        world.Tree().setCurrentIndex(world.Card(1));
        QTest::keyClick(&world.Tree(), Qt::Key_Delete);
        QCOMPARE(world.CardCount(), 2);
        // UpdateCommands is called before the check so that the UndoDelete action's state reflects
        // the deletion just made.
        world.frame->UpdateCommands();
        QVERIFY(world.frame->Command(CommandId::UndoDelete)->isEnabled());
        QTest::keyClick(&world.Tree(), Qt::Key_Z, Qt::ControlModifier);
        // Undo restores the file byte for byte and puts the selection back on the deleted card's
        // position, card 1 with text "2".
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"), before);
        QCOMPARE(world.CardCount(), 3);
        QCOMPARE(world.Tree().currentIndex(), world.Card(1));
        QCOMPARE(world.frame->View().Text(), std::string("2"));

        world.Tree().setCurrentIndex(world.Root());
        QTest::keyClick(&world.Tree(), Qt::Key_Delete);
        QCOMPARE(world.Categories().count(), 0);
        QTest::keyClick(&world.Tree(), Qt::Key_Z, Qt::ControlModifier);
        // Undoing the category deletion brings back the same bytes, lists "c" again as the current
        // category and shows its three cards.
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"), before);
        QCOMPARE(world.Categories().currentText(), QStringLiteral("c"));
        QCOMPARE(world.CardCount(), 3);
    }

    void switchingLibraryAndCategory_loadsFromTheFiles() {
        World world;
        world.Seed("Qulan.001", "one", {{"a", "1", ""}});
        world.Seed("Qulan.002", "two", {{"b", "2", ""}, {"c", "3", ""}});
        world.Seed("Quweb.001", "sites", {{"site", "about", "http://a"}});
        // Library 3 has "sites" and card "site" remembered, so switching to its tab opens that
        // card. A web card shows its name, two spaces, the address in brackets, a blank line, then
        // its text.
        world.store.RememberCategory(3, "sites", world.store.CategoryFolder() / "Quweb.001");
        world.store.RememberCard(3, "site");
        world.Open(0, "one");
        world.Categories().setCurrentIndex(1);
        emit world.Categories().activated(1);
        QCOMPARE(world.CardCount(), 2);
        QCOMPARE(world.store.Remembered(0).categoryName, std::string("two"));
        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(3);
        QCOMPARE(world.store.Library(), 3);
        QCOMPARE(world.frame->View().Text(), std::string("site  [ http://a ]\r\n\r\nabout"));
    }

    // A category as big as users' biggest: the last card is selected, renamed and deleted like any other, and
    // the file holds exactly the cards that are left.
    void hundredThousandCards_lastCardIsSelectedRenamedAndDeleted() {
        // 100000 cards with non-ASCII names; the last one sits at index 99999.
        std::vector<CardRecord> cards;
        for (int i = 0; i < 100000; ++i) {
            cards.push_back({ToStoredText("卡片名称第" + std::to_string(i) + "号"), "text " + std::to_string(i), ""});
        }
        World world;
        world.Seed("Qulan.001", "big", cards);
        world.Open(0, "big");
        QCOMPARE(world.CardCount(), 100000);

        world.Click(world.Card(99999));
        QCOMPARE(world.Tree().currentIndex(), world.Card(99999));
        QCOMPARE(world.frame->View().Text(), std::string("text 99999"));

        bool answered = false;
        world.AnswerNextName(QStringLiteral("最后一张"), answered);
        emit world.Tree().doubleClicked(world.Card(99999));
        QVERIFY(answered);
        cards.back().name = ToStoredText("最后一张");
        // The renamed card is written at the same position, and the file equals every card with
        // only the last name changed.
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"), test::CategoryBytes("big", cards));
        QCOMPARE(world.Card(99999).data().toString(), QStringLiteral("最后一张"));

        // Focus stays on the tree after the rename, so Delete removes the last card and selects
        // index 99998. The file then holds exactly the 99999 cards left.
        QTest::keyClick(&world.Tree(), Qt::Key_Delete);
        cards.pop_back();
        QCOMPARE(world.CardCount(), 99999);
        QCOMPARE(world.Tree().currentIndex(), world.Card(99998));
        QCOMPARE(world.frame->View().Text(), std::string("text 99998"));
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"), test::CategoryBytes("big", cards));
    }

    // After a command that shows the category's summary, or a No to a destructive question, nothing a save does
    // can write that summary, or an emptied editor, into the card that was selected.
    void summaryOrNo_neverReachesTheCardThatWasSelected() {
        struct Case {
            const char* what;
            CommandId command;
            bool answer;
        };
        // Rename the category with a name answered, and the two delete-all commands answered No.
        const Case cases[] = {{"rename the category", CommandId::RenameCategory, true},
                              {"delete all cards, No", CommandId::DeleteAllCards, false},
                              {"delete all categories, No", CommandId::DeleteAllCategories, false}};
        for (const Case& c : cases) {
            World world;
            const std::vector<CardRecord> cards = {{"Vim", "dd", ""}, {"sed", "s///", ""}};
            world.Seed("Quuse.001", "editors", cards);
            world.Open(1, "editors");
            world.Click(world.Card(0));
            QCOMPARE(world.frame->View().Text(), std::string("dd"));
            world.prompter.confirmAnswer = c.answer;
            bool answered = false;
            if (c.command == CommandId::RenameCategory) {
                world.AnswerNextName(QStringLiteral("regex"), answered);
            }
            world.frame->Command(c.command)->trigger();
            const std::string name = c.command == CommandId::RenameCategory ? "regex" : "editors";
            // Whether the tree is still on card 0 decides the rest of the case. If it is, the
            // editor must still show the card's own text; if not, the root must be selected with a
            // read-only editor, so the summary cannot be edited.
            const bool card = world.Tree().currentIndex() == world.Card(0);
            if (card) {
                QVERIFY2(world.frame->View().Text() == "dd", c.what);
            } else {
                QVERIFY2(world.Tree().currentIndex() == world.Root(), c.what);
                QVERIFY2(world.frame->View().isReadOnly(), c.what);
            }
            // Typing and saving, then moving on with Yes.
            world.frame->View().setFocus();
            QTest::keyClicks(&world.frame->View(), QStringLiteral("XYZ"));
            QTest::keyClick(world.frame.get(), Qt::Key_S, Qt::ControlModifier);
            world.prompter.saveAnswer = SaveAnswer::Yes;
            world.Click(world.Card(1));
            // XYZ lands before "dd" only when the card stayed selected. Otherwise the file must
            // hold the original cards, and only the rename case changes the category name to
            // "regex".
            const std::vector<CardRecord> expected =
                card ? std::vector<CardRecord>{{"Vim", "XYZdd", ""}, cards[1]} : cards;
            QVERIFY2(test::ReadBytes(world.store.CategoryFolder() / "Quuse.001") == test::CategoryBytes(name, expected),
                     c.what);
        }
    }

    // F2 renames whatever the tree has selected: first the card, then the category root. The file
    // shows both new names.
    void f2_renamesTheSelectedCardOrCategory() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "1", ""}});
        world.Open(0, "c");
        world.Tree().setFocus();
        world.Tree().setCurrentIndex(world.Card(0));
        bool answered = false;
        world.AnswerNextName(QStringLiteral("renamed card"), answered);
        QTest::keyClick(&world.Tree(), Qt::Key_F2);
        QVERIFY(answered);
        world.Tree().setCurrentIndex(world.Root());
        answered = false;
        world.AnswerNextName(QStringLiteral("renamed category"), answered);
        QTest::keyClick(&world.Tree(), Qt::Key_F2);
        QVERIFY(answered);
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("renamed category", {{"renamed card", "1", ""}}));
    }

    // DeleteCard from the frame's Operations acts on the tree's current card, a, so b (text "2")
    // is shown afterwards.
    void operations_actOnTheRealPane() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "1", ""}, {"b", "2", ""}});
        world.Open(0, "c");
        world.Tree().setCurrentIndex(world.Card(0));
        world.frame->Operations().DeleteCard();
        QCOMPARE(world.CardCount(), 1);
        QCOMPARE(world.frame->View().Text(), std::string("2"));
    }
};

}  // namespace quillet

// QTEST_MAIN builds the application and runs each private slot as a test. The .moc include is
// needed for the Q_OBJECT class declared in this .cpp.
QTEST_MAIN(quillet::DataBarTest)
#include "data_bar_test.moc"
