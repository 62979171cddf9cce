/*
 * Qt Test cases for the card viewer window that InstallCardViewer attaches to the main frame. Each
 * case builds a ViewerWorld and opens a category, then installs the viewer and toggles it through
 * the frame's ViewCard command. The cases check several behaviours: placement against the
 * rectangle saved in settings.cardViewer, a text box that refuses typing and drops, following the
 * tree selection, search marks and library switches, and the shrink, close, action and copy
 * buttons.
 */
#include "reading/card_viewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QtTest>

#include "reading/card_viewer_control.h"
#include "shell/find_panel.h"
#include "store/card_text.h"
#include "store/codec.h"
#include "support/test_world.h"
#include "ui/screen_fit.h"
#include "ui/text_drag_edit.h"

namespace quillet {

class CardViewerTest final : public QObject {
    Q_OBJECT

private:
    // Seeds a category with two cards, the first holding a CRLF two-line text, and a sites
    // category whose one site has a javascript: address. That address is used to check that
    // visiting goes through the refusing open-address routine.
    struct ViewerWorld : World {
        ViewerWorld() {
            Seed("Qulan.001", ToStoredText("算法"),
                 {{ToStoredText("快速排序"), ToStoredText("分而治之\r\n第二行"), ""}, {"two", "second", ""}});
            Seed("Quweb.001", "sites", {{"s", "about", "javascript:alert(1)"}});
        }
        void OpenWithViewer(int library, const std::string& category) {
            // The viewer is installed after the category is opened, and control stays null until
            // this runs, so Viewer and Button need it first.
            Open(library, category);
            control = InstallCardViewer(*frame, store, settings);
        }
        void ViewCard() { frame->Command(CommandId::ViewCard)->trigger(); }
        CCardViewer& Viewer() { return *control->Viewer(); }
        QPushButton& Button(int id) { return *Control<QPushButton>(Viewer(), id); }
        // Drops everything from the first '(' on, so a caption such as "X(&A)" compares as "X".
        QString Caption(int id) { return Button(id).text().section(QLatin1Char('('), 0, 0); }
        QString ViewerText() { return Viewer().TextBox().Text(); }

        CardViewerControl* control = nullptr;
    };

    // A stored text as the text box shows it.
    static QString Shown(const std::string& stored) {
        // CRLF becomes LF because the text box holds line breaks as single newlines.
        return QString::fromStdString(ToUtf8(stored)).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // Converts the saved place to a QRect so it compares with widget geometry.
    static QRect Rect(const WindowPlace& place) { return {place.left, place.top, place.width, place.height}; }

private slots:
    void firstOpening_showsTheCardBesideTheMainWindow_AndRefusesTyping() {
        ViewerWorld world;
        world.OpenWithViewer(0, ToStoredText("算法"));
        world.frame->setGeometry(0, 0, 240, 400);
        world.frame->Bar().SelectCardItem(0);
        world.ViewCard();
        QVERIFY(world.control->IsOpen());
        QVERIFY(world.frame->Command(CommandId::ViewCard)->isChecked());
        // Never over the library tabs or the menus, which the first run's place (254, 0) covered.
        const QRect frame = world.frame->frameGeometry();
        // With no saved place, the default 546x432 size is placed beside the frame within the
        // frame's available screen area.
        QCOMPARE(world.Viewer().geometry(), PlaceBeside(frame, QSize(546, 432), AvailableAreaFor(frame)));
        auto* tabs = Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs);
        QVERIFY(!world.Viewer().geometry().intersects(QRect(tabs->mapToGlobal(QPoint()), tabs->size())));
        QVERIFY(!world.Viewer().geometry().intersects(
            QRect(world.frame->menuBar()->mapToGlobal(QPoint()), world.frame->menuBar()->size())));
        QVERIFY(world.Viewer().windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(world.Viewer().windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(world.ViewerText(), QStringLiteral("分而治之\n第二行"));
        QCOMPARE(world.Viewer().TextBox().tabStopDistance(), world.frame->View().tabStopDistance());
        QCOMPARE(world.Caption(res::kViewerAction), QStringLiteral("全选"));
        QVERIFY(!world.Button(res::kViewerCopy).isHidden());

        CTextDragEdit& box = world.Viewer().TextBox();
        box.setFocus();
        // Typing, Delete and Return must all leave the text unchanged.
        QTest::keyClicks(&box, QStringLiteral("xyz"));
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(box.Text(), QStringLiteral("分而治之\n第二行"));
        QTest::keyClick(&world.Viewer(), Qt::Key_Escape);
        QVERIFY2(world.control->IsOpen(), "Escape leaves it open");

        // F4 in the viewer closes it as the command does: its rectangle is not kept.
        world.Viewer().move(300, 300);
        // The wait ensures F4 is delivered to the viewer window rather than another window.
        world.Viewer().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&world.Viewer()));
        QTest::keyClick(&world.Viewer(), Qt::Key_F4);
        QVERIFY(!world.control->IsOpen());
        QVERIFY(!world.frame->Command(CommandId::ViewCard)->isChecked());
        // The settings still hold the default rectangle, not the moved one at (300, 300).
        QCOMPARE(Rect(world.settings.cardViewer), QRect(254, 0, 546, 432));
    }

    void viewer_followsTheSelection_andTheLibrary() {
        ViewerWorld world;
        world.OpenWithViewer(0, ToStoredText("算法"));
        world.frame->Bar().SelectCategoryNode();
        world.ViewCard();
        // The category node is selected, so the viewer shows the summary for the category's two
        // cards.
        QCOMPARE(world.ViewerText(), Shown(CategorySummary(0, ToStoredText("算法"), 2)));
        world.frame->Bar().SelectCardItem(1);
        QCOMPARE(world.ViewerText(), QStringLiteral("second"));

        // What entry mode's search field finds is marked here too, as the card changes and as the text does.
        world.frame->Finder().Field()->setText(QStringLiteral("治"));
        // setText does not emit textEdited, so the signal is emitted by hand to start the search.
        emit world.frame->Finder().Field()->textEdited(QStringLiteral("治"));
        // The search finishes asynchronously, hence the polling wait.
        QTRY_VERIFY(world.frame->Finder().Finder().Current().finished);
        world.frame->Bar().SelectCardItem(0);
        // Card 0 has one occurrence of the searched text, so exactly one mark is expected.
        QCOMPARE(world.Viewer().TextBox().extraSelections().size(), 1);
        QCOMPARE(world.Viewer().TextBox().extraSelections()[0].cursor.selectedText(), QStringLiteral("治"));
        world.frame->Finder().Field()->clear();
        // Removing the marks after clearing the field is also asynchronous.
        QTRY_VERIFY(world.Viewer().TextBox().extraSelections().isEmpty());

        // Off to the web library: the site's text, and the action button visits it.
        world.store.RememberCategory(3, "sites");
        world.store.RememberCard(3, "s");
        Control<QTabBar>(world.frame->Bar(), res::kDataBarTabs)->setCurrentIndex(3);
        QCOMPARE(world.Viewer().ViewerMode(), int{CCardViewer::kSite});
        QCOMPARE(world.Caption(res::kViewerAction), QStringLiteral("访问站点"));
        QVERIFY(world.Button(res::kViewerCopy).isHidden());
        world.frame->Bar().SelectCardItem(0);
        QCOMPARE(world.ViewerText(), Shown(SiteText({"s", "about", "javascript:alert(1)"})));
        // Cleared so that only the notice raised by the visit is counted.
        world.prompter.notices.clear();
        world.Button(res::kViewerAction).click();
        QVERIFY2(world.prompter.notices.size() == 1 &&
                     world.prompter.notices[0].find("javascript:alert(1)") != std::string::npos,
                 "the site's address went to the program's open-address routine, which refuses it");
    }

    void shrinkTwice_returnsAlongTheTopOfTheScreen() {
        ViewerWorld world;
        world.settings.cardViewer = {40, 60, 300, 200};
        world.OpenWithViewer(0, ToStoredText("算法"));
        world.ViewCard();
        // A saved rectangle that lies on screen is used unchanged.
        QCOMPARE(world.Viewer().geometry(), QRect(40, 60, 300, 200));
        world.Button(res::kViewerShrink).click();
        // The first shrink keeps the top-left corner and sets a 200x100 size.
        QCOMPARE(world.Viewer().geometry(), QRect(40, 60, 200, 100));
        QCOMPARE(world.Caption(res::kViewerShrink), QStringLiteral("窗口还原"));
        world.Button(res::kViewerShrink).click();
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        // The second click widens the window from x 254 to the right edge of the primary screen,
        // at the top with height 432.
        QCOMPARE(world.Viewer().geometry(), QRect(254, 0, screenWidth - 254, 432));
        QCOMPARE(world.Caption(res::kViewerShrink), QStringLiteral("窗口缩小"));
        // The text box must still fit inside the widened window.
        QVERIFY(world.Viewer().TextBox().geometry().right() < world.Viewer().width());
    }

    void closeButton_keepsTheRectangleForTheNextOpening() {
        ViewerWorld world;
        world.OpenWithViewer(0, ToStoredText("算法"));
        world.ViewCard();
        world.Viewer().setGeometry(100, 120, 400, 300);
        // Unlike F4, closing with the OK button saves the current rectangle, and the next opening
        // reuses it.
        world.Button(res::kIdOk).click();
        QVERIFY(!world.control->IsOpen());
        QVERIFY(!world.frame->Command(CommandId::ViewCard)->isChecked());
        QCOMPARE(Rect(world.settings.cardViewer), QRect(100, 120, 400, 300));
        world.ViewCard();
        QCOMPARE(world.Viewer().geometry(), QRect(100, 120, 400, 300));
    }

    void rectangleOffEveryScreen_comesBackOnScreen() {
        ViewerWorld world;
        // Far off any screen; the viewer must be moved into the available area with its size kept.
        world.settings.cardViewer = {5000, -3000, 546, 432};
        world.OpenWithViewer(0, ToStoredText("算法"));
        world.ViewCard();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(screen.contains(world.Viewer().geometry()));
        QCOMPARE(world.Viewer().size(), QSize(546, 432));
    }

    void textBox_takesNoDrops_andCopiesItsSelection() {
        ViewerWorld world;
        world.OpenWithViewer(0, ToStoredText("算法"));
        world.frame->Bar().SelectCardItem(1);
        world.ViewCard();
        CTextDragEdit& box = world.Viewer().TextBox();
        QMimeData dropped;
        dropped.setText(QStringLiteral("dropped"));
        // A text drag entering the viewport must not be accepted.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &dropped, Qt::LeftButton, {});
        QApplication::sendEvent(box.viewport(), &enter);
        QVERIFY(!enter.isAccepted());
        // In card mode the action button selects all the text. Copy then puts the selection on the
        // clipboard and leaves the text as it was.
        world.Button(res::kViewerAction).click();
        QCOMPARE(box.textCursor().selectedText(), QStringLiteral("second"));
        world.Button(res::kViewerCopy).click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("second"));
        QCOMPARE(box.Text(), QStringLiteral("second"));
    }
};

}  // namespace quillet

QTEST_MAIN(quillet::CardViewerTest)
#include "card_viewer_test.moc"
