/*
 * Presents the finder's current results as one flat list: name hits first, then the other hits.
 * The row counts are cached in m_names and m_others. Update compares those counts with the
 * finder's and either inserts the new rows or resets the model. data turns the hit's strings into
 * screen text and converts the byte offsets of a mark into lengths in that screen text.
 */
#include "shell/find_results_model.h"

#include <QPoint>

#include "shell/match_highlight.h"
#include "store/libraries.h"
#include "ui/screen_text.h"

namespace quillet {

FindResultsModel::FindResultsModel(const CardFinder& finder, QObject* parent)
    : QAbstractListModel(parent), m_finder(finder) {}

// A flat list: any valid parent has no children.
int FindResultsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_names + m_others; }

const QuickHit* FindResultsModel::Hit(int row) const {
    const CardFinder::Results& results = m_finder.Current();
    // The row is checked against the cached counts and then against the vectors themselves, since
    // the finder may hold fewer hits than the last Update saw.
    if (row < 0 || row >= m_names + m_others) {
        return nullptr;
    }
    // Example: with m_names at 3, row 5 maps to others[2].
    const auto [kind, at] = row < m_names ? std::pair{&results.names, row} : std::pair{&results.others, row - m_names};
    return static_cast<std::size_t>(at) < kind->size() ? &(*kind)[static_cast<std::size_t>(at)] : nullptr;
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const {
    const QuickHit* hit = Hit(index.row());
    if (!hit) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
            return ToScreenText(hit->name);
        case PlaceRole:
            return QString::fromUtf8(kLibraries[static_cast<std::size_t>(hit->library)].name) + QStringLiteral(" › ") +
                   ToScreenText(hit->categoryName);
        case LineRole:
            return ToScreenText(hit->line);
        case MarkStartRole:
            // markStart is an offset into the hit's original line; converting the prefix before it
            // gives the mark's start in the converted text.
            return static_cast<int>(ToScreenText(std::string_view(hit->line).substr(0, hit->markStart)).size());
        case MarkLengthRole:
            return static_cast<int>(
                ToScreenText(std::string_view(hit->line).substr(hit->markStart, hit->markLength)).size());
        case NameMarkRole: {
            const std::vector<std::pair<int, int>> marks =
                ScreenMatchRanges(ToScreenText(hit->name), m_finder.Matcher());
            // Only the first range is returned, with x as the start and y as the length, which is
            // how the delegate reads it.
            return marks.empty() ? QPoint() : QPoint(marks.front().first, marks.front().second);
        }
        case Qt::ToolTipRole:
            return data(index, PlaceRole).toString() + QStringLiteral(" › ") + ToScreenText(hit->name);
        default:
            return {};
    }
}

void FindResultsModel::Update(bool reset) {
    const CardFinder::Results& results = m_finder.Current();
    const int names = static_cast<int>(results.names.size());
    const int others = static_cast<int>(results.others.size());
    // A reset, or either list getting shorter, resets the whole model, because existing rows can
    // no longer be matched up; growth only appends rows.
    if (reset || names < m_names || others < m_others) {
        beginResetModel();
        m_names = names;
        m_others = others;
        endResetModel();
        return;
    }
    if (names > m_names) {
        beginInsertRows({}, m_names, names - 1);
        m_names = names;
        endInsertRows();
    }
    if (others > m_others) {
        // Other hits follow the name hits, and m_names is already updated here. Example: 3 names,
        // 2 others growing to 5 inserts rows 5 to 7.
        beginInsertRows({}, m_names + m_others, m_names + others - 1);
        m_others = others;
        endInsertRows();
    }
}

}  // namespace quillet
