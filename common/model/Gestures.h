#pragma once

#include <windows.h>

// The three ways a button can be used, each with an action of its own: pressed (the button's values of
// old, "Btn<n>EnableButton" and so on), held down ("Btn<n>LongEnableButton" ...) and pressed twice
// ("Btn<n>DoubleEnableButton" ...). A held or double gesture is set when its EnableButton is a REG_DWORD
// other than 0; it is never seeded, and a read never writes a marker for it.
enum class Gesture : int { Press = 0, Long = 1, Double = 2 };
inline constexpr int kGestureCount = 3;
inline constexpr Gesture kGestures[kGestureCount] = {Gesture::Press, Gesture::Long, Gesture::Double};

// The part of a value's name between "Btn<n>" and the value's own name.
constexpr const wchar_t* GestureNamePart(Gesture gesture) {
    return gesture == Gesture::Long ? L"Long" : gesture == Gesture::Double ? L"Double" : L"";
}
constexpr bool IsGesture(int number) { return number >= 0 && number < kGestureCount; }

// Which gestures of a button are set: the press always.
struct SetGestures {
    bool set[kGestureCount] = {true, false, false};
    bool Has(Gesture gesture) const { return set[static_cast<int>(gesture)]; }
};

// How long a button is held before it counts as held down, and how long after a release a second press
// still makes a double press: REG_DWORDs of milliseconds in the settings key, global, never in a
// program's key. A value that is missing, of another type or outside the range (the whole 32 bits are
// compared) reads as the default.
inline constexpr wchar_t kLongPressTimeValue[] = L"LongPressTime";
inline constexpr wchar_t kDoublePressTimeValue[] = L"DoublePressTime";
inline constexpr DWORD kMinGestureTimeMs = 150;
inline constexpr DWORD kMaxGestureTimeMs = 3000;
inline constexpr DWORD kDefaultLongPressMs = 600;
inline constexpr DWORD kDefaultDoublePressMs = 300;

struct GestureTimings {
    DWORD longPressMs = kDefaultLongPressMs;
    DWORD doublePressMs = kDefaultDoublePressMs;
};

constexpr bool IsGestureTime(DWORD milliseconds) {
    return milliseconds >= kMinGestureTimeMs && milliseconds <= kMaxGestureTimeMs;
}

// Both timings from the open settings key (with KEY_QUERY_VALUE), each its default where it is not a
// usable value. Reads only.
GestureTimings ReadGestureTimings(HKEY settingsKey);

// While the settings program's timing dialog is open it asks the agent to name each gesture it
// recognises. The dialog sends the agent's hidden window kGestureWatchMessage with wParam the dialog's
// window handle and lParam 1 to start, 0 to stop; the agent then posts kGestureSeenMessage to that window
// with wParam the button (1 to 5) and lParam the Gesture. Both carry numbers only.
inline constexpr wchar_t kGestureWatchMessage[] = L"SentrelBtnCtrlGestureWatch";
inline constexpr wchar_t kGestureSeenMessage[] = L"SentrelBtnCtrlGestureSeen";
