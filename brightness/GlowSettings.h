#pragma once

#include "BrightnessSettings.h"

namespace glow {

// The brightness settings from the key `subKey` below HKEY_CURRENT_USER; the defaults for what is missing
// or hostile, and for all three when the key cannot be opened.
//
// Every auto-repeat step of a held button starts GlowAdjust again, and loading advapi32 costs each start
// a noticeable moment under Wine, so the registry is read through the registry exports of kernelbase
// (always loaded where it exists) or of kernel32, and through advapi32 only where neither has them.
BrightnessSettings ReadGlowSettings(const wchar_t* subKey);

}  // namespace glow
