#pragma once

#include <QList>
#include <QString>
#include <QTextEdit>
#include <utility>
#include <vector>

#include "store/text_search.h"

class QPalette;
class QTextDocument;

namespace quillet {

// Where the words of a search occur in a text as the widgets hold it: (position, length) in UTF-16 units, in
// order. The places are the search's own: the text is matched as the stored text it stands for.
std::vector<std::pair<int, int>> ScreenMatchRanges(const QString& text, const TextMatcher& matcher);

// Marks for those places in a document, on a background between the palette's base and highlight colours,
// so a dark theme shows them too.
QList<QTextEdit::ExtraSelection> MatchSelections(QTextDocument& document,
                                                 const std::vector<std::pair<int, int>>& ranges,
                                                 const QPalette& palette);

}  // namespace quillet
