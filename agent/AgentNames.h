#pragma once

#include <windows.h>

#include "AgentFacts.h"

// Names that other processes use to find the agent, and the files it looks for.
namespace agent {

// Its existence is the single-instance test (common/model/AgentFacts.h, shared with the settings program).
using agentfacts::kMutexName;
// Class and title of the hidden window; the touch-panel driver and a stopping instance find it by class.
using agentfacts::kWindowClassName;
// The touch-panel driver's registered message: wParam = button 1 to 5, lParam = 1 press, else release.
inline constexpr wchar_t kButtonMessageName[] = L"WMTPADBUTTON477828A80F174cbeA115CAA50FC4C2C7";
// The switch that stops a running agent: a whole argument after the program name, case-sensitive.
inline constexpr wchar_t kStopSwitch[] = L"/E";
// The argument of the start that an elevated agent has the desktop shell make: if that start is still
// elevated, it ends instead of asking the shell again.
inline constexpr wchar_t kFromDesktopShellSwitch[] = L"/FromDesktopShell";

inline constexpr int kIconResource = 107;
// Button b repeats on timer kFirstTimerId + b - 1.
inline constexpr UINT kFirstTimerId = 1024;

inline constexpr wchar_t kSoundFile[] = L"2nd_display.wav";
inline constexpr wchar_t kBrightnessTool[] = L"GlowAdjust.exe";
inline constexpr wchar_t kKeyboardTool[] = L"KeyPulse.exe";
inline constexpr wchar_t kSecondDisplayTool[] = L"ViewRouter.exe";

// The touch-panel driver library below the Program Files folder; the USBRTP one is chosen when the
// settings file's "SECOND_DISP_FLAG" is exactly "1". The settings program checks the same file.
using agentfacts::kDriverExports;
using agentfacts::kDriverLibraryRtp;
using agentfacts::kDriverLibraryTab;

}  // namespace agent
