/*
 * Test helpers for the entry code. ScriptedInput answers the name and site dialogs from queued
 * replies and logs every request. RecordingCapture logs each capture-window opening. FakePane
 * keeps categories, tree rows, selection and editor text in public fields that tests set and
 * inspect. FakePane also reads and drives the CardStore it is given: Open loads a category into
 * the store and copies its card names into the tree, and the two Select calls rebuild the editor
 * text from the store's current state. ReloadLibrary relists the store's categories for the
 * store's current library and opens the remembered one.
 */
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

#include "entry/entry_pane.h"
#include "entry/prompter.h"
#include "store/card_store.h"
#include "store/card_text.h"
#include "support/scripted_prompter.h"

namespace quillet::test {

// The name and site dialogs, answered from a script: nullopt is Cancel.
class ScriptedInput final : public NameInput {
public:
    // Records the three arguments joined with '|' before consulting the script, so a test can
    // check what an unexpected dialog was asked. An exhausted script fails the test and returns
    // nullopt, which the caller sees as Cancel.
    std::optional<std::string> AskName(const std::string& title, const std::string& initialText,
                                       const std::string& caption) override {
        asked.push_back(title + "|" + initialText + "|" + caption);
        if (names.empty()) {
            ADD_FAILURE() << "unexpected name dialog " << title;
            return std::nullopt;
        }
        // Copied before pop_front, since a reference to the front element would dangle after the
        // pop.
        const std::optional<std::string> answer = names.front();
        names.pop_front();
        return answer;
    }
    // The record is logged as passed, so tests can check what the dialog would have shown. An
    // exhausted script fails the test and answers Cancel.
    std::optional<CardRecord> AskSite(const CardRecord& site) override {
        siteShown.push_back(site);
        if (sites.empty()) {
            ADD_FAILURE() << "unexpected site dialog";
            return std::nullopt;
        }
        const std::optional<CardRecord> answer = sites.front();
        sites.pop_front();
        return answer;
    }

    // Consumed front first, one entry per dialog; a nullopt entry answers Cancel.
    std::deque<std::optional<std::string>> names;
    std::deque<std::optional<CardRecord>> sites;
    // One "title|initialText|caption" string per AskName call, in call order.
    std::vector<std::string> asked;
    std::vector<CardRecord> siteShown;
};

class RecordingCapture final : public CaptureOpener {
public:
    // True only after at least one opening and while the test has not set closed; a new opening
    // clears closed again.
    bool IsOpen() const override { return !opened.empty() && !closed; }
    bool OpenCaptureWindow(int library, int categoryIndex) override {
        // Pairs of library and category index in call order; the opening always reports success.
        opened.emplace_back(library, categoryIndex);
        closed = false;
        return true;
    }
    std::vector<std::pair<int, int>> opened;
    bool closed = false;
};

// A plain stand-in for the data bar and the editor: it shows a selected card or the summary the simple way.
class FakePane final : public EntryPane {
public:
    // Holds a reference, so the store must outlive the pane.
    explicit FakePane(CardStore& store) : m_store(store) {}

    int CategoryCount() const override { return static_cast<int>(categories.size()); }
    std::string CategoryAt(int index) const override { return categories.at(index); }
    std::optional<int> SelectedCategory() const override { return selectedCategory; }
    // The path is ignored; index must lie in [0, size] or the insert is undefined.
    void InsertCategory(int index, const std::string& name, const std::filesystem::path&) override {
        categories.insert(categories.begin() + index, name);
    }
    // The category selection is dropped whichever row is removed.
    void RemoveCategory(int index) override {
        categories.erase(categories.begin() + index);
        selectedCategory.reset();
    }
    void SelectCategory(int index) override { selectedCategory = index; }
    void ClearCategories() override {
        categories.clear();
        selectedCategory.reset();
    }

    TreeSelection SelectedItem() const override { return selection; }
    int CardItemCount() const override { return static_cast<int>(cards.size()); }
    std::string CardItemText(int row) const override { return cards.at(row); }
    std::string ViewerText() const override { return {}; }
    SelectedRecord SelectedCard() const override { return {}; }
    SelectedRecord ShownCard() const override { return {}; }
    void RefillTree() override {}
    // Leaves the category node selected with row -1, the same selection SelectCategoryNode sets.
    void ResetTree(const std::string& categoryName) override {
        categoryNode = categoryName;
        cards.clear();
        selection = {TreeSelection::Kind::Category, -1};
    }
    void ClearTree() override {
        categoryNode.reset();
        cards.clear();
        selection = {};
    }
    void RenameCategoryNode(const std::string& name) override { categoryNode = name; }
    void RenameCardItem(int row, const std::string& name) override { cards.at(row) = name; }
    // Keeps the selection on the same card when an earlier row goes. For example, with row 3
    // selected, removing row 1 moves the selection to row 2.
    void RemoveCardItem(int row) override {
        cards.erase(cards.begin() + row);
        if (selection.kind == TreeSelection::Kind::Card && selection.row > row) {
            --selection.row;
        }
    }
    // The summary uses the remembered category name and the store's card count, not the tree rows.
    // It clears both holdsCard and modified.
    void SelectCategoryNode() override {
        selection = {TreeSelection::Kind::Category, -1};
        holdsCard = false;
        const int library = m_store.Library();
        editor = CategorySummary(library, m_store.Remembered(library).categoryName,
                                 static_cast<int>(m_store.Cards().Size()));
        modified = false;
    }
    void SelectCardItem(int row) override {
        selection = {TreeSelection::Kind::Card, row};
        // Looks up the first card with this name. If none is found, the index equals Size, and the
        // editor and holdsCard keep their previous values. The selection, the store's selected
        // card and modified still change.
        const std::size_t index = m_store.Cards().FindFirst(cards.at(row));
        m_store.SelectCard(cards.at(row));
        if (index < m_store.Cards().Size()) {
            editor = quillet::EditorText(m_store.Library(), m_store.Cards().At(index));
            holdsCard = true;
        }
        modified = false;
    }
    void ReloadLibrary() override {
        // Counts reloads for the tests. The lists are cleared first, so categories from the
        // previous library do not linger.
        ++reloads;
        ClearCategories();
        ClearTree();
        const int library = m_store.Library();
        for (const CategoryInfo& info : m_store.ListCategories(library, HeaderCheck::Check)) {
            categories.push_back(info.name);
            // The !selectedCategory test means only the first category matching the remembered
            // name is selected and opened; later duplicates are just listed.
            if (info.name == m_store.Remembered(library).categoryName && !selectedCategory) {
                // The index of the entry just pushed.
                selectedCategory = CategoryCount() - 1;
                Open(info.file);
            }
        }
    }

    // Opens a category as a click in the list does: loads it, fills the tree, selects the node.
    void Open(const std::filesystem::path& file) {
        m_store.OpenCategoryFile(file, HeaderCheck::Check);
        // The tree node takes the stored name that the store reports after loading, not the file
        // name.
        ResetTree(m_store.Open().storedName);
        for (std::size_t i = 0; i < m_store.Cards().Size(); ++i) {
            cards.emplace_back(m_store.Cards().NameAt(i));
        }
        SelectCategoryNode();
    }

    std::string EditorText() const override { return editor; }
    void SetEditorText(const std::string& text) override {
        // Text set this way never counts as the selected card until SelectCardItem runs again.
        editor = text;
        holdsCard = false;
    }
    // Both conditions matter: holdsCard can remain true after ResetTree changes the selection to
    // the category node.
    bool EditorHoldsSelectedCard() const override { return holdsCard && selection.kind == TreeSelection::Kind::Card; }
    bool EditorModified() const override { return modified; }
    void SetEditorModified(bool value) override { modified = value; }

    std::vector<std::string> categories;
    std::optional<int> selectedCategory;
    std::optional<std::string> categoryNode;
    std::vector<std::string> cards;
    TreeSelection selection;
    std::string editor;
    bool modified = false;
    bool holdsCard = false;
    int reloads = 0;

private:
    CardStore& m_store;
};

}  // namespace quillet::test
