// The brightness tool's logic in this test process, against the simulated drivers. This program sees
// Wine's default Windows version (major version 6 or later).
#include <gtest/gtest.h>

#include "CcDriver.h"
#include "DisplayBrightness.h"
#include "GlowAdjust.h"
#include "GlowTestSupport.h"
#include "PlatformDriver.h"

namespace {

// Matching is on the whole text and is case-sensitive: a leading or trailing blank, a doubled word
// or a shortened one such as BRIGHTNESS_MID must all fail.
TEST(CommandWord, OnlyTheFiveWordsExactly) {
    static const struct {
        const wchar_t* text;
        bool matches;
        BrightnessAction action;
    } cases[] = {
        {L"BRIGHTNESS_UP", true, BrightnessAction::Up},
        {L"BRIGHTNESS_DOWN", true, BrightnessAction::Down},
        {L"BRIGHTNESS_MAX", true, BrightnessAction::Max},
        {L"BRIGHTNESS_MIDDLE", true, BrightnessAction::Middle},
        {L"BRIGHTNESS_OFF", true, BrightnessAction::Off},
        {L"", false, BrightnessAction::Up},
        {L"brightness_up", false, BrightnessAction::Up},
        {L"BRIGHTNESS_UP ", false, BrightnessAction::Up},
        {L" BRIGHTNESS_UP", false, BrightnessAction::Up},
        {L"BRIGHTNESS_UPBRIGHTNESS_UP", false, BrightnessAction::Up},
        {L"BRIGHTNESS_MID", false, BrightnessAction::Up},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.text << "\"");
        // 0 lies outside the action values, which start at 1024, so a parser that wrote to the
        // action before failing would be caught by the check in the else branch.
        BrightnessAction action = static_cast<BrightnessAction>(0);
        EXPECT_EQ(glow::ParseCommandWord(c.text, action), c.matches);
        if (c.matches) {
            EXPECT_EQ(action, c.action);
        } else {
            EXPECT_EQ(static_cast<int>(action), 0) << "a text that names nothing leaves the action alone";
        }
    }
    // A null text has to be answered with false without being read. Only the return value is
    // checked here.
    BrightnessAction action = BrightnessAction::Off;
    EXPECT_FALSE(glow::ParseCommandWord(nullptr, action));
}

// Only the two ends are pinned: 1028 - 1024 = 4 leaves exactly three values between them for Down,
// Max and Middle.
TEST(CommandWord, ActionsAreNumberedFrom1024) {
    EXPECT_EQ(static_cast<int>(BrightnessAction::Up), 1024);
    EXPECT_EQ(static_cast<int>(BrightnessAction::Off), 1028);
}

// gtest builds a new fixture for each test. Both drivers are simulated side by side so that a test
// can show which of the two a call reached, and that the other was left alone.
class DisplayBrightnessTest : public testing::Test {
protected:
    glowtest::PanelSim m_panel;
    glowtest::BacklightSim m_backlight;
};

// The result says whether the driver went along, not whether the level changed: at 60, the last
// entry of the list, nothing is left to send and the result is still 1. A refusal at any of the
// three requests gives 0 and leaves the level at 20.
TEST_F(DisplayBrightnessTest, ReportsWhatTheDriverDid) {
    static const struct {
        const char* what;
        std::vector<unsigned char> levels;
        unsigned char ac;
        unsigned long failMask;
        int result;
        unsigned char newAc;
    } cases[] = {
        {"a step up", {20, 40, 60}, 20, 0, 1, 40},
        {"nothing to do at the top", {20, 40, 60}, 60, 0, 1, 60},
        {"levels refused", {20, 40, 60}, 20, SIM_PANEL_FAIL_SUPPORTED, 0, 20},
        {"current setting refused", {20, 40, 60}, 20, SIM_PANEL_FAIL_QUERY, 0, 20},
        {"new setting refused", {20, 40, 60}, 20, SIM_PANEL_FAIL_SET, 0, 20},
        {"zero levels on this system", {}, 20, 0, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The backlight is present and could be stepped in every round, so zero opens proves that
        // the call kept away from it, even in the row with zero levels.
        m_backlight.Set(true, 8, 3, 1);
        m_panel.Set(c.levels, c.ac, c.ac, 3, c.failMask);
        EXPECT_EQ(glow::SetDisplayBrightness(BrightnessAction::Up), c.result);
        EXPECT_EQ(m_panel.Get().acLevel, c.newAc);
        EXPECT_EQ(m_backlight.Get().opens, 0u);
    }
}

TEST_F(DisplayBrightnessTest, ReportsTheLevelsThePanelWasLeftAt) {
    static const struct {
        const char* what;
        BrightnessAction action;
        unsigned char ac, dc, policy;
        unsigned long failMask;
        bool known;
        unsigned char leftAc, leftDc;
    } cases[] = {
        {"a step up sets both", BrightnessAction::Up, 20, 10, 1, 0, true, 40, 40},
        {"nothing to do at the top: the levels found", BrightnessAction::Up, 60, 30, 1, 0, true, 60, 30},
        {"off sends back what it found", BrightnessAction::Off, 40, 20, 2, 0, true, 40, 20},
        {"new setting refused", BrightnessAction::Up, 20, 20, 3, SIM_PANEL_FAIL_SET, false, 0, 0},
        {"levels refused", BrightnessAction::Up, 20, 20, 3, SIM_PANEL_FAIL_SUPPORTED, false, 0, 0},
        {"current setting refused", BrightnessAction::Up, 20, 20, 3, SIM_PANEL_FAIL_QUERY, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_panel.Set({20, 40, 60}, c.ac, c.dc, c.policy, c.failMask);
        glow::PanelLevel left = {true, 99, 99};
        glow::SetDisplayBrightness(c.action, &left);
        EXPECT_EQ(left.known, c.known);
        if (c.known) {
            EXPECT_EQ(left.acLevel, c.leftAc);
            EXPECT_EQ(left.dcLevel, c.leftDc);
        }
    }
    // No levels: the road of a current system has nothing to report either.
    m_backlight.Set(true, 8, 3, 1);
    m_panel.Set({}, 20, 20, 3);
    glow::PanelLevel left = {true, 99, 99};
    EXPECT_EQ(glow::SetDisplayBrightness(BrightnessAction::Up, &left), 0);
    EXPECT_FALSE(left.known);
}

// This is the precondition for the zero-level row above and for the next test: with a major
// version of 5 they would no longer describe the right behaviour.
TEST_F(DisplayBrightnessTest, ThisProgramSeesACurrentSystem) {
    EXPECT_GE(glow::GetSystemMajorVersion(), 6u);
}

TEST_F(DisplayBrightnessTest, PlatformPathIsNotForCurrentSystems) {
    // The device exists, has 8 levels and has capability bit 0 set, so the system version is the
    // only thing left that can make both calls return 0.
    m_backlight.Set(true, 8, 3, 1);
    CPSUNVK02B1 binding;
    EXPECT_EQ(binding.IsPlatformPathUsable(), 0);
    EXPECT_EQ(binding.SetPlatformBrightness(BrightnessAction::Up), 0);
    EXPECT_EQ(m_backlight.Get().opens, 0u) << "the version is checked before the driver is bound";
}

TEST(ChooseBrightness, NeverReadsPastTheList) {
    // One level only, for each action: every index the choice may use is 0.
    const BYTE level = 33;
    for (BrightnessAction action : {BrightnessAction::Up, BrightnessAction::Down, BrightnessAction::Max,
                                    BrightnessAction::Middle, BrightnessAction::Off}) {
        // Neither 90 nor 80 is in the one-entry list, so the position falls back to the first
        // entry, index 0.
        glow::DisplayBrightness brightness = {1, 90, 80};
        const bool sends = glow::ChooseDisplayBrightness(&level, 1, action, brightness);
        // With one level, Up would need index 1, Down has nothing below index 0, and Max is
        // already at the last entry, so none of them sends. Middle picks index 1 / 2 = 0, and Off
        // sends back what was read without needing the list.
        EXPECT_EQ(sends, action == BrightnessAction::Middle || action == BrightnessAction::Off);
        if (action == BrightnessAction::Middle) {
            EXPECT_EQ(brightness.acLevel, 33);
            EXPECT_EQ(brightness.dcLevel, 33);
            EXPECT_EQ(brightness.policy, glow::kDisplayPolicyBoth);
        }
    }
}

class DriverBinding : public testing::Test {
protected:
    glowtest::BacklightSim m_backlight;
};

TEST_F(DriverBinding, OpensTheFirstDeviceOfTheInterfaceClass) {
    m_backlight.Set(true, 8, 3, 1);
    CcDriver driver;
    EXPECT_FALSE(driver.IsOpen());
    ASSERT_EQ(driver.OpenDevice(), 1);
    EXPECT_TRUE(driver.IsOpen());
    DWORD count = 0;
    EXPECT_EQ(driver.Request(CPSUNVK02B1::kRequestLevelCount, 0, count), 1);
    EXPECT_EQ(count, 8u);
    // Opening again closes the device first and opens it anew.
    EXPECT_EQ(driver.OpenDevice(), 1);
    // One open is counted for each OpenDevice call, so a second call that merely kept the old
    // handle would leave this at 1.
    EXPECT_EQ(m_backlight.Get().opens, 2u);
    EXPECT_EQ(driver.CloseDevice(), 1);
    EXPECT_FALSE(driver.IsOpen());
}

TEST_F(DriverBinding, ReportsAMissingDeviceAsFileNotFound) {
    m_backlight.Set(false, 8, 3, 1);
    CcDriver driver;
    // The last error is cleared first, so the code found afterwards must come from the failed call
    // and not from something earlier.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(driver.OpenDevice(), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(driver.IsOpen());
}

TEST_F(DriverBinding, ClosingWithoutADeviceIsAnInvalidHandle) {
    CcDriver driver;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(driver.CloseDevice(), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // 77 is a marker that no driver answer here would produce. It must survive, because callers
    // may only use the output when Request returns 1.
    DWORD output = 77;
    EXPECT_EQ(driver.Request(CPSUNVK02B1::kRequestLevelCount, 0, output), 0);
    EXPECT_EQ(output, 77u) << "nothing was delivered";
}

TEST_F(DriverBinding, RefusedRequestDeliversNothing) {
    m_backlight.Set(true, 8, 3, 1, SIM_BACKLIGHT_FAIL_CURRENT);
    CcDriver driver;
    // The fail mask refuses only the request for the current level. The open has to succeed, or
    // the 0 below would come from a missing handle instead of the refusal.
    ASSERT_EQ(driver.OpenDevice(), 1);
    DWORD output = 77;
    EXPECT_EQ(driver.Request(CPSUNVK02B1::kRequestCurrentLevel, 0, output), 0);
    EXPECT_EQ(output, 77u);
}

}  // namespace
