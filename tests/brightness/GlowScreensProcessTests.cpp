// GlowAdjust.exe on two screens (the harness's two-screen state): BrightnessScreens 1 steps the monitors
// of both, 2 only those of the screen that holds the pointer, and the panel only when that is its screen.
// Wine reports no internal display path, so the primary screen (DISPLAY1) is the panel's.
#include <gtest/gtest.h>

#include <algorithm>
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
using simmonitors::kDisplay1;
using simmonitors::kDisplay2;

namespace {

const std::vector<unsigned char> kFiveLevels = {20, 40, 60, 80, 100};

TEST(GlowScreensProcess, TheSettingAndThePointerChooseTheScreens) {
    struct Note {
        DWORD percent;
        LONG x, y;
    };
    static const struct {
        const char* what;
        DWORD screens;
        POINT pointer;
        unsigned char panel;
        DWORD first, third, fourth;  // monitor 1 on DISPLAY1, monitors 3 and 4 on DISPLAY2
        std::vector<Note> notes;     // in the order of their x
    } cases[] = {
        {"the panel alone", 0, {1500, 300}, 60, 30, 70, 50, {{60, 640, 512}}},
        {"every screen", 1, {1500, 300}, 60, 40, 80, 56, {{60, 640, 512}, {80, 1792, 384}}},
        {"the pointer on the second screen", 2, {1500, 300}, 40, 30, 80, 56, {{80, 1792, 384}}},
        {"the pointer on the panel's screen", 2, {200, 900}, 60, 40, 70, 50, {{60, 640, 512}}},
    };
    PanelSim panel;
    ToolFolder folder;
    BrightnessValues values;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Monitor 2, the first on DISPLAY2, refuses DDC/CI: that screen shows monitor 3's level.
        simmonitors::SimMonitorsScope monitors({{kDisplay1, 0, 100, 30, 40, 1},
                                                {kDisplay2, 0, 100, 50, 40, 0},
                                                {kDisplay2, 0, 100, 70, 40, 1},
                                                {kDisplay2, 20, 80, 50, 40, 1}});
        values.Write(c.screens, 10, 1);
        panel.Set(kFiveLevels, 40, 40, 3);
        ASSERT_TRUE(testsupport::MovePointerTo(c.pointer.x, c.pointer.y)) << "the cursor did not come there";
        AgentStandIn agent(true, true);
        const testsupport::ProgramRun run = testsupport::RunProgram(folder.Tool(), L"BRIGHTNESS_UP", 20000);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);

        const SIM_PANEL_STATE state = panel.Get();
        EXPECT_EQ(state.acLevel, c.panel);
        if (c.panel == 40) {
            EXPECT_EQ(state.supportedRequests, 0u) << "the panel is not even asked";
        }
        EXPECT_EQ(simmonitors::Level(1), c.first);
        EXPECT_EQ(simmonitors::Sets(1), c.first != 30 ? 1u : 0u);
        EXPECT_EQ(simmonitors::Sets(2), 0u);
        EXPECT_EQ(simmonitors::Level(3), c.third);
        EXPECT_EQ(simmonitors::Sets(3), c.third != 70 ? 1u : 0u);
        EXPECT_EQ(simmonitors::Level(4), c.fourth);
        EXPECT_EQ(simmonitors::Sets(4), c.fourth != 50 ? 1u : 0u);

        std::vector<BrightnessLevelNote> notes = agent.Notes();
        std::sort(notes.begin(), notes.end(),
                  [](const BrightnessLevelNote& a, const BrightnessLevelNote& b) { return a.point.x < b.point.x; });
        ASSERT_EQ(notes.size(), c.notes.size());
        for (size_t i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "note " << i);
            EXPECT_EQ(notes[i].percent, c.notes[i].percent);
            EXPECT_EQ(notes[i].point.x, c.notes[i].x);
            EXPECT_EQ(notes[i].point.y, c.notes[i].y);
        }
    }
    testsupport::MovePointerTo(640, 512);
}

}  // namespace
