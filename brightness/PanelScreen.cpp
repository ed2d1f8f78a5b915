#include "PanelScreen.h"

#include <cwctype>

namespace glow {

namespace {

// GDI device names compare without regard to case.
bool SameDevice(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(a[i]) != std::towupper(b[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

int PanelScreenIndex(const std::vector<ScreenInfo>& screens, const std::vector<std::wstring>& internalDisplays) {
    for (const std::wstring& internal : internalDisplays) {
        for (size_t i = 0; i < screens.size(); ++i) {
            if (SameDevice(screens[i].device, internal)) {
                return static_cast<int>(i);
            }
        }
    }
    for (size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].primary) {
            return static_cast<int>(i);
        }
    }
    return screens.empty() ? -1 : 0;
}

POINT ScreenCentre(const RECT& rect) {
    // Summed in 64 bits: no overflow for any rectangle.
    POINT centre;
    centre.x = static_cast<LONG>((static_cast<long long>(rect.left) + rect.right) / 2);
    centre.y = static_cast<LONG>((static_cast<long long>(rect.top) + rect.bottom) / 2);
    return centre;
}

}  // namespace glow
