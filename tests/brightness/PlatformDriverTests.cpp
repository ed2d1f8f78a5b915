// The binding to the platform's backlight driver in this test process, which Wine shows a system of major
// version 5 (the fixture glow_platform sets this program's Windows version), against the simulated
// backlight driver. No fallback library lies beside this program.
#include <gtest/gtest.h>

#include "DisplayBrightness.h"
#include "GlowTestSupport.h"
#include "PlatformDriver.h"

namespace {

class PlatformBinding : public testing::Test {
protected:
    glowtest::BacklightSim m_backlight;
};

TEST_F(PlatformBinding, ThisProgramSeesMajorVersion5) { EXPECT_EQ(glow::GetSystemMajorVersion(), 5u); }

TEST_F(PlatformBinding, BindsOnceAndReadsTheCapabilities) {
    m_backlight.Set(true, 8, 3, 0x5);
    CPSUNVK02B1 binding;
    EXPECT_FALSE(binding.IsBound());
    EXPECT_EQ(binding.OpenPlatformDriver(), 1);
    EXPECT_TRUE(binding.IsBound());
    EXPECT_TRUE(binding.HasOpenDevice());
    EXPECT_FALSE(binding.HasFallbackLibrary());
    EXPECT_EQ(binding.GetCapabilities(), 0x5u);
    EXPECT_EQ(binding.OpenPlatformDriver(), 1);
    const SIM_BACKLIGHT_STATE state = m_backlight.Get();
    EXPECT_EQ(state.opens, 1u) << "a bound driver is not bound again";
    EXPECT_EQ(state.capabilityRequests, 1u);
    EXPECT_EQ(state.lastCapabilityInput, 0u);
}

TEST_F(PlatformBinding, RefusedCapabilityRequestLeavesNoCapabilities) {
    m_backlight.Set(true, 8, 3, 1, SIM_BACKLIGHT_FAIL_CAPABILITIES);
    CPSUNVK02B1 binding;
    EXPECT_EQ(binding.OpenPlatformDriver(), 1);
    EXPECT_EQ(binding.GetCapabilities(), 0u);
    EXPECT_EQ(binding.IsPlatformPathUsable(), 0);
}

TEST_F(PlatformBinding, FailedBindingIsTriedAgain) {
    // Neither the device nor the fallback library: not bound, and the next call tries again.
    m_backlight.Set(false, 8, 3, 1);
    CPSUNVK02B1 binding;
    EXPECT_EQ(binding.OpenPlatformDriver(), 0);
    EXPECT_FALSE(binding.IsBound());
    EXPECT_EQ(binding.OpenPlatformDriver(), 0);
    EXPECT_EQ(binding.SetPlatformBrightness(BrightnessAction::Up), 0);
    m_backlight.Set(true, 8, 3, 1);
    EXPECT_EQ(binding.OpenPlatformDriver(), 1);
    EXPECT_TRUE(binding.HasOpenDevice());
    EXPECT_EQ(binding.SetPlatformBrightness(BrightnessAction::Up), 1);
    EXPECT_EQ(m_backlight.Get().currentLevel, 4u);
}

TEST_F(PlatformBinding, UsableOnlyWithBrightnessCapabilityAndSeveralLevels) {
    static const struct {
        const char* what;
        unsigned long count, capabilities, failMask;
        int usable;
    } cases[] = {
        {"eight levels", 8, 1, 0, 1},
        {"two levels", 2, 0x3, 0, 1},
        {"capability bit 0 clear", 8, 0x2, 0, 0},
        {"one level", 1, 1, 0, 0},
        {"no levels", 0, 1, 0, 0},
        {"level count refused", 8, 1, SIM_BACKLIGHT_FAIL_COUNT, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_backlight.Set(true, c.count, 0, c.capabilities, c.failMask);
        CPSUNVK02B1 binding;
        EXPECT_EQ(binding.IsPlatformPathUsable(), c.usable);
        EXPECT_EQ(binding.SetPlatformBrightness(BrightnessAction::Up), c.usable);
        EXPECT_EQ(m_backlight.Get().setRequests, c.usable ? 1u : 0u) << "an unusable path sends no level";
    }
}

TEST_F(PlatformBinding, StepsByTheDriversLevelNumbers) {
    static const struct {
        BrightnessAction action;
        unsigned long count, current, failMask;
        bool sends;
        unsigned long sent;
    } cases[] = {
        {BrightnessAction::Up, 8, 0, 0, true, 1},
        {BrightnessAction::Up, 8, 7, 0, true, 8},  // beyond the range: for the driver to refuse
        {BrightnessAction::Down, 8, 0, 0, false, 0},
        {BrightnessAction::Down, 8, 5, 0, true, 4},
        {BrightnessAction::Max, 8, 2, 0, true, 7},
        {BrightnessAction::Middle, 8, 2, 0, true, 4},
        {BrightnessAction::Middle, 7, 6, 0, true, 3},
        // The driver's own count, however large, is only subtracted from or halved.
        {BrightnessAction::Max, 0xFFFFFFFF, 2, 0, true, 0xFFFFFFFE},
        {BrightnessAction::Middle, 0xFFFFFFFF, 2, 0, true, 0x7FFFFFFF},
        {BrightnessAction::Off, 8, 2, 0, false, 0},
        // A current level that cannot be read counts as 0.
        {BrightnessAction::Up, 8, 5, SIM_BACKLIGHT_FAIL_CURRENT, true, 1},
        {BrightnessAction::Down, 8, 5, SIM_BACKLIGHT_FAIL_CURRENT, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << static_cast<int>(c.action) << ", " << c.count
                                        << " levels at " << c.current << ", fail mask " << c.failMask);
        m_backlight.Set(true, c.count, c.current, 1, c.failMask);
        CPSUNVK02B1 binding;
        EXPECT_EQ(binding.SetPlatformBrightness(c.action), 1);
        const SIM_BACKLIGHT_STATE state = m_backlight.Get();
        EXPECT_EQ(state.setRequests, c.sends ? 1u : 0u);
        if (c.sends) {
            EXPECT_EQ(state.lastSetLevel, c.sent);
        }
        EXPECT_EQ(state.badLengthRequests, 0u);
    }
}

TEST_F(PlatformBinding, DisplayDriverWithoutLevelsHandsOverToTheBacklight) {
    glowtest::PanelSim panel;
    panel.Set({}, 40, 40, 3);
    m_backlight.Set(true, 8, 3, 1);
    EXPECT_EQ(glow::SetDisplayBrightness(BrightnessAction::Down), 1);
    EXPECT_EQ(m_backlight.Get().currentLevel, 2u);
    // Without a usable backlight the display road still reports its work as done.
    m_backlight.Set(true, 1, 0, 1);
    EXPECT_EQ(glow::SetDisplayBrightness(BrightnessAction::Up), 1);
    EXPECT_EQ(m_backlight.Get().setRequests, 0u);
}

}  // namespace
