/*
 * Finds a search's matches in the stored form of an on-screen text, maps them back to on-screen
 * positions, and turns those positions into background marks for a document. ScreenMatchRanges
 * converts the widget text once, runs MatchRanges on the stored text, and walks forward through
 * it, adding the screen length of each gap and of each match. MatchSelections then lays one cursor
 * selection over each resulting range.
 */
#include "shell/match_highlight.h"

#include <QPalette>
#include <QTextCursor>
#include <QTextDocument>

#include "store/quick_search.h"
#include "ui/screen_text.h"

namespace quillet {

std::vector<std::pair<int, int>> ScreenMatchRanges(const QString& text, const TextMatcher& matcher) {
    std::vector<std::pair<int, int>> screen;
    // With no words or no text there is nothing to find, so the conversion is skipped.
    if (matcher.WordCount() == 0 || text.isEmpty()) {
        return screen;
    }
    const std::string stored = FromScreenText(text);
    // Each piece between two places is converted once, so a long text costs one conversion in all.
    std::size_t storedAt = 0;
    qsizetype screenAt = 0;
    const auto screenLength = [&](std::size_t from, std::size_t length) {
        return ToScreenText(std::string_view(stored).substr(from, length)).size();
    };
    // Each start must lie at or after the previous range's end, since the gap start - storedAt is
    // unsigned.
    for (const auto& [start, length] : MatchRanges(stored, matcher)) {
        // A gap of 7 stored units that shows as 5 screen units moves screenAt on by 5, so it
        // always points at the match's screen start.
        screenAt += screenLength(storedAt, start - storedAt);
        // The match is measured alone, so its screen width is used even where its stored form has
        // a different size.
        const qsizetype shown = screenLength(start, length);
        screen.emplace_back(static_cast<int>(screenAt), static_cast<int>(shown));
        screenAt += shown;
        storedAt = start + length;
    }
    return screen;
}

QList<QTextEdit::ExtraSelection> MatchSelections(QTextDocument& document,
                                                 const std::vector<std::pair<int, int>>& ranges,
                                                 const QPalette& palette) {
    const QColor base = palette.color(QPalette::Base);
    const QColor highlight = palette.color(QPalette::Highlight);
    QColor mark;
    // Each channel is the mean of the two, e.g. base (1, 1, 1) and highlight (0, 0.4, 0.8) give
    // (0.5, 0.7, 0.9).
    mark.setRgbF((base.redF() + highlight.redF()) / 2, (base.greenF() + highlight.greenF()) / 2,
                 (base.blueF() + highlight.blueF()) / 2);
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(static_cast<qsizetype>(ranges.size()));
    for (const auto& [start, length] : ranges) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(&document);
        selection.cursor.setPosition(start);
        // The anchor stays at start and the position moves to the end, so the selection spans the
        // range.
        selection.cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        selection.format.setBackground(mark);
        selections << selection;
    }
    return selections;
}

}  // namespace quillet
