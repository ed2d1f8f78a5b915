// The whole road of a held brightness button on every screen: the button simulator holds button 2, the
// real agent repeats its keyboard event 1001, KeyPulse.exe hands each step to GlowAdjust.exe, which steps
// the simulated panel and the simulated DDC/CI monitors and tells the agent the panel's level, which the
// agent's level window shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

#include "AgentFacts.h"
#include "AgentProcessFixture.h"
#include "BrightnessSettings.h"
#include "GlowTestSupport.h"
#include "RunningWindows.h"
#include "SimMonitors.h"

using namespace agentprocesstest;

namespace {

// The level window of process `processId`, null when it has none; `visibleOnly` asks for a shown one.
HWND LevelWindowOf(DWORD processId, bool visibleOnly) {
    for (HWND window = FindWindowExW(nullptr, nullptr, agentfacts::kLevelWindowClassName, nullptr); window;
         window = FindWindowExW(nullptr, window, agentfacts::kLevelWindowClassName, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && (!visibleOnly || IsWindowVisible(window))) {
            return window;
        }
    }
    return nullptr;
}

std::wstring PercentText(unsigned level) { return std::to_wstring(level) + L"%"; }

TEST_F(AgentProcess, AHeldBrightnessButtonStepsThePanelAndEveryAnsweringMonitorDownAndShowsThePanelsLevel) {
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"KeyPulse.exe"), m_folder + L"\\KeyPulse.exe");
    const std::wstring glowPath = m_folder + L"\\GlowAdjust.exe";
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"GlowAdjust.exe"), glowPath);
    glowtest::PanelSim panel;
    panel.Set({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 100, 100, 3);
    simmonitors::SimMonitorsScope monitors({
        {simmonitors::kDisplay1, 0, 100, 70, 40, 1},
        {simmonitors::kDisplay1, 20, 80, 80, 40, 1},
        {simmonitors::kDisplay1, 0, 100, 50, 40, 0},
    });
    // Button 2 as the suite ships it: the keyboard event 1001, "darker".
    SetButton(2, 1, L"", L"", L"", 1001);
    const DWORD everyMonitor = static_cast<DWORD>(BrightnessScreens::PanelAndMonitors);
    WriteValue(kBrightnessScreensValue, REG_DWORD, &everyMonitor, sizeof everyMonitor);
    StartAgent();

    // The hold runs beside the watch for the level window: it is shown while the button is held.
    std::atomic<bool> held{true};
    int simExit = -1;
    std::thread hold([&] {
        simExit = Sim(L"hold 2 1500");
        held = false;
    });
    bool shownWhileHeld = false;
    while (held && !shownWhileHeld) {
        shownWhileHeld = LevelWindowOf(m_agent->ProcessId(), true) != nullptr;
        Sleep(10);
    }
    hold.join();
    ASSERT_EQ(simExit, 0);
    EXPECT_TRUE(shownWhileHeld) << "no level window while the button was held";

    // The last step ends on its own; its note to the agent was posted before it ended.
    ASSERT_TRUE(testsupport::WaitUntil(kWait, [&] { return testsupport::ProcessesRunning(glowPath).empty(); }))
        << "GlowAdjust still runs";
    const SIM_PANEL_STATE state = panel.Get();
    EXPECT_LE(state.acLevel, 80) << "the panel took fewer than two steps down";
    EXPECT_LT(simmonitors::Level(1), 70u) << "the first monitor was not stepped down";
    EXPECT_LT(simmonitors::Level(2), 80u) << "the second monitor was not stepped down";
    EXPECT_GE(simmonitors::Level(2), 20u) << "the second monitor left its own range";
    EXPECT_EQ(simmonitors::Level(3), 50u) << "the refusing monitor was changed";
    EXPECT_EQ(simmonitors::Sets(3), 0u) << "a monitor that refused the read was still set";

    // The window shows the panel's level once the agent has taken the last note (it keeps its text when
    // it hides).
    const std::wstring expected = PercentText(state.acLevel);
    std::wstring shown;
    EXPECT_TRUE(testsupport::WaitUntil(kWait, [&] {
        const HWND level = LevelWindowOf(m_agent->ProcessId(), false);
        shown = level ? testsupport::WindowTextOf(level) : L"";
        return shown == expected;
    })) << "the level window shows " << testing::PrintToString(shown) << ", not the panel's "
        << testing::PrintToString(expected);
    EXPECT_TRUE(m_agent->IsRunning());
}

}  // namespace
