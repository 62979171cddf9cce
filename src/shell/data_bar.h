#pragma once

#include "entry/entry_pane.h"
#include "entry/prompter.h"
#include "res/menus.h"
#include "shell/category_navigator.h"
#include "shell/quillet_view.h"
#include "shell/settings_file.h"
#include "shell/store_signals.h"
#include "store/card_store.h"
#include "ui/card_tree_model.h"
#include "ui/dynamic_dialog.h"

class QCheckBox;
class QComboBox;
class QModelIndex;
class QTabBar;
class QTreeView;

namespace quillet {

// The navigation pane of entry mode: the four libraries as tabs, the categories of the current one in a
// list, the open category and its cards as a tree. Selecting shows a card (or the category's summary) in the
// editor; leaving a changed card asks whether to save it. It is the pane the card operations work on.
class DataBar final : public DynamicBarDialog, public EntryPane {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataBar)

public:
    DataBar(CardStore& store, Prompter& prompter, NameInput& input, CQuilletView& editor, AppSettings& settings,
            QWidget* parent = nullptr);

    // The initial load: the remembered library, category and card.
    void InitialLoad();

    // EntryPane.
    int CategoryCount() const override;
    std::string CategoryAt(int index) const override;
    std::optional<int> SelectedCategory() const override;
    void InsertCategory(int index, const std::string& name, const std::filesystem::path& file) override;
    void RemoveCategory(int index) override;
    void SelectCategory(int index) override;
    void ClearCategories() override;
    TreeSelection SelectedItem() const override;
    int CardItemCount() const override;
    std::string CardItemText(int row) const override;
    std::string ViewerText() const override;
    SelectedRecord SelectedCard() const override;
    SelectedRecord ShownCard() const override;
    void RefillTree() override;
    void ResetTree(const std::string& categoryName) override;
    void ClearTree() override;
    void RenameCategoryNode(const std::string& name) override;
    void RenameCardItem(int row, const std::string& name) override;
    void RemoveCardItem(int row) override;
    void SelectCategoryNode() override;
    void SelectCardItem(int row) override;
    void ReloadLibrary() override;
    std::string EditorText() const override { return m_editor.Text(); }
    // A text that is no card of the file (a summary, a hint): shown read-only, so it can never be saved into one.
    void SetEditorText(const std::string& text) override;
    bool EditorHoldsSelectedCard() const override;
    bool EditorModified() const override { return m_editor.Modified(); }
    void SetEditorModified(bool modified) override { m_editor.SetModified(modified); }

    void SetAlwaysOnTopBox(bool onTop);
    // Wide enough to show the four library tabs without scroll arrows.
    int PreferredWidth() const;
    // The bar's panes in keyboard order: tabs, category list, tree.
    QList<QWidget*> FocusPanes() const;
    // A card just added at the end of the open table: appended to the tree, selected and shown with its text
    // selected, without reloading anything.
    void AddCardItemAndSelect(const std::string& name);
    // Opens the category at that list index as choosing it does, without the save question.
    void OpenCategoryAt(int index);
    // Choosing a category from elsewhere (a capture window): the save question for a changed card first, as
    // every move asks it. False when the save failed: nothing changed.
    bool ChooseCategory(int index);
    // The library of the tab shown: a real one, also while the store is on reading mode's search results.
    int ShownLibrary() const;
    // Shows that library and its category of that name (stored text; empty: the one the library shows), asking
    // about a changed card as any move does. False when the user stayed, or there is no such category.
    bool ShowCategory(int library, const std::string& categoryName);
    // Shows that card of that category (stored texts), at its place or, moved since, by its name. False when the
    // user stayed, or the card is no longer there.
    bool ShowFoundCard(int library, const std::string& categoryName, std::size_t position, const std::string& name);
    // The save question for a changed card, before something else replaces what the editor shows. False when
    // the save failed and the card stays.
    bool AskAboutEditedCard() { return SaveBeforeLeaving(CurrentCardItem()); }

    // Escape does nothing here: the bar is part of the main window, not a dialog to dismiss.
    void reject() override;

signals:
    void alwaysOnTopChanged(bool onTop);
    // A command of the main frame, asked for by a gesture in the bar (a double click renames).
    void commandRequested(CommandId id);
    void libraryChanged();
    // The Delete key in the tree, with an item selected: the card operations delete it.
    void deleteKeyPressed();
    void contextMenuRequested(res::Popup popup, QPoint globalPosition);
    // What others (another writer, a sync tool) changed, for the window's message bar: news, never a question.
    void othersChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QModelIndex Root() const;
    QModelIndex CardItem(int row) const;
    void Load();
    // Reads everything again when others changed it since: the store's library, its categories, the card.
    void CatchUp();
    // Others' writes to the library's category files: shown at once, unless a card is being typed into.
    void TakeInChangesOnDisk(int library);
    // Others changed the open category while a card has unsaved text: the list follows them and the typed text
    // stays, unsaved, with its cursor, as long as they left that card as it was read (else its save merges both
    // sides later). False when it could not follow.
    bool FollowKeepingTypedText();
    // After a reload: the card shown before, renamed by another writer, is found by its text and shown again.
    void FollowRenamedCard(const std::optional<CardRecord>& shown, std::size_t shownAt);
    void ShowSummary();
    void ShowCard(std::size_t index);
    // Anything but a card of the open table: the editor is read-only until a card is shown again.
    void ShowNoCard(const std::string& text);

    // The user's actions.
    void OnTabChanged(int index);
    void OnCategoryChosen(int index);
    void OnSelectionChanged(const QModelIndex& current, const QModelIndex& previous);
    void OnDoubleClicked(const QModelIndex& item);
    void OnContextMenu(const QPoint& position);
    // Asks the save question for the card that is being left; Yes writes it. False when the save failed:
    // the move is abandoned and the text kept.
    bool SaveBeforeLeaving(const QModelIndex& leaving);
    // The selected card's row in the tree, or an invalid index when no card is selected.
    QModelIndex CurrentCardItem() const;
    void UpdateEditorMode();
    void ShowEmptySummary();

    CardStore& m_store;
    Prompter& m_prompter;
    NameInput& m_input;
    CQuilletView& m_editor;
    QTabBar* m_tabs;
    QComboBox* m_categories;
    QTreeView* m_tree;
    CardTreeModel* m_model;
    QCheckBox* m_alwaysOnTop;
    AppSettings& m_settings;
    StoreSignals* m_signals;
    CategoryNavigator m_navigator;
    // Set while the pane changes its own controls, so their signals are not taken for the user's.
    int m_updating = 0;
    // The editor shows the selected card as read from the open table, so its text may be saved into that card.
    bool m_editorHoldsCard = false;
    // Which card of the open table the editor shows.
    static constexpr std::size_t kNoCard = static_cast<std::size_t>(-1);
    std::size_t m_shownCard = kNoCard;
    // Others changed the store while the bar was not seen.
    bool m_stale = false;
    bool m_othersChangesWaiting = false;  // others wrote while a card had unsaved text
    struct ShownBefore {
        std::optional<CardRecord> card;
        std::size_t index = 0;
    };
    ShownBefore ShownCardNow() const;
    // Others changed the card shown (and not typed into): the user hears of it, and where its text went.
    void TellShownCardChanged(const CardRecord& before, const CardRecord& after);
    // Where the user is in the editor: the text, the cursor, the selection and the scroll.
    struct EditorPlace {
        QString text;
        int anchor = 0;
        int position = 0;
        int scrolled = 0;
    };
    EditorPlace PlaceInEditor() const;
    // Puts the cursor, the selection and the scroll back; where the text changed meanwhile, a position moves
    // with the text around it.
    void ReturnToPlace(const EditorPlace& place);
};

}  // namespace quillet
