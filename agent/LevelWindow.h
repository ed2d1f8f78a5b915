#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "AgentFacts.h"
#include "CcHandles.h"

// The brightness level shown on screen: one small window per screen, at the bottom centre of its work
// area, showing a bar and the percentage for a moment after each change. The agent owns them.
namespace agent {

// The windows' class (AgentFacts.h); their window text is the percentage shown ("37%"), for tests and
// screen readers.
using agentfacts::kLevelWindowClassName;
// How long a window stays after the last change it showed.
inline constexpr DWORD kLevelShownMs = 1500;

// The colours of a window: its panel, its text, the bar's filled part, the bar's empty part and the
// panel's frame.
struct LevelColours {
    COLORREF panel;
    COLORREF text;
    COLORREF bar;
    COLORREF track;
    COLORREF frame;
};
// High contrast takes the user's system colours (window, window text, highlight); else a dark panel with
// light text and bar.
LevelColours ChooseLevelColours(bool highContrast);

// Where things go in a window at `dpi`, in its client coordinates (96 DPI: the base size).
struct LevelLayout {
    SIZE size;
    RECT bar;
    RECT text;
    // The window's distance from the bottom of the work area.
    int bottomMargin;
};
LevelLayout LevelLayoutAt(UINT dpi);
// The window's rectangle at the bottom centre of `workArea`.
RECT PlaceLevelWindow(const RECT& workArea, const LevelLayout& layout);

// What the windows ask of the system, replaceable so that tests can choose the answers.
struct LevelWindowPlatform {
    // SPI_GETHIGHCONTRAST says HCF_HIGHCONTRASTON.
    bool (*highContrastOn)() = SystemHighContrastOn;
    // The screen's effective DPI: GetDpiForMonitor (shcore, looked up at run time) where the system has
    // it, else the system DPI.
    UINT (*monitorDpi)(HMONITOR monitor) = MonitorDpi;

    static bool SystemHighContrastOn();
    static UINT MonitorDpi(HMONITOR monitor);
};

class CLevelWindows {
public:
    explicit CLevelWindows(const LevelWindowPlatform& platform = LevelWindowPlatform());
    CLevelWindows(const CLevelWindows&) = delete;
    CLevelWindows& operator=(const CLevelWindows&) = delete;
    // Destroys the windows; on the thread that made them.
    ~CLevelWindows();

    // The module the windows' class belongs to; set before the first Show.
    void SetInstance(HINSTANCE instance) { m_instance = instance; }

    // Shows `percent` (0 to 100) on the screen `monitor`, in that screen's window (made on its first use,
    // updated in place after), and restarts the window's time. False when the screen or the window
    // cannot be had.
    bool Show(HMONITOR monitor, DWORD percent);
    // After a display change: each window is placed again on its screen (found by its device name, as
    // the monitor handles may change), and a window whose screen has gone is destroyed.
    void PlaceAgain();
    // Destroys every window (the agent's end).
    void DestroyAll();

    // The window of the screen `monitor`, null when it has none.
    HWND WindowOf(HMONITOR monitor) const;

    struct Screen;

private:
    LevelWindowPlatform m_platform;
    HINSTANCE m_instance = nullptr;
    std::vector<std::unique_ptr<Screen>> m_screens;
};

}  // namespace agent
