#pragma once

// The real agent program as the process tests drive it: its settings key cleared, programs' own keys
// written, windows brought to the front, its loaded libraries listed, and the fixture that starts it from a
// folder with a blank in its name beside the button simulator, the probes and the stand-in library.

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

namespace agentprocesstest {

constexpr DWORD kWait = 15000;

inline void DeleteSettingsKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProgramSettingsKey);
}

// Button `button` of program `program` (its key below the programs key) starts `path` with `cmdLine`;
// an `enable` of 0 makes it do nothing there.
inline void SetProgramButton(const std::wstring& program, int button, DWORD enable, const std::wstring& path,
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
inline bool BringToFront(HWND window) {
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
inline std::vector<std::wstring> LoadedLibraries(DWORD processId) {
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

}  // namespace agentprocesstest
