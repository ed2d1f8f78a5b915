// The real settings program as a process: one instance at a time, a second start brings the first one's
// dialog to the front. These tests use the fixed settings key (the program's) and its mutex.
#include <gtest/gtest.h>

#include <string>

#include "ButtonStore.h"
#include "SettingsProgram.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "TextMgr.h"

namespace {

void DeleteSettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey); }

// The caption that the program gives its main dialog in this prefix's language.
std::wstring MainDialogCaption() {
    const std::wstring program = testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe");
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
    wchar_t settingsPath[kTextChars] = L"";
    EXPECT_EQ(FindLanguageFileFor(GetSystemDefaultLangID(), folder.c_str(), settingsPath), 1);
    CTextMgr texts(settingsPath);
    wchar_t caption[1024] = L"";
    texts.CopyText(textkey::kMainDialogCaption, caption, 1024);
    EXPECT_NE(caption[0], L'\0');
    return caption;
}

// A running settings program, cancelled and waited for when the object goes.
class RunningSettings {
public:
    RunningSettings() {
        const std::wstring program = testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe");
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        started_ = testsupport::CreateTestProcess(program.c_str(), commandLine, FALSE, 0, startup, process_) != FALSE;
        EXPECT_TRUE(started_) << "error " << GetLastError();
    }
    ~RunningSettings() {
        if (!started_) {
            return;
        }
        if (dialog_) {
            PostMessageW(dialog_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        if (!testsupport::PumpUntilSignalled(process_.hProcess, 30000)) {
            ADD_FAILURE() << "the settings program did not end";
            TerminateProcess(process_.hProcess, 1);
        }
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    RunningSettings(const RunningSettings&) = delete;
    RunningSettings& operator=(const RunningSettings&) = delete;

    // Waits until the program shows its main dialog; null when it did not in time.
    HWND WaitForDialog(const std::wstring& caption) {
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (GetTickCount64() < deadline) {
            for (HWND window : settingstest::FindDialogs(caption)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == process_.dwProcessId && IsWindowVisible(window)) {
                    dialog_ = window;
                    return window;
                }
            }
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) {
                return nullptr;
            }
            testsupport::PumpUntilSignalled(process_.hProcess, 20);
        }
        return nullptr;
    }
    HANDLE Process() const { return process_.hProcess; }
    void Forget() { dialog_ = nullptr; }

private:
    bool started_ = false;
    PROCESS_INFORMATION process_ = {};
    HWND dialog_ = nullptr;
};

class SettingsProcess : public testing::Test {
protected:
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
};

TEST_F(SettingsProcess, ASecondStartBringsTheRunningDialogToTheFrontAndShowsNoOther) {
    const std::wstring caption = MainDialogCaption();
    RunningSettings first;
    HWND dialog = first.WaitForDialog(caption);
    ASSERT_NE(dialog, nullptr) << "the first start shows its dialog";

    // Another program holds the foreground.
    HWND other = CreateWindowExW(0, L"Static", L"someone else", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                 nullptr, nullptr, nullptr);
    SetForegroundWindow(other);
    ASSERT_EQ(GetForegroundWindow(), other);

    // A second dialog would keep the second process running: it ends at once, by itself.
    const testsupport::ProgramRun second =
        testsupport::RunProgram(testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"), L"", 30000);
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(second.processesStarted, 1u);

    // The foreground changes hands through the X server: until the first process has taken it, this one
    // may still see its own window lose it (the foreground is briefly nobody's). Wait for the state, with
    // a deadline, pumping this process's own window messages.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    while (GetForegroundWindow() != dialog && GetTickCount64() < deadline &&
           WaitForSingleObject(first.Process(), 0) != WAIT_OBJECT_0) {
        testsupport::PumpUntilSignalled(first.Process(), 20);
    }
    EXPECT_EQ(GetForegroundWindow(), dialog);
    EXPECT_EQ(settingstest::FindDialogs(caption).size(), 1u);
    DestroyWindow(other);
}

TEST_F(SettingsProcess, OkSavesTheSeededSettingsAndEndsTheProgram) {
    RunningSettings program;
    HWND dialog = program.WaitForDialog(MainDialogCaption());
    ASSERT_NE(dialog, nullptr);
    // The first run has seeded the key from the shipped settings file.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD bytes = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, L"Btn1ViewStyle", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 0u);
    RegCloseKey(key);

    // Uncheck button 1 as a user would, then OK.
    SendMessageW(GetDlgItem(dialog, 1019), BM_CLICK, 0, 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    program.Forget();
    ASSERT_TRUE(testsupport::PumpUntilSignalled(program.Process(), 30000));
    DWORD exitCode = 1;
    GetExitCodeProcess(program.Process(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    value = 1;
    bytes = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, L"Btn1EnableButton", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &bytes),
              ERROR_SUCCESS);
    EXPECT_EQ(value, 0u);
    RegCloseKey(key);
}

}  // namespace
