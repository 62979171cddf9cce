/*
 * Builds the reading-mode panel from a dialog template and keeps its tab strip, category box,
 * search box and card tree in step with the store's navigation state. User signals from the tabs,
 * combo box, tree and search controls go through the On… handlers and Search into the store and
 * the CategoryNavigator, then TakeSelection or ShowInViewer pass the choice on to the card viewer.
 * The handlers return early while m_updating is above zero, and the code wraps its own widget
 * changes in an OwnChange on that counter, so those changes are not taken as user choices. Each
 * change of library, category or selection is announced through m_signals for entry mode. The
 * search results are written once, by whichever of Leave or the destructor runs first.
 */
#include "reading/reading_window.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QToolBar>
#include <QTreeView>
#include <algorithm>

#include "reading/card_viewer_control.h"
#include "reading/search_dialog.h"
#include "res/dialog_template.h"
#include "res/menus.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "store/card_text.h"
#include "store/search_results.h"
#include "ui/dialog_builder.h"
#include "ui/library_tabs.h"
#include "ui/own_change.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

const QString kTitle = QStringLiteral("青榆资料夹－阅读模式 ");
constexpr std::string_view kSearchTabName = "资料搜索";

// Fills body with the template's controls and returns it. It runs inside the initializer of
// m_tabs, the first member that looks up a template control, so every later Control lookup finds
// its widget.
QWidget& Built(QWidget& body) {
    BuildDialog(body, *res::FindDialogTemplate(res::kReadingDialog));
    return body;
}

}  // namespace

// Members are initialized in declaration order, so m_model and m_signals exist before m_navigator
// is handed the combo box, tree, model and the m_updating counter. The last step makes this window
// the frame's card pane.
ReadingWindow::ReadingWindow(CardStore& store, Prompter& prompter, CMainFrame& frame, CardViewerControl& viewer)
    : m_store(store),
      m_prompter(prompter),
      m_frame(frame),
      m_viewer(&viewer),
      m_toolBar(new QToolBar(&Body())),
      m_tabs(Control<QTabBar>(Built(Body()), res::kReadingTabs)),
      m_tabPage(new QFrame(&Body())),
      m_categories(Control<QComboBox>(Body(), res::kReadingCategories)),
      m_searchText(Control<QLineEdit>(Body(), res::kReadingSearchText)),
      m_searchButton(Control<QPushButton>(Body(), res::kReadingSearchButton)),
      m_tree(Control<QTreeView>(Body(), res::kReadingTree)),
      m_model(new CardTreeModel(this)),
      m_signals(new StoreSignals(store, this)),
      m_navigator(store, prompter, *m_categories, *m_tree, *m_model, m_updating),
      m_frameAlive(&frame) {
    SetTitle(kTitle);
    SetPanelIcon(QIcon(QStringLiteral(":/images/quillet.svg")));
    m_tabs->setAccessibleName(QStringLiteral("资料库"));
    m_categories->setAccessibleName(QStringLiteral("类别"));
    m_searchText->setAccessibleName(QStringLiteral("搜索字串"));
    m_tree->setAccessibleName(QStringLiteral("卡片和查找结果"));

    // The library tabs come first and the search tab is appended after them, so its index must
    // equal kSearchResultsLibrary, which Load, OnTabChanged and the other checks compare against.
    AddLibraryTabs(*m_tabs);
    m_tabs->addTab(QString::fromUtf8(kSearchTabName.data(), static_cast<qsizetype>(kSearchTabName.size())));
    m_tabs->setDrawBase(false);
    // Five tabs side by side in a narrow window: tight ones, so that no scroll arrows hide the search tab.
    m_tabs->setStyleSheet(
        QStringLiteral("QTabBar::tab { padding: 3px 4px; border: 1px solid palette(mid); border-bottom: none;"
                       " border-top-left-radius: 3px; border-top-right-radius: 3px; background: palette(button);"
                       " margin-top: 2px; }"
                       "QTabBar::tab:selected { background: palette(base); margin-top: 0px; }"));
    m_tabPage->setFrameShape(QFrame::StyledPanel);

    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    // A None entry in the command list becomes a separator, and a command the frame does not
    // return is skipped.
    for (const CommandId id : res::ReadingToolbarCommands()) {
        if (id == CommandId::None) {
            m_toolBar->addSeparator();
        } else if (QAction* command = m_frame.Command(id)) {
            m_toolBar->addAction(command);
            // Their keys work here too, while the entry-mode window is hidden.
            addAction(command);
        }
    }

    // The search box and button belong to the search tab only; ShowSearchTab shows them and
    // LoadLibrary hides them again.
    m_searchText->hide();
    m_searchButton->hide();
    m_navigator.PrepareTree([this](const QPoint& position) { OnContextMenu(position); });
    // What others write (the tool, a file-sync tool) shows here too; a question this window asks comes first.
    connect(m_signals, &StoreSignals::changedOnDisk, this, [this](int library) {
        // A change on disk is ignored while the window is hidden or when it belongs to another
        // library than the one on show.
        if (isVisible() && library == m_store.Library() && !QApplication::activeModalWidget()) {
            LoadLibrary();
        }
    });
    // Runs after the tabs are added, because the strip height it uses comes from the tab bar's
    // size hint, which depends on its tabs.
    LayOutBody();

    connect(m_tabs, &QTabBar::currentChanged, this, &ReadingWindow::OnTabChanged);
    connect(m_categories, qOverload<int>(&QComboBox::activated), this, &ReadingWindow::OnCategoryChosen);
    connect(m_searchButton, &QPushButton::clicked, this, &ReadingWindow::Search);
    connect(m_searchText, &QLineEdit::returnPressed, this, &ReadingWindow::Search);
    // Keyboard moves in the tree change the current index and reach TakeSelection through this
    // connection.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { OnSelectionChanged(current); });
    // A click on the item that is selected already shows it again.
    connect(m_tree, &QTreeView::clicked, this, [this](const QModelIndex& item) { OnSelectionChanged(item); });
    connect(m_tree, &QTreeView::doubleClicked, this, &ReadingWindow::OnDoubleClicked);
    connect(m_tree, &QTreeView::customContextMenuRequested, this, &ReadingWindow::OnContextMenu);

    // Each time the viewer opens, it is moved off the panel if it would cover it.
    connect(m_viewer, &CardViewerControl::openChanged, this, [this](bool open) {
        if (open) {
            PlaceViewerBeside();
        }
    });
    m_frame.UseCardPane(this);
}

ReadingWindow::~ReadingWindow() {
    SaveResults();
    // A window that was left is deleted later, when the frame may be gone already.
    if (m_frameAlive) {
        m_frame.UseCardPane(nullptr);
    }
}

// Worked example: template tab control top 10, toolbar height 26, strip height 22, combo at y 40.
// Then top = max(10, 28) = 28, the page frame starts at 49, one pixel under the strip so its
// border meets the tabs, and shift = max(0, 28 + 22 + 6 − 40) = 16 moves the combo to y 56. The
// search box and button share the combo's row, and the tree fills the space from 6 px below the
// combo to 6 px above the page's bottom.
void ReadingWindow::LayOutBody() {
    // The template leaves the top for the toolbar and puts the lists inside the tab control's page; the tab
    // strip takes the height its font needs and the lists follow below it.
    const QRect page = m_tabs->geometry();
    m_toolBar->setGeometry(0, 0, Body().width(), m_toolBar->sizeHint().height());
    const int top = std::max(page.top(), m_toolBar->height() + 2);
    const int strip = m_tabs->sizeHint().height();
    m_tabs->setGeometry(page.left(), top, page.width(), strip);
    // The height keeps the frame's bottom edge where the template put the tab control's bottom.
    m_tabPage->setGeometry(page.left(), top + strip - 1, page.width(), page.bottom() - (top + strip - 1) + 1);
    // Sends the page frame below its siblings so it never covers the category box or the tree.
    m_tabPage->lower();
    const int shift = std::max(0, top + strip + 6 - m_categories->y());
    m_categories->setGeometry(m_categories->x(), m_categories->y() + shift, m_categories->width(),
                              m_categories->sizeHint().height());
    for (QWidget* control : {static_cast<QWidget*>(m_searchText), static_cast<QWidget*>(m_searchButton)}) {
        control->setGeometry(control->x(), m_categories->y(), control->width(),
                             std::max(control->height(), m_searchText->sizeHint().height()));
    }
    const int treeTop = m_categories->geometry().bottom() + 6;
    m_tree->setGeometry(m_tree->x(), treeTop, m_tree->width(), m_tabPage->geometry().bottom() - 6 - treeTop);
}

// Only a viewer whose frame overlaps the panel is moved. Docked left or top it goes to the panel's
// right; docked right, to its left; docked bottom, to the right with its bottom kept inside the
// screen's available area.
void ReadingWindow::PlaceViewerBeside() {
    CCardViewer* viewer = m_viewer ? m_viewer->Viewer() : nullptr;
    const QRect panel = DockedGeometry();
    if (!viewer || !viewer->frameGeometry().intersects(panel)) {
        return;  // the user's own place for it
    }
    // The screen under the panel's center gives the area; without one, the panel's own rectangle
    // is used.
    const QScreen* screen = QGuiApplication::screenAt(panel.center());
    const QRect area = screen ? screen->availableGeometry() : panel;
    QRect placed = viewer->frameGeometry();
    switch (CurrentEdge()) {
        case Edge::Left:
        case Edge::Top:
            placed.moveLeft(panel.right() + 1);
            break;
        case Edge::Right:
            placed.moveRight(panel.left() - 1);
            break;
        case Edge::Bottom:
            placed.moveLeft(panel.right() + 1);
            placed.moveBottom(std::min(placed.bottom(), area.bottom()));
            break;
    }
    // Keeps the viewer inside the area horizontally. Example: area x 0..1919 and a viewer 600 wide
    // gives a left edge between 0 and 1320; a viewer wider than the area gets area.left(), because
    // the max keeps the upper bound from falling below the lower one.
    placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - placed.width() + 1)));
    viewer->move(placed.topLeft());
}

// A load error is reported but does not stop the load: whatever LoadSearchResults left in hits
// becomes the store's results.
void ReadingWindow::Load() {
    const std::filesystem::path results = m_store.CategoryFolder() / kSearchResultsFileName;
    CardTable hits;
    if (StoreError error = LoadSearchResults(results, m_lastSearchText, hits)) {
        m_prompter.Notice(error.Message());
    }
    m_store.SetSearchResults(std::move(hits));
    if (m_store.Library() == kSearchResultsLibrary) {
        {
            // Selecting the tab under OwnChange keeps OnTabChanged from choosing the library again
            // and reloading.
            OwnChange updating(m_updating);
            m_tabs->setCurrentIndex(kSearchResultsLibrary);
        }
        ShowSearchTab();
        return;
    }
    // A remembered value that is neither the search tab nor a library falls back to library 1.
    if (!IsLibrary(m_store.Library())) {
        m_store.ChooseLibrary(1);
    }
    {
        OwnChange updating(m_updating);
        m_tabs->setCurrentIndex(m_store.Library());
    }
    LoadLibrary();
}

namespace {

// The primary screen's available area, or a 1024 × 768 rectangle at the origin when there is no
// primary screen.
QRect ScreenArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

}  // namespace

// Unlike Reveal, this turns auto-hide on and passes true as DockAt's last argument.
void ReadingWindow::ShowDocked(Dock dock) {
    DockAt(dock.edge, dock.along, ScreenArea(), true);
    SetAutoHide(true);
    show();
}

void ReadingWindow::Reveal() {
    const Dock dock = CurrentDock();
    DockAt(dock.edge, dock.along, ScreenArea(), false);
    StayOutUntilVisited();
    show();
    raise();
    activateWindow();
}

// The offset is measured from the same primary-screen area that ShowDocked and Reveal dock in.
// Example: a panel at the top edge with x 300 on an area starting at x 0 gives along 300.
ReadingWindow::Dock ReadingWindow::CurrentDock() const {
    const QRect area = ScreenArea();
    const QRect placed = DockedGeometry();
    return {CurrentEdge(), IsHorizontal(CurrentEdge()) ? placed.x() - area.x() : placed.y() - area.y()};
}

// Switches the controls back from the search layout, sets the viewer's mode for the library, lets
// the navigator open the remembered category, and then announces it and shows the selection.
void ReadingWindow::LoadLibrary() {
    m_searchText->hide();
    m_searchButton->hide();
    m_categories->show();
    m_tree->setRootIsDecorated(true);
    if (m_viewer) {
        m_viewer->SetMode(ViewerModeFor(m_store.Library()));
    }
    m_navigator.LoadRemembered();
    // This window reads the shared open category again; entry mode follows when it comes back.
    m_store.AnnounceOpenCategoryChanged(m_signals);
    ShowInViewer();
}

void ReadingWindow::ShowSearchTab() {
    m_categories->hide();
    m_searchText->show();
    m_searchButton->show();
    // Results are a plain list: no room kept for branches.
    m_tree->setRootIsDecorated(false);
    if (m_viewer) {
        m_viewer->SetMode(ViewerModeFor(kSearchResultsLibrary));
    }
    {
        OwnChange updating(m_updating);
        // The list is rebuilt under OwnChange, so the selection changes caused by the reset do not
        // reach TakeSelection.
        m_model->ResetList(m_store.SearchResults());
    }
    m_searchText->setText(ToScreenText(m_lastSearchText));
}

// The pane -----------------------------------------------------------------------------------------------------

CardPane::TreeSelection ReadingWindow::SelectedItem() const {
    // The category root gives Kind::Category with row −1, a card row gives Kind::Card with that
    // row, and anything else, such as no current item, gives the default TreeSelection.
    const QModelIndex item = m_tree->currentIndex();
    if (m_model->IsRoot(item)) {
        return {TreeSelection::Kind::Category, -1};
    }
    const int row = m_model->CardRow(item);
    return row >= 0 ? TreeSelection{TreeSelection::Kind::Card, row} : TreeSelection{};
}

std::string ReadingWindow::CardItemText(int row) const { return m_model->CardName(row); }

// The navigator rebuilds the tree, keeping the store's selected card name, and TakeSelection then
// brings the store and viewer in line with the rebuilt tree.
void ReadingWindow::RefillTree() {
    if (m_store.Library() == kSearchResultsLibrary) {
        return;  // the results have no order of their own to change
    }
    m_navigator.RefillTree(m_store.SelectedCardName());
    TakeSelection();
}

CardPane::SelectedRecord ReadingWindow::SelectedCard() const {
    const TreeSelection selected = SelectedItem();
    // On the search tab the rows index the search results; otherwise they index the open
    // category's cards.
    const CardTable& cards = m_store.Library() == kSearchResultsLibrary ? m_store.SearchResults() : m_store.Cards();
    // The rows were made from the table in its order.
    if (selected.kind != TreeSelection::Kind::Card || static_cast<std::size_t>(selected.row) >= cards.Size()) {
        return {};
    }
    return {&cards, static_cast<std::size_t>(selected.row)};
}

// A card gives its hit text on the search tab or its editor text in a library; the category node
// in a library gives a summary with the open category's card count; anything else gives an empty
// text.
std::string ReadingWindow::ViewerText() const {
    const int library = m_store.Library();
    const TreeSelection selected = SelectedItem();
    if (selected.kind == TreeSelection::Kind::Card) {
        const SelectedRecord card = SelectedCard();
        if (!card.table) {
            return {};
        }
        const CardRecord& record = card.table->At(card.index);
        return library == kSearchResultsLibrary ? SearchHitText(record) : EditorText(library, record);
    }
    if (selected.kind == TreeSelection::Kind::Category && IsLibrary(library)) {
        return CategorySummary(library, m_store.Remembered(library).categoryName,
                               static_cast<int>(m_store.Cards().Size()));
    }
    return {};
}

void ReadingWindow::ShowInViewer() {
    // A card found by the search shows where the text is.
    if (m_viewer) {
        const bool found = m_store.Library() == kSearchResultsLibrary;
        m_viewer->SetMarks(TextMatcher(found ? m_lastSearchText : std::string(), false, false));
    }
    // A closed viewer is sent no text.
    if (m_viewer && m_viewer->IsOpen()) {
        m_viewer->ShowText(ViewerText());
    }
}

// The store's selected card is set by the card's name, and the record is read at once so a content
// error is reported as soon as the card is chosen; NoticeOnce is given the open file with the
// message.
void ReadingWindow::TakeSelection() {
    const TreeSelection selected = SelectedItem();
    if (selected.kind == TreeSelection::Kind::Card) {
        m_store.SelectCard(CardItemText(selected.row));
        if (const SelectedRecord card = SelectedCard(); card.table) {
            static_cast<void>(card.table->At(card.index));  // read now: a damaged text is told at once
            if (const StoreError& error = card.table->ContentError()) {
                m_navigator.NoticeOnce(m_store.Open().file, error.Message());
            }
        }
    } else {
        m_store.SelectCard({});
    }
    // Entry mode reloads when it comes back, and finds what was chosen here.
    m_store.AnnounceSelectionChanged(m_signals);
    ShowInViewer();
}

// The user's actions -------------------------------------------------------------------------------------------

void ReadingWindow::OnTabChanged(int index) {
    // Tab changes made by this code itself are ignored.
    if (m_updating > 0) {
        return;
    }
    m_store.ChooseLibrary(index);
    // The search tab has no category to announce, so only the selection change is announced before
    // the list and the viewer are shown.
    if (index == kSearchResultsLibrary) {
        m_store.AnnounceSelectionChanged(m_signals);
        ShowSearchTab();
        ShowInViewer();
        return;
    }
    LoadLibrary();
}

void ReadingWindow::OnCategoryChosen(int index) {
    // activated can report −1 when the box has no item; that and changes made by this code are
    // ignored.
    if (m_updating > 0 || index < 0) {
        return;
    }
    m_navigator.OpenAt(index);
    m_store.AnnounceOpenCategoryChanged(m_signals);
    ShowInViewer();
}

// The index is not used: TakeSelection reads the tree's current index, which a click has already
// set.
void ReadingWindow::OnSelectionChanged(const QModelIndex&) {
    if (m_updating > 0) {
        return;
    }
    TakeSelection();
}

void ReadingWindow::OnDoubleClicked(const QModelIndex& item) {
    if (!item.isValid()) {
        return;
    }
    // A double click on the category node only toggles the node's open state in the store.
    if (m_model->IsRoot(item)) {
        m_store.SetCategoryNodeOpen(!m_store.CategoryNodeOpen());
        return;
    }
    // The clicked card becomes the selection first, so the frame's view command acts on it.
    TakeSelection();
    if (QAction* view = m_frame.Command(CommandId::ViewCard)) {
        view->trigger();
    }
}

void ReadingWindow::OnContextMenu(const QPoint& position) {
    // A right click on an item makes it the current one so the menu acts on it; a click on empty
    // space keeps the old selection.
    if (const QModelIndex hit = m_tree->indexAt(position); hit.isValid()) {
        m_tree->setCurrentIndex(hit);
    }
    if (SelectedItem().kind != TreeSelection::Kind::Card) {
        return;  // the category node has no menu here
    }
    // The search tab, the library kWebLibrary and every other library each get their own popup.
    const res::Popup popup = m_store.Library() == kSearchResultsLibrary ? res::Popup::SearchHit
                             : m_store.Library() == kWebLibrary         ? res::Popup::ReadingSite
                                                                        : res::Popup::ReadingCard;
    m_frame.ShowContextMenu(popup, m_tree->viewport()->mapToGlobal(position));
}

// Example: with row 0 selected, a step of −1 gives next −1 and nothing moves; a valid row becomes
// current and reaches TakeSelection through currentChanged.
void ReadingWindow::MoveSelection(int step) {
    const TreeSelection selected = SelectedItem();
    if (selected.kind != TreeSelection::Kind::Card) {
        return;
    }
    const int next = selected.row + step;
    if (next >= 0 && next < m_model->CardCount()) {
        m_tree->setCurrentIndex(m_model->CardIndex(next));
    }
}

void ReadingWindow::Search() {
    const std::string text = FromScreenText(m_searchText->text());
    // An empty text is refused before the dialog opens.
    if (text.empty()) {
        m_prompter.Notice("搜索字串不能为空！");
        return;
    }
    SearchDialog dialog(m_store.CategoryFolder(), text, m_prompter, this);
    dialog.exec();
    // Only a search that was started replaces the results. The hits are copied in the dialog's
    // order, so row numbers in the list index the new table.
    if (dialog.Searched()) {
        CardTable results;
        results.Reserve(dialog.Outcome().hits.size());
        for (const SearchHit& hit : dialog.Outcome().hits) {
            results.Append(hit.card);
        }
        m_store.SetSearchResults(std::move(results));
        m_lastSearchText = text;
    } else {
        // Not searched: the box shows again the text whose results the list holds.
        m_searchText->setText(ToScreenText(m_lastSearchText));
    }
    {
        // The list is rebuilt in both cases, under OwnChange so the reset is not taken as a user
        // choice.
        OwnChange updating(m_updating);
        m_model->ResetList(m_store.SearchResults());
    }
    ShowInViewer();
}

void ReadingWindow::SaveResults() {
    // The flag is set before writing, so a Leave followed by the destructor writes at most once
    // and a failed write is not tried again.
    if (m_resultsSaved) {
        return;
    }
    m_resultsSaved = true;
    const std::filesystem::path file = m_store.CategoryFolder() / kSearchResultsFileName;
    // The data folder is made sure of before the write that goes into it.
    m_store.EnsureDataFolder();
    if (StoreError error = m_store.WriteInDataFolder(
            [&] { return SaveSearchResults(file, m_lastSearchText, m_store.SearchResults()); })) {
        m_prompter.Notice(error.Message() + "\n搜索结果没有保存。");
    }
}

void ReadingWindow::Leave(Way way) {
    // The search results are a tab of reading mode only; leaving the program keeps it for a start in
    // reading mode.
    if (m_store.Library() == kSearchResultsLibrary && way != Way::Exit) {
        // Library 0 takes the place of the search tab, and the change is announced for entry mode.
        m_store.ChooseLibrary(0);
        m_store.AnnounceSelectionChanged(m_signals);
    }
    if (way != Way::Tray && m_viewer) {
        m_viewer->Close();
    }
    SaveResults();
    SetAutoHide(false);
    hide();
    m_frame.UseCardPane(nullptr);
    // Clearing it keeps the destructor from calling the frame again after the pane has been
    // detached here.
    m_frameAlive = nullptr;
    emit left(way);
}

}  // namespace quillet
