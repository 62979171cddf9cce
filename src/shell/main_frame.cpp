/*
 * Builds and drives the entry-mode main window. The constructor makes one QAction per command row,
 * then builds the menus, toolbar and find panel from them, docks the data bar, connects the
 * handlers and loads the data. Menus, pop-ups and handlers all look actions up by id, so
 * CreateCommands must run before the others. UpdateCommands works out every action's enabled and
 * checked state from the settings, the store's library and the provided commands. It runs after
 * each change that can affect them and before any menu opens. Closing the window first saves or
 * refuses, then closes the other visible windows and quits the event loop.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QShortcut>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "res/menus.h"
#include "res/resource_ids.h"
#include "shell/command_icon.h"
#include "shell/command_rules.h"
#include "shell/find_panel.h"
#include "shell/message_bar.h"
#include "shell/open_address.h"
#include "store/atomic_file.h"
#include "store/card_text.h"
#include "store/codec.h"
#include "store/data_folder.h"
#include "store/program_folder.h"
#include "ui/dialog_builder.h"
#include "ui/dynamic_bar.h"
#include "ui/screen_text.h"

namespace quillet {
namespace {

// Left to us: the author's addresses.
// Configured when the program is built; without them the two commands stay unavailable and say why.
const QString kHomePage = QStringLiteral(QUILLET_HOMEPAGE);
// An empty address leaves its command unconnected and outside m_provided, the set UpdateCommands
// passes to the enabling rules.
const QString kFeedback = QStringLiteral(QUILLET_FEEDBACK);

// The size is passed explicitly because a string_view need not be null-terminated.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// The initialisation order matters: m_dataBar uses m_input and m_view, m_operations uses m_dataBar
// and m_capture, and m_doc uses m_operations. The header declares the members in that order.
CMainFrame::CMainFrame(CardStore& store, Prompter& prompter, AppSettings& settings, QWidget* parent)
    : QMainWindow(parent),
      m_store(store),
      m_prompter(prompter),
      m_settings(settings),
      m_view(new CQuilletView(this)),
      m_messageBar(new MessageBar),
      m_input(this),
      m_dataBar(new DataBar(store, prompter, m_input, *m_view, settings)),
      m_dockingBar(
          new DynamicBar(QStringLiteral("资料收集"), *this, QSize(200, 180), true, res::kDataBarId, m_dataBar)),
      m_operations(store, *m_dataBar, prompter, m_input, m_capture),
      m_doc(m_operations),
      m_browserCommandLine(DefaultBrowserCommandLine()),
      m_savedBarSize(settings.dataBarWidth, settings.dataBarHeight) {
    setWindowTitle(QStringLiteral("青榆资料夹－录入模式"));
    setWindowIcon(QIcon(QStringLiteral(":/images/quillet.svg")));
    // Others' changes are told in a bar above the editor, never in a box that takes the keys.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_messageBar);
    column->addWidget(m_view, 1);
    setCentralWidget(central);
    // Escape closes the message bar only while it is open. The shortcut is enabled by openChanged;
    // otherwise Escape reaches the other widgets.
    auto* closeMessage = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    closeMessage->setEnabled(false);
    connect(closeMessage, &QShortcut::activated, m_messageBar, &MessageBar::CloseShown);
    connect(m_messageBar, &MessageBar::openChanged, closeMessage, &QShortcut::setEnabled);
    m_chooseSaveFile = [this] {
        // The chosen filter is compared with this exact text to set storedBytes, so both uses must
        // stay identical.
        const QString storedFilter = QStringLiteral("文本文件，原格式的 GBK 编码(*.txt)");
        QFileDialog dialog(
            this, QString(), QStringLiteral("Quillet_out"),
            QStringLiteral("文本文件，UTF-8 编码(*.txt);;") + storedFilter + QStringLiteral(";;所有文件 (*.*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        // A cancelled dialog yields an empty file name, which SaveCardAsText treats as cancelled.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return TextFileChoice{};
        }
        return TextFileChoice{dialog.selectedFiles().first(), dialog.selectedNameFilter() == storedFilter};
    };

    CreateCommands();
    BuildMenus();
    BuildToolBar();
    // Created before ConnectCommands, whose find commands call m_findPanel when triggered.
    m_findPanel = new FindPanel(
        store, *m_view, m_view, [this](const QuickHit& hit) { return OpenFoundCard(hit); }, this);
    // Setting values: 0 is left, 2 is top, 3 is bottom; 1 and any other value dock on the right.
    switch (settings.dataBarPosition) {
        case 0:
            m_dockingBar->DockAt(Qt::LeftDockWidgetArea);
            break;
        case 2:
            m_dockingBar->DockAt(Qt::TopDockWidgetArea);
            break;
        case 3:
            m_dockingBar->DockAt(Qt::BottomDockWidgetArea);
            break;
        default:
            m_dockingBar->DockAt(Qt::RightDockWidgetArea);
            break;
    }
    // Run before the first show, so it only sets the flag; isVisible is still false.
    ApplyAlwaysOnTop();
    m_dockingBar->setVisible(settings.dataBarVisible);
    ConnectCommands();
    connect(m_dockingBar, &CSizingBar::tipOfTheDayRequested, this, &CMainFrame::tipOfTheDayRequested);
    connect(m_dataBar, &DataBar::alwaysOnTopChanged, this, [this] {
        ApplyAlwaysOnTop();
        UpdateCommands();
    });
    connect(m_dataBar, &DataBar::libraryChanged, this, &CMainFrame::UpdateCommands);
    connect(m_dataBar, &DataBar::othersChanged, m_messageBar, &MessageBar::Add);
    // StoreSignals is parented to this window, so it lives as long as the window does.
    connect(new StoreSignals(store, this), &StoreSignals::changed, this, &CMainFrame::UpdateCommands);
    connect(m_dataBar, &DataBar::deleteKeyPressed, this, [this] {
        m_operations.DeleteWithKey();
        UpdateCommands();
    });
    connect(m_dataBar, &DataBar::contextMenuRequested, this, &CMainFrame::ShowContextMenu);
    connect(m_dataBar, &DataBar::commandRequested, this, [this](CommandId id) {
        if (QAction* action = Command(id)) {
            action->trigger();
        }
    });
    // Loaded after all connections are in place, so whatever it signals is handled. The
    // UpdateCommands call below then sets the first states.
    m_dataBar->InitialLoad();
    UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::RestoreDataBarSize() {
    // With no saved size (zero or negative) or a floating bar, Qt's own size is kept.
    if (m_savedBarSize.width() <= 0 || m_savedBarSize.height() <= 0 || m_dockingBar->isFloating()) {
        return;
    }
    // The settings hold the bar's own size; the docking bar around it adds its gripper and edge.
    const QSize frame = m_dockingBar->size() - m_dataBar->size();
    const Qt::DockWidgetArea area = dockWidgetArea(m_dockingBar);
    // Left and right docks take the saved width; top and bottom docks take the saved height.
    if (area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea) {
        // The first time, wide enough for the four library tabs side by side.
        const int width = m_settings.noSavedState ? std::max(m_savedBarSize.width(), m_dataBar->PreferredWidth())
                                                  : m_savedBarSize.width();
        resizeDocks({m_dockingBar}, {width + frame.width()}, Qt::Horizontal);
    } else {
        resizeDocks({m_dockingBar}, {m_savedBarSize.height() + frame.height()}, Qt::Vertical);
    }
}

void CMainFrame::CreateCommands() {
    for (const CommandRow& row : Commands()) {
        // The menu text falls back to the fly-by text when the row has none.
        auto* action = new QAction(FromUtf8(row.menuText.empty() ? row.flyBy : row.menuText), this);
        // The id is kept as data, as the pop-up entries also do, so an action can be told by its
        // command.
        action->setData(static_cast<int>(row.id));
        action->setToolTip(FromUtf8(row.toolTip));
        action->setStatusTip(FromUtf8(row.flyBy));
        action->setIcon(CommandIcon(row));
        action->setCheckable(row.checkable);
        if (!row.shortcut.empty()) {
            // Menu items show their keys as text only; the keys work wherever the focus is in the window.
            action->setShortcuts(QKeySequence::listFromString(FromUtf8(row.shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        // Added to the window so its window-wide shortcut works even for a command that is in no
        // menu or toolbar.
        addAction(action);
        // A repeated id would replace the earlier action in the map.
        m_commands[row.id] = action;
    }
}

QAction* CMainFrame::Command(CommandId id) const {
    const auto found = m_commands.find(id);
    return found == m_commands.end() ? nullptr : found->second;
}

void CMainFrame::BuildMenus() {
    for (const res::Menu& menu : res::MainMenu()) {
        QMenu* popup = menuBar()->addMenu(FromUtf8(menu.title));
        for (const res::MenuItem& item : menu.items) {
            // CommandId::None marks a separator.
            if (item.id == CommandId::None) {
                popup->addSeparator();
            } else {
                popup->addAction(Command(item.id));
            }
        }
        // Refreshes all states just before each menu opens, so every entry shows its current
        // state.
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    }
    // Moving between the panes.
    auto* nextPane = new QShortcut(QKeySequence(Qt::Key_F6), this);
    connect(nextPane, &QShortcut::activated, this, [this] { MoveFocusBetweenPanes(+1); });
    auto* previousPane = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6), this);
    connect(previousPane, &QShortcut::activated, this, [this] { MoveFocusBetweenPanes(-1); });
    // Ctrl+Z among the categories and cards takes back a deletion; the editor keeps its own for typing.
    auto* undoDelete = new QShortcut(QKeySequence::Undo, m_dataBar, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(undoDelete, &QShortcut::activated, this, &CMainFrame::Undo);
}

void CMainFrame::MoveFocusBetweenPanes(int direction) {
    // The order of the cycle: the data bar's panes first, the editor last.
    const QList<QWidget*> panes = m_dataBar->FocusPanes() << m_view;
    QList<QWidget*> shown;
    for (QWidget* pane : panes) {
        if (pane->isVisible() && pane->isEnabled()) {
            shown << pane;
        }
    }
    if (shown.isEmpty()) {
        return;
    }
    // The last shown pane that holds the focus wins, so a nested pane later in the list beats its
    // ancestor.
    qsizetype at = -1;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == shown[i] || shown[i]->isAncestorOf(focused))) {
            at = i;
        }
    }
    // Example: with 4 shown panes, focus in pane 0 and direction -1, (0 - 1 + 4) % 4 = 3, the
    // editor. With no focused pane, the first one is chosen.
    const qsizetype next = at < 0 ? 0 : (at + direction + shown.size()) % shown.size();
    shown[next]->setFocus(Qt::ShortcutFocusReason);
}

void CMainFrame::BuildToolBar() {
    m_toolBar = addToolBar(QStringLiteral("工具栏"));  // its title is its name for screen readers too
    m_toolBar->setObjectName(QStringLiteral("ToolBar128"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(QSize(16, 16));
    for (const CommandId id : res::ToolbarCommands()) {
        if (id == CommandId::None) {
            m_toolBar->addSeparator();
        } else {
            m_toolBar->addAction(Command(id));
            // Its short description, not the menu text with its padding and mnemonic.
            m_toolBar->widgetForAction(Command(id))->setAccessibleName(AccessibleText(Command(id)->toolTip()));
        }
    }
    // The button that shows the buttons a narrow window has no room for: a control of its own, named too.
    if (auto* more = m_toolBar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("更多工具按钮"));
        more->setToolTip(QStringLiteral("更多工具按钮"));
    }
}

QMenu* CMainFrame::CreatePopupMenu(const res::Menu& menu, QWidget* parent) {
    auto* popup = new QMenu(parent);
    // First the states, then each entry takes its command's.
    connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommands);
    for (const res::MenuItem& item : menu.items) {
        QAction* command = Command(item.id);
        // A missing action, for None or an unknown id, becomes a separator.
        if (!command) {
            popup->addSeparator();
            continue;
        }
        // The pop-up's own text, the command's action behind it.
        QAction* entry = popup->addAction(FromUtf8(res::ItemText(item)));
        entry->setData(static_cast<int>(item.id));
        // The first copy of the state; the aboutToShow connection below keeps it current.
        entry->setEnabled(command->isEnabled());
        // Entries are separate actions so their text can differ; triggering one triggers the
        // command's action and so all of its handlers.
        connect(entry, &QAction::triggered, command, &QAction::trigger);
        connect(popup, &QMenu::aboutToShow, entry, [entry, command] { entry->setEnabled(command->isEnabled()); });
    }
    return popup;
}

QMenu* CMainFrame::MenuOf(res::Popup popup) {
    // A reference into the map: the menu is made on first use, then kept and reused, owned by this
    // window.
    QMenu*& menu = m_contextMenus[popup];
    if (!menu) {
        menu = CreatePopupMenu(res::ContextMenu(popup), this);
    }
    return menu;
}

void CMainFrame::ShowContextMenu(res::Popup popup, QPoint globalPosition) {
    UpdateCommands();
    MenuOf(popup)->popup(globalPosition);
}

void CMainFrame::ShowForEntryMode() {
    // Clears the minimised state, so a minimised window comes back.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!m_shownOnce && m_settings.maximizeAtStart) {
        showMaximized();
    } else {
        show();
    }
    if (!m_shownOnce) {
        m_shownOnce = true;
        // Done after the first show, when the dock has a real size to measure the frame against.
        RestoreDataBarSize();
    }
}

void CMainFrame::ConnectCommands() {
    const std::pair<CommandId, std::function<void()>> handlers[] = {
        {CommandId::CreateCategory, [this] { m_operations.CreateCategory(); }},
        {CommandId::RenameCategory, [this] { m_operations.RenameCategory(); }},
        {CommandId::DeleteCategory, [this] { m_operations.DeleteCategory(); }},
        {CommandId::DeleteAllCategories, [this] { m_operations.DeleteAllCategories(); }},
        {CommandId::DeleteAllCards, [this] { m_operations.DeleteAllCards(); }},
        {CommandId::DeleteCard, [this] { m_operations.DeleteCard(); }},
        {CommandId::RenameCard, [this] { m_operations.RenameCard(); }},
        {CommandId::SaveCard, [this] { m_operations.SaveCard(); }},
        {CommandId::PreviousCard, [this] { m_operations.PreviousCard(); }},
        {CommandId::NextCard, [this] { m_operations.NextCard(); }},
        {CommandId::NewCard, [this] { m_operations.NewCard(); }},
        {CommandId::FileNew, [this] { m_doc.OnFileNew(); }},
        {CommandId::FileSave, [this] { m_doc.OnFileSave(); }},
        {CommandId::FileOpen, [this] { m_doc.OnFileOpen(); }},
        {CommandId::ToggleDataBar, [this] { ToggleDataBar(); }},
        {CommandId::AlwaysOnTop, [this] { ToggleAlwaysOnTop(); }},
        {CommandId::SelectAll, [this] { m_view->selectAll(); }},
        {CommandId::SaveCardAsText, [this] { SaveCardAsText(); }},
        {CommandId::VisitSite, [this] { VisitSite(); }},
        {CommandId::Help, [this] { OpenHelp(); }},
        {CommandId::Print, [this] { Print(); }},
        {CommandId::PrintPreview, [this] { PrintPreview(); }},
        {CommandId::PrintSetup, [this] { PrintSetup(); }},
        {CommandId::Undo, [this] { Undo(); }},
        {CommandId::UndoDelete, [this] { m_operations.UndoDelete(); }},
        {CommandId::Cut, [this] { m_view->cut(); }},
        {CommandId::Copy, [this] { m_view->copy(); }},
        {CommandId::Paste, [this] { m_view->paste(); }},
        {CommandId::About, [this] { emit aboutRequested(); }},
        {CommandId::TipOfTheDay, [this] { emit tipOfTheDayRequested(); }},
        {CommandId::StartOptions, [this] { emit startOptionsRequested(); }},
        {CommandId::Exit, [this] { close(); }},
        {CommandId::FindCards, [this] { m_findPanel->Start(); }},
        {CommandId::FindNext, [this] { m_findPanel->GoToMatch(+1); }},
        {CommandId::FindPrevious, [this] { m_findPanel->GoToMatch(-1); }},
    };
    for (const auto& [id, handler] : handlers) {
        connect(Command(id), &QAction::triggered, this, handler);
    }
    const std::pair<CommandId, QString> addresses[] = {{CommandId::HomePage, kHomePage},
                                                       {CommandId::MailAuthor, kFeedback}};
    for (const auto& [id, address] : addresses) {
        // The address was not configured at build time: the tips explain why, and nothing is
        // connected.
        if (address.isEmpty()) {
            Command(id)->setToolTip(QStringLiteral("这个版本没有设置网址：编译时没有给出"));
            Command(id)->setStatusTip(Command(id)->toolTip());
        } else {
            connect(Command(id), &QAction::triggered, this, [this, address] { OpenAddressOrSaySo(address); });
            // Recorded as provided, so the enabling rules may enable it.
            m_provided.insert(id);
        }
    }
}

void CMainFrame::UpdateCommands() {
    // The context is built fresh on each call from the visibility setting, the current library and
    // the provided commands.
    const CommandContext context{m_settings.dataBarVisible, m_store.Library(), m_provided};
    for (const auto& [id, action] : m_commands) {
        action->setEnabled(IsEnabled(id, context));
    }
    // This command is checked while the data bar is hidden.
    Command(CommandId::ToggleDataBar)->setChecked(!m_settings.dataBarVisible);
    Command(CommandId::AlwaysOnTop)->setChecked(m_settings.alwaysOnTop);
    // Set after the loop, so the operations' undo state replaces what the command table's rule
    // gave.
    Command(CommandId::UndoDelete)->setEnabled(m_operations.CanUndoDelete());
}

void CMainFrame::Undo() {
    // Ctrl+Z where the categories and cards are takes back a deletion; in the editor it undoes typing.
    const QWidget* focus = QApplication::focusWidget();
    // This needs both the focus inside the data bar and a deletion to take back. Otherwise the
    // editor's undo runs, even with the focus in the data bar.
    if (focus && m_dataBar->isAncestorOf(focus) && m_operations.CanUndoDelete()) {
        m_operations.UndoDelete();
        UpdateCommands();
        return;
    }
    m_view->undo();
}

// Adds a handler beside any already connected; triggering runs them all.
void CMainFrame::Provide(CommandId id, std::function<void()> handler) {
    connect(Command(id), &QAction::triggered, this, std::move(handler));
    m_provided.insert(id);
    UpdateCommands();
}

void CMainFrame::ToggleDataBar() {
    // The setting is flipped first, because UpdateCommands reads it.
    m_settings.dataBarVisible = !m_settings.dataBarVisible;
    m_dockingBar->setVisible(m_settings.dataBarVisible);
    UpdateCommands();
}

void CMainFrame::ToggleAlwaysOnTop() {
    m_settings.alwaysOnTop = !m_settings.alwaysOnTop;
    ApplyAlwaysOnTop();
    // Keeps the data bar's check box in step when the change comes from the command; a change from
    // the box itself arrives through alwaysOnTopChanged instead.
    m_dataBar->SetAlwaysOnTopBox(m_settings.alwaysOnTop);
    UpdateCommands();
}

void CMainFrame::ApplyAlwaysOnTop() {
    // Read before setWindowFlag, which hides a shown window; it is shown again only if it was
    // visible.
    const bool visible = isVisible();
    // Changing the flag makes a new native window; the keyboard focus is put back where it was.
    QPointer<QWidget> focused = QApplication::focusWidget();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_settings.alwaysOnTop);
    if (visible) {
        show();
        activateWindow();
        // QPointer turns to null if the widget was destroyed meanwhile; focus is restored only to
        // a widget in this window.
        if (focused && focused->window() == this) {
            focused->setFocus(Qt::OtherFocusReason);
        }
    }
}

void CMainFrame::SaveCardAsText() {
    const CardPane& pane = PaneInUse();
    const CardPane::TreeSelection selected = pane.SelectedItem();
    const CardPane::SelectedRecord card = pane.SelectedCard();
    const int library = m_store.Library();
    // Exports only when a card is selected and the library is a regular one or the search results.
    if (!card.table || !(IsLibrary(library) || library == kSearchResultsLibrary)) {
        return;
    }
    // The store selects the card named by the selected tree row before the record is read.
    m_store.SelectCard(pane.CardItemText(selected.row));
    CardRecord chosen = card.table->At(card.index);
    // What the editor shows, typed changes included: they may have nowhere else to go (their category deleted
    // by another program, say).
    if (&pane == m_dataBar && IsLibrary(library) && library != kWebLibrary && m_dataBar->EditorHoldsSelectedCard()) {
        chosen.content = m_dataBar->EditorText();
    }
    // A content load error is reported instead of exporting possibly incomplete text.
    if (const StoreError& error = card.table->ContentError()) {
        m_prompter.Notice(error.Message());
        return;
    }
    const std::string text = ExportText(library, chosen);
    const TextFileChoice choice = m_chooseSaveFile();
    if (choice.file.isEmpty()) {
        return;
    }
    // Refuses a target inside the category folder, so an export cannot land among the stored data.
    if (StoreError error = RefuseInsideDataFolder(choice.file.toStdString(), m_store.CategoryFolder())) {
        m_prompter.Notice(error.Message());
        return;
    }
    // storedBytes picks the stored encoding; otherwise the text is written as UTF-8. The write
    // goes through WriteFileAtomically.
    if (StoreError error = WriteFileAtomically(choice.file.toStdString(), ExportFileBytes(text, choice.storedBytes))) {
        m_prompter.Notice(error.Message());
    }
}

bool CMainFrame::OpenFoundCard(const QuickHit& hit) {
    if (m_dataBar->ShowFoundCard(hit.library, hit.categoryName, hit.position, hit.name)) {
        return true;
    }
    // The user stayed with a changed card that could not be saved, or the card went since it was found.
    if (m_store.Library() == hit.library && m_dataBar->SelectedCategory() &&
        m_dataBar->CategoryAt(*m_dataBar->SelectedCategory()) == hit.categoryName) {
        const auto shown = m_dataBar->ShownCard();
        if (!shown.table || shown.table->At(shown.index).name != hit.name) {
            m_prompter.Notice("找不到这张卡片了：" + ToUtf8(hit.name) + "\n它可能刚被改名、移走或删除。");
        }
    }
    return false;
}

void CMainFrame::OpenAddressOrSaySo(const QString& address) {
    // Two failures: started is false when the address is not a web or mail address, and the
    // callback gets false when no program opened it.
    const bool started = OpenAddress(address, m_browserCommandLine, *this, [this, address](bool opened) {
        if (!opened) {
            m_prompter.Notice("无法打开网址：" + address.toStdString() +
                              "\n这台电脑上没有找到能打开它的浏览器或程序。");
        }
    });
    if (!started) {
        m_prompter.Notice("只能打开网页或电子邮件地址，不能打开：" + address.toStdString());
    }
}

void CMainFrame::VisitSite() {
    const CardPane::SelectedRecord site = PaneInUse().ShownCard();
    // With no shown card, an empty address is passed on.
    OpenAddressOrSaySo(site.table ? ToScreenText(site.table->At(site.index).address) : QString());
}

void CMainFrame::OpenHelp() {
    const std::filesystem::path help = FindProgramFile("Quillet.html");
    if (!std::filesystem::exists(help)) {
        m_prompter.Notice("找不到帮助文件：" + help.string() + "\n请重新安装青榆资料夹。");
        return;
    }
    const QUrl page = QUrl::fromLocalFile(QString::fromStdString(help.string()));
    // Unless the desktop says it opened the page, it is shown in a window of our own.
    OpenWithDesktop(page, m_browserCommandLine, *this, [this, page](bool opened) {
        if (!opened) {
            ShowHelpWindow(page);
        }
    });
}

void CMainFrame::ShowHelpWindow(const QUrl& page) {
    // Created once and then reused; Qt::Window makes this child its own top-level window.
    if (!m_helpWindow) {
        m_helpWindow = new QTextBrowser(this);
        m_helpWindow->setWindowFlag(Qt::Window);
        m_helpWindow->setWindowTitle(QStringLiteral("青榆资料夹 帮助"));
        m_helpWindow->setOpenExternalLinks(true);
        m_helpWindow->resize(640, 520);
    }
    m_helpWindow->setSource(page);
    m_helpWindow->show();
    m_helpWindow->raise();
}

void CMainFrame::Print() {
    // m_printer is a member, so choices made in setup, preview and printing carry over between
    // them.
    QPrintDialog dialog(&m_printer, this);
    if (dialog.exec() == QDialog::Accepted) {
        m_view->Print(m_printer);
    }
}

void CMainFrame::PrintPreview() {
    QPrintPreviewDialog preview(&m_printer, this);
    // The preview calls paintRequested whenever it needs pages, and the view prints into the
    // printer it gives.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* printer) { m_view->Print(*printer); });
    preview.exec();
}

void CMainFrame::PrintSetup() {
    QPageSetupDialog dialog(&m_printer, this);
    dialog.exec();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    // SaveModified returning false means the user cancelled, so the window stays open.
    if (!m_doc.SaveModified()) {
        event->ignore();
        return;
    }
    // Closing entry mode ends the program: the capture windows go with it (each keeps its place, and asks
    // about what was typed into it), and the event loop ends even though they were visible, so the settings
    // are written. A window that stays open keeps the program running.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == this || !window->isVisible()) {
            continue;
        }
        window->close();
        // A window still visible after close() refused to close, so the program keeps running.
        if (window->isVisible()) {
            event->ignore();
            return;
        }
    }
    event->accept();
    // Set so ExitRequested reports the exit even before the event loop has run.
    m_exitRequested = true;
    QCoreApplication::quit();
}

}  // namespace quillet
