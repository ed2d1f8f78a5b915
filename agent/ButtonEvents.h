#pragma once

#include <windows.h>

#include "ButtonStore.h"
#include "GestureRecognizer.h"

namespace agent {

struct ButtonRepeatState {
    UINT RepeatCount;  // 0 not held; 1 after the press; +1 at every repeat
    UINT TimerId;      // 0 until the button's first event, then kFirstTimerId + button - 1
};

// Turns press, release and timer messages into actions. A button with only its press set acts at the
// press, with no wait: a first repeat after
// "TimeUntilSecondMessage" milliseconds and then one every "TimeUntilThirdMessage" milliseconds until
// the release. Repeats keep to that schedule counted from the press: a timer message that comes a few
// milliseconds late shortens the next wait by as much, so small delays do not add up over a long hold
// (a delay longer than a whole interval is not made up with a burst of repeats). Neither wait is ever
// shorter than kMinRepeatMs, whatever the settings file says. A button with a held or a double gesture
// set waits on the same timer instead until its gesture is known (CGestureRecognizer); a press of
// another button ends that wait at once. Runs on the window's thread only; the actions themselves run
// elsewhere (StartAction), so the window never waits for the shell or the sound.
class CButtonEvents {
public:
    class Host {
    public:
        // The first press of a gesture: the button's gestures with the program in front now, which the
        // host keeps for every action until the next first press. Asked at every press that begins a
        // gesture, so it must be quick (a few registry queries).
        virtual SetGestures GesturesAt(int button) = 0;
        // LongPressTime and DoublePressTime; asked only at the first press of a button that has a held or
        // a double gesture set.
        virtual GestureTimings LoadTimings() = 0;
        // Starts the action of the button's gesture without waiting for it: at its recognition, or (a
        // press only) at a repeat of its hold.
        virtual void StartAction(int button, Gesture gesture, bool repeat) = 0;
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
    // Ends every hold without a release and drops every gesture that waits, without its action (session
    // lock, console disconnect, suspend, the agent's end).
    void StopRepeatTimers();

    const ButtonRepeatState& GetState(int button) const { return m_states[button - 1]; }
    GesturePhase GetPhase(int button) const { return m_gestures[button - 1].Phase(); }

private:
    // Today's hold of a button whose press acts: the action and the next repeat (state 1), or the end
    // of the hold (any other state).
    void OnButtonEvent(int button, LPARAM state);
    void OnPress(int button);
    void OnRelease(int button);
    // Asks the host which gestures the button has now and starts the gesture's first step.
    void BeginGesture(int button);
    // Ends the armed wait (unless the step keeps it), then runs the step.
    void ApplyStep(int button, const GestureStep& step);
    void RunStep(int button, const GestureStep& step);

    // The value of `key` in the settings file, at least kMinRepeatMs.
    UINT ReadInterval(const wchar_t* key) const;

    Host& m_host;
    wchar_t m_settingsPath[kTextChars];
    ButtonRepeatState m_states[kButtonCount] = {};
    CGestureRecognizer m_gestures[kButtonCount];
    // When the button's next repeat is due, on the host's clock.
    ULONGLONG m_nextDue[kButtonCount] = {};
};

}  // namespace agent
