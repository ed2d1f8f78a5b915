#pragma once

#include <windows.h>

#include "ActionLauncher.h"
#include "ButtonEvents.h"
#include "ButtonStore.h"
#include "CcHandles.h"
#include "TextMgr.h"
#include "TouchPanelDriver.h"

namespace agent {

// The touch-panel driver's button message, registered before the program's entry runs.
extern const UINT ButtonMessage;

// What the agent asks of the system, replaceable so that tests can watch it.
struct AgentPlatform {
    LaunchFunction launch = CActionLauncher::ShellLaunch;
    void (*playSound)(const wchar_t* path) = PlayHoldSound;
    bool (*isConsoleSession)() = IsConsoleSession;
    DWORD (*resumeNeedsNoPassword)() = ResumeNeedsNoPassword;

    // PlaySoundW of the file, asynchronously.
    static void PlayHoldSound(const wchar_t* path);
};

// The agent: its hidden window, the per-button repeat state, the action threads that the presses
// start, and the binding of the touch-panel driver's library. One per process.
class CAgent : private CButtonEvents::Host {
public:
    // `settingsPath` is the per-language settings file (empty when none was found); `programFolder`,
    // with its trailing backslash, is where the tools and the sound file are.
    CAgent(const wchar_t* settingsPath, const wchar_t* programFolder, const AgentPlatform& platform = AgentPlatform(),
           const wchar_t* settingsKey = kButtonSettingsKey);
    CAgent(const CAgent&) = delete;
    CAgent& operator=(const CAgent&) = delete;
    virtual ~CAgent();

    // Registers the window class and creates the hidden window, which binds the driver's library (a
    // failed binding posts WM_QUIT). Null when the window cannot be created.
    HWND CreateHiddenWindow(HINSTANCE instance);
    HWND GetWindow() const { return m_window; }

    static LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPowerBroadcast(WPARAM event);
    LRESULT OnSessionChange(WPARAM event);

    // Waits until no action thread runs any more; false when the time ran out first.
    bool WaitForActions(DWORD timeoutMs);

    const CButtonEvents& GetEvents() const { return m_events; }
    const CTouchPanelDriver& GetDriver() const { return m_driver; }
    LONG GetRunningActions() const { return m_runningActions; }

private:
    void StartAction(int button) override;
    void EndHold(int button) override;
    void SetRepeatTimer(UINT timerId, UINT milliseconds) override;
    void KillRepeatTimer(UINT timerId) override;
    ULONGLONG NowMs() override;
    static DWORD WINAPI ButtonActionThread(void* cell);
    void RunAction(int button, bool firstOfHold);
    void PlaySoundOncePerHold(bool firstOfHold);

    void OnCreate(HWND window);
    void OnDestroy();

    AgentPlatform m_platform;
    wchar_t m_programFolder[kTextChars];
    CTextMgr m_texts;
    CButtonStore m_store;
    CActionLauncher m_launcher;
    CButtonEvents m_events;
    CTouchPanelDriver m_driver;
    HWND m_window = nullptr;
    // True once the button's current hold started an action; the window's thread alone uses it.
    bool m_holdHasAction[kButtonCount] = {};
    volatile LONG m_runningActions = 0;
    // Set whenever the last running action ends.
    CcScopedHandle m_actionsDone;
};

// The program: single instance, "/E" to stop a running agent, the hidden window and its message loop.
int RunAgent(HINSTANCE instance, const wchar_t* commandLine);

}  // namespace agent
