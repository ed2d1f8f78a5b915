#pragma once

#include <windows.h>

// GlowAdjust tells the running agent the level it has just set, and on which screen, so that the agent
// shows it there. It posts kBrightnessLevelMessage (registered) to the agent's hidden window with wParam
// the level in percent (0 to 100) and lParam a point inside that screen, MAKELPARAM(x, y) of signed
// 16-bit virtual-screen coordinates: the centre of the screen's monitor rectangle. Numbers only: any
// process can post it, and the agent takes nothing from it but a level it checks and a point it looks
// up among the screens that exist.
inline constexpr wchar_t kBrightnessLevelMessage[] = L"SentrelBtnCtrlBrightnessLevel";
inline constexpr DWORD kMaxBrightnessPercent = 100;

struct BrightnessLevelNote {
    DWORD percent = 0;
    POINT point = {};
};

inline WPARAM BrightnessLevelWParam(const BrightnessLevelNote& note) { return note.percent; }
inline LPARAM BrightnessLevelLParam(const BrightnessLevelNote& note) {
    return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(note.point.x)),
                      static_cast<WORD>(static_cast<SHORT>(note.point.y)));
}

// The note a message carries; false (and `note` untouched) for a level above 100. Whether the point lies
// on a screen is for the receiver to ask the system.
inline bool ReadBrightnessLevelNote(WPARAM wParam, LPARAM lParam, BrightnessLevelNote& note) {
    if (wParam > kMaxBrightnessPercent) {
        return false;
    }
    note.percent = static_cast<DWORD>(wParam);
    note.point.x = static_cast<SHORT>(LOWORD(lParam));
    note.point.y = static_cast<SHORT>(HIWORD(lParam));
    return true;
}

// A level of `current` within a monitor's own range [minimum, maximum], in percent of that range
// (rounded to the nearest); 100 for a range of one value, and `current` is clamped to the range first.
constexpr DWORD PercentOfRange(DWORD minimum, DWORD current, DWORD maximum) {
    if (maximum <= minimum) {
        return kMaxBrightnessPercent;
    }
    const DWORD at = current < minimum ? minimum : current > maximum ? maximum : current;
    const unsigned long long span = maximum - minimum;
    return static_cast<DWORD>(((at - minimum) * 100ull + span / 2) / span);
}
