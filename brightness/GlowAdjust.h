#pragma once

#include <windows.h>

#include "BrightnessAction.h"

class CTextMgr;

// GlowAdjust steps the panel brightness by the one command word on its command line, and the external
// monitors of the screens that "BrightnessScreens" names (ScreenSteps.h), tells the running agent the new
// levels, then ends. With "NOA_FLAG" set to "1" in the language file it changes nothing and only checks
// the platform's hotkey utility, telling the user when it cannot handle brightness.
namespace glow {

inline constexpr wchar_t kMutexName[] = L"GLOWADJUSTF3BBA4434B90424d852310055962E7C4";

// The command words, one per action, as the command line gives them.
struct CommandWord {
    const wchar_t* word;
    BrightnessAction action;
};
inline constexpr CommandWord kCommandWords[] = {
    {L"BRIGHTNESS_UP", BrightnessAction::Up},
    {L"BRIGHTNESS_DOWN", BrightnessAction::Down},
    {L"BRIGHTNESS_MAX", BrightnessAction::Max},
    {L"BRIGHTNESS_MIDDLE", BrightnessAction::Middle},
    {L"BRIGHTNESS_OFF", BrightnessAction::Off},
};

// The action that a whole command line names; false for any other text. Exact and case-sensitive.
bool ParseCommandWord(const wchar_t* commandLine, BrightnessAction& action);

// 1 when the hotkey utility is installed and handles brightness; otherwise 0, after a message box for
// the reasons that have a message.
int CheckHotkeyUtility(CTextMgr& texts);

// The whole tool: single-instance check, language file, mode, action, settings. Returns the exit code.
int Run(const wchar_t* arguments);

}  // namespace glow
