/*
 * Lists names as rows that each have a check box. Each name is a span into one block of bytes and
 * becomes screen text only when a view asks for that row's display role. One tick byte per row
 * holds its check state. Ticks change one row at a time through setData, or all rows at once
 * through TickAll and InvertTicks, which send one signal for every row. Ticked reads them back as
 * row numbers.
 */
#include "ui/checked_name_model.h"

#include "ui/screen_text.h"

namespace quillet {

CheckedNameModel::CheckedNameModel(QObject* parent) : QAbstractListModel(parent) {}

void CheckedNameModel::Clear() {
    // An empty list: a count of zero, with a name source that yields empty views.
    Reset([](std::size_t) { return std::string_view(); }, 0);
}

// Returns row numbers in ascending order: ticks 0, 1, 1 give {1, 2}.
std::vector<std::size_t> CheckedNameModel::Ticked() const {
    std::vector<std::size_t> ticked;
    for (std::size_t i = 0; i < m_ticked.size(); ++i) {
        if (m_ticked[i]) {
            ticked.push_back(i);
        }
    }
    return ticked;
}

void CheckedNameModel::TickAll() {
    m_ticked.assign(m_ticked.size(), 1);
    TicksChanged();
}

void CheckedNameModel::InvertTicks() {
    for (char& ticked : m_ticked) {
        ticked = ticked ? 0 : 1;
    }
    TicksChanged();
}

// Sends one dataChanged over all rows and names only the check role, so views redraw just the
// boxes. With no rows, index(rowCount() - 1) would be index(-1), so nothing is sent.
void CheckedNameModel::TicksChanged() {
    if (!m_ticked.empty()) {
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
    }
}

int CheckedNameModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_spans.size());
}

QVariant CheckedNameModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const std::size_t row = static_cast<std::size_t>(index.row());
    switch (role) {
        case Qt::DisplayRole: {
            const Span span = m_spans[row];
            return ToScreenText(std::string_view(m_bytes).substr(span.offset, span.length));
        }
        case Qt::CheckStateRole:
            return m_ticked[row] ? Qt::Checked : Qt::Unchecked;
        default:
            return {};
    }
}

bool CheckedNameModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !index.isValid() || index.row() >= rowCount()) {
        return false;
    }
    // Any value other than Qt::Checked, including Qt::PartiallyChecked, clears the tick.
    m_ticked[static_cast<std::size_t>(index.row())] = value.toInt() == Qt::Checked ? 1 : 0;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags CheckedNameModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

}  // namespace quillet
