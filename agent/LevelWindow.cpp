#include "LevelWindow.h"

#include <cwchar>

#include "SystemLibrary.h"

namespace agent {

namespace {

constexpr UINT_PTR kHideTimerId = 1;
constexpr UINT kBaseDpi = 96;
// Nearly opaque: the screen behind shows a little, the level reads at a glance.
constexpr BYTE kAlpha = 235;

// The base layout at 96 DPI, in pixels.
constexpr int kWidth = 232;
constexpr int kHeight = 52;
constexpr int kPadding = 16;
constexpr int kTextWidth = 48;
constexpr int kGap = 10;
constexpr int kBarHeight = 8;
constexpr int kBottomMargin = 56;

int Scaled(int pixels, UINT dpi) { return MulDiv(pixels, static_cast<int>(dpi), kBaseDpi); }

LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// The whole milliseconds still to go until `durationMs` have passed since `from` (a performance-counter
// reading), rounded up; 0 once they have. Counted in the counter's own ticks: whole milliseconds
// rounded down on both sides could end the time almost a millisecond early.
UINT MsUntil(LONGLONG from, DWORD durationMs) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const long double passedMs = static_cast<long double>(CounterNow() - from) * 1000.0L /
                                 static_cast<long double>(frequency.QuadPart);
    if (passedMs >= durationMs) {
        return 0;
    }
    const long double left = static_cast<long double>(durationMs) - passedMs;
    const UINT whole = static_cast<UINT>(left);
    return whole + (static_cast<long double>(whole) < left ? 1 : 0);
}

UINT SystemDpi() {
    CcWindowDC screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 0;
    return dpi > 0 ? static_cast<UINT>(dpi) : kBaseDpi;
}

// The message font, at `dpi`: the system gives it at the system DPI. A little larger and heavier than
// in dialogs, so that the number reads at a glance.
HFONT MakeLevelFont(UINT dpi) {
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    LOGFONTW font = {};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        font = metrics.lfMessageFont;
    } else {
        font.lfHeight = -12;
        wcscpy(font.lfFaceName, L"Segoe UI");
    }
    const int height = font.lfHeight != 0 ? font.lfHeight : -12;
    font.lfHeight = MulDiv(height, static_cast<int>(dpi) * 5, static_cast<int>(SystemDpi()) * 4);
    font.lfWidth = 0;
    font.lfWeight = FW_SEMIBOLD;
    font.lfQuality = CLEARTYPE_QUALITY;
    return CreateFontIndirectW(&font);
}

struct MonitorSearch {
    const wchar_t* device;
    HMONITOR found;
};

BOOL CALLBACK FindMonitorByDevice(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
    auto* search = reinterpret_cast<MonitorSearch*>(data);
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info) && wcscmp(info.szDevice, search->device) == 0) {
        search->found = monitor;
        return FALSE;
    }
    return TRUE;
}

void FillRectWith(HDC dc, const RECT& rect, COLORREF colour) {
    CcBrushHandle brush(CreateSolidBrush(colour));
    if (brush) {
        FillRect(dc, &rect, brush.Get());
    }
}

}  // namespace

// One screen's window and what it shows; the window's thread alone uses it.
struct CLevelWindows::Screen {
    wchar_t device[CCHDEVICENAME] = L"";
    HMONITOR monitor = nullptr;
    HWND window = nullptr;
    DWORD percent = 0;
    UINT dpi = kBaseDpi;
    LevelLayout layout = LevelLayoutAt(kBaseDpi);
    LevelColours colours = ChooseLevelColours(false);
    CcGdiObject<HFONT> font;
    // When the last change was shown, a performance-counter reading.
    LONGLONG changedAt = 0;

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc) const;
    void OnHideTimer();
};

LevelColours ChooseLevelColours(bool highContrast) {
    if (highContrast) {
        // The frame in the text colour: the panel must stand apart from what is behind it.
        return {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT), GetSysColor(COLOR_HIGHLIGHT),
                GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOWTEXT)};
    }
    return {RGB(32, 32, 32), RGB(242, 242, 242), RGB(242, 242, 242), RGB(84, 84, 84), RGB(72, 72, 72)};
}

LevelLayout LevelLayoutAt(UINT dpi) {
    if (dpi == 0) {
        dpi = kBaseDpi;
    }
    LevelLayout layout = {};
    layout.size = {Scaled(kWidth, dpi), Scaled(kHeight, dpi)};
    const int padding = Scaled(kPadding, dpi);
    const int textLeft = layout.size.cx - padding - Scaled(kTextWidth, dpi);
    layout.text = {textLeft, 0, layout.size.cx - padding, layout.size.cy};
    const int barHeight = Scaled(kBarHeight, dpi);
    const int barTop = (layout.size.cy - barHeight) / 2;
    layout.bar = {padding, barTop, textLeft - Scaled(kGap, dpi), barTop + barHeight};
    layout.bottomMargin = Scaled(kBottomMargin, dpi);
    return layout;
}

RECT PlaceLevelWindow(const RECT& workArea, const LevelLayout& layout) {
    const LONG left = workArea.left + (workArea.right - workArea.left - layout.size.cx) / 2;
    const LONG bottom = workArea.bottom - layout.bottomMargin;
    return {left, bottom - layout.size.cy, left + layout.size.cx, bottom};
}

bool LevelWindowPlatform::SystemHighContrastOn() {
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof contrast;
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

UINT LevelWindowPlatform::MonitorDpi(HMONITOR monitor) {
    // Windows 8.1 and later; looked up once and kept for the process's life.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const GetDpiForMonitorFunction getDpiForMonitor = [] {
        HMODULE shcore = LoadSystemLibrary("shcore.dll");
        return shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI
    UINT x = 0;
    UINT y = 0;
    if (getDpiForMonitor && SUCCEEDED(getDpiForMonitor(monitor, kEffectiveDpi, &x, &y)) && y > 0) {
        return y;
    }
    return SystemDpi();
}

CLevelWindows::CLevelWindows(const LevelWindowPlatform& platform) : m_platform(platform) {}

CLevelWindows::~CLevelWindows() { DestroyAll(); }

bool CLevelWindows::Show(HMONITOR monitor, DWORD percent) {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (!monitor || percent > 100 || !GetMonitorInfoW(monitor, &info)) {
        return false;
    }
    Screen* screen = nullptr;
    for (auto it = m_screens.begin(); it != m_screens.end(); ++it) {
        if (wcscmp((*it)->device, info.szDevice) == 0) {
            if ((*it)->window && IsWindow((*it)->window)) {
                screen = it->get();
            } else {
                m_screens.erase(it);  // destroyed from outside: made again below
            }
            break;
        }
    }
    if (!screen) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = Screen::WindowProc;
        windowClass.hInstance = m_instance;
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kLevelWindowClassName;
        // Fails harmlessly when the class is registered already.
        RegisterClassExW(&windowClass);
        auto made = std::make_unique<Screen>();
        wcscpy(made->device, info.szDevice);
        // Mouse-transparent, never activated, no taskbar entry; kept above full-screen windows.
        made->window = CreateWindowExW(
            WS_EX_NOACTIVATE | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT | WS_EX_LAYERED,
            kLevelWindowClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, m_instance, made.get());
        if (!made->window) {
            return false;
        }
        // A layered window shows nothing until it has its attributes.
        SetLayeredWindowAttributes(made->window, 0, kAlpha, LWA_ALPHA);
        screen = made.get();
        m_screens.push_back(std::move(made));
    }
    screen->monitor = monitor;
    screen->percent = percent;
    const UINT dpi = m_platform.monitorDpi ? m_platform.monitorDpi(monitor) : kBaseDpi;
    if (!screen->font || dpi != screen->dpi) {
        screen->font.Reset(MakeLevelFont(dpi ? dpi : kBaseDpi));
    }
    screen->dpi = dpi ? dpi : kBaseDpi;
    screen->layout = LevelLayoutAt(screen->dpi);
    screen->colours = ChooseLevelColours(m_platform.highContrastOn && m_platform.highContrastOn());
    wchar_t text[8];
    swprintf(text, sizeof text / sizeof text[0], L"%lu%%", static_cast<unsigned long>(percent));
    SetWindowTextW(screen->window, text);
    const RECT place = PlaceLevelWindow(info.rcWork, screen->layout);
    screen->changedAt = CounterNow();
    SetTimer(screen->window, kHideTimerId, kLevelShownMs, nullptr);
    // Topmost again at each show: a full-screen window that came to the front since would cover it.
    SetWindowPos(screen->window, HWND_TOPMOST, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOACTIVATE);
    ShowWindow(screen->window, SW_SHOWNOACTIVATE);
    InvalidateRect(screen->window, nullptr, FALSE);
    UpdateWindow(screen->window);
    return true;
}

void CLevelWindows::PlaceAgain() {
    for (auto it = m_screens.begin(); it != m_screens.end();) {
        Screen& screen = **it;
        MonitorSearch search = {screen.device, nullptr};
        EnumDisplayMonitors(nullptr, nullptr, FindMonitorByDevice, reinterpret_cast<LPARAM>(&search));
        MONITORINFOEXW info = {};
        info.cbSize = sizeof info;
        if (!search.found || !GetMonitorInfoW(search.found, &info)) {
            DestroyWindow(screen.window);
            it = m_screens.erase(it);
            continue;
        }
        screen.monitor = search.found;
        if (IsWindowVisible(screen.window)) {
            const UINT dpi = m_platform.monitorDpi ? m_platform.monitorDpi(search.found) : kBaseDpi;
            if (dpi && dpi != screen.dpi) {
                screen.font.Reset(MakeLevelFont(dpi));
                screen.dpi = dpi;
            }
            screen.layout = LevelLayoutAt(screen.dpi);
            const RECT place = PlaceLevelWindow(info.rcWork, screen.layout);
            SetWindowPos(screen.window, HWND_TOPMOST, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, SWP_NOACTIVATE);
            InvalidateRect(screen.window, nullptr, FALSE);
        }
        ++it;
    }
}

void CLevelWindows::DestroyAll() {
    for (const auto& screen : m_screens) {
        if (screen->window && IsWindow(screen->window)) {
            DestroyWindow(screen->window);
        }
    }
    m_screens.clear();
}

HWND CLevelWindows::WindowOf(HMONITOR monitor) const {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) {
        return nullptr;
    }
    for (const auto& screen : m_screens) {
        if (wcscmp(screen->device, info.szDevice) == 0) {
            return screen->window;
        }
    }
    return nullptr;
}

LRESULT CALLBACK CLevelWindows::Screen::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* screen = reinterpret_cast<Screen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        if (screen) {
            screen->window = nullptr;
        }
    }
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_ERASEBKGND:
        return 1;  // the paint fills every pixel
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (screen && dc) {
            screen->Paint(dc);
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        if (screen && wParam) {
            screen->Paint(reinterpret_cast<HDC>(wParam));
        }
        return 0;
    case WM_TIMER:
        if (screen && wParam == kHideTimerId) {
            screen->OnHideTimer();
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void CLevelWindows::Screen::OnHideTimer() {
    // A timer may fire a tick early; the window never goes before its time.
    if (const UINT left = MsUntil(changedAt, kLevelShownMs)) {
        SetTimer(window, kHideTimerId, left, nullptr);
        return;
    }
    KillTimer(window, kHideTimerId);
    ShowWindow(window, SW_HIDE);
}

void CLevelWindows::Screen::Paint(HDC target) const {
    const RECT client = {0, 0, layout.size.cx, layout.size.cy};
    // Drawn whole off screen first: a repeat repaints without flicker.
    CcMemoryDC memory(target);
    CcBitmapHandle bitmap(memory ? CreateCompatibleBitmap(target, client.right, client.bottom) : nullptr);
    CcSelectObject selectBitmap(memory.Get(), bitmap.Get());
    const HDC dc = selectBitmap.Selected() ? memory.Get() : target;

    FillRectWith(dc, client, colours.panel);
    CcBrushHandle frame(CreateSolidBrush(colours.frame));
    if (frame) {
        FrameRect(dc, &client, frame.Get());
    }
    FillRectWith(dc, layout.bar, colours.track);
    RECT filled = layout.bar;
    filled.right = filled.left + MulDiv(layout.bar.right - layout.bar.left, static_cast<int>(percent), 100);
    FillRectWith(dc, filled, colours.bar);
    if (frame && colours.track == colours.panel) {
        // The bar's empty part would not show against the panel: its outline does.
        FrameRect(dc, &layout.bar, frame.Get());
    }

    wchar_t text[8];
    swprintf(text, sizeof text / sizeof text[0], L"%lu%%", static_cast<unsigned long>(percent));
    CcSelectObject selectFont(dc, font.Get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colours.text);
    RECT textRect = layout.text;
    DrawTextW(dc, text, -1, &textRect, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    if (dc != target) {
        BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    }
}

}  // namespace agent
