#include "shell/find_panel.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "shell/card_finder.h"
#include "shell/find_result_delegate.h"
#include "shell/match_highlight.h"
#include "store/codec.h"
#include "support/test_world.h"

namespace quillet {
namespace {

CardRecord Stored(const std::string& name, const std::string& content) {
    return {ToStoredText(name), ToStoredText(content), ""};
}

// The names found for the finder's current text, once its search is complete.
QStringList FoundNames(const CardFinder& finder) {
    QStringList names;
    for (const auto* kind : {&finder.Current().names, &finder.Current().others}) {
        for (const QuickHit& hit : *kind) {
            names << QString::fromStdString(ToUtf8(hit.name));
        }
    }
    return names;
}

// Typed as an input method commits Chinese: character by character.
void Type(QLineEdit* field, const QString& text) {
    for (const QChar character : text) {
        QInputMethodEvent commit;
        commit.setCommitString(character);
        QApplication::sendEvent(field, &commit);
    }
}

bool Finished(const CardFinder& finder, const QString& typed) {
    return finder.Current().finished && finder.Current().typed == typed;
}

}  // namespace

class FindPanelTest final : public QObject {
    Q_OBJECT

private slots:
    // A short name is drawn whole in bold, whatever its width's fraction of a pixel; a long one is cut.
    void foundName_isWholeWhenItFits() {
        QFont bold = QApplication::font();
        bold.setBold(true);
        const QFontMetricsF metrics(bold);
        const QFontMetrics whole(bold);
        for (const QString& name : {QStringLiteral("Emacs"), QStringLiteral("卡1"), QStringLiteral("Linux 命令"),
                                    QStringLiteral("i"), QStringLiteral("WWWWW")}) {
            const int width = FoundNameWidth(metrics, name, 600);
            QCOMPARE(whole.elidedText(name, Qt::ElideRight, width), name);
        }
        const QString longName(200, QLatin1Char('x'));
        QVERIFY(
            whole.elidedText(longName, Qt::ElideRight, FoundNameWidth(metrics, longName, 600)).endsWith(QChar(0x2026)));
    }

    void marks_coverEachMatchInScreenUnits() {
        const struct {
            const char* what;
            QString text, typed;
            std::vector<std::pair<int, int>> marks;
        } cases[] = {
            {"Chinese", QStringLiteral("快速排序，再排序"), QStringLiteral("排序"), {{2, 2}, {6, 2}}},
            {"mixed, either case",
             QStringLiteral("Qt 的 qt 信号"),
             QStringLiteral("qt 信号"),
             {{0, 2}, {5, 2}, {8, 2}}},
            {"a character outside the BMP counts two units",
             QStringLiteral("𠀀数据"),
             QStringLiteral("数据"),
             {{2, 2}}},
            {"a capital asks for that case", QStringLiteral("Qt qt"), QStringLiteral("Qt"), {{0, 2}}},
        };
        for (const auto& c : cases) {
            const QuickQuery query = ParseQuickQuery(c.typed.toStdString());
            const TextMatcher matcher(query.request.text, query.request.ignoreCase, query.request.allWords);
            QVERIFY2(ScreenMatchRanges(c.text, matcher) == c.marks, c.what);
        }
    }

    // Typing finds across libraries, Enter opens the card in its library and category with its matches marked,
    // F3 and Shift+F3 walk the matches and on into the next card found.
    void typing_opensTheCardAndWalksItsMatches() {
        World world;
        world.Seed("Qulan.001", ToStoredText("算法"), {Stored("快速排序", "排序一：分治\r\n排序二：基准")});
        world.Seed("Quown.001", ToStoredText("日记"), {Stored("散步", "无关"), Stored("整理", "今天排序了书架")});
        world.Seed("Quown.002", ToStoredText("空"), {Stored("别的", "没有")});
        world.Open(0, ToStoredText("算法"));
        QVERIFY(QTest::qWaitForWindowActive(world.frame.get()));
        FindPanel& panel = world.frame->Finder();
        world.frame->Command(CommandId::FindCards)->trigger();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(panel.Field()));
        for (const QToolButton* button : panel.Field()->findChildren<QToolButton*>()) {
            QVERIFY2(!button->accessibleName().isEmpty(), "the clear button is named for screen readers");
        }
        QCOMPARE(world.frame->ToolBar().windowTitle(), QStringLiteral("工具栏"));
        for (const QToolButton* button : world.frame->ToolBar().findChildren<QToolButton*>()) {
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
        }
        Type(panel.Field(), QStringLiteral("排序"));
        QTRY_VERIFY(Finished(panel.Finder(), QStringLiteral("排序")));
        QCOMPARE(FoundNames(panel.Finder()), (QStringList{QStringLiteral("快速排序"), QStringLiteral("整理")}));
        QVERIFY(panel.isVisible());
        QCOMPARE(panel.List()->model()->rowCount(), 2);

        QTest::keyClick(panel.Field(), Qt::Key_Down);
        world.frame->Command(CommandId::FindNext)->trigger();  // as Enter does, while the results are shown
        QVERIFY(!panel.isVisible());
        QCOMPARE(world.store.Library(), 2);
        QCOMPARE(world.frame->View().toPlainText(), QStringLiteral("今天排序了书架"));
        QCOMPARE(world.frame->View().extraSelections().size(), 1);
        QCOMPARE(world.frame->View().textCursor().selectedText(), QStringLiteral("排序"));
        QCOMPARE(world.frame->View().textCursor().selectionStart(), 2);

        // Back to the first card found: its last match, then its first; the way forward again.
        world.frame->Command(CommandId::FindPrevious)->trigger();
        QCOMPARE(world.store.Library(), 0);
        QCOMPARE(world.frame->View().extraSelections().size(), 2);
        QCOMPARE(world.frame->View().textCursor().selectionStart(), 7);
        world.frame->Command(CommandId::FindPrevious)->trigger();
        QCOMPARE(world.frame->View().textCursor().selectionStart(), 0);
        world.frame->Command(CommandId::FindNext)->trigger();
        QCOMPARE(world.frame->View().textCursor().selectionStart(), 7);
        world.frame->Command(CommandId::FindNext)->trigger();
        QCOMPARE(world.store.Library(), 2);

        // Escape goes back to where the keys were; clearing the text takes the marks away.
        world.Tree().setFocus();
        world.frame->Command(CommandId::FindCards)->trigger();
        QTest::keyClick(panel.Field(), Qt::Key_Escape);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&world.Tree()));
        panel.Field()->clear();
        QVERIFY(world.frame->View().extraSelections().isEmpty());
    }

    // A changed card is asked about before a found card replaces it, as any move asks; Yes keeps the text.
    void changedCard_isAskedAboutBeforeTheFoundCardOpens() {
        World world;
        world.Seed("Qulan.001", "c", {{"a", "x", ""}, {"b", "needle", ""}});
        world.Open(0, "c");
        world.Click(world.Card(0));
        world.frame->View().selectAll();
        world.frame->View().insertPlainText(QStringLiteral("typed"));
        world.prompter.saveAnswers = {SaveAnswer::Yes};
        world.frame->Command(CommandId::FindCards)->trigger();
        QTest::keyClicks(world.frame->Finder().Field(), QStringLiteral("needle"));
        QTRY_VERIFY(Finished(world.frame->Finder().Finder(), QStringLiteral("needle")));
        QTest::keyClick(world.frame->Finder().Field(), Qt::Key_Return);
        QCOMPARE(world.prompter.shown.size(), 1u);
        QVERIFY(world.prompter.shown[0].starts_with("save:"));
        QCOMPARE(world.frame->View().toPlainText(), QStringLiteral("needle"));
        QCOMPARE(test::ReadBytes(world.store.CategoryFolder() / "Qulan.001"),
                 test::CategoryBytes("c", {{"a", "typed", ""}, {"b", "needle", ""}}));
    }

    // The finder always searches the files as they are: cards added, changed, renamed or deleted since the
    // last search are found as they are now; a damaged file is named once.
    void finder_followsTheFilesAndNamesADamagedFileOnce() {
        test::TestFolder home;
        const std::filesystem::path folder = home.Path();
        CardFinder finder(folder);
        const auto write = [&](const std::vector<CardRecord>& cards) {
            test::WriteBytes(folder / "Qulan.001", test::CategoryBytes("c", cards));
        };
        const auto find = [&](const QString& typed) {
            // The same text again: its new results start with a reset.
            QSignalSpy changes(&finder, &CardFinder::resultsChanged);
            finder.Find(typed);
            const auto renewed = [&] {
                return std::ranges::any_of(changes, [](const QList<QVariant>& change) { return change[0].toBool(); });
            };
            return QTest::qWaitFor([&] { return renewed() && Finished(finder, typed); }) ? FoundNames(finder)
                                                                                         : QStringList{};
        };
        std::string damaged = test::CategoryBytes("d", {{"qt one", "", ""}, {"qt two", "", ""}});
        test::WriteBytes(folder / "Qulan.002", damaged.substr(0, damaged.size() - 2));
        const struct {
            const char* what;
            std::vector<CardRecord> cards;
            QStringList found;
        } steps[] = {
            {"first", {{"qt a", "", ""}, {"b", "uses Qt", ""}}, {QStringLiteral("qt a"), QStringLiteral("b")}},
            {"added",
             {{"qt a", "", ""}, {"b", "uses Qt", ""}, {"qt c", "", ""}},
             {QStringLiteral("qt a"), QStringLiteral("qt c"), QStringLiteral("b")}},
            {"changed",
             {{"qt a", "", ""}, {"b", "no more", ""}, {"qt c", "", ""}},
             {QStringLiteral("qt a"), QStringLiteral("qt c")}},
            {"renamed",
             {{"QT A", "", ""}, {"b", "no more", ""}, {"qt c", "", ""}},
             {QStringLiteral("QT A"), QStringLiteral("qt c")}},
            {"deleted", {{"b", "no more", ""}, {"qt c", "", ""}}, {QStringLiteral("qt c")}},
        };
        for (const auto& step : steps) {
            write(step.cards);
            QCOMPARE(find(QStringLiteral("qt")), step.found);
            QVERIFY2(finder.Current().unreadable.size() == 1, step.what);
        }
        QCOMPARE(find(QStringLiteral("QT")), QStringList{});  // a capital: that case only
    }

    // A keystroke stops the search still running: its results never show after the new text's.
    void newText_stopsTheRunningSearch() {
        test::TestFolder home;
        std::vector<CardRecord> cards(2000, CardRecord{"aaaa", std::string(200, 'a'), ""});
        for (int file = 1; file <= 150; ++file) {
            char name[16];
            std::snprintf(name, sizeof name, "Qulan.%03d", file);
            test::WriteBytes(home.Path() / name, test::CategoryBytes("c", cards));
        }
        CardFinder finder(home.Path());
        QStringList finishedTexts;
        connect(&finder, &CardFinder::resultsChanged, this, [&] {
            if (finder.Current().finished) {
                finishedTexts << finder.Current().typed;
            }
        });
        finder.Find(QStringLiteral("a"));
        finder.Find(QStringLiteral("zzz"));
        QTRY_VERIFY(Finished(finder, QStringLiteral("zzz")));
        QTest::qWait(50);
        QCOMPARE(finishedTexts, QStringList{QStringLiteral("zzz")});
        QCOMPARE(finder.Current().found, 0u);
        // And a frequent text keeps only what is shown, counting the rest.
        finder.Find(QStringLiteral("a"));
        QTRY_VERIFY_WITH_TIMEOUT(Finished(finder, QStringLiteral("a")), 20000);
        QCOMPARE(finder.Current().found, 300000u);
        QCOMPARE(finder.Current().names.size(), CardFinder::kMostKept);
        QVERIFY(finder.Current().others.empty());
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::FindPanelTest)
#include "find_panel_test.moc"
