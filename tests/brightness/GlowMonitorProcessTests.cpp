// GlowAdjust.exe as its own process with external monitors: the monitor configuration stand-in (the
// prefix's dxva2.dll) and the simulated panel, the settings in the suite's settings key, and a window and
// a mutex of the agent's names made here to receive the level notes the tool posts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlowTestSupport.h"
#include "MonitorProcessSupport.h"
#include "SimMonitors.h"
#include "TestSupport.h"

using glowtest::AgentStandIn;
using glowtest::BrightnessValues;
using glowtest::PanelSim;
using glowtest::ToolFolder;
using simmonitors::SimMonitor;

namespace {

const std::vector<unsigned char> kFiveLevels = {20, 40, 60, 80, 100};

POINT PrimaryCentre() {
    const POINT origin = {0, 0};
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    EXPECT_TRUE(GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info));
    POINT centre;
    centre.x = (info.rcMonitor.left + info.rcMonitor.right) / 2;
    centre.y = (info.rcMonitor.top + info.rcMonitor.bottom) / 2;
    return centre;
}

class GlowMonitorProcess : public testing::Test {
protected:
    void RunTool(const std::wstring& word) {
        const testsupport::ProgramRun run = testsupport::RunProgram(m_folder.Tool(), word, 20000);
        ASSERT_TRUE(run.finished) << "GlowAdjust did not end";
        EXPECT_EQ(run.exitCode, 0u);
    }

    PanelSim m_panel;
    ToolFolder m_folder;
    BrightnessValues m_values;
};

// Monitor 1 of 0..100 and monitor 2 of 20..80, both at 50, and monitor 3, which refuses DDC/CI, all on the
// one screen of the prefix; the panel at 40 of five levels.
TEST_F(GlowMonitorProcess, EveryWordOnEveryChoiceOfScreens) {
    struct Expected {
        unsigned char panel;
        DWORD first, second;  // the monitors' levels after the step
    };
    static const struct {
        const wchar_t* word;
        Expected expected;
    } words[] = {
        {L"BRIGHTNESS_UP", {60, 60, 56}},
        {L"BRIGHTNESS_DOWN", {40, 40, 44}},  // the panel at its second level goes no lower
        {L"BRIGHTNESS_MAX", {100, 100, 80}},
        {L"BRIGHTNESS_MIDDLE", {60, 50, 50}},  // both monitors are at their middle already: nothing is set
        {L"BRIGHTNESS_OFF", {40, 0, 20}},      // the panel gets back what it had
    };
    const POINT centre = PrimaryCentre();
    for (DWORD screens : {0u, 1u, 2u}) {
        for (const auto& w : words) {
            SCOPED_TRACE(testing::Message() << "BrightnessScreens " << screens << ", " << w.word);
            simmonitors::SimMonitorsScope monitors({{simmonitors::kDisplay1, 0, 100, 50, 40, 1},
                                                    {simmonitors::kDisplay1, 20, 80, 50, 40, 1},
                                                    {simmonitors::kDisplay1, 0, 100, 50, 40, 0}});
            m_values.Write(screens, 10, 1);
            m_panel.Set(kFiveLevels, 40, 40, 3);
            AgentStandIn agent(true, true);
            RunTool(w.word);

            EXPECT_EQ(m_panel.Get().acLevel, w.expected.panel);
            // The prefix's one screen is the panel's (Wine reports no internal display path, so the primary
            // screen counts): BrightnessScreens 2 steps what 1 does.
            const bool monitorsStepped = screens != 0;
            const DWORD first = monitorsStepped ? w.expected.first : 50;
            const DWORD second = monitorsStepped ? w.expected.second : 50;
            EXPECT_EQ(simmonitors::Level(1), first);
            EXPECT_EQ(simmonitors::Level(2), second);
            EXPECT_EQ(simmonitors::Level(3), 50u);
            EXPECT_EQ(simmonitors::Sets(1), first != 50 ? 1u : 0u);
            EXPECT_EQ(simmonitors::Sets(2), second != 50 ? 1u : 0u);
            EXPECT_EQ(simmonitors::Sets(3), 0u) << "a monitor that refuses is only asked";

            const std::vector<BrightnessLevelNote> notes = agent.Notes();
            ASSERT_EQ(notes.size(), 1u) << "one note for the one screen";
            EXPECT_EQ(notes[0].percent, w.expected.panel);
            EXPECT_EQ(notes[0].point.x, centre.x);
            EXPECT_EQ(notes[0].point.y, centre.y);
        }
    }
}

TEST_F(GlowMonitorProcess, TheStepFollowsBrightnessStep) {
    static const struct {
        DWORD step;
        DWORD first, second;
    } cases[] = {
        {1, 51, 51},
        {50, 100, 80},
        {25, 75, 65},  // 25 % of 60 is 15
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "BrightnessStep " << c.step);
        simmonitors::SimMonitorsScope monitors(
            {{simmonitors::kDisplay1, 0, 100, 50, 40, 1}, {simmonitors::kDisplay1, 20, 80, 50, 40, 1}});
        m_values.Write(1, c.step, 1);
        m_panel.Set(kFiveLevels, 40, 40, 3);
        RunTool(L"BRIGHTNESS_UP");
        EXPECT_EQ(simmonitors::Level(1), c.first);
        EXPECT_EQ(simmonitors::Level(2), c.second);
        EXPECT_EQ(m_panel.Get().acLevel, 60);
    }
}

TEST_F(GlowMonitorProcess, AMonitorThatHangsDoesNotHoldTheTool) {
    // Monitor 2 takes 3 s a call: the tool ends after its bound all the same, with the others stepped.
    simmonitors::SimMonitorsScope monitors({{simmonitors::kDisplay1, 0, 100, 50, 40, 1},
                                            {simmonitors::kDisplay1, 0, 100, 50, 3000, 1},
                                            {simmonitors::kDisplay1, 20, 80, 50, 40, 1}});
    m_values.Write(1, 10, 1);
    m_panel.Set(kFiveLevels, 40, 40, 3);
    AgentStandIn agent(true, true);
    RunTool(L"BRIGHTNESS_UP");
    EXPECT_EQ(m_panel.Get().acLevel, 60);
    EXPECT_EQ(simmonitors::Level(1), 60u);
    EXPECT_EQ(simmonitors::Level(3), 56u);
    const std::vector<BrightnessLevelNote> notes = agent.Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].percent, 60u);
}

TEST_F(GlowMonitorProcess, NoNoteWithoutTheAgentOrTheSetting) {
    static const struct {
        const char* what;
        bool mutex, window;
        DWORD show;
        size_t notes;
    } cases[] = {
        {"the agent runs", true, true, 1, 1},
        {"the level not shown", true, true, 0, 0},
        {"no agent's mutex: its window is not looked for", false, true, 1, 0},
        {"the agent's mutex but no window", true, false, 1, 0},
    };
    for (DWORD screens : {0u, 1u}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << ", BrightnessScreens " << screens);
            simmonitors::SimMonitorsScope monitors({{simmonitors::kDisplay1, 0, 100, 50, 40, 1}});
            m_values.Write(screens, 10, c.show);
            m_panel.Set(kFiveLevels, 40, 40, 3);
            AgentStandIn agent(c.mutex, c.window);
            RunTool(L"BRIGHTNESS_UP");
            EXPECT_EQ(m_panel.Get().acLevel, 60) << "the step happens all the same";
            EXPECT_EQ(simmonitors::Level(1), screens == 1 ? 60u : 50u);
            EXPECT_EQ(agent.Notes().size(), c.window ? c.notes : 0u);
        }
    }
}

TEST_F(GlowMonitorProcess, HostileSettingsStepThePanelAlone) {
    static const struct {
        const char* what;
        DWORD type;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"a text", REG_SZ, {'1', 0, 0, 0}},
        {"out of range", REG_DWORD, {3, 0, 0, 0}},
        {"high bits", REG_DWORD, {1, 0, 0, 0x80}},
        {"eight bytes", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        simmonitors::SimMonitorsScope monitors({{simmonitors::kDisplay1, 0, 100, 50, 40, 1}});
        m_values.Set(kBrightnessScreensValue, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        m_panel.Set(kFiveLevels, 40, 40, 3);
        RunTool(L"BRIGHTNESS_UP");
        EXPECT_EQ(m_panel.Get().acLevel, 60);
        EXPECT_EQ(simmonitors::Level(1), 50u);
        EXPECT_EQ(simmonitors::Sets(1), 0u);
    }
}

TEST_F(GlowMonitorProcess, WithoutAPanelTheScreensMonitorShowsItsLevel) {
    // The panel's device refuses: its screen shows the level of its first monitor that answered.
    simmonitors::SimMonitorsScope monitors(
        {{simmonitors::kDisplay1, 0, 100, 50, 40, 0}, {simmonitors::kDisplay1, 20, 80, 50, 40, 1}});
    m_values.Write(1, 10, 1);
    m_panel.Set(kFiveLevels, 40, 40, 3, SIM_PANEL_FAIL_SUPPORTED);
    AgentStandIn agent(true, true);
    RunTool(L"BRIGHTNESS_UP");
    EXPECT_EQ(simmonitors::Level(2), 56u);
    const std::vector<BrightnessLevelNote> notes = agent.Notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].percent, 60u);  // 56 of 20..80
}

}  // namespace
