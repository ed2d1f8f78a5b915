// The floor of the level on screen: the least a program must do to have the running agent show a level.
// It loads user32 from the system folder, as GlowAdjust does (which imports none), asks for the agent's
// mutex first, finds the agent's window, registers the level message and posts level 60 at the centre of
// the primary screen. With "screens" it first also does what finding the panel's screen takes: the
// screens' rectangles (EnumDisplayMonitors) and the display paths (QueryDisplayConfig and each internal
// path's source name), as the real tool reads them.
//
//   LevelPost.exe [screens]
// Exit code: 0 posted; 1 user32 or one of its functions missing; 2 no agent; 3 the post failed. Started by the
// bench, it stamps its steps in the bench's mapping (LevelPostStamps.h).
#include <windows.h>

#include <cwchar>
#include <vector>

#include "AgentFacts.h"
#include "BrightnessLevel.h"
#include "CcHandles.h"
#include "LevelPostStamps.h"
#include "SystemLibrary.h"

namespace {

struct User32 {
    decltype(&FindWindowW) findWindow = nullptr;
    decltype(&RegisterWindowMessageW) registerMessage = nullptr;
    decltype(&PostMessageW) postMessage = nullptr;
    decltype(&MonitorFromPoint) monitorFromPoint = nullptr;
    decltype(&GetMonitorInfoW) monitorInfo = nullptr;
    decltype(&EnumDisplayMonitors) enumMonitors = nullptr;
    decltype(&GetDisplayConfigBufferSizes) bufferSizes = nullptr;
    decltype(&QueryDisplayConfig) queryConfig = nullptr;
    decltype(&DisplayConfigGetDeviceInfo) deviceInfo = nullptr;
};

template <typename Function>
void Bind(HMODULE module, const char* name, Function& function) {
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

BOOL CALLBACK CountScreen(HMONITOR, HDC, LPRECT rect, LPARAM screens) {
    reinterpret_cast<std::vector<RECT>*>(screens)->push_back(*rect);
    return TRUE;
}

// The GDI device names of the internal display paths; what the panel's screen is found by.
std::vector<std::wstring> InternalDisplays(const User32& user32) {
    std::vector<std::wstring> names;
    UINT32 pathCount = 0, modeCount = 0;
    if (user32.bufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount) != ERROR_SUCCESS || pathCount == 0) {
        return names;
    }
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount ? modeCount : 1);
    if (user32.queryConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr) !=
        ERROR_SUCCESS) {
        return names;
    }
    for (UINT32 i = 0; i < pathCount && i < paths.size(); ++i) {
        const DISPLAYCONFIG_VIDEO_OUTPUT_TECHNOLOGY technology = paths[i].targetInfo.outputTechnology;
        if (technology != DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL &&
            technology != DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED &&
            technology != DISPLAYCONFIG_OUTPUT_TECHNOLOGY_UDI_EMBEDDED) {
            continue;
        }
        DISPLAYCONFIG_SOURCE_DEVICE_NAME source = {};
        source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
        source.header.size = sizeof source;
        source.header.adapterId = paths[i].sourceInfo.adapterId;
        source.header.id = paths[i].sourceInfo.id;
        if (user32.deviceInfo(&source.header) == ERROR_SUCCESS) {
            names.emplace_back(source.viewGdiDeviceName, wcsnlen(source.viewGdiDeviceName, CCHDEVICENAME));
        }
    }
    return names;
}

LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

// The bench's mapping; Get() is null when the bench did not make it.
class OpenedStamps {
public:
    OpenedStamps()
        : m_mapping(OpenFileMappingW(FILE_MAP_WRITE, FALSE, levelpost::kStampsName)),
          m_view(m_mapping ? MapViewOfFile(m_mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(levelpost::Stamps))
                           : nullptr) {}
    OpenedStamps(const OpenedStamps&) = delete;
    OpenedStamps& operator=(const OpenedStamps&) = delete;
    void Stamp(volatile LONGLONG levelpost::Stamps::*moment) const {
        if (m_view) {
            static_cast<levelpost::Stamps*>(m_view.Get())->*moment = CounterNow();
        }
    }

private:
    CcScopedHandle m_mapping;
    CcMappedView m_view;
};

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    RestrictLibrarySearchToSystemFolder();
    const OpenedStamps stamps;
    stamps.Stamp(&levelpost::Stamps::entered);
    const bool screens = arguments && wcscmp(arguments, L"screens") == 0;
    CcScopedHandle agentMutex(OpenMutexW(SYNCHRONIZE, FALSE, agentfacts::kMutexName));
    if (!agentMutex) {
        return 2;
    }
    CcScopedModule module(LoadSystemLibrary("user32.dll"));
    if (!module) {
        return 1;
    }
    User32 user32;
    Bind(module.Get(), "FindWindowW", user32.findWindow);
    Bind(module.Get(), "RegisterWindowMessageW", user32.registerMessage);
    Bind(module.Get(), "PostMessageW", user32.postMessage);
    Bind(module.Get(), "MonitorFromPoint", user32.monitorFromPoint);
    Bind(module.Get(), "GetMonitorInfoW", user32.monitorInfo);
    Bind(module.Get(), "EnumDisplayMonitors", user32.enumMonitors);
    Bind(module.Get(), "GetDisplayConfigBufferSizes", user32.bufferSizes);
    Bind(module.Get(), "QueryDisplayConfig", user32.queryConfig);
    Bind(module.Get(), "DisplayConfigGetDeviceInfo", user32.deviceInfo);
    if (!user32.findWindow || !user32.registerMessage || !user32.postMessage || !user32.monitorFromPoint ||
        !user32.monitorInfo || !user32.enumMonitors || !user32.bufferSizes || !user32.queryConfig ||
        !user32.deviceInfo) {
        return 1;
    }
    stamps.Stamp(&levelpost::Stamps::loaded);
    if (screens) {
        std::vector<RECT> rects;
        user32.enumMonitors(nullptr, nullptr, CountScreen, reinterpret_cast<LPARAM>(&rects));
        InternalDisplays(user32);
    }
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    const POINT origin = {0, 0};
    if (!user32.monitorInfo(user32.monitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return 1;
    }
    stamps.Stamp(&levelpost::Stamps::pointed);
    BrightnessLevelNote note;
    note.percent = 60;
    note.point.x = info.rcMonitor.left + (info.rcMonitor.right - info.rcMonitor.left) / 2;
    note.point.y = info.rcMonitor.top + (info.rcMonitor.bottom - info.rcMonitor.top) / 2;
    const HWND agent = user32.findWindow(agentfacts::kWindowClassName, nullptr);
    const UINT message = user32.registerMessage(kBrightnessLevelMessage);
    if (!agent || !message) {
        return 2;
    }
    stamps.Stamp(&levelpost::Stamps::found);
    const BOOL posted = user32.postMessage(agent, message, BrightnessLevelWParam(note), BrightnessLevelLParam(note));
    stamps.Stamp(&levelpost::Stamps::posted);
    return posted ? 0 : 3;
}
