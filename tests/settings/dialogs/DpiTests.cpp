// The settings program at the display scales of today's notebooks. A Wine process reads the scale
// ("LogPixels") once as it starts, so each scale is checked in processes started after the prefix was
// set to it: the layout checks (DpiLayoutChecks.cpp, settings_dpi_layout_checks.exe) and the real
// program. These tests change what every process of the prefix reads: they run alone (RUN_SERIAL) and
// put the prefix back at 96 DPI when they end.
// The per-monitor scale functions of Windows 10, which Wine has; the programs look them up at run time.
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A00

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "ButtonStore.h"
#include "TestSupport.h"

namespace {

// The scales of 100, 125, 150 and 200 %.
const UINT kScales[] = {96, 120, 144, 192};

std::wstring BesideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + name;
}

class DisplayScale : public testing::Test {
protected:
    void TearDown() override {
        EXPECT_TRUE(testsupport::SetPrefixDpi(96));
        // The real program seeds the fixed settings key as it starts.
        RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    }
};

TEST_F(DisplayScale, EveryDialogShowsItsTextsWholeInEveryLanguageAtEveryScale) {
    for (UINT dpi : kScales) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        ASSERT_TRUE(testsupport::SetPrefixDpi(dpi));
        SetEnvironmentVariableW(L"SENTREL_TEST_DPI", std::to_wstring(dpi).c_str());
        const testsupport::ProgramRun run =
            testsupport::RunProgramWithOutput(BesideThisProgram(L"settings_dpi_layout_checks.exe"), L"", 120000);
        SetEnvironmentVariableW(L"SENTREL_TEST_DPI", nullptr);
        ASSERT_TRUE(run.started);
        ASSERT_TRUE(run.finished) << run.output;
        EXPECT_EQ(run.exitCode, 0u) << run.output;
    }
}

// The real program's main dialog of a given process, once it is shown.
HWND WaitForMainDialog(const PROCESS_INFORMATION& process) {
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (GetTickCount64() < deadline) {
        const HWND found = testsupport::FindVisibleDialog(process.dwProcessId);
        if (found) {
            return found;
        }
        // The program's end, or a moment for it to show its window.
        if (testsupport::PumpUntilSignalled(process.hProcess, 20)) {
            return nullptr;
        }
    }
    return nullptr;
}

TEST_F(DisplayScale, TheProgramDrawsAtThePrefixsScale) {
    for (UINT dpi : {144u, 192u}) {
        SCOPED_TRACE(testing::Message() << dpi << " DPI");
        ASSERT_TRUE(testsupport::SetPrefixDpi(dpi));
        const std::wstring program = testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe");
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(testsupport::CreateTestProcess(program.c_str(), commandLine, FALSE, 0, startup, process));
        HWND dialog = WaitForMainDialog(process);
        EXPECT_NE(dialog, nullptr);
        if (dialog) {
            // Aware of the scale, its dialog units are the scale's: the window is dpi/96 times as large as at
            // 96 DPI. (Asked from another process, Wine's GetDpiForWindow answers the asking process's
            // scale, 96 here, so the size is what tells.) The template is 394 by 300 dialog units: at 96 DPI
            // about 591 by 488 pixels with the frame, and never less than 560 by 460.
            RECT frame = {};
            GetWindowRect(dialog, &frame);
            EXPECT_GE(frame.right - frame.left, MulDiv(560, static_cast<int>(dpi), 96));
            EXPECT_GE(frame.bottom - frame.top, MulDiv(460, static_cast<int>(dpi), 96));
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        }
        if (!testsupport::PumpUntilSignalled(process.hProcess, 30000)) {
            ADD_FAILURE() << "the settings program did not end";
            TerminateProcess(process.hProcess, 1);
        }
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
}

}  // namespace
