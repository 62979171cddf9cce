/*
 * Carries out start requests against the running program's windows: showing it, opening a capture
 * window for a new card or site, entering reading mode, or hiding to the tray. CarryOut lets only
 * one request run at a time by using m_inHand and a first-in, first-out queue. What Show, Reading
 * and Hide actually do depends on the ProgramMode the tray reports at that moment.
 */
#include "app/start_requests.h"

#include <algorithm>

#include "reading/reading_mode.h"
#include "shell/main_frame.h"
#include "store/codec.h"
#include "tray/capture_window.h"
#include "tray/hidden_mode.h"

namespace quillet {

StartRequests::StartRequests(CMainFrame& frame, CardStore& store, CaptureWindows& captures, HiddenMode& tray,
                             ReadingMode& reading, Prompter& prompter)
    : m_frame(frame), m_store(store), m_captures(captures), m_tray(tray), m_reading(reading), m_prompter(prompter) {}

void StartRequests::CarryOut(const StartRequest& request) {
    if (m_inHand) {
        if (request != *m_inHand && std::ranges::find(m_waiting, request) == m_waiting.end()) {
            m_waiting.push_back(request);
        }
        return;
    }
    m_inHand = request;
    CarryOutNow(request);
    // Requests queued while an earlier one ran are taken in arrival order. m_inHand stays set
    // until the queue is empty, so calls that nest during the loop still queue rather than run.
    while (!m_waiting.empty()) {
        m_inHand = m_waiting.front();
        m_waiting.pop_front();
        CarryOutNow(*m_inHand);
    }
    m_inHand.reset();
}

void StartRequests::CarryOutNow(const StartRequest& request) {
    switch (request.action) {
        case StartRequest::Action::Show:
            Show();
            break;
        case StartRequest::Action::NewCard:
            OpenCapture(request.library, request.category, {});
            break;
        case StartRequest::Action::NewSite:
            OpenCapture(kWebLibrary, {}, request.address);
            break;
        case StartRequest::Action::Reading:
            // A Reading request while reading mode is already active only brings its panel out,
            // through Show.
            if (m_tray.Mode() == ProgramMode::Reading) {
                Show();
            } else {
                m_reading.Enter();
            }
            break;
        case StartRequest::Action::Hide:
            if (m_tray.Mode() == ProgramMode::Entry) {
                m_tray.HideToTray();
            } else if (ReadingWindow* window = m_reading.Window(); window && m_tray.Mode() == ProgramMode::Reading) {
                window->Leave(ReadingWindow::Way::Tray);  // as its own 隐 button does
            }
            break;
    }
}

void StartRequests::Show() {
    switch (m_tray.Mode()) {
        // From hidden mode the program returns to entry mode and then falls through to raising the
        // frame. Reading mode returns early instead, because the frame is not what it shows.
        case ProgramMode::Hidden:
            m_tray.EnterEntryMode();
            break;
        case ProgramMode::Reading:
            if (ReadingWindow* window = m_reading.Window()) {
                window->Reveal();
            }
            return;
        case ProgramMode::Entry:
            break;
    }
    if (m_frame.isMinimized()) {
        m_frame.showNormal();
    }
    m_frame.show();
    m_frame.raise();
    m_frame.activateWindow();
}

void StartRequests::OpenCapture(int library, const std::string& category, const std::string& address) {
    DataBar& bar = m_frame.Bar();
    // A negative library means the request named none. NewSite always names kWebLibrary, so this
    // case only arises for a new card.
    if (library < 0 && !IsLibrary(m_store.Library())) {
        // Reading mode's search results are no library to file into: the library the data bar shows is.
        library = bar.ShownLibrary();
    }
    // The category goes to ShowCategory in stored form. If the switch is refused, a notice appears
    // only when the store is already on that library. Example: library 2 is open and the category
    // "x" is not in it, so the notice names x.
    if (library >= 0 && !bar.ShowCategory(library, ToStoredText(category))) {
        // Not switched: the user stayed with a changed card, and knows why.
        if (m_store.Library() == library) {
            m_prompter.Notice(category.empty() ? std::string("这个资料库还没有类别，请先创建一个类别。")
                                               : "没有这个类别：" + category);
        }
        return;
    }
    const std::optional<int> chosen = bar.SelectedCategory();
    // The capture fails with a notice when no category is selected after switching, or when the
    // store has no open category.
    if (!chosen || !m_store.Open().IsOpen()) {
        m_prompter.Notice("没有选择所属类别，创建失败！");
        return;
    }
    // Open may return null, in which case nothing further happens. The address is filled in only
    // for a site request.
    if (CaptureWindow* window = m_captures.Open(m_store.Library(), *chosen); window && !address.empty()) {
        window->FillAddress(QString::fromStdString(address));
    }
}

}  // namespace quillet
