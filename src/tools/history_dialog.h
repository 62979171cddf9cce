#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "entry/prompter.h"
#include "store/card_history.h"
#include "store/version_restore.h"
#include "ui/dynamic_dialog.h"

class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;

namespace quillet {

class CMainFrame;
class CardStore;

// 历史版本: the versions of one card, newest first; the text of the chosen one and how it differs from the
// card's text now; and 恢复此版本. A card that is gone (in the recycle bin) shows its versions without a restore.
class HistoryDialog final : public DynamicDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HistoryDialog)

public:
    // Brings a version back into the card; empty when the card is gone.
    using Restore = std::function<StoreError(const CardVersion& version)>;

    HistoryDialog(const CardHistory& history, CardPlace place, std::optional<CardRecord> current, Restore restore,
                  Prompter& prompter, QWidget* parent = nullptr);

    int VersionCount() const { return static_cast<int>(m_versions.size()); }
    void Choose(int row);
    // Asks first; the card's text now becomes a version of its own.
    void RestoreChosen();
    bool Restored() const { return m_restored; }

private:
    void Refill();
    void ShowChosen();
    const CardVersion* Chosen() const;

    const CardHistory& m_history;
    CardPlace m_place;
    std::optional<CardRecord> m_current;
    Restore m_restore;
    Prompter& m_prompter;
    QTreeView* m_view;
    QStandardItemModel* m_model;
    QPlainTextEdit* m_text;
    QPlainTextEdit* m_compare;
    QPushButton* m_restoreButton;
    std::vector<CardVersion> m_versions;
    QString m_readError;  // what could not be read of the history, said instead of "no versions yet"
    bool m_restored = false;
};

// Shows the comparison of two stored texts: removed lines on red, added lines on green, the characters that
// changed within a line marked more strongly.
void ShowComparison(QPlainTextEdit& view, std::string_view older, std::string_view newer);

// CommandId::CardHistory (menu 卡片, the card context menus, the viewer): the selected card's versions.
void InstallCardHistory(CMainFrame& frame, CardStore& store, Prompter& prompter);

}  // namespace quillet
