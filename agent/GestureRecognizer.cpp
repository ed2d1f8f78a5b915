#include "GestureRecognizer.h"

namespace agent {

namespace {

// A step that changes nothing: the wait that is armed goes on.
GestureStep KeepsWait() {
    GestureStep step;
    step.keepsWait = true;
    return step;
}

}  // namespace

GestureStep CGestureRecognizer::Begin(const SetGestures& set, const GestureTimings& timings) {
    m_set = set;
    m_timings = timings;
    // A long gesture is told from a press by the time held, so it is waited for first even when a double
    // is set too: the release is where the wait for a second press begins.
    if (HasLong()) {
        m_phase = GesturePhase::AwaitLong;
        return {GestureOutcome::None, m_timings.longPressMs};
    }
    if (HasDouble()) {
        m_phase = GesturePhase::AwaitRelease;
        return {GestureOutcome::None, m_timings.doublePressMs};
    }
    m_phase = GesturePhase::Repeating;
    return {GestureOutcome::PressAndRepeats, 0};
}

GestureStep CGestureRecognizer::Press() {
    switch (m_phase) {
    case GesturePhase::AwaitSecond:
        m_phase = GesturePhase::Spent;
        return {GestureOutcome::Double, 0};
    case GesturePhase::AwaitLong:
    case GesturePhase::AwaitRelease:
        // Still held as far as the agent knows: the release in between was lost. With a double set that
        // release began the wait that this press ends; with only a long set it made a press, and this
        // press begins the next gesture (the phase is Idle for the caller to begin it).
        if (HasDouble()) {
            m_phase = GesturePhase::Spent;
            return {GestureOutcome::Double, 0};
        }
        m_phase = GesturePhase::Idle;
        return {GestureOutcome::PressOnce, 0};
    case GesturePhase::Idle:
    case GesturePhase::Repeating:
    case GesturePhase::Spent:
        break;
    }
    return KeepsWait();
}

GestureStep CGestureRecognizer::Release() {
    switch (m_phase) {
    case GesturePhase::AwaitLong:
        if (HasDouble()) {
            m_phase = GesturePhase::AwaitSecond;
            return {GestureOutcome::None, m_timings.doublePressMs};
        }
        m_phase = GesturePhase::Idle;
        return {GestureOutcome::PressOnce, 0};
    case GesturePhase::AwaitRelease:
        m_phase = GesturePhase::AwaitSecond;
        return {GestureOutcome::None, m_timings.doublePressMs};
    case GesturePhase::AwaitSecond:
        // A second release without a press between (one the driver repeated): the wait goes on.
        return KeepsWait();
    case GesturePhase::Repeating:
    case GesturePhase::Spent:
    case GesturePhase::Idle:
        break;
    }
    m_phase = GesturePhase::Idle;
    return {};
}

GestureStep CGestureRecognizer::WaitEnded() {
    switch (m_phase) {
    case GesturePhase::AwaitLong:
        m_phase = GesturePhase::Spent;
        return {GestureOutcome::Long, 0};
    case GesturePhase::AwaitRelease:
        // Held past the double's wait without a long set: a press that began while held, so it repeats.
        m_phase = GesturePhase::Repeating;
        return {GestureOutcome::PressAndRepeats, 0};
    case GesturePhase::AwaitSecond:
        m_phase = GesturePhase::Idle;
        return {GestureOutcome::PressOnce, 0};
    case GesturePhase::Idle:
    case GesturePhase::Repeating:
    case GesturePhase::Spent:
        break;
    }
    return KeepsWait();
}

GestureStep CGestureRecognizer::Interrupt() {
    if (m_phase == GesturePhase::AwaitLong) {
        // Held for less than LongPressTime so far: a press, and since it begins while the button is still
        // held, one that repeats until the release.
        m_phase = GesturePhase::Repeating;
        return {GestureOutcome::PressAndRepeats, 0};
    }
    return WaitEnded();
}

}  // namespace agent
