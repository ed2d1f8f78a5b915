#pragma once

#include <windows.h>

#include <string>

#include "ActionLauncher.h"
#include "ActionWorkers.h"
#include "AgentStart.h"
#include "ButtonEvents.h"
#include "ButtonStore.h"
#include "CcHandles.h"
#include "ForegroundProgram.h"
#include "LevelWindow.h"
#include "ProgramSettings.h"
#include "TextMgr.h"
#include "TouchPanelDriver.h"
#include "UnelevatedStart.h"

namespace agent {

// The touch-panel driver's button message, registered before the program's entry runs.
extern const UINT ButtonMessage;
// The timing dialog's watch of the gestures (Gestures.h): its start and stop, and what the agent posts
// to the watching window at each gesture it recognises.
extern const UINT GestureWatchMessage;
extern const UINT GestureSeenMessage;
// GlowAdjust's note of the level it has just set (common/model/BrightnessLevel.h).
extern const UINT BrightnessLevelMessage;

// What the agent asks of the system, replaceable so that tests can watch it: what its launcher asks
// (the start, the foreground grant before each start and show, a running program's window), and more.
struct AgentPlatform : LauncherPlatform {
    void (*playSound)(const wchar_t* path) = PlayHoldSound;
    bool (*isConsoleSession)() = IsConsoleSession;
    bool (*resumeNeedsNoPassword)() = ResumeNeedsNoPassword;
    // The program in the foreground at a press; its own settings, if it has any, apply to the hold.
    ForegroundProgram (*foregroundProgram)() = FindForegroundProgram;
    // The start's rights (RunAgent): this process's elevation type, the desktop shell's, and the start
    // of the agent through the shell.
    TOKEN_ELEVATION_TYPE (*processElevationType)() = elevation::ProcessElevationType;
    bool (*desktopShellElevationType)(TOKEN_ELEVATION_TYPE* type) = elevation::DesktopShellElevationType;
    bool (*startThroughDesktopShell)(const wchar_t* program, const wchar_t* folder,
                                     const wchar_t* arguments) = elevation::StartThroughDesktopShell;
    // What the level windows ask: high contrast and a screen's DPI.
    LevelWindowPlatform levelWindows;

    // Hands the file to the process's sound player (PlaySoundW, asynchronously, on a thread of its
    // own); never waits for it.
    static void PlayHoldSound(const wchar_t* path);
};

// The agent: its hidden window, the per-button repeat state, the workers that run the actions of the
// presses, and the binding of the touch-panel driver's library. One per process.
class CAgent : private CButtonEvents::Host, private CActionWorkers::Runner {
public:
    // `settingsPath` is the per-language settings file (empty when none was found); `programFolder`,
    // with its trailing backslash, is where the tools and the sound file are. `programsKey` holds the
    // programs' own settings (ProgramSettings.h).
    CAgent(const wchar_t* settingsPath, const wchar_t* programFolder, const AgentPlatform& platform = AgentPlatform(),
           const wchar_t* settingsKey = kButtonSettingsKey, const wchar_t* programsKey = kProgramSettingsKey);
    CAgent(const CAgent&) = delete;
    CAgent& operator=(const CAgent&) = delete;
    // Waits for running actions however long they take (see StopActions for a bounded end).
    virtual ~CAgent();

    // Registers the window class and creates the hidden window, which binds the driver's library (a
    // failed binding posts WM_QUIT). Null when the window cannot be created.
    HWND CreateHiddenWindow(HINSTANCE instance);
    HWND GetWindow() const { return m_window; }

    static LRESULT CALLBACK HiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnPowerBroadcast(WPARAM event);
    LRESULT OnSessionChange(WPARAM event);
    // kGestureWatchMessage: lParam 1 remembers the window wParam (a window of this session only), 0
    // forgets it when it is the one remembered. 1 when the message was taken, else 0.
    LRESULT OnGestureWatch(WPARAM window, LPARAM start);
    HWND GetGestureWatcher() const { return m_gestureWatcher; }
    // kBrightnessLevelMessage: shows the level on the screen that holds the point. 1 when it was shown,
    // 0 for a level above 100, a point on no screen, or an agent that is ending.
    LRESULT OnBrightnessLevel(WPARAM level, LPARAM point);
    const CLevelWindows& GetLevelWindows() const { return m_levelWindows; }

    // Waits until no action is queued or running any more; false when the time ran out first.
    bool WaitForActions(DWORD timeoutMs);
    // The end of the run: drops the actions that have not started and waits up to `timeoutMs` for the
    // running ones. False when one still runs: the agent must then not be freed.
    bool StopActions(DWORD timeoutMs);

    // True from the stop request (WM_DESTROY) on.
    bool IsEnding() const { return m_ending; }

    const CButtonEvents& GetEvents() const { return m_events; }
    const CTouchPanelDriver& GetDriver() const { return m_driver; }
    LONG GetRunningActions() { return m_workers.GetPendingActions(); }
    const CActionWorkers& GetWorkers() const { return m_workers; }

private:
    SetGestures GesturesAt(int button) override;
    GestureTimings LoadTimings() override;
    void StartAction(int button, Gesture gesture, bool repeat) override;
    void EndHold(int button) override;
    void SetRepeatTimer(UINT timerId, UINT milliseconds) override;
    void KillRepeatTimer(UINT timerId) override;
    ULONGLONG NowMs() override;
    void RunAction(int button, bool firstOfHold, bool repeat, const ForegroundProgram& program,
                   Gesture gesture) override;
    // Tells the watching window, if any, which gesture the button made.
    void PostGestureSeen(int button, Gesture gesture);
    void PlaySoundOncePerHold(bool firstOfHold, const ButtonActionSettings& settings);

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
    // Set by the stop request; the window's thread alone uses it.
    bool m_ending = false;
    // True once the button's current hold started an action; the window's thread alone uses it.
    bool m_holdHasAction[kButtonCount] = {};
    // The program the first press of the button's current gesture was made over; the window's thread
    // alone uses it, and each action carries its own copy.
    ForegroundProgram m_holdProgram[kButtonCount];
    // The timing dialog's window while it watches the gestures; the window's thread alone uses it.
    HWND m_gestureWatcher = nullptr;
    std::wstring m_programsKey;
    // The level windows, one per screen; the window's thread alone uses them.
    CLevelWindows m_levelWindows;
    // Last, so that it goes first: its workers use everything above.
    CActionWorkers m_workers;
};

// The program: "/E" to stop a running agent; an elevated start handed to the desktop shell
// (ChooseStartRoute); single instance, the hidden window and its message loop. `commandLine` is the whole
// line, the program name first. Returns the exit code, 0 for every end.
int RunAgent(HINSTANCE instance, const wchar_t* commandLine, const AgentPlatform& platform = AgentPlatform());

}  // namespace agent
