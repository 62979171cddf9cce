/*
 * Drives SearchDialog through Qt's test helpers against folders seeded with category files. The
 * tests check its defaults, its captions and progress texts before, during and after a search, how
 * Enter and Escape act in each state, the hits it collects, and the notice for a damaged file.
 * Each test builds an Opened, which constructs the dialog over a TestFolder with a
 * ScriptedPrompter and shows it. Start clicks the kIdCancel button, which starts the search first
 * and exits later. Finished reads the progress group's title, so tests wait on it with
 * QTRY_VERIFY, which keeps the event loop turning until the title changes.
 */
#include "reading/search_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "res/resource_ids.h"
#include "store/codec.h"
#include "support/scripted_prompter.h"
#include "support/test_folder.h"
#include "ui/dialog_builder.h"

namespace quillet {

class SearchDialogTest final : public QObject {
    Q_OBJECT

private:
    // A dialog over a folder of its own, shown as the reading window would show it.
    struct Opened {
        // prompter is declared before dialog, so it is constructed first and is alive when the
        // constructor hands it to the dialog. The default text "same" is the search text, and it
        // matches the card names the tests seed.
        explicit Opened(const test::TestFolder& folder, const std::string& text = "same")
            : dialog(folder.Path(), text, prompter) {
            dialog.show();
        }
        QPushButton& Button(int id) { return *Control<QPushButton>(dialog, id); }
        // Caption keeps only the part before the first '(', so a caption of the form X(Y) compares
        // as X. A text with no '(' comes back whole.
        QString Caption(int id) { return Button(id).text().section(QLatin1Char('('), 0, 0); }
        QString Label(int id) { return Control<QLabel>(dialog, id)->text(); }
        QString GroupTitle() { return Control<QGroupBox>(dialog, res::kSearchProgressGroup)->title(); }
        void Start() { QTest::mouseClick(&Button(res::kIdCancel), Qt::LeftButton); }
        // Only the finished title counts; the ready title and any progress title read as not
        // finished.
        bool Finished() { return GroupTitle() == QStringLiteral("已经查找完毕"); }

        test::ScriptedPrompter prompter;
        SearchDialog dialog;
    };

    // The category name goes through ToStoredText before CategoryBytes builds the file bytes; the
    // card records are written as given.
    static void Seed(const test::TestFolder& folder, const char* file, const std::string& category,
                     const std::vector<CardRecord>& cards) {
        test::WriteBytes(folder / file, test::CategoryBytes(ToStoredText(category), cards));
    }

    // The four library check boxes, in library order 0 to 3, so tests can tick or untick them all
    // in one loop.
    static constexpr int kLibraryBoxes[] = {res::kSearchLibrary0, res::kSearchLibrary1, res::kSearchLibrary2,
                                            res::kSearchLibrary3};

private slots:
    // The first dialog changes the search mode and unticks library 2. The second dialog must still
    // open with search by name and all four libraries ticked, so no choice carries over from one
    // opening to the next.
    void everyOpening_startsByNameInAllLibraries_andEscapeSearchesNothing() {
        test::TestFolder folder;
        Seed(folder, "Qulan.001", "甲", {{"same", "", ""}});
        {
            Opened first(folder);
            Control<QRadioButton>(first.dialog, res::kSearchByBoth)->setChecked(true);
            Control<QCheckBox>(first.dialog, res::kSearchLibrary2)->setChecked(false);
            first.Start();
            QTRY_VERIFY(first.Finished());
            // After the search, the same button exits: the result is Rejected, yet Searched() is
            // true, because the dialog records that it searched apart from its result code.
            QTest::mouseClick(&first.Button(res::kIdCancel), Qt::LeftButton);
            QCOMPARE(first.dialog.result(), int(QDialog::Rejected));
            QVERIFY(first.dialog.Searched());
        }
        Opened again(folder);
        QVERIFY(Control<QRadioButton>(again.dialog, res::kSearchByName)->isChecked());
        for (const int id : kLibraryBoxes) {
            QVERIFY(Control<QCheckBox>(again.dialog, id)->isChecked());
        }
        // A new dialog is ready, whatever the last one showed, and stays so until started.
        QTest::qWait(SearchDialog::kProgressInterval + 100);
        // The wait was longer than kProgressInterval, so a progress update, if one were running,
        // would have had time to overwrite these texts.
        QCOMPARE(again.GroupTitle(), QStringLiteral("按开始按钮进行搜索"));
        QCOMPARE(again.Label(res::kSearchStatus), QStringLiteral("准备查找"));
        QCOMPARE(again.Label(res::kSearchFoundCount), QStringLiteral("0"));
        // kSearchCancel is visible only before the start; startToFinish shows it hidden once the
        // search runs.
        QVERIFY(again.Button(res::kSearchCancel).isVisible());

        // Escape before any start closes the dialog as Rejected, with no search and no hits.
        QTest::keyClick(&again.dialog, Qt::Key_Escape);
        QVERIFY(!again.dialog.isVisible());
        QCOMPARE(again.dialog.result(), int(QDialog::Rejected));
        QVERIFY(!again.dialog.Searched());
        QVERIFY(again.dialog.Outcome().hits.empty());
    }

    // Both files are searched. "same" and "same too" in 乙 match, as does "same" in 甲, but "other"
    // does not, so 3 are found. The status names the last category searched and its own count of
    // 2.
    void startToFinish_showsTheStatesAndTexts() {
        test::TestFolder folder;
        Seed(folder, "Qulan.001", "甲", {{"same", "", ""}, {"other", "", ""}});
        Seed(folder, "Quuse.001", "乙", {{"same", "", ""}, {"same too", "", ""}});
        Opened opened(folder);
        QCOMPARE(opened.Caption(res::kIdCancel), QStringLiteral("开始"));
        QCOMPARE(opened.Caption(res::kSearchCancel), QStringLiteral("取消"));

        opened.Start();
        // Once started, the separate cancel button hides and kIdCancel takes the exit caption.
        QVERIFY(!opened.Button(res::kSearchCancel).isVisible());
        QCOMPARE(opened.Caption(res::kIdCancel), QStringLiteral("退出"));
        QTRY_VERIFY(opened.Finished());
        QVERIFY(opened.Button(res::kIdCancel).isEnabled());
        QCOMPARE(opened.Label(res::kSearchFoundCount), QStringLiteral("3"));
        QCOMPARE(opened.Label(res::kSearchStatus), QStringLiteral("当前类型：乙\n已经找出：2 个资料卡片"));

        QTest::mouseClick(&opened.Button(res::kIdCancel), Qt::LeftButton);
        QVERIFY(!opened.dialog.isVisible());
        const SearchOutcome& outcome = opened.dialog.Outcome();
        // hits keep file order and card order: Qulan.001's hit first, then 乙's two, so index 2 is
        // "same too".
        QCOMPARE(outcome.hits.size(), std::size_t(3));
        QCOMPARE(outcome.hits[2].card.name, std::string("same too"));
        QVERIFY(!outcome.stopped);
        QVERIFY(opened.prompter.notices.empty());
    }

    // With every library unticked, the search must still reach the finished state, with a count of
    // 0 and no hits.
    void noLibraryTicked_findsNothingAndFinishes() {
        test::TestFolder folder;
        Seed(folder, "Qulan.001", "甲", {{"same", "", ""}});
        Opened opened(folder);
        for (const int id : kLibraryBoxes) {
            Control<QCheckBox>(opened.dialog, id)->setChecked(false);
        }
        opened.Start();
        QTRY_VERIFY(opened.Finished());
        QCOMPARE(opened.Label(res::kSearchFoundCount), QStringLiteral("0"));
        QVERIFY(opened.dialog.Outcome().hits.empty());
    }

    // Enter before the start starts the search and leaves the dialog open; Enter after it finishes
    // closes the dialog.
    void enterBeforeTheStart_startsTheSearch() {
        test::TestFolder folder;
        Seed(folder, "Qulan.001", "甲", {{"same", "", ""}});
        Opened opened(folder);
        QTest::keyClick(&opened.dialog, Qt::Key_Return);
        QVERIFY(opened.dialog.isVisible());
        QTRY_VERIFY(opened.Finished());
        QVERIFY(opened.dialog.Searched());
        QCOMPARE(opened.dialog.Outcome().hits.size(), std::size_t{1});
        QTest::keyClick(&opened.dialog, Qt::Key_Return);
        QVERIFY(!opened.dialog.isVisible());
    }

    void enterWhileSearching_stopsAndJoinsWithTheResultsSoFar() {
        test::TestFolder folder;
        // Enough files that the search is still at its beginning when Enter comes.
        const std::vector<CardRecord> cards(50, CardRecord{"same", "", ""});
        // 400 files of 50 matching cards each give 20000 possible hits. The names Qulan.001 to
        // Qulan.400 are 9 characters plus the terminator, within the 16-byte buffer.
        for (int n = 1; n <= 400; ++n) {
            char file[16];
            std::snprintf(file, sizeof file, "Qulan.%03d", n);
            Seed(folder, file, "类", cards);
        }
        Opened opened(folder);
        opened.Start();
        QTest::keyClick(&opened.dialog, Qt::Key_Return);
        QVERIFY(!opened.dialog.isVisible());
        QCOMPARE(opened.dialog.result(), int(QDialog::Accepted));
        const SearchOutcome& outcome = opened.dialog.Outcome();
        QVERIFY(outcome.stopped);
        // Fewer than 20000 hits shows the search was cut short; the dialog still closes as
        // Accepted and sets stopped.
        QVERIFY(outcome.hits.size() < 400u * 50u);
        for (const SearchHit& hit : outcome.hits) {
            QCOMPARE(hit.card.name, std::string("same"));
        }
    }

    // The second file loses its last byte, so it cannot be read whole. The search still counts the
    // one hit from Qulan.001, and the prompter gets exactly one notice, naming Qulan.002.
    void damagedFile_isNamedWhenTheSearchEnds() {
        test::TestFolder folder;
        Seed(folder, "Qulan.001", "甲", {{"same", "", ""}});
        std::string cut = test::CategoryBytes("cut", {{"same", "", ""}});
        cut.pop_back();
        test::WriteBytes(folder / "Qulan.002", cut);
        Opened opened(folder);
        opened.Start();
        QTRY_VERIFY(opened.Finished());
        QCOMPARE(opened.Label(res::kSearchFoundCount), QStringLiteral("1"));
        QCOMPARE(opened.prompter.notices.size(), std::size_t(1));
        QVERIFY(opened.prompter.notices[0].find("Qulan.002") != std::string::npos);
    }

    void closedWhileSearching_leavesNoThreadBehind() {
        test::TestFolder folder;
        Seed(folder, "Qulan.001", "甲", {{"same", "", ""}});
        // Held in a unique_ptr so the dialog can be destroyed at a chosen moment while its search
        // is still running.
        auto opened = std::make_unique<Opened>(folder);
        opened->Start();
        opened.reset();  // the destructor stops and joins; a thread left running would be a crash or a race
    }
};

}  // namespace quillet

// QTEST_MAIN builds the application and runs each private slot as a test. The .moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(quillet::SearchDialogTest)
#include "search_dialog_test.moc"
