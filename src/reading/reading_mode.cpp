/*
 * Switches the program into reading mode and back by creating and destroying at most one
 * ReadingWindow. The constructor registers the frame's reading-mode commands, and each of them
 * acts only while a window exists, except the two that enter. Enter tells the tray object first,
 * builds and loads the window, and docks it where the last window stood. When the window reports
 * that it left, OnLeft keeps its dock, deletes it later and hands control to entry mode, to the
 * tray, or to the exit command.
 */
#include "reading/reading_mode.h"

#include <QAction>

#include "reading/card_viewer_control.h"
#include "res/resource_ids.h"
#include "shell/main_frame.h"
#include "tray/hidden_mode.h"

namespace quillet {

ReadingMode::ReadingMode(CMainFrame& frame, CardStore& store, Prompter& prompter, CardViewerControl& viewer,
                         HiddenMode& tray)
    : QObject(&frame), m_frame(frame), m_store(store), m_prompter(prompter), m_viewer(viewer), m_tray(tray) {
    frame.Provide(CommandId::ReadingMode, [this] {
        // Entering from entry mode first saves the question; if that fails, nothing changes.
        if (!m_frame.Operations().SaveQuestionBeforeModeSwitch()) {
            return;  // the card could not be saved: entry mode stays, with the text
        }
        // Answered: the data bar reloads when entry mode comes back, so no unsaved mark may stay behind.
        m_frame.View().SetModified(false);
        m_store.MarkCardEdited(false);
        Enter();
    });
    // The tray route enters directly, without the save step.
    frame.Provide(CommandId::TrayReadingMode, [this] { Enter(); });
    // Each leave command is built from one factory that captures its way, and does nothing while
    // no window exists.
    const auto leave = [this](ReadingWindow::Way way) {
        return [this, way] {
            if (m_window) {
                m_window->Leave(way);
            }
        };
    };
    frame.Provide(CommandId::LeaveForEntryMode, leave(ReadingWindow::Way::EntryMode));
    frame.Provide(CommandId::LeaveForTray, leave(ReadingWindow::Way::Tray));
    frame.Provide(CommandId::LeaveAndExit, leave(ReadingWindow::Way::Exit));
    frame.Provide(CommandId::ReadingStartOptions, [this] {
        if (QAction* options = m_frame.Command(CommandId::StartOptions)) {
            options->trigger();
        }
    });
    // Each step command moves the selection by its step, -1 or 1, and only while a window is open.
    const auto move = [this](int step) {
        return [this, step] {
            if (m_window) {
                m_window->MoveSelection(step);
            }
        };
    };
    frame.Provide(CommandId::ReadingPreviousCard, move(-1));
    frame.Provide(CommandId::ReadingNextCard, move(1));
}

// m_window is cleared in OnLeft, so only a window still open at shutdown is deleted here.
ReadingMode::~ReadingMode() { delete m_window; }

void ReadingMode::Enter() {
    if (m_window) {
        // A second Enter only brings the existing window forward.
        m_window->raise();
        return;
    }
    m_tray.EnterReadingMode();
    m_window = new ReadingWindow(m_store, m_prompter, m_frame, m_viewer);
    connect(m_window, &ReadingWindow::left, this, &ReadingMode::OnLeft);
    m_window->Load();
    // Any window after the first docks where the previous one stood when it left.
    m_window->ShowDocked(m_dock);
    m_frame.UpdateCommands();
}

void ReadingMode::OnLeft(ReadingWindow::Way way) {
    ReadingWindow* window = m_window;
    m_window = nullptr;
    // The dock is read before deletion, and deleteLater is used because OnLeft runs from the
    // window's own left signal.
    m_dock = window->CurrentDock();
    window->deleteLater();
    switch (way) {
        case ReadingWindow::Way::EntryMode:
            m_tray.EnterEntryMode();
            break;
        case ReadingWindow::Way::Tray:
            m_tray.HideToTrayFromReading();
            break;
        case ReadingWindow::Way::Exit:
            if (QAction* exit = m_frame.Command(CommandId::Exit)) {
                exit->trigger();
            }
            // The user kept the program running (a card to add, say): reading mode comes back.
            if (!m_frame.ExitRequested()) {
                m_frame.UpdateCommands();
                Enter();
                return;
            }
            break;
    }
    // Commands are refreshed after every way of leaving, so the reading commands no longer act
    // without a window.
    m_frame.UpdateCommands();
}

ReadingMode* InstallReadingMode(CMainFrame& frame, CardStore& store, Prompter& prompter, CardViewerControl& viewer,
                                HiddenMode& tray) {
    return new ReadingMode(frame, store, prompter, viewer, tray);
}

}  // namespace quillet
