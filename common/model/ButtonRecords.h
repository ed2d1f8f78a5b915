#pragma once

#include <windows.h>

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

constexpr int StoredNumber(ActionKind kind) { return static_cast<int>(kind); }
constexpr int StoredNumber(ViewStyle style) { return static_cast<int>(style); }
constexpr bool IsAction(int enableAction, ActionKind kind) { return enableAction == StoredNumber(kind); }
constexpr bool IsViewStyle(int viewStyle, ViewStyle style) { return viewStyle == StoredNumber(style); }

// One button's settings as the settings program holds them (index 0 is button 1).
struct ButtonConfig {
    int EnableButton;
    int EnableAction;  // ActionKind
    wchar_t Program[kTextChars];
    wchar_t Explanation[kTextChars];
    wchar_t CmdLine[kTextChars];
    int ScanCode;
    int ViewStyle;  // ViewStyle
    wchar_t CurrentDir[kTextChars];
    // A key combination ("Ctrl+C") that a keyboard event sends in place of ScanCode's single key; empty
    // for none. Saved in its canonical form, and with ScanCode 0.
    wchar_t Keys[kTextChars];
};

// What one action of a button needs (the agent, at every press and repeat). The initial values are what
// an action sees when the key cannot be opened at all: enabled but no action kind, so nothing happens.
struct ButtonActionSettings {
    int EnableButton = kUnsetNumber;
    int EnableAction = kUnsetNumber;
    wchar_t Program[kTextChars] = L"";
    wchar_t CmdLine[kTextChars] = L"";
    int ScanCode = kUnsetNumber;
    wchar_t Explanation[kTextChars] = L"";
    wchar_t CurrentDir[kTextChars] = L"";
    wchar_t Keys[kTextChars] = L"";  // missing, of another type or too long: empty, never a marker
    int SoundMode = 0;
};
