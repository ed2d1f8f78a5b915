// The held and double gestures in the store and the programs' keys: their names, the agent's reads (never
// seeded), which gestures are set, the timings, and the settings program's records.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ButtonRules.h"
#include "ButtonStore.h"
#include "ProgramSettings.h"
#include "StoredValueDecoder.h"
#include "StoreFixture.h"
#include "TestSupport.h"

using testsupport::Format;
using testsupport::TestRegistryKey;

namespace {

class GestureStoreTest : public storetest::StoreFixture {};

}  // namespace

TEST(GestureValueNames, PutTheGestureBetweenTheButtonAndTheValue) {
    const struct {
        int button;
        Gesture gesture;
        ButtonValue value;
        const wchar_t* expected;  // empty: no such value
    } cases[] = {
        {1, Gesture::Press, ButtonValue::EnableButton, L"Btn1EnableButton"},
        {2, Gesture::Long, ButtonValue::EnableButton, L"Btn2LongEnableButton"},
        {5, Gesture::Double, ButtonValue::Keys, L"Btn5DoubleKeys"},
        {3, Gesture::Long, ButtonValue::CurrentDir, L"Btn3LongCurrentDir"},
        {4, Gesture::Double, ButtonValue::Explanation, L"Btn4DoubleExplanation"},
        {1, Gesture::Press, ButtonValue::ViewStyle, L"Btn1ViewStyle"},
        {1, Gesture::Long, ButtonValue::ViewStyle, L""},  // the view style is the button's, not a gesture's
        {1, Gesture::Double, ButtonValue::ViewStyle, L""},
        {0, Gesture::Long, ButtonValue::Program, L""},
        {6, Gesture::Double, ButtonValue::Program, L""},
        {1, static_cast<Gesture>(3), ButtonValue::Program, L""},
    };
    for (const auto& c : cases) {
        wchar_t name[kTextChars];
        wcscpy(name, L"sentinel");
        EXPECT_EQ(GestureValueName(c.button, c.gesture, c.value, name), c.expected[0] ? 1 : 0) << c.expected;
        EXPECT_STREQ(name, c.expected);
    }
}

TEST(GestureRows, AreThePressRowsNeverSeededAndClearedByTheDefaults) {
    ForEachButtonValue([](ButtonValue value, const SettingInfo& press) {
        for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(press.suffix)));
            EXPECT_EQ(GestureHasValue(gesture, value), value != ButtonValue::ViewStyle);
            const SettingInfo& row = RowOf(gesture, value);
            EXPECT_EQ(row.seeding, Seeding::Never);
            EXPECT_EQ(row.defaults, Defaults::Cleared);
            EXPECT_EQ(row.defaultKey, nullptr);
            EXPECT_EQ(row.kind, press.kind);
            EXPECT_EQ(row.minimum, press.minimum);
            EXPECT_EQ(row.maximum, press.maximum);
            EXPECT_EQ(row.inProgramKey, press.inProgramKey);
        }
    });
}

TEST_F(GestureStoreTest, AGesturesActionIsReadWithoutSeedingOrMarkers) {
    ButtonActionSettings none;
    EXPECT_FALSE(m_store.LoadGestureAction(1, Gesture::Long, none)) << "no key yet";
    m_key.SetString(L"placeholder", L"");
    ButtonActionSettings settings;
    ASSERT_TRUE(m_store.LoadGestureAction(1, Gesture::Long, settings));
    EXPECT_EQ(settings.EnableButton, kUnsetNumber);
    EXPECT_EQ(settings.EnableAction, kUnsetNumber);
    EXPECT_EQ(settings.ScanCode, kUnsetNumber);
    EXPECT_STREQ(settings.Program, L"");
    EXPECT_STREQ(settings.Keys, L"");
    EXPECT_EQ(settings.SoundMode, 1) << "the sound switch is seeded as for a press";
    for (const wchar_t* suffix : {L"EnableButton", L"EnableAction", L"Program", L"CmdLine", L"ScanCode",
                                  L"Explanation", L"CurrentDir", L"Keys"}) {
        EXPECT_FALSE(m_key.Get((L"Btn1Long" + std::wstring(suffix)).c_str()).exists) << "marked " << suffix;
    }
    EXPECT_FALSE(m_key.Get(L"Btn1EnableButton").exists) << "the press is not read for a held gesture";

    SetDword(L"Btn1DoubleEnableButton", 1);
    SetDword(L"Btn1DoubleEnableAction", 1);
    SetDword(L"Btn1DoubleScanCode", 0x10041);  // the low 16 bits, as every number
    m_key.SetString(L"Btn1DoubleKeys", L"Ctrl+C");
    m_key.SetString(L"Btn1DoubleProgram", std::wstring(300, L'x'));  // too long: empty
    ButtonActionSettings twice;
    ASSERT_TRUE(m_store.LoadGestureAction(1, Gesture::Double, twice));
    EXPECT_EQ(twice.EnableButton, 1);
    EXPECT_EQ(twice.EnableAction, 1);
    EXPECT_EQ(twice.ScanCode, 0x41);
    EXPECT_STREQ(twice.Keys, L"Ctrl+C");
    EXPECT_STREQ(twice.Program, L"");

    ButtonActionSettings press;
    ASSERT_TRUE(m_store.LoadGestureAction(1, Gesture::Press, press));
    EXPECT_STREQ(press.Program, L"press.exe") << "the press's read seeds as it always did";
    EXPECT_EQ(press.ScanCode, 7);
}

TEST_F(GestureStoreTest, AGestureIsSetByANumberOtherThanZeroInTheProgramsKeyElseTheSettingsKey) {
    const struct {
        const char* what;
        bool settingsHolds;
        DWORD settingsValue;
        bool programHolds;
        DWORD programValue;
        bool expected;
    } cases[] = {
        {"neither", false, 0, false, 0, false},
        {"settings key 1", true, 1, false, 0, true},
        {"settings key 7", true, 7, false, 0, true},
        {"settings key 0", true, 0, false, 0, false},
        {"settings key 0x10000 (low bits 0)", true, 0x10000, false, 0, false},
        {"program 0 over settings 1", true, 1, true, 0, false},
        {"program 1 over settings 0", true, 0, true, 1, true},
        {"program 1, settings key none", false, 0, true, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRegistryKey key;
        const std::wstring programs = key.SubKey() + L"\\Programs";
        CButtonStore store(m_texts, key.SubKey().c_str());
        key.SetString(L"placeholder", L"");  // the key exists
        if (c.settingsHolds) key.SetDword(L"Btn2LongEnableButton", c.settingsValue);
        if (c.programHolds) {
            HKEY program = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (programs + L"\\NOTEPAD.EXE").c_str(), 0, nullptr, 0,
                                      KEY_SET_VALUE, nullptr, &program, nullptr),
                      ERROR_SUCCESS);
            RegSetValueExW(program, L"Btn2LongEnableButton", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&c.programValue), sizeof(DWORD));
            RegCloseKey(program);
        }
        const SetGestures set = ReadSetGestures(store, programs.c_str(), L"notepad.exe", 2);
        EXPECT_TRUE(set.Has(Gesture::Press));
        EXPECT_EQ(set.Has(Gesture::Long), c.expected);
        EXPECT_FALSE(set.Has(Gesture::Double));
        EXPECT_EQ(ReadSetGestures(store, programs.c_str(), L"", 2).Has(Gesture::Long), c.settingsHolds && (c.settingsValue & 0xFFFF) != 0)
            << "no program in front: the settings key";
        EXPECT_FALSE(ReadSetGestures(store, programs.c_str(), L"notepad.exe", 3).Has(Gesture::Long)) << "another button";
    }
}

TEST_F(GestureStoreTest, AStringOrAShortValueSetsNoGesture) {
    m_key.SetString(L"Btn1LongEnableButton", L"1");
    const WORD two = 1;
    m_key.SetRaw(L"Btn1DoubleEnableButton", REG_DWORD, &two, sizeof two);
    const SetGestures set = ReadSetGestures(m_store, m_programs.c_str(), nullptr, 1);
    EXPECT_FALSE(set.Has(Gesture::Long));
    EXPECT_FALSE(set.Has(Gesture::Double));
}

TEST_F(GestureStoreTest, AProgramsKeyOwnsEachGestureOnItsOwn) {
    SetDword(L"Btn1LongEnableButton", 1);
    SetDword(L"Btn1LongEnableAction", 1);
    SetDword(L"Btn1LongScanCode", 11);
    SetProgramDword(L"POWERPNT.EXE", L"Btn1DoubleEnableButton", 5);
    SetProgramDword(L"POWERPNT.EXE", L"Btn1DoubleScanCode", 22);

    ButtonActionSettings held;
    held.SoundMode = 1;
    EXPECT_FALSE(ReadProgramGestureAction(m_programs.c_str(), L"powerpnt.exe", 1, Gesture::Long, held))
        << "the program's key does not hold the held gesture: the settings key's stays";
    ButtonActionSettings twice;
    twice.SoundMode = 1;
    ASSERT_TRUE(ReadProgramGestureAction(m_programs.c_str(), L"powerpnt.exe", 1, Gesture::Double, twice));
    EXPECT_EQ(twice.EnableButton, 1) << "any number but 0 is on";
    EXPECT_EQ(twice.ScanCode, 22);
    EXPECT_EQ(twice.EnableAction, kUnsetNumber) << "never seeded";
    EXPECT_EQ(twice.SoundMode, 1) << "the sound is global";
    ButtonActionSettings press;
    EXPECT_FALSE(ReadProgramGestureAction(m_programs.c_str(), L"powerpnt.exe", 1, Gesture::Press, press))
        << "nor does it hold the press";

    const SetGestures set = ReadSetGestures(m_store, m_programs.c_str(), L"POWERPNT.EXE", 1);
    EXPECT_TRUE(set.Has(Gesture::Long));
    EXPECT_TRUE(set.Has(Gesture::Double));
}

TEST_F(GestureStoreTest, TimingsOutsideTheirRangeOrOfAnotherTypeAreTheDefaults) {
    const struct {
        const char* what;
        DWORD type;
        DWORD value;
        DWORD bytes;
        DWORD expectedLong;
    } cases[] = {
        {"in range", REG_DWORD, 800, 4, 800},
        {"the least", REG_DWORD, 150, 4, 150},
        {"the most", REG_DWORD, 3000, 4, 3000},
        {"0", REG_DWORD, 0, 4, kDefaultLongPressMs},
        {"149", REG_DWORD, 149, 4, kDefaultLongPressMs},
        {"3001", REG_DWORD, 3001, 4, kDefaultLongPressMs},
        {"2^32-1", REG_DWORD, 0xFFFFFFFFu, 4, kDefaultLongPressMs},
        {"0x10000 + 800: the whole number counts", REG_DWORD, 0x10000 + 800, 4, kDefaultLongPressMs},
        {"a REG_BINARY", REG_BINARY, 800, 4, kDefaultLongPressMs},
        {"two bytes", REG_DWORD, 800, 2, kDefaultLongPressMs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_key.SetRaw(kLongPressTimeValue, c.type, &c.value, c.bytes);
        const GestureTimings timings = m_store.LoadGestureTimings();
        EXPECT_EQ(timings.longPressMs, c.expectedLong);
        EXPECT_EQ(timings.doublePressMs, kDefaultDoublePressMs);
        // The import checks the same way.
        int read = 0;
        const bool usable = c.type == REG_DWORD && c.bytes == 4;
        if (usable) {
            EXPECT_EQ(DecodeDword(kLongPressTimeRow, c.value, read) == StoredState::Set, c.expectedLong == c.value);
        }
    }
    m_key.SetDword(kDoublePressTimeValue, 450);
    EXPECT_EQ(m_store.LoadGestureTimings().doublePressMs, 450u);
    CButtonStore nowhere(m_texts, L"");
    EXPECT_EQ(nowhere.LoadGestureTimings().longPressMs, kDefaultLongPressMs) << "no key: the defaults";
}

TEST_F(GestureStoreTest, TheRecordsHoldEveryGestureAndABlankOneIsSavedAsNoValues) {
    SetDword(L"Btn1LongEnableButton", 1);
    SetDword(L"Btn1LongEnableAction", 1);
    m_key.SetString(L"Btn1LongKeys", L"ctrl+c");
    m_key.SetString(L"Btn1LongCurrentDir", L"C:\\Held");
    m_key.SetString(L"Btn1DoubleProgram", L"twice.exe");  // a program but not set
    ButtonConfig configs[kButtonCount] = {};
    m_store.LoadButtonConfigs(configs);
    EXPECT_STREQ(configs[0].Program, L"press.exe");
    EXPECT_EQ(configs[0].Long.EnableButton, 1);
    EXPECT_EQ(configs[0].Long.EnableAction, 1);
    EXPECT_EQ(configs[0].Long.ScanCode, 0) << "missing: nothing";
    EXPECT_STREQ(configs[0].Long.Keys, L"ctrl+c");
    EXPECT_STREQ(configs[0].Long.CurrentDir, L"C:\\Held");
    EXPECT_EQ(configs[0].Double.EnableButton, 0);
    EXPECT_STREQ(configs[0].Double.Program, L"twice.exe");
    EXPECT_TRUE(IsBlankGesture(configs[1].Long));
    EXPECT_FALSE(m_key.Get(L"Btn2LongEnableButton").exists) << "the load marks nothing of a gesture";

    configs[0].Double = GestureConfig{};  // blank: its values go
    configs[2].Long.EnableButton = 1;
    configs[2].Long.EnableAction = 1;
    configs[2].Long.ScanCode = 9;
    wcscpy(configs[2].Long.Keys, L"ctrl+shift+s");
    ASSERT_TRUE(m_store.SaveButtonConfigs(configs, 1));
    EXPECT_FALSE(m_key.Get(L"Btn1DoubleProgram").exists);
    EXPECT_FALSE(m_key.Get(L"Btn1DoubleEnableButton").exists);
    EXPECT_EQ(m_key.Get(L"Btn1LongEnableButton").AsDword(), 1u);
    EXPECT_EQ(m_key.Get(L"Btn1LongKeys").AsString(), L"Ctrl+C") << "canonical";
    EXPECT_EQ(m_key.Get(L"Btn3LongKeys").AsString(), L"Ctrl+Shift+S");
    EXPECT_EQ(m_key.Get(L"Btn3LongScanCode").AsDword(), 0u) << "a combination saves ScanCode 0";
    EXPECT_FALSE(m_key.Get(L"Btn4LongEnableButton").exists) << "a gesture never set stays unwritten";
    EXPECT_FALSE(m_key.Get(L"Btn3LongViewStyle").exists);
    EXPECT_EQ(m_key.Get(L"Btn1LongCurrentDir").AsString(), L"C:\\Held") << "OK keeps the stored folder";

    m_store.LoadButtonDefaults(configs, 1);
    EXPECT_TRUE(IsBlankGesture(configs[0].Long)) << "the defaults set no gesture";
    EXPECT_TRUE(IsBlankGesture(configs[0].Double));
    EXPECT_EQ(configs[2].Long.EnableButton, 1) << "another button's stay";
}
