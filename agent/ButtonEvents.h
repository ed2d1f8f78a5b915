#pragma once

#include <windows.h>

#include "ButtonStore.h"

namespace agent {

struct ButtonRepeatState {
    UINT RepeatCount;  // 0 not held; 1 after the press; +1 at every repeat
    UINT TimerId;      // 0 until the button's first event, then kFirstTimerId + button - 1
};

// Turns press, release and timer messages into actions: an action at the press, a first repeat after
// "TimeUntilSecondMessage" milliseconds and then one every "TimeUntilThirdMessage" milliseconds until
// the release. Repeats keep to that schedule counted from the press: a timer message that comes a few
// milliseconds late shortens the next wait by as much, so small delays do not add up over a long hold
// (a delay longer than a whole interval is not made up with a burst of repeats). Neither wait is ever
// shorter than kMinRepeatMs, whatever the settings file says. Runs on the window's
// thread only; the actions themselves run elsewhere (StartAction), so the window never waits for the
// registry, the shell or the sound.
class CButtonEvents {
public:
    class Host {
    public:
        // Starts the button's action without waiting for it: at its press, or at a repeat of its hold.
        virtual void StartAction(int button, bool repeat) = 0;
        // A release ends the hold: the next press may sound again.
        virtual void EndHold(int button) = 0;
        // SetTimer and KillTimer on the window that receives the WM_TIMER messages.
        virtual void SetRepeatTimer(UINT timerId, UINT milliseconds) = 0;
        virtual void KillRepeatTimer(UINT timerId) = 0;
        // A steady clock in milliseconds.
        virtual ULONGLONG NowMs() = 0;

    protected:
        ~Host() = default;
    };

    // The shortest wait before a repeat: a missing or tiny value would otherwise repeat a held button's
    // action every 10 ms, far faster than most actions end.
    static constexpr UINT kMinRepeatMs = 50;

    CButtonEvents(Host& host, const wchar_t* settingsPath);
    CButtonEvents(const CButtonEvents&) = delete;
    CButtonEvents& operator=(const CButtonEvents&) = delete;
    virtual ~CButtonEvents() = default;

    // The driver's message: a press (state 1) or a release (anything else) of button 1 to 5.
    void OnButtonMessage(WPARAM button, LPARAM state);
    // WM_TIMER: the next repeat of a held button. Identifiers of timers that are not armed (not the
    // buttons', or a button not held) are left alone.
    void OnTimer(UINT_PTR timerId);
    void OnButtonEvent(int button, LPARAM state);
    // Ends every hold without a release (session lock, console disconnect, the agent's end).
    void StopRepeatTimers();

    const ButtonRepeatState& GetState(int button) const { return m_states[button - 1]; }

private:
    // The value of `key` in the settings file, at least kMinRepeatMs.
    UINT ReadInterval(const wchar_t* key) const;

    Host& m_host;
    wchar_t m_settingsPath[kTextChars];
    ButtonRepeatState m_states[kButtonCount] = {};
    // When the button's next repeat is due, on the host's clock.
    ULONGLONG m_nextDue[kButtonCount] = {};
};

}  // namespace agent
