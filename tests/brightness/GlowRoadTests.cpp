// The whole road of a brightness button: KeyPulse.exe 1000 or 1001 starts GlowAdjust.exe beside it
// through the shell, which steps the simulated panel.
#include <gtest/gtest.h>

#include <string>

#include "GlowTestSupport.h"

namespace {

TEST(BrightnessRoad, KeyPulseCodesStepThePanel) {
    glowtest::PanelSim panel;
    glowtest::ToolFolder folder;
    folder.Add(testsupport::SuiteBinPath(L"KeyPulse.exe"), L"KeyPulse.exe");
    static const struct {
        const wchar_t* code;
        unsigned char before, after;
    } cases[] = {
        {L"1000", 40, 60},
        {L"1001", 60, 40},
        {L"1000", 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "KeyPulse " << c.code << " at " << int(c.before));
        panel.Set({20, 40, 60, 80, 100}, c.before, c.before, 3);
        const testsupport::ProgramRun run = testsupport::RunProgram(folder.File(L"KeyPulse.exe"), c.code);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.processesStarted, 2u) << "KeyPulse and GlowAdjust";
        const SIM_PANEL_STATE state = panel.Get();
        EXPECT_EQ(state.supportedRequests, 1u);
        EXPECT_EQ(state.acLevel, c.after);
        EXPECT_EQ(state.dcLevel, c.after);
    }
}

}  // namespace
