#pragma once

#include <QAbstractListModel>

#include "shell/card_finder.h"

namespace quillet {

// The finder's hits as a list: name hits first, then the cards found by their text or address, growing as
// batches arrive. Texts are converted for the screen only when a row is shown.
class FindResultsModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindResultsModel)

public:
    enum Role {
        PlaceRole = Qt::UserRole + 1,  // 资料库 › 类别
        LineRole,                      // the line around the first match; empty for a name hit
        MarkStartRole,                 // the match within the line, in UTF-16 units
        MarkLengthRole,
        NameMarkRole,  // the first match in the name, as a QPoint (start, length) in UTF-16 units
    };

    explicit FindResultsModel(const CardFinder& finder, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    const QuickHit* Hit(int row) const;

    // Takes in what the finder has now: a new text's results replace the rows, more of the same are inserted.
    void Update(bool reset);

private:
    const CardFinder& m_finder;
    int m_names = 0, m_others = 0;  // rows shown of each kind
};

}  // namespace quillet
