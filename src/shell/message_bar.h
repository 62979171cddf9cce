#pragma once

#include <QFrame>
#include <QStringList>

class QLabel;
class QToolButton;

namespace quillet {

// News that needs no answer (what another writer or a sync tool changed), shown in a bar above the editor as
// editors show theirs: it never takes the keys, so typing goes on where it was. One message at a time, with how
// many wait behind it, each news once however often it comes; the close button or Escape shows the next.
class MessageBar final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MessageBar)

public:
    explicit MessageBar(QWidget* parent = nullptr);

    void Add(const QString& text);
    // Closes the message shown; the next one, if any, takes its place.
    void CloseShown();

    QString Shown() const;
    int Waiting() const { return m_messages.size() > 1 ? static_cast<int>(m_messages.size()) - 1 : 0; }

signals:
    void openChanged(bool open);

private:
    void ShowFirst();

    QStringList m_messages;
    QLabel* m_text;
    QLabel* m_count;
    QToolButton* m_close;
};

}  // namespace quillet
