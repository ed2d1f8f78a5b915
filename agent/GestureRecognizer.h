#pragma once

#include <windows.h>

#include "Gestures.h"
#include "ProgramSettings.h"

namespace agent {

// Where one button is in telling its gestures apart.
enum class GesturePhase {
    Idle,          // not held, nothing waits
    Repeating,     // held: the press acted and repeats on CButtonEvents' schedule until the release
    AwaitLong,     // held, long set: the long action when the wait ends, else what the release makes of it
    AwaitRelease,  // held, double set and long not: a release starts the wait for a second press, the end
                   // of the wait makes it a press that repeats
    AwaitSecond,   // released, double set: a second press before the wait ends is the double
    Spent,         // held, its gesture acted: nothing more until the release
};

// What a step of the recognition starts.
enum class GestureOutcome {
    None,
    PressOnce,         // the press action, no repeats
    PressAndRepeats,   // the press action, and repeats while the button stays held (the caller's schedule)
    Long,
    Double,
};

struct GestureStep {
    GestureOutcome outcome = GestureOutcome::None;
    // The wait to arm on the button's timer; 0 for none (any wait armed before ends with the step,
    // unless keepsWait: the step changed nothing, the armed wait goes on).
    DWORD waitMs = 0;
    bool keepsWait = false;
};

// One button's gesture once it is known to have a held or a double gesture (a button with only its
// press never comes here: it acts at once, as it always did). Decides only: the caller owns the
// timer, the repeats and the actions. The gestures set and the timings are those of the first press,
// kept until the gesture ends, so a program that comes to the front meanwhile changes nothing.
class CGestureRecognizer {
public:
    // The first press of a gesture, with at least one of long and double set.
    GestureStep Begin(const SetGestures& set, const GestureTimings& timings);
    // A press while a wait is pending (IsPending): the double's second press, or a press whose release
    // the driver never sent (taken as that release, then this press).
    GestureStep Press();
    GestureStep Release();
    // The button's timer: the pending wait has ended.
    GestureStep WaitEnded();
    // Another button was pressed: the pending gesture becomes now what it would be if its wait ended
    // here. Held before LongPressTime, that is a press; like every press that begins while the button is
    // held, it repeats.
    GestureStep Interrupt();
    // The press's action has started with repeats: the caller's schedule runs until the release.
    void StartRepeating() { m_phase = GesturePhase::Repeating; }
    // Lock, suspend, disconnect, the agent's end: nothing that waits runs.
    void Drop() { m_phase = GesturePhase::Idle; }

    GesturePhase Phase() const { return m_phase; }
    // A wait is armed whose end decides the gesture.
    bool IsPending() const {
        return m_phase == GesturePhase::AwaitLong || m_phase == GesturePhase::AwaitRelease ||
               m_phase == GesturePhase::AwaitSecond;
    }

private:
    bool HasLong() const { return m_set.Has(Gesture::Long); }
    bool HasDouble() const { return m_set.Has(Gesture::Double); }

    GesturePhase m_phase = GesturePhase::Idle;
    SetGestures m_set;
    GestureTimings m_timings;
};

}  // namespace agent
