// The brightness settings as every program reads them, the level message's numbers and a monitor's
// level in percent of its range.
#include <gtest/gtest.h>

#include "BrightnessLevel.h"
#include "BrightnessSettings.h"
#include "CcHandles.h"
#include "TestSupport.h"

namespace {

// A registry value as it is put into the key. Type, number and length are set independently, so a
// case can spoil one of them and leave the others acceptable.
struct StoredForm {
    const char* what;
    DWORD type;  // REG_NONE: the value is missing
    DWORD number;
    int bytes;   // of `number` stored (4 but for the odd sizes)
};

// Each value's stored forms and what it reads as; the other two values are missing throughout.
struct SettingCase {
    // The test picks the label of its trace by comparing this pointer with the constants, so the
    // table must use the constants themselves and not a copy of their text.
    const wchar_t* name;
    StoredForm stored;
    BrightnessSettings expected;
};

// Each case compares the complete settings, so a case for one value also proves that the other two
// keep their defaults. The helpers below change one field and spell out the defaults of the rest,
// so a changed default must be followed here.
constexpr BrightnessSettings kDefaults{};
constexpr BrightnessSettings With(BrightnessScreens screens) { return {screens, kDefaultBrightnessStep, true}; }
constexpr BrightnessSettings WithStep(DWORD step) { return {BrightnessScreens::Panel, step, true}; }
constexpr BrightnessSettings WithShow(bool show) { return {BrightnessScreens::Panel, kDefaultBrightnessStep, show}; }

// An unacceptable value gives the default and is not moved to the nearest limit: a step of 51 does
// not become 50. The numbers above 16 bits have low halves that would be accepted alone, as
// 0x10001 has 1 and 0x10000 has 0, so a reader that cuts the value short fails. The cases with a
// wrong type or length hold acceptable numbers, so only the type or the length can refuse them.
const SettingCase kSettingCases[] = {
    {kBrightnessScreensValue, {"missing", REG_NONE, 0, 0}, kDefaults},
    {kBrightnessScreensValue, {"0", REG_DWORD, 0, 4}, With(BrightnessScreens::Panel)},
    {kBrightnessScreensValue, {"1", REG_DWORD, 1, 4}, With(BrightnessScreens::PanelAndMonitors)},
    {kBrightnessScreensValue, {"2", REG_DWORD, 2, 4}, With(BrightnessScreens::PointerScreen)},
    {kBrightnessScreensValue, {"3", REG_DWORD, 3, 4}, kDefaults},
    {kBrightnessScreensValue, {"0x10001, whole 32 bits", REG_DWORD, 0x10001, 4}, kDefaults},
    {kBrightnessScreensValue, {"0xffffffff", REG_DWORD, 0xffffffffu, 4}, kDefaults},
    {kBrightnessScreensValue, {"REG_BINARY 1", REG_BINARY, 1, 4}, kDefaults},
    {kBrightnessScreensValue, {"REG_DWORD of 2 bytes", REG_DWORD, 1, 2}, kDefaults},
    {kBrightnessStepValue, {"missing", REG_NONE, 0, 0}, kDefaults},
    {kBrightnessStepValue, {"1", REG_DWORD, 1, 4}, WithStep(1)},
    {kBrightnessStepValue, {"25", REG_DWORD, 25, 4}, WithStep(25)},
    {kBrightnessStepValue, {"50", REG_DWORD, 50, 4}, WithStep(50)},
    {kBrightnessStepValue, {"0", REG_DWORD, 0, 4}, kDefaults},
    {kBrightnessStepValue, {"51", REG_DWORD, 51, 4}, kDefaults},
    {kBrightnessStepValue, {"0x10005", REG_DWORD, 0x10005, 4}, kDefaults},
    {kBrightnessStepValue, {"REG_SZ", REG_SZ, 20, 4}, kDefaults},
    {kShowBrightnessLevelValue, {"missing", REG_NONE, 0, 0}, kDefaults},
    {kShowBrightnessLevelValue, {"0", REG_DWORD, 0, 4}, WithShow(false)},
    {kShowBrightnessLevelValue, {"1", REG_DWORD, 1, 4}, WithShow(true)},
    {kShowBrightnessLevelValue, {"2", REG_DWORD, 2, 4}, kDefaults},
    {kShowBrightnessLevelValue, {"0x10000", REG_DWORD, 0x10000, 4}, kDefaults},
    {kShowBrightnessLevelValue, {"REG_QWORD 0", REG_QWORD, 0, 4}, kDefaults},
};

TEST(BrightnessSettings, EachStoredFormReadsAsItsValueOrTheDefault) {
    for (const SettingCase& c : kSettingCases) {
        SCOPED_TRACE(testing::Message() << (c.name == kBrightnessScreensValue ? "screens " : c.name == kBrightnessStepValue ? "step " : "show ") << c.stored.what);
        // Each case has a key object of its own, so a value stored for one case cannot answer for
        // another.
        testsupport::TestRegistryKey key;
        if (c.stored.type != REG_NONE) {
            // The zeroed 8 bytes give a REG_QWORD a defined upper half. Its length is set to 8
            // below, whatever the table says, so it is well formed and only its type is wrong.
            unsigned char data[8] = {};
            memcpy(data, &c.stored.number, sizeof c.stored.number);
            const DWORD bytes = c.stored.type == REG_QWORD ? 8u : static_cast<DWORD>(c.stored.bytes);
            key.SetRaw(c.name, c.stored.type, data, bytes);
        }
        HKEY raw = nullptr;
        // This creates the key if it is not there, which suits the "missing" cases, where nothing
        // has been stored. The handle has the right to query values and no other, so the settings
        // must be readable with that alone.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.SubKey().c_str(), 0, nullptr, 0, KEY_QUERY_VALUE, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
        CcRegKey open(raw);
        const BrightnessSettings read = ReadBrightnessSettings(open.Get());
        EXPECT_EQ(read.screens, c.expected.screens);
        EXPECT_EQ(read.stepPercent, c.expected.stepPercent);
        EXPECT_EQ(read.showLevel, c.expected.showLevel);
    }
}

TEST(BrightnessSettings, AllThreeTogetherAndNoKeyAtAll) {
    testsupport::TestRegistryKey key;
    // The three numbers differ, and 7 is acceptable only as a step, so a value read under another
    // one's name shows.
    key.SetDword(kBrightnessScreensValue, 2);
    key.SetDword(kBrightnessStepValue, 7);
    key.SetDword(kShowBrightnessLevelValue, 0);
    HKEY raw = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.SubKey().c_str(), 0, nullptr, 0, KEY_QUERY_VALUE, nullptr, &raw, nullptr),
                  ERROR_SUCCESS);
    CcRegKey open(raw);
    const BrightnessSettings read = ReadBrightnessSettings(open.Get());
    EXPECT_EQ(read.screens, BrightnessScreens::PointerScreen);
    EXPECT_EQ(read.stepPercent, 7u);
    EXPECT_FALSE(read.showLevel);

    // A null key stands for settings that were never stored. The result is the defaults and not an
    // error, so a caller needs no separate path when the key cannot be opened.
    const BrightnessSettings none = ReadBrightnessSettings(nullptr);
    EXPECT_EQ(none.screens, BrightnessScreens::Panel);
    EXPECT_EQ(none.stepPercent, kDefaultBrightnessStep);
    EXPECT_TRUE(none.showLevel);
}

TEST(BrightnessSettings, AReaderThatFindsNothingGivesTheDefaults) {
    int asked = 0;
    const BrightnessSettings read = BrightnessSettingsFrom([&asked](const wchar_t*, DWORD& value) {
        ++asked;
        value = 1;  // left in `value` by a failed read: must not be taken
        return false;
    });
    // All three values are asked for: one failed read does not stop the others. The 1 left behind
    // would be a valid screens value, PanelAndMonitors, and so would show in the check below.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(read.screens, BrightnessScreens::Panel);
    EXPECT_EQ(read.stepPercent, kDefaultBrightnessStep);
    EXPECT_TRUE(read.showLevel);
}

TEST(BrightnessLevelMessage, ThePointAndTheLevelGoThroughItsNumbers) {
    struct Case {
        DWORD percent;
        POINT point;
    };
    // Screens to the left of or above the primary one have negative coordinates, so the sign must
    // survive the packing. In a 16-bit half -1280 is 0xFB00, which would come back as 64256 if it
    // were not sign-extended. The last case uses both ends of the signed 16-bit range.
    const Case cases[] = {{0, {0, 0}}, {100, {640, 512}}, {37, {-1280, 300}}, {55, {3000, -768}}, {1, {-32768, 32767}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.percent << " at " << c.point.x << "," << c.point.y);
        BrightnessLevelNote sent;
        sent.percent = c.percent;
        sent.point = c.point;
        BrightnessLevelNote read;
        ASSERT_TRUE(ReadBrightnessLevelNote(BrightnessLevelWParam(sent), BrightnessLevelLParam(sent), read));
        EXPECT_EQ(read.percent, c.percent);
        EXPECT_EQ(read.point.x, c.point.x);
        EXPECT_EQ(read.point.y, c.point.y);
    }
}

TEST(BrightnessLevelMessage, ALevelAbove100IsRefused) {
    // 101 is the first number beyond the range. 0x10000 would pass as 0 if only the low word were
    // looked at, and the value with all bits set would pass as -1 in a signed comparison.
    for (const WPARAM level : {WPARAM{101}, WPARAM{255}, WPARAM{0x10000}, ~WPARAM{0}}) {
        BrightnessLevelNote note;
        note.percent = 42;
        EXPECT_FALSE(ReadBrightnessLevelNote(level, MAKELPARAM(10, 10), note)) << level;
        EXPECT_EQ(note.percent, 42u) << "untouched";
    }
}

TEST(PercentOfRange, ALevelWithinAMonitorsOwnRange) {
    struct Case {
        DWORD minimum, current, maximum, percent;
    };
    // The level is the distance from the minimum as a share of the range, rounded to the nearest
    // percent: 26 in 20 to 80 is 6 of 60, so 10, and 2 of 3 is 67. Levels outside the range are
    // held at 0 or 100. An empty range (5, 5, 5) and a reversed one (9, 5, 3) give 100 without a
    // division by zero. In the last case the level times 100 does not fit into 32 bits.
    const Case cases[] = {
        {0, 0, 100, 0},   {0, 100, 100, 100}, {0, 37, 100, 37},  {20, 20, 80, 0},     {20, 80, 80, 100},
        {20, 50, 80, 50}, {20, 26, 80, 10},   {20, 10, 80, 0},   {20, 95, 80, 100},   {0, 1, 3, 33},
        {0, 2, 3, 67},    {5, 5, 5, 100},     {9, 5, 3, 100},    {0, 0xffffffffu, 0xffffffffu, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentOfRange(c.minimum, c.current, c.maximum), c.percent)
            << c.minimum << " " << c.current << " " << c.maximum;
    }
}

}  // namespace
