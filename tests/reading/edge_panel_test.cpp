/*
 * Exercises the edge-docked panel. Each case starts from a 200 by 300 body docked tucked at the
 * top-left of the primary screen's available area. It then drives the panel through CheckCursor
 * with global points, an enter event, clicks on the tab's button, an open child dialog, and
 * BeginDrag/DragTo/EndDrag. After each step it checks IsTucked, IsPinned, the geometry, the mask
 * and the tab rectangle. Calling CheckCursor directly means the result does not depend on where
 * the real mouse is.
 */
#include "reading/edge_panel.h"

#include <QApplication>
#include <QDialog>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace quillet {

class EdgePanelTest final : public QObject {
    Q_OBJECT

private:
    // Fixture every case starts from: the body is sized and the title set before docking at the
    // top with offset 0, then the panel is shown. The area keeps the screen rectangle that was
    // used, so later steps can aim points and geometry at it.
    struct Panel {
        Panel() {
            panel.Body().resize(200, 300);
            panel.SetTitle(QStringLiteral("青榆资料夹－阅读模式 "));
            area = QGuiApplication::primaryScreen()->availableGeometry();
            panel.DockAt(Edge::Top, 0, area, true);
            panel.show();
        }
        // A global point 3 pixels in from the tab's top-left corner. The cases treat it as on the
        // tab but off the tab's button.
        QPoint TabPoint() { return panel.mapToGlobal(panel.TabRect().topLeft() + QPoint(3, 3)); }
        // The area's centre moved down by a third of its height, a point the cases use as away
        // from the panel wherever it is docked.
        QPoint FarAway() { return area.center() + QPoint(0, area.height() / 3); }

        EdgePanel panel;
        QRect area;
    };

private slots:
    void startsTucked_comesOutAtTheTabAndHidesAgainElsewhere() {
        Panel p;
        const int tab = p.panel.TabRect().width();
        // Tucked at the top, only the tab is on screen: tab width by kTabThickness, at the area's
        // top-left corner.
        QCOMPARE(p.panel.geometry(), QRect(p.area.left(), p.area.top(), tab, kTabThickness));
        QVERIFY(!p.panel.Body().isVisible());

        // A point on the tab brings the panel out at once. It becomes the body plus the tab
        // beneath it: 200 wide and 300 + kTabThickness tall.
        p.panel.CheckCursor(p.TabPoint());
        QVERIFY(!p.panel.IsTucked());
        QCOMPARE(p.panel.geometry(), QRect(p.area.left(), p.area.top(), 200, 300 + kTabThickness));
        QVERIFY(p.panel.Body().isVisible());
        // The outline is the body and the tab below it, nothing beside the tab.
        QVERIFY(p.panel.mask().contains(QPoint(199, 299)));
        QVERIFY(p.panel.mask().contains(QPoint(1, 310)));
        QVERIFY(!p.panel.mask().contains(QPoint(199, 310)));

        // Point 100,150 is inside the 200 by 300 body. It is mapped to global because CheckCursor
        // takes screen points.
        p.panel.CheckCursor(p.panel.mapToGlobal(QPoint(100, 150)));
        QVERIFY2(!p.panel.IsTucked(), "the mouse over the body keeps it out");
        p.panel.CheckCursor(p.FarAway());
        QVERIFY(p.panel.IsTucked());
    }

    // Docked at the bottom, a body that grows afterwards (its lists laid out again, say) still leaves the tab on
    // the screen's edge and comes out flush with it: the place is the edge and the offset, not a corner reckoned
    // with the old size. The cursor entering the tab brings it out without waiting for the timer.
    void bottomEdge_staysFlushWhenTheBodyGrows_andEnteringTheTabBringsItOut() {
        Panel p;
        // Offset 40 along the bottom edge. The body is resized and the title reset after docking,
        // so the checks below see whether the panel follows a size change.
        p.panel.DockAt(Edge::Bottom, 40, p.area, true);
        p.panel.Body().resize(200, 360);
        p.panel.SetTitle(QStringLiteral("青榆资料夹－阅读模式"));
        QCOMPARE(p.panel.geometry().bottom(), p.area.bottom());
        QCOMPARE(p.panel.geometry().left(), p.area.left() + 40);
        // Local, scene and global positions of the enter event, all at 3,3 inside the tab.
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), p.panel.mapToGlobal(QPointF(3, 3)));
        QApplication::sendEvent(&p.panel, &enter);
        QVERIFY(!p.panel.IsTucked());
        // QRect's bottom is top + height - 1. A panel 360 + kTabThickness tall that ends on
        // area.bottom() therefore starts at area.bottom() - 360 - kTabThickness + 1.
        QCOMPARE(p.panel.geometry(),
                 QRect(p.area.left() + 40, p.area.bottom() - 360 - kTabThickness + 1, 200, 360 + kTabThickness));
    }

    void tabButton_pinsItOpenUntilPressedAgain_andTheButtonAloneChangesNothing() {
        Panel p;
        p.panel.CheckCursor(p.panel.mapToGlobal(p.panel.TabButtonRect().center()));
        QVERIFY2(p.panel.IsTucked(), "the tab's button is left alone, so that it can be pressed");

        // Brought out through the tab first, then pinned by a click on the button. It stays out
        // far away until a second click unpins it, after which the next check tucks it.
        p.panel.CheckCursor(p.TabPoint());
        QTest::mouseClick(&p.panel, Qt::LeftButton, {}, p.panel.TabButtonRect().center());
        QVERIFY(p.panel.IsPinned());
        p.panel.CheckCursor(p.FarAway());
        QVERIFY(!p.panel.IsTucked());
        QTest::mouseClick(&p.panel, Qt::LeftButton, {}, p.panel.TabButtonRect().center());
        p.panel.CheckCursor(p.FarAway());
        QVERIFY(p.panel.IsTucked());
    }

    void openDialog_keepsItOut() {
        Panel p;
        p.panel.CheckCursor(p.TabPoint());
        // A dialog parented to the panel and opened window-modal with open() keeps the panel out
        // while it is open. After close() the same far point tucks it.
        QDialog question(&p.panel);
        question.open();
        p.panel.CheckCursor(p.FarAway());
        QVERIFY(!p.panel.IsTucked());
        question.close();
        p.panel.CheckCursor(p.FarAway());
        QVERIFY(p.panel.IsTucked());
    }

    void drag_movesItToTheLeftEdgeWithTheTabOnItsRight() {
        Panel p;
        p.panel.CheckCursor(p.TabPoint());
        // The spy is made after the panel is out, so it counts only edge changes caused by the
        // drag: exactly one.
        QSignalSpy edges(&p.panel, &EdgePanel::edgeChanged);
        const QPoint start = p.TabPoint();
        p.panel.BeginDrag(start);
        QVERIFY(p.panel.Dragging());
        // Dropping 10 pixels in from the area's left edge at mid height moves the panel to the
        // left edge.
        p.panel.DragTo(QPoint(p.area.left() + 10, p.area.center().y()));
        QCOMPARE(p.panel.CurrentEdge(), Edge::Left);
        QCOMPARE(edges.count(), 1);
        QCOMPARE(p.panel.geometry().left(), p.area.left());
        // Docked left, the panel is body width plus kTabThickness wide and body height tall. The
        // tab is a column at x 200, to the right of the body.
        QCOMPARE(p.panel.geometry().size(), QSize(200 + kTabThickness, 300));
        QCOMPARE(p.panel.TabRect(), QRect(200, 0, kTabThickness, p.panel.TabRect().height()));
        p.panel.CheckCursor(p.FarAway());
        QVERIFY2(!p.panel.IsTucked(), "never hidden in the middle of a drag");
        p.panel.EndDrag();
        p.panel.CheckCursor(p.FarAway());
        QVERIFY(p.panel.IsTucked());
        // Tucked on the left, only the tab column shows. It sits at the area's left edge, at the
        // top given by the docked geometry.
        QCOMPARE(p.panel.geometry(),
                 QRect(p.area.left(), p.panel.DockedGeometry().top(), kTabThickness, p.panel.TabRect().height()));
    }
};

}  // namespace quillet

// Creates the application and runs every private slot of the class as a test case.
QTEST_MAIN(quillet::EdgePanelTest)
#include "edge_panel_test.moc"
