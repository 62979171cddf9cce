/*
 * Docks a frameless, always-on-top tool window to a screen edge, either out with its body and tab
 * or tucked down to the tab alone. Its place is kept as an edge, a screen area and an offset along
 * that edge. Apply turns these, through the PanelShape computed from the body size and the tab
 * length, into the window's geometry and mask. Once SetAutoHide starts it, a timer polls the
 * cursor through CheckCursor, which tucks the panel or brings it out. Mouse presses either toggle
 * the pin on the tab's button or run BeginDrag, DragTo and EndDrag. Between BeginDrag and EndDrag,
 * CheckCursor changes nothing.
 */
#include "reading/edge_panel.h"

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

#include "ui/screen_fit.h"

namespace quillet {
namespace {

// Each field is copied one by one, in both directions, between Qt rectangles and the geometry
// helpers' own type.
PanelRect ToPanel(const QRect& rect) { return {rect.x(), rect.y(), rect.width(), rect.height()}; }
QRect ToQt(const PanelRect& rect) { return {rect.x, rect.y, rect.width, rect.height}; }

}  // namespace

EdgePanel::EdgePanel(QWidget* parent) : QWidget(parent), m_body(new QWidget(this)) {
    // A tool window: no task-bar entry; frameless and above the other windows.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The timer is only set up here; it starts polling once SetAutoHide(true) is called.
    m_autoHide.setInterval(kAutoHideInterval);
    connect(&m_autoHide, &QTimer::timeout, this, [this] { CheckCursor(QCursor::pos()); });
}

void EdgePanel::SetTitle(const QString& title) {
    m_title = title;
    setWindowTitle(title);
    // The tab's length depends on the title's pixel width, so a new title must re-place the
    // window.
    Apply();
}

void EdgePanel::SetPanelIcon(const QIcon& icon) {
    m_icon = icon;
    setWindowIcon(icon);
    update();
}

void EdgePanel::SetAutoHide(bool autoHide) {
    if (autoHide) {
        m_autoHide.start();
    } else {
        m_autoHide.stop();
        // With auto-hide off, nothing tucks the panel any more, so it is brought out and left
        // there.
        Tuck(false);
    }
}

void EdgePanel::SetPinned(bool pinned) {
    m_pinned = pinned;
    if (pinned) {
        // Unpinning leaves the panel where it is; the next cursor check decides whether it tucks.
        Tuck(false);
    }
    update();
}

int EdgePanel::CurrentTabLength() const {
    const QSize body = m_body->size();
    const int side = IsHorizontal(m_edge) ? body.width() : body.height();
    // The tab lies along the docked edge, so its room is the body's width on the top and bottom
    // edges and its height on the side edges.
    return TabLength(fontMetrics().horizontalAdvance(m_title), true, side);
}

PanelShape EdgePanel::Shape() const { return ShapeFor(m_edge, m_body->width(), m_body->height(), CurrentTabLength()); }

void EdgePanel::DockAt(Edge edge, int along, const QRect& screenArea, bool hidden) {
    m_edge = edge;
    m_area = screenArea;
    m_along = along;
    m_tucked = hidden;
    Apply();
}

QPoint EdgePanel::DockedCorner() const {
    const PanelRect window = Shape().window;
    switch (m_edge) {
        case Edge::Left:
            return {m_area.x(), m_area.y() + m_along};
        case Edge::Right:
            // On the right and bottom edges the corner is moved back by the window's size to sit
            // flush; with an area at x 0, width 1920, and a window 300 wide, the corner's x is
            // 1620.
            return {m_area.x() + m_area.width() - window.width, m_area.y() + m_along};
        case Edge::Top:
            return {m_area.x() + m_along, m_area.y()};
        case Edge::Bottom:
            return {m_area.x() + m_along, m_area.y() + m_area.height() - window.height};
    }
    return m_area.topLeft();
}

QRect EdgePanel::DockedGeometry() const {
    const PanelRect window = Shape().window;
    return {DockedCorner(), QSize(window.width, window.height)};
}

// Tucked, the whole window is the tab, so its rectangle is the window's own.
QRect EdgePanel::TabRect() const { return m_tucked ? rect() : ToQt(Shape().tab); }

QRect EdgePanel::TabButtonRect() const {
    const QRect tab = TabRect();
    if (IsHorizontal(m_edge)) {
        // With a button length L, the button covers the last L pixels of a horizontal tab, ending
        // on tab.right().
        return {tab.right() - kTabButtonLength + 1, tab.top(), kTabButtonLength, tab.height()};
    }
    // On a side edge the button covers the last L pixels at the bottom of the tab.
    return {tab.left(), tab.bottom() - kTabButtonLength + 1, tab.width(), kTabButtonLength};
}

void EdgePanel::Apply() {
    // Placing the window can lead back here, for example through CheckCursor and Tuck; the flag
    // makes any nested call return without placing the window twice.
    if (m_applying) {
        return;
    }
    m_applying = true;
    const PanelShape shape = Shape();
    if (m_tucked) {
        const QPoint docked = DockedCorner();
        const PanelPoint hidden =
            HiddenPosition(m_edge, {docked.x(), docked.y()}, shape.window.width, shape.window.height);
        m_body->hide();
        // A tucked window is only the tab, so no mask is needed.
        clearMask();
        setGeometry(ToQt(shape.tab.MovedBy(hidden)));
    } else {
        m_body->move(shape.body.x, shape.body.y);
        m_body->show();
        setGeometry(DockedGeometry());
        // The mask leaves the parts of the bounding rectangle outside the body and the tab
        // transparent to drawing and to clicks.
        setMask(QRegion(ToQt(shape.body)) + QRegion(ToQt(shape.tab)));
    }
    m_applying = false;
    update();
}

void EdgePanel::Tuck(bool tucked) {
    // Called on every timer tick; an unchanged state re-places nothing.
    if (tucked == m_tucked) {
        return;
    }
    m_tucked = tucked;
    Apply();
}

bool EdgePanel::MayHide() const { return !QApplication::activePopupWidget() && !QApplication::activeModalWidget(); }

void EdgePanel::StayOutUntilVisited() {
    // The flag is set before the panel comes out, so the next CheckCursor keeps it out until the
    // cursor has been over it.
    m_stayOut = true;
    Tuck(false);
}

void EdgePanel::CheckCursor(const QPoint& globalCursor) {
    if (m_dragging) {
        return;
    }
    // The tab's button changes nothing, so that it can be pressed.
    if (TabButtonRect().contains(mapFromGlobal(globalCursor))) {
        return;
    }
    // Out, the cursor is tested against the body and tab in window coordinates taken from the out
    // corner; tucked, it is tested against the small window's global geometry.
    const QPoint inWindow = globalCursor - DockedCorner();
    const PanelShape shape = Shape();
    const bool over = m_tucked ? geometry().contains(globalCursor)
                               : ToQt(shape.body).contains(inWindow) || ToQt(shape.tab).contains(inWindow);
    // The stay-out flag clears on the first check that finds the cursor over the panel, and never
    // sets itself again here.
    m_stayOut = m_stayOut && !over;
    if (over || m_pinned || m_stayOut) {
        Tuck(false);
    } else if (MayHide()) {
        Tuck(true);
    }
}

void EdgePanel::BeginDrag(const QPoint& globalCursor) {
    Tuck(false);
    m_dragging = true;
    // The grab offset is taken from the out corner, so the panel keeps the same point under the
    // cursor while it moves.
    m_grab = globalCursor - DockedCorner();
    // No timer checks run during the drag.
    m_autoHide.stop();
}

void EdgePanel::DragTo(const QPoint& globalCursor) {
    if (!m_dragging) {
        return;
    }
    // The target area is the available area of the screen under the cursor, so a drag can carry
    // the panel to another monitor.
    const QRect area = AvailableAreaFor(QRect(globalCursor, QSize(1, 1)));
    const DragOutcome outcome = quillet::DragTo({globalCursor.x(), globalCursor.y()}, {m_grab.x(), m_grab.y()}, Shape(),
                                                ToPanel(area), m_body->width(), m_body->height(), CurrentTabLength());
    // When the geometry helper declines the move, the panel stays where it is.
    if (!outcome.moves) {
        return;
    }
    const bool edgeChanged = outcome.edge != m_edge;
    m_edge = outcome.edge;
    m_area = area;
    // The offset is measured from the new area's origin along the edge; on a top edge of an area
    // starting at x 1920, a position at x 2100 gives an offset of 180.
    m_along = IsHorizontal(m_edge) ? outcome.position.x - area.x() : outcome.position.y - area.y();
    Apply();
    if (edgeChanged) {
        // The signal comes after Apply, and only when the edge actually changed.
        emit this->edgeChanged(m_edge);
    }
}

void EdgePanel::EndDrag() {
    if (!m_dragging) {
        return;
    }
    m_dragging = false;
    m_autoHide.start();
}

void EdgePanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (TabButtonRect().contains(event->position().toPoint())) {
        // A press on the button only toggles the pin, and no drag starts.
        SetPinned(!m_pinned);
        return;
    }
    BeginDrag(event->globalPosition().toPoint());
    // The grab keeps move and release events coming while the cursor leaves the window during the
    // drag.
    grabMouse();
}

void EdgePanel::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) {
        DragTo(event->globalPosition().toPoint());
    }
}

void EdgePanel::mouseReleaseEvent(QMouseEvent* event) {
    if (m_dragging && event->button() == Qt::LeftButton) {
        releaseMouse();
        EndDrag();
    }
}

void EdgePanel::changeEvent(QEvent* event) {
    // A drag that loses the mouse (another window took it) ends, and the timer runs again.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_dragging) {
        releaseMouse();
        EndDrag();
    }
    QWidget::changeEvent(event);
}

bool EdgePanel::event(QEvent* event) {
    // The tab's round button says what it does; the rest of the panel has no tip of its own.
    if (event->type() == QEvent::ToolTip) {
        // Tool-tip events are QHelpEvents, so the cast matches the type just tested.
        auto* help = static_cast<QHelpEvent*>(event);
        if (TabButtonRect().contains(help->pos())) {
            // The tip's text depends on the pin state, and it disappears once the cursor leaves
            // the button's rectangle.
            QToolTip::showText(help->globalPos(),
                               m_pinned ? QStringLiteral("取消固定：鼠标移开后窗口自动隐藏到屏幕边上")
                                        : QStringLiteral("固定：鼠标移开后窗口也不隐藏"),
                               this, TabButtonRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void EdgePanel::enterEvent(QEnterEvent* event) {
    // Only a tucked panel reacts at once; an out panel is left to the timer.
    if (m_tucked) {
        CheckCursor(event->globalPosition().toPoint());
    }
    QWidget::enterEvent(event);
}

void EdgePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect tab = TabRect();
    const QPalette& colors = palette();
    // The body is drawn only when the panel is out; tucked, only the tab is painted.
    if (!m_tucked) {
        painter.fillRect(ToQt(Shape().body), colors.window());
        painter.setPen(colors.color(QPalette::Mid));
        painter.drawRect(ToQt(Shape().body).adjusted(0, 0, -1, -1));
    }
    painter.fillRect(tab, colors.color(QPalette::Highlight).lighter(160));
    painter.setPen(colors.color(QPalette::Mid));
    painter.drawRect(tab.adjusted(0, 0, -1, -1));

    // The icon, the title along the tab (turned on a side edge) and the pin button at its end.
    const bool horizontal = IsHorizontal(m_edge);
    m_icon.paint(&painter, QRect(tab.left() + 2, tab.top() + 2, kTabIconLength, kTabIconLength));
    painter.setPen(colors.color(QPalette::WindowText));
    painter.save();
    if (horizontal) {
        const QRect titleRect(tab.left() + kTabIconLength + 2, tab.top(),
                              tab.width() - kTabIconLength - kTabButtonLength - 2, tab.height());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    } else {
        // On a side edge the origin moves below the icon and turns 90° clockwise, so the title
        // runs downward.
        painter.translate(tab.left(), tab.top() + kTabIconLength + 2);
        painter.rotate(90);
        // After the turn, the tab's width lies along negative y, so the text rectangle spans y
        // from -tab.width() to 0; its length is what remains of the tab's height after the icon,
        // the button and a 2-pixel gap.
        const QRect titleRect(0, -tab.width(), tab.height() - kTabIconLength - kTabButtonLength - 2, tab.width());
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
    painter.restore();

    const QRect button = TabButtonRect().adjusted(3, 3, -3, -3);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_pinned ? QBrush(colors.color(QPalette::Highlight)) : QBrush(Qt::NoBrush));
    painter.setPen(colors.color(QPalette::WindowText));
    // A ring while the panel hides by itself, a dot while it is pinned open: round, whatever the button's
    // shape, so that beside the title it never reads as a pair of brackets.
    const qreal side = std::min(button.width(), button.height()) - 1.0;
    // The circle's side is the smaller of the button's width and height, less one, and the circle
    // is centred on the button; a 16 by 20 button gives a 15-pixel circle.
    painter.drawEllipse(QRectF(0, 0, side, side).translated(QRectF(button).center() - QPointF(side, side) / 2));
}

}  // namespace quillet
