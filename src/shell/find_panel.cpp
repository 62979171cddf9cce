#include "shell/find_panel.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "shell/find_result_delegate.h"
#include "shell/find_results_model.h"
#include "shell/match_highlight.h"
#include "shell/store_signals.h"
#include "store/card_store.h"

namespace quillet {
namespace {

const QString kHint = QStringLiteral(
    "名称、内容或网址中含有每个词的卡片都会找到；没有大写字母时不分大小写。"
    "↑↓ 选择，Enter 打开，Esc 返回，F3 下一处。");

}  // namespace

FindPanel::FindPanel(CardStore& store, CQuilletView& editor, QWidget* cover, CardOpener opener, QWidget* parent)
    : QFrame(parent),
      m_editor(editor),
      m_cover(cover),
      m_opener(std::move(opener)),
      m_finder(store.CategoryFolder()),
      m_field(new QLineEdit(this)),
      m_status(new QLabel(this)),
      m_list(new QListView(this)),
      m_model(new FindResultsModel(m_finder, this)) {
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(QStringLiteral("查找结果"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_field);
    layout->addWidget(m_status);
    layout->addWidget(m_list);
    m_status->setContentsMargins(4, 0, 4, 0);
    m_status->setText(kHint);

    m_field->setClearButtonEnabled(true);
    // The clear button is a button of its own to a screen reader: named, as every control is.
    for (QToolButton* clear : m_field->findChildren<QToolButton*>()) {
        clear->setAccessibleName(QStringLiteral("清除查找文字"));
        clear->setToolTip(QStringLiteral("清除查找文字"));
    }
    m_field->setPlaceholderText(
        QStringLiteral("查找卡片 (Ctrl+F)：lib:编程资料 只查一个资料库，cat:文字 只查这样的类别"));
    m_field->setAccessibleName(QStringLiteral("查找卡片"));
    m_field->setMinimumWidth(m_field->fontMetrics().averageCharWidth() * 28);
    m_field->installEventFilter(this);

    m_list->setModel(m_model);
    m_list->setItemDelegate(new FindResultDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::NoFocus);  // the field keeps the keys while the list is chosen from
    m_list->setAccessibleName(QStringLiteral("找到的卡片"));
    hide();

    connect(m_field, &QLineEdit::textEdited, this, &FindPanel::OnTextEdited);
    // The clear button changes the text without editing it.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.isEmpty()) {
            OnTextEdited(text);
        }
    });
    connect(&m_finder, &CardFinder::resultsChanged, this, &FindPanel::OnResults);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        m_list->setCurrentIndex(index);
        OpenChosen();
    });
    // Every card shown while there is a text to find shows its matches.
    connect(&m_editor, &CQuilletView::textShown, this, &FindPanel::MarkMatches);
    // Cards saved, renamed, added or deleted here or by others: the results shown follow.
    connect(new StoreSignals(store, this), &StoreSignals::changed, this, [this] {
        if (isVisible() && !m_field->text().isEmpty()) {
            m_finder.Refresh();
        }
    });
    cover->installEventFilter(this);
    m_laterResults.setSingleShot(true);
    m_laterResults.setInterval(100);
    connect(&m_laterResults, &QTimer::timeout, this, [this] { ShowFoundCards(false); });
}

void FindPanel::Start() {
    if (QWidget* focused = QApplication::focusWidget(); focused && focused != m_field) {
        m_returnFocus = focused;
    }
    ShowResults();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void FindPanel::Dismiss() {
    hide();
    if (m_returnFocus) {
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    } else {
        m_editor.setFocus(Qt::OtherFocusReason);
    }
}

void FindPanel::OnTextEdited(const QString& text) {
    m_userMoved = false;
    m_finder.Find(text);
    if (text.isEmpty()) {
        m_marks.clear();
        m_editor.setExtraSelections({});
    }
}

void FindPanel::OnResults(bool reset) {
    // Once the list is full, more rows below it change only the count and the scroll bar: they are taken in
    // now and then, not at every batch, as each takes the list a full repaint.
    const int shownRows = m_list->viewport()->height() / std::max(1, m_list->sizeHintForRow(0)) + 1;
    if (reset || m_finder.Current().finished || m_model->rowCount() < shownRows) {
        m_laterResults.stop();
        ShowFoundCards(reset);
    } else if (!m_laterResults.isActive()) {
        m_laterResults.start();
    }
}

void FindPanel::ShowFoundCards(bool reset) {
    const QModelIndex chosen = m_list->currentIndex();
    m_model->Update(reset);
    // Until the user moves, the first row is the one Enter opens, even as better hits come in above it.
    if ((reset || !chosen.isValid() || !m_userMoved) && m_list->currentIndex().row() != 0) {
        m_list->setCurrentIndex(m_model->index(0));  // which shows it
    }
    const CardFinder::Results& results = m_finder.Current();
    QString status;
    if (!results.error.empty()) {
        status = QString::fromStdString(results.error);
    } else if (results.typed.trimmed().isEmpty()) {
        status = kHint;
    } else if (results.found == 0) {
        status = results.finished ? QStringLiteral("没有找到") : QStringLiteral("正在查找…");
    } else {
        status = QStringLiteral("找到 %1 张卡片").arg(results.found);
        const std::size_t listed = results.names.size() + results.others.size();
        if (listed < results.found) {
            status += QStringLiteral("，列出其中 %1 张").arg(listed);
        }
        if (!results.finished) {
            status += QStringLiteral("，还在查找…");
        }
    }
    if (!results.unreadable.empty()) {
        status += QStringLiteral("。%1 个类别文件无法读取：%2")
                      .arg(results.unreadable.size())
                      .arg(QString::fromStdString(results.unreadable.front()));
    }
    m_status->setText(status);
    m_status->setToolTip(status);
    if (reset) {
        MarkMatches();
    }
}

void FindPanel::ShowResults() {
    FitOverCover();
    show();
    raise();
}

void FindPanel::FitOverCover() {
    const QRect area(m_cover->mapTo(parentWidget(), QPoint(0, 0)), m_cover->size());
    setGeometry(area);
}

bool FindPanel::OpenChosen() {
    const QuickHit* hit = m_model->Hit(m_list->currentIndex().row());
    if (!hit) {
        return false;
    }
    const QuickHit chosen = *hit;  // a refresh while the card opens replaces the results
    hide();
    if (!m_opener(chosen)) {
        return false;
    }
    m_editor.setFocus(Qt::OtherFocusReason);
    MarkMatches();
    QTextCursor start(m_editor.document());
    m_editor.setTextCursor(start);
    if (!SelectMatch(+1)) {
        m_editor.ensureCursorVisible();
    }
    return true;
}

void FindPanel::MarkMatches() {
    m_marks = m_field->text().trimmed().isEmpty() ? std::vector<std::pair<int, int>>{}
                                                  : ScreenMatchRanges(m_editor.toPlainText(), m_finder.Matcher());
    m_editor.setExtraSelections(MatchSelections(*m_editor.document(), m_marks, m_editor.palette()));
}

bool FindPanel::SelectMatch(int direction) {
    const QTextCursor cursor = m_editor.textCursor();
    const std::pair<int, int>* found = nullptr;
    if (direction > 0) {
        const int after = cursor.selectionEnd();
        for (const auto& mark : m_marks) {
            if (mark.first >= after || (mark.first >= cursor.selectionStart() && !cursor.hasSelection())) {
                found = &mark;
                break;
            }
        }
    } else {
        const int before = cursor.selectionStart();
        for (auto mark = m_marks.rbegin(); mark != m_marks.rend(); ++mark) {
            if (mark->first < before) {
                found = &*mark;
                break;
            }
        }
    }
    if (!found) {
        return false;
    }
    QTextCursor select(m_editor.document());
    select.setPosition(found->first);
    select.setPosition(found->first + found->second, QTextCursor::KeepAnchor);
    m_editor.setTextCursor(select);
    m_editor.ensureCursorVisible();
    return true;
}

void FindPanel::GoToMatch(int direction) {
    if (m_field->text().trimmed().isEmpty()) {
        Start();
        return;
    }
    // While the results are shown, the next match is the first one of the card chosen there.
    if (isVisible()) {
        OpenChosen();
        return;
    }
    MarkMatches();
    if (SelectMatch(direction)) {
        return;
    }
    // On to the next card found that opens, its first match (or back to the previous one's last).
    for (int row = m_list->currentIndex().row() + direction; row >= 0 && row < m_model->rowCount(); row += direction) {
        m_list->setCurrentIndex(m_model->index(row));
        if (!OpenChosen()) {
            continue;
        }
        if (direction < 0) {
            m_editor.moveCursor(QTextCursor::End);
            SelectMatch(-1);
        }
        return;
    }
    QApplication::beep();
}

bool FindPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_cover && (event->type() == QEvent::Resize || event->type() == QEvent::Move) && isVisible()) {
        FitOverCover();
    }
    if (watched != m_field) {
        return QFrame::eventFilter(watched, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // Clicking elsewhere puts the results away; a click in the list does not take the focus.
        QTimer::singleShot(0, this, [this] {
            if (!m_field->hasFocus()) {
                hide();
            }
        });
    }
    if (event->type() != QEvent::KeyPress) {
        return QFrame::eventFilter(watched, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            m_userMoved = true;
            QApplication::sendEvent(m_list, event);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            OpenChosen();
            return true;
        case Qt::Key_Escape:
            Dismiss();
            return true;
        default:
            return QFrame::eventFilter(watched, event);
    }
}

}  // namespace quillet
