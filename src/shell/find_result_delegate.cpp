/*
 * Paints each search-result row by hand. The style first draws the row's background and selection
 * with the text removed. The bold name, the faint place and the matched line are then drawn over
 * it, each with at most one stretch on a translucent marking colour. FoundNameWidth splits the
 * first line between name and place, and sizeHint asks for two text lines plus a margin.
 */
#include "shell/find_result_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "shell/find_results_model.h"

namespace quillet {
namespace {

// Rows are inset by this margin on the left and right and by half of it at the top and bottom.
constexpr int kMargin = 4;

// Text with one stretch on a marking background, elided at the right edge.
void DrawMarked(QPainter& painter, const QRect& area, const QString& text, int markStart, int markLength,
                const QColor& markColor) {
    const QFontMetrics metrics = painter.fontMetrics();
    // No character is narrower than a space: what lies beyond that many is never seen, and is not laid out.
    const qsizetype most = area.width() / std::max(1, metrics.horizontalAdvance(QLatin1Char(' '))) + 2;
    const QString shown = metrics.elidedText(text.left(most), Qt::ElideRight, area.width());
    // A mark that starts past the elided text is not drawn; a mark running into the ellipsis is
    // measured only over the characters actually shown.
    if (markLength > 0 && markStart < shown.size()) {
        const int left = metrics.horizontalAdvance(shown.left(markStart));
        const int width = metrics.horizontalAdvance(shown.mid(markStart, markLength));
        // The mark is filled before the text is drawn, so the text stays on top of it.
        painter.fillRect(QRect(area.left() + left, area.top(), width, area.height()), markColor);
    }
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

}  // namespace

void FindResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString name = item.text;
    // The text is cleared so that the style draws only the background, selection and focus; the
    // name is drawn below with its own font and mark.
    item.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    painter->save();
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group = option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    const QColor text = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor faint = text;
    faint.setAlphaF(0.6f);
    // On a selected row the mark uses the highlighted-text colour, so it stays visible on top of
    // the selection colour.
    QColor mark = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Highlight);
    mark.setAlphaF(0.35f);

    const QRect area = option.rect.adjusted(kMargin, kMargin / 2, -kMargin, -kMargin / 2);
    const int lineHeight = option.fontMetrics.height();
    QRect first(area.left(), area.top(), area.width(), lineHeight);
    QFont bold = option.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(text);
    // Fractional metrics of the bold font on the painter's device are used, so the width matches
    // what is actually drawn.
    const int nameWidth = FoundNameWidth(QFontMetricsF(bold, painter->device()), name, area.width());
    const QPoint nameMark = index.data(FindResultsModel::NameMarkRole).toPoint();
    // The first line is cut down to nameWidth for the name; the place starts three margins (12 px)
    // after it and takes what is left.
    DrawMarked(*painter, first.adjusted(0, 0, nameWidth - first.width(), 0), name, nameMark.x(), nameMark.y(), mark);
    painter->setFont(option.font);
    painter->setPen(faint);
    DrawMarked(*painter, first.adjusted(nameWidth + 3 * kMargin, 0, 0, 0),
               index.data(FindResultsModel::PlaceRole).toString(), 0, 0, mark);
    painter->setPen(text);
    // The second line sits directly below the first, one font height down.
    const QRect second(area.left(), area.top() + lineHeight, area.width(), lineHeight);
    const QString line = index.data(FindResultsModel::LineRole).toString();
    DrawMarked(*painter, second, line, index.data(FindResultsModel::MarkStartRole).toInt(),
               index.data(FindResultsModel::MarkLengthRole).toInt(), mark);
    painter->restore();
}

int FoundNameWidth(const QFontMetricsF& boldMetrics, const QString& name, int areaWidth) {
    // The whole-pixel advance is rounded down, and eliding to it cut a short name to "Ema…".
    return std::min(qCeil(boldMetrics.horizontalAdvance(name)), areaWidth * 2 / 3);
}

QSize FindResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& /*index*/) const {
    // Example: a font height of 16 gives 2·16+4 = 36 px; every row gets the same height, which
    // suits the list's uniform item sizes.
    return {option.rect.width(), 2 * option.fontMetrics.height() + kMargin};
}

}  // namespace quillet
