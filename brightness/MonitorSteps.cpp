#include "MonitorSteps.h"

namespace glow {

DWORD NextMonitorLevel(BrightnessAction action, const MonitorLevels& levels, DWORD stepPercent) {
    const DWORD low = levels.minimum;
    const DWORD high = levels.maximum < low ? low : levels.maximum;
    const DWORD current = levels.current < low ? low : levels.current > high ? high : levels.current;
    // 64 bits: a monitor may report a range near the whole DWORD.
    const unsigned long long range = high - low;
    unsigned long long step = (range * stepPercent + 50) / 100;
    if (step < 1) {
        step = 1;
    }
    switch (action) {
    case BrightnessAction::Up:
        return high - current <= step ? high : static_cast<DWORD>(current + step);
    case BrightnessAction::Down:
        return current - low <= step ? low : static_cast<DWORD>(current - step);
    case BrightnessAction::Max:
        return high;
    case BrightnessAction::Off:
        return low;
    case BrightnessAction::Middle: {
        const unsigned long long middle = low + (range + 1) / 2;
        return middle > high ? high : static_cast<DWORD>(middle);
    }
    }
    return current;
}

}  // namespace glow
