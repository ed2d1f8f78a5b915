// The brightness level window of the real agent at the prefix's display scale. A Wine process reads the
// scale once as it starts, so the agent starts after the prefix was set to it; these tests change what
// every process of the prefix reads: they run alone (RUN_SERIAL) and put the prefix back at 96 DPI.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "AgentProcessFixture.h"
#include "BrightnessLevel.h"
#include "LevelWindow.h"
#include "RunningWindows.h"

using namespace agentprocesstest;

namespace {

class AgentProcessDpi : public AgentProcess {
protected:
    ~AgentProcessDpi() override { EXPECT_TRUE(testsupport::SetPrefixDpi(96)); }

    // The size of the level window that an agent started at `dpi` shows for a note on the primary screen.
    SIZE LevelWindowSizeAt(UINT dpi) {
        EXPECT_TRUE(testsupport::SetPrefixDpi(dpi));
        StartAgent();
        if (!m_window) {
            return {};
        }
        MONITORINFO info = {};
        info.cbSize = sizeof info;
        GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
        BrightnessLevelNote note;
        note.percent = 70;
        note.point = {(info.rcMonitor.left + info.rcMonitor.right) / 2, (info.rcMonitor.top + info.rcMonitor.bottom) / 2};
        EXPECT_TRUE(PostMessageW(m_window, RegisterWindowMessageW(kBrightnessLevelMessage),
                                 BrightnessLevelWParam(note), BrightnessLevelLParam(note)));
        HWND level = nullptr;
        // Nothing outside the agent signals the show: the state is sampled.
        EXPECT_TRUE(testsupport::WaitUntil(kWait, [&] {
            level = FindWindowW(agent::kLevelWindowClassName, nullptr);
            return level && IsWindowVisible(level);
        })) << "no level window at " << dpi << " DPI";
        RECT place = {};
        GetWindowRect(level, &place);
        EXPECT_LT(place.bottom, info.rcWork.bottom) << "not above the work area's bottom at " << dpi << " DPI";
        // The agent of this scale ends before the next one starts.
        testsupport::RunProgram(m_agentPath, L"/E");
        DWORD exitCode = 0;
        EXPECT_TRUE(m_agent->WaitForEnd(&exitCode));
        m_agent.reset();
        return {place.right - place.left, place.bottom - place.top};
    }
};

TEST_F(AgentProcessDpi, TheLevelWindowIsTwiceAsLargeAtTwoHundredPercent) {
    const SIZE base = LevelWindowSizeAt(96);
    const SIZE doubled = LevelWindowSizeAt(192);
    ASSERT_GT(base.cx, 0);
    ASSERT_GT(base.cy, 0);
    EXPECT_EQ(doubled.cx, 2 * base.cx);
    EXPECT_EQ(doubled.cy, 2 * base.cy);
}

}  // namespace
