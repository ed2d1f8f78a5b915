#include "DisplayBrightness.h"

#include "CcHandles.h"
#include "PlatformDriver.h"

namespace glow {

namespace {

// Sends one request; true when the driver accepted it. `returned` gets the bytes answered.
bool Send(HANDLE device, DWORD code, void* input, DWORD inputBytes, void* output, DWORD outputBytes,
          DWORD& returned) {
    returned = 0;
    return DeviceIoControl(device, code, input, inputBytes, output, outputBytes, &returned, nullptr) != FALSE;
}

}  // namespace

DWORD GetSystemMajorVersion() {
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) {
        return 0;
    }
    return version.dwMajorVersion;
}

bool ChooseDisplayBrightness(const BYTE* levels, DWORD count, BrightnessAction action, DisplayBrightness& brightness) {
    // The position comes from the mains level alone; a level that is not in the list counts as the first.
    DWORD index = 0;
    for (DWORD i = 0; i < count; ++i) {
        if (levels[i] == brightness.acLevel) {
            index = i;
            break;
        }
    }
    BYTE level = 0;
    switch (action) {
    case BrightnessAction::Up:
        if (index + 1 >= count) {
            return false;
        }
        level = levels[index + 1];
        break;
    case BrightnessAction::Down:
        // Down never reaches the first entry of the list.
        if (index < 2) {
            return false;
        }
        level = levels[index - 1];
        break;
    case BrightnessAction::Max:
        if (index + 1 >= count) {
            return false;
        }
        level = levels[count - 1];
        break;
    case BrightnessAction::Middle:
        level = levels[count / 2];
        break;
    case BrightnessAction::Off:
        // The setting goes back exactly as it was read.
        return true;
    default:
        return false;
    }
    brightness.policy = kDisplayPolicyBoth;
    brightness.acLevel = level;
    brightness.dcLevel = level;
    return true;
}

int SetDisplayBrightness(BrightnessAction action, PanelLevel* left) {
    PanelLevel unknown;
    PanelLevel& level = left ? *left : unknown;
    level = PanelLevel();
    CcScopedHandle device(CreateFileW(kPanelDevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
    if (!device) {
        return 0;
    }
    BYTE levels[kMaxBrightnessLevels] = {};
    DWORD returned = 0;
    if (!Send(device.Get(), kQuerySupportedBrightness, nullptr, 0, levels, sizeof levels, returned)) {
        return 0;
    }
    // A driver may claim more bytes than the buffer holds; only what fits was delivered.
    const DWORD count = returned < kMaxBrightnessLevels ? returned : kMaxBrightnessLevels;
    if (count == 0) {
        if (GetSystemMajorVersion() == 5) {
            SetPlatformBrightness(action);
            return 1;
        }
        return 0;
    }
    DisplayBrightness brightness = {};
    if (!Send(device.Get(), kQueryDisplayBrightness, nullptr, 0, &brightness, sizeof brightness, returned)) {
        return 0;
    }
    if (!ChooseDisplayBrightness(levels, count, action, brightness)) {
        level = {true, brightness.acLevel, brightness.dcLevel};
        return 1;
    }
    if (!Send(device.Get(), kSetDisplayBrightness, &brightness, sizeof brightness, nullptr, 0, returned)) {
        return 0;
    }
    level = {true, brightness.acLevel, brightness.dcLevel};
    return 1;
}

}  // namespace glow
