/*
 * Each function looks up its user32 entry once, keeps the pointer in a static, and falls back on
 * the screen's LOGPIXELSX when the entry is absent.
 */
#include "Dpi.h"

#include "CcHandles.h"

namespace settings {

namespace {

// A function of user32, which every windowed program of the suite has loaded already; null when this
// system lacks it.
template <typename Function>
Function User32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name))) : nullptr;
}

UINT ScreenDpi() {
    const CcWindowDC screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 0;
    // Never 0, because MetricForDpi divides by this and MulDiv gives -1 for a zero divisor.
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

}  // namespace

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    // A null window gives 0 here, as GetDpiForWindow does for an invalid one, and so ends at the
    // screen's scale.
    const UINT dpi = getDpiForWindow && window ? getDpiForWindow(window) : 0;
    return dpi != 0 ? dpi : ScreenDpi();
}

int MetricForDpi(int index, UINT dpi) {
    using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);
    static const auto getSystemMetricsForDpi = User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    if (getSystemMetricsForDpi) {
        return getSystemMetricsForDpi(index, dpi);
    }
    // A metric of 32 on a 96 dpi screen becomes 32 * 144 / 96 = 48 for 144.
    return MulDiv(GetSystemMetrics(index), static_cast<int>(dpi), static_cast<int>(ScreenDpi()));
}

}  // namespace settings
