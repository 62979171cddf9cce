#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "store/card_record.h"

namespace quillet {

class CardTable;

// A pane that lists cards in a tree: the data bar, or the reading window while reading mode runs. The commands
// that act on "the selected card" (save as text, the card viewer, visiting a site) ask the pane in use. Names
// and texts are stored text (code page 936).
class CardPane {
public:
    virtual ~CardPane() = default;

    // The tree: one category node whose children are the cards, by row; or, for search results, the cards
    // alone.
    struct TreeSelection {
        enum class Kind { None, Category, Card } kind = Kind::None;
        int row = -1;  // for Kind::Card
    };
    virtual TreeSelection SelectedItem() const = 0;
    virtual std::string CardItemText(int row) const = 0;
    // The record a selected card stands for, in the table it comes from; no table when no card is selected.
    struct SelectedRecord {
        const CardTable* table = nullptr;
        std::size_t index = 0;
    };
    virtual SelectedRecord SelectedCard() const = 0;
    // The record the pane shows for the selected card, which a visit opens: by name the first of its name.
    virtual SelectedRecord ShownCard() const = 0;
    // What the card viewer shows for the selection: the card, the site, the hit or the category's summary.
    virtual std::string ViewerText() const = 0;
    // The tree again from the open table (its cards were put in another order), the selected card kept.
    virtual void RefillTree() = 0;
};

// The category list of entry mode, in file order.
class CategoryList {
public:
    virtual ~CategoryList() = default;
    virtual int CategoryCount() const = 0;
    virtual std::string CategoryAt(int index) const = 0;
    virtual std::optional<int> SelectedCategory() const = 0;
    // The category's file goes with it, so choosing it later opens that file.
    virtual void InsertCategory(int index, const std::string& name, const std::filesystem::path& file) = 0;
    virtual void RemoveCategory(int index) = 0;
    virtual void SelectCategory(int index) = 0;
    virtual void ClearCategories() = 0;
    // List, tree and editor from the files again, as a switch to the current library does.
    virtual void ReloadLibrary() = 0;
};

// The card tree of entry mode, as the operations change it.
class CardTree : public CardPane {
public:
    virtual int CardItemCount() const = 0;
    // Empties the tree and gives it a single category node, expanded and selected.
    virtual void ResetTree(const std::string& categoryName) = 0;
    virtual void ClearTree() = 0;
    virtual void RenameCategoryNode(const std::string& name) = 0;
    virtual void RenameCardItem(int row, const std::string& name) = 0;
    virtual void RemoveCardItem(int row) = 0;
    // A selection made here is shown as a click would show it: the card in the editor, or the summary.
    virtual void SelectCategoryNode() = 0;
    virtual void SelectCardItem(int row) = 0;
};

// The editor of entry mode.
class CardEditor {
public:
    virtual ~CardEditor() = default;
    virtual std::string EditorText() const = 0;
    // A text that stands for no card (a summary, nothing, a site as shown): never saved into a card.
    virtual void SetEditorText(const std::string& text) = 0;
    // The editor shows the text of the card selected in the tree: only then may a save write it into that card.
    virtual bool EditorHoldsSelectedCard() const = 0;
    virtual bool EditorModified() const = 0;
    virtual void SetEditorModified(bool modified) = 0;
};

// What the entry-mode operations change on screen: the data bar's category list and card tree, and the
// editor. The data bar implements it; tests use a stand-in.
class EntryPane : public CategoryList, public CardTree, public CardEditor {};

// The name and site questions; the answer is the value, nothing when cancelled. Texts are UTF-8, names and
// sites stored text.
class NameInput {
public:
    virtual ~NameInput() = default;
    virtual std::optional<std::string> AskName(const std::string& title, const std::string& initialText,
                                               const std::string& caption) = 0;
    // Starts from `site`; the answer holds name, address and description.
    virtual std::optional<CardRecord> AskSite(const CardRecord& site) = 0;
};

// The quick-capture windows: at most one is open.
class CaptureOpener {
public:
    virtual ~CaptureOpener() = default;
    virtual bool IsOpen() const = 0;
    // Opens the window of a library's kind for the category at that list index; false when it cannot.
    virtual bool OpenCaptureWindow(int library, int categoryIndex) = 0;
};

}  // namespace quillet
