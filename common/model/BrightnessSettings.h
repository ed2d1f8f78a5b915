#pragma once

#include <windows.h>

// Which screens the brightness buttons reach, how far an external monitor steps and whether the new level
// is shown: REG_DWORDs in the settings key, global, never in a program's key, never seeded. A value that
// is missing, of another type or outside its range (the whole 32 bits are compared) reads as its default,
// so that with none of them stored GlowAdjust steps the built-in panel alone, as it always has.
inline constexpr wchar_t kBrightnessScreensValue[] = L"BrightnessScreens";
inline constexpr wchar_t kBrightnessStepValue[] = L"BrightnessStep";
inline constexpr wchar_t kShowBrightnessLevelValue[] = L"ShowBrightnessLevel";

enum class BrightnessScreens : DWORD {
    Panel = 0,             // the built-in panel only
    PanelAndMonitors = 1,  // the panel and every external monitor that answers DDC/CI
    PointerScreen = 2,     // only the screen that holds the mouse pointer
};
inline constexpr DWORD kMaxBrightnessScreens = 2;

// An external monitor's step, in percent of its own range; the panel keeps its own levels.
inline constexpr DWORD kMinBrightnessStep = 1;
inline constexpr DWORD kMaxBrightnessStep = 50;
inline constexpr DWORD kDefaultBrightnessStep = 10;

struct BrightnessSettings {
    BrightnessScreens screens = BrightnessScreens::Panel;
    DWORD stepPercent = kDefaultBrightnessStep;
    bool showLevel = true;
};

constexpr bool IsBrightnessScreens(DWORD stored) { return stored <= kMaxBrightnessScreens; }
constexpr bool IsBrightnessStep(DWORD stored) { return stored >= kMinBrightnessStep && stored <= kMaxBrightnessStep; }
constexpr bool IsShowBrightnessLevel(DWORD stored) { return stored <= 1; }

// The settings from a reader of one REG_DWORD: `read(name, value)` is true only for a value of type
// REG_DWORD and 4 bytes. A program that reads the registry in its own way (GlowAdjust keeps advapi32 off
// its usual start) passes its own reader; the others use ReadBrightnessSettings.
template <class ReadNumber>
BrightnessSettings BrightnessSettingsFrom(ReadNumber&& read) {
    BrightnessSettings settings;
    DWORD stored = 0;
    if (read(kBrightnessScreensValue, stored) && IsBrightnessScreens(stored)) {
        settings.screens = static_cast<BrightnessScreens>(stored);
    }
    if (read(kBrightnessStepValue, stored) && IsBrightnessStep(stored)) {
        settings.stepPercent = stored;
    }
    if (read(kShowBrightnessLevelValue, stored) && IsShowBrightnessLevel(stored)) {
        settings.showLevel = stored == 1;
    }
    return settings;
}

// The three settings from the open settings key (with KEY_QUERY_VALUE); the defaults for a null key.
// Reads only.
BrightnessSettings ReadBrightnessSettings(HKEY settingsKey);
