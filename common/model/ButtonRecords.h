#pragma once

#include <windows.h>

#include "Gestures.h"
#include "TextMgr.h"

// The records the programs hold a button's settings in, and the numbers stored in them. The registry
// keeps every number as an int in a REG_DWORD; the enums below name what those ints mean.

inline constexpr wchar_t kButtonSettingsKey[] =
    L"Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Settings";
inline constexpr int kButtonCount = 5;
inline constexpr int kUnsetNumber = 255;
inline constexpr wchar_t kUnsetText[] = L"Err";
inline constexpr wchar_t kSoundModeValue[] = L"SoundModeSet";

// What a button does when it acts (its EnableAction).
enum class ActionKind : int { StartProgram = 0, KeyboardEvent = 1 };
// How the assignment dialog shows the programs to choose from (a button's ViewStyle).
enum class ViewStyle : int { Icons = 0, Report = 1, Tree = 2 };
// What a program action does when the program already runs (its IfRunning): start another instance, bring
// the running one to the front, or that and minimise it when it already is in the front. Any other stored
// number, or none, is StartAgain (WhenRunningOf).
enum class WhenRunning : int { StartAgain = 0, Show = 1, ShowOrMinimise = 2 };

constexpr int StoredNumber(ActionKind kind) { return static_cast<int>(kind); }
constexpr int StoredNumber(ViewStyle style) { return static_cast<int>(style); }
constexpr int StoredNumber(WhenRunning choice) { return static_cast<int>(choice); }
constexpr bool IsAction(int enableAction, ActionKind kind) { return enableAction == StoredNumber(kind); }
constexpr bool IsViewStyle(int viewStyle, ViewStyle style) { return viewStyle == StoredNumber(style); }

// One gesture's action as the settings program holds it: the press's are the button's values of old, a
// held or double gesture's the same values with the gesture's name in theirs (Gestures.h). A held or
// double gesture's EnableButton says whether it is set.
struct GestureConfig {
    int EnableButton;
    int EnableAction;  // ActionKind
    wchar_t Program[kTextChars];
    wchar_t Explanation[kTextChars];
    wchar_t CmdLine[kTextChars];
    int ScanCode;
    wchar_t CurrentDir[kTextChars];
    // A key combination ("Ctrl+C") that a keyboard event sends in place of ScanCode's single key; empty
    // for none. Saved in its canonical form, and with ScanCode 0.
    wchar_t Keys[kTextChars];
    int IfRunning;  // WhenRunning; only a program action has it
};

// One button's settings as the settings program holds them (index 0 is button 1): the press's action
// (the record itself, as it always was), how the assignment dialog shows the programs, and the held and
// double gestures' actions.
struct ButtonConfig : GestureConfig {
    int ViewStyle;  // ViewStyle
    GestureConfig Long;
    GestureConfig Double;
};

// Bit of one gesture of one button (1 to 5) in a set of them: the press's of button n is bit n-1, the held
// gesture's bit n+4, the double's bit n+9.
constexpr unsigned GestureBit(int button, Gesture gesture) {
    return 1u << (static_cast<int>(gesture) * kButtonCount + button - 1);
}

inline GestureConfig& GestureOf(ButtonConfig& config, Gesture gesture) {
    return gesture == Gesture::Long ? config.Long : gesture == Gesture::Double ? config.Double : config;
}
inline const GestureConfig& GestureOf(const ButtonConfig& config, Gesture gesture) {
    return gesture == Gesture::Long ? config.Long : gesture == Gesture::Double ? config.Double : config;
}

// What one action of a button needs (the agent, at every press and repeat), for any of its gestures. The
// initial values are what an action sees when the key cannot be opened at all: enabled but no action
// kind, so nothing happens.
struct ButtonActionSettings {
    int EnableButton = kUnsetNumber;
    int EnableAction = kUnsetNumber;
    wchar_t Program[kTextChars] = L"";
    wchar_t CmdLine[kTextChars] = L"";
    int ScanCode = kUnsetNumber;
    wchar_t Explanation[kTextChars] = L"";
    wchar_t CurrentDir[kTextChars] = L"";
    wchar_t Keys[kTextChars] = L"";  // missing, of another type or too long: empty, never a marker
    int IfRunning = kUnsetNumber;    // missing or another type: the marker, which is StartAgain
    int SoundMode = 0;
};
