#pragma once

#include <QMainWindow>
#include <QPrinter>
#include <QUrl>
#include <functional>
#include <map>
#include <set>

#include "entry/card_operations.h"
#include "res/menus.h"
#include "shell/data_bar.h"
#include "shell/dialog_name_input.h"
#include "shell/quillet_doc.h"
#include "shell/quillet_view.h"

class QAction;
class QMenu;
class QTextBrowser;
class QToolBar;

namespace quillet {

class DynamicBar;
class FindPanel;
class MessageBar;
struct QuickHit;

// The entry-mode window: the menus, the toolbar, the data bar in its docking bar and the card editor. Every
// command has one action, found by its id; its enabled and checked state follows the rules of the command
// table.
class CMainFrame final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CMainFrame)

public:
    CMainFrame(CardStore& store, Prompter& prompter, AppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CQuilletView& View() { return *m_view; }
    DataBar& Bar() { return *m_dataBar; }
    CardOperations& Operations() { return m_operations; }
    QToolBar& ToolBar() { return *m_toolBar; }
    FindPanel& Finder() { return *m_findPanel; }
    MessageBar& Messages() { return *m_messageBar; }

    // The action of a command id, or nullptr.
    QAction* Command(CommandId id) const;
    // Sets enabled and checked states from the current state.
    void UpdateCommands();
    // A window above the entry-mode window (tray, reading mode, tools) carries the command out from now on.
    void Provide(CommandId id, std::function<void()> handler);
    // A pop-up of this menu: its own texts, each entry running the command's action and enabled as it is.
    QMenu* CreatePopupMenu(const res::Menu& menu, QWidget* parent);
    // A context menu, at that place; its commands are carried out here.
    void ShowContextMenu(res::Popup popup, QPoint globalPosition);
    // The pane that lists cards while it is in use (the reading window registers itself for its life); the
    // data bar otherwise.
    void UseCardPane(CardPane* pane) { m_paneInUse = pane; }
    CardPane& PaneInUse() const { return m_paneInUse ? *m_paneInUse : *m_dataBar; }
    // Shows the entry-mode window; the first time maximised if the start options say so, with the data bar at
    // its remembered size.
    void ShowForEntryMode();
    // The exit command was carried out: the program ends, even when that happened before the event loop ran.
    bool ExitRequested() const { return m_exitRequested; }

    // Where "save card as text" asks for the file, and whether to keep the stored bytes instead of UTF-8;
    // tests answer it themselves.
    struct TextFileChoice {
        QString file;  // empty: cancelled
        bool storedBytes = false;
    };
    void SetSaveFileChooser(std::function<TextFileChoice()> chooser) { m_chooseSaveFile = std::move(chooser); }
    QTextBrowser* HelpWindow() const { return m_helpWindow; }
    // The command line that opens addresses and the help page ($BROWSER, else xdg-open).
    void SetBrowserCommandLine(const QString& commandLine) { m_browserCommandLine = commandLine; }
    // What opens the capture windows (the tray's); without one nothing opens.
    void UseCaptureOpener(CaptureOpener* opener) { m_capture.target = opener; }
    const CaptureOpener& Capture() const { return m_capture; }

    void Print();
    void PrintPreview();
    void PrintSetup();
    void ApplyAlwaysOnTop();
    void ToggleDataBar();
    void Undo();
    void ToggleAlwaysOnTop();
    void SaveCardAsText();
    void VisitSite();
    void OpenHelp();
    void ShowHelpWindow(const QUrl& page);
    void OpenAddressOrSaySo(const QString& address);
    // Shows a card the search found, switching library and category; false when it could not.
    bool OpenFoundCard(const QuickHit& hit);
    // F6 and Shift+F6: the library tabs, the category list, the tree and the editor in turn.
    void MoveFocusBetweenPanes(int direction);

    // No menu of Qt's own on the toolbar and the docking bar: the toolbar is fixed, and the data bar is shown and
    // hidden by its command, which keeps the setting in step.
    QMenu* createPopupMenu() override { return nullptr; }

signals:
    void tipOfTheDayRequested();
    void aboutRequested();
    void startOptionsRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    class CaptureForwarder final : public CaptureOpener {
    public:
        bool IsOpen() const override { return target && target->IsOpen(); }
        bool OpenCaptureWindow(int library, int categoryIndex) override {
            return target && target->OpenCaptureWindow(library, categoryIndex);
        }
        CaptureOpener* target = nullptr;
    };

    // One action for every command of the table.
    void CreateCommands();
    // The data bar at the size it had when the program last ended; once the window is shown.
    void RestoreDataBarSize();
    void BuildMenus();
    void BuildToolBar();
    void ConnectCommands();
    QMenu* MenuOf(res::Popup popup);

    CardStore& m_store;
    Prompter& m_prompter;
    AppSettings& m_settings;
    CQuilletView* m_view;
    MessageBar* m_messageBar;
    DialogNameInput m_input;
    DataBar* m_dataBar;
    DynamicBar* m_dockingBar;
    CaptureForwarder m_capture;
    CardOperations m_operations;
    CQuilletDoc m_doc;
    QToolBar* m_toolBar = nullptr;
    FindPanel* m_findPanel = nullptr;
    std::map<CommandId, QAction*> m_commands;
    std::map<res::Popup, QMenu*> m_contextMenus;
    QPrinter m_printer;
    std::function<TextFileChoice()> m_chooseSaveFile;
    QString m_browserCommandLine;
    QSize m_savedBarSize;
    std::set<CommandId> m_provided;
    bool m_exitRequested = false;
    bool m_shownOnce = false;
    CardPane* m_paneInUse = nullptr;
    QTextBrowser* m_helpWindow = nullptr;  // from the settings, before the first layout overwrites them
};

}  // namespace quillet
