#pragma once

#include <windows.h>

#include "KeyCombination.h"

// KeyPulse sends one key stroke of the virtual key numbered on its command line, or, for the two
// brightness codes, starts the brightness tool beside it with a command word; a command line that is no
// number is a key combination ("Ctrl+C", see KeyCombination.h), sent whole. Then it ends.
namespace keypulse {

inline constexpr wchar_t kMutexName[] = L"KEYPULSELAUNCHER458AC0979AB408f8E34-6CE61E12CA5F";
inline constexpr wchar_t kBrightnessToolFile[] = L"GlowAdjust.exe";
inline constexpr long kBrightnessUpCode = 1000;
inline constexpr long kBrightnessDownCode = 1001;

// The number at the start of the arguments, read as wcstol does in base 10: leading blanks, a sign,
// digits up to the first other character. 0 when there is none; LONG_MAX or LONG_MIN on overflow.
long ParseCode(const wchar_t* arguments);

// Exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNotACombination = 2;  // the command line is neither a number nor a combination
inline constexpr int kExitNotSent = 3;          // the system took not all of the combination's events

// A command line whose first non-blank character is a digit, "+" or "-", or that is blank, is read as a
// number (ParseCode); any other is a key combination.
bool ReadsAsNumber(const wchar_t* arguments);

enum class ActionKind { None, KeyStroke, StartBrightnessTool, KeyCombination, NotACombination };

struct Action {
    ActionKind kind = ActionKind::None;
    BYTE virtualKey = 0;                         // KeyStroke: the low 8 bits of the code
    const wchar_t* brightnessCommand = nullptr;  // StartBrightnessTool: the command word
    keys::KeyCombination combination;            // KeyCombination
};

// What a code asks for. 0 and the overflow results are no number at all.
Action PlanAction(long code);
// What a command line asks for: a number's action, a combination, or NotACombination.
Action PlanArguments(const wchar_t* arguments);

// The whole tool: single-instance check, parse, act. Returns the exit code.
int Run(HINSTANCE instance, const wchar_t* arguments);

}  // namespace keypulse
