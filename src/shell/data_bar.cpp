#include "shell/data_bar.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabBar>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cerrno>
#include <map>
#include <utility>

#include "res/resource_ids.h"
#include "store/card_text.h"
#include "store/codec.h"
#include "ui/dialog_builder.h"
#include "ui/library_tabs.h"
#include "ui/own_change.h"
#include "ui/screen_text.h"

namespace quillet {

namespace {

constexpr int kModalRetryMs = 500;

std::string BothChangedNotice(const std::vector<std::string>& bothChanged, const std::vector<std::string>& beside) {
    constexpr std::size_t kListed = 20;
    std::string text =
        "这个类别在读出以后也被别处修改了，两边的修改都已保存。下面的卡片两边都改了：你的内容留在卡片中，"
        "另一处的内容放在旁边的卡片里：\n";
    for (std::size_t i = 0; i < bothChanged.size() && i < kListed; ++i) {
        text += "\n  " + ToUtf8(bothChanged[i]) + (i < beside.size() ? " → " + ToUtf8(beside[i]) : std::string());
    }
    if (bothChanged.size() > kListed) {
        text += "\n  ……共 " + std::to_string(bothChanged.size()) + " 张";
    }
    return text;
}

std::string ConflictCopiesNotice(const std::vector<ConflictCopyMerged>& merged) {
    // One line a category however many copies it had, and a few of the copies that could not be merged: a sync
    // that leaves ten thousand copies gets a notice that fits on the screen.
    constexpr std::size_t kListed = 20;
    struct Category {
        std::string name;
        std::vector<const ConflictCopyMerged*> copies;
    };
    std::map<std::filesystem::path, Category> categories;
    std::vector<const ConflictCopyMerged*> failed;
    for (const ConflictCopyMerged& copy : merged) {
        if (copy.error) {
            failed.push_back(&copy);
            continue;
        }
        Category& category = categories[copy.original];
        if (copy.madeApart.empty() || category.name.empty()) {
            category.name = copy.categoryName;
        }
        category.copies.push_back(&copy);
    }
    std::string text;
    if (!categories.empty()) {
        text = "同步工具留下的冲突副本已经合并：";
    }
    std::size_t listed = 0;
    for (const auto& [original, category] : categories) {
        if (++listed > kListed) {
            text += "\n  ……共 " + std::to_string(categories.size()) + " 个类别";
            break;
        }
        text += "\n  " + ToUtf8(category.name) + "（" + original.filename().string() + "）：";
        if (category.copies.size() > 1) {
            text += std::to_string(category.copies.size()) + " 个副本，";
        }
        text += DescribeMerged(category.copies);
    }
    if (!failed.empty()) {
        text += std::string(text.empty() ? "" : "\n") + "下面的冲突副本无法合并，留在资料文件夹中没有动：";
        for (std::size_t i = 0; i < failed.size() && i < kListed; ++i) {
            text += "\n  " + failed[i]->copy.filename().string() + "：" + failed[i]->error.Message();
        }
        if (failed.size() > kListed) {
            text += "\n  ……共 " + std::to_string(failed.size()) + " 个";
        }
    }
    return text;
}

}  // namespace

DataBar::DataBar(CardStore& store, Prompter& prompter, NameInput& input, CQuilletView& editor, AppSettings& settings,
                 QWidget* parent)
    : DynamicBarDialog(res::kDataBarDialog, parent),
      m_store(store),
      m_prompter(prompter),
      m_input(input),
      m_editor(editor),
      m_tabs(Control<QTabBar>(*this, res::kDataBarTabs)),
      m_categories(Control<QComboBox>(*this, res::kDataBarCategories)),
      m_tree(Control<QTreeView>(*this, res::kDataBarTree)),
      m_model(new CardTreeModel(this)),
      m_alwaysOnTop(Control<QCheckBox>(*this, res::kDataBarAlwaysOnTop)),
      m_settings(settings),
      m_signals(new StoreSignals(store, this)),
      m_navigator(store, prompter, *m_categories, *m_tree, *m_model, m_updating) {
    FindControl(*this, res::kDataBarHiddenEdit)->hide();
    // What a screen reader says for the bar's parts.
    m_tabs->setAccessibleName(QStringLiteral("资料库"));
    m_categories->setAccessibleName(QStringLiteral("类别"));
    m_tree->setAccessibleName(QStringLiteral("类别和卡片"));

    Engine().AddSzControl(m_tabs, 0, 0, 100, 0, false);
    Engine().AddSzControl(m_categories, 0, 0, 100, 0, false);
    Engine().AddSzControl(m_tree, 0, 0, 100, 100, false);
    Engine().AddSzControl(m_alwaysOnTop, 0, 100, 100, 100, false);
    InitializeLayout();
    Engine().SetResizeListener([this, &settings](QSize size) {
        // Only what the user sees: a layout while entry mode is hidden (a start in reading mode or in the tray)
        // must not replace the width the user left the bar at.
        if (window()->isVisible()) {
            settings.dataBarWidth = size.width();
            settings.dataBarHeight = size.height();
        }
    });

    AddLibraryTabs(*m_tabs);
    m_navigator.PrepareTree([this](const QPoint& position) { OnContextMenu(position); });
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);

    connect(m_tabs, &QTabBar::currentChanged, this, &DataBar::OnTabChanged);
    connect(m_categories, qOverload<int>(&QComboBox::activated), this, &DataBar::OnCategoryChosen);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this, &DataBar::OnSelectionChanged);
    connect(m_tree, &QTreeView::doubleClicked, this, &DataBar::OnDoubleClicked);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &DataBar::OnContextMenu);
    connect(m_alwaysOnTop, &QCheckBox::clicked, this, [this](bool checked) {
        m_settings.alwaysOnTop = checked;
        emit alwaysOnTopChanged(checked);
    });
    // What others changed is read again at once while entry mode is on screen, otherwise when it comes back:
    // the editor must never hold a card as it was before.
    const auto catchUp = [this] {
        m_stale = true;
        if (isVisible() || m_editor.isVisible()) {
            CatchUp();
        }
    };
    connect(m_signals, &StoreSignals::categoriesChanged, this, catchUp);
    connect(m_signals, &StoreSignals::openCategoryChanged, this, catchUp);
    connect(m_signals, &StoreSignals::selectionChanged, this, catchUp);
    connect(m_signals, &StoreSignals::openCategoryMerged, this, catchUp);
    connect(m_signals, &StoreSignals::changedOnDisk, this, &DataBar::TakeInChangesOnDisk);
    connect(m_signals, &StoreSignals::conflictCopiesMerged, this,
            [this](const std::vector<ConflictCopyMerged>& merged) {
                emit othersChanged(QString::fromStdString(ConflictCopiesNotice(merged)));
            });
    // A card whose unsaved text kept others' changes waiting shows them once it is saved or given up.
    connect(m_editor.document(), &QTextDocument::modificationChanged, this, [this](bool modified) {
        if (!modified && m_othersChangesWaiting) {
            QTimer::singleShot(0, this, [this] { TakeInChangesOnDisk(m_store.Library()); });
        }
    });
    // Said once, by the window the user edits in, whichever window's save it was.
    connect(m_signals, &StoreSignals::openCategoryMerged, this,
            [this](const std::vector<std::string>& bothChanged, const std::vector<std::string>& beside) {
                if (!bothChanged.empty()) {
                    emit othersChanged(QString::fromStdString(BothChangedNotice(bothChanged, beside)));
                }
            });
    m_editor.installEventFilter(this);
}

void DataBar::InitialLoad() {
    {
        OwnChange updating(m_updating);
        m_tabs->setCurrentIndex(IsLibrary(m_store.Library()) ? m_store.Library() : 1);
        m_alwaysOnTop->setChecked(m_settings.alwaysOnTop);
    }
    Load();
}

int DataBar::PreferredWidth() const {
    int tabs = 0;
    for (int i = 0; i < m_tabs->count(); ++i) {
        tabs += m_tabs->tabRect(i).width();
    }
    // The tabs' left edge as the layout placed them, and as much again on the right.
    return tabs + 2 * std::max(m_tabs->x(), 4) + 2;
}

QList<QWidget*> DataBar::FocusPanes() const { return {m_tabs, m_categories, m_tree}; }

void DataBar::SetAlwaysOnTopBox(bool onTop) {
    OwnChange updating(m_updating);
    m_alwaysOnTop->setChecked(onTop);
}

// The category list --------------------------------------------------------------------------------------------

int DataBar::CategoryCount() const { return m_navigator.Count(); }

std::string DataBar::CategoryAt(int index) const { return m_navigator.NameAt(index); }

std::optional<int> DataBar::SelectedCategory() const {
    const int index = m_categories->currentIndex();
    return index >= 0 ? std::optional<int>(index) : std::nullopt;
}

void DataBar::InsertCategory(int index, const std::string& name, const std::filesystem::path& file) {
    m_navigator.Insert(index, name, file);
}

void DataBar::RemoveCategory(int index) {
    OwnChange updating(m_updating);
    m_categories->removeItem(index);
    m_categories->setCurrentIndex(-1);
}

void DataBar::SelectCategory(int index) {
    OwnChange updating(m_updating);
    m_categories->setCurrentIndex(index);
}

void DataBar::ClearCategories() {
    OwnChange updating(m_updating);
    m_categories->clear();
}

// The tree -----------------------------------------------------------------------------------------------------

QModelIndex DataBar::Root() const { return m_model->RootIndex(); }

QModelIndex DataBar::CardItem(int row) const { return m_model->CardIndex(row); }

EntryPane::TreeSelection DataBar::SelectedItem() const {
    const QModelIndex item = m_tree->currentIndex();
    if (m_model->IsRoot(item)) {
        return {TreeSelection::Kind::Category, -1};
    }
    const int row = m_model->CardRow(item);
    return row >= 0 ? TreeSelection{TreeSelection::Kind::Card, row} : TreeSelection{};
}

void DataBar::RefillTree() {
    if (const std::optional<std::size_t> card = m_navigator.RefillTree(m_store.SelectedCardName())) {
        ShowCard(*card);
    } else {
        m_store.SelectCard({});
        ShowSummary();
    }
    UpdateEditorMode();
}

CardPane::SelectedRecord DataBar::SelectedCard() const {
    const TreeSelection selected = SelectedItem();
    if (selected.kind != TreeSelection::Kind::Card) {
        return {};
    }
    // The card of that name the export has always taken: the last one.
    const CardTable& cards = m_store.Cards();
    const std::size_t index = cards.FindLast(CardItemText(selected.row));
    return index < cards.Size() ? SelectedRecord{&cards, index} : SelectedRecord{};
}

CardPane::SelectedRecord DataBar::ShownCard() const {
    if (SelectedItem().kind != TreeSelection::Kind::Card || m_shownCard >= m_store.Cards().Size()) {
        return {};
    }
    return {&m_store.Cards(), m_shownCard};
}

std::string DataBar::ViewerText() const {
    const int library = m_store.Library();
    if (!IsLibrary(library)) {
        return {};
    }
    switch (SelectedItem().kind) {
        case TreeSelection::Kind::Card:
            // The card the editor shows, as read.
            if (const SelectedRecord card = ShownCard(); card.table) {
                return quillet::EditorText(library, card.table->At(card.index));
            }
            return {};
        case TreeSelection::Kind::Category:
            return CategorySummary(library, m_store.Remembered(library).categoryName,
                                   static_cast<int>(m_store.Cards().Size()));
        case TreeSelection::Kind::None:
            break;
    }
    return {};
}

int DataBar::CardItemCount() const { return m_model->CardCount(); }

std::string DataBar::CardItemText(int row) const { return m_model->CardName(row); }

void DataBar::ResetTree(const std::string& categoryName) {
    OwnChange updating(m_updating);
    m_model->Reset(categoryName);
    m_model->SetRootImage(CardTreeModel::Image::Category);
    m_tree->expand(Root());
    m_tree->setCurrentIndex(Root());
}

void DataBar::ClearTree() {
    OwnChange updating(m_updating);
    m_model->Clear();
}

void DataBar::RenameCategoryNode(const std::string& name) { m_model->RenameCategory(name); }

void DataBar::RenameCardItem(int row, const std::string& name) { m_model->RenameCard(row, name); }

void DataBar::RemoveCardItem(int row) {
    OwnChange updating(m_updating);
    m_model->RemoveCard(row);
    m_navigator.UpdateRootImage();
}

void DataBar::SelectCategoryNode() { m_tree->setCurrentIndex(Root()); }

void DataBar::SelectCardItem(int row) {
    if (const QModelIndex item = CardItem(row); item.isValid()) {
        m_tree->setCurrentIndex(item);
    }
}

// Loading ------------------------------------------------------------------------------------------------------

void DataBar::ShowSummary() {
    const std::string& name = m_store.Remembered(m_store.Library()).categoryName;
    ShowNoCard(CategorySummary(m_store.Library(), name, static_cast<int>(m_store.Cards().Size())));
}

void DataBar::ShowNoCard(const std::string& text) {
    m_editorHoldsCard = false;
    m_shownCard = kNoCard;
    m_editor.SetText(text);
    m_store.MarkCardEdited(false);
    UpdateEditorMode();
}

void DataBar::SetEditorText(const std::string& text) { ShowNoCard(text); }

bool DataBar::EditorHoldsSelectedCard() const { return m_editorHoldsCard && CurrentCardItem().isValid(); }

void DataBar::ShowCard(std::size_t index) {
    const CardRecord& card = m_store.Cards().At(index);
    if (const StoreError& error = m_store.Cards().ContentError()) {
        // Shown empty; the table refuses every write from now on, so the empty text never replaces the card.
        m_navigator.NoticeOnce(m_store.Open().file, error.Message());
    }
    m_shownCard = index;
    m_editorHoldsCard = true;
    m_editor.SetText(quillet::EditorText(m_store.Library(), card));
    m_store.MarkCardEdited(false);
}

void DataBar::Load() {
    m_stale = false;
    if (!IsLibrary(m_store.Library())) {
        return;
    }
    const CategoryNavigator::Loaded loaded = m_navigator.LoadRemembered();
    if (loaded.card) {
        ShowCard(*loaded.card);
    } else if (loaded.categoryOpen) {
        ShowSummary();
    } else if (loaded.categoryChosen) {
        ShowEmptySummary();  // the remembered category could not be read
    } else {
        ShowNoCard({});
    }
    UpdateEditorMode();
    m_store.AnnounceOpenCategoryChanged(m_signals);
}

void DataBar::ReloadLibrary() { Load(); }

void DataBar::reject() {
    // Escape belongs to the window the bar sits in; the bar itself never closes.
}

void DataBar::showEvent(QShowEvent* event) {
    DynamicBarDialog::showEvent(event);
    CatchUp();
}

void DataBar::TakeInChangesOnDisk(int library) {
    if (library != m_store.Library()) {
        return;  // another library is read again when its tab is chosen
    }
    m_othersChangesWaiting = false;
    if (QApplication::activeModalWidget()) {
        // Never under a question or a dialog that an operation of this window waits for.
        QTimer::singleShot(kModalRetryMs, this, [this, library] { TakeInChangesOnDisk(library); });
        return;
    }
    const bool visible = isVisible() || m_editor.isVisible();
    if (m_editor.Modified() && m_editorHoldsCard) {
        // The card being typed into stays as it is; what cannot be followed now waits for its save, which
        // merges with what others wrote.
        m_othersChangesWaiting = !visible || !FollowKeepingTypedText();
        return;
    }
    const ShownBefore before = ShownCardNow();
    const EditorPlace place = PlaceInEditor();
    m_stale = true;
    if (visible) {
        CatchUp();
        FollowRenamedCard(before.card, before.index);
        const ShownBefore after = ShownCardNow();
        if (before.card && after.card && m_editorHoldsCard &&
            (after.card->name == before.card->name || after.index == before.index)) {
            ReturnToPlace(place);  // the same card: the user stays where they were in it
            TellShownCardChanged(*before.card, *after.card);
        }
    }
}

void DataBar::TellShownCardChanged(const CardRecord& before, const CardRecord& after) {
    if (before.content == after.content && before.address == after.address) {
        return;
    }
    // A merge elsewhere may have moved the text shown here beside the card: say where it went.
    const std::string besidePrefix = before.name + ToStoredText("（另一处的修改");
    const CardTable& cards = m_store.Cards();
    for (std::size_t i = 0; i < cards.Size(); ++i) {
        if (cards.NameAt(i).starts_with(besidePrefix)) {
            const CardRecord card = cards.At(i);
            if (card.content == before.content && card.address == before.address) {
                emit othersChanged(
                    QStringLiteral("卡片“%1”两边都改了：另一处的内容现在在“%1”中，这里原来的内容在旁边的“%2”里。")
                        .arg(ToScreenText(after.name), ToScreenText(card.name)));
                return;
            }
        }
    }
    emit othersChanged(QStringLiteral("卡片“%1”刚在别处改过，现在显示的是改过的内容；原来的内容可以在历史版本中找到。")
                           .arg(ToScreenText(after.name)));
}

DataBar::EditorPlace DataBar::PlaceInEditor() const {
    const QTextCursor cursor = m_editor.textCursor();
    return {m_editor.toPlainText(), cursor.anchor(), cursor.position(), m_editor.verticalScrollBar()->value()};
}

void DataBar::ReturnToPlace(const EditorPlace& place) {
    const QString now = m_editor.toPlainText();
    // What stands unchanged before and after the change tells where a position went.
    qsizetype same = 0;
    while (same < now.size() && same < place.text.size() && now[same] == place.text[same]) {
        ++same;
    }
    qsizetype sameEnd = 0;
    while (sameEnd < now.size() - same && sameEnd < place.text.size() - same &&
           now[now.size() - 1 - sameEnd] == place.text[place.text.size() - 1 - sameEnd]) {
        ++sameEnd;
    }
    const auto moved = [&](int position) {
        if (position <= same) {
            return position;
        }
        if (position >= place.text.size() - sameEnd) {
            return static_cast<int>(now.size() - (place.text.size() - position));
        }
        return static_cast<int>(std::min<qsizetype>(position, now.size() - sameEnd));
    };
    QTextCursor cursor = m_editor.textCursor();
    cursor.setPosition(moved(place.anchor));
    cursor.setPosition(moved(place.position), QTextCursor::KeepAnchor);
    m_editor.setTextCursor(cursor);
    m_editor.verticalScrollBar()->setValue(place.scrolled);
}

DataBar::ShownBefore DataBar::ShownCardNow() const {
    const SelectedRecord shown = ShownCard();
    return shown.table ? ShownBefore{shown.table->At(shown.index), shown.index} : ShownBefore{};
}

bool DataBar::FollowKeepingTypedText() {
    const TreeSelection selected = SelectedItem();
    if (selected.kind != TreeSelection::Kind::Card || !m_store.Open().IsOpen()) {
        return false;
    }
    const std::string name = CardItemText(selected.row);
    // One read, taken only when they left this card alone; the reload below finds it unchanged and reads
    // nothing again.
    if (!m_store.ReadAgainKeepingCard(name)) {
        return false;  // they changed this very card too: its save merges both
    }
    const std::string typed = m_editor.Text();
    const EditorPlace place = PlaceInEditor();
    m_store.SelectCard(name);
    Load();
    if (!CurrentCardItem().isValid() || CardItemText(m_model->CardRow(CurrentCardItem())) != name) {
        return false;  // not expected: the card was checked; the text still stands in the editor as typed
    }
    m_editor.SetText(typed);
    m_editor.SetModified(true);
    ReturnToPlace(place);
    UpdateEditorMode();
    return true;
}

void DataBar::FollowRenamedCard(const std::optional<CardRecord>& shown, std::size_t shownAt) {
    if (!shown || SelectedItem().kind == TreeSelection::Kind::Card) {
        return;
    }
    const CardTable& cards = m_store.Cards();
    if (cards.FindFirst(shown->name) < cards.Size()) {
        return;  // still there under its name: not shown for another reason
    }
    // Renamed in its place first, else anywhere with the same text and address.
    std::size_t found = cards.Size();
    if (shownAt < cards.Size() && cards.At(shownAt).content == shown->content &&
        cards.At(shownAt).address == shown->address) {
        found = shownAt;
    }
    for (std::size_t i = 0; i < cards.Size() && found == cards.Size(); ++i) {
        if (cards.At(i).content == shown->content && cards.At(i).address == shown->address) {
            found = i;
        }
    }
    if (found < cards.Size()) {
        SelectCardItem(static_cast<int>(found));
    }
}

void DataBar::CatchUp() {
    if (!m_stale || !IsLibrary(m_store.Library())) {
        return;
    }
    {
        OwnChange updating(m_updating);
        m_tabs->setCurrentIndex(m_store.Library());
        m_alwaysOnTop->setChecked(m_settings.alwaysOnTop);
    }
    Load();
    emit libraryChanged();
}

// The user's actions -------------------------------------------------------------------------------------------

bool DataBar::SaveBeforeLeaving(const QModelIndex& leaving) {
    // With no category open, or on a site or a summary, the editor is read-only: there is nothing to save.
    const int row = m_model->CardRow(leaving);
    if (!m_editor.Modified() || m_store.Library() == kWebLibrary || !m_store.Open().IsOpen() || row < 0) {
        return true;
    }
    if (!m_editorHoldsCard) {
        // What was typed is not a card's text (over a summary, say): it can go into no card.
        m_editor.SetModified(false);
        return true;
    }
    const std::string name = m_model->CardName(row);
    m_store.SelectCard(name);
    m_store.MarkCardEdited(true);
    if (m_prompter.AskSave(kSaveQuestion, false) != SaveAnswer::Yes) {
        // Answered No: the edit is given up, and the next move asks nothing.
        m_editor.SetModified(false);
        return true;
    }
    if (StoreError error = m_store.WriteCardText(name, m_editor.Text())) {
        m_prompter.Notice(error.Message());
        // The text stays where it is: the user stays on the card and can try again or copy it away.
        return false;
    }
    m_store.MarkCardEdited(false);
    m_editor.SetModified(false);
    return true;
}

QModelIndex DataBar::CurrentCardItem() const {
    const QModelIndex item = m_tree->currentIndex();
    return m_model->CardRow(item) >= 0 ? item : QModelIndex();
}

void DataBar::OnTabChanged(int index) {
    if (m_updating > 0) {
        return;
    }
    if (!SaveBeforeLeaving(CurrentCardItem())) {
        OwnChange updating(m_updating);
        m_tabs->setCurrentIndex(m_store.Library());
        return;
    }
    m_store.ChooseLibrary(index);
    FindControl(*this, res::kDataBarHiddenEdit)->hide();
    Load();
    emit libraryChanged();
}

void DataBar::AddCardItemAndSelect(const std::string& name) {
    OwnChange updating(m_updating);
    if (!m_model->HasRoot()) {
        return;
    }
    if (m_store.CategoryNodeOpen()) {
        m_store.SetCategoryNodeOpen(false);
        RenameCategoryNode(m_store.Remembered(m_store.Library()).categoryName);
    }
    m_model->AppendCard(name);
    m_navigator.UpdateRootImage();
    m_tree->expand(Root());
    m_tree->setCurrentIndex(CardItem(m_model->CardCount() - 1));
    m_store.SelectCard(name);
    const CardTable& cards = m_store.Cards();
    if (!cards.Empty() && cards.NameAt(cards.Size() - 1) == name) {
        ShowCard(cards.Size() - 1);
        // Ready to be copied or typed over at once.
        m_editor.selectAll();
    }
    UpdateEditorMode();
}

void DataBar::OnCategoryChosen(int index) {
    if (m_updating > 0 || index < 0) {
        return;
    }
    ChooseCategory(index);
}

int DataBar::ShownLibrary() const { return std::clamp(m_tabs->currentIndex(), 0, kLibraryCount - 1); }

bool DataBar::ShowCategory(int library, const std::string& categoryName) {
    if (!IsLibrary(library)) {
        return false;
    }
    if (library != m_store.Library()) {
        // Asks about a changed card; staying keeps the tab. The tab may show it already while the store is on
        // reading mode's search results, which have no tab here.
        if (m_tabs->currentIndex() == library) {
            OnTabChanged(library);
        } else {
            m_tabs->setCurrentIndex(library);
        }
        if (m_store.Library() != library) {
            return false;
        }
    }
    if (categoryName.empty()) {
        return true;
    }
    for (int index = 0; index < CategoryCount(); ++index) {
        if (CategoryAt(index) == categoryName) {
            if (index == m_navigator.OpenIndex()) {
                return true;
            }
            {
                OwnChange updating(m_updating);
                m_categories->setCurrentIndex(index);
            }
            return ChooseCategory(index);
        }
    }
    return false;
}

bool DataBar::ShowFoundCard(int library, const std::string& categoryName, std::size_t position,
                            const std::string& name) {
    if (!ShowCategory(library, categoryName)) {
        return false;
    }
    int row = -1;
    if (std::cmp_less(position, CardItemCount()) && CardItemText(static_cast<int>(position)) == name) {
        row = static_cast<int>(position);
    }
    for (int at = 0; at < CardItemCount() && row < 0; ++at) {
        row = CardItemText(at) == name ? at : -1;
    }
    if (row < 0) {
        return false;
    }
    SelectCardItem(row);  // asks about a changed card, as any move does
    return CurrentCardItem() == CardItem(row);
}

bool DataBar::ChooseCategory(int index) {
    if (!SaveBeforeLeaving(CurrentCardItem())) {
        OwnChange updating(m_updating);
        m_categories->setCurrentIndex(m_navigator.OpenIndex());
        return false;
    }
    OpenCategoryAt(index);
    return true;
}

void DataBar::OpenCategoryAt(int index) {
    if (index < 0 || index >= CategoryCount()) {
        return;
    }
    if (m_navigator.OpenAt(index)) {
        ShowSummary();
    } else {
        // Nothing is open now, so nothing can be filed into the category that was open before.
        ShowEmptySummary();
    }
    UpdateEditorMode();
    m_store.AnnounceOpenCategoryChanged(m_signals);
}

void DataBar::OnSelectionChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (m_updating > 0) {
        return;
    }
    // Every move, by mouse or by keyboard, asks about the card it leaves; a failed save keeps the user there.
    if (!SaveBeforeLeaving(previous)) {
        const QPersistentModelIndex stay(previous);
        {
            OwnChange updating(m_updating);
            m_tree->setCurrentIndex(stay);
        }
        // A mouse press selects its item after this signal; put the selection back once it is done.
        QTimer::singleShot(0, this, [this, stay] {
            // Only if the row is still in the tree: a reload in between resets it.
            if (stay.isValid()) {
                OwnChange later(m_updating);
                m_tree->setCurrentIndex(stay);
            }
        });
        return;
    }
    const TreeSelection selected = SelectedItem();
    if (!current.isValid() || selected.kind != TreeSelection::Kind::Card) {
        m_store.SelectCard({});
        if (m_store.Open().IsOpen()) {
            ShowSummary();
        }
        UpdateEditorMode();
        return;
    }
    const std::string name = CardItemText(selected.row);
    m_store.SelectCard(name);
    const std::size_t index = m_store.Cards().FindFirst(name);
    if (index < m_store.Cards().Size()) {
        // After a No to the save question the mark stays: the answer discarded an edit.
        const bool declined = m_store.CardEdited();
        ShowCard(index);
        m_store.MarkCardEdited(declined);
    }
    UpdateEditorMode();
}

void DataBar::OnDoubleClicked(const QModelIndex& item) {
    if (!item.isValid()) {
        return;
    }
    if (m_model->IsRoot(item)) {
        m_store.SetCategoryNodeOpen(!m_store.CategoryNodeOpen());
        return;
    }
    // The menu's rename, on the card that was double-clicked: the same name check, by its place in the tree.
    emit commandRequested(CommandId::RenameCard);
}

void DataBar::UpdateEditorMode() {
    // Text can be typed only where it can be saved: into a card of a text library that was read whole.
    const bool editable =
        m_store.Open().IsOpen() && m_store.Library() != kWebLibrary && CurrentCardItem().isValid() && m_editorHoldsCard;
    m_editor.setReadOnly(!editable);
    m_editor.setToolTip(editable ? QString()
                        : m_store.Library() == kWebLibrary
                            ? QStringLiteral("站点只能在这里阅读；要修改站点，请双击它或者使用“修改卡片”命令")
                            : QStringLiteral("只有选中一张卡片时才能编辑内容"));
    QPalette palette = m_editor.palette();
    palette.setColor(QPalette::Base, editable ? QApplication::palette().color(QPalette::Base)
                                              : QApplication::palette().color(QPalette::Window));
    m_editor.setPalette(palette);
}

void DataBar::ShowEmptySummary() { ShowNoCard(CategorySummary(m_store.Library(), {}, 0)); }

void DataBar::OnContextMenu(const QPoint& position) {
    if (const QModelIndex hit = m_tree->indexAt(position); hit.isValid()) {
        m_tree->setCurrentIndex(hit);
    }
    const TreeSelection selected = SelectedItem();
    const res::Popup popup = selected.kind == TreeSelection::Kind::Category ? res::Popup::Category
                             : m_store.Library() == kWebLibrary             ? res::Popup::Site
                                                                            : res::Popup::Card;
    emit contextMenuRequested(popup, m_tree->viewport()->mapToGlobal(position));
}

bool DataBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_editor && event->type() == QEvent::Show) {
        CatchUp();
    }
    if (watched == m_tree && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete && m_tree->currentIndex().isValid()) {
        emit deleteKeyPressed();
        return true;
    }
    // F2 renames what is selected: the card, or the category at its node.
    if (watched == m_tree && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        const TreeSelection selected = SelectedItem();
        if (selected.kind != TreeSelection::Kind::None) {
            emit commandRequested(selected.kind == TreeSelection::Kind::Card ? CommandId::RenameCard
                                                                             : CommandId::RenameCategory);
            return true;
        }
    }
    return DynamicBarDialog::eventFilter(watched, event);
}

}  // namespace quillet
