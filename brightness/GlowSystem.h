#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "BrightnessAction.h"
#include "DisplayBrightness.h"
#include "MonitorSteps.h"

// What GlowAdjust asks of the system beyond the panel's own road: the screens, the external monitors'
// brightness, the power source and the agent that shows the level. Behind functions, so that the logic's
// tests see every call; Win32GlowSystem() gives the real ones.
namespace glow {

// One screen (a display monitor of the desktop) as EnumDisplayMonitors and GetMonitorInfoW give it.
struct ScreenInfo {
    HMONITOR monitor = nullptr;
    RECT rect = {};
    std::wstring device;  // the GDI device name, "\\.\DISPLAY1"
    bool primary = false;
};

struct GlowSystem {
    // user32, loaded on first use; every screen and agent-window function below needs it. False when it
    // cannot be loaded.
    std::function<bool()> openScreens;
    std::function<std::vector<ScreenInfo>()> screens;
    // The screen that holds the pointer (the nearest one); null when the pointer cannot be read.
    std::function<HMONITOR()> pointerScreen;
    // The GDI device names of the sources of the active internal display paths, in path order.
    std::function<std::vector<std::wstring>()> internalDisplays;

    // The monitor configuration library, loaded on first use; the monitor functions below need it.
    std::function<bool()> openMonitorConfig;
    // The physical monitors of a screen; each handle goes back through destroyMonitor.
    std::function<std::vector<HANDLE>(HMONITOR)> physicalMonitors;
    // These two run on the monitors' own threads, and may still run after the road has given up on them.
    std::function<bool(HANDLE, MonitorLevels&)> getBrightness;
    std::function<bool(HANDLE, DWORD)> setBrightness;
    std::function<void(HANDLE)> destroyMonitor;

    // The panel's step through its own road.
    std::function<PanelLevel(BrightnessAction)> stepPanel;
    // True on battery power (the panel then shows its battery level).
    std::function<bool()> onBattery;

    // Whether the agent runs, from kernel32 alone (its mutex): asked before user32 is loaded for it.
    std::function<bool()> agentRunning;
    std::function<HWND()> agentWindow;
    // The registered level message; 0 when it cannot be registered.
    std::function<UINT()> levelMessage;
    std::function<bool(HWND, UINT, WPARAM, LPARAM)> post;
};

// The real system. Loads nothing until a function that needs a library is called.
GlowSystem Win32GlowSystem();

}  // namespace glow
