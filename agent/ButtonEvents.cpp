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
    // Every press starts a fresh hold, also one that follows another press without a release.
    m_states[button - 1].RepeatCount = 0;
    OnButtonEvent(static_cast<int>(button), state);
}

void CButtonEvents::OnTimer(UINT_PTR timerId) {
    if (timerId < kFirstTimerId || timerId >= kFirstTimerId + kButtonCount) {
        return;
    }
    // Only a held button's timer is armed. A message for any other (one queued before a release or a
    // stop, or one that another program posted) starts nothing.
    const int button = static_cast<int>(timerId - kFirstTimerId) + 1;
    if (m_states[button - 1].RepeatCount == 0) {
        return;
    }
    OnButtonEvent(button, 1);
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
    m_host.StartAction(button, repeat.RepeatCount != 0);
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
    for (ButtonRepeatState& repeat : m_states) {
        m_host.KillRepeatTimer(repeat.TimerId);
        repeat.RepeatCount = 0;
    }
}

UINT CButtonEvents::ReadInterval(const wchar_t* key) const {
    // An empty path would send the profile functions to the Windows folder.
    const UINT read = m_settingsPath[0] ? GetPrivateProfileIntW(textkey::kDefaultSection, key, 0, m_settingsPath) : 0;
    return read < kMinRepeatMs ? kMinRepeatMs : read;
}

}  // namespace agent
