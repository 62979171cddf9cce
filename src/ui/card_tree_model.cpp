/*
 * Presents a category's cards to Qt views, either as a tree with one root row (the category) above
 * the cards, or, after ResetList, as a flat list of cards. Card names are not held as separate
 * strings: each row keeps a Span (offset, length) into the shared byte buffer m_bytes, which
 * FillNames fills at a reset and Store appends to. An index's internal id tells card rows
 * (kCardId) from the root (0). Names go out as raw stored bytes under kStoredNameRole and as
 * screen text for display and tool tips.
 */
#include "ui/card_tree_model.h"

#include "store/card_table.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

// Children of the root carry this id; the root itself carries 0.
constexpr quintptr kCardId = 1;

}  // namespace

CardTreeModel::CardTreeModel(QObject* parent) : QAbstractItemModel(parent) {
    m_images[static_cast<int>(Image::EmptyCategory)] = QIcon(QStringLiteral(":/images/category_empty.svg"));
    m_images[static_cast<int>(Image::Category)] = QIcon(QStringLiteral(":/images/category.svg"));
    m_images[static_cast<int>(Image::Card)] = QIcon(QStringLiteral(":/images/card.svg"));
}

CardTreeModel::Span CardTreeModel::Store(std::string_view name) {
    // Storing "ab" when the buffer holds 5 bytes gives {5, 2} and grows the buffer to 7 bytes.
    const Span span{m_bytes.size(), name.size()};
    m_bytes += name;
    return span;
}

void CardTreeModel::Reset(const std::string& categoryName, const CardTable& cards) {
    beginResetModel();
    m_hasRoot = true;
    m_categoryName = categoryName;
    FillNames(cards);
    endResetModel();
}

void CardTreeModel::ResetList(const CardTable& cards) {
    beginResetModel();
    m_hasRoot = false;
    m_categoryName.clear();
    FillNames(cards);
    endResetModel();
}

// Reserves the total length of all names first, so the appends below never reallocate.
void CardTreeModel::FillNames(const CardTable& cards) {
    m_bytes.clear();
    m_names.clear();
    std::size_t total = 0;
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        total += cards.NameAt(i).size();
    }
    m_bytes.reserve(total);
    m_names.reserve(cards.Size());
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        m_names.push_back(Store(cards.NameAt(i)));
    }
}

// A tree with the category's root and no cards.
void CardTreeModel::Reset(const std::string& categoryName) { Reset(categoryName, CardTable{}); }

void CardTreeModel::Clear() {
    beginResetModel();
    m_hasRoot = false;
    m_categoryName.clear();
    m_bytes.clear();
    // Unlike the resets, Clear also gives back the buffers' memory.
    m_bytes.shrink_to_fit();
    m_names.clear();
    m_names.shrink_to_fit();
    endResetModel();
}

QModelIndex CardTreeModel::RootIndex() const { return m_hasRoot ? createIndex(0, 0, quintptr(0)) : QModelIndex(); }

QModelIndex CardTreeModel::CardIndex(int row) const {
    return row >= 0 && row < CardCount() ? createIndex(row, 0, kCardId) : QModelIndex();
}

bool CardTreeModel::IsRoot(const QModelIndex& index) const {
    // Any valid index of this model that is not a card is the root, since only those two kinds are
    // ever created.
    return index.isValid() && index.model() == this && index.internalId() != kCardId;
}

int CardTreeModel::CardRow(const QModelIndex& index) const {
    return index.isValid() && index.model() == this && index.internalId() == kCardId ? index.row() : -1;
}

std::string CardTreeModel::CardName(int row) const {
    return row >= 0 && row < CardCount() ? std::string(NameOf(m_names[static_cast<std::size_t>(row)])) : std::string();
}

void CardTreeModel::RenameCategory(const std::string& name) {
    m_categoryName = name;
    const QModelIndex root = RootIndex();
    emit dataChanged(root, root);
}

void CardTreeModel::SetRootImage(Image image) {
    m_rootImage = image;
    const QModelIndex root = RootIndex();
    emit dataChanged(root, root, {Qt::DecorationRole});
}

void CardTreeModel::RenameCard(int row, const std::string& name) {
    if (row < 0 || row >= CardCount()) {
        return;
    }
    // The new name is appended; the old bytes stay unused in m_bytes until the next reset or
    // Clear.
    m_names[static_cast<std::size_t>(row)] = Store(name);
    const QModelIndex changed = CardIndex(row);
    emit dataChanged(changed, changed);
}

void CardTreeModel::RemoveCard(int row) {
    if (row < 0 || row >= CardCount()) {
        return;
    }
    // In list mode RootIndex is invalid, so the removal is reported at the top level, where the
    // cards sit.
    beginRemoveRows(RootIndex(), row, row);
    m_names.erase(m_names.begin() + row);
    endRemoveRows();
}

void CardTreeModel::AppendCard(const std::string& name) {
    // Without a root (list mode, or cleared) nothing is appended.
    if (!m_hasRoot) {
        return;
    }
    beginInsertRows(RootIndex(), CardCount(), CardCount());
    m_names.push_back(Store(name));
    endInsertRows();
}

QModelIndex CardTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0) {
        return {};
    }
    // At the top level a flat list exposes the cards directly, while a tree has only row 0, the
    // root.
    if (!parent.isValid()) {
        if (!m_hasRoot) {
            return CardIndex(row);
        }
        return row == 0 ? RootIndex() : QModelIndex();
    }
    return IsRoot(parent) ? CardIndex(row) : QModelIndex();
}

QModelIndex CardTreeModel::parent(const QModelIndex& child) const {
    // A card's parent is the root, which is an invalid index in list mode; the root itself has no
    // parent.
    return CardRow(child) >= 0 ? RootIndex() : QModelIndex();
}

int CardTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) {
        // The top level has one row (the root) in tree mode, and the cards otherwise.
        return m_hasRoot ? 1 : CardCount();
    }
    return IsRoot(parent) ? CardCount() : 0;
}

int CardTreeModel::columnCount(const QModelIndex&) const { return 1; }

QVariant CardTreeModel::data(const QModelIndex& index, int role) const {
    const int row = CardRow(index);
    // An invalid index, or one from another model, gives empty data for every role.
    if (row < 0 && !IsRoot(index)) {
        return {};
    }
    const std::string_view name =
        row >= 0 ? NameOf(m_names[static_cast<std::size_t>(row)]) : std::string_view(m_categoryName);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return ToScreenText(name);
        case Qt::DecorationRole:
            // The root shows m_rootImage, set by SetRootImage; cards always show the card picture.
            return m_images[static_cast<int>(row >= 0 ? Image::Card : m_rootImage)];
        case kStoredNameRole:
            return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
        default:
            return {};
    }
}

Qt::ItemFlags CardTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

}  // namespace quillet
