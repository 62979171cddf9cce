/*
 * Implements a dock widget that keeps a separate size for top/bottom docking, left/right docking
 * and floating, with an optional title-bar strip that carries a small bulb button. Every resize is
 * recorded by resizeEvent into the slot of the orientation the bar is in at that moment. When the
 * bar changes side, through a drag (dockLocationChanged) or through DockAt, the strip is turned
 * and the size remembered for the new orientation is pushed back through the main window. The
 * strip paints itself and passes every mouse event on to the dock widget, so the bar can still be
 * dragged by it. It emits released for a left-button click that barely moved.
 */
#include "ui/sizing_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>

namespace quillet {
namespace {

// Side of the square bulb button in pixels; it is also the strip's length in sizeHint, and
// minimumSizeHint returns sizeHint, so a strip is never shorter than its button.
constexpr int kButtonSize = 11;
// A press that moves farther than this is a drag of the bar, not a click on the strip.
constexpr int kClickSlack = 3;

// Draws a two-pixel bevel that looks raised: light on the top and left edges, dark on the bottom
// and right. With a rect two pixels high, such as QRect(2, 3, 83, 2), the light row is y 3 and the
// dark row is y 4.
void DrawRaisedLine(QPainter& painter, const QRect& line, const QPalette& palette) {
    painter.setPen(palette.color(QPalette::Light));
    painter.drawLine(line.topLeft(), line.topRight());
    painter.drawLine(line.topLeft(), line.bottomLeft());
    painter.setPen(palette.color(QPalette::Dark));
    painter.drawLine(line.bottomLeft(), line.bottomRight());
    painter.drawLine(line.topRight(), line.bottomRight());
}

}  // namespace

// All three remembered sizes start at defaultSize. Bars with different ids get different object
// names, which QMainWindow's saved dock state uses to tell dock widgets apart. The margins leave
// kEdgeWidth pixels around the contents on every side.
CSizingBar::CSizingBar(const QString& caption, QMainWindow& frame, QSize defaultSize, bool hasGripper, int id)
    : QDockWidget(caption, &frame),
      m_frame(frame),
      m_horizontal(defaultSize),
      m_vertical(defaultSize),
      m_floating(defaultSize) {
    setObjectName(QStringLiteral("SizingBar%1").arg(id));
    setProperty("controlId", id);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setMinimumSize(kMinimumSize);
    setContentsMargins(kEdgeWidth, kEdgeWidth, kEdgeWidth, kEdgeWidth);
    // Without a gripper the dock widget keeps Qt's own title bar, and tipOfTheDayRequested is
    // never emitted.
    if (hasGripper) {
        m_gripper = new GripperStrip(*this);
        setTitleBarWidget(m_gripper);
        connect(m_gripper, &GripperStrip::released, this, &CSizingBar::tipOfTheDayRequested);
    }
    // A drag to a new side ends here. The area is recorded, the strip is turned and the size
    // remembered for that side is applied: the same three steps as DockAt.
    connect(this, &QDockWidget::dockLocationChanged, this, [this](Qt::DockWidgetArea area) {
        m_area = area;
        UpdateGripperDirection();
        ApplyRememberedSize();
    });
    // Floating or docking again can change the orientation, so the strip direction is refreshed;
    // the remembered size is not reapplied here.
    connect(this, &QDockWidget::topLevelChanged, this, [this] { UpdateGripperDirection(); });
}

// Anything other than the four docking sides counts as floating, including a bar not yet added to
// the frame (NoDockWidgetArea). The const_cast is there because QMainWindow::dockWidgetArea takes
// a non-const pointer.
CSizingBar::Orientation CSizingBar::CurrentOrientation() const {
    if (isFloating()) {
        return Orientation::Floating;
    }
    switch (m_frame.dockWidgetArea(const_cast<CSizingBar*>(this))) {
        case Qt::TopDockWidgetArea:
        case Qt::BottomDockWidgetArea:
            return Orientation::Horizontal;
        case Qt::LeftDockWidgetArea:
        case Qt::RightDockWidgetArea:
            return Orientation::Vertical;
        default:
            return Orientation::Floating;
    }
}

// The return after the switch is reached only for a value outside the three enumerators.
QSize CSizingBar::RememberedSize(Orientation orientation) const {
    switch (orientation) {
        case Orientation::Horizontal:
            return m_horizontal;
        case Orientation::Vertical:
            return m_vertical;
        case Orientation::Floating:
            return m_floating;
    }
    return m_floating;
}

// addDockWidget comes first so that CurrentOrientation, which the next two calls read, already
// sees the new side.
void CSizingBar::DockAt(Qt::DockWidgetArea area) {
    m_frame.addDockWidget(area, this);
    m_area = area;
    UpdateGripperDirection();
    ApplyRememberedSize();
}

// Docked at the top or bottom, the title bar moves to the left edge (DockWidgetVerticalTitleBar)
// and the strip runs down it. Docked left or right, or floating, the strip lies across the top.
void CSizingBar::UpdateGripperDirection() {
    const bool horizontal = CurrentOrientation() == Orientation::Horizontal;
    setFeatures(horizontal ? features() | QDockWidget::DockWidgetVerticalTitleBar
                           : features() & ~QDockWidget::DockWidgetVerticalTitleBar);
    if (m_gripper) {
        m_gripper->SetVertical(horizontal);
    }
}

// A floating bar is resized directly. A docked bar goes through resizeDocks, which sets only its
// extent across the dock area: height at the top and bottom, width at the left and right. A
// remembered size below the minimum is raised first, so 20×10 becomes 33×32.
void CSizingBar::ApplyRememberedSize() {
    const Orientation orientation = CurrentOrientation();
    const QSize size = RememberedSize(orientation).expandedTo(kMinimumSize);
    if (orientation == Orientation::Floating) {
        resize(size);
    } else if (orientation == Orientation::Horizontal) {
        m_frame.resizeDocks({this}, {size.height()}, Qt::Vertical);
    } else {
        m_frame.resizeDocks({this}, {size.width()}, Qt::Horizontal);
    }
}

// Every resize, by the user or by ApplyRememberedSize, overwrites the slot of the current
// orientation, so the next docking on that side brings the size back.
void CSizingBar::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    switch (CurrentOrientation()) {
        case Orientation::Horizontal:
            m_horizontal = size();
            break;
        case Orientation::Vertical:
            m_vertical = size();
            break;
        case Orientation::Floating:
            m_floating = size();
            break;
    }
}

GripperStrip::GripperStrip(CSizingBar& bar) : QWidget(&bar), m_bar(bar) { setToolTip(QStringLiteral("每日一帖")); }

// updateGeometry is needed because sizeHint swaps its width and height when the direction changes.
void GripperStrip::SetVertical(bool vertical) {
    m_vertical = vertical;
    updateGeometry();
    update();
}

// Across the strip it is kGripperSize plus two pixels, and along it only the button's size: 14×11
// when vertical, 11×14 when horizontal.
QSize GripperStrip::sizeHint() const {
    return m_vertical ? QSize(CSizingBar::kGripperSize + 2, kButtonSize)
                      : QSize(kButtonSize, CSizingBar::kGripperSize + 2);
}

// A vertical strip puts the button at its top-left corner and a horizontal one at its right end,
// in both cases one pixel in from the edges.
QRect GripperStrip::ButtonRect() const {
    return m_vertical ? QRect(1, 1, kButtonSize, kButtonSize)
                      : QRect(width() - kButtonSize - 1, 1, kButtonSize, kButtonSize);
}

void GripperStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    const QRect button = ButtonRect();
    // Two raised lines, each three pixels across, the second three pixels further in.
    for (int i = 0; i < 2; ++i) {
        if (m_vertical) {
            DrawRaisedLine(painter, QRect(2 + 3 * i, button.top() + 14, 2, height() - button.top() - 16), colours);
        } else {
            DrawRaisedLine(painter, QRect(2, 3 + 3 * i, button.left() - 3 - 2, 2), colours);
        }
    }
    // The bevel is drawn sunken only while a left press that began on the button is held.
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = button;
    option.state |= m_pushed ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, &painter, this);
    // The button opens the tip of the day: a small light bulb, not a close cross that users would take it for.
    const QRectF mark = QRectF(button.adjusted(2, 1, -2, -2)).translated(m_pushed ? 1 : 0, m_pushed ? 1 : 0);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colours.color(QPalette::ButtonText), 0.8));
    painter.setBrush(QColor(0xff, 0xd8, 0x40));
    // The bulb is an ellipse over the top 70% of the mark, with a base 40% of the mark's width
    // below it, filled with the text colour.
    const QRectF bulb(mark.left(), mark.top(), mark.width(), mark.height() * 0.7);
    painter.drawEllipse(bulb);
    painter.setBrush(colours.color(QPalette::ButtonText));
    painter.drawRect(QRectF(mark.center().x() - mark.width() * 0.2, bulb.bottom(), mark.width() * 0.4,
                            mark.bottom() - bulb.bottom()));
}

// Only a left press inside ButtonRect shows the button pushed. The press position is kept so that
// the release can tell a click from a drag.
void GripperStrip::mousePressEvent(QMouseEvent* event) {
    m_pressedAt = event->position().toPoint();
    m_pushed = event->button() == Qt::LeftButton && ButtonRect().contains(m_pressedAt);
    update();
    // Presses go on to the dock widget, which drags the bar by its strip.
    event->ignore();
}

// Moves are left to the dock widget so that dragging the bar by its strip works.
void GripperStrip::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }

void GripperStrip::mouseReleaseEvent(QMouseEvent* event) {
    // A release within kClickSlack pixels of the press, by Manhattan distance, counts as a click.
    // Any such left click anywhere on the strip emits released, not only one on the button; the
    // release is still passed on.
    const bool click = (event->position().toPoint() - m_pressedAt).manhattanLength() <= kClickSlack;
    m_pushed = false;
    update();
    if (event->button() == Qt::LeftButton && click) {
        emit released();
    }
    event->ignore();
}

}  // namespace quillet
