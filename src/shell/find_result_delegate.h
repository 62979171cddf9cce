#pragma once

#include <QFontMetricsF>
#include <QStyledItemDelegate>

namespace quillet {

// A row of the search results on two lines: the card's name and where it lies, then the line around the match
// with the match marked (for a name hit, the words marked in the name).
class FindResultDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindResultDelegate)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// How wide the card's name is drawn in a row whose text area is `areaWidth` wide: the whole name, rounded up to
// a pixel so that eliding keeps it whole, but at most two thirds of the row.
int FoundNameWidth(const QFontMetricsF& boldMetrics, const QString& name, int areaWidth);

}  // namespace quillet
