#pragma once

#include <QPointer>

#include "entry/entry_pane.h"
#include "entry/prompter.h"
#include "shell/data_bar.h"
#include "shell/settings_file.h"
#include "store/card_store.h"
#include "ui/dynamic_dialog.h"

class QComboBox;

namespace quillet {

class CTextDragEdit;

// A small window, always on top, that adds cards (or sites) one after another to a category of the current
// library, keeping the data bar's tree in step. It can hide the main window, shrink to a restore button, and
// return to entry mode.
class CaptureWindow : public DynamicBarDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CaptureWindow)

public:
    enum class Kind { Cards, Sites };

    CaptureWindow(Kind kind, CardStore& store, AppSettings& settings, Prompter& prompter, DataBar& dataBar,
                  QWidget& mainWindow, int initialCategory);

    Kind WindowKind() const { return m_kind; }
    bool MainShown() const { return m_mainShown; }
    // Empties the fields.
    void ClearFields();
    // A site window's address field, filled from outside (a start with an address).
    void FillAddress(const QString& address);
    // Hides the main window and this one and runs the restore button until it is pressed.
    void Shrink();
    void ToggleMainWindow();
    void OnCategoryChosen(int index);

    void accept() override;
    void reject() override;

    // Returns what the restore window should do instead of running modally (tests press its button).
    static std::function<void(QDialog&)>& RestoreWindowRunner();

    // Something typed that is not added yet.
    bool HoldsTypedText() const;

signals:
    void closed();

protected:
    // Closed from outside (the program ending, the window's close box): typed text is added or given up as the
    // user says, never dropped silently.
    void closeEvent(QCloseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowPlace& Place();
    void UpdateTitle();
    // The list and title from what the main window has open now.
    void FollowMainWindow();
    // True when the main window still has open the category this window shows; otherwise the window follows
    // it and says so, and nothing is added.
    bool ShowsTheOpenCategory();
    bool IsOurLibrary() const;
    bool AddCard();
    CardRecord TypedRecord() const;

    Kind m_kind;
    CardStore& m_store;
    AppSettings& m_settings;
    Prompter& m_prompter;
    DataBar& m_dataBar;
    QPointer<QWidget> m_mainWindow;
    QComboBox* m_categories;
    CTextDragEdit* m_name;
    CTextDragEdit* m_second;
    CTextDragEdit* m_description = nullptr;
    int m_library = -1;
    std::filesystem::path m_file;  // the category this window files into
    std::string m_categoryName;    // its name, stored text
    // The category this window filed into went away in the change being taken in, and its name; said when it was
    // another program's doing (the user's own deletion needs no word).
    std::string m_vanished;
    // Deleted by another program: the title says so, and the next 加入 only says it, keeping what was typed.
    std::string m_goneElsewhere;
    bool m_mainShown = true;
    bool m_closing = false;
};

class CMainFrame;

// The way to the capture windows, from the main frame's new-card command and from a start with --new-card:
// at most one is open.
class CaptureWindows final : public QObject, public CaptureOpener {
public:
    CaptureWindows(CMainFrame& frame, CardStore& store, AppSettings& settings, Prompter& prompter);

    bool IsOpen() const override { return !m_open.isNull(); }
    bool OpenCaptureWindow(int library, int categoryIndex) override;
    // The window of the library's kind, on top and focused: the open one, or a new one.
    CaptureWindow* Open(int library, int categoryIndex);

private:
    CMainFrame& m_frame;
    CardStore& m_store;
    AppSettings& m_settings;
    Prompter& m_prompter;
    QPointer<CaptureWindow> m_open;
};

CaptureWindows* InstallCaptureWindows(CMainFrame& frame, CardStore& store, AppSettings& settings, Prompter& prompter);

}  // namespace quillet
