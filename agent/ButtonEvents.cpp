#include "ButtonEvents.h"

#include <cwchar>

#include "AgentNames.h"
#include "TextKeys.h"

namespace agent {

CButtonEvents::CButtonEvents(Host& host, const wchar_t* settingsPath) : m_host(host) {
    m_settingsPath[0] = L'\0';
    if (settingsPath && wcslen(settingsPath) < static_cast<size_t>(kTextChars)) {
        wcscpy(m_settingsPath, settingsPath);
    }
}

void CButtonEvents::OnButtonMessage(WPARAM button, LPARAM state) {
    if (button < 1 || button > static_cast<WPARAM>(kButtonCount)) {
        return;
    }
    if (state == 1) {
        OnPress(static_cast<int>(button));
    } else {
        OnRelease(static_cast<int>(button));
    }
}

void CButtonEvents::OnPress(int button) {
    // Another button's press settles every gesture still waiting first: what it would be now runs
    // before anything of this press.
    for (int other = 1; other <= kButtonCount; ++other) {
        if (other != button && m_gestures[other - 1].IsPending()) {
            ApplyStep(other, m_gestures[other - 1].Interrupt());
        }
    }
    CGestureRecognizer& gesture = m_gestures[button - 1];
    if (gesture.IsPending()) {
        ApplyStep(button, gesture.Press());
        if (gesture.Phase() != GesturePhase::Idle) {
            return;  // the press belonged to the gesture that waited
        }
    }
    BeginGesture(button);
}

void CButtonEvents::BeginGesture(int button) {
    // Every press starts a fresh hold, also one that follows another press without a release.
    m_states[button - 1].RepeatCount = 0;
    const SetGestures set = m_host.GesturesAt(button);
    CGestureRecognizer& gesture = m_gestures[button - 1];
    if (!set.Has(Gesture::Long) && !set.Has(Gesture::Double)) {
        // Only the press: it acts at once and repeats, with nothing more asked of the registry.
        gesture.StartRepeating();
        OnButtonEvent(button, 1);
        return;
    }
    m_states[button - 1].TimerId = kFirstTimerId + static_cast<UINT>(button) - 1;
    ApplyStep(button, gesture.Begin(set, m_host.LoadTimings()));
}

void CButtonEvents::OnRelease(int button) {
    CGestureRecognizer& gesture = m_gestures[button - 1];
    if (gesture.Phase() == GesturePhase::AwaitSecond) {
        gesture.Release();  // a repeated release: the wait for the second press goes on
        return;
    }
    const bool pending = gesture.IsPending();
    const GestureStep step = gesture.Release();
    m_states[button - 1].RepeatCount = 0;
    OnButtonEvent(button, 0);
    if (pending) {
        RunStep(button, step);
    }
}

void CButtonEvents::OnTimer(UINT_PTR timerId) {
    if (timerId < kFirstTimerId || timerId >= kFirstTimerId + kButtonCount) {
        return;
    }
    const int button = static_cast<int>(timerId - kFirstTimerId) + 1;
    CGestureRecognizer& gesture = m_gestures[button - 1];
    if (gesture.IsPending()) {
        ApplyStep(button, gesture.WaitEnded());
        return;
    }
    // Only a held button's timer is armed. A message for any other (one queued before a release or a
    // stop, or one that another program posted) starts nothing.
    if (m_states[button - 1].RepeatCount == 0) {
        return;
    }
    OnButtonEvent(button, 1);
}

void CButtonEvents::ApplyStep(int button, const GestureStep& step) {
    if (step.keepsWait) {
        return;
    }
    m_host.KillRepeatTimer(kFirstTimerId + static_cast<UINT>(button) - 1);
    RunStep(button, step);
}

void CButtonEvents::RunStep(int button, const GestureStep& step) {
    switch (step.outcome) {
    case GestureOutcome::None:
        break;
    case GestureOutcome::PressOnce:
        m_host.StartAction(button, Gesture::Press, false);
        break;
    case GestureOutcome::Long:
        m_host.StartAction(button, Gesture::Long, false);
        break;
    case GestureOutcome::Double:
        m_host.StartAction(button, Gesture::Double, false);
        break;
    case GestureOutcome::PressAndRepeats:
        // As a press of a button with only its press set: the repeat schedule counts from here.
        m_states[button - 1].RepeatCount = 0;
        OnButtonEvent(button, 1);
        break;
    }
    if (step.waitMs != 0) {
        m_host.SetRepeatTimer(kFirstTimerId + static_cast<UINT>(button) - 1, step.waitMs);
    }
}

void CButtonEvents::OnButtonEvent(int button, LPARAM state) {
    if (button < 1 || button > kButtonCount) {
        return;
    }
    ButtonRepeatState& repeat = m_states[button - 1];
    repeat.TimerId = kFirstTimerId + static_cast<UINT>(button) - 1;
    m_host.KillRepeatTimer(repeat.TimerId);
    if (state != 1) {
        m_host.EndHold(button);
        repeat.RepeatCount = 0;
        return;
    }
    // The action starts before the timer is armed again, and whether or not earlier actions still run.
    m_host.StartAction(button, Gesture::Press, repeat.RepeatCount != 0);
    const ULONGLONG now = m_host.NowMs();
    ULONGLONG& due = m_nextDue[button - 1];
    UINT wait;
    if (repeat.RepeatCount == 0) {
        repeat.RepeatCount = 1;
        wait = ReadInterval(textkey::kTimeUntilSecondMessage);
        due = now + wait;
    } else {
        ++repeat.RepeatCount;
        const UINT interval = ReadInterval(textkey::kTimeUntilThirdMessage);
        if (now < due + interval) {
            // On time, or late (early) by less than an interval: wait that much less (more).
            wait = static_cast<UINT>(due + interval - now);
            due += interval;
        } else {
            // Late by a whole interval or more: the schedule starts again from here.
            wait = interval;
            due = now + interval;
        }
    }
    m_host.SetRepeatTimer(repeat.TimerId, wait);
}

void CButtonEvents::StopRepeatTimers() {
    for (int button = 1; button <= kButtonCount; ++button) {
        ButtonRepeatState& repeat = m_states[button - 1];
        m_host.KillRepeatTimer(repeat.TimerId);
        repeat.RepeatCount = 0;
        m_gestures[button - 1].Drop();
    }
}

UINT CButtonEvents::ReadInterval(const wchar_t* key) const {
    // An empty path would send the profile functions to the Windows folder.
    const UINT read = m_settingsPath[0] ? GetPrivateProfileIntW(textkey::kDefaultSection, key, 0, m_settingsPath) : 0;
    return read < kMinRepeatMs ? kMinRepeatMs : read;
}

}  // namespace agent
