#pragma once

#include <windows.h>

#include "BrightnessAction.h"

// The panel's brightness through the display driver's video brightness requests on "\\.\LCD".
namespace glow {

inline constexpr wchar_t kPanelDevicePath[] = L"\\\\.\\LCD";

// Video brightness requests (device type FILE_DEVICE_VIDEO, METHOD_BUFFERED, FILE_ANY_ACCESS).
inline constexpr DWORD kQuerySupportedBrightness = 0x230494;
inline constexpr DWORD kQueryDisplayBrightness = 0x230498;
inline constexpr DWORD kSetDisplayBrightness = 0x23049C;

// The supported-levels answer carries one level per byte, at most this many.
inline constexpr DWORD kMaxBrightnessLevels = 256;

inline constexpr BYTE kDisplayPolicyAc = 1;
inline constexpr BYTE kDisplayPolicyDc = 2;
inline constexpr BYTE kDisplayPolicyBoth = 3;

#pragma pack(push, 1)
struct DisplayBrightness {
    BYTE policy;
    BYTE acLevel;  // on mains power, 0 to 100
    BYTE dcLevel;  // on battery power, 0 to 100
};
#pragma pack(pop)
static_assert(sizeof(DisplayBrightness) == 3, "the driver exchanges exactly three bytes");

// The brightness to send for `action`, from the supported levels (later entries brighter) and the
// current setting. False when there is nothing to send (already at the top, or down from the two
// lowest entries). `count` is at least 1.
bool ChooseDisplayBrightness(const BYTE* levels, DWORD count, BrightnessAction action, DisplayBrightness& brightness);

// What the panel's road left: the levels it set, or found when nothing was to be done. `known` is false
// when it failed, and on the platform's backlight road, which has no levels in percent.
struct PanelLevel {
    bool known = false;
    BYTE acLevel = 0;  // on mains power
    BYTE dcLevel = 0;  // on battery power
};

// Carries out one action through the display driver; on a system of major version 5 whose driver knows
// no levels, through the platform's backlight driver instead. 1 when done or nothing was to be done,
// 0 on failure. Failures are silent. `left`, when given, gets the levels the panel was left at.
int SetDisplayBrightness(BrightnessAction action, PanelLevel* left = nullptr);

// The running system's major version as this program sees it.
DWORD GetSystemMajorVersion();

}  // namespace glow
