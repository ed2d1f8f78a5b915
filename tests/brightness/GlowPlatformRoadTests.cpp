// GlowAdjust.exe on a system of major version 5 (Wine's per-program Windows version) whose display
// driver knows no brightness levels: the action goes to the platform's backlight driver, found through
// its device interface, or binds the fallback library when there is no such device.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlowTestSupport.h"

using glowtest::WatchedRun;

namespace {

// The tool runs as a separate process, so these tests judge it by what the simulated drivers
// recorded: which requests arrived, how many, and what level was left behind.
class PlatformRoad : public testing::Test {
protected:
    // The version is set for the program name GlowAdjust.exe, so it reaches the tool that RunTool
    // starts and does not depend on what this test process sees.
    PlatformRoad() : m_version(L"GlowAdjust.exe", L"winxp64") {}

    // An empty level list makes the display driver answer with zero levels, which on major version
    // 5 sends the action to the backlight. Tests that need the display road call Set again with
    // their own levels.
    void SetUp() override { m_panel.Set({}, 40, 40, 3); }

    // Exit code 0 and no message box are expected on every run here, including those where a
    // driver refuses or a library is missing, so a failure can only be seen in the simulators'
    // state or the library's log.
    WatchedRun RunTool(const std::wstring& arguments, const std::wstring& currentDirectory = std::wstring()) {
        WatchedRun run = glowtest::RunWatchingBoxes(m_folder.Tool(), arguments, currentDirectory);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(run.boxes.empty());
        return run;
    }

    glowtest::ProgramWindowsVersion m_version;
    glowtest::PanelSim m_panel;
    glowtest::BacklightSim m_backlight;
    glowtest::ToolFolder m_folder;
};

// Levels run from 0 to count - 1. Up sends current + 1, Down sends current - 1 but nothing at 0,
// Max sends 8 - 1 = 7, and Middle sends count / 2, so 5 levels give 2. Off sends nothing here,
// while on the display road it sends back what it read.
TEST_F(PlatformRoad, StepsTheBacklightByItsOwnLevels) {
    static const struct {
        const wchar_t* word;
        unsigned long count, current;
        bool sends;
        unsigned long sent;
    } cases[] = {
        {L"BRIGHTNESS_UP", 8, 3, true, 4},
        {L"BRIGHTNESS_UP", 8, 0, true, 1},
        {L"BRIGHTNESS_DOWN", 8, 3, true, 2},
        {L"BRIGHTNESS_DOWN", 8, 0, false, 0},
        {L"BRIGHTNESS_MAX", 8, 3, true, 7},
        {L"BRIGHTNESS_MIDDLE", 8, 0, true, 4},
        {L"BRIGHTNESS_MIDDLE", 5, 4, true, 2},
        {L"BRIGHTNESS_OFF", 8, 3, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << ", " << c.count << " levels at " << c.current);
        // Each round expects exactly one open and one capability request, so Set must also start
        // the counts afresh.
        m_backlight.Set(true, c.count, c.current, 1);
        RunTool(c.word);
        const SIM_BACKLIGHT_STATE state = m_backlight.Get();
        EXPECT_EQ(state.opens, 1u);
        EXPECT_EQ(state.capabilityRequests, 1u);
        EXPECT_EQ(state.lastCapabilityInput, 0u) << "the first capability request carries 0";
        EXPECT_EQ(state.badLengthRequests, 0u) << "every request carries 4 bytes each way";
        EXPECT_EQ(state.setRequests, c.sends ? 1u : 0u);
        EXPECT_EQ(state.currentLevel, c.sends ? c.sent : c.current);
        // The panel is not set again between rounds, so this covers all rounds run so far.
        EXPECT_EQ(m_panel.Get().setRequests, 0u);
    }
}

TEST_F(PlatformRoad, UpAtTheTopIsLeftToTheDriver) {
    // No upper check in the tool: it asks for level 8 of 8, and the driver refuses.
    m_backlight.Set(true, 8, 7, 1);
    // The tool computes 7 + 1 = 8, although the highest valid level is 7. The simulator records
    // the refused value in lastSetLevel and keeps its current level.
    RunTool(L"BRIGHTNESS_UP");
    const SIM_BACKLIGHT_STATE state = m_backlight.Get();
    EXPECT_EQ(state.setRequests, 1u);
    EXPECT_EQ(state.lastSetLevel, 8u);
    EXPECT_EQ(state.currentLevel, 7u);
}

// Capabilities and level count are checked before the current level is asked for, so any failed
// check ends the run with currentRequests still at 0. The value 0x6 is binary 110: other bits are
// set, but bit 0 is what counts.
TEST_F(PlatformRoad, UnusableBacklightIsNotStepped) {
    static const struct {
        const char* what;
        unsigned long count, capabilities, failMask;
    } cases[] = {
        {"capability bit 0 clear", 8, 0x6, 0},
        {"capability request refused", 8, 1, SIM_BACKLIGHT_FAIL_CAPABILITIES},
        {"one level", 1, 1, 0},
        {"no levels", 0, 1, 0},
        {"level count refused", 8, 1, SIM_BACKLIGHT_FAIL_COUNT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The current level is 0, where Up would otherwise send 1. With no upper check in the
        // stepping itself, the count check is what stops the row with one level.
        m_backlight.Set(true, c.count, 0, c.capabilities, c.failMask);
        RunTool(L"BRIGHTNESS_UP");
        const SIM_BACKLIGHT_STATE state = m_backlight.Get();
        EXPECT_EQ(state.opens, 1u);
        EXPECT_EQ(state.currentRequests, 0u);
        EXPECT_EQ(state.setRequests, 0u);
    }
}

TEST_F(PlatformRoad, LevelsOnTheDisplayDriverKeepTheDisplayRoad) {
    m_backlight.Set(true, 8, 3, 1);
    // This replaces the empty list from SetUp. A list with entries is enough to stay on the
    // display road, even on major version 5: 20 is at index 0, so Up sends 40.
    m_panel.Set({20, 40, 60}, 20, 20, 3);
    RunTool(L"BRIGHTNESS_UP");
    EXPECT_EQ(m_panel.Get().acLevel, 40);
    EXPECT_EQ(m_backlight.Get().opens, 0u);
}

TEST_F(PlatformRoad, RefusedLevelQueryIsNotThePlatformRoad) {
    // Only an answer with zero levels leads to the backlight, not a refused request.
    m_backlight.Set(true, 8, 3, 1);
    // The list is as empty as in SetUp and only the fail mask differs, so the refusal alone must
    // keep the backlight closed.
    m_panel.Set({}, 40, 40, 3, SIM_PANEL_FAIL_SUPPORTED);
    RunTool(L"BRIGHTNESS_UP");
    EXPECT_EQ(m_backlight.Get().opens, 0u);
}

// Both words leave the same three log lines, so the action itself is not passed on to the library:
// binding it does not change the brightness.
TEST_F(PlatformRoad, WithoutTheDeviceTheFallbackLibraryIsBoundAndUnhookedAtExit) {
    m_backlight.Set(false, 8, 3, 1);
    const std::wstring fallback = m_folder.File(L"VNvk02b1.dll");
    m_folder.Add(glowtest::SimPath(L"backlight-fallback\\VNvk02b1.dll"), L"VNvk02b1.dll");
    for (const wchar_t* word : {L"BRIGHTNESS_UP", L"BRIGHTNESS_MAX"}) {
        SCOPED_TRACE(testing::Message() << word);
        // The log of the round before is removed, so the comparison below sees only the lines of
        // this run.
        DeleteFileW((fallback + L".log").c_str());
        RunTool(word);
        // Loaded, never hooked, unhooked once as the process ends, then released.
        EXPECT_EQ(glowtest::ReadLogLines(fallback + L".log"), (std::vector<std::string>{"load", "UnHook", "unload"}));
        const SIM_BACKLIGHT_STATE state = m_backlight.Get();
        EXPECT_EQ(state.setRequests, 0u);
    }
}

// The tool's folder holds no fallback library here. The failed load has to stay silent, which
// RunTool checks through the exit code and the absence of boxes.
TEST_F(PlatformRoad, WithNeitherDeviceNorFallbackNothingHappens) {
    m_backlight.Set(false, 8, 3, 1);
    RunTool(L"BRIGHTNESS_UP");
    EXPECT_EQ(m_backlight.Get().currentLevel, 3u);
}

TEST_F(PlatformRoad, FallbackLibraryIsNotTakenFromTheCurrentDirectory) {
    m_backlight.Set(false, 8, 3, 1);
    testsupport::TempDir elsewhere;
    // The only copy lies in the directory the tool is started in, not beside the tool. The library
    // logs its own loading next to itself, so a missing log shows that this copy was not loaded.
    const std::wstring planted = elsewhere.File(L"VNvk02b1.dll");
    testsupport::CopyFileOrFail(glowtest::SimPath(L"backlight-fallback\\VNvk02b1.dll"), planted);
    RunTool(L"BRIGHTNESS_UP", elsewhere.Path());
    EXPECT_FALSE(testsupport::FileExists(planted + L".log")) << "the library in the current directory was loaded";
}

}  // namespace
