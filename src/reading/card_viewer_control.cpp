/*
 * Keeps at most one card viewer open and wires it into the main frame. The viewer is held through
 * a QPointer, so the pointer reads null once the viewer object is destroyed, and the control also
 * clears it when the viewer closes itself by its button. The search marks are stored here as well,
 * so a viewer opened later starts with them. InstallCardViewer connects the frame's view-card
 * command, entry mode's text, search results and library changes to the control. It also connects
 * the control's open state back to the command's check mark.
 */
#include "reading/card_viewer_control.h"

#include <QAction>
#include <QKeySequence>

#include "res/resource_ids.h"
#include "shell/find_panel.h"
#include "shell/main_frame.h"
#include "store/libraries.h"

namespace quillet {
int ViewerModeFor(int library) { return library == kWebLibrary ? CCardViewer::kSite : CCardViewer::kText; }

CardViewerControl::CardViewerControl(AppSettings& settings, QObject* parent) : QObject(parent), m_settings(settings) {}

// Deleting through the QPointer does nothing when no viewer is open.
CardViewerControl::~CardViewerControl() { delete m_viewer; }

void CardViewerControl::Toggle(int mode, const std::string& text, const QRect& anchor) {
    // A second use of the command closes the open viewer, so one command both opens and closes it.
    if (m_viewer) {
        Close();
        return;
    }
    m_viewer = new CCardViewer(m_settings, text, mode, anchor);
    // The viewer starts with the marks last handed to SetMarks, even those given while it was
    // closed.
    m_viewer->SetMarks(m_marks);
    connect(m_viewer, &CCardViewer::visitSiteRequested, this, &CardViewerControl::visitSiteRequested);
    // The viewer closed itself, so the control only forgets it and reports the change, without
    // calling close() again.
    connect(m_viewer, &CCardViewer::closedByButton, this, [this] {
        m_viewer = nullptr;
        emit openChanged(false);
    });
    m_viewer->show();
    emit openChanged(true);
}

void CardViewerControl::Close() {
    if (!m_viewer) {
        return;
    }
    // The pointer is cleared before close(), so anything run during the close already sees the
    // viewer as gone, and a nested Close() returns at once.
    CCardViewer* viewer = m_viewer;
    m_viewer = nullptr;
    viewer->close();
    emit openChanged(false);
}

void CardViewerControl::SetMode(int mode) {
    if (m_viewer) {
        m_viewer->SetMode(mode);
    }
}

void CardViewerControl::SetMarks(const TextMatcher& words) {
    m_marks = words;
    if (m_viewer) {
        m_viewer->SetMarks(m_marks);
    }
}

void CardViewerControl::ShowText(const std::string& stored) {
    if (m_viewer) {
        m_viewer->SetText(stored);
    }
}

CardViewerControl* InstallCardViewer(CMainFrame& frame, CardStore& store, AppSettings& settings) {
    auto* control = new CardViewerControl(settings, &frame);
    // In entry mode it marks what the search field finds, as the editor does.
    const auto entryMarks = [control, &frame] {
        // Marks are taken from the search field only while the data bar is the pane in use, so
        // reading mode's text keeps its own marks.
        if (&frame.PaneInUse() == &frame.Bar()) {
            control->SetMarks(frame.Finder().Finder().Matcher());
        }
    };
    frame.Provide(CommandId::ViewCard, [control, &frame, &store, entryMarks] {
        entryMarks();
        // Beside entry mode; the reading window places it beside its panel itself.
        control->Toggle(ViewerModeFor(store.Library()), frame.PaneInUse().ViewerText(),
                        frame.isVisible() ? frame.frameGeometry() : QRect());
    });
    // Neither entry mode's menu nor its toolbar carries the command: its key opens and closes the viewer, from
    // either window.
    QAction* command = frame.Command(CommandId::ViewCard);
    // Each open makes a new viewer, so the command and the history command are added to it again
    // every time; the check mark follows both opening and closing.
    QObject::connect(control, &CardViewerControl::openChanged, command, [control, command, &frame](bool open) {
        command->setChecked(open);
        if (open) {
            control->Viewer()->addAction(command);
            if (QAction* history = frame.Command(CommandId::CardHistory)) {
                control->Viewer()->AddMenuCommand(history);
            }
        }
    });
    QObject::connect(control, &CardViewerControl::visitSiteRequested, &frame, [&frame] {
        if (QAction* visit = frame.Command(CommandId::VisitSite)) {
            visit->trigger();
        }
    });
    // While it is open it follows what entry mode shows.
    QObject::connect(&frame.View(), &CQuilletView::textShown, control, [control, &frame, entryMarks] {
        entryMarks();
        // ShowText ignores this while the viewer is closed, so entry mode may emit textShown
        // freely.
        control->ShowText(frame.Bar().ViewerText());
    });
    QObject::connect(&frame.Finder().Finder(), &CardFinder::resultsChanged, control, [entryMarks](bool reset) {
        // Only a reset of the results re-reads the marks; other result changes leave the words
        // unchanged.
        if (reset) {
            entryMarks();
        }
    });
    // A new library can switch the viewer between text and site mode while it is open.
    QObject::connect(&frame.Bar(), &DataBar::libraryChanged, control,
                     [control, &store] { control->SetMode(ViewerModeFor(store.Library())); });
    return control;
}

}  // namespace quillet
