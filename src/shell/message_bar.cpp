/*
 * Shows a non-focusing banner that queues plain-text messages and displays the oldest, with a
 * count of those behind it. Add and CloseShown both change the queue m_messages and then call
 * ShowFirst. ShowFirst either hides the bar or refreshes its text, count, accessible description
 * and visibility, and each call emits openChanged with the bar's new state.
 */
#include "shell/message_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace quillet {

MessageBar::MessageBar(QWidget* parent)
    : QFrame(parent), m_text(new QLabel(this)), m_count(new QLabel(this)), m_close(new QToolButton(this)) {
    setObjectName(QStringLiteral("messageBar"));
    setFrameShape(QFrame::StyledPanel);
    // Needed so the Window colour set below is actually painted behind the labels.
    setAutoFillBackground(true);
    QPalette colours = palette();
    // The tool-tip colours set the bar apart from the editor in light and dark palettes alike.
    colours.setColor(QPalette::Window, colours.color(QPalette::ToolTipBase));
    colours.setColor(QPalette::WindowText, colours.color(QPalette::ToolTipText));
    setPalette(colours);
    setFocusPolicy(Qt::NoFocus);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    // The text can be selected and copied with the mouse while the label still takes no keyboard
    // focus.
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setFocusPolicy(Qt::NoFocus);
    m_count->setFocusPolicy(Qt::NoFocus);
    m_close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setToolTip(QStringLiteral("关闭这条消息（Esc）"));
    m_close->setAccessibleName(QStringLiteral("关闭消息"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 4, 4);
    // Only the text stretches and wraps; the count and close button keep their size and stay at
    // the top of a message of several lines.
    layout->addWidget(m_text, 1);
    layout->addWidget(m_count, 0, Qt::AlignTop);
    layout->addWidget(m_close, 0, Qt::AlignTop);
    connect(m_close, &QToolButton::clicked, this, &MessageBar::CloseShown);
    // Hidden until the first Add.
    hide();
}

void MessageBar::Add(const QString& text) {
    // The same news again (a script changing the card on screen every second) is one message.
    if (!m_messages.contains(text)) {
        m_messages.append(text);
    }
    // A new message goes to the back, so the one shown stays and only the count grows; a duplicate
    // still refreshes the bar and emits openChanged(true).
    ShowFirst();
}

void MessageBar::CloseShown() {
    // On an empty queue nothing is removed, but ShowFirst still hides the bar and emits
    // openChanged(false).
    if (!m_messages.isEmpty()) {
        m_messages.removeFirst();
    }
    ShowFirst();
}

QString MessageBar::Shown() const { return m_messages.isEmpty() ? QString() : m_messages.first(); }

void MessageBar::ShowFirst() {
    if (m_messages.isEmpty()) {
        hide();
        emit openChanged(false);
        return;
    }
    m_text->setText(m_messages.first());
    // With three queued messages Waiting() is 2, so the count reads "（后面还有 2 条）".
    m_count->setText(Waiting() > 0 ? QStringLiteral("（后面还有 %1 条）").arg(Waiting()) : QString());
    // The label is hidden rather than left empty, so it takes no room beside the text.
    m_count->setVisible(Waiting() > 0);
    setAccessibleDescription(m_messages.first());
    show();
    // Emitted on every refresh, not only when the bar changes from hidden to shown.
    emit openChanged(true);
}

}  // namespace quillet
