#include "Gestures.h"

namespace {

DWORD ReadTiming(HKEY key, const wchar_t* name, DWORD fallback) {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD size = sizeof value;
    if (!key || RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value || !IsGestureTime(value)) {
        return fallback;
    }
    return value;
}

}  // namespace

GestureTimings ReadGestureTimings(HKEY settingsKey) {
    GestureTimings timings;
    timings.longPressMs = ReadTiming(settingsKey, kLongPressTimeValue, kDefaultLongPressMs);
    timings.doublePressMs = ReadTiming(settingsKey, kDoublePressTimeValue, kDefaultDoublePressMs);
    return timings;
}
