// The harness's two-screen state (<build>/wine-screens): Wine sees the two screens of its Xephyr display,
// the pointer moved by xdotool is found on the second, and the monitor configuration stand-in answers for
// the monitors configured on it. Added with SCREENS: the "screens" lock of that prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <physicalmonitorenumerationapi.h>
#include <highlevelmonitorconfigurationapi.h>

#include <string>
#include <vector>

#include "CcHandles.h"
#include "SimMonitors.h"
#include "TestSupport.h"

using simmonitors::kDisplay1;
using simmonitors::kDisplay2;

namespace {

// One screen as the enumeration reported it. The right and bottom edges of `rect` lie just outside
// the screen, so {1280, 0, 2304, 768} is 1024 wide and 768 high.
struct Screen {
    HMONITOR monitor;
    RECT rect;
    std::wstring device;
    bool primary;
};

// EnumDisplayMonitors calls this once for each screen; `context` carries the address of the vector
// in Screens(). A monitor whose information cannot be read is left out, so it shows up as a wrong
// count or a missing device in the tests.
BOOL CALLBACK CollectScreen(HMONITOR monitor, HDC, LPRECT, LPARAM context) {
    MONITORINFOEXW info{};
    // The size tells GetMonitorInfoW that this is the extended structure; with the size of the
    // plain one, the device name would not be filled in.
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info)) {
        reinterpret_cast<std::vector<Screen>*>(context)->push_back(
            Screen{monitor, info.rcMonitor, info.szDevice, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
    }
    // TRUE carries the enumeration on; FALSE would end it at this screen.
    return TRUE;
}

std::vector<Screen> Screens() {
    std::vector<Screen> screens;
    EXPECT_TRUE(EnumDisplayMonitors(nullptr, nullptr, CollectScreen, reinterpret_cast<LPARAM>(&screens)));
    return screens;
}

// An empty string stands for a null handle and for a failed query, so a point on no screen
// compares unequal to a device name instead of needing a check of its own.
std::wstring DeviceOf(HMONITOR monitor) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    return monitor && GetMonitorInfoW(monitor, &info) ? std::wstring(info.szDevice) : std::wstring();
}

// Enumerates afresh on each call, so the handle belongs to the screens as they are now. Null when
// no screen has that name.
HMONITOR ScreenOf(const std::wstring& device) {
    for (const Screen& screen : Screens()) {
        if (screen.device == device) {
            return screen.monitor;
        }
    }
    return nullptr;
}

TEST(TwoScreens, EnumDisplayMonitorsGivesBothScreensWithTheirDeviceNames) {
    const std::vector<Screen> screens = Screens();
    ASSERT_EQ(screens.size(), 2u);
    struct Expected {
        RECT rect;
        const wchar_t* device;
        bool primary;
    };
    // The screens stand side by side with their tops level: the second starts at x = 1280, where
    // the first one ends. The pairs are matched by device name, so the order in which the system
    // lists the screens does not matter.
    const Expected expected[] = {{{0, 0, 1280, 1024}, kDisplay1, true}, {{1280, 0, 2304, 768}, kDisplay2, false}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(e.device)));
        const Screen* found = nullptr;
        for (const Screen& screen : screens) {
            if (screen.device == e.device) {
                found = &screen;
            }
        }
        // Ends the test here, since the checks below go through the pointer.
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(EqualRect(&found->rect, &e.rect))
            << found->rect.left << "," << found->rect.top << "-" << found->rect.right << "," << found->rect.bottom;
        EXPECT_EQ(found->primary, e.primary);
    }
}

TEST(TwoScreens, ThePointerMovedOntoTheSecondScreenIsOnIt) {
    struct Case {
        POINT point;
        const wchar_t* device;
    };
    // Onto the second screen, back to the first, and below the shorter second screen's bottom edge.
    const Case cases[] = {{{1500, 300}, kDisplay2}, {{200, 900}, kDisplay1}, {{2000, 700}, kDisplay2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
        ASSERT_TRUE(testsupport::MovePointerTo(c.point.x, c.point.y)) << "the cursor did not come there";
        POINT cursor{};
        ASSERT_TRUE(GetCursorPos(&cursor));
        // The position is read back from the system and not taken from the case, so this checks
        // where the pointer really is.
        EXPECT_EQ(DeviceOf(MonitorFromPoint(cursor, MONITOR_DEFAULTTONULL)), c.device);
    }
    // x = 2000 is within the second screen's 1280 to 2303, but y = 900 is past its last row, 767.
    // MONITOR_DEFAULTTONULL makes that null; the nearest-screen flag would name a screen here.
    EXPECT_EQ(MonitorFromPoint(POINT{2000, 900}, MONITOR_DEFAULTTONULL), nullptr)
        << "below the second screen is on no screen";
    // Leaves the pointer at the middle of the first screen, half of 1280 by 1024.
    testsupport::MovePointerTo(640, 512);
}

TEST(TwoScreens, TheMonitorStandInAnswersForEachScreensOwnMonitors) {
    // The numbers are minimum, maximum, level, call time in milliseconds and whether it answers.
    // Ranges and levels differ between the two, so a mix-up of the monitors would show in the
    // values read.
    simmonitors::SimMonitorsScope scope({{kDisplay1, 0, 100, 30, 1, 0}, {kDisplay2, 20, 80, 40, 1, 1}});
    // The function pointers below are good only while this object keeps the library loaded, so it
    // has to outlive every call through them.
    CcScopedModule library(LoadLibraryExW(L"dxva2.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
    ASSERT_TRUE(library) << GetLastError();
    const auto getMonitors = reinterpret_cast<decltype(&::GetPhysicalMonitorsFromHMONITOR)>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "GetPhysicalMonitorsFromHMONITOR")));
    const auto destroyMonitors = reinterpret_cast<decltype(&::DestroyPhysicalMonitors)>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "DestroyPhysicalMonitors")));
    const auto getBrightness = reinterpret_cast<decltype(&::GetMonitorBrightness)>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "GetMonitorBrightness")));
    const auto setBrightness = reinterpret_cast<decltype(&::SetMonitorBrightness)>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "SetMonitorBrightness")));
    ASSERT_TRUE(getMonitors && destroyMonitors && getBrightness && setBrightness);

    struct Case {
        const wchar_t* device;
        const wchar_t* description;
        bool answers;
    };
    // The first monitor is configured with answers 0: it is still listed with its description, but
    // reading its brightness must fail.
    const Case cases[] = {{kDisplay1, L"Simulated monitor 1", false}, {kDisplay2, L"Simulated monitor 2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.device)));
        const HMONITOR screen = ScreenOf(c.device);
        ASSERT_NE(screen, nullptr);
        PHYSICAL_MONITOR physical[1] = {};
        ASSERT_TRUE(getMonitors(screen, 1, physical)) << GetLastError();
        EXPECT_STREQ(physical[0].szPhysicalMonitorDescription, c.description);
        DWORD minimum = 0, current = 0, maximum = 0;
        // Comparing with FALSE turns the BOOL into a bool, so that any nonzero success matches
        // `answers`.
        EXPECT_EQ(getBrightness(physical[0].hPhysicalMonitor, &minimum, &current, &maximum) != FALSE, c.answers);
        if (c.answers) {
            EXPECT_EQ(minimum, 20u);
            EXPECT_EQ(current, 40u);
            EXPECT_EQ(maximum, 80u);
            // 70 lies within this monitor's range of 20 to 80 and differs from its starting level
            // of 40, so the level read at the end proves that the set arrived.
            EXPECT_TRUE(setBrightness(physical[0].hPhysicalMonitor, 70)) << GetLastError();
        }
        EXPECT_TRUE(destroyMonitors(1, physical));
    }
    // Monitors are numbered from 1 in the order configured. The first keeps its 30, which shows
    // that the set on the second screen did not reach it.
    EXPECT_EQ(simmonitors::Level(1), 30u);
    EXPECT_EQ(simmonitors::Level(2), 70u);
    EXPECT_EQ(simmonitors::Sets(2), 1u);
}

}  // namespace
