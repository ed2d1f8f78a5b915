// The real settings program's status line with the real agent and the stand-in touch-panel library, as
// the agent's process tests use them: the agent running; not running, then started from the line's
// button; the library missing or lacking an export. The line follows the agent's start and end by
// itself: the tests only read it (from outside the process) until it says what is expected.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <string>

#include "AgentFacts.h"
#include "ButtonStore.h"
#include "CcHandles.h"
#include "LogonStart.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "TextMgr.h"
#include "TimingDialog.h"
#include "TpadApiMonitor.h"
#include "resource.h"

namespace {

using testsupport::TpadApiInstall;
using testsupport::TpadApiMonitor;
using testsupport::TpadFolder;
using testsupport::TpadVariant;

constexpr DWORD kWait = 15000;

std::wstring Program() { return testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"); }
std::wstring Agent() {
    wchar_t full[MAX_PATH] = L"";
    GetFullPathNameW(testsupport::SuiteBinPath(L"SentrelBtnCtrlHideWindow.exe").c_str(), MAX_PATH, full, nullptr);
    return full;
}

using settingstest::ProgramText;

// The process that started `processId` and the file name of its program, from the system's process list;
// 0 and empty when either is not listed.
struct ParentProcess {
    DWORD id = 0;
    std::wstring program;
};
ParentProcess ParentOf(DWORD processId) {
    ParentProcess parent;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return parent;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == processId) parent.id = entry.th32ParentProcessID;
    }
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); parent.id && more; more = Process32NextW(snapshot, &entry)) {
        if (entry.th32ProcessID == parent.id) parent.program = entry.szExeFile;
    }
    CloseHandle(snapshot);
    return parent;
}

// Stops every agent of the prefix ("/E") and waits until its process has ended.
void StopAgents() {
    for (int round = 0; round < 5; ++round) {
        HWND window = FindWindowW(agentfacts::kWindowClassName, nullptr);
        if (!window) {
            return;
        }
        DWORD processId = 0;
        GetWindowThreadProcessId(window, &processId);
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
        testsupport::RunProgram(Agent(), L"/E", kWait);
        if (process) {
            EXPECT_TRUE(testsupport::PumpUntilSignalled(process, kWait)) << "the agent did not end";
            CloseHandle(process);
        }
    }
}

// Starts the agent as a logon would, outside any job (a job would end it with the test's handle).
// `waitForWindow`: returns once its window exists (the state is sampled: its creation signals nothing a
// test could wait on). False when it ended first or the time ran out.
bool StartAgentOutside(bool waitForWindow) {
    const std::wstring agent = Agent();
    std::wstring commandLine = L"\"" + agent + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!testsupport::CreateTestProcess(agent.c_str(), commandLine, FALSE, 0, startup, process)) {
        return false;
    }
    CloseHandle(process.hThread);
    bool found = !waitForWindow;
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (!found && GetTickCount64() < deadline) {
        found = FindWindowW(agentfacts::kWindowClassName, nullptr) != nullptr;
        if (!found && testsupport::PumpUntilSignalled(process.hProcess, 5)) {
            break;  // it ended
        }
    }
    CloseHandle(process.hProcess);
    return found;
}

// A running settings program and its main dialog.
class SettingsWindow {
public:
    SettingsWindow() {
        const std::wstring program = Program();
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (!testsupport::CreateTestProcess(program.c_str(), commandLine, FALSE, 0, startup, m_process)) {
            ADD_FAILURE() << "cannot start the settings program";
            return;
        }
        const std::wstring caption = ProgramText(textkey::kMainDialogCaption);
        const ULONGLONG deadline = GetTickCount64() + 30000;
        while (!m_dialog && GetTickCount64() < deadline) {
            for (HWND window : settingstest::FindDialogs(caption)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == m_process.dwProcessId && IsWindowVisible(window)) m_dialog = window;
            }
            if (testsupport::PumpUntilSignalled(m_process.hProcess, 20)) break;
        }
        EXPECT_NE(m_dialog, nullptr) << "no main dialog";
    }
    ~SettingsWindow() {
        if (!m_process.hProcess) return;
        if (m_dialog) PostMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (!testsupport::PumpUntilSignalled(m_process.hProcess, 30000)) {
            ADD_FAILURE() << "the settings program did not end";
            TerminateProcess(m_process.hProcess, 1);
        }
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    HWND Dialog() const { return m_dialog; }
    DWORD ProcessId() const { return m_process.dwProcessId; }
    // Whether the settings program's token is elevated.
    bool RunsElevated() const {
        HANDLE token = nullptr;
        if (!OpenProcessToken(m_process.hProcess, TOKEN_QUERY, &token)) {
            ADD_FAILURE() << "the settings program's token cannot be asked: " << GetLastError();
            return false;
        }
        TOKEN_ELEVATION elevation = {};
        DWORD size = 0;
        const BOOL asked = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
        CloseHandle(token);
        EXPECT_TRUE(asked);
        return elevation.TokenIsElevated != 0;
    }
    std::wstring Status() const {
        wchar_t text[1024] = L"";
        GetDlgItemTextW(m_dialog, IDC_AGENT_STATUS, text, 1024);
        return text;
    }
    bool StartOffered() const {
        HWND button = GetDlgItem(m_dialog, IDC_START_AGENT);
        return IsWindowVisible(button) && IsWindowEnabled(button);
    }
    // Reads the line until it says `expected`; the milliseconds that took, or -1 when it did not in time.
    long long WaitForStatus(const std::wstring& expected, DWORD timeoutMs = kWait) const {
        const ULONGLONG start = GetTickCount64();
        while (GetTickCount64() - start < timeoutMs) {
            if (Status() == expected) return static_cast<long long>(GetTickCount64() - start);
            testsupport::PumpUntilSignalled(m_process.hProcess, 10);
        }
        return -1;
    }

private:
    PROCESS_INFORMATION m_process = {};
    HWND m_dialog = nullptr;
};

// The user's Run key value of the agent's logon start: what it held is put back when the object goes.
class LogonStartValue {
public:
    LogonStartValue() { before_ = Read(&hadValue_); }
    ~LogonStartValue() {
        if (hadValue_) {
            Set(before_);
        } else {
            Remove();
        }
    }
    LogonStartValue(const LogonStartValue&) = delete;
    LogonStartValue& operator=(const LogonStartValue&) = delete;

    static void Set(const std::wstring& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, settings::kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, settings::kLogonStartValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    static void Remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, settings::kRunKey, settings::kLogonStartValue); }
    // The value's text; `type` (when given) gets its type, REG_NONE when there is none.
    static std::wstring Read(bool* exists = nullptr, DWORD* type = nullptr) {
        wchar_t text[1024] = L"";
        DWORD bytes = sizeof text - sizeof(wchar_t);
        DWORD stored = REG_NONE;
        const bool found = RegGetValueW(HKEY_CURRENT_USER, settings::kRunKey, settings::kLogonStartValue,
                                        RRF_RT_ANY | RRF_NOEXPAND, &stored, text, &bytes) == ERROR_SUCCESS;
        if (exists) *exists = found;
        if (type) *type = found ? stored : REG_NONE;
        return found ? std::wstring(text) : std::wstring();
    }

private:
    bool hadValue_ = false;
    std::wstring before_;
};

class SettingsAgentStatus : public testing::Test {
protected:
    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
        StopAgents();
        ASSERT_TRUE(TpadApiInstall::RemoveAll());
        // The agent beside the settings program starts at logon, as after an installation.
        LogonStartValue::Set(L"\"" + Agent() + L"\"");
    }
    void TearDown() override {
        StopAgents();
        RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    }
    LogonStartValue logonStart_;
    TpadApiMonitor monitor_;
};

TEST_F(SettingsAgentStatus, ARunningAgentIsShownAndItsEndAndAStartFromTheButtonAreFollowed) {
    TpadApiInstall library(TpadVariant::Complete, TpadFolder::USBTab);
    ASSERT_TRUE(StartAgentOutside(true)) << "started before the dialog";
    SettingsWindow settings;
    ASSERT_NE(settings.Dialog(), nullptr);
    const std::wstring running = ProgramText(textkey::kAgentRunning);
    const std::wstring stopped = ProgramText(textkey::kAgentNotRunning);
    EXPECT_GE(settings.WaitForStatus(running), 0) << testing::PrintToString(settings.Status());
    EXPECT_FALSE(settings.StartOffered());

    // The agent ends: the line follows, and offers the start.
    StopAgents();
    const long long toStopped = settings.WaitForStatus(stopped);
    EXPECT_GE(toStopped, 0) << testing::PrintToString(settings.Status());
    EXPECT_TRUE(settings.StartOffered());

    // Started from the line's button: the agent beside the program runs, and the line says so.
    PostMessageW(settings.Dialog(), WM_COMMAND, MAKEWPARAM(IDC_START_AGENT, BN_CLICKED), 0);
    const long long toRunning = settings.WaitForStatus(running);
    EXPECT_GE(toRunning, 0) << testing::PrintToString(settings.Status());
    EXPECT_FALSE(settings.StartOffered());
    HWND agent = FindWindowW(agentfacts::kWindowClassName, nullptr);
    ASSERT_NE(agent, nullptr);
    tpadsim::TpadApiRecord record;
    EXPECT_TRUE(monitor_.WaitForLoads(2, kWait, &record)) << TpadApiMonitor::Describe(record);
    DWORD agentProcessId = 0;
    GetWindowThreadProcessId(agent, &agentProcessId);
    HANDLE agentProcess = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, agentProcessId);
    ASSERT_NE(agentProcess, nullptr);
    wchar_t image[MAX_PATH] = L"";
    DWORD chars = MAX_PATH;
    QueryFullProcessImageNameW(agentProcess, 0, image, &chars);
    CloseHandle(agentProcess);
    EXPECT_EQ(lstrcmpiW(image, Agent().c_str()), 0) << "the agent beside the settings program: "
                                                     << testing::PrintToString(std::wstring(image)) << " "
                                                     << testing::PrintToString(Agent());
    // Who started it: an elevated settings program (every program under Wine runs elevated) has the
    // desktop shell start it, with the shell's rights; an unelevated one starts it itself.
    const ParentProcess parent = ParentOf(agentProcessId);
    if (settings.RunsElevated()) {
        EXPECT_NE(parent.id, settings.ProcessId());
        EXPECT_EQ(lstrcmpiW(parent.program.c_str(), L"explorer.exe"), 0)
            << "the agent was started by the shell's process, not by "
            << testing::PrintToString(parent.program);
    } else {
        EXPECT_EQ(parent.id, settings.ProcessId());
    }

    // An agent started from elsewhere while the line says "not running" is seen too.
    StopAgents();
    ASSERT_GE(settings.WaitForStatus(stopped), 0);
    const ULONGLONG started = GetTickCount64();
    ASSERT_TRUE(StartAgentOutside(false));
    const long long toSeen = settings.WaitForStatus(running);
    EXPECT_GE(toSeen, 0);
    // How soon the line follows (printed, not asserted: the machine's load decides the process starts).
    std::printf("[ figures ] status line: agent end seen after %lld ms, start from the button shown after %lld ms, "
                "an outside start after %llu ms from its launch\n",
                toStopped, toRunning, static_cast<unsigned long long>(GetTickCount64() - started));
    StopAgents();
}

TEST_F(SettingsAgentStatus, AMissingOrMovedLogonStartIsShownAndItsButtonWritesItBackAsTheInstallerDoes) {
    TpadApiInstall library(TpadVariant::Complete, TpadFolder::USBTab);
    ASSERT_TRUE(StartAgentOutside(true));
    const std::wstring running = ProgramText(textkey::kAgentRunning);
    const std::wstring noLogonStart = ProgramText(textkey::kAgentNoLogonStart);
    const struct {
        const char* name;
        bool present;
        std::wstring text;
    } cases[] = {
        {"the value removed", false, L""},
        {"the value naming the agent of an earlier folder", true, L"\"C:\\Old Place\\SentrelBtnCtrlHideWindow.exe\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.present) {
            LogonStartValue::Set(c.text);
        } else {
            LogonStartValue::Remove();
        }
        SettingsWindow settings;
        ASSERT_NE(settings.Dialog(), nullptr);
        EXPECT_GE(settings.WaitForStatus(noLogonStart), 0) << testing::PrintToString(settings.Status());
        HWND restore = GetDlgItem(settings.Dialog(), IDC_RESTORE_LOGON_START);
        EXPECT_TRUE(IsWindowVisible(restore) && IsWindowEnabled(restore));
        EXPECT_EQ(testsupport::WindowTextOf(restore), ProgramText(textkey::kRestoreLogonStart));
        EXPECT_FALSE(settings.StartOffered()) << "the agent runs";

        PostMessageW(settings.Dialog(), WM_COMMAND, MAKEWPARAM(IDC_RESTORE_LOGON_START, BN_CLICKED), 0);
        EXPECT_GE(settings.WaitForStatus(running), 0) << testing::PrintToString(settings.Status());
        EXPECT_FALSE(IsWindowVisible(restore));
        DWORD type = REG_NONE;
        EXPECT_EQ(LogonStartValue::Read(nullptr, &type), L"\"" + Agent() + L"\"");
        EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    }
    // While the agent does not run, its start comes first; its logon start is not offered.
    LogonStartValue::Remove();
    StopAgents();
    SettingsWindow settings;
    ASSERT_NE(settings.Dialog(), nullptr);
    EXPECT_GE(settings.WaitForStatus(ProgramText(textkey::kAgentNotRunning)), 0);
    EXPECT_TRUE(settings.StartOffered());
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(settings.Dialog(), IDC_RESTORE_LOGON_START)));
}

TEST_F(SettingsAgentStatus, WithoutTheLibraryTheLineSaysTheButtonsCannotWorkAndOffersNoStart) {
    SettingsWindow settings;
    ASSERT_NE(settings.Dialog(), nullptr);
    EXPECT_GE(settings.WaitForStatus(ProgramText(textkey::kAgentNoLibrary)), 0)
        << testing::PrintToString(settings.Status());
    EXPECT_FALSE(settings.StartOffered());
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(settings.Dialog(), IDC_START_AGENT)));
}

TEST_F(SettingsAgentStatus, ALibraryLackingAnExportCountsAsMissingAndIsNeverLoaded) {
    TpadApiInstall library(TpadVariant::Incomplete, TpadFolder::USBTab);
    {
        SettingsWindow settings;
        ASSERT_NE(settings.Dialog(), nullptr);
        EXPECT_GE(settings.WaitForStatus(ProgramText(textkey::kAgentNoLibrary)), 0)
            << testing::PrintToString(settings.Status());
        EXPECT_FALSE(settings.StartOffered());
    }
    EXPECT_EQ(monitor_.Read().loads, 0) << "examined as a file, not loaded";
}

TEST_F(SettingsAgentStatus, TheLibraryInTheOtherFolderIsNotTheOneTheAgentLooksFor) {
    // The prefix's language file says "SECOND_DISP_FLAG" 0: the agent looks in USBTab only.
    TpadApiInstall library(TpadVariant::Complete, TpadFolder::USBRTP);
    SettingsWindow settings;
    ASSERT_NE(settings.Dialog(), nullptr);
    EXPECT_GE(settings.WaitForStatus(ProgramText(textkey::kAgentNoLibrary)), 0);
}

}  // namespace

namespace {

// The timing dialog of this process, over the tests' language file: its try field hears from whichever
// agent runs.
class TryField {
public:
    TryField() : m_program(GetModuleHandleW(nullptr), m_texts, m_settingsPath.c_str(), m_key.SubKey().c_str()) {
        m_window = m_dialog.Create(GetModuleHandleW(nullptr), IDD_TIMING, nullptr);
        EXPECT_NE(m_window, nullptr);
    }
    ~TryField() {
        if (m_window && IsWindow(m_window)) {
            DestroyWindow(m_window);
        }
    }
    TryField(const TryField&) = delete;
    TryField& operator=(const TryField&) = delete;

    HWND WatchedAgent() const { return m_dialog.GetWatchedAgent(); }
    std::wstring Text() const { return testsupport::WindowTextOf(GetDlgItem(m_window, IDC_TIMING_TRY)); }
    // Dispatches this thread's messages until the field's first line is `line`; false when the time ran out.
    bool WaitForFirstLine(const std::wstring& line) {
        const ULONGLONG deadline = GetTickCount64() + kWait;
        while (GetTickCount64() < deadline) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (Text().compare(0, line.size(), line) == 0) {
                return true;
            }
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        }
        return false;
    }

private:
    testsupport::TempDir m_folder;
    std::wstring m_settingsPath = [this] {
        const std::wstring path = m_folder.File(L"ShortcutButton.ini");
        testsupport::WriteUtf16File(path, settingstest::SettingsFileText(0));
        return path;
    }();
    CTextMgr m_texts{m_settingsPath.c_str()};
    testsupport::TestRegistryKey m_key;
    settings::CSettingsProgram m_program;
    settings::CTimingDialog m_dialog{m_program, GestureTimings()};
    HWND m_window = nullptr;
};

std::wstring SeenLine(int button, const wchar_t* gestureKey) {
    return settingstest::TextFor(L"IDS_TIMING_SEEN_BUTTON") + L" " + std::to_wstring(button) + L": " +
           settingstest::TextFor(gestureKey);
}

}  // namespace

// The timing dialog's try field with the real agent and the button simulator: each gesture the agent
// recognises is named there, the press of a button with only its press set as well.
TEST_F(SettingsAgentStatus, TheTryFieldNamesEachGestureTheAgentSeesFromTheSimulator) {
    CcRegKey settingsKey;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              settingsKey.Receive(), nullptr),
              ERROR_SUCCESS);
    // Gestures set with no action: nothing starts, the agent only tells what it saw.
    const DWORD on = 1;
    for (const wchar_t* name : {L"Btn1LongEnableButton", L"Btn2DoubleEnableButton"}) {
        RegSetValueExW(settingsKey.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    }
    settingsKey.Reset();
    TpadApiInstall library(TpadVariant::Complete, TpadFolder::USBTab);
    ASSERT_TRUE(StartAgentOutside(true));

    TryField field;
    ASSERT_NE(field.WatchedAgent(), nullptr) << "the dialog found no agent";
    const struct {
        const wchar_t* simulator;
        int button;
        const wchar_t* gestureKey;
    } cases[] = {
        {L"long 1", 1, L"IDS_TIMING_SEEN_LONG"},
        {L"double 2", 2, L"IDS_TIMING_SEEN_DOUBLE"},
        {L"tap 3", 3, L"IDS_TIMING_SEEN_PRESS"},
        {L"tap 1", 1, L"IDS_TIMING_SEEN_PRESS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.simulator)));
        const testsupport::ProgramRun run = testsupport::RunButtonSim(c.simulator);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.exitCode, 0u);
        EXPECT_TRUE(field.WaitForFirstLine(SeenLine(c.button, c.gestureKey))) << testing::PrintToString(field.Text());
    }
    StopAgents();
}
