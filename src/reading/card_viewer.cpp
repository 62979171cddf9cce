/*
 * Shows a card's stored text read-only in a frameless, always-on-top, non-modal window with search
 * matches highlighted, a shrink/restore toggle and an action button that selects all text or asks
 * for a site visit, depending on the mode. The constructor places the window from the saved
 * settings, sets the text and then the mode. Only the OK button writes the window's place back
 * into the settings before closing. A left press on the border resizes the window and a press
 * elsewhere moves it, through the platform's system move or resize when that works, else through a
 * drag offset kept until release.
 */
#include "reading/card_viewer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include "res/resource_ids.h"
#include "shell/match_highlight.h"
#include "shell/quillet_view.h"
#include "ui/dialog_builder.h"
#include "ui/screen_fit.h"
#include "ui/screen_text.h"
#include "ui/text_drag_edit.h"

namespace quillet {
namespace {

// Example: in a 400-pixel-wide window, a press at x 396 is at or past 395 and so counts as the
// right edge.
constexpr int kEdgeGrip = 5;  // pixels along the border that resize instead of moving

// A rectangle touching any screen, even partly, is returned unchanged; only one that touches none
// is fitted into the available area nearest it.
QRect OnSomeScreen(const QRect& wanted) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->geometry().intersects(wanted)) {
            return wanted;
        }
    }
    // Its monitor was unplugged: the nearest one that is there.
    return FittedInto(wanted, AvailableAreaFor(wanted));
}

}  // namespace

CCardViewer::CCardViewer(AppSettings& settings, const std::string& text, int mode, const QRect& anchor)
    : DynamicDialog(res::kCardViewerDialog, nullptr, DynamicWnd::kBothDirections,
                    DynamicWnd::kSuppressFlicker | DynamicWnd::kSizeGrip),
      m_settings(settings),
      m_text(Control<CTextDragEdit>(*this, res::kViewerText)),
      m_shrink(Control<QPushButton>(*this, res::kViewerShrink)),
      m_action(Control<QPushButton>(*this, res::kViewerAction)),
      m_copy(Control<QPushButton>(*this, res::kViewerCopy)) {
    // The object is deleted once closed, so callers must drop their pointer after the window
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowIcon(QIcon(QStringLiteral(":/images/quillet.svg")));
    setModal(false);
    m_text->setFont(CQuilletView::EditorFont());
    m_text->setTabStopDistance(CQuilletView::TabStopDistance());
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->Register(CTextDragEdit::kDragOut);
    m_text->installEventFilter(this);

    Engine().AddSzControl(m_text, SizeMode::Resize, SizeMode::Resize, false);
    Engine().AddSzControl(FindControl(*this, res::kIdOk), SizeMode::None, SizeMode::None, false);
    InitializeLayout();
    // Shrunk, it is smaller than its template.
    setMinimumSize(kShrunk);

    const WindowPlace& place = m_settings.cardViewer;
    // The saved place is used unless it still equals the defaults; with defaults and a valid
    // anchor, the default size is put beside the anchor instead.
    if (place == AppSettings{}.cardViewer && anchor.isValid()) {
        setGeometry(PlaceBeside(anchor, QSize(place.width, place.height), AvailableAreaFor(anchor)));
    } else {
        setGeometry(OnSomeScreen(QRect(place.left, place.top, place.width, place.height)));
    }

    connect(Control<QPushButton>(*this, res::kIdOk), &QPushButton::clicked, this, &CCardViewer::accept);
    connect(m_shrink, &QPushButton::clicked, this, &CCardViewer::ToggleSize);
    connect(m_action, &QPushButton::clicked, this, &CCardViewer::OnAction);
    connect(m_copy, &QPushButton::clicked, this, &CCardViewer::CopySelection);
    // SetText comes before SetMode; SetText also reapplies the current marks to the new text.
    SetText(text);
    SetMode(mode);
}

void CCardViewer::SetMode(int mode) {
    m_mode = mode;
    // A mode other than kText or kSite leaves the buttons as they were.
    if (mode == kText) {
        m_copy->show();
        SetButtonCaption(*m_action, QStringLiteral("全选"));
    } else if (mode == kSite) {
        m_copy->hide();
        SetButtonCaption(*m_action, QStringLiteral("访问站点"));
    }
}

void CCardViewer::SetText(const std::string& stored) {
    QString text = ToScreenText(stored);
    // Stored CRLF line breaks become single newlines before display.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_text->SetText(text);
    // The highlight ranges are worked out again because the old ones pointed into the previous
    // text.
    SetMarks(m_marks);
}

void CCardViewer::SetMarks(const TextMatcher& words) {
    m_marks = words;
    m_text->setExtraSelections(
        MatchSelections(*m_text->document(), ScreenMatchRanges(m_text->toPlainText(), m_marks), m_text->palette()));
}

void CCardViewer::ToggleSize() {
    // m_large records the state before this click; the caption then names the next action.
    if (m_large) {
        resize(kShrunk);
        SetButtonCaption(*m_shrink, QStringLiteral("窗口还原"));
    } else {
        // Back along the top of the screen it is on, whatever its size was before.
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        // With no screen at all, an 800 by 600 area at the origin stands in.
        const QRect area = screen ? screen->geometry() : QRect(QPoint(), QSize(800, 600));
        // The width is the screen's width less the restore offset, but never less than the shrunk
        // width.
        setGeometry(QRect(area.topLeft() + kRestoredAt,
                          QSize(std::max(area.width() - kRestoredAt.x(), kShrunk.width()), kRestoredHeight)));
        SetButtonCaption(*m_shrink, QStringLiteral("窗口缩小"));
    }
    m_large = !m_large;
}

void CCardViewer::OnAction() {
    if (m_mode == kSite) {
        emit visitSiteRequested();
    } else {
        SelectAllText();
    }
}

void CCardViewer::SelectAllText() {
    m_text->setFocus(Qt::OtherFocusReason);
    m_text->selectAll();
    m_text->ensureCursorVisible();
}

void CCardViewer::CopySelection() {
    m_text->setFocus(Qt::OtherFocusReason);
    m_text->copy();
}

void CCardViewer::accept() {
    const QRect frame = geometry();
    // Closing any other way keeps the previously saved place.
    m_settings.cardViewer = {frame.left(), frame.top(), frame.width(), frame.height()};
    emit closedByButton();
    close();
}

void CCardViewer::paintEvent(QPaintEvent* event) {
    DynamicDialog::paintEvent(event);
    // No frame from the window manager: a line of our own shows where the window ends.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CCardViewer::closeEvent(QCloseEvent* event) {
    // Not QDialog's, which would take a close for Escape.
    event->accept();
}

void CCardViewer::AddMenuCommand(QAction* command) {
    // A command already added is ignored, so it never appears twice in the menu.
    if (m_menuCommands.contains(command)) {
        return;
    }
    // The menu handler is connected once, for the first command; it reads m_menuCommands at each
    // popup, so commands added later appear too.
    if (m_menuCommands.isEmpty()) {
        m_text->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_text, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
            QMenu* menu = m_text->createStandardContextMenu(position);
            menu->addSeparator();
            for (QAction* added : std::as_const(m_menuCommands)) {
                menu->addAction(added);
            }
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_text->viewport()->mapToGlobal(position));
        });
    }
    m_menuCommands.append(command);
    addAction(command);
}

bool CCardViewer::eventFilter(QObject* watched, QEvent* event) {
    // The text box takes Enter for itself: only Enter elsewhere closes the viewer.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Swallowing the key here keeps Enter in the text box from reaching the dialog's
            // default button.
            return true;
        }
    }
    return DynamicDialog::eventFilter(watched, event);
}

Qt::Edges CCardViewer::EdgesAt(const QPoint& position) const {
    Qt::Edges edges;
    if (position.x() < kEdgeGrip) {
        edges |= Qt::LeftEdge;
    }
    if (position.x() >= width() - kEdgeGrip) {
        edges |= Qt::RightEdge;
    }
    if (position.y() < kEdgeGrip) {
        edges |= Qt::TopEdge;
    }
    if (position.y() >= height() - kEdgeGrip) {
        edges |= Qt::BottomEdge;
    }
    return edges;
}

void CCardViewer::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        DynamicDialog::mousePressEvent(event);
        return;
    }
    event->accept();
    // The window has no caption and no frame: its border resizes it and its background moves it.
    QWindow* window = windowHandle();
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    // With no window handle, or when the system refuses the move or resize, the press falls back
    // to a manual move, even on an edge.
    if (window && (edges ? window->startSystemResize(edges) : window->startSystemMove())) {
        return;
    }
    // The offset keeps the pressed point under the cursor while mouseMoveEvent moves the window.
    m_dragOffset = event->globalPosition().toPoint() - pos();
}

void CCardViewer::mouseMoveEvent(QMouseEvent* event) {
    // Moves only while an offset exists and the left button is still held.
    if (m_dragOffset && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - *m_dragOffset);
        event->accept();
        return;
    }
    DynamicDialog::mouseMoveEvent(event);
}

void CCardViewer::mouseReleaseEvent(QMouseEvent* event) {
    // Dropping the offset ends the manual drag.
    m_dragOffset.reset();
    DynamicDialog::mouseReleaseEvent(event);
}

}  // namespace quillet
