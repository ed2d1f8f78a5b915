// The brightness level through the real agent: GlowAdjust's registered message posted to its window
// from another process (this test's), the level window it shows in front of another program's window
// without taking the front, and its end on its own.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <initializer_list>
#include <string>

#include "AgentProcessFixture.h"
#include "BrightnessLevel.h"
#include "LevelWindow.h"
#include "RunningWindows.h"

using namespace agentprocesstest;

namespace {

double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// The visible window of the level class that process `processId` has, null when it has none.
HWND VisibleLevelWindowOf(DWORD processId) {
    for (HWND window = FindWindowExW(nullptr, nullptr, agent::kLevelWindowClassName, nullptr); window;
         window = FindWindowExW(nullptr, window, agent::kLevelWindowClassName, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

TEST_F(AgentProcess, TheRunningAgentShowsALevelInFrontWithoutTakingTheFrontAndHidesItAgain) {
    StartAgent();
    testsupport::FrontProgram front(m_folder, L"Slides.exe");
    ASSERT_NE(front.Window(), nullptr);
    const UINT message = RegisterWindowMessageW(kBrightnessLevelMessage);
    ASSERT_NE(message, 0u);

    const HMONITOR monitor = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(monitor, &info));
    BrightnessLevelNote note;
    note.percent = 42;
    note.point = {(info.rcMonitor.left + info.rcMonitor.right) / 2, (info.rcMonitor.top + info.rcMonitor.bottom) / 2};
    const double posted = NowMs();
    ASSERT_TRUE(PostMessageW(m_window, message, BrightnessLevelWParam(note), BrightnessLevelLParam(note)));

    // Nothing outside the agent signals the show: the state is sampled.
    HWND level = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(kWait, [&] { return (level = VisibleLevelWindowOf(m_agent->ProcessId())) != nullptr; }))
        << "no level window";
    EXPECT_EQ(testsupport::WindowTextOf(level), L"42%");
    RECT place = {};
    GetWindowRect(level, &place);
    const RECT& work = info.rcWork;
    EXPECT_LE(std::abs((place.left - work.left) - (work.right - place.right)), 1) << "not centred";
    EXPECT_GT(place.bottom, (work.top + work.bottom) / 2) << "not in the screen's bottom part";
    EXPECT_LT(place.bottom, work.bottom);
    const LONG_PTR extended = GetWindowLongPtrW(level, GWL_EXSTYLE);
    for (const LONG_PTR style : std::initializer_list<LONG_PTR>{WS_EX_NOACTIVATE, WS_EX_TOPMOST, WS_EX_TOOLWINDOW,
                                                                WS_EX_TRANSPARENT, WS_EX_LAYERED}) {
        EXPECT_EQ(extended & style, style) << std::hex << "extended style " << style;
    }
    EXPECT_EQ(GetForegroundWindow(), front.Window());

    double hidden = 0;
    ASSERT_TRUE(testsupport::WaitUntil(10000, [&] {
        if (IsWindowVisible(level)) {
            return false;
        }
        hidden = NowMs();
        return true;
    })) << "the level window stayed";
    EXPECT_GE(hidden - posted, static_cast<double>(agent::kLevelShownMs));
    EXPECT_EQ(GetForegroundWindow(), front.Window());
    EXPECT_TRUE(m_agent->IsRunning());
}

}  // namespace
