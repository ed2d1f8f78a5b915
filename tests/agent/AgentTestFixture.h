#pragma once

// The agent inside the test process, as the agent tests drive it: a recorder of its actions and sounds
// (written from its action threads), the seams that answer its platform questions, and the fixture that
// makes an agent over a private settings key and a stand-in touch-panel library.

#include <gtest/gtest.h>

#include <windows.h>
#include <pbt.h>
#include <wtsapi32.h>

#include <algorithm>
#include <functional>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "Agent.h"
#include "AgentNames.h"
#include "ProbeLog.h"
#include "ProcessCounts.h"
#include "TestSupport.h"
#include "TpadApiMonitor.h"

using agent::CAgent;
using testsupport::TpadApiInstall;
using testsupport::TpadApiMonitor;
using testsupport::TpadFolder;
using testsupport::TpadVariant;

namespace agenttest {

struct Launch {
    LONGLONG counter;
    std::wstring path, parameters, directory;
};

// What the agent's action threads did, written from those threads.
class Recorder {
public:
    Recorder() {
        InitializeCriticalSection(&m_lock);
        m_changed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        m_gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    }
    ~Recorder() {
        CloseHandle(m_gate);
        CloseHandle(m_changed);
        DeleteCriticalSection(&m_lock);
    }

    // While the gate is closed every launch waits at it, as a program that is slow to start would.
    void CloseGate() { ResetEvent(m_gate); }
    void OpenGate() { SetEvent(m_gate); }

    void AddLaunch(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
        WaitForSingleObject(m_gate, INFINITE);
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        EnterCriticalSection(&m_lock);
        m_launches.push_back({now.QuadPart, path, parameters, directory});
        m_calls.push_back(std::wstring(L"start ") + path);
        LeaveCriticalSection(&m_lock);
        SetEvent(m_changed);
    }
    // The launcher's other calls of the system, in one order with its starts: "grant", "find <program>",
    // "show", "show or minimise".
    void AddCall(const std::wstring& call) {
        EnterCriticalSection(&m_lock);
        m_calls.push_back(call);
        LeaveCriticalSection(&m_lock);
        SetEvent(m_changed);
    }
    std::vector<std::wstring> Calls() {
        EnterCriticalSection(&m_lock);
        std::vector<std::wstring> copy = m_calls;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    void AddSound(const wchar_t* path) {
        EnterCriticalSection(&m_lock);
        m_sounds.push_back(path);
        LeaveCriticalSection(&m_lock);
    }
    std::vector<Launch> Launches() {
        EnterCriticalSection(&m_lock);
        std::vector<Launch> copy = m_launches;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    void Clear() {
        EnterCriticalSection(&m_lock);
        m_launches.clear();
        m_sounds.clear();
        m_calls.clear();
        LeaveCriticalSection(&m_lock);
    }
    std::vector<std::wstring> Sounds() {
        EnterCriticalSection(&m_lock);
        std::vector<std::wstring> copy = m_sounds;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    // Pumps this thread's messages (the agent's window lives here) until `count` calls named `call` (or
    // beginning with it) were made.
    bool WaitForCalls(const std::wstring& call, size_t count, DWORD timeoutMs) {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            ResetEvent(m_changed);
            const std::vector<std::wstring> calls = Calls();
            if (static_cast<size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::wstring& made) {
                    return made.rfind(call, 0) == 0;
                })) >= count) {
                return true;
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                return false;
            }
            testsupport::PumpUntilSignalled(m_changed, static_cast<DWORD>(deadline - now));
        }
    }
    // Pumps this thread's messages (the agent's window lives here) until `count` launches happened.
    bool WaitForLaunches(size_t count, DWORD timeoutMs) {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            ResetEvent(m_changed);
            if (Launches().size() >= count) {
                return true;
            }
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                return false;
            }
            testsupport::PumpUntilSignalled(m_changed, static_cast<DWORD>(deadline - now));
        }
    }

private:
    CRITICAL_SECTION m_lock;
    HANDLE m_changed;
    HANDLE m_gate;
    std::vector<Launch> m_launches;
    std::vector<std::wstring> m_sounds;
    std::vector<std::wstring> m_calls;
};

inline Recorder* g_recorder = nullptr;
// The program that the agent finds in the foreground at a press; written by the test's thread, which is
// the agent window's thread too.
inline std::wstring g_foreground;
inline bool g_consoleSession = true;
inline bool g_noPassword = true;
// The program that "runs" for the agent's finder, and its window (any other program runs nowhere);
// written by the test's thread before the presses.
inline std::wstring g_runningProgram;
inline HWND g_runningWindow = nullptr;

inline void RecordLaunch(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
    g_recorder->AddLaunch(path, parameters, directory);
}
inline void RecordSound(const wchar_t* path) { g_recorder->AddSound(path); }
inline void RecordGrant() { g_recorder->AddCall(L"grant"); }
inline HWND FindRecorded(const wchar_t* program) {
    g_recorder->AddCall(std::wstring(L"find ") + program);
    return !g_runningProgram.empty() && g_runningProgram == program ? g_runningWindow : nullptr;
}
inline void ShowRecorded(HWND, bool minimiseWhenInFront) {
    g_recorder->AddCall(minimiseWhenInFront ? L"show or minimise" : L"show");
}
inline bool ConsoleSession() { return g_consoleSession; }
inline agent::ForegroundProgram Foreground() {
    agent::ForegroundProgram program;
    lstrcpynW(program.fileName, g_foreground.c_str(), kTextChars);
    return program;
}
inline bool NoPassword() { return g_noPassword; }

// A platform whose starts and sounds go to the recorder; the rest is the system's.
inline agent::AgentPlatform RecordingPlatform() {
    agent::AgentPlatform platform;
    platform.launch = RecordLaunch;
    platform.playSound = RecordSound;
    platform.grantForeground = RecordGrant;
    platform.findProgramWindow = FindRecorded;
    platform.showProgramWindow = ShowRecorded;
    return platform;
}

inline double Milliseconds(LONGLONG from, LONGLONG to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to - from) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

constexpr int kFirstDelay = 400;
constexpr int kInterval = 100;
// Timers never fire early by more than the system's tick.
constexpr double kTimerSlack = 16.0;

class AgentTest : public testing::Test {
protected:
    AgentTest() {
        g_recorder = &m_recorder;
        g_foreground.clear();
        g_consoleSession = true;
        g_noPassword = true;
        g_runningProgram.clear();
        g_runningWindow = nullptr;
        WriteSettings(L"0");
        m_key.SetDword(L"SoundModeSet", 1);
        // Button 1 starts a program, so every action shows as one launch.
        m_key.SetDword(L"Btn1EnableButton", 1);
        m_key.SetDword(L"Btn1EnableAction", 0);
        m_key.SetString(L"Btn1Program", L"C:\\Tools\\Tool.exe");
        m_key.SetString(L"Btn1CmdLine", L"");
        m_key.SetString(L"Btn1CurrentDir", L"C:\\Tools");
        m_library.emplace(TpadVariant::Complete, TpadFolder::USBTab);
    }
    ~AgentTest() override {
        if (m_agent) {
            if (m_window) {
                DestroyWindow(m_window);
            }
            EXPECT_TRUE(m_agent->WaitForActions(10000));
        }
        // Drop the WM_QUIT that the agent's end posted to this thread.
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        g_recorder = nullptr;
    }

    void WriteSettings(const wchar_t* secondDisplayFlag) {
        testsupport::WriteUtf16File(
            m_settingsPath, testsupport::Format(L"[NVWSGUI]\r\nTimeUntilSecondMessage=%d\r\nTimeUntilThirdMessage=%d\r\n"
                                                L"SECOND_DISP_FLAG=%ls\r\nSoundModeSet=1\r\n",
                                                kFirstDelay, kInterval, secondDisplayFlag));
    }

    // An agent over this fixture's settings, whose actions, sounds and session checks are recorded.
    std::unique_ptr<CAgent> MakeAgent() {
        agent::AgentPlatform platform = RecordingPlatform();
        platform.isConsoleSession = ConsoleSession;
        platform.resumeNeedsNoPassword = NoPassword;
        platform.foregroundProgram = Foreground;
        platform.levelWindows = m_levelPlatform;
        const std::wstring folder = m_temp.Path() + L"\\";
        return std::make_unique<CAgent>(m_settingsPath.c_str(), folder.c_str(), platform, m_key.SubKey().c_str(),
                                        m_programs.SubKey().c_str());
    }

    // A value in program `program`'s key below this fixture's programs key (made when missing).
    void SetProgramRaw(const std::wstring& program, const wchar_t* name, DWORD type, const void* data,
                       DWORD bytes) {
        HKEY key = nullptr;
        const std::wstring path = m_programs.SubKey() + L"\\" + program;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        const LONG result = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes);
        RegCloseKey(key);
        ASSERT_EQ(result, ERROR_SUCCESS);
    }
    void SetProgramDword(const std::wstring& program, const wchar_t* name, DWORD value) {
        SetProgramRaw(program, name, REG_DWORD, &value, sizeof value);
    }
    void SetProgramString(const std::wstring& program, const wchar_t* name, const std::wstring& text) {
        SetProgramRaw(program, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    bool ProgramValueExists(const std::wstring& program, const wchar_t* name) {
        const std::wstring path = m_programs.SubKey() + L"\\" + program;
        return RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_ANY, nullptr, nullptr, nullptr) ==
               ERROR_SUCCESS;
    }
    // Button 1 of `program` starts `path`.
    void SetProgramStart(const std::wstring& program, const std::wstring& path) {
        SetProgramDword(program, L"Btn1EnableButton", 1);
        SetProgramDword(program, L"Btn1EnableAction", 0);
        SetProgramString(program, L"Btn1Program", path);
        SetProgramString(program, L"Btn1CurrentDir", L"C:\\Other");
    }
    // What one tap of button 1 started (empty paths for nothing).
    std::vector<std::wstring> TapOne() {
        m_recorder.Clear();
        Press(1);
        Release(1);
        EXPECT_TRUE(m_agent->WaitForActions(10000));
        std::vector<std::wstring> paths;
        for (const Launch& launch : m_recorder.Launches()) {
            paths.push_back(launch.path);
        }
        return paths;
    }

    // Creates the agent and its window, which binds the library.
    void StartAgent() {
        m_agent = MakeAgent();
        m_window = m_agent->CreateHiddenWindow(GetModuleHandleW(nullptr));
        ASSERT_NE(m_window, nullptr);
    }

    void Press(int button) { SendMessageW(m_window, agent::ButtonMessage, button, 1); }
    void Release(int button) { SendMessageW(m_window, agent::ButtonMessage, button, 0); }
    // True while the button's repeat timer exists (KillTimer would succeed); puts it back.
    bool RepeatTimerRuns(int button) {
        const UINT id = agent::kFirstTimerId + button - 1;
        if (!KillTimer(m_window, id)) {
            return false;
        }
        ADD_FAILURE() << "the timer was still armed";
        return true;
    }
    // Holds button 1 until `actions` actions have run, then releases it.
    void HoldFor(size_t actions) {
        const size_t before = m_recorder.Launches().size();
        Press(1);
        ASSERT_TRUE(m_recorder.WaitForLaunches(before + actions, 10000));
        Release(1);
        ASSERT_TRUE(m_agent->WaitForActions(10000));
    }
    bool Bound() const { return m_agent->GetDriver().IsBound(); }
    // Ends the agent as the system would at its end, so that the next case starts afresh.
    void EndAgent() {
        DestroyWindow(m_window);
        m_window = nullptr;
        EXPECT_FALSE(Bound());
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        m_agent.reset();
        m_recorder.Clear();
    }

    TpadApiMonitor m_monitor;
    std::optional<TpadApiInstall> m_library;
    testsupport::TempDir m_temp;
    std::wstring m_settingsPath = m_temp.File(L"ShortcutButton.ini");
    testsupport::TestRegistryKey m_key;
    testsupport::TestRegistryKey m_programs;
    Recorder m_recorder;
    std::unique_ptr<CAgent> m_agent;
    HWND m_window = nullptr;
    // What the agent's level windows ask of the system (the system's own unless a test chooses).
    agent::LevelWindowPlatform m_levelPlatform;
};

}  // namespace agenttest
