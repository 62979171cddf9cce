#pragma once

#include <deque>
#include <optional>
#include <string>

#include "shell/command_line.h"

namespace quillet {

class CMainFrame;
class CardStore;
class CaptureWindows;
class HiddenMode;
class Prompter;
class ReadingMode;

// What a start asks for, carried out in the running program: the first start's once its windows exist, and
// every later start's that hands its request over.
class StartRequests final {
public:
    StartRequests(CMainFrame& frame, CardStore& store, CaptureWindows& captures, HiddenMode& tray, ReadingMode& reading,
                  Prompter& prompter);

    // A request that comes while another is carried out (its message box open, whose event loop serves the
    // next start) waits for it, and one like a request waiting or in hand is dropped: thousands of starts make
    // one box at a time, never a pile of nested ones.
    void CarryOut(const StartRequest& request);

private:
    void CarryOutNow(const StartRequest& request);
    // The program comes to the front as it is: entry mode raised, reading mode's panel out, from the tray back
    // to entry mode.
    void Show();
    void OpenCapture(int library, const std::string& category, const std::string& address);

    CMainFrame& m_frame;
    CardStore& m_store;
    CaptureWindows& m_captures;
    HiddenMode& m_tray;
    ReadingMode& m_reading;
    Prompter& m_prompter;
    std::optional<StartRequest> m_inHand;
    std::deque<StartRequest> m_waiting;
};

}  // namespace quillet
