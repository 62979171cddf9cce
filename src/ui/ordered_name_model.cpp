/*
 * Shows names in an order held outside the model: row i displays names[order[i]]. Both vectors are
 * read through pointers the model does not own, so they must outlive it or be swapped out by
 * another Reset. Reordered redraws a range of rows after the order is changed in place.
 */
#include "ui/ordered_name_model.h"

#include "ui/screen_text.h"

namespace quillet {

OrderedNameModel::OrderedNameModel(QObject* parent) : QAbstractListModel(parent) {}

void OrderedNameModel::Reset(const std::vector<std::string>* names, const std::vector<std::size_t>* order) {
    beginResetModel();
    m_names = names;
    m_order = order;
    endResetModel();
}

void OrderedNameModel::Reordered(std::size_t first, std::size_t last) {
    emit dataChanged(index(static_cast<int>(first)), index(static_cast<int>(last)), {Qt::DisplayRole});
}

int OrderedNameModel::rowCount(const QModelIndex& parent) const {
    // A null order gives zero rows, so a model that was never reset shows nothing and never reads
    // m_names.
    return parent.isValid() || !m_order ? 0 : static_cast<int>(m_order->size());
}

QVariant OrderedNameModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    return ToScreenText((*m_names)[(*m_order)[static_cast<std::size_t>(index.row())]]);
}

}  // namespace quillet
