/*
 * Lists what the recycle bin holds, shows a look at the current item and restores, empties or
 * shows card history on request. Refill reads the bin's items into m_items and rebuilds a
 * four-column model from them, so model row i is always m_items[i]; the preview, restore and
 * history code index m_items by the view's row. Each action that changes the bin goes through the
 * store's data-folder write and then calls Refill. InstallRecycleBin registers the command, runs
 * the dialog through RunTool and hands back whether anything was restored.
 */
#include "tools/recycle_bin_dialog.h"

#include <QHeaderView>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <algorithm>
#include <ctime>

#include "entry/tool_run.h"
#include "res/dialog_template.h"
#include "res/resource_ids.h"
#include "shell/data_bar.h"
#include "shell/main_frame.h"
#include "store/card_store.h"
#include "store/card_text.h"
#include "store/category_file.h"
#include "store/codec.h"
#include "store/libraries.h"
#include "tools/history_dialog.h"
#include "ui/dialog_builder.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

// A look at a big item stops here; the rest is there once it is restored.
constexpr std::size_t kPreviewCards = 200;
// A category item shows only card names, so it gets a far larger limit than an item shown with
// each card's full text.
constexpr std::size_t kPreviewNames = 5000;

// Formats Unix seconds as local time, e.g. "2024-03-05 14:07": 16 characters, well inside the
// 32-byte buffer; localtime_r fills the local struct rather than shared static storage.
QString When(std::int64_t seconds) {
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    char text[32] = "";
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", localtime_r(&time, &local));
    return QString::fromLatin1(text);
}

// Text of the fourth column. A damaged item says it cannot be restored. A category item shows its
// card count. A card item lists its names joined by "、", e.g. {"甲","乙"} gives "甲、乙", or only the
// count when no names are stored but cardCount is positive; with neither, the text is empty.
QString What(const TrashItem& item) {
    if (item.error) {
        return QStringLiteral("（已损坏，不能还原）");
    }
    if (item.kind == TrashItem::Kind::Category && item.syncCopy) {
        // Merged into its category already: restoring it brings it back as a category of its own.
        return QStringLiteral("已合并的同步副本（%1 张卡片）").arg(item.cardCount);
    }
    if (item.kind == TrashItem::Kind::Category) {
        return QStringLiteral("整个类别（%1 张卡片）").arg(item.cardCount);
    }
    if (item.cardNames.empty() && item.cardCount > 0) {
        return QStringLiteral("%1 张卡片").arg(item.cardCount);
    }
    QStringList names;
    for (const std::string& name : item.cardNames) {
        names << ToScreenText(name);
    }
    return names.join(QStringLiteral("、"));
}

}  // namespace

// The bin works on the store's category folder. The button wiring comes after Refill, and Refill
// already calls ShowPreview itself, so the first preview does not depend on the row-changed
// signal.
RecycleBinDialog::RecycleBinDialog(CardStore& store, Prompter& prompter, QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_bin(store.CategoryFolder()),
      m_prompter(prompter),
      m_model(new QStandardItemModel(this)) {
    BuildDialog(*this, *res::FindDialogTemplate(res::kRecycleBinDialog));
    m_view = Control<QTreeView>(*this, res::kRecycleBinItems);
    m_preview = Control<QPlainTextEdit>(*this, res::kRecycleBinPreview);
    m_preview->setReadOnly(true);
    m_view->setModel(m_model);
    m_view->setHeaderHidden(false);
    m_view->setRootIsDecorated(false);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Refill();
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &RecycleBinDialog::ShowPreview);
    connect(m_view, &QTreeView::doubleClicked, this, &RecycleBinDialog::RestoreSelected);
    auto* restore = Control<QPushButton>(*this, res::kRecycleBinRestore);
    // Removes any connection already made from the button's signals to this dialog, so a click
    // only restores and leaves the dialog open to show the refreshed list.
    disconnect(restore, nullptr, this, nullptr);
    connect(restore, &QPushButton::clicked, this, &RecycleBinDialog::RestoreSelected);
    connect(Control<QPushButton>(*this, res::kRecycleBinEmpty), &QPushButton::clicked, this,
            &RecycleBinDialog::EmptyBin);
    connect(Control<QPushButton>(*this, res::kRecycleBinHistory), &QPushButton::clicked, this,
            &RecycleBinDialog::ShowHistory);
}

// Model clear() also drops the header labels, so they are set again on every refill. The library
// column takes its name from kLibraries, indexed by the item's library number.
void RecycleBinDialog::Refill() {
    m_items = m_bin.List();
    m_model->clear();
    m_model->setHorizontalHeaderLabels(
        {QStringLiteral("删除时间"), QStringLiteral("资料库"), QStringLiteral("类别"), QStringLiteral("卡片")});
    for (const TrashItem& item : m_items) {
        const std::string_view library = kLibraries[static_cast<std::size_t>(item.library)].name;
        m_model->appendRow(
            {new QStandardItem(When(item.deletedAt)),
             new QStandardItem(QString::fromUtf8(library.data(), static_cast<qsizetype>(library.size()))),
             new QStandardItem(ToScreenText(item.categoryName)), new QStandardItem(What(item))});
    }
    // Only the first three columns fit their contents; the fourth, the longest text, stretches to
    // the rest of the width.
    for (int column = 0; column < 3; ++column) {
        m_view->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    m_view->header()->setStretchLastSection(true);
    // Making row 0 current gives the preview and the history button an item to work on right away.
    if (!m_items.empty()) {
        m_view->setCurrentIndex(m_model->index(0, 0));
    }
    // Called directly so the preview also updates when the bin is empty and no row becomes
    // current.
    ShowPreview();
    Control<QPushButton>(*this, res::kRecycleBinRestore)->setEnabled(!m_items.empty());
    Control<QPushButton>(*this, res::kRecycleBinEmpty)->setEnabled(!m_items.empty());
    Control<QPushButton>(*this, res::kRecycleBinHistory)->setEnabled(!m_items.empty());
}

// An invalid or out-of-range current row shows the empty-bin message, or nothing when items exist.
// A damaged item shows its stored error instead of being read.
void RecycleBinDialog::ShowPreview() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || current.row() >= ItemCount()) {
        m_preview->setPlainText(m_items.empty() ? QStringLiteral("回收站是空的。") : QString());
        return;
    }
    const TrashItem& item = m_items[static_cast<std::size_t>(current.row())];
    if (item.error) {
        m_preview->setPlainText(QString::fromStdString(item.error.Message()));
        return;
    }
    // Read when chosen, and only as much as a look needs: the first cards of a big item, contents left in the
    // file for a category's list of names.
    const bool namesOnly = item.kind == TrashItem::Kind::Category;
    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    if (StoreError error =
            ReadCategoryFile(item.file, ReadMode::ContentsOnDemand, HeaderCheck::Check, {name, count, &cards})) {
        m_preview->setPlainText(QString::fromStdString(error.Message()));
        return;
    }
    // E.g. a card item with 250 cards shows 200, then the line saying 50 more remain; a category
    // item with 250 shows all 250 names.
    const std::size_t shown = std::min(cards.Size(), namesOnly ? kPreviewNames : kPreviewCards);
    QStringList parts;
    for (std::size_t i = 0; i < shown; ++i) {
        if (namesOnly) {
            parts << ToScreenText(cards.NameAt(i));
            continue;
        }
        // Each card reads as 【name】, then its address when it has one, then its content on the
        // next line, with CRLF turned into LF for the editor.
        const CardRecord& card = cards.At(i);
        parts << QStringLiteral("【") + ToScreenText(card.name) + QStringLiteral("】") +
                     (card.address.empty() ? QString() : QStringLiteral(" ") + ToScreenText(card.address)) +
                     QLatin1Char('\n') +
                     ToScreenText(card.content).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    if (shown < cards.Size()) {
        parts << QStringLiteral("……还有 %1 张卡片，还原以后可以在类别中看到。").arg(cards.Size() - shown);
    }
    // Names go one per line; cards are separated by a blank line.
    m_preview->setPlainText(parts.join(namesOnly ? QStringLiteral("\n") : QStringLiteral("\n\n")));
}

// Restores each selected row, or the current row when nothing is selected, as after a
// double-click. A failed restore does not stop the rest. The messages are gathered into one
// notice, shown after the list is rebuilt. m_restored becomes true on the first success and stays
// true.
void RecycleBinDialog::RestoreSelected() {
    std::vector<std::string> ids;
    for (const QModelIndex& row : m_view->selectionModel()->selectedRows()) {
        ids.push_back(m_items[static_cast<std::size_t>(row.row())].id);
    }
    if (ids.empty() && m_view->currentIndex().isValid()) {
        ids.push_back(m_items[static_cast<std::size_t>(m_view->currentIndex().row())].id);
    }
    std::string failures;
    // Oldest first: a category comes back before cards deleted from it later.
    std::sort(ids.begin(), ids.end());
    for (const std::string& id : ids) {
        // Each restore is its own data-folder write, so an error names only that item.
        if (StoreError error = m_store.WriteInDataFolder([&] { return m_bin.Restore(id); })) {
            failures += (failures.empty() ? "" : "\n") + error.Message();
        } else {
            m_restored = true;
        }
    }
    Refill();
    if (!failures.empty()) {
        m_prompter.Notice(failures);
    }
}

// Reads the current item's file from the bin. When it has several cards, the user picks one by
// name. The chosen card's versions are then opened under the item's library and category name.
// Cancelling the choice does nothing.
void RecycleBinDialog::ShowHistory() {
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid() || current.row() >= ItemCount()) {
        return;
    }
    const TrashItem& item = m_items[static_cast<std::size_t>(current.row())];
    // Every card of the item, read from the bin: its versions are under its name in its category.
    std::string name;
    std::int32_t count = 0;
    CardTable cards;
    if (StoreError error =
            ReadCategoryFile(item.file, ReadMode::ContentsOnDemand, HeaderCheck::Check, {name, count, &cards})) {
        m_prompter.Notice(error.Message());
        return;
    }
    if (cards.Empty()) {
        m_prompter.Notice("这一项没有卡片。");
        return;
    }
    // With a single card no choice is asked.
    std::string cardName(cards.NameAt(0));
    if (cards.Size() > 1) {
        QStringList names;
        for (std::size_t i = 0; i < cards.Size(); ++i) {
            names << ToScreenText(cards.NameAt(i));
        }
        bool chosen = false;
        const QString picked = QInputDialog::getItem(
            this, QStringLiteral("历史版本"), QStringLiteral("查看哪一张卡片的历史版本："), names, 0, false, &chosen);
        if (!chosen) {
            return;
        }
        // The list shows screen text, so the picked name is turned back into stored text to match
        // the history's keys.
        cardName = ToStoredText(picked.toStdString());
    }
    const CardHistory history(m_store.CategoryFolder());
    HistoryDialog dialog(history, {item.library, item.categoryName, cardName}, std::nullopt, {}, m_prompter, this);
    dialog.exec();
}

// Asks first, with No as the default answer. The list is refilled even when emptying fails, so it
// shows what the bin still holds.
void RecycleBinDialog::EmptyBin() {
    if (m_items.empty() ||
        !m_prompter.Confirm("回收站中的卡片和类别将被永久删除，不能再还原，继续吗？", Prompter::Default::No)) {
        return;
    }
    if (StoreError error = m_store.WriteInDataFolder([this] { return m_bin.Empty(); })) {
        m_prompter.Notice(error.Message());
    }
    Refill();
}

// The lambdas keep references to frame, store and prompter, so these must outlive the command. The
// value returned to RunTool is whether any item was restored.
void InstallRecycleBin(CMainFrame& frame, CardStore& store, Prompter& prompter) {
    frame.Provide(CommandId::RecycleBin, [&frame, &store, &prompter] {
        RunTool(frame.Operations(), store, [&] {
            RecycleBinDialog dialog(store, prompter, &frame);
            dialog.exec();
            return dialog.Restored();
        });
    });
}

}  // namespace quillet
