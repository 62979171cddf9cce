/*
 * Carries out the entry window's commands on categories and cards: creating, renaming and deleting
 * them, saving the edited card, stepping between cards and undoing the last deletion. Most
 * commands first check the library, then settle an unsaved card through AskAboutChangedCard or
 * SaveQuestionAllowsLeaving, then write through the store, and change the pane's tree and list
 * only after that write succeeds. Deletions go through the recycle bin. Their item ids are kept in
 * m_lastDeletion together with m_lastDeletionLibrary, so that UndoDelete can restore them from the
 * last one back.
 */
#include "entry/card_operations.h"

#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "store/card_text.h"
#include "store/codec.h"
#include "store/recycle_bin.h"
#include "store/text_format.h"

namespace quillet {
namespace {

using Kind = EntryPane::TreeSelection::Kind;
// Growth step for the empty table that DeleteAllCards writes in place of the cards.
constexpr std::size_t kLoadGrowthStep = 500;

}  // namespace

std::string CardOperations::LibraryName() const { return std::string(kLibraries[Library()].name); }

// Returns false once the store's message has been shown, so callers stop before they touch the
// pane.
bool CardOperations::Write(const std::string& categoryName, const CardTable& cards, VersionSource source) {
    if (StoreError error = m_store.WriteOpenCategory(categoryName, cards, source)) {
        m_prompter.Notice(error.Message());
        return false;
    }
    return true;
}

// Clears the store's edited mark and the editor's modified flag together, so neither leads to a
// save question about text that needs no saving.
void CardOperations::MarkSaved() {
    m_store.MarkCardEdited(false);
    m_pane.SetEditorModified(false);
}

void CardOperations::ShowSummary() {
    // The category node is what a summary stands for: no card stays selected under a text that is not its own.
    m_pane.SelectCategoryNode();
    // The count is the size of the open category's table in the store.
    m_pane.SetEditorText(CategorySummary(Library(), Row().categoryName, static_cast<int>(m_store.Cards().Size())));
    MarkSaved();
}

bool CardOperations::AskAboutChangedCard() {
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    // Only a changed card needs a question; other editor text passes. The card's row is passed on
    // so that Cancel can select it again.
    if (selected.kind != Kind::Card || !m_pane.EditorModified()) {
        return true;
    }
    return SaveQuestionAllowsLeaving(selected.row);
}

void CardOperations::ClearEditor() {
    m_pane.SetEditorText({});
    MarkSaved();
}

bool CardOperations::SaveOpenCard() {
    // For anything outside the libraries, or the web library, it returns true without writing, so
    // callers go on as after a save.
    if (!IsLibrary(Library()) || Library() == kWebLibrary) {
        return true;
    }
    // Nothing is open after every category was deleted: writing now would bring a deleted file back.
    if (!m_store.Open().IsOpen()) {
        return true;
    }
    // Only the text of the card the editor was filled with goes into it; a summary or an emptied editor is no
    // card's text.
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    if (selected.kind != Kind::Card || !m_pane.EditorHoldsSelectedCard()) {
        MarkSaved();
        return true;
    }
    const std::string name = m_pane.CardItemText(selected.row);
    // If the write fails and the category's file no longer exists, the text goes through
    // SaveIntoGoneCategory; any other failure is shown, and the edited text stays in the editor.
    if (StoreError error = m_store.WriteCardText(name, m_pane.EditorText())) {
        std::error_code ignored;
        if (!std::filesystem::exists(m_store.Open().file, ignored)) {
            return SaveIntoGoneCategory(name, m_pane.EditorText());
        }
        m_prompter.Notice(error.Message());
        return false;
    }
    m_store.SelectCard(name);
    MarkSaved();
    return true;
}

bool CardOperations::SaveQuestionAtClosing() {
    if (!IsLibrary(Library())) {
        return true;
    }
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    if (selected.kind != Kind::Card) {
        MarkSaved();
        return true;
    }
    if (!m_pane.EditorModified()) {
        return true;
    }
    // The store's edited mark is set before the question, and a No answer returns with the mark
    // still set.
    m_store.MarkCardEdited(true);
    switch (m_prompter.AskSave(kSaveQuestion)) {
        case SaveAnswer::Cancel:
            return false;
        case SaveAnswer::No:
            return true;
        case SaveAnswer::Yes:
            // A failed save keeps the program open, so the text is not lost.
            return Library() == kWebLibrary || SaveOpenCard();
    }
    return true;
}

bool CardOperations::SaveQuestionBeforeModeSwitch() {
    if (!IsLibrary(Library()) || Library() == kWebLibrary) {
        return true;
    }
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    if (selected.kind != Kind::Card) {
        MarkSaved();
        return true;
    }
    if (!m_pane.EditorModified()) {
        return true;
    }
    m_store.MarkCardEdited(true);
    // Any answer other than Yes lets the switch go on without saving.
    if (m_prompter.AskSave(kSaveQuestion, false) != SaveAnswer::Yes) {
        return true;
    }
    // A failed write keeps entry mode and the mark: nothing is put away unsaved.
    return SaveOpenCard();
}

bool CardOperations::SaveIntoGoneCategory(const std::string& cardName, const std::string& text) {
    const OpenCategory gone = m_store.Open();
    RecycleBin bin(m_store.CategoryFolder());
    std::optional<TrashItem> inBin;
    for (TrashItem& item : bin.List()) {  // newest first: the deletion that took it
        // A match needs the same library, original file name and stored category name; bin items
        // with an error are skipped.
        if (item.kind == TrashItem::Kind::Category && !item.error && item.library == Library() &&
            item.originalFile == gone.file.filename().string() && item.categoryName == gone.storedName) {
            inBin = std::move(item);
            break;
        }
    }
    const std::string question =
        Filled("类别“%s”的文件在读出以后被别的程序删除或移走了，卡片“%s”还没有保存。\n\n", ToUtf8(gone.storedName),
               ToUtf8(cardName)) +
        (inBin ? "放回类别：从回收站放回这个类别，把卡片存进去。\n另存：把卡片存进您指定的类别（没有就新建一个）。\n"
                 "取消：文字留在编辑框里。"
               : "是：把卡片存进您指定的类别（没有就新建一个）。\n否：文字留在编辑框里。");
    // With a bin item, Choose offers three answers: Yes restores, No saves elsewhere, Cancel keeps
    // the text. Without one, Confirm's yes is mapped to No (save elsewhere) and its no to Cancel.
    const SaveAnswer answer = inBin ? m_prompter.Choose(question, "放回类别", "另存…")
                                    : (m_prompter.Confirm(question) ? SaveAnswer::No : SaveAnswer::Cancel);
    if (answer == SaveAnswer::Cancel) {
        return false;
    }
    if (answer == SaveAnswer::Yes) {
        RestoreOutcome outcome;
        // The restore runs inside WriteInDataFolder. The outcome gives the file the category came
        // back as, and replace = true lets the card take the place of a card of the same name
        // there.
        if (StoreError error = m_store.WriteInDataFolder([&] { return bin.Restore(inBin->id, &outcome); })) {
            m_prompter.Notice(error.Message());
            return false;
        }
        return WriteCardInto(outcome.file, cardName, text, true);
    }
    const std::optional<std::string> target = m_input.AskName("卡片另存到类别", gone.storedName, "Quillet");
    if (!target) {
        return false;
    }
    // A readable category of that name gets the card as a new card. Otherwise a new category is
    // created, and the store's open category, now the new one, is written.
    for (const CategoryInfo& info : m_store.ListCategories(Library(), HeaderCheck::Check)) {
        if (!info.error && info.name == *target) {
            return WriteCardInto(info.file, cardName, text, false);
        }
    }
    if (StoreError error = m_store.CreateCategory(Library(), *target)) {
        m_prompter.Notice(error.Message());
        return false;
    }
    return WriteCardInto(m_store.Open().file, cardName, text, false);
}

bool CardOperations::WriteCardInto(const std::filesystem::path& file, const std::string& cardName,
                                   const std::string& text, bool replace) {
    // Opening the target makes it the store's open category, whose cards and stored name are used
    // below. On failure the pane is reloaded and the text stays in the editor.
    if (StoreError error = m_store.OpenCategoryFile(file, HeaderCheck::Check)) {
        m_prompter.Notice(error.Message() + "\n卡片没有保存，文字还在编辑框里。");
        m_pane.ReloadLibrary();
        return false;
    }
    CardTable cards = m_store.Cards();
    std::string name = cardName;
    const std::size_t found = cards.FindFirst(name);
    // Replacing happens only when a card of that name exists; ReplaceFirstNamed keeps that card's
    // name and address and puts in the new text.
    if (replace && found < cards.Size()) {
        cards.ReplaceFirstNamed(name, [&](const CardRecord& card) {
            return CardRecord{card.name, text, card.address};
        });
    } else {
        // A clashing name gets a numbered suffix, starting from (2), and each candidate is checked
        // afresh: if "A" and "A（2）" exist, the card is stored as "A（3）".
        for (int n = 2; cards.FindFirst(name) < cards.Size(); ++n) {
            name = cardName + ToStoredText("（" + std::to_string(n) + "）");
        }
        cards.Append({name, text, ""});
    }
    const std::string categoryName = m_store.Open().storedName;
    if (!Write(categoryName, cards)) {
        return false;
    }
    MarkSaved();
    // The written category and card are remembered before the pane reloads the library.
    m_store.RememberCategory(Library(), categoryName, file);
    m_store.RememberCard(Library(), name);
    m_pane.ReloadLibrary();
    return true;
}

void CardOperations::CreateCategory() {
    if (!IsLibrary(Library())) {
        return;
    }
    if (!AskAboutChangedCard()) {
        return;
    }
    // The data folder is made sure of before the name is asked for.
    m_store.EnsureDataFolder();
    const std::optional<std::string> name = m_input.AskName("请输入新类别名称", "", LibraryName());
    // NameIsFree shows its own notice on a refusal; a cancelled dialog returns without one.
    if (!name || !NameIsFree(*name, "这个类型已经存在，不能重复加入！")) {
        return;
    }
    if (StoreError error = m_store.CreateCategory(Library(), *name)) {
        m_prompter.Notice(error.Message());
        return;
    }
    // The new category is appended as the last one and selected. The tree is then reset to its
    // single node, which is opened, and the summary is shown.
    m_pane.InsertCategory(m_pane.CategoryCount(), *name, m_store.Open().file);
    m_pane.SelectCategory(m_pane.CategoryCount() - 1);
    m_pane.ResetTree(*name);
    m_store.SetCategoryNodeOpen(true);
    ShowSummary();
}

bool CardOperations::NameIsFree(const std::string& name, std::string_view takenNotice) {
    StoreError readError;
    // Unreadable counts as taken: a name that cannot be checked against every category is refused.
    switch (m_store.CheckCategoryName(Library(), name, &readError)) {
        case CategoryNameCheck::Taken:
            m_prompter.Notice(std::string(takenNotice));
            return false;
        case CategoryNameCheck::Unreadable:
            m_prompter.Notice(readError.Message() + "\n无法确认类别名称没有重复，这次没有修改。");
            return false;
        case CategoryNameCheck::Free:
            break;
    }
    return true;
}

void CardOperations::RenameCategory() {
    if (!IsLibrary(Library())) {
        return;
    }
    const std::optional<int> selected = m_pane.SelectedCategory();
    if (!selected || !AskAboutChangedCard()) {
        return;
    }
    const std::optional<std::string> name =
        m_input.AskName("请进行类别名称的修改：", ToUtf8(Row().categoryName), LibraryName());
    if (!name || !NameIsFree(*name, "这个类型已经存在，类型名称修改失败！")) {
        return;
    }
    // The open table is written under the new name with VersionSource::Rename. Only after that is
    // the pane's entry replaced at the same position.
    if (!Write(*name, m_store.Cards(), VersionSource::Rename)) {
        return;
    }
    m_pane.RemoveCategory(*selected);
    m_pane.InsertCategory(*selected, *name, m_store.Open().file);
    m_pane.SelectCategory(*selected);
    m_pane.RenameCategoryNode(*name);
    ShowSummary();
}

void CardOperations::DeleteWithKey() {
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    if (selected.kind == Kind::Card) {
        RemoveSelectedCard(Key::Delete);
    } else if (selected.kind == Kind::Category) {
        RemoveSelectedCategory(Key::Delete);
    }
}

void CardOperations::DeleteCategory() { RemoveSelectedCategory(Key::Menu); }

void CardOperations::RemoveSelectedCategory(Key key) {
    if (!IsLibrary(Library())) {
        return;
    }
    const std::optional<int> selected = m_pane.SelectedCategory();
    // A changed card is saved first, so that its text goes into the bin with the category.
    if (!selected || !AskAboutChangedCard() ||
        !m_prompter.Confirm("即将删除本类型和其中的所有卡片资料，继续吗？", Prompter::Default::No)) {
        return;
    }
    // The file is looked up by name among the readable categories; if no file is found, the
    // command ends without a notice.
    const std::string target = m_pane.CategoryAt(*selected);
    std::filesystem::path file;
    for (const CategoryInfo& info : m_store.ListCategories(Library())) {
        if (!info.error && info.name == target) {
            file = info.file;
            break;
        }
    }
    if (file.empty()) {
        return;
    }
    std::string id;
    // TrashCategory moves the file into the bin and reports the item id, which becomes the only
    // undoable deletion.
    if (StoreError error = m_store.WriteInDataFolder(
            [&] { return RecycleBin(m_store.CategoryFolder()).TrashCategory(file, Library(), &id); })) {
        m_prompter.Notice(error.Message());
        return;
    }
    m_lastDeletion = {id};
    m_lastDeletionLibrary = Library();
    m_store.ForgetDeletedCategory(file);
    m_pane.RemoveCategory(*selected);
    m_pane.ClearTree();
    // The Delete key passes over a first category without a name.
    const int first = key == Key::Delete && m_pane.CategoryCount() > 0 && m_pane.CategoryAt(0).empty() ? 1 : 0;
    // The first category left is remembered, or an empty name when none remain, before the reload.
    m_store.RememberCategory(Library(), first < m_pane.CategoryCount() ? m_pane.CategoryAt(first) : std::string());
    m_pane.ReloadLibrary();
}

void CardOperations::DeleteAllCategories() {
    if (!IsLibrary(Library())) {
        return;
    }
    // When the current row has neither a category nor a card name, there is nothing to delete.
    if (Row().categoryName.empty() && Row().cardName.empty()) {
        m_prompter.Notice("没有可以删除的类别！");
        return;
    }
    if (!AskAboutChangedCard()) {
        return;
    }
    // No changes nothing: the editor keeps the card it shows.
    if (m_prompter.Confirm(Filled("此操作将会删除【%s】中所有的类型和所有的卡片资料，继续吗？", LibraryName()),
                           Prompter::Default::No)) {
        std::string failures;
        RecycleBin bin(m_store.CategoryFolder());
        m_lastDeletion.clear();
        m_lastDeletionLibrary = Library();
        // Each file is trashed on its own, and failures are collected while the loop goes on. The
        // lambda returns no error in every case, so `refused` only reports WriteInDataFolder's own
        // refusal.
        const StoreError refused = m_store.WriteInDataFolder([&] {
            for (const std::filesystem::path& file : CategoryFiles(m_store.CategoryFolder(), Library())) {
                std::string id;
                if (StoreError error = bin.TrashCategory(file, Library(), &id)) {
                    failures += error.Message() + "\n";
                } else {
                    // Ids are added in file order, and UndoDelete restores them from the last back
                    // to the first.
                    m_lastDeletion.push_back(id);
                }
            }
            return StoreError{};
        });
        if (refused) {
            m_prompter.Notice(refused.Message());
            return;
        }
        m_pane.ClearTree();
        m_pane.ClearCategories();
        // The open category's file is gone: nothing may write it back.
        m_store.CloseCategory();
        ClearEditor();
        // After a failure some files are still there, so the library is reloaded to show them.
        if (!failures.empty()) {
            m_prompter.Notice(failures);
            m_pane.ReloadLibrary();
        }
    }
}

void CardOperations::DeleteAllCards() {
    if (!IsLibrary(Library())) {
        return;
    }
    // A category must be open and have a stored name before its cards can be cleared.
    if (!m_store.Open().IsOpen() || m_store.Open().storedName.empty()) {
        m_prompter.Notice("没有选择类别，不能继续操作！");
        return;
    }
    if (!AskAboutChangedCard() ||
        !m_prompter.Confirm("即将删除本类别中的所有卡片资料，继续吗？", Prompter::Default::No)) {
        return;
    }
    // All cards go into the bin while an empty table is written in their place.
    CardTable empty;
    empty.SetGrowthStep(kLoadGrowthStep);
    std::vector<std::string> ids;
    if (!WriteKeepingInBin(m_store.Cards(), empty, ids)) {
        return;
    }
    m_lastDeletion = ids;
    m_lastDeletionLibrary = Library();
    m_pane.ResetTree(m_store.Open().storedName);
    m_store.SetCategoryNodeOpen(true);
    ClearEditor();
}

void CardOperations::DeleteCard() { RemoveSelectedCard(Key::Menu); }

void CardOperations::RemoveSelectedCard(Key key) {
    if (!IsLibrary(Library())) {
        return;
    }
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    if (selected.kind != Kind::Card || !m_prompter.Confirm("即将删除本卡片资料，继续吗？")) {
        return;
    }
    const std::string name = m_pane.CardItemText(selected.row);
    CardTable cards = m_store.Cards();
    // FindFirst finds the first card with the shown name. If there is none, nothing is written,
    // but the item is still removed from the list below.
    const std::size_t index = cards.FindFirst(name);
    if (index < cards.Size()) {
        std::vector<std::string> ids;
        // Reordered({index}) gives a table holding just that card, which is what goes into the
        // bin; its index is passed along as the position.
        const CardTable removed = cards.Reordered({index});
        cards.RemoveAt(index);
        if (!WriteKeepingInBin(removed, cards, ids, index)) {
            return;
        }
        m_lastDeletion = ids;
        m_lastDeletionLibrary = Library();
    }
    // The menu goes on to the next card, the Delete key back to the one above.
    if (key == Key::Menu && selected.row + 1 < m_pane.CardItemCount()) {
        m_pane.SelectCardItem(selected.row + 1);
    } else if (selected.row > 0) {
        m_pane.SelectCardItem(selected.row - 1);
    } else {
        m_pane.SelectCategoryNode();
    }
    // The item is removed after the new selection is made, while selected.row still points at the
    // deleted item.
    m_pane.RemoveCardItem(selected.row);
}

bool CardOperations::WriteKeepingInBin(const CardTable& removed, const CardTable& cards, std::vector<std::string>& ids,
                                       std::optional<std::size_t> position) {
    std::string id;
    // A content error in the removed cards stops everything before any write. Otherwise
    // TrashCardsWhile puts the cards in the bin around the write of the remaining table and sets
    // id when it made an item.
    const StoreError error = removed.ContentError() ? removed.ContentError() : m_store.WriteInDataFolder([&] {
        return RecycleBin(m_store.CategoryFolder())
            .TrashCardsWhile(
                Library(), m_store.Open().storedName, removed,
                [&] { return m_store.WriteOpenCategory(m_store.Open().storedName, cards); }, &id, position);
    });
    if (error) {
        m_prompter.Notice(error.Message() + "\n卡片没有删除。");
        return false;
    }
    // ids ends up with at most one entry; an empty id leaves it empty, so that deletion cannot be
    // undone.
    ids.clear();
    if (!id.empty()) {
        ids.push_back(id);
    }
    return true;
}

void CardOperations::UndoDelete() {
    if (m_lastDeletion.empty()) {
        return;
    }
    // Undo works only in the library where the deletion was made; the notice names that library.
    if (m_lastDeletionLibrary != Library()) {
        m_prompter.Notice(Filled("上一次删除的是【%s】中的资料，请先切换到那里再撤销删除。",
                                 std::string(kLibraries[static_cast<std::size_t>(m_lastDeletionLibrary)].name)));
        return;
    }
    RecycleBin bin(m_store.CategoryFolder());
    // Items restored or emptied from the bin's window meanwhile are no longer there to take back.
    std::erase_if(m_lastDeletion, [&bin](const std::string& id) { return !bin.Holds(id); });
    RestoreOutcome shown;
    // The last item first: a category deleted with its cards comes back before anything put into it.
    while (!m_lastDeletion.empty()) {
        RestoreOutcome outcome;
        if (StoreError error =
                m_store.WriteInDataFolder([&] { return bin.Restore(m_lastDeletion.back(), &outcome); })) {
            m_prompter.Notice(error.Message());
            // A failed restore stops the loop, and the ids not yet restored stay in m_lastDeletion
            // for a later undo.
            break;
        }
        m_lastDeletion.pop_back();
        // After the loop, shown holds the outcome of the last successful restore.
        shown = outcome;
    }
    if (!shown.categoryName.empty()) {
        // Shown where it is again: the restored card, or the category's node.
        m_store.RememberCategory(Library(), shown.categoryName, shown.file);
        m_store.RememberCard(Library(),
                             shown.cardsOnly && !shown.cardNames.empty() ? shown.cardNames.front() : std::string());
    }
    m_pane.ReloadLibrary();
}

void CardOperations::RenameCard() {
    if (!IsLibrary(Library())) {
        return;
    }
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    if (selected.kind != Kind::Card) {
        return;
    }
    const std::string oldName = m_pane.CardItemText(selected.row);

    // Outside the web library a card is renamed by name only; in the web library the whole site
    // record is edited through AskSite.
    if (Library() != kWebLibrary) {
        const std::optional<std::string> answer =
            m_input.AskName("请进行卡片名称的修改：", ToUtf8(oldName), ToUtf8(Row().categoryName));
        if (!answer) {
            return;
        }
        const std::string newName = *answer;
        StoreError readError;
        switch (m_store.CheckCardName(newName, &readError)) {
            case CardNameCheck::Taken:
                m_prompter.Notice("这个知识卡片已经存在，卡片名称修改失败！");
                return;
            case CardNameCheck::Unreadable:
                m_prompter.Notice(readError.Message());
                return;
            case CardNameCheck::Free:
                break;
        }
        // The card at the selected place, not every card of that name.
        CardTable cards = m_store.Cards();
        // The pane's row is used directly as the table index; a row beyond the table ends the
        // command.
        const std::size_t row = static_cast<std::size_t>(selected.row);
        if (row >= cards.Size()) {
            return;
        }
        CardRecord renamed = cards.At(row);
        renamed.name = newName;
        cards.Replace(row, std::move(renamed));
        if (!Write(m_store.Open().storedName, cards, VersionSource::Rename)) {
            return;
        }
        m_pane.RenameCardItem(selected.row, newName);
        // The card keeps being the selected one, under its new name, so a later save finds it.
        m_store.SelectCard(newName);
        return;
    }

    // A site: the dialog starts from the site at the selected place, as stored.
    const std::size_t row = static_cast<std::size_t>(selected.row);
    if (row >= m_store.Cards().Size()) {
        return;
    }
    const std::optional<CardRecord> site = m_input.AskSite(m_store.Cards().At(row));
    if (!site) {
        return;
    }
    CardTable cards = m_store.Cards();
    cards.Replace(row, *site);
    if (!Write(m_store.Open().storedName, cards, VersionSource::Rename)) {
        return;
    }
    m_pane.RenameCardItem(selected.row, site->name);
    m_store.SelectCard(site->name);
    // The editor shows the site's new text, which matches what was written, so it is marked saved.
    m_pane.SetEditorText(SiteText(*site));
    MarkSaved();
}

void CardOperations::SaveCard() {
    if (IsLibrary(Library()) && Library() != kWebLibrary) {
        SaveOpenCard();
    }
}

bool CardOperations::SaveQuestionAllowsLeaving(int reselectRow) {
    if (!m_pane.EditorModified() || Library() == kWebLibrary) {
        return true;
    }
    m_store.MarkCardEdited(true);
    switch (m_prompter.AskSave(kSaveQuestion)) {
        case SaveAnswer::Cancel:
            // Cancel goes back to where the user came from: the card's row, or the category node
            // when reselectRow is negative.
            if (reselectRow >= 0) {
                m_pane.SelectCardItem(reselectRow);
            } else {
                m_pane.SelectCategoryNode();
            }
            return false;
        case SaveAnswer::Yes:
            return SaveOpenCard();
        case SaveAnswer::No:
            // Answered: the move that follows must not ask again.
            m_pane.SetEditorModified(false);
            return true;
    }
    return true;
}

void CardOperations::StepCard(int direction) {
    if (!IsLibrary(Library())) {
        return;
    }
    const EntryPane::TreeSelection selected = m_pane.SelectedItem();
    if (selected.kind != Kind::Card) {
        // The category node has no sibling to step to.
        return;
    }
    // direction is added to the row: -1 steps up and +1 steps down. A step past either end does
    // nothing and asks no question.
    const int target = selected.row + direction;
    if (target < 0 || target >= m_pane.CardItemCount()) {
        return;
    }
    if (!SaveQuestionAllowsLeaving(selected.row)) {
        return;
    }
    m_pane.SelectCardItem(target);
}

void CardOperations::NewCard() {
    if (!IsLibrary(Library())) {
        return;
    }
    const std::optional<int> category = m_pane.SelectedCategory();
    if (!category) {
        m_prompter.Notice("没有选择所属类别，创建失败！");
        return;
    }
    // A category that could not be read whole takes no cards: they would be written over what was not read.
    if (!m_store.Open().IsOpen()) {
        m_prompter.Notice("所选的类别没有能够完整读出，不能在其中加入卡片。");
        return;
    }
    if (Library() != kWebLibrary) {
        // On the category's own row too (where the program starts): the card goes into the open category.
        const EntryPane::TreeSelection selected = m_pane.SelectedItem();
        if (selected.kind == Kind::Card && !SaveQuestionAllowsLeaving(selected.row)) {
            return;
        }
    }
    // A capture window that is already open is left as it is; otherwise one opens for this library
    // and category.
    if (!m_capture.IsOpen()) {
        m_capture.OpenCaptureWindow(Library(), *category);
    }
}

}  // namespace quillet
