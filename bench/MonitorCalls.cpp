// The floor of GlowAdjust's external monitors: the calls one simulated monitor takes, made directly and
// in turn. It loads the system's dxva2.dll as GlowAdjust does (from the system folder only), goes through
// every screen's physical monitors, and for each monitor named on the command line (by its number n, the
// one whose description is "Simulated monitor <n>") makes one GetMonitorBrightness and one
// SetMonitorBrightness a step of 10 % of its range up, as BRIGHTNESS_UP does, in the order given.
//
//   MonitorCalls.exe n [n...]
// Exit code: the number of named monitors whose Get or Set failed (a refusing one counts); 100 when the
// library or its functions are missing or a named monitor is on no screen.
#include <windows.h>
#include <physicalmonitorenumerationapi.h>

#include <cwchar>
#include <cwctype>
#include <vector>

#include "CcHandles.h"
#include "SystemLibrary.h"

namespace {

constexpr int kMissing = 100;

using CountFunction = BOOL(WINAPI*)(HMONITOR, LPDWORD);
using GetMonitorsFunction = BOOL(WINAPI*)(HMONITOR, DWORD, LPPHYSICAL_MONITOR);
using DestroyFunction = BOOL(WINAPI*)(DWORD, LPPHYSICAL_MONITOR);
using GetBrightnessFunction = BOOL(WINAPI*)(HANDLE, LPDWORD, LPDWORD, LPDWORD);
using SetBrightnessFunction = BOOL(WINAPI*)(HANDLE, DWORD);

struct Library {
    CountFunction count = nullptr;
    GetMonitorsFunction get = nullptr;
    DestroyFunction destroy = nullptr;
    GetBrightnessFunction getBrightness = nullptr;
    SetBrightnessFunction setBrightness = nullptr;
};

// Every screen's physical monitors, destroyed when it goes.
class PhysicalMonitors {
public:
    explicit PhysicalMonitors(const Library& library) : m_library(library) {
        EnumDisplayMonitors(nullptr, nullptr, &PhysicalMonitors::AddScreen, reinterpret_cast<LPARAM>(this));
    }
    ~PhysicalMonitors() {
        for (std::vector<PHYSICAL_MONITOR>& screen : m_screens) {
            m_library.destroy(static_cast<DWORD>(screen.size()), screen.data());
        }
    }
    PhysicalMonitors(const PhysicalMonitors&) = delete;
    PhysicalMonitors& operator=(const PhysicalMonitors&) = delete;

    // The monitor of that description, or null.
    HANDLE Find(const wchar_t* description) const {
        for (const std::vector<PHYSICAL_MONITOR>& screen : m_screens) {
            for (const PHYSICAL_MONITOR& monitor : screen) {
                if (wcsncmp(monitor.szPhysicalMonitorDescription, description, PHYSICAL_MONITOR_DESCRIPTION_SIZE) ==
                    0) {
                    return monitor.hPhysicalMonitor;
                }
            }
        }
        return nullptr;
    }

private:
    static BOOL CALLBACK AddScreen(HMONITOR screen, HDC, LPRECT, LPARAM self) {
        PhysicalMonitors& monitors = *reinterpret_cast<PhysicalMonitors*>(self);
        DWORD count = 0;
        if (!monitors.m_library.count(screen, &count) || count == 0 || count > 64) {
            return TRUE;
        }
        std::vector<PHYSICAL_MONITOR> found(count);
        if (monitors.m_library.get(screen, count, found.data())) {
            monitors.m_screens.push_back(std::move(found));
        }
        return TRUE;
    }

    const Library& m_library;
    std::vector<std::vector<PHYSICAL_MONITOR>> m_screens;
};

template <typename Function>
Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The monitor numbers of the command line; false for anything but numbers separated by spaces.
bool ReadNumbers(const wchar_t* text, std::vector<unsigned long>& numbers) {
    while (text && *text) {
        if (*text == L' ') {
            ++text;
            continue;
        }
        wchar_t* end = nullptr;
        const unsigned long number = wcstoul(text, &end, 10);
        if (end == text || number == 0 || number > 99 || (*end && *end != L' ')) {
            return false;
        }
        numbers.push_back(number);
        text = end;
    }
    return !numbers.empty();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    RestrictLibrarySearchToSystemFolder();
    std::vector<unsigned long> numbers;
    if (!ReadNumbers(arguments, numbers)) {
        return kMissing;
    }
    CcScopedModule dxva2(LoadLibraryExW(L"dxva2.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!dxva2) {
        return kMissing;
    }
    Library library;
    library.count = Export<CountFunction>(dxva2.Get(), "GetNumberOfPhysicalMonitorsFromHMONITOR");
    library.get = Export<GetMonitorsFunction>(dxva2.Get(), "GetPhysicalMonitorsFromHMONITOR");
    library.destroy = Export<DestroyFunction>(dxva2.Get(), "DestroyPhysicalMonitors");
    library.getBrightness = Export<GetBrightnessFunction>(dxva2.Get(), "GetMonitorBrightness");
    library.setBrightness = Export<SetBrightnessFunction>(dxva2.Get(), "SetMonitorBrightness");
    if (!library.count || !library.get || !library.destroy || !library.getBrightness || !library.setBrightness) {
        return kMissing;
    }
    int failed = 0;
    {
        const PhysicalMonitors monitors(library);
        for (const unsigned long number : numbers) {
            wchar_t description[PHYSICAL_MONITOR_DESCRIPTION_SIZE];
            swprintf(description, PHYSICAL_MONITOR_DESCRIPTION_SIZE, L"Simulated monitor %lu", number);
            HANDLE monitor = monitors.Find(description);
            if (!monitor) {
                return kMissing;
            }
            DWORD minimum = 0, current = 0, maximum = 0;
            if (!library.getBrightness(monitor, &minimum, &current, &maximum) || maximum < minimum) {
                ++failed;
                continue;
            }
            DWORD step = (maximum - minimum) / 10;
            step = step ? step : 1;
            const DWORD level = current >= maximum || maximum - current < step ? maximum : current + step;
            failed += library.setBrightness(monitor, level) ? 0 : 1;
        }
    }
    return failed;
}
