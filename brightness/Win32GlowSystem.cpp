#include <windows.h>

#include <physicalmonitorenumerationapi.h>

#include <memory>

#include "AgentFacts.h"
#include "BrightnessLevel.h"
#include "CcHandles.h"
#include "DisplayBrightness.h"
#include "GlowSystem.h"
#include "SystemLibrary.h"

namespace glow {

namespace {

// GlowAdjust imports no user32: most starts (one per auto-repeat step of a held button) need none of it.
// It is loaded from the system folder when the screens or the agent's window are first asked for.
class User32 {
public:
    bool Open() {
        if (m_module) {
            return m_usable;
        }
        m_module.Reset(LoadSystemLibrary("user32.dll"));
        enumMonitors = m_module.GetProc<decltype(enumMonitors)>("EnumDisplayMonitors");
        monitorInfo = m_module.GetProc<decltype(monitorInfo)>("GetMonitorInfoW");
        cursorPos = m_module.GetProc<decltype(cursorPos)>("GetCursorPos");
        monitorFromPoint = m_module.GetProc<decltype(monitorFromPoint)>("MonitorFromPoint");
        findWindow = m_module.GetProc<decltype(findWindow)>("FindWindowW");
        registerMessage = m_module.GetProc<decltype(registerMessage)>("RegisterWindowMessageW");
        postMessage = m_module.GetProc<decltype(postMessage)>("PostMessageW");
        // The display configuration calls came with Windows 7; without them the primary screen is the panel's.
        bufferSizes = m_module.GetProc<decltype(bufferSizes)>("GetDisplayConfigBufferSizes");
        queryConfig = m_module.GetProc<decltype(queryConfig)>("QueryDisplayConfig");
        deviceInfo = m_module.GetProc<decltype(deviceInfo)>("DisplayConfigGetDeviceInfo");
        m_usable = enumMonitors && monitorInfo && cursorPos && monitorFromPoint && findWindow && registerMessage &&
                   postMessage;
        return m_usable;
    }

    BOOL(WINAPI* enumMonitors)(HDC, LPCRECT, MONITORENUMPROC, LPARAM) = nullptr;
    BOOL(WINAPI* monitorInfo)(HMONITOR, LPMONITORINFO) = nullptr;
    BOOL(WINAPI* cursorPos)(LPPOINT) = nullptr;
    HMONITOR(WINAPI* monitorFromPoint)(POINT, DWORD) = nullptr;
    HWND(WINAPI* findWindow)(LPCWSTR, LPCWSTR) = nullptr;
    UINT(WINAPI* registerMessage)(LPCWSTR) = nullptr;
    BOOL(WINAPI* postMessage)(HWND, UINT, WPARAM, LPARAM) = nullptr;
    LONG(WINAPI* bufferSizes)(UINT32, UINT32*, UINT32*) = nullptr;
    LONG(WINAPI* queryConfig)(UINT32, UINT32*, DISPLAYCONFIG_PATH_INFO*, UINT32*, DISPLAYCONFIG_MODE_INFO*,
                              DISPLAYCONFIG_TOPOLOGY_ID*) = nullptr;
    LONG(WINAPI* deviceInfo)(DISPLAYCONFIG_DEVICE_INFO_HEADER*) = nullptr;

private:
    CcScopedModule m_module;
    bool m_usable = false;
};

// The system's monitor configuration library (dxva2), from the system folder only. Shared with the
// monitors' threads: the last one that goes releases it, so a thread left at work never runs in a
// library that was unloaded under it.
class MonitorConfig {
public:
    MonitorConfig() : m_module(LoadSystemLibrary("dxva2.dll")) {
        count = m_module.GetProc<decltype(count)>("GetNumberOfPhysicalMonitorsFromHMONITOR");
        physical = m_module.GetProc<decltype(physical)>("GetPhysicalMonitorsFromHMONITOR");
        destroy = m_module.GetProc<decltype(destroy)>("DestroyPhysicalMonitors");
        get = m_module.GetProc<decltype(get)>("GetMonitorBrightness");
        set = m_module.GetProc<decltype(set)>("SetMonitorBrightness");
    }
    bool IsUsable() const { return count && physical && destroy && get && set; }

    BOOL(WINAPI* count)(HMONITOR, LPDWORD) = nullptr;
    BOOL(WINAPI* physical)(HMONITOR, DWORD, LPPHYSICAL_MONITOR) = nullptr;
    BOOL(WINAPI* destroy)(DWORD, LPPHYSICAL_MONITOR) = nullptr;
    BOOL(WINAPI* get)(HANDLE, LPDWORD, LPDWORD, LPDWORD) = nullptr;
    BOOL(WINAPI* set)(HANDLE, DWORD) = nullptr;

private:
    CcScopedModule m_module;
};

// More physical monitors than this on one screen are not stepped: the count comes from a driver.
constexpr DWORD kMaxPhysicalMonitors = 16;

BOOL CALLBACK CollectScreen(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    auto* collect = reinterpret_cast<std::pair<User32*, std::vector<ScreenInfo>*>*>(context);
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    if (collect->first->monitorInfo(monitor, &info)) {
        ScreenInfo screen;
        screen.monitor = monitor;
        screen.rect = info.rcMonitor;
        screen.device.assign(info.szDevice, wcsnlen(info.szDevice, CCHDEVICENAME));
        screen.primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        collect->second->push_back(screen);
    }
    return TRUE;
}

bool IsInternal(DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY technology) {
    return technology == DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL ||
           technology == DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED ||
           technology == DISPLAYCONFIG_OUTPUT_TECHNOLOGY_UDI_EMBEDDED;
}

std::vector<std::wstring> InternalDisplays(User32& user32) {
    std::vector<std::wstring> names;
    if (!user32.bufferSizes || !user32.queryConfig || !user32.deviceInfo) {
        return names;
    }
    UINT32 pathCount = 0;
    UINT32 modeCount = 0;
    if (user32.bufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount) != ERROR_SUCCESS || pathCount == 0) {
        return names;
    }
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount ? modeCount : 1);
    if (user32.queryConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr) !=
        ERROR_SUCCESS) {
        return names;
    }
    // The count may have shrunk between the two calls.
    paths.resize(pathCount < paths.size() ? pathCount : paths.size());
    for (const DISPLAYCONFIG_PATH_INFO& path : paths) {
        if (!IsInternal(path.targetInfo.outputTechnology)) {
            continue;
        }
        DISPLAYCONFIG_SOURCE_DEVICE_NAME source = {};
        source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
        source.header.size = sizeof source;
        source.header.adapterId = path.sourceInfo.adapterId;
        source.header.id = path.sourceInfo.id;
        if (user32.deviceInfo(&source.header) == ERROR_SUCCESS) {
            names.emplace_back(source.viewGdiDeviceName, wcsnlen(source.viewGdiDeviceName, CCHDEVICENAME));
        }
    }
    return names;
}

}  // namespace

GlowSystem Win32GlowSystem() {
    auto user32 = std::make_shared<User32>();
    auto config = std::make_shared<std::shared_ptr<MonitorConfig>>();
    GlowSystem system;
    system.openScreens = [user32] { return user32->Open(); };
    system.screens = [user32] {
        std::vector<ScreenInfo> screens;
        std::pair<User32*, std::vector<ScreenInfo>*> collect(user32.get(), &screens);
        user32->enumMonitors(nullptr, nullptr, CollectScreen, reinterpret_cast<LPARAM>(&collect));
        return screens;
    };
    system.pointerScreen = [user32]() -> HMONITOR {
        POINT point;
        if (!user32->cursorPos(&point)) {
            return nullptr;
        }
        return user32->monitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    };
    system.internalDisplays = [user32] { return InternalDisplays(*user32); };

    system.openMonitorConfig = [config] {
        if (!*config) {
            *config = std::make_shared<MonitorConfig>();
        }
        return (*config)->IsUsable();
    };
    system.physicalMonitors = [config](HMONITOR monitor) {
        std::vector<HANDLE> handles;
        DWORD count = 0;
        if (!(*config)->count(monitor, &count) || count == 0 || count > kMaxPhysicalMonitors) {
            return handles;
        }
        PHYSICAL_MONITOR monitors[kMaxPhysicalMonitors] = {};
        if ((*config)->physical(monitor, count, monitors)) {
            for (DWORD i = 0; i < count; ++i) {
                handles.push_back(monitors[i].hPhysicalMonitor);
            }
        }
        return handles;
    };
    // The monitors' threads hold copies of these two, and so the library, for as long as they run.
    system.getBrightness = [config](HANDLE monitor, MonitorLevels& levels) {
        std::shared_ptr<MonitorConfig> library = *config;
        return library->get(monitor, &levels.minimum, &levels.current, &levels.maximum) != FALSE;
    };
    system.setBrightness = [config](HANDLE monitor, DWORD level) {
        std::shared_ptr<MonitorConfig> library = *config;
        return library->set(monitor, level) != FALSE;
    };
    system.destroyMonitor = [config](HANDLE monitor) {
        PHYSICAL_MONITOR one = {};
        one.hPhysicalMonitor = monitor;
        (*config)->destroy(1, &one);
    };

    system.stepPanel = [](BrightnessAction action) {
        PanelLevel level;
        SetDisplayBrightness(action, &level);
        return level;
    };
    system.onBattery = [] {
        SYSTEM_POWER_STATUS status = {};
        return GetSystemPowerStatus(&status) && status.ACLineStatus == 0;
    };

    system.agentRunning = [] {
        const CcScopedHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, agentfacts::kMutexName));
        return mutex.IsValid();
    };
    system.agentWindow = [user32] { return user32->findWindow(agentfacts::kWindowClassName, nullptr); };
    system.levelMessage = [user32] { return user32->registerMessage(kBrightnessLevelMessage); };
    system.post = [user32](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        return user32->postMessage(window, message, wParam, lParam) != FALSE;
    };
    return system;
}

}  // namespace glow
