/*
 * Lists one card's stored versions, shows the chosen version's text and a coloured line comparison
 * with the card's text now, and restores a chosen version through a callback. The constructor sets
 * up the list and the resize rules. Refill reads the versions from CardHistory into the model, and
 * every change of row goes through ShowChosen, which fills both text fields. RestoreChosen asks
 * first, calls the Restore function, copies the restored text into the held current record and
 * refills, so the list then holds the replaced text too. InstallCardHistory registers the command
 * that checks a card is selected and runs the dialog inside RunTool, reporting whether anything
 * was restored.
 */
#include "tools/history_dialog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeView>
#include <ctime>

#include "entry/tool_run.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "store/card_store.h"
#include "store/card_text.h"
#include "store/libraries.h"
#include "store/text_diff.h"
#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

// Milliseconds since the epoch shown as local time to the second; the integer division drops the
// milliseconds, so 1999 ms and 1000 ms both give the same second.
QString When(std::int64_t milliseconds) {
    const std::time_t time = static_cast<std::time_t>(milliseconds / 1000);
    std::tm local{};
    char text[32] = "";
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", localtime_r(&time, &local));
    return QString::fromLatin1(text);
}

// Below 10240 bytes whole bytes are shown, below 10 MiB kilobytes with one decimal, above that
// megabytes; for example 20480 bytes gives "20.0 KB" and 10485760 gives "10.0 MB".
QString Size(std::uint64_t bytes) {
    const auto size = static_cast<double>(bytes);
    return bytes < 10 * 1024     ? QStringLiteral("%1 字节").arg(bytes)
           : bytes < 10ull << 20 ? QStringLiteral("%1 KB").arg(size / 1024, 0, 'f', 1)
                                 : QStringLiteral("%1 MB").arg(size / (1 << 20), 0, 'f', 1);
}

// The length is passed explicitly because a string_view need not end in a null character.
QString Label(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// A default HistoryLimits supplies the figures; the two durations' counts are divided by 24 and
// shown as days, and largestSize is shifted down by 20 bits into whole MB, so 52428800 bytes reads
// as 50.
QString LimitsText(const CardHistory& history) {
    const HistoryLimits limits;
    return QStringLiteral("保留最近 %1 天的每个版本，%2 天内每天一个，最多 %3 MB；现在共用 %4。")
        .arg(limits.keepEvery.count() / 24)
        .arg(limits.keepDaily.count() / 24)
        .arg(limits.largestSize >> 20)
        .arg(Size(history.Usage().bytes));
}

// Blended over the text field's own colour, so a dark palette shows them as well.
const QColor kRemovedLine(220, 40, 40, 40);
// The mark colours share their line colour's hue with a higher alpha, so changed characters show
// darker than the rest of their line.
const QColor kRemovedMark(220, 40, 40, 110);
const QColor kAddedLine(40, 180, 60, 40);
const QColor kAddedMark(40, 180, 60, 120);

}  // namespace

void ShowComparison(QPlainTextEdit& view, std::string_view older, std::string_view newer) {
    view.clear();
    QTextCursor cursor(view.document());
    bool first = true;
    for (const DiffLine& line : CompareTexts(older, newer)) {
        const bool removed = line.kind == DiffLine::Kind::Removed;
        const bool added = line.kind == DiffLine::Kind::Added;
        QTextBlockFormat block;
        if (removed || added) {
            block.setBackground(removed ? kRemovedLine : kAddedLine);
        }
        // A cleared document already holds one empty block; the first line takes over its format
        // instead of inserting another, which would leave an empty line at the top.
        if (first) {
            cursor.setBlockFormat(block);
            first = false;
        } else {
            cursor.insertBlock(block);
        }
        const QTextCharFormat plain;
        // The prefix is inserted in the plain format, so a mark never covers it.
        cursor.insertText(removed ? QStringLiteral("- ") : added ? QStringLiteral("+ ") : QStringLiteral("  "), plain);
        QTextCharFormat marked;
        marked.setBackground(removed ? kRemovedMark : kAddedMark);
        // Marks are byte ranges [begin, end) into line.text, taken in the order given; `at` is
        // where the last one ended. For "abcdef" with one mark (2, 4): "ab" plain, "cd" marked,
        // then the remainder "ef" plain.
        std::size_t at = 0;
        for (const auto& [begin, end] : line.marks) {
            cursor.insertText(ToScreenText(std::string_view(line.text).substr(at, begin - at)), plain);
            cursor.insertText(ToScreenText(std::string_view(line.text).substr(begin, end - begin)), marked);
            at = end;
        }
        cursor.insertText(ToScreenText(std::string_view(line.text).substr(at)), plain);
    }
    // Leaves the view at its first line rather than at the end where the insertion stopped.
    view.moveCursor(QTextCursor::Start);
}

HistoryDialog::HistoryDialog(const CardHistory& history, CardPlace place, std::optional<CardRecord> current,
                             Restore restore, Prompter& prompter, QWidget* parent)
    : DynamicDialog(res::kHistoryDialog, parent, DynamicWnd::kBothDirections,
                    DynamicWnd::kSuppressFlicker | DynamicWnd::kSizeGrip),
      m_history(history),
      m_place(std::move(place)),
      m_current(std::move(current)),
      m_restore(std::move(restore)),
      m_prompter(prompter),
      m_view(Control<QTreeView>(*this, res::kHistoryVersions)),
      m_model(new QStandardItemModel(this)),
      m_text(Control<QPlainTextEdit>(*this, res::kHistoryText)),
      m_compare(Control<QPlainTextEdit>(*this, res::kHistoryCompare)),
      m_restoreButton(Control<QPushButton>(*this, res::kHistoryRestore)) {
    setWindowTitle(QStringLiteral("历史版本 - ") + ToScreenText(m_place.cardName));
    for (QPlainTextEdit* text : {m_text, m_compare}) {
        text->setReadOnly(true);
        text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    }
    m_view->setModel(m_model);
    m_view->setHeaderHidden(false);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);

    // The list keeps its width; the two texts share what the window gains.
    for (QWidget* label : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        // A label is placed by where it sits in the template: right of the list, and below the top
        // of the upper text field; the lower ones get the same 50 as the comparison field's top
        // edge, so they stay above it as it moves down.
        const bool right = label->x() > m_view->x() + m_view->width();
        const bool lower = label->y() > m_text->y();
        Engine().AddSzControl(label, 0, lower ? 50 : 0, right ? 100 : 0, lower ? 50 : 0, false);
    }
    Engine().AddSzControl(FindControl(*this, res::kHistoryLimits), 0, 100, 100, 100, false);
    Engine().AddSzControl(m_view, 0, 0, 0, 100, false);
    Engine().AddSzControl(m_text, 0, 0, 100, 50, false);
    Engine().AddSzControl(m_compare, 0, 50, 100, 100, false);
    Engine().AddSzControl(m_restoreButton, 0, 100, 0, 100, false);
    Engine().AddSzControl(FindControl(*this, res::kIdCancel), 100, 100, 100, 100, false);
    InitializeLayout();

    // No restore function means the card is gone; ShowChosen also keeps the button disabled then,
    // since it tests m_restore as well.
    if (!m_restore) {
        m_restoreButton->setEnabled(false);
        m_restoreButton->setToolTip(QStringLiteral("卡片已经删除：先从回收站把它放回，再恢复它的版本"));
    }
    connect(m_restoreButton, &QPushButton::clicked, this, &HistoryDialog::RestoreChosen);
    // Refill runs before the row signal is connected and calls ShowChosen itself, so the first
    // version is shown once; from then on each row change reaches ShowChosen through the signal.
    Refill();
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &HistoryDialog::ShowChosen);
    m_view->setFocus();
}

void HistoryDialog::Refill() {
    StoreError damaged;
    // `damaged` receives what could not be read; whatever versions were read are still listed.
    m_versions = m_history.Versions(m_place.library, m_place.categoryName, m_place.cardName,
                                    m_current ? &*m_current : nullptr, &damaged);
    // clear() removes the header labels as well, so they are set again on every fill.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("时间"), QStringLiteral("来源"), QStringLiteral("大小")});
    for (const CardVersion& version : m_versions) {
        auto* when = new QStandardItem(When(version.savedAt));
        if (version.card.name != m_place.cardName) {
            // In the row itself: a rename changes no text, and would look like nothing at all.
            when->setText(when->text() + QStringLiteral("（那时名为“%1”）").arg(ToScreenText(version.card.name)));
            when->setToolTip(QStringLiteral("那时的名称：") + ToScreenText(version.card.name));
        }
        m_model->appendRow(
            {when, new QStandardItem(Label(SourceLabel(version.source))), new QStandardItem(Size(version.Bytes()))});
    }
    // Column widths follow the contents again after each fill, as sizes and renamed rows change.
    for (int column = 0; column < 3; ++column) {
        m_view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    QString limits = LimitsText(m_history);
    // Kept so ShowChosen can explain an empty list as a read failure rather than as a card without
    // versions.
    m_readError = damaged ? QString::fromStdString(damaged.Message()) : QString();
    if (damaged) {
        limits = m_readError + QStringLiteral("。") + limits;
    }
    Control<QLabel>(*this, res::kHistoryLimits)->setText(limits);
    // The first row is the newest version.
    if (!m_versions.empty()) {
        m_view->setCurrentIndex(m_model->index(0, 0));
    }
    // Called directly because an empty list changes no current row and so sends no signal.
    ShowChosen();
}

const CardVersion* HistoryDialog::Chosen() const {
    const QModelIndex current = m_view->currentIndex();
    // The row is checked against m_versions, so an index outside it gives nullptr; the pointer is
    // valid only until the next Refill replaces m_versions.
    return current.isValid() && current.row() < VersionCount() ? &m_versions[static_cast<std::size_t>(current.row())]
                                                               : nullptr;
}

void HistoryDialog::Choose(int row) { m_view->setCurrentIndex(m_model->index(row, 0)); }

void HistoryDialog::ShowChosen() {
    const CardVersion* version = Chosen();
    m_restoreButton->setEnabled(version != nullptr && m_restore);
    if (version == nullptr) {
        QString said;
        // With versions listed but none chosen, both fields are simply emptied.
        if (m_versions.empty()) {
            said = m_readError.isEmpty() ? QStringLiteral("这张卡片还没有历史版本：它的文字还没有被改动或覆盖过。")
                                         : QStringLiteral("读不出这张卡片的历史版本。") + m_readError;
        }
        m_text->setPlainText(said);
        m_compare->clear();
        return;
    }
    const std::string older = EditorText(m_place.library, version->card);
    // Line ends become "\n" alone for the plain text field; the comparison still works on the
    // stored text.
    m_text->setPlainText(ToScreenText(older).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    if (m_current) {
        ShowComparison(*m_compare, older, EditorText(m_place.library, *m_current));
    } else {
        m_compare->setPlainText(QStringLiteral("卡片已经删除，没有现在的文字可以比较。"));
    }
}

void HistoryDialog::RestoreChosen() {
    const CardVersion* version = Chosen();
    if (version == nullptr || !m_restore) {
        return;
    }
    const std::string question = "用 " + When(version->savedAt).toStdString() +
                                 " 的版本替换卡片现在的文字吗？\n现在的文字会留作一个历史版本，可以再恢复回来。";
    if (!m_prompter.Confirm(question, Prompter::Default::Yes)) {
        return;
    }
    // A copy, so the values used after the restore do not point into m_versions, which Refill
    // replaces.
    const CardVersion chosen = *version;
    if (StoreError error = m_restore(chosen)) {
        m_prompter.Notice(error.Message() + "\n卡片没有改动。");
        return;
    }
    m_restored = true;
    // Only content and address are taken over: the held record keeps the card's current name, and
    // later comparisons are against the restored text.
    if (m_current) {
        m_current->content = chosen.card.content;
        m_current->address = chosen.card.address;
    }
    // Reading the history again shows the version the restore just made of the replaced text.
    Refill();
}

void InstallCardHistory(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    frame.Provide(CommandId::CardHistory, [&frame, &store, &prompter] {
        // Over the window it was asked from: the card viewer stays on top of everything else.
        QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : &frame;
        const int library = store.Library();
        // Cards listed as search results carry no category, so no history folder can be found for
        // them.
        if (library == kSearchResultsLibrary) {
            prompter.Notice("搜索结果没有记下卡片所在的类别：请在它的类别中选中这张卡片，再查看历史版本。");
            return;
        }
        if (!IsLibrary(library) || !store.Open().IsOpen() || !frame.PaneInUse().SelectedCard().table) {
            prompter.Notice("请先选中一张卡片，再查看它的历史版本。");
            return;
        }
        RunTool(frame.Operations(), store, [&] {
            // After the save question, which may have written the card.
            const CardPane& pane = frame.PaneInUse();
            const CardPane::SelectedRecord selected = pane.SelectedCard();
            if (!selected.table || !store.Open().IsOpen()) {
                return false;
            }
            // The record is read again inside RunTool because the save question before it may have
            // changed the card.
            const CardRecord current = selected.table->At(selected.index);
            const CardPlace place{library, store.Open().storedName, current.name};
            const CardHistory history(store.CategoryFolder());
            HistoryDialog dialog(
                history, place, current,
                [&](const CardVersion& version) { return RestoreVersion(store, place, version); }, prompter, over);
            dialog.exec();
            // RunTool is told whether the card was changed.
            return dialog.Restored();
        });
    });
}

}  // namespace quillet
