#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <functional>

#include "shell/card_finder.h"
#include "shell/quillet_view.h"

class QLabel;
class QLineEdit;
class QListView;

namespace quillet {

class CardStore;
class FindResultsModel;

// Entry mode's search as you type, over the editor while it is in use: the field and the results. Up and Down
// choose, Enter opens the card, Escape goes back to where the user was. The card opened shows every match
// marked; the next and previous match go on across the results. The text stays for them when the panel hides.
class FindPanel final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindPanel)

public:
    // Opens a found card in the window; false when it could not (the user stayed, or the card is gone).
    using CardOpener = std::function<bool(const QuickHit& hit)>;

    FindPanel(CardStore& store, CQuilletView& editor, QWidget* cover, CardOpener opener, QWidget* parent);

    QLineEdit* Field() const { return m_field; }
    QListView* List() const { return m_list; }
    CardFinder& Finder() { return m_finder; }

    // The search command: the field takes the keys, with what it holds selected.
    void Start();
    // The next (+1) or previous (-1) match in the editor, then in the next or previous card found.
    void GoToMatch(int direction);
    // Opens the chosen result; false when there is none or it could not be opened.
    bool OpenChosen();
    // Hides the results and gives the keys back to where they were.
    void Dismiss();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnTextEdited(const QString& text);
    void OnResults(bool reset);
    void ShowFoundCards(bool reset);
    void ShowResults();
    void FitOverCover();
    // Marks the matches of the current text in the editor; none without a text.
    void MarkMatches();
    // Selects that match in the editor (an index into the marked places).
    bool SelectMatch(int direction);

    CQuilletView& m_editor;
    QWidget* m_cover;
    CardOpener m_opener;
    CardFinder m_finder;
    QLineEdit* m_field;
    QLabel* m_status;
    QListView* m_list;
    FindResultsModel* m_model;
    QPointer<QWidget> m_returnFocus;
    std::vector<std::pair<int, int>> m_marks;
    QTimer m_laterResults;
    bool m_userMoved = false;  // chose a row since the text last changed
};

}  // namespace quillet
