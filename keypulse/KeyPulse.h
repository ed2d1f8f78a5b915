#pragma once

#include <windows.h>

// KeyPulse sends one key stroke of the virtual key named on its command line, or, for the two
// brightness codes, starts the brightness tool beside it with a command word; then it ends.
namespace keypulse {

inline constexpr wchar_t kMutexName[] = L"KEYPULSELAUNCHER458AC0979AB408f8E34-6CE61E12CA5F";
inline constexpr wchar_t kBrightnessToolFile[] = L"GlowAdjust.exe";
inline constexpr long kBrightnessUpCode = 1000;
inline constexpr long kBrightnessDownCode = 1001;

// The number at the start of the arguments, read as wcstol does in base 10: leading blanks, a sign,
// digits up to the first other character. 0 when there is none; LONG_MAX or LONG_MIN on overflow.
long ParseCode(const wchar_t* arguments);

enum class ActionKind { None, KeyStroke, StartBrightnessTool };

struct Action {
    ActionKind kind = ActionKind::None;
    BYTE virtualKey = 0;                         // KeyStroke: the low 8 bits of the code
    const wchar_t* brightnessCommand = nullptr;  // StartBrightnessTool: the command word
};

// What a code asks for. 0 and the overflow results are no number at all.
Action PlanAction(long code);

// The whole tool: single-instance check, parse, act. Returns the exit code.
int Run(HINSTANCE instance, const wchar_t* arguments);

}  // namespace keypulse
