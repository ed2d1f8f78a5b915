// GlowAdjust.exe as its own process, unmodified, against the simulated panel and backlight drivers: the
// tool reaches them only through its real CreateFileW and DeviceIoControl calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlowAdjust.h"
#include "GlowTestSupport.h"

using glowtest::PanelSim;
using glowtest::ToolFolder;
using glowtest::WatchedRun;

namespace {

const std::vector<unsigned char> kFiveLevels = {20, 40, 60, 80, 100};

class GlowAdjustProcess : public testing::Test {
protected:
    WatchedRun RunTool(const std::wstring& arguments, const std::wstring& currentDirectory = std::wstring()) {
        WatchedRun run = glowtest::RunWatchingBoxes(m_folder.Tool(), arguments, currentDirectory);
        EXPECT_TRUE(run.finished) << "the tool did not end";
        return run;
    }

    // The tool ran, ended with `exitCode` and asked the panel nothing at all.
    void ExpectUntouched(const std::wstring& arguments, DWORD exitCode = 0) {
        SCOPED_TRACE(testing::Message() << "arguments of " << arguments.size() << " characters");
        m_panel.Set(kFiveLevels, 40, 40, 3);
        const WatchedRun run = RunTool(arguments);
        EXPECT_EQ(run.exitCode, exitCode);
        EXPECT_TRUE(run.boxes.empty());
        const SIM_PANEL_STATE state = m_panel.Get();
        EXPECT_EQ(state.supportedRequests, 0u);
        EXPECT_EQ(state.setRequests, 0u);
        EXPECT_EQ(state.acLevel, 40);
    }

    PanelSim m_panel;
    ToolFolder m_folder;
};

TEST_F(GlowAdjustProcess, StepsThePanelThroughTheSupportedLevels) {
    static const struct {
        const wchar_t* word;
        std::vector<unsigned char> levels;
        unsigned char ac, dc, policy;
        bool sends;
        unsigned char newAc, newDc, newPolicy;
    } cases[] = {
        {L"BRIGHTNESS_UP", kFiveLevels, 40, 40, 3, true, 60, 60, 3},
        {L"BRIGHTNESS_DOWN", kFiveLevels, 40, 40, 3, false, 40, 40, 3},  // index 1 is as low as down goes
        {L"BRIGHTNESS_MAX", kFiveLevels, 40, 40, 3, true, 100, 100, 3},
        {L"BRIGHTNESS_MIDDLE", kFiveLevels, 40, 40, 3, true, 60, 60, 3},
        {L"BRIGHTNESS_DOWN", kFiveLevels, 60, 60, 3, true, 40, 40, 3},
        {L"BRIGHTNESS_DOWN", kFiveLevels, 20, 20, 3, false, 20, 20, 3},
        {L"BRIGHTNESS_UP", kFiveLevels, 100, 100, 3, false, 100, 100, 3},  // at the top
        {L"BRIGHTNESS_MAX", kFiveLevels, 100, 100, 3, false, 100, 100, 3},
        // 50 is not in the list: the position is the first entry.
        {L"BRIGHTNESS_UP", kFiveLevels, 50, 50, 3, true, 40, 40, 3},
        {L"BRIGHTNESS_DOWN", kFiveLevels, 50, 50, 3, false, 50, 50, 3},
        {L"BRIGHTNESS_MAX", kFiveLevels, 50, 50, 3, true, 100, 100, 3},
        // Mains and battery both get the new level, for both policies; the battery level plays no part.
        {L"BRIGHTNESS_UP", kFiveLevels, 40, 20, 1, true, 60, 60, 3},
        {L"BRIGHTNESS_UP", kFiveLevels, 40, 100, 2, true, 60, 60, 3},
        // Off sends back what it read.
        {L"BRIGHTNESS_OFF", kFiveLevels, 40, 20, 1, true, 40, 20, 1},
        {L"BRIGHTNESS_OFF", kFiveLevels, 55, 7, 2, true, 55, 7, 2},
        // Middle is entry count / 2.
        {L"BRIGHTNESS_MIDDLE", {10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 10, 10, 3, true, 60, 60, 3},
        {L"BRIGHTNESS_MIDDLE", {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 100, 100, 3, true, 50, 50, 3},
        // One level: only middle has something to send.
        {L"BRIGHTNESS_MIDDLE", {70}, 70, 30, 1, true, 70, 70, 3},
        {L"BRIGHTNESS_UP", {70}, 70, 70, 3, false, 70, 70, 3},
        {L"BRIGHTNESS_DOWN", {70}, 70, 70, 3, false, 70, 70, 3},
        {L"BRIGHTNESS_MAX", {70}, 70, 70, 3, false, 70, 70, 3},
        // The driver's order counts, not the values.
        {L"BRIGHTNESS_UP", {100, 50, 0}, 100, 100, 3, true, 50, 50, 3},
        // The first matching entry gives the position.
        {L"BRIGHTNESS_UP", {10, 30, 30, 90}, 30, 30, 3, true, 30, 30, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << ", " << c.levels.size() << " levels, mains " << int(c.ac)
                                        << ", battery " << int(c.dc) << ", policy " << int(c.policy));
        m_panel.Set(c.levels, c.ac, c.dc, c.policy);
        const WatchedRun run = RunTool(c.word);
        EXPECT_EQ(run.exitCode, 0u);
        const SIM_PANEL_STATE state = m_panel.Get();
        EXPECT_EQ(state.supportedRequests, 1u);
        EXPECT_EQ(state.queryRequests, 1u);
        EXPECT_EQ(state.setRequests, c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(state.lastSetLength, 3u) << "DISPLAY_BRIGHTNESS is three bytes";
        }
        EXPECT_EQ(state.acLevel, c.newAc);
        EXPECT_EQ(state.dcLevel, c.newDc);
        EXPECT_EQ(state.policy, c.newPolicy);
    }
}

TEST_F(GlowAdjustProcess, UsesAllOfAFullLevelTable) {
    // 256 levels, as many as the answer can carry; the panel is at the one before the last, whose value
    // appears nowhere else in the list.
    std::vector<unsigned char> levels(256);
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i] = static_cast<unsigned char>(i % 90);
    }
    levels[254] = 95;
    levels[255] = 100;
    m_panel.Set(levels, 95, 95, 3);
    EXPECT_EQ(RunTool(L"BRIGHTNESS_UP").exitCode, 0u);
    EXPECT_EQ(m_panel.Get().acLevel, 100);
}

TEST_F(GlowAdjustProcess, OnlyAnExactCommandWordActs) {
    static const wchar_t* const notCommandWords[] = {
        L"brightness_up",
        L"Brightness_Up",
        L"BRIGHTNESS_UP ",
        L"BRIGHTNESS_UP BRIGHTNESS_UP",
        L"BRIGHTNESS_UPX",
        L"BRIGHTNESS",
        L"\"BRIGHTNESS_UP\"",
        L"BRIGHTNESS_UP\tBRIGHTNESS_DOWN",
        L"1000",
    };
    for (const wchar_t* arguments : notCommandWords) {
        SCOPED_TRACE(testing::Message() << "arguments \"" << arguments << "\"");
        ExpectUntouched(arguments);
    }
}

TEST_F(GlowAdjustProcess, EmptyCommandLineExitsMinusOne) {
    ExpectUntouched(L"", static_cast<DWORD>(-1));
}

TEST_F(GlowAdjustProcess, HostileCommandLinesChangeNothing) {
    const std::wstring cases[] = {
        std::wstring(4000, L'A'),
        L"BRIGHTNESS_UP" + std::wstring(4000, L'x'),
        // Cut to its first 259 characters, this is still no command word.
        L"BRIGHTNESS_UP" + std::wstring(300, L' '),
        L"BRIGHTNESS_UP\u00A0",
        L"BRIGHTNESS_UP\u200B",
        L"BRIGHTNESS_\u00DCP",
        L"\uFF22\uFF32\uFF29\uFF27\uFF28\uFF34\uFF2E\uFF25\uFF33\uFF33\uFF3F\uFF35\uFF30",  // full-width letters
        L"\U0001F506\U0001F506",                                                      // outside the BMP
        L"%s%n%x%s%n",
    };
    for (const std::wstring& arguments : cases) {
        ExpectUntouched(arguments);
    }
}

TEST_F(GlowAdjustProcess, ASecondInstanceIsDropped) {
    // This test holds the tool's mutex, as an instance still at work would.
    HANDLE running = CreateMutexW(nullptr, FALSE, glow::kMutexName);
    ASSERT_NE(running, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a GlowAdjust from elsewhere is running";
    ExpectUntouched(L"BRIGHTNESS_UP");
    ExpectUntouched(L"");  // dropped before the command line is looked at
    CloseHandle(running);

    m_panel.Set(kFiveLevels, 40, 40, 3);
    EXPECT_EQ(RunTool(L"BRIGHTNESS_UP").exitCode, 0u);
    EXPECT_EQ(m_panel.Get().acLevel, 60) << "once the first instance has ended, the next start acts";
}

TEST_F(GlowAdjustProcess, RefusedRequestsEndQuietly) {
    static const struct {
        unsigned long failMask;
        unsigned long queries, sets;
    } cases[] = {
        {SIM_PANEL_FAIL_SUPPORTED, 0, 0},
        {SIM_PANEL_FAIL_QUERY, 1, 0},
        {SIM_PANEL_FAIL_SET, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fail mask " << c.failMask);
        m_panel.Set(kFiveLevels, 40, 40, 3, c.failMask);
        const WatchedRun run = RunTool(L"BRIGHTNESS_UP");
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(run.boxes.empty()) << "the normal mode never shows a message";
        const SIM_PANEL_STATE state = m_panel.Get();
        EXPECT_EQ(state.queryRequests, c.queries);
        EXPECT_EQ(state.setRequests, c.sets);
        EXPECT_EQ(state.acLevel, 40);
    }
}

TEST_F(GlowAdjustProcess, MoreLevelsThanFitChangeNothing) {
    std::vector<unsigned char> levels(300);
    for (size_t i = 0; i < levels.size(); ++i) {
        levels[i] = static_cast<unsigned char>(i % 101);
    }
    m_panel.Set(levels, 40, 40, 3);
    EXPECT_EQ(RunTool(L"BRIGHTNESS_UP").exitCode, 0u);
    const SIM_PANEL_STATE state = m_panel.Get();
    EXPECT_EQ(state.supportedRequests, 1u);
    EXPECT_EQ(state.setRequests, 0u);
    EXPECT_EQ(state.acLevel, 40);
}

TEST_F(GlowAdjustProcess, ZeroLevelsOnACurrentSystemLeaveThePanelAlone) {
    glowtest::BacklightSim backlight;
    backlight.Set(true, 8, 3, 1);
    m_panel.Set({}, 40, 40, 3);
    EXPECT_EQ(RunTool(L"BRIGHTNESS_UP").exitCode, 0u);
    const SIM_PANEL_STATE panel = m_panel.Get();
    EXPECT_EQ(panel.supportedRequests, 1u);
    EXPECT_EQ(panel.queryRequests, 0u);
    EXPECT_EQ(panel.setRequests, 0u);
    EXPECT_EQ(backlight.Get().opens, 0u) << "the platform path is for major version 5 only";
}

TEST_F(GlowAdjustProcess, NoaFlagOtherThanExactlyOneIsTheNormalMode) {
    static const wchar_t* const flags[] = {
        L"NOA_FLAG=\"1 \"\r\n",
        L"NOA_FLAG=01\r\n",
        L"NOA_FLAG=0\r\n",
        L"NOA_FLAG=\r\n",
        L"",
        L"NOA_FLAG=11\r\n",
    };
    for (const wchar_t* flag : flags) {
        SCOPED_TRACE(testing::Message() << "language file line \"" << flag << "\"");
        m_folder.WriteLanguageFile(flag);
        m_panel.Set(kFiveLevels, 40, 40, 3);
        const WatchedRun run = RunTool(L"BRIGHTNESS_UP");
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(m_panel.Get().acLevel, 60);
    }
}

TEST_F(GlowAdjustProcess, OversizedLanguageValuesAreCut) {
    // A flag of 300 characters is read as its first 259: not "1", so the normal mode runs.
    m_folder.WriteLanguageFile(L"NOA_FLAG=1" + std::wstring(299, L'1') + L"\r\n");
    m_panel.Set(kFiveLevels, 40, 40, 3);
    EXPECT_EQ(RunTool(L"BRIGHTNESS_UP").exitCode, 0u);
    EXPECT_EQ(m_panel.Get().acLevel, 60);
}

}  // namespace
