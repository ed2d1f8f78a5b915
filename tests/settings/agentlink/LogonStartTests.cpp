// The agent's start at logon as the status line sees and restores it (settings/agentlink/LogonStart.h),
// against a key of the test's own in place of the user's Run key; and the status line's order of states.
#include <gtest/gtest.h>

#include <string>

#include "AgentStatus.h"
#include "LogonStart.h"
#include "TestSupport.h"
#include "TpadApiMonitor.h"

namespace {

using settings::CommandStartsProgram;
using settings::IsLogonStartInPlace;
using settings::kLogonStartValue;
using settings::WriteLogonStart;

constexpr wchar_t kAgent[] = L"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\SentrelBtnCtrlHideWindow.exe";

TEST(LogonStartCommand, NamesTheAgentOnlyWhenItsProgramIsTheAgentsPath) {
    const struct {
        const wchar_t* command;
        bool starts;
    } cases[] = {
        // As the installer writes it, and the forms a hand or another tool may have left.
        {L"\"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\SentrelBtnCtrlHideWindow.exe\"", true},
        {L"  \"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\SentrelBtnCtrlHideWindow.exe\"  ", true},
        {L"\"c:\\users\\me\\appdata\\local\\programs\\sentrelbtnctrl\\SENTRELBTNCTRLHIDEWINDOW.EXE\"", true},
        {L"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\SentrelBtnCtrlHideWindow.exe", true},
        {L"\"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\SentrelBtnCtrlHideWindow.exe\" /quiet", true},
        {L"\"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\.\\SentrelBtnCtrlHideWindow.exe\"", true},
        // Elsewhere: an earlier folder, another program, a part of the path.
        {L"\"C:\\Old Place\\SentrelBtnCtrlHideWindow.exe\"", false},
        {L"\"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\SentrelBtnCtrlGuiDlg.exe\"", false},
        {L"\"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\"", false},
        {L"SentrelBtnCtrlHideWindow.exe", false},
        // Broken texts.
        {L"", false},
        {L"   ", false},
        {L"\"", false},
        {L"\"\"", false},
        {L"\"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl\\SentrelBtnCtrlHideWindow.exe", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandStartsProgram(c.command, kAgent), c.starts) << testing::PrintToString(std::wstring(c.command));
    }
    EXPECT_FALSE(CommandStartsProgram(nullptr, kAgent));
    EXPECT_FALSE(CommandStartsProgram(L"\"C:\\A.exe\"", L""));
    EXPECT_FALSE(CommandStartsProgram(L"\"C:\\A.exe\"", nullptr));
}

TEST(LogonStartValue, IsInPlaceOnlyAsATextThatStartsTheAgent) {
    testsupport::TestRegistryKey key;
    const wchar_t* const run = key.SubKey().c_str();
    const std::wstring quoted = L"\"" + std::wstring(kAgent) + L"\"";

    EXPECT_FALSE(IsLogonStartInPlace((key.SubKey() + L"\\Missing").c_str(), kAgent)) << "no key";
    EXPECT_FALSE(IsLogonStartInPlace(run, kAgent)) << "no value";

    const struct {
        const char* name;
        DWORD type;
        std::wstring text;
        bool inPlace;
    } texts[] = {
        {"as the installer writes it", REG_SZ, quoted, true},
        {"another folder", REG_SZ, L"\"C:\\Old\\SentrelBtnCtrlHideWindow.exe\"", false},
        {"empty", REG_SZ, L"", false},
        {"a text to expand", REG_EXPAND_SZ, L"\"%SENTREL_TEST_FOLDER%\\SentrelBtnCtrlHideWindow.exe\"", true},
        {"several texts", REG_MULTI_SZ, quoted, false},
        {"longer than a command line", REG_SZ, L"\"" + std::wstring(40000, L'x') + L"\"", false},
    };
    SetEnvironmentVariableW(L"SENTREL_TEST_FOLDER", L"C:\\Users\\Me\\AppData\\Local\\Programs\\SentrelBtnCtrl");
    for (const auto& t : texts) {
        SCOPED_TRACE(t.name);
        key.SetString(kLogonStartValue, t.text, t.type);
        EXPECT_EQ(IsLogonStartInPlace(run, kAgent), t.inPlace);
    }
    SetEnvironmentVariableW(L"SENTREL_TEST_FOLDER", nullptr);

    key.SetDword(kLogonStartValue, 1);
    EXPECT_FALSE(IsLogonStartInPlace(run, kAgent)) << "a number";
    // The bytes of the path without a terminator: read as the text they hold.
    key.SetRaw(kLogonStartValue, REG_SZ, quoted.data(), static_cast<DWORD>(quoted.size() * sizeof(wchar_t)));
    EXPECT_TRUE(IsLogonStartInPlace(run, kAgent)) << "no terminator";
    key.SetRaw(kLogonStartValue, REG_SZ, "\x41", 1);
    EXPECT_FALSE(IsLogonStartInPlace(run, kAgent)) << "an odd byte";
}

TEST(LogonStartValue, IsWrittenAsTheInstallerWritesItAndAFailureIsReported) {
    testsupport::TestRegistryKey key;
    key.SetString(kLogonStartValue, L"\"C:\\Old\\SentrelBtnCtrlHideWindow.exe\"");
    ASSERT_TRUE(WriteLogonStart(key.SubKey().c_str(), kAgent));
    const testsupport::TestRegistryKey::Value value = key.Get(kLogonStartValue);
    EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(value.AsString(), L"\"" + std::wstring(kAgent) + L"\"");
    EXPECT_TRUE(IsLogonStartInPlace(key.SubKey().c_str(), kAgent));

    // A Run key that does not exist yet is made.
    const std::wstring fresh = key.SubKey() + L"\\Fresh";
    EXPECT_TRUE(WriteLogonStart(fresh.c_str(), kAgent));
    EXPECT_TRUE(IsLogonStartInPlace(fresh.c_str(), kAgent));

    // A key that refuses writes: false, and the value as it was.
    key.SetString(kLogonStartValue, L"\"C:\\Old\\SentrelBtnCtrlHideWindow.exe\"");
    key.DenyWrites();
    EXPECT_FALSE(WriteLogonStart(key.SubKey().c_str(), kAgent));
    key.AllowWrites();
    EXPECT_EQ(key.Get(kLogonStartValue).AsString(), L"\"C:\\Old\\SentrelBtnCtrlHideWindow.exe\"");
    EXPECT_FALSE(WriteLogonStart(key.SubKey().c_str(), L"")) << "no agent to name";
}

TEST(AgentStateOrder, TheLibraryThenTheAgentThenItsLogonStart) {
    const std::wstring complete = testsupport::TpadApiInstall::BuiltLibrary(testsupport::TpadVariant::Complete);
    const struct {
        bool runs, logonStart, library;
        settings::AgentState state;
    } cases[] = {
        {true, true, true, settings::AgentState::Running},
        {true, false, true, settings::AgentState::NoLogonStart},
        // A running agent has found its library: the file is not asked.
        {true, true, false, settings::AgentState::Running},
        {true, false, false, settings::AgentState::NoLogonStart},
        {false, true, true, settings::AgentState::NotRunning},
        {false, false, true, settings::AgentState::NotRunning},
        {false, true, false, settings::AgentState::LibraryMissing},
        {false, false, false, settings::AgentState::LibraryMissing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "runs " << c.runs << ", logon start " << c.logonStart << ", library "
                                        << c.library);
        EXPECT_EQ(settings::AgentStateFor(c.runs, c.logonStart, c.library ? complete.c_str() : L"C:\\none.dll"),
                  c.state);
    }
}

}  // namespace
