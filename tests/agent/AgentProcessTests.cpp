// The real agent program as its own process: started from a folder with a blank in its name, driven by
// the button simulator, its starts seen through probes, its library through the stand-in's record.
#include <gtest/gtest.h>

#include <windows.h>
#include <pbt.h>
#include <wtsapi32.h>

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "AgentNames.h"
#include "ButtonStore.h"
#include "FrontProgram.h"
#include "ProgramSettings.h"
#include "ProbeLog.h"
#include "ProcessCounts.h"
#include "TestSupport.h"
#include "TpadApiMonitor.h"

using testsupport::ProbeLog;
using testsupport::ProbeRecord;
using testsupport::TpadApiInstall;
using testsupport::TpadApiMonitor;
using testsupport::TpadFolder;
using testsupport::TpadVariant;

namespace {

constexpr DWORD kWait = 15000;

void DeleteSettingsKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProgramSettingsKey);
}

// Button `button` of program `program` (its key below the programs key) starts `path` with `cmdLine`;
// an `enable` of 0 makes it do nothing there.
void SetProgramButton(const std::wstring& program, int button, DWORD enable, const std::wstring& path,
                      const std::wstring& cmdLine) {
    HKEY key = nullptr;
    const std::wstring keyPath = ProgramKeyPath(kProgramSettingsKey, program.c_str());
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const DWORD start = 0;
    const auto text = [&](const wchar_t* suffix, const std::wstring& value) {
        RegSetValueExW(key, testsupport::Format(L"Btn%d%ls", button, suffix).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>((value.size() + 1) * 2));
    };
    RegSetValueExW(key, testsupport::Format(L"Btn%dEnableButton", button).c_str(), 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&enable), sizeof enable);
    RegSetValueExW(key, testsupport::Format(L"Btn%dEnableAction", button).c_str(), 0, REG_DWORD,
                   reinterpret_cast<const BYTE*>(&start), sizeof start);
    text(L"Program", path);
    text(L"CmdLine", cmdLine);
    RegCloseKey(key);
}

// Waits until `window` is the foreground window, bringing it there; false when it never gets there.
bool BringToFront(HWND window) {
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (GetTickCount64() < deadline) {
        if (GetForegroundWindow() == window) {
            return true;
        }
        SetForegroundWindow(window);
        testsupport::PumpUntilSignalled(GetCurrentProcess(), 20);
    }
    return false;
}

// One start of the agent, in a job object so that every process it starts is counted.
class AgentInstance {
public:
    AgentInstance(const std::wstring& program, const std::wstring& arguments) {
        m_job = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        if (!testsupport::CreateTestProcess(program.c_str(), commandLine, FALSE, CREATE_SUSPENDED, startup, process)) {
            ADD_FAILURE() << "cannot start the agent, error " << GetLastError();
            return;
        }
        AssignProcessToJobObject(m_job, process.hProcess);
        ResumeThread(process.hThread);
        CloseHandle(process.hThread);
        m_process = process.hProcess;
        m_processId = process.dwProcessId;
    }
    ~AgentInstance() {
        if (m_process) {
            CloseHandle(m_process);
        }
        CloseHandle(m_job);  // ends whatever is left
    }
    AgentInstance(const AgentInstance&) = delete;
    AgentInstance& operator=(const AgentInstance&) = delete;

    // Waits until the agent's window exists; null when the agent ended first or the time ran out.
    // (WaitForInputIdle cannot serve: under Wine it may return before the window is made.) Window
    // creation signals nothing outside the process, so the state is sampled.
    HWND WaitForWindow() {
        const ULONGLONG deadline = GetTickCount64() + kWait;
        while (m_process && GetTickCount64() < deadline) {
            for (HWND window = FindWindowW(agent::kWindowClassName, nullptr); window;
                 window = FindWindowExW(nullptr, window, agent::kWindowClassName, nullptr)) {
                DWORD owner = 0;
                GetWindowThreadProcessId(window, &owner);
                if (owner == m_processId) {
                    return window;
                }
            }
            if (testsupport::PumpUntilSignalled(m_process, 5)) {
                return nullptr;  // it ended
            }
        }
        return nullptr;
    }
    bool WaitForEnd(DWORD* exitCode) {
        if (!m_process || !testsupport::PumpUntilSignalled(m_process, kWait)) {
            return false;
        }
        GetExitCodeProcess(m_process, exitCode);
        return true;
    }
    bool IsRunning() const { return m_process && WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT; }
    DWORD ProcessId() const { return m_processId; }
    // Every process of the job so far, the agent included.
    DWORD ProcessesStarted() const {
        JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting = {};
        QueryInformationJobObject(m_job, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
        return accounting.TotalProcesses;
    }

private:
    HANDLE m_job = nullptr;
    HANDLE m_process = nullptr;
    DWORD m_processId = 0;
};

// Full paths of the libraries loaded in a process, lower case.
std::vector<std::wstring> LoadedLibraries(DWORD processId) {
    std::vector<std::wstring> paths;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return paths;
    }
    MODULEENTRY32W module = {};
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(snapshot, &module); more; more = Module32NextW(snapshot, &module)) {
        std::wstring path = module.szExePath;
        CharLowerBuffW(&path[0], static_cast<DWORD>(path.size()));
        paths.push_back(path);
    }
    CloseHandle(snapshot);
    return paths;
}

// Windows looks for a library that is not one of its known ones in the program's folder first; Wine
// prefers its own unless told otherwise. These per-program overrides make Wine look as Windows does.
class NativeLibrariesFirst {
public:
    NativeLibrariesFirst(std::vector<std::wstring> programs, const std::vector<std::wstring>& libraries)
        : m_programs(std::move(programs)) {
        for (const std::wstring& program : m_programs) {
            HKEY key = nullptr;
            const std::wstring path = L"Software\\Wine\\AppDefaults\\" + program + L"\\DllOverrides";
            EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                      nullptr),
                      ERROR_SUCCESS);
            for (const std::wstring& library : libraries) {
                static const wchar_t kOrder[] = L"native,builtin";
                RegSetValueExW(key, library.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kOrder), sizeof kOrder);
            }
            RegCloseKey(key);
        }
    }
    ~NativeLibrariesFirst() {
        for (const std::wstring& program : m_programs) {
            RegDeleteTreeW(HKEY_CURRENT_USER, (L"Software\\Wine\\AppDefaults\\" + program).c_str());
        }
    }
    NativeLibrariesFirst(const NativeLibrariesFirst&) = delete;
    NativeLibrariesFirst& operator=(const NativeLibrariesFirst&) = delete;

private:
    std::vector<std::wstring> m_programs;
};

class AgentProcess : public testing::Test {
protected:
    AgentProcess() {
        DeleteSettingsKey();
        m_library.emplace(TpadVariant::Complete, TpadFolder::USBTab);
        m_folder = m_temp.MakeDir(L"Sentrel Agent");
        m_agentPath = m_folder + L"\\SentrelBtnCtrlHideWindow.exe";
        testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"SentrelBtnCtrlHideWindow.exe"), m_agentPath);
        testsupport::WriteUtf16File(m_folder + L"\\Language.ini", L"[Folder]\r\nDefault=Test\r\n");
        m_temp.MakeDir(L"Sentrel Agent\\Test");
        WriteSettings(L"");
        m_syncProbe = testsupport::InstallProbe(m_folder, L"Sync.exe");
        // Button 5 marks a point in the agent's message queue: once its probe starts, every message
        // posted before it has been handled.
        SetButton(5, 0, m_syncProbe, L"sync");
    }
    ~AgentProcess() override {
        if (m_agent && m_agent->IsRunning()) {
            testsupport::RunProgram(m_agentPath, L"/E");
            DWORD exitCode = 0;
            m_agent->WaitForEnd(&exitCode);
        }
        m_agent.reset();
        DeleteSettingsKey();
    }

    void WriteSettings(const std::wstring& extraLines) {
        testsupport::WriteUtf16File(
            m_folder + L"\\Test\\ShortcutButton.ini",
            L"[NVWSGUI]\r\nSoundModeSet=0\r\nSECOND_DISP_FLAG=0\r\nTimeUntilSecondMessage=300\r\n"
            L"TimeUntilThirdMessage=100\r\n" + extraLines +
            L"[IDB_BUTTON2]\r\nEnableButton=1\r\nEnableAction=0\r\nProgram=GlowAdjust.exe\r\n"
            L"CmdLine=BRIGHTNESS_UP\r\nCurrentDir=C:\\\r\nScanCode=1000\r\nExplanation=Brighter\r\n");
    }
    void SetButton(int button, int action, const std::wstring& program, const std::wstring& cmdLine,
                   const std::wstring& currentDir = L"", DWORD scanCode = 255) {
        CcRegistryWrite(button, L"EnableButton", 1);
        CcRegistryWrite(button, L"EnableAction", static_cast<DWORD>(action));
        CcRegistryWrite(button, L"Program", program);
        CcRegistryWrite(button, L"CmdLine", cmdLine);
        CcRegistryWrite(button, L"CurrentDir", currentDir);
        CcRegistryWrite(button, L"Explanation", L"");
        CcRegistryWrite(button, L"ScanCode", scanCode);
    }
    static void CcRegistryWrite(int button, const wchar_t* suffix, DWORD value) {
        WriteValue(testsupport::Format(L"Btn%d%ls", button, suffix), REG_DWORD, &value, sizeof value);
    }
    static void CcRegistryWrite(int button, const wchar_t* suffix, const std::wstring& text) {
        WriteValue(testsupport::Format(L"Btn%d%ls", button, suffix), REG_SZ, text.c_str(),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    static void WriteValue(const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
        RegCloseKey(key);
    }
    static testsupport::TestRegistryKey::Value ReadValue(const std::wstring& name) {
        testsupport::TestRegistryKey::Value value;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
            return value;
        }
        DWORD bytes = 0;
        if (RegQueryValueExW(key, name.c_str(), nullptr, &value.type, nullptr, &bytes) == ERROR_SUCCESS) {
            value.data.resize(bytes);
            value.exists = RegQueryValueExW(key, name.c_str(), nullptr, &value.type, value.data.data(), &bytes) ==
                           ERROR_SUCCESS;
        }
        RegCloseKey(key);
        return value;
    }

    // Starts the agent and waits for its window.
    void StartAgent() {
        m_agent.reset(new AgentInstance(m_agentPath, L""));
        m_window = m_agent->WaitForWindow();
        ASSERT_NE(m_window, nullptr) << "the agent has no window";
        m_idleThreads = testsupport::CountProcessThreads(m_agent->ProcessId());
    }
    int Sim(const std::wstring& arguments) {
        const testsupport::ProgramRun run = testsupport::RunButtonSim(L"--quiet " + arguments);
        EXPECT_TRUE(run.finished);
        return static_cast<int>(run.exitCode);
    }
    // Returns once the agent has handled everything posted so far and its action threads have ended.
    void Sync() {
        ProbeLog sync(m_syncProbe);
        const size_t before = sync.Read().size();
        ASSERT_EQ(Sim(L"tap 5"), 0);
        ASSERT_TRUE(sync.WaitForRecords(before + 1, kWait));
        EXPECT_LE(testsupport::WaitForThreadCountAtMost(m_agent->ProcessId(), m_idleThreads, kWait), m_idleThreads);
    }

    // The agent's threads by where they started: its own (in its program file: the main thread, the
    // workers, the sound player) and the others (the system libraries', such as the sound system's).
    struct AgentThreads {
        std::set<DWORD> own;
        std::set<DWORD> others;
    };
    AgentThreads ListAgentThreads() const {
        const std::wstring agentModule = m_agentPath.substr(m_agentPath.rfind(L'\\') + 1);
        AgentThreads threads;
        for (const auto& [thread, module] : testsupport::ListProcessThreadModules(m_agent->ProcessId())) {
            (_wcsicmp(module.c_str(), agentModule.c_str()) == 0 ? threads.own : threads.others).insert(thread);
        }
        return threads;
    }
    // Waits until the agent's own threads are among `own` (every one started since has ended) and at most
    // `maxOthers` others run; returns the last threads seen. Thread ends signal nothing outside: sampled.
    AgentThreads WaitForAgentThreads(const std::set<DWORD>& own, size_t maxOthers) const {
        const ULONGLONG deadline = GetTickCount64() + kWait;
        for (;;) {
            const AgentThreads threads = ListAgentThreads();
            const bool ownEnded = std::includes(own.begin(), own.end(), threads.own.begin(), threads.own.end());
            if ((ownEnded && threads.others.size() <= maxOthers) || GetTickCount64() >= deadline) {
                return threads;
            }
            Sleep(5);
        }
    }

    // Under Wine the sound system keeps up to two threads of its own in the agent once it has played:
    // one stays to the end of the process, the other (the device thread) ends and starts again as the
    // sound system sees fit.
    static constexpr size_t kSoundSystemThreads = 2;

    // Taps button 1, whose first action plays the sound, and waits until all that the tap started has
    // ended but the sound system's threads: the agent's own threads (the sound player's among them, which
    // ends after its idle time) are those of before, and the thread that played the sound has ended. From
    // there the agent's idle thread count is its own threads and at most the sound system's. A thread count alone would pass while the
    // player still runs in place of a sound system thread not yet started.
    void PlayFirstSound() {
        const std::set<DWORD> ownBefore = ListAgentThreads().own;
        ProbeLog sync(m_syncProbe);
        const size_t before = sync.Read().size();
        ASSERT_EQ(Sim(L"script \"tap 1; tap 5\""), 0);
        ASSERT_TRUE(sync.WaitForRecords(before + 1, kWait));
        const AgentThreads settled = WaitForAgentThreads(ownBefore, kSoundSystemThreads);
        ASSERT_EQ(settled.own, ownBefore) << "the first sound's threads did not end";
        ASSERT_LE(settled.others.size(), kSoundSystemThreads) << "the first sound's threads did not end";
        m_idleThreads = static_cast<long>(settled.own.size() + kSoundSystemThreads);
    }

    TpadApiMonitor m_monitor;
    std::optional<TpadApiInstall> m_library;
    testsupport::TempDir m_temp;
    std::wstring m_folder;
    std::wstring m_agentPath;
    std::wstring m_syncProbe;
    std::unique_ptr<AgentInstance> m_agent;
    HWND m_window = nullptr;
    long m_idleThreads = 0;
};

TEST_F(AgentProcess, ASecondStartLeavesTheRunningAgentAlone) {
    StartAgent();
    const testsupport::ProgramRun second = testsupport::RunProgram(m_agentPath, L"");
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(second.processesStarted, 1u);
    EXPECT_TRUE(m_agent->IsRunning());
    EXPECT_EQ(FindWindowW(agent::kWindowClassName, nullptr), m_window);
    EXPECT_EQ(m_monitor.Read().loads, 1) << "the second start loaded the library";
}

TEST_F(AgentProcess, TheStopSwitchEndsTheRunningAgentInOrder) {
    for (const wchar_t* arguments : {L"/E", L"--x /E"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        const testsupport::TpadApiRecord before = m_monitor.Read();
        StartAgent();
        ASSERT_EQ(Sim(L"press 1"), 0);  // a hold in progress: its timer runs
        const testsupport::ProgramRun stop = testsupport::RunProgram(m_agentPath, arguments);
        EXPECT_TRUE(stop.finished);
        EXPECT_EQ(stop.exitCode, 0u);
        EXPECT_EQ(stop.processesStarted, 1u);
        DWORD exitCode = 1;
        ASSERT_TRUE(m_agent->WaitForEnd(&exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_EQ(FindWindowW(agent::kWindowClassName, nullptr), nullptr);
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.unloads - before.unloads, 1) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.unloadsAtExit, before.unloadsAtExit) << "the agent ended without freeing the library";
        EXPECT_EQ(record.lastProcessId, m_agent->ProcessId());
    }
}

TEST_F(AgentProcess, StartsThatDoNotStopAnAgent) {
    // Without a running agent the stop switch starts nothing.
    const testsupport::ProgramRun stop = testsupport::RunProgram(m_agentPath, L"/E");
    EXPECT_TRUE(stop.finished);
    EXPECT_EQ(stop.exitCode, 0u);
    EXPECT_EQ(stop.processesStarted, 1u);
    EXPECT_EQ(m_monitor.Read().loads, 0);
    // The switch in lower case, after another sign, or as a part of an argument, is an ordinary start;
    // so is the shell's start of an elevated agent (under Wine the desktop runs elevated too).
    for (const wchar_t* arguments : {L"/e", L"-E", L"--x/Ey", L"/Extras", L"/FromDesktopShell"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        m_agent.reset(new AgentInstance(m_agentPath, arguments));
        EXPECT_NE(m_agent->WaitForWindow(), nullptr);
        ASSERT_EQ(testsupport::RunProgram(m_agentPath, L"/E").exitCode, 0u);
        DWORD exitCode = 1;
        EXPECT_TRUE(m_agent->WaitForEnd(&exitCode));
    }
}

// The program's own name is no argument: a folder such as "D:/Extras" in the name that the command line
// gives (a caller may write it with forward slashes, quoted or not) makes no stop.
TEST_F(AgentProcess, AProgramNameWithTheSwitchInItIsAnOrdinaryStart) {
    StartAgent();
    for (const wchar_t* name : {L"\"D:/Extras/SentrelBtnCtrlHideWindow.exe\"", L"D:/Extras/SentrelBtnCtrlHideWindow.exe"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        std::wstring commandLine = name;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(testsupport::CreateTestProcess(m_agentPath.c_str(), commandLine, FALSE, 0, startup, process));
        CloseHandle(process.hThread);
        EXPECT_TRUE(testsupport::PumpUntilSignalled(process.hProcess, kWait));
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(m_agent->IsRunning()) << "the second start stopped the running agent";
        EXPECT_EQ(FindWindowW(agent::kWindowClassName, nullptr), m_window);
    }
}

TEST_F(AgentProcess, WithoutACompleteLibraryTheAgentEndsAtOnce) {
    for (const bool incomplete : {false, true}) {
        SCOPED_TRACE(incomplete ? "incomplete library" : "no library");
        m_library.reset();
        if (incomplete) {
            m_library.emplace(TpadVariant::Incomplete, TpadFolder::USBTab);
        }
        const testsupport::TpadApiRecord before = m_monitor.Read();
        const testsupport::ProgramRun run = testsupport::RunProgram(m_agentPath, L"");
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.processesStarted, 1u);
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - before.loads, incomplete ? 1 : 0);
        EXPECT_EQ(record.unloads - before.unloads, incomplete ? 1 : 0);
        EXPECT_EQ(record.unloadsAtExit, before.unloadsAtExit) << "the incomplete library was kept";
    }
}

TEST_F(AgentProcess, APressStartsTheAssignedProgram) {
    const std::wstring tools = m_temp.MakeDir(L"My Tools");
    const std::wstring work = m_temp.MakeDir(L"Work Folder");
    const std::wstring myTool = testsupport::InstallProbe(tools, L"My Tool.exe");
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    const std::wstring keyPulse = testsupport::InstallProbe(m_folder, L"KeyPulse.exe");
    const struct {
        const char* what;
        int action;
        std::wstring program, cmdLine, currentDir;
        DWORD scanCode;
        std::wstring probe;  // empty: nothing may start
        std::wstring arguments, directory;
    } cases[] = {
        {"a path with blanks, arguments with quotes", 0, myTool, L"-x \"a b\" %s", work, 255, myTool,
         L"-x \"a b\" %s", work},
        {"a path already in quotes", 0, L"\"" + myTool + L"\"", L"", work, 255, myTool, L"", work},
        {"the brightness tool with its default parameters", 0, L"GlowAdjust.exe", L"", work, 255, glow,
         L"BRIGHTNESS_UP", work},
        {"a keyboard event", 1, L"", L"", work, 1001, keyPulse, L"1001", work},
        {"the second-display manager", 0, L"ViewRouter.exe", L"x", work, 255, L"", L"", L""},
        {"an unset code takes the button's default", 1, L"", L"", work, 255, keyPulse, L"1000", work},
    };
    StartAgent();
    DWORD expectedProcesses = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetButton(2, c.action, c.program, c.cmdLine, c.currentDir, c.scanCode);
        if (c.probe.empty()) {
            ASSERT_EQ(Sim(L"tap 2"), 0);
            Sync();
            expectedProcesses += 1;  // the sync probe
            EXPECT_EQ(m_agent->ProcessesStarted(), expectedProcesses) << "something was started";
            continue;
        }
        ProbeLog log(c.probe);
        log.Clear();
        ASSERT_EQ(Sim(L"tap 2"), 0);
        std::vector<ProbeRecord> records;
        ASSERT_TRUE(log.WaitForRecords(1, kWait, &records));
        EXPECT_EQ(records[0].arguments, c.arguments);
        EXPECT_EQ(records[0].currentDirectory, c.directory);
        Sync();
        expectedProcesses += 2;
        EXPECT_EQ(log.Read().size(), 1u);
        EXPECT_EQ(m_agent->ProcessesStarted(), expectedProcesses);
    }
}

// The real agent asks which program's window is in the front at each press: this test program's own
// window (its key named in capitals), another program's, and then none of those.
TEST_F(AgentProcess, AProgramsOwnSettingAppliesWhileItsWindowIsInTheFront) {
    const std::wstring general = testsupport::InstallProbe(m_temp.MakeDir(L"General"), L"General.exe");
    const std::wstring own = testsupport::InstallProbe(m_temp.MakeDir(L"Own"), L"Own.exe");
    SetButton(1, 0, general, L"general 1");
    SetButton(2, 0, general, L"general 2");
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring selfName = FileNameOfPath(self);
    CharUpperBuffW(selfName.data(), static_cast<DWORD>(selfName.size()));
    SetProgramButton(selfName, 1, 1, own, L"own 1");
    // In Slides.exe button 1 does nothing and button 2 has no setting of its own.
    SetProgramButton(L"Slides.exe", 1, 0, own, L"slides 1");
    StartAgent();
    ProbeLog generalLog(general);
    ProbeLog ownLog(own);
    const auto tap = [&](int button) {
        generalLog.Clear();
        ownLog.Clear();
        ASSERT_EQ(Sim(testsupport::Format(L"tap %d", button)), 0);
        Sync();
    };
    const auto arguments = [](ProbeLog& log) {
        std::vector<std::wstring> seen;
        for (const ProbeRecord& record : log.Read()) {
            seen.push_back(record.arguments);
        }
        return seen;
    };
    using Seen = std::vector<std::wstring>;
    {
        HWND window = CreateWindowExW(0, L"#32770", L"Own window", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 300,
                                      120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(BringToFront(window));
        tap(1);
        EXPECT_EQ(arguments(ownLog), Seen{L"own 1"}) << "this program's own setting";
        EXPECT_EQ(arguments(generalLog), Seen{});
        tap(2);
        EXPECT_EQ(arguments(generalLog), Seen{L"general 2"}) << "no setting of its own for button 2";
        DestroyWindow(window);
    }
    {
        testsupport::FrontProgram slides(m_temp.MakeDir(L"Slides"), L"Slides.exe");
        ASSERT_NE(slides.Window(), nullptr) << "the other program's window did not come to the front";
        ASSERT_TRUE(BringToFront(slides.Window()));
        tap(1);
        EXPECT_EQ(arguments(ownLog), Seen{}) << "button 1 does nothing in Slides.exe";
        EXPECT_EQ(arguments(generalLog), Seen{});
        tap(2);
        EXPECT_EQ(arguments(generalLog), Seen{L"general 2"});
    }
    {
        testsupport::FrontProgram other(m_temp.MakeDir(L"Other"), L"Other.exe");
        ASSERT_NE(other.Window(), nullptr);
        ASSERT_TRUE(BringToFront(other.Window()));
        tap(1);
        EXPECT_EQ(arguments(generalLog), Seen{L"general 1"}) << "a program without a key: the general setting";
        EXPECT_EQ(arguments(ownLog), Seen{});
    }
}

TEST_F(AgentProcess, ADisabledButtonStartsNothing) {
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    StartAgent();
    SetButton(1, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    CcRegistryWrite(1, L"EnableButton", 0);
    ASSERT_EQ(Sim(L"tap 1"), 0);
    Sync();
    EXPECT_TRUE(ProbeLog(glow).Read().empty());
    // Unset (255) is not "disabled": the press seeds the button's default (enabled) and acts on it.
    SetButton(2, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    CcRegistryWrite(2, L"EnableButton", 255);
    ASSERT_EQ(Sim(L"tap 2"), 0);
    EXPECT_TRUE(ProbeLog(glow).WaitForRecords(1, kWait));
    EXPECT_EQ(ReadValue(L"Btn2EnableButton").AsDword(), 1u);
}

TEST_F(AgentProcess, AHeldButtonRepeatsUntilItsRelease) {
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    StartAgent();
    SetButton(1, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    ProbeLog log(glow);
    ASSERT_EQ(Sim(L"press 1"), 0);
    std::vector<ProbeRecord> records;
    ASSERT_TRUE(log.WaitForRecords(3, kWait, &records)) << "the hold did not repeat";
    ASSERT_EQ(Sim(L"release 1"), 0);
    Sync();
    const size_t afterRelease = log.Read().size();
    // Once the release is handled no timer runs: a second sync sees no new start.
    Sync();
    EXPECT_EQ(log.Read().size(), afterRelease);
    // Starts of one hold come in order, the first repeat after the longer delay.
    records = log.Read();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double firstGap = static_cast<double>(records[1].counter - records[0].counter) * 1000.0 / frequency.QuadPart;
    EXPECT_GT(firstGap, 150.0) << "the first repeat did not wait for TimeUntilSecondMessage";
}

TEST_F(AgentProcess, AKeyboardEventReachesTheKeyboardThroughKeyPulse) {
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"KeyPulse.exe"), m_folder + L"\\KeyPulse.exe");
    testsupport::KeyRecorder keys;
    StartAgent();
    SetButton(3, 1, L"", L"", L"", 0x41);
    ASSERT_EQ(Sim(L"tap 3"), 0);
    Sync();
    // KeyPulse may still be sending when the agent's thread is done: the recorder's marker waits for it.
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (keys.Events().size() < 2 && GetTickCount64() < deadline) {
        ASSERT_TRUE(keys.Flush());
    }
    ASSERT_EQ(keys.Events().size(), 2u);
    EXPECT_EQ(keys.Events()[0].virtualKey, 0x41u);
    EXPECT_FALSE(keys.Events()[0].IsUp());
    EXPECT_TRUE(keys.Events()[1].IsUp());
}

// A button holding a key combination starts KeyPulse with the combination's canonical text, at the press
// and at every repeat of a hold; an empty, invalid or missing combination leaves the single key's road.
TEST_F(AgentProcess, AKeyboardEventWithAKeyCombinationStartsKeyPulseWithItAndRepeatsIt) {
    const std::wstring keyPulse = testsupport::InstallProbe(m_folder, L"KeyPulse.exe");
    const struct {
        int button;
        const wchar_t* keys;  // null: no value
        const wchar_t* arguments;
    } cases[] = {
        {1, L" win + shift + s ", L"Shift+Win+S"},
        {2, L"", L"65"},
        {3, L"Ctrl+Hyper", L"65"},
        {4, nullptr, L"65"},
    };
    for (const auto& c : cases) {
        SetButton(c.button, 1, L"", L"", L"", 65);
        if (c.keys) {
            CcRegistryWrite(c.button, L"Keys", c.keys);
        }
    }
    StartAgent();
    ProbeLog log(keyPulse);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        log.Clear();
        ASSERT_EQ(Sim(testsupport::Format(L"tap %d", c.button)), 0);
        std::vector<ProbeRecord> records;
        ASSERT_TRUE(log.WaitForRecords(1, kWait, &records));
        EXPECT_EQ(records[0].arguments, c.arguments);
        Sync();
        EXPECT_EQ(log.Read().size(), 1u);
    }
    EXPECT_FALSE(ReadValue(L"Btn4Keys").exists) << "a press wrote the missing combination";

    log.Clear();
    ASSERT_EQ(Sim(L"press 1"), 0);
    std::vector<ProbeRecord> records;
    ASSERT_TRUE(log.WaitForRecords(3, kWait, &records)) << "the hold did not repeat";
    ASSERT_EQ(Sim(L"release 1"), 0);
    Sync();
    for (const ProbeRecord& record : log.Read()) {
        EXPECT_EQ(record.arguments, L"Shift+Win+S");
    }
}

TEST_F(AgentProcess, APressSeedsMissingSettingsAndHealsWrongTypes) {
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    const std::wstring text = L"10";
    WriteValue(L"Btn2EnableButton", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    StartAgent();
    ASSERT_EQ(Sim(L"tap 2"), 0);
    ASSERT_TRUE(ProbeLog(glow).WaitForRecords(1, kWait));
    Sync();
    const testsupport::TestRegistryKey::Value enable = ReadValue(L"Btn2EnableButton");
    EXPECT_EQ(enable.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(enable.AsDword(), 1u);
    EXPECT_EQ(ReadValue(L"Btn2Program").AsString(), L"GlowAdjust.exe");
    EXPECT_EQ(ReadValue(L"Btn2CmdLine").AsString(), L"BRIGHTNESS_UP");
    EXPECT_EQ(ReadValue(L"Btn2ScanCode").AsDword(), 1000u);
    EXPECT_EQ(ReadValue(L"Btn2Explanation").AsString(), L"Brighter");
    EXPECT_EQ(ReadValue(L"Btn2CurrentDir").AsString(), L"C:\\");
    EXPECT_EQ(ReadValue(L"SoundModeSet").AsDword(), 0u);
    EXPECT_FALSE(ReadValue(L"Btn2ViewStyle").exists);
    EXPECT_FALSE(ReadValue(L"Btn3Program").exists);
}

TEST_F(AgentProcess, SessionAndPowerEventsReleaseAndBindTheLibrary) {
    StartAgent();
    const struct {
        UINT message;
        WPARAM event;
        LRESULT result;
        bool loadedAfter;
    } steps[] = {
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0, false},  {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0, true},
        {WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0, false},
        {WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0, true}, {WM_POWERBROADCAST, PBT_APMSUSPEND, 0, false},
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "message " << step.message << " event " << step.event);
        EXPECT_EQ(SendMessageW(m_window, step.message, step.event, 0), step.result);
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - record.unloads, step.loadedAfter ? 1 : 0) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.lastProcessId, m_agent->ProcessId());
    }
    // Button messages are handled while unbound too.
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    SetButton(1, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_EQ(Sim(L"tap 1"), 0);
    EXPECT_TRUE(ProbeLog(glow).WaitForRecords(1, kWait));
}

// The agent and the settings program saving at the same time: every value keeps its type and one of
// the values that somebody wrote.
TEST_F(AgentProcess, TheAgentAndASavingSettingsProgramNeverMixValues) {
    StartAgent();
    for (int button = 1; button <= 4; ++button) {
        SetButton(button, 0, L"ViewRouter.exe", L"");
    }
    CTextMgr texts(L"");
    CButtonStore store(texts);
    ButtonConfig saved[kButtonCount] = {};
    for (int button = 1; button <= kButtonCount; ++button) {
        saved[button - 1].EnableButton = 1;
        wcscpy(saved[button - 1].Program, L"ViewRouter.exe");
        saved[button - 1].ScanCode = 65;
    }
    wcscpy(saved[4].Program, m_syncProbe.c_str());
    for (int round = 0; round < 30; ++round) {
        // Missing values make the agent seed while this process saves.
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_SET_VALUE, &key);
        for (int button = 1; button <= 4; ++button) {
            RegDeleteValueW(key, testsupport::Format(L"Btn%dProgram", button).c_str());
            RegDeleteValueW(key, testsupport::Format(L"Btn%dScanCode", button).c_str());
        }
        RegCloseKey(key);
        for (int button = 1; button <= 4; ++button) {
            PostMessageW(m_window, RegisterWindowMessageW(agent::kButtonMessageName), button, 1);
            PostMessageW(m_window, RegisterWindowMessageW(agent::kButtonMessageName), button, 0);
        }
        store.SaveButtonConfigs(saved, 0);
        for (int button = 1; button <= 4; ++button) {
            const auto program = ReadValue(testsupport::Format(L"Btn%dProgram", button));
            const auto scanCode = ReadValue(testsupport::Format(L"Btn%dScanCode", button));
            if (program.exists) {
                EXPECT_EQ(program.type, static_cast<DWORD>(REG_SZ));
                const std::wstring text = program.AsString();
                // Saved, the unset marker, or the button's default (only button 2 has one).
                EXPECT_TRUE(text == L"ViewRouter.exe" || text == L"Err" || text.empty() || text == L"GlowAdjust.exe")
                    << testing::PrintToString(text);
            }
            if (scanCode.exists) {
                EXPECT_EQ(scanCode.type, static_cast<DWORD>(REG_DWORD));
                const DWORD code = scanCode.AsDword();
                EXPECT_TRUE(code == 65 || code == 255 || code == 0 || code == 1000) << code;
            }
        }
    }
    Sync();
    EXPECT_TRUE(m_agent->IsRunning());
}

// Bursts of button messages, lock/unlock cycles and a flood of presses without pause: the agent's
// threads and handles end where they started. The figures are printed for the record.
TEST_F(AgentProcess, FloodsAndBurstsLeaveNoThreadsOrHandlesBehind) {
    StartAgent();
    SetButton(1, 0, L"ViewRouter.exe", L"");
    Sync();
    const DWORD agentId = m_agent->ProcessId();
    const long threadsBefore = testsupport::CountProcessThreads(agentId);
    const long handlesBefore = testsupport::CountProcessHandles(agentId);
    const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);

    for (int burst = 0; burst < 50; ++burst) {
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
        }
        Sync();
    }
    for (int cycle = 0; cycle < 1000; ++cycle) {
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    }
    long peak = 0;
    LARGE_INTEGER frequency, floodStart, drained;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&floodStart);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
        if (i % 100 == 0) {
            peak = std::max(peak, testsupport::CountProcessThreads(agentId));
        }
    }
    ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
    long threads = threadsBefore + 1;
    while (threads > threadsBefore) {
        threads = testsupport::CountProcessThreads(agentId);
        peak = std::max(peak, threads);
        QueryPerformanceCounter(&drained);
        ASSERT_LT(static_cast<double>(drained.QuadPart - floodStart.QuadPart) / frequency.QuadPart, 120.0)
            << "the flood's threads did not end";
    }
    Sync();
    const long threadsAfter = testsupport::CountProcessThreads(agentId);
    const long handlesAfter = testsupport::CountProcessHandles(agentId);
    std::printf("agent threads %ld -> %ld, handles %ld -> %ld; flood of 2000: peak %ld threads, drained in %.2f s\n",
                threadsBefore, threadsAfter, handlesBefore, handlesAfter, peak,
                static_cast<double>(drained.QuadPart - floodStart.QuadPart) / frequency.QuadPart);
    EXPECT_TRUE(m_agent->IsRunning());
    EXPECT_LE(threadsAfter, threadsBefore);
    EXPECT_LE(handlesAfter, handlesBefore);
    EXPECT_EQ(m_monitor.Read().loads - m_monitor.Read().unloads, 1);
}

// Floods of taps with the sound on, its file beside the agent and missing: the agent drains them on a
// few threads, none is left behind, and each press is handled (the last one, a probe's, runs after all).
TEST_F(AgentProcess, FloodsWithTheSoundOnDrainOnAFewThreads) {
    for (const bool soundFile : {true, false}) {
        SCOPED_TRACE(soundFile ? "sound file present" : "sound file missing");
        const std::wstring wave = m_folder + L"\\2nd_display.wav";
        DeleteFileW(wave.c_str());
        if (soundFile) {
            testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"2nd_display.wav"), wave);
        }
        const DWORD on = 1;
        WriteValue(L"SoundModeSet", REG_DWORD, &on, sizeof on);
        StartAgent();
        SetButton(1, 0, L"ViewRouter.exe", L"");
        PlayFirstSound();
        const DWORD agentId = m_agent->ProcessId();
        const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);
        const AgentThreads threadsBefore = ListAgentThreads();
        const auto handleListBefore = testsupport::ListProcessHandles(agentId);
        const long handlesBefore = static_cast<long>(handleListBefore.size());
        const long countBefore = static_cast<long>(threadsBefore.own.size() + threadsBefore.others.size());
        long peak = countBefore;
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
            if (i % 50 == 0) {
                peak = std::max(peak, testsupport::CountProcessThreads(agentId));
            }
        }
        Sync();
        // Every thread of the agent's own that the flood started ends: the extra workers after their idle
        // time, the player's after its own; of the others, the one that played the last sound once it is
        // over. The count alone could match while one of them still runs in place of a thread that was
        // there before.
        const AgentThreads threadsAfter = WaitForAgentThreads(threadsBefore.own, kSoundSystemThreads);
        const auto handleListAfter = testsupport::ListProcessHandles(agentId);
        const long handlesAfter = static_cast<long>(handleListAfter.size());
        // A sound system thread started since holds its handle and one object of its own: the agent's
        // handles are those of before, plus those.
        const long soundSystemStarts = static_cast<long>(std::count_if(
            threadsAfter.others.begin(), threadsAfter.others.end(),
            [&](DWORD thread) { return threadsBefore.others.count(thread) == 0; }));
        std::printf("threads %zu + %zu -> %zu + %zu (own + others; peak %ld in all), handles %ld -> %ld\n",
                    threadsBefore.own.size(), threadsBefore.others.size(), threadsAfter.own.size(),
                    threadsAfter.others.size(), peak, handlesBefore, handlesAfter);
        // The workers, the sound player and the sound system's own playing thread.
        EXPECT_LE(peak - countBefore, 4 + 2);
        EXPECT_EQ(threadsAfter.own, threadsBefore.own);
        EXPECT_LE(threadsAfter.others.size(), kSoundSystemThreads);
        EXPECT_LE(handlesAfter, handlesBefore + 2 * soundSystemStarts)
            << "new (handle:type): " << testsupport::DescribeNewHandles(handleListBefore, handleListAfter);
        EXPECT_TRUE(m_agent->IsRunning());
        ASSERT_EQ(testsupport::RunProgram(m_agentPath, L"/E").exitCode, 0u);
        DWORD exitCode = 1;
        EXPECT_TRUE(m_agent->WaitForEnd(&exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

// A flood of presses of a button that starts a real program: every press starts it exactly once.
TEST_F(AgentProcess, AFloodOfPressesOfAProgramStartsItOncePerPress) {
    const std::wstring tool = testsupport::InstallProbe(m_temp.MakeDir(L"Tools"), L"Flood Tool.exe");
    ProbeLog log(tool);
    StartAgent();
    SetButton(1, 0, tool, L"flood");
    const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);
    const long threadsBefore = testsupport::CountProcessThreads(m_agent->ProcessId());
    long peak = threadsBefore;
    constexpr size_t kPresses = 200;
    for (size_t i = 0; i < kPresses; ++i) {
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
    }
    std::vector<testsupport::ProbeRecord> starts;
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (log.Read().size() < kPresses && GetTickCount64() < deadline) {
        peak = std::max(peak, testsupport::CountProcessThreads(m_agent->ProcessId()));
        log.WaitForRecords(log.Read().size() + 1, 1000);
    }
    Sync();
    starts = log.Read();
    EXPECT_EQ(starts.size(), kPresses) << "presses were lost or doubled";
    for (const testsupport::ProbeRecord& start : starts) {
        EXPECT_EQ(start.arguments, L"flood");
    }
    std::printf("threads %ld, peak %ld during %zu starts\n", threadsBefore, peak, kPresses);
    EXPECT_LE(peak - threadsBefore, 4);
}

// "/E" while thousands of presses wait in the agent's queue: the agent ends at once, in order.
TEST_F(AgentProcess, TheStopSwitchEndsTheAgentInTheMiddleOfAFlood) {
    const DWORD on = 1;
    WriteValue(L"SoundModeSet", REG_DWORD, &on, sizeof on);
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"2nd_display.wav"), m_folder + L"\\2nd_display.wav");
    const testsupport::TpadApiRecord before = m_monitor.Read();
    StartAgent();
    SetButton(1, 0, L"ViewRouter.exe", L"");
    const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
    }
    LARGE_INTEGER frequency, stopAsked, ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&stopAsked);
    const testsupport::ProgramRun stop = testsupport::RunProgram(m_agentPath, L"/E");
    EXPECT_TRUE(stop.finished);
    EXPECT_EQ(stop.exitCode, 0u);
    DWORD exitCode = 1;
    ASSERT_TRUE(m_agent->WaitForEnd(&exitCode));
    QueryPerformanceCounter(&ended);
    std::printf("the agent ended %.2f s after the stop was asked for\n",
                static_cast<double>(ended.QuadPart - stopAsked.QuadPart) / frequency.QuadPart);
    EXPECT_EQ(exitCode, 0u);
    const testsupport::TpadApiRecord record = m_monitor.Read();
    EXPECT_EQ(record.unloads - before.unloads, 1) << TpadApiMonitor::Describe(record);
    EXPECT_EQ(record.unloadsAtExit, before.unloadsAtExit) << "the agent ended without freeing the library";
}

// Libraries placed beside the agent under the names of system libraries it uses are never loaded: it
// takes them from the system folder. An ordinary import in the same folder takes the planted ones,
// which shows the check can fail.
TEST_F(AgentProcess, LibrariesPlantedBesideTheAgentAreNeverLoaded) {
    const std::vector<std::wstring> libraries = {L"winmm", L"wtsapi32", L"powrprof"};
    for (const std::wstring& library : libraries) {
        testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"planted\\" + library + L".dll"),
                                    m_folder + L"\\" + library + L".dll");
    }
    const std::wstring control = m_folder + L"\\ImportsSystemLibraries.exe";
    testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"imports_system_libraries.exe"), control);
    NativeLibrariesFirst overrides({L"SentrelBtnCtrlHideWindow.exe", L"ImportsSystemLibraries.exe"}, libraries);
    const auto loadRecord = [&](const std::wstring& library) { return m_folder + L"\\" + library + L".dll.loaded"; };

    EXPECT_TRUE(testsupport::RunProgram(control, L"").finished);
    for (const std::wstring& library : libraries) {
        EXPECT_NE(GetFileAttributesW(loadRecord(library).c_str()), INVALID_FILE_ATTRIBUTES)
            << "the control did not take the planted " << testing::PrintToString(library);
        DeleteFileW(loadRecord(library).c_str());
    }

    // The agent registers for session events as it starts (wtsapi32), plays the sound of a press
    // (winmm) and asks the power policy at a resume (powrprof).
    const DWORD on = 1;
    WriteValue(L"SoundModeSet", REG_DWORD, &on, sizeof on);
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"2nd_display.wav"), m_folder + L"\\2nd_display.wav");
    StartAgent();
    SetButton(1, 0, L"ViewRouter.exe", L"");
    PlayFirstSound();
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 0);
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 0);
    const testsupport::TpadApiRecord record = m_monitor.Read();
    EXPECT_EQ(record.loads - record.unloads, 1) << "the resume did not bind again";
    // Each library is loaded in the agent, from the system folder; the sound may take a moment.
    wchar_t systemFolder[MAX_PATH];
    GetSystemDirectoryW(systemFolder, MAX_PATH);
    std::wstring system = systemFolder;
    CharLowerBuffW(&system[0], static_cast<DWORD>(system.size()));
    for (const std::wstring& library : libraries) {
        SCOPED_TRACE(testing::PrintToString(library));
        const std::wstring expected = system + L"\\" + library + L".dll";
        const ULONGLONG deadline = GetTickCount64() + kWait;
        std::vector<std::wstring> loaded;
        do {
            loaded = LoadedLibraries(m_agent->ProcessId());
        } while (std::find(loaded.begin(), loaded.end(), expected) == loaded.end() && GetTickCount64() < deadline &&
                 !testsupport::PumpUntilSignalled(nullptr, 20));
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), expected), loaded.end());
    }
    ASSERT_EQ(testsupport::RunProgram(m_agentPath, L"/E").exitCode, 0u);
    DWORD exitCode = 1;
    EXPECT_TRUE(m_agent->WaitForEnd(&exitCode));
    for (const std::wstring& library : libraries) {
        EXPECT_EQ(GetFileAttributesW(loadRecord(library).c_str()), INVALID_FILE_ATTRIBUTES)
            << "the agent loaded the planted " << testing::PrintToString(library);
    }
}

}  // namespace
