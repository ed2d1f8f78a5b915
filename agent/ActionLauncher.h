#pragma once

#include <windows.h>
#include <shellapi.h>

#include "ButtonStore.h"
#include "ForegroundGrant.h"
#include "KeyCombination.h"
#include "RunningProgram.h"

namespace agent {

// Starts a file through the shell: the path, its parameters and the working folder, each possibly empty.
using LaunchFunction = void (*)(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory);

// The shell's start of a file as ShellExecuteExW does it (the launcher's seam for tests).
using ShellExecuteFunction = BOOL(WINAPI*)(SHELLEXECUTEINFOW* info);

struct LauncherPlatform;

// Whether the button does anything with these settings: the one test both the launcher and the
// confirmation sound make.
bool ButtonActs(const ButtonActionSettings& settings);

// KeyPulse's command line for a combination: its canonical text, or the key's number where the text
// would read as a number.
void KeyPulseCombinationArguments(const keys::KeyCombination& combination, wchar_t (&out)[kTextChars]);

// Performs what a button is set to do, reading its settings afresh: start the stored program (or one of
// the suite's tools beside the agent) with its parameters and working folder, or send a keyboard
// event through the keyboard-event tool: the button's key combination when it holds a valid one, else
// its single key (ScanCode). A program whose IfRunning says to show it is brought to the front instead
// when it already runs. Every start and every show is preceded by the foreground grant
// (ForegroundGrant.h). Keeps nothing between calls; any thread may call it.
class CActionLauncher {
public:
    // `programFolder` is the agent's own folder with its trailing backslash.
    CActionLauncher(CButtonStore& store, const wchar_t* programFolder, const LauncherPlatform& platform);
    CActionLauncher(const CActionLauncher&) = delete;
    CActionLauncher& operator=(const CActionLauncher&) = delete;
    virtual ~CActionLauncher() = default;

    // Reads the button's settings (without seeding them) and acts on them.
    void RunButtonAction(int button);
    // Acts on settings read for this action. A text still at its unset marker (seeding could not store
    // a default) starts nothing: the marker is no program, parameter or folder. `repeat`: the action of a
    // held button's repeat, which never starts a program whose IfRunning is 1 or 2 and never minimises
    // it: it brings the program to the front if it runs, else does nothing.
    void RunButtonAction(int button, const ButtonActionSettings& settings, bool repeat = false);
    // The stored working folder, or the button's default when that is empty. False when the settings
    // key cannot be opened (`out` is then empty).
    bool ReadButtonCurrentDir(int button, wchar_t (&out)[kTextChars]);
    // Quotes the path unless it already is, and hands it to the launch function after the foreground
    // grant.
    void LaunchProgram(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory);

    // The shell's own start: ShellExecuteExW with the default verb, shown normally.
    static void ShellLaunch(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory);
    // The same through `execute`. SEE_MASK_NOASYNC: the start is complete when the call returns (DDE
    // conversations and starts that the shell would finish on a thread of its own included), since a
    // worker may end right after it; SEE_MASK_FLAG_NO_UI: no error box from a hidden agent.
    static void ShellLaunchWith(ShellExecuteFunction execute, const wchar_t* path, const wchar_t* parameters,
                                const wchar_t* directory);

private:
    // `stored`, or the button's default working folder when that is empty.
    void ChooseCurrentDir(int button, const wchar_t* stored, wchar_t (&out)[kTextChars]);
    // <agent folder><name>; false when it does not fit.
    bool ToolPath(const wchar_t* name, wchar_t (&out)[kTextChars]) const;

    CButtonStore& m_store;
    wchar_t m_programFolder[kTextChars];
    LaunchFunction m_launch;
    void (*m_grantForeground)();
    HWND (*m_findProgramWindow)(const wchar_t* program);
    void (*m_showProgramWindow)(HWND window, bool minimiseWhenInFront);
};

// What the launcher asks of the system (the agent's seam, AgentPlatform, hands its own on).
struct LauncherPlatform {
    LaunchFunction launch = CActionLauncher::ShellLaunch;
    // The right to set the foreground window, passed on to what starts next (ForegroundGrant.h).
    void (*grantForeground)() = GrantForeground;
    // The running program's window most recently in the front, and bringing it there (RunningProgram.h).
    HWND (*findProgramWindow)(const wchar_t* program) = FindProgramWindow;
    void (*showProgramWindow)(HWND window, bool minimiseWhenInFront) = ShowProgramWindow;
};

}  // namespace agent
