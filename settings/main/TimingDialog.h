#pragma once

#include <windows.h>

#include <deque>
#include <string>

#include "Dialog.h"
#include "Gestures.h"
#include "SettingsProgram.h"

namespace settings {

// A time typed into one of the timing dialog's fields: true, with `milliseconds`, when `text` is one or
// more of the digits 0 to 9 and nothing else (leading zeros allowed) and its value lies within
// kMinGestureTimeMs..kMaxGestureTimeMs. A paste can put anything into a numbers-only field: blanks,
// signs, other scripts' digits and values of any length are refused here, never cut or wrapped.
bool ParseGestureTime(const std::wstring& text, DWORD& milliseconds);

// The try field's line for what the agent reported it saw: "<Button> <n>: <gesture>" in the language's
// words. Empty for a report that names no button 1 to 5 or no Gesture: the whole WPARAM and LPARAM are
// compared, so high bits set make a report of nothing.
std::wstring SeenGestureText(CSettingsProgram& program, WPARAM button, LPARAM gesture);

// "Timing..." (template IDD_TIMING), opened from the main dialog: how long a button is held before it
// counts as held down and how soon a second press makes it pressed twice, each typed in milliseconds
// (Default gives 600 and 300), and a field that names each gesture the agent sees while the dialog is
// open. The agent recognises gestures with the stored timings, so the dialog says that its own take
// effect when the main dialog's OK saves them. OK checks both fields (a value outside 150..3000 is
// refused with a message naming the range, and the field gets the focus) and keeps them (GetTimings)
// for the main dialog's working settings; Cancel keeps nothing.
//
// The try field: at its opening the dialog asks the agent's hidden window to report gestures
// (kGestureWatchMessage, wParam this window, lParam 1), and at its end to stop (lParam 0); the agent
// posts kGestureSeenMessage (wParam the button, lParam the Gesture) to this window. Without an agent the
// field says that it is not running.
class CTimingDialog : public CDialog {
public:
    CTimingDialog(CSettingsProgram& program, const GestureTimings& timings) : m_program(program), m_timings(timings) {}
    // A modeless dialog still open when its object goes ends its watch too (the base then destroys the
    // window without calling back).
    ~CTimingDialog() override { StopWatch(); }

    // The timings as given, or as typed once OK ended the dialog.
    const GestureTimings& GetTimings() const { return m_timings; }
    // The agent's window asked to report gestures at the opening, until the dialog's end asked it to stop;
    // null when none was found.
    HWND GetWatchedAgent() const { return m_agent; }
    // The try field keeps the last this many gestures, the latest first.
    static constexpr size_t kTriedLines = 3;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;

    // The agent's hidden window (by its class), or null when the agent does not run.
    virtual HWND FindAgentWindow();

private:
    void OnOk() override;
    void ShowTimings(const GestureTimings& timings);
    // Reads field `id`; on a refusal says why and leaves the focus on the field with its text selected.
    bool ReadField(int id, DWORD& milliseconds);
    void ShowSeen(WPARAM button, LPARAM gesture);
    // Asks the agent to stop reporting to this dialog, once.
    void StopWatch();

    CSettingsProgram& m_program;
    GestureTimings m_timings;
    UINT m_watchMessage = 0;
    UINT m_seenMessage = 0;
    HWND m_agent = nullptr;
    // The window the agent reports to: the dialog's, kept for the stop after its end.
    HWND m_watcher = nullptr;
    std::deque<std::wstring> m_tried;
};

}  // namespace settings
