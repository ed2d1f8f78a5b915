#pragma once

#include <windows.h>

#include "BrightnessAction.h"

// How one external monitor steps, within its own range as it reports it.
namespace glow {

struct MonitorLevels {
    DWORD minimum = 0;
    DWORD current = 0;
    DWORD maximum = 0;
};

// The level `action` leads to. Up and Down move by `stepPercent` of the range (rounded, at least 1) and
// stop at the ends; Max goes to the maximum, Off to the minimum, Middle to minimum + (range + 1) / 2 (of
// the levels minimum..maximum, the upper one of the two middle ones for an even count). A current level
// outside the range counts as the nearest end. `levels.minimum <= levels.maximum`.
DWORD NextMonitorLevel(BrightnessAction action, const MonitorLevels& levels, DWORD stepPercent);

}  // namespace glow
