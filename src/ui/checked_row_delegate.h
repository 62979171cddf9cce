#pragma once

#include <QApplication>
#include <QStyle>
#include <QStyledItemDelegate>

namespace quillet {

// Rows of a list with check boxes, tall enough that the boxes of neighbouring rows do not touch.
class CheckedRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        const int indicator = style->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget);
        return QStyledItemDelegate::sizeHint(option, index).expandedTo(QSize(0, indicator + 6));
    }
};

}  // namespace quillet
