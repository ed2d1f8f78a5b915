// A program action's IfRunning: what the agent makes of every stored form, per gesture and per program,
// and the settings program's records (never marked, saved, restored to the default).
#include <gtest/gtest.h>

#include <string>

#include "ButtonRules.h"
#include "ButtonStore.h"
#include "ProgramSettings.h"
#include "StoreFixture.h"
#include "TestSupport.h"

using testsupport::TestRegistryKey;

namespace {

class IfRunningStoreTest : public storetest::StoreFixture {};

}  // namespace

TEST(WhenRunning, OnlyOneAndTwoAreChoicesEveryOtherNumberStartsAgain) {
    const struct {
        int stored;
        WhenRunning expected;
    } cases[] = {
        {0, WhenRunning::StartAgain},     {1, WhenRunning::Show},           {2, WhenRunning::ShowOrMinimise},
        {3, WhenRunning::StartAgain},     {-1, WhenRunning::StartAgain},    {kUnsetNumber, WhenRunning::StartAgain},
        {65535, WhenRunning::StartAgain}, {0x10001, WhenRunning::StartAgain},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WhenRunningOf(c.stored), c.expected) << c.stored;
    }
}

TEST_F(IfRunningStoreTest, TheAgentReadsEachGesturesValueAsEveryNumberAndMarksNothing) {
    const struct {
        const char* what;
        bool store;
        DWORD type;
        DWORD number;
        WhenRunning expected;
    } cases[] = {
        {"missing", false, REG_DWORD, 0, WhenRunning::StartAgain},
        {"0", true, REG_DWORD, 0, WhenRunning::StartAgain},
        {"1", true, REG_DWORD, 1, WhenRunning::Show},
        {"2", true, REG_DWORD, 2, WhenRunning::ShowOrMinimise},
        {"3", true, REG_DWORD, 3, WhenRunning::StartAgain},
        {"the low 16 bits are 2", true, REG_DWORD, 0x30002, WhenRunning::ShowOrMinimise},
        {"a string \"1\"", true, REG_SZ, 0, WhenRunning::StartAgain},
    };
    for (Gesture gesture : kGestures) {
        const std::wstring prefix = L"Btn2" + std::wstring(GestureNamePart(gesture));
        const std::wstring name = prefix + L"IfRunning";
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " in " << testing::PrintToString(name));
            RegDeleteKeyValueW(HKEY_CURRENT_USER, m_key.SubKey().c_str(), name.c_str());
            m_key.SetDword((prefix + L"EnableButton").c_str(), 1);
            if (c.store && c.type == REG_SZ) {
                m_key.SetString(name.c_str(), L"1");
            } else if (c.store) {
                m_key.SetDword(name.c_str(), c.number);
            }
            ButtonActionSettings settings;
            ASSERT_TRUE(m_store.LoadGestureAction(2, gesture, settings));
            EXPECT_EQ(WhenRunningOf(settings.IfRunning), c.expected);
            EXPECT_EQ(m_key.Get(name.c_str()).exists, c.store) << "the read stores nothing";
        }
    }
}

TEST_F(IfRunningStoreTest, AProgramsKeyGivesItsOwnValueForEachGestureItOwns) {
    m_key.SetDword(L"Btn3IfRunning", 2);
    m_key.SetDword(L"Btn3LongEnableButton", 1);
    m_key.SetDword(L"Btn3LongIfRunning", 2);
    SetProgramDword(L"Slides.exe", L"Btn3EnableButton", 1);
    SetProgramDword(L"Slides.exe", L"Btn3IfRunning", 1);
    SetProgramDword(L"Slides.exe", L"Btn3LongEnableButton", 1);  // owns the held gesture, without a value

    ButtonActionSettings press;
    ASSERT_TRUE(m_store.LoadGestureAction(3, Gesture::Press, press));
    ASSERT_TRUE(ReadProgramGestureAction(m_programs.c_str(), L"slides.exe", 3, Gesture::Press, press));
    EXPECT_EQ(WhenRunningOf(press.IfRunning), WhenRunning::Show);

    ButtonActionSettings held;
    ASSERT_TRUE(m_store.LoadGestureAction(3, Gesture::Long, held));
    EXPECT_EQ(WhenRunningOf(held.IfRunning), WhenRunning::ShowOrMinimise) << "the settings key's, before the program";
    ASSERT_TRUE(ReadProgramGestureAction(m_programs.c_str(), L"slides.exe", 3, Gesture::Long, held));
    EXPECT_EQ(WhenRunningOf(held.IfRunning), WhenRunning::StartAgain) << "the program's key owns it and has none";
}

TEST_F(IfRunningStoreTest, TheRecordsLoadSaveAndRestoreEveryGesturesValue) {
    m_key.SetDword(L"Btn1IfRunning", 2);
    m_key.SetDword(L"Btn1DoubleEnableButton", 1);
    m_key.SetDword(L"Btn1DoubleIfRunning", 1);
    m_key.SetString(L"Btn2IfRunning", L"2");  // another type: what the agent acts on, 0
    ButtonConfig configs[kButtonCount] = {};
    for (ButtonConfig& config : configs) {
        config.IfRunning = 77;  // a sentinel the load must replace
    }
    m_store.LoadButtonConfigs(configs);
    EXPECT_EQ(configs[0].IfRunning, 2);
    EXPECT_EQ(configs[0].Double.IfRunning, 1);
    EXPECT_EQ(configs[0].Long.IfRunning, 0);
    EXPECT_EQ(configs[1].IfRunning, 0);
    EXPECT_EQ(configs[2].IfRunning, 0) << "missing";
    EXPECT_FALSE(m_key.Get(L"Btn3IfRunning").exists) << "the load marks nothing";

    // A held gesture that only says "show it" holds something, and is saved.
    configs[2].Long.IfRunning = StoredNumber(WhenRunning::Show);
    configs[2].IfRunning = StoredNumber(WhenRunning::ShowOrMinimise);
    ASSERT_TRUE(m_store.SaveButtonConfigs(configs, 1));
    EXPECT_EQ(m_key.Get(L"Btn3IfRunning").AsDword(), 2u);
    EXPECT_EQ(m_key.Get(L"Btn3LongIfRunning").AsDword(), 1u);
    EXPECT_EQ(m_key.Get(L"Btn1DoubleIfRunning").AsDword(), 1u);
    EXPECT_EQ(m_key.Get(L"Btn2IfRunning").type, static_cast<DWORD>(REG_DWORD));
    EXPECT_FALSE(m_key.Get(L"Btn4LongIfRunning").exists) << "a blank gesture stores nothing";

    m_store.LoadButtonDefaults(configs, CButtonStore::kAllButtons);
    EXPECT_EQ(configs[2].IfRunning, 0) << "the default: start it again";
    EXPECT_EQ(configs[2].Long.IfRunning, 0);
    EXPECT_TRUE(IsBlankGesture(configs[2].Long));
}
