#pragma once

#include <optional>

#include "entry/entry_pane.h"
#include "entry/prompter.h"
#include "store/card_store.h"

namespace quillet {

// The user's operations on the categories and cards of the current library in entry mode. Each one checks,
// asks, writes the category file whole and then updates the shared state and the pane. A file is written
// before anything in memory changes, so a write that fails leaves file, table and screen as they were, and
// says so.
class CardOperations final {
public:
    CardOperations(CardStore& store, EntryPane& pane, Prompter& prompter, NameInput& input, CaptureOpener& capture)
        : m_store(store), m_pane(pane), m_prompter(prompter), m_input(input), m_capture(capture) {}

    void CreateCategory();
    void RenameCategory();
    void DeleteCategory();
    void DeleteAllCategories();
    void DeleteAllCards();
    void DeleteCard();
    // The Delete key in the tree: the selected card, or the category when its node is selected.
    void DeleteWithKey();
    void RenameCard();
    void SaveCard();
    void PreviousCard() { StepCard(-1); }
    void NextCard() { StepCard(+1); }
    void NewCard();
    // Puts back what the last deletion of this run took (a card, the cards, a category, the categories) from
    // the recycle bin, and shows it.
    void UndoDelete();
    bool CanUndoDelete() const { return !m_lastDeletion.empty(); }

    // Writes the editor's text into the selected card (text libraries); false when the write failed.
    bool SaveOpenCard();

    // Before the program closes: asks the save question (Yes, No, Cancel) for a changed card. False keeps the
    // program open.
    bool SaveQuestionAtClosing();
    // Before entry mode gives way to reading mode or the tray: the save question with Yes and No only. False
    // when Yes was answered and the write failed: entry mode stays.
    bool SaveQuestionBeforeModeSwitch();

private:
    enum class Key { Menu, Delete };
    void RemoveSelectedCard(Key key);
    void RemoveSelectedCategory(Key key);
    int Library() const { return m_store.Library(); }
    const LibraryState& Row() const { return m_store.Remembered(m_store.Library()); }
    // Writes the open category as `cards`, keeping `removed` in the recycle bin first; the bin keeps them only
    // when the write went through. False (and told) when anything failed: nothing is deleted.
    bool WriteKeepingInBin(const CardTable& removed, const CardTable& cards, std::vector<std::string>& ids,
                           std::optional<std::size_t> position = std::nullopt);
    std::string LibraryName() const;
    void StepCard(int direction);
    // Writes the open category; a refusal or failure is told to the user.
    bool Write(const std::string& categoryName, const CardTable& cards, VersionSource source = VersionSource::Edit);
    // The category name check, failing closed: a folder that cannot be read is said, not taken as free.
    bool NameIsFree(const std::string& name, std::string_view takenNotice);
    // Selects the category node and shows its summary, read-only.
    void ShowSummary();
    void ClearEditor();
    // Before a command replaces what the editor shows: the save question for a changed card (Yes, No, Cancel).
    // False when the user cancelled or the save failed.
    bool AskAboutChangedCard();
    void MarkSaved();
    // Asks the save question when the editor was changed; false when the user cancelled or the save failed.
    bool SaveQuestionAllowsLeaving(int reselectRow);
    // The open category's file went away after it was read (another program deleted or moved it): the typed
    // text stays until it is somewhere. False when the user chose to go on editing, or that failed.
    bool SaveIntoGoneCategory(const std::string& cardName, const std::string& text);
    // Writes the card into that category (opened now), replacing the text of a card of its name when `replace`,
    // else under a name free there; then shows it. False (and told) when the write failed.
    bool WriteCardInto(const std::filesystem::path& file, const std::string& cardName, const std::string& text,
                       bool replace);

    CardStore& m_store;
    EntryPane& m_pane;
    Prompter& m_prompter;
    NameInput& m_input;
    CaptureOpener& m_capture;
    // The recycle bin's items that the last deletion made, and their library.
    std::vector<std::string> m_lastDeletion;
    int m_lastDeletionLibrary = 0;
};

}  // namespace quillet
