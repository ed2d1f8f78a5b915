// The agent inside the test process: its real hidden window, timers, action threads and binding of the
// stand-in touch-panel library, with the shell start, the sound and the session queries replaced by
// recorders so that every action and sound is seen the moment it happens.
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

namespace {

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
        LeaveCriticalSection(&m_lock);
        SetEvent(m_changed);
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
        LeaveCriticalSection(&m_lock);
    }
    std::vector<std::wstring> Sounds() {
        EnterCriticalSection(&m_lock);
        std::vector<std::wstring> copy = m_sounds;
        LeaveCriticalSection(&m_lock);
        return copy;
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
};

Recorder* g_recorder = nullptr;
// The program that the agent finds in the foreground at a press; written by the test's thread, which is
// the agent window's thread too.
std::wstring g_foreground;
bool g_consoleSession = true;
bool g_noPassword = true;

void RecordLaunch(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
    g_recorder->AddLaunch(path, parameters, directory);
}
void RecordSound(const wchar_t* path) { g_recorder->AddSound(path); }
bool ConsoleSession() { return g_consoleSession; }
agent::ForegroundProgram Foreground() {
    agent::ForegroundProgram program;
    lstrcpynW(program.fileName, g_foreground.c_str(), kTextChars);
    return program;
}
bool NoPassword() { return g_noPassword; }

double Milliseconds(LONGLONG from, LONGLONG to) {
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
        agent::AgentPlatform platform;
        platform.launch = RecordLaunch;
        platform.playSound = RecordSound;
        platform.isConsoleSession = ConsoleSession;
        platform.resumeNeedsNoPassword = NoPassword;
        platform.foregroundProgram = Foreground;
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
};

TEST_F(AgentTest, AHoldRepeatsAfterTheFirstDelayThenAtEveryIntervalUntilTheRelease) {
    StartAgent();
    LARGE_INTEGER pressed;
    QueryPerformanceCounter(&pressed);
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(4, 10000));
    Release(1);
    EXPECT_FALSE(RepeatTimerRuns(1)) << "a repeat could still follow the release";
    ASSERT_TRUE(m_agent->WaitForActions(10000));

    const std::vector<Launch> launches = m_recorder.Launches();
    ASSERT_EQ(launches.size(), 4u) << "an action followed the release";
    EXPECT_EQ(launches[0].path, L"\"C:\\Tools\\Tool.exe\"");
    EXPECT_EQ(launches[0].directory, L"C:\\Tools");
    // Repeat k is due S + (k - 1) T after the press: never earlier, whatever the delays before it.
    for (size_t k = 1; k < launches.size(); ++k) {
        const double due = kFirstDelay + static_cast<double>(k - 1) * kInterval;
        EXPECT_GE(Milliseconds(pressed.QuadPart, launches[k].counter), due - kTimerSlack) << "repeat " << k;
    }
    const double first = Milliseconds(launches[0].counter, launches[1].counter);
    for (size_t k = 2; k < launches.size(); ++k) {
        EXPECT_LT(Milliseconds(launches[k - 1].counter, launches[k].counter), first)
            << "repeat " << k << " waited for the first delay again";
    }
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 0u);
}

// Actions far slower than the repeats: the repeats do not pile up behind them, and none that waits
// acts after the release.
TEST_F(AgentTest, RepeatsOfASlowActionNeverPileUpAndNoneWaitingActsAfterTheRelease) {
    StartAgent();
    m_recorder.CloseGate();
    Press(1);
    // Ten repeats' time: the press and three repeats hold the four workers, the rest would queue.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    CcScopedHandle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    while (m_agent->GetEvents().GetState(1).RepeatCount < 11 && GetTickCount64() < deadline) {
        testsupport::PumpUntilSignalled(never.Get(), 20);
    }
    ASSERT_GE(m_agent->GetEvents().GetState(1).RepeatCount, 11u);
    Release(1);
    m_recorder.OpenGate();
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), static_cast<size_t>(agent::CActionWorkers::kMaxWorkers))
        << "only the actions that had started before the release ran";
}

// Each hidden window drives the agent that made it, whichever agent was made last.
TEST_F(AgentTest, EachWindowDrivesTheAgentThatMadeIt) {
    StartAgent();
    const std::unique_ptr<CAgent> made = MakeAgent();
    CAgent& second = *made;
    const HWND secondWindow = second.CreateHiddenWindow(GetModuleHandleW(nullptr));
    ASSERT_NE(secondWindow, nullptr);
    ASSERT_NE(secondWindow, m_window);

    Press(1);
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 1u);
    EXPECT_EQ(second.GetEvents().GetState(1).RepeatCount, 0u);
    SendMessageW(secondWindow, agent::ButtonMessage, 2, 1);
    EXPECT_EQ(second.GetEvents().GetState(2).RepeatCount, 1u);
    EXPECT_EQ(m_agent->GetEvents().GetState(2).RepeatCount, 0u);
    Release(1);
    SendMessageW(secondWindow, agent::ButtonMessage, 2, 0);
    DestroyWindow(secondWindow);
    EXPECT_TRUE(second.WaitForActions(10000));
}

TEST_F(AgentTest, ASecondPressWithoutAReleaseWaitsForTheFirstDelayAgain) {
    StartAgent();
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(3, 10000));  // the press and two repeats
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 3u);
    Press(1);
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 1u);
    ASSERT_TRUE(m_recorder.WaitForLaunches(5, 10000));
    Release(1);
    const std::vector<Launch> launches = m_recorder.Launches();
    EXPECT_GE(Milliseconds(launches[3].counter, launches[4].counter), kFirstDelay - kTimerSlack);
}

TEST_F(AgentTest, TwoButtonsHeldRepeatIndependently) {
    m_key.SetDword(L"Btn2EnableButton", 1);
    m_key.SetDword(L"Btn2EnableAction", 1);
    m_key.SetDword(L"Btn2ScanCode", 66);
    m_key.SetString(L"Btn2CurrentDir", L"");
    StartAgent();
    Press(1);
    Press(2);
    ASSERT_TRUE(m_recorder.WaitForLaunches(6, 10000));
    Release(1);
    Release(2);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    size_t keyboardEvents = 0;
    for (const Launch& launch : m_recorder.Launches()) {
        keyboardEvents += launch.parameters == L"66";
    }
    EXPECT_GE(keyboardEvents, 2u);
    EXPECT_GE(m_recorder.Launches().size() - keyboardEvents, 2u);
}

TEST_F(AgentTest, TheSoundPlaysOncePerHoldOnlyWhenSwitchedOnAndNotForTheSecondDisplay) {
    const struct {
        DWORD soundMode;
        const wchar_t* secondDisplayFlag;
        size_t soundsPerHold;
    } cases[] = {{1, L"0", 1}, {1, L"", 1}, {1, L"1 x", 1}, {0, L"0", 0}, {2, L"0", 0}, {1, L"1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "SoundModeSet " << c.soundMode << ", SECOND_DISP_FLAG "
                                        << testing::PrintToString(std::wstring(c.secondDisplayFlag)));
        m_key.SetDword(L"SoundModeSet", c.soundMode);
        WriteSettings(c.secondDisplayFlag);
        // "1" also moves the library to the USBRTP folder.
        TpadApiInstall secondDisplayLibrary(TpadVariant::Complete, TpadFolder::USBRTP);
        StartAgent();
        ASSERT_TRUE(Bound());
        HoldFor(4);
        HoldFor(2);
        const std::vector<std::wstring> sounds = m_recorder.Sounds();
        EXPECT_EQ(sounds.size(), 2 * c.soundsPerHold);
        for (const std::wstring& sound : sounds) {
            EXPECT_EQ(sound, m_temp.Path() + L"\\2nd_display.wav");
        }
        EndAgent();
    }
}

// The sound says that a press did something: a button that is off where it is pressed (in the settings
// key, or in the front program's own key) is silent, and one that a program's key turns on sounds there.
TEST_F(AgentTest, TheSoundPlaysOnlyForAButtonThatActsWhereItIsPressed) {
    SetProgramDword(L"Quiet.exe", L"Btn1EnableButton", 0);
    SetProgramString(L"Quiet.exe", L"Btn1Program", L"C:\\Other\\Slides.exe");
    SetProgramStart(L"Own.exe", L"C:\\Other\\Own.exe");
    StartAgent();
    const struct {
        DWORD enabled;  // the settings key's Btn1EnableButton
        const wchar_t* foreground;
        size_t starts;
    } cases[] = {
        {1, L"", 1},           {0, L"", 0},         {1, L"Quiet.exe", 0}, {0, L"Quiet.exe", 0},
        {0, L"Own.exe", 1},    {1, L"Own.exe", 1},  {0, L"Another.exe", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Btn1EnableButton " << c.enabled << " in front of "
                                        << testing::PrintToString(std::wstring(c.foreground)));
        m_key.SetDword(L"Btn1EnableButton", c.enabled);
        g_foreground = c.foreground;
        EXPECT_EQ(TapOne().size(), c.starts);
        EXPECT_EQ(m_recorder.Sounds().size(), c.starts) << "one sound for a press that starts something, else none";
    }
}

// Taps come faster than their action threads get to the sound: a thread may run after its own release
// and after the next press. Each tap is one hold with one action, so each sounds exactly once.
TEST_F(AgentTest, QuickTapsSoundOnceEachWhenTheirActionsRunLate) {
    StartAgent();
    ASSERT_TRUE(Bound());
    constexpr size_t kTaps = 40;
    for (size_t tap = 0; tap < kTaps; ++tap) {
        Press(1);
        Release(1);
    }
    ASSERT_TRUE(m_recorder.WaitForLaunches(kTaps, 20000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), kTaps);
    EXPECT_EQ(m_recorder.Sounds().size(), kTaps);
}

TEST_F(AgentTest, ALockDuringAHoldStopsTheRepeatsAndKeepsTheHoldsSound) {
    StartAgent();
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(2, 10000));
    EXPECT_EQ(SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0), 0);
    EXPECT_FALSE(RepeatTimerRuns(1));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Sounds().size(), 1u);
    // No release came: the next hold is silent, the one after the release sounds again.
    HoldFor(1);
    EXPECT_EQ(m_recorder.Sounds().size(), 1u);
    HoldFor(1);
    EXPECT_EQ(m_recorder.Sounds().size(), 2u);
}

// No release message comes while the machine sleeps: a hold ends at the suspend, as at a lock.
TEST_F(AgentTest, ASuspendDuringAHoldStopsTheRepeats) {
    StartAgent();
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(2, 10000));
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 0);
    EXPECT_FALSE(RepeatTimerRuns(1));
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 0u);
    EXPECT_FALSE(Bound());
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 0);
    EXPECT_TRUE(Bound());
    EXPECT_FALSE(RepeatTimerRuns(1)) << "the resume started the repeats again";
}

// Timer messages for timers that are not armed, sent or posted as another program could: nothing starts.
TEST_F(AgentTest, TimerMessagesThatTheAgentDidNotArmStartNothing) {
    StartAgent();
    HoldFor(1);  // button 1's timer existed once; none runs now
    const size_t before = m_recorder.Launches().size();
    const UINT_PTR ids[] = {agent::kFirstTimerId, agent::kFirstTimerId + 1, agent::kFirstTimerId + 4, 1, 0x7FFF};
    for (UINT_PTR id : ids) {
        SendMessageW(m_window, WM_TIMER, id, 0);
        PostMessageW(m_window, WM_TIMER, id, 0);
    }
    MSG message;
    while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), before);
    for (int button = 1; button <= 5; ++button) {
        EXPECT_EQ(m_agent->GetEvents().GetState(button).RepeatCount, 0u) << "button " << button;
    }
    EXPECT_FALSE(RepeatTimerRuns(1));
}

// A key that can be read but not written: a button whose values are all there still works (the read
// asks for no write access), one whose program is missing starts nothing, not even its marker.
TEST_F(AgentTest, AKeyThatCannotBeWrittenStartsOnlyWhatIsSet) {
    m_key.SetDword(L"Btn2EnableButton", 1);
    m_key.SetDword(L"Btn2EnableAction", 0);
    m_key.SetString(L"Btn2CmdLine", L"");
    m_key.SetString(L"Btn2CurrentDir", L"");
    m_key.SetString(L"Btn3Program", L"Err");
    m_key.SetDword(L"Btn3EnableButton", 1);
    m_key.SetDword(L"Btn3EnableAction", 0);
    m_key.SetString(L"Btn3CmdLine", L"");
    m_key.SetString(L"Btn3CurrentDir", L"");
    m_key.DenyWrites();
    StartAgent();
    for (int button : {2, 3, 1}) {
        Press(button);
        Release(button);
    }
    ASSERT_TRUE(m_recorder.WaitForLaunches(1, 10000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    const std::vector<Launch> launches = m_recorder.Launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, L"\"C:\\Tools\\Tool.exe\"");
    EXPECT_FALSE(m_key.Get(L"Btn2Program").exists);
    EXPECT_EQ(m_key.Get(L"Btn3Program").AsString(), L"Err");
}

// A flood of taps with the sound on: each runs its action and asks for its sound exactly once, on no
// more threads than the agent's workers.
TEST_F(AgentTest, AFloodOfTapsRunsEveryActionOnAFewWorkers) {
    StartAgent();
    const DWORD self = GetCurrentProcessId();
    const long threadsBefore = testsupport::CountProcessThreads(self);
    constexpr size_t kTaps = 2000;
    long peak = threadsBefore;
    for (size_t tap = 0; tap < kTaps; ++tap) {
        PostMessageW(m_window, agent::ButtonMessage, 1, 1);
        PostMessageW(m_window, agent::ButtonMessage, 1, 0);
        if (tap % 200 == 0) {
            peak = std::max(peak, testsupport::CountProcessThreads(self));
        }
    }
    ASSERT_TRUE(m_recorder.WaitForLaunches(kTaps, 60000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), kTaps) << "taps were lost or doubled";
    EXPECT_EQ(m_recorder.Sounds().size(), kTaps);
    EXPECT_LE(m_agent->GetWorkers().GetPeakThreads(), agent::CActionWorkers::kMaxWorkers);
    EXPECT_LE(peak - threadsBefore, agent::CActionWorkers::kMaxWorkers);
    // The workers beyond the first end once idle.
    EXPECT_LE(testsupport::WaitForThreadCountAtMost(self, threadsBefore, 10000), threadsBefore);
}

TEST_F(AgentTest, ButtonsOutsideOneToFiveAreIgnored) {
    StartAgent();
    for (WPARAM button : {WPARAM(0), WPARAM(6)}) {
        EXPECT_EQ(SendMessageW(m_window, agent::ButtonMessage, button, 1), 1);
    }
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_TRUE(m_recorder.Launches().empty());
    for (int button = 1; button <= 5; ++button) {
        EXPECT_EQ(m_agent->GetEvents().GetState(button).TimerId, 0u);
    }
}

TEST_F(AgentTest, APressSeedsTheButtonsMissingSettings) {
    testsupport::TestRegistryKey empty;
    testsupport::WriteUtf16File(m_settingsPath,
                                L"[NVWSGUI]\r\nSoundModeSet=1\r\n[IDB_BUTTON3]\r\nEnableButton=1\r\nEnableAction=1\r\n"
                                L"Program=GlowAdjust.exe\r\nCmdLine=BRIGHTNESS_UP\r\nScanCode=1000\r\n"
                                L"Explanation=Brighter\r\nCurrentDir=\r\n");
    agent::AgentPlatform platform;
    platform.launch = RecordLaunch;
    platform.playSound = RecordSound;
    const std::wstring folder = m_temp.Path() + L"\\";
    m_agent.reset(new CAgent(m_settingsPath.c_str(), folder.c_str(), platform, empty.SubKey().c_str()));
    m_window = m_agent->CreateHiddenWindow(GetModuleHandleW(nullptr));
    Press(3);
    Release(3);
    ASSERT_TRUE(m_recorder.WaitForLaunches(1, 10000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches()[0].path, L"\"" + folder + L"KeyPulse.exe\"");
    EXPECT_EQ(m_recorder.Launches()[0].parameters, L"1000");
    EXPECT_EQ(empty.Get(L"Btn3Program").AsString(), L"GlowAdjust.exe");
    EXPECT_EQ(empty.Get(L"Btn3ScanCode").AsDword(), 1000u);
    EXPECT_EQ(empty.Get(L"SoundModeSet").AsDword(), 1u);
    EXPECT_FALSE(empty.Get(L"Btn3ViewStyle").exists) << "ViewStyle is the settings program's";
    EXPECT_FALSE(empty.Get(L"Btn1Program").exists) << "another button was seeded";
}

// A program's own setting of a button applies while that program is in the front at the press; the
// settings key's everywhere else, and for the buttons the program has no setting of.
TEST_F(AgentTest, AProgramsOwnSettingAppliesOnlyToItsButtonsWhileItIsInTheFront) {
    const std::wstring general = L"\"C:\\Tools\\Tool.exe\"";
    const std::wstring other = L"\"C:\\Other\\Slides.exe\"";
    SetProgramStart(L"Editor.exe", L"C:\\Other\\Slides.exe");
    // Button 2 alone has a setting in Viewer.exe: button 1 follows the settings key there.
    SetProgramDword(L"Viewer.exe", L"Btn2EnableButton", 1);
    SetProgramDword(L"Viewer.exe", L"Btn2EnableAction", 0);
    SetProgramString(L"Viewer.exe", L"Btn2Program", L"C:\\Other\\Viewer.exe");
    // Button 1 does nothing in Quiet.exe.
    SetProgramDword(L"Quiet.exe", L"Btn1EnableButton", 0);
    SetProgramString(L"Quiet.exe", L"Btn1Program", L"C:\\Other\\Slides.exe");
    StartAgent();
    const struct {
        const wchar_t* foreground;
        std::vector<std::wstring> started;
    } cases[] = {
        {L"Editor.exe", {other}},
        {L"EDITOR.EXE", {other}},  // key names compare without case
        {L"editor.exe", {other}},
        {L"Viewer.exe", {general}},
        {L"Quiet.exe", {}},
        {L"Another.exe", {general}},
        {L"", {general}},  // no foreground window, or one whose process cannot be asked
        {L"Editor", {general}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.foreground)));
        g_foreground = c.foreground;
        EXPECT_EQ(TapOne(), c.started);
    }
    EXPECT_EQ(m_recorder.Launches().empty() ? L"" : m_recorder.Launches()[0].directory, L"C:\\Tools");
}

// Whatever a program's key holds, nothing starts but a program it names as a whole text.
TEST_F(AgentTest, AProgramKeyWithHostileValuesStartsNothingItDoesNotName) {
    StartAgent();
    const std::wstring huge(2 * 1024 * 1024, L'x');  // 4 MB
    const DWORD one = 1;
    const struct {
        const char* what;
        std::function<void(const std::wstring&)> write;
        std::vector<std::wstring> started;
    } cases[] = {
        {"the switch as a text: no own setting",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"C:\\Other\\Slides.exe");
             SetProgramString(p, L"Btn1EnableButton", L"1");
         },
         {L"\"C:\\Tools\\Tool.exe\""}},
        {"the switch of 8 bytes: no own setting",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"C:\\Other\\Slides.exe");
             const ULONGLONG wide = 1;
             SetProgramRaw(p, L"Btn1EnableButton", REG_QWORD, &wide, sizeof wide);
         },
         {L"\"C:\\Tools\\Tool.exe\""}},
        {"no action kind",
         [&](const std::wstring& p) {
             SetProgramDword(p, L"Btn1EnableButton", 1);
             SetProgramString(p, L"Btn1Program", L"C:\\Other\\Slides.exe");
         },
         {}},
        {"the action kind as a text",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"C:\\Other\\Slides.exe");
             SetProgramString(p, L"Btn1EnableAction", L"0");
         },
         {}},
        {"a program of 4 MB", [&](const std::wstring& p) { SetProgramStart(p, huge); }, {}},
        {"the unset marker as the program", [&](const std::wstring& p) { SetProgramStart(p, L"Err"); }, {}},
        {"the program as a number",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"");
             SetProgramRaw(p, L"Btn1Program", REG_DWORD, &one, sizeof one);
         },
         {}},
        {"a keyboard event without a key",
         [&](const std::wstring& p) {
             SetProgramDword(p, L"Btn1EnableButton", 1);
             SetProgramDword(p, L"Btn1EnableAction", 1);
             SetProgramString(p, L"Btn1Keys", huge);
         },
         {}},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring program = L"Hostile" + std::to_wstring(++made) + L".exe";
        c.write(program);
        g_foreground = program;
        EXPECT_EQ(TapOne(), c.started);
    }
    // No read writes to a program's key: what was missing is missing still.
    for (const wchar_t* name : {L"Btn1EnableAction", L"Btn1CurrentDir", L"Btn1CmdLine", L"SoundModeSet"}) {
        EXPECT_FALSE(ProgramValueExists(L"Hostile3.exe", name)) << testing::PrintToString(std::wstring(name));
    }
}

// The press decides for its whole hold: the repeats act for the program it was made over, even once
// another one is in the front; the next press decides afresh.
TEST_F(AgentTest, AHoldKeepsThePresssProgramWhileTheFrontChanges) {
    SetProgramStart(L"Editor.exe", L"C:\\Other\\Slides.exe");
    StartAgent();
    g_foreground = L"Editor.exe";
    Press(1);
    g_foreground = L"Another.exe";
    ASSERT_TRUE(m_recorder.WaitForLaunches(3, 10000));
    Release(1);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    for (const Launch& launch : m_recorder.Launches()) {
        EXPECT_EQ(launch.path, L"\"C:\\Other\\Slides.exe\"");
        EXPECT_EQ(launch.directory, L"C:\\Other");
    }
    EXPECT_EQ(TapOne(), std::vector<std::wstring>{L"\"C:\\Tools\\Tool.exe\""});
    g_foreground = L"Editor.exe";
    EXPECT_EQ(TapOne(), std::vector<std::wstring>{L"\"C:\\Other\\Slides.exe\""});
}

// Binding of the touch-panel library through power and session events, as a table of steps.
TEST_F(AgentTest, PowerAndSessionEventsReleaseAndBindTheLibrary) {
    enum Kind { Power, Session };
    struct Step {
        Kind kind;
        WPARAM event;
        bool console;
        bool noPassword;
        LRESULT result;
        bool boundAfter;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"suspend and resume without a password prompt",
         {{Power, PBT_APMSUSPEND, true, 1, 0, false}, {Power, PBT_APMRESUMESUSPEND, true, 1, 0, true}}},
        {"every kind of resume binds",
         {{Power, PBT_APMSUSPEND, true, 1, 0, false}, {Power, PBT_APMRESUMECRITICAL, true, 1, 0, true},
          {Power, PBT_APMSUSPEND, true, 1, 0, false}, {Power, PBT_APMRESUMEAUTOMATIC, true, 1, 0, true},
          {Power, PBT_APMRESUMEAUTOMATIC, true, 1, 0, true}}},
        {"with a password prompt the unlock binds",
         {{Power, PBT_APMSUSPEND, true, 0, 0, false}, {Power, PBT_APMRESUMESUSPEND, true, 0, 1, false},
          {Session, WTS_SESSION_UNLOCK, true, 0, 0, true}}},
        {"outside the console session power events change nothing",
         {{Power, PBT_APMSUSPEND, false, 1, 1, true}, {Power, PBT_APMRESUMESUSPEND, false, 1, 1, true}}},
        {"other power events change nothing", {{Power, PBT_APMPOWERSTATUSCHANGE, true, 1, 0, true}}},
        {"a lock of any session releases; the unlock binds only in the console session",
         {{Session, WTS_SESSION_LOCK, false, 1, 0, false}, {Session, WTS_SESSION_UNLOCK, false, 1, 0, false},
          {Session, WTS_CONSOLE_CONNECT, true, 1, 0, true}}},
        {"disconnect and connect",
         {{Session, WTS_CONSOLE_DISCONNECT, true, 1, 0, false}, {Session, WTS_CONSOLE_CONNECT, true, 1, 0, true}}},
        {"other session events change nothing",
         {{Session, WTS_SESSION_LOGON, true, 1, 0, true}, {Session, WTS_REMOTE_CONNECT, true, 1, 0, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TpadApiRecord before = m_monitor.Read();
        StartAgent();
        ASSERT_TRUE(Bound());
        int loads = 1;
        int unloads = 0;
        for (const Step& step : c.steps) {
            g_consoleSession = step.console;
            g_noPassword = step.noPassword;
            const bool boundBefore = Bound();
            const UINT message = step.kind == Power ? WM_POWERBROADCAST : WM_WTSSESSION_CHANGE;
            EXPECT_EQ(SendMessageW(m_window, message, step.event, 0), step.result) << "event " << step.event;
            EXPECT_EQ(Bound(), step.boundAfter) << "event " << step.event;
            loads += !boundBefore && step.boundAfter;
            unloads += boundBefore && !step.boundAfter;
        }
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - before.loads, loads) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.unloads - before.unloads, unloads) << TpadApiMonitor::Describe(record);
        // Presses are handled whether bound or not.
        HoldFor(1);
        EndAgent();
    }
}

TEST_F(AgentTest, TheLibraryComesFromTheFolderThatTheSecondDisplayFlagChooses) {
    TpadApiInstall rtp(TpadVariant::Complete, TpadFolder::USBRTP);
    for (const wchar_t* flag : {L"1", L"0", L"", L"01", L"\"1 \""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(flag)));
        WriteSettings(flag);
        StartAgent();
        ASSERT_TRUE(Bound());
        const testsupport::TpadApiRecord record = m_monitor.Read();
        const TpadFolder expected = std::wstring(flag) == L"1" ? TpadFolder::USBRTP : TpadFolder::USBTab;
        EXPECT_EQ(std::wstring(record.lastLibraryPath), TpadApiInstall::LibraryPath(expected));
        EndAgent();
    }
}

TEST_F(AgentTest, AMissingOrIncompleteLibraryEndsTheAgentsLoop) {
    for (const bool incomplete : {false, true}) {
        SCOPED_TRACE(incomplete ? "incomplete library" : "no library");
        m_library.reset();
        if (incomplete) {
            m_library.emplace(TpadVariant::Incomplete, TpadFolder::USBTab);
        }
        const testsupport::TpadApiRecord before = m_monitor.Read();
        StartAgent();
        EXPECT_FALSE(Bound());
        MSG message;
        EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no WM_QUIT was posted";
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - before.loads, incomplete ? 1 : 0);
        EXPECT_EQ(record.unloads - before.unloads, incomplete ? 1 : 0) << "the incomplete library was kept";
        EndAgent();
    }
}

// RunAgent's start through its platform seam: what the elevation answers make it do. An elevated start
// hands itself to the desktop shell before it takes the single-instance mutex, so that the shell's start
// does not find it; no start that ends for its rights makes the window that binds the library.
struct ShellStartCall {
    std::wstring program, folder, arguments;
    bool mutexFree;
};
TOKEN_ELEVATION_TYPE g_ownElevation = TokenElevationTypeDefault;
bool g_shellKnown = false;
TOKEN_ELEVATION_TYPE g_shellElevation = TokenElevationTypeDefault;
bool g_shellStartWorks = false;
std::vector<ShellStartCall> g_shellStarts;
std::vector<HWND> g_agentWindows;

TOKEN_ELEVATION_TYPE OwnElevation() { return g_ownElevation; }
bool ShellElevation(TOKEN_ELEVATION_TYPE* type) {
    *type = g_shellElevation;
    return g_shellKnown;
}
bool StartThroughShell(const wchar_t* program, const wchar_t* folder, const wchar_t* arguments) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, agent::kMutexName);
    const bool mutexFree = !mutex && GetLastError() == ERROR_FILE_NOT_FOUND;
    if (mutex) {
        CloseHandle(mutex);
    }
    g_shellStarts.push_back({program ? program : L"(null)", folder ? folder : L"(null)",
                             arguments ? arguments : L"(null)", mutexFree});
    return g_shellStartWorks;
}
// Sees every window made on this thread; keeps those of the agent's class.
LRESULT CALLBACK WatchWindowCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        wchar_t name[128] = L"";
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 128);
        if (wcscmp(name, agent::kWindowClassName) == 0) {
            g_agentWindows.push_back(reinterpret_cast<HWND>(wParam));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(AgentTest, AnElevatedStartHandsItselfToTheDesktopShellOrEndsWithoutTheLibrary) {
    // Without the library a start that runs ends as soon as its loop starts: no case waits for a stop.
    m_library.reset();
    wchar_t self[MAX_PATH] = L"";
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::wstring selfPath = self;
    const std::wstring selfFolder = selfPath.substr(0, selfPath.find_last_of(L'\\') + 1);
    constexpr TOKEN_ELEVATION_TYPE kDefault = TokenElevationTypeDefault;
    constexpr TOKEN_ELEVATION_TYPE kFull = TokenElevationTypeFull;
    constexpr TOKEN_ELEVATION_TYPE kLimited = TokenElevationTypeLimited;
    const struct {
        const char* what;
        const wchar_t* arguments;
        TOKEN_ELEVATION_TYPE own;
        bool shellKnown;
        TOKEN_ELEVATION_TYPE shell;
        bool shellStartWorks;
        bool shellStart;
        bool runs;
    } cases[] = {
        {"elevated, the desktop limited", L"", kFull, true, kLimited, true, true, false},
        {"elevated, the shell's start fails", L"", kFull, true, kLimited, false, true, false},
        {"elevated, no shell to ask", L"", kFull, false, kDefault, false, true, false},
        {"elevated after the shell's start", L"/FromDesktopShell", kFull, true, kLimited, true, false, false},
        {"elevated, a stop", L"/E", kFull, true, kLimited, true, false, false},
        {"elevated, the desktop elevated too", L"", kFull, true, kFull, true, false, true},
        {"the limited half", L"", kLimited, true, kLimited, true, false, true},
        {"no linked token", L"", kDefault, true, kDefault, true, false, true},
    };
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchWindowCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_ownElevation = c.own;
        g_shellKnown = c.shellKnown;
        g_shellElevation = c.shell;
        g_shellStartWorks = c.shellStartWorks;
        g_shellStarts.clear();
        g_agentWindows.clear();
        agent::AgentPlatform platform;
        platform.launch = RecordLaunch;
        platform.playSound = RecordSound;
        platform.processElevationType = OwnElevation;
        platform.desktopShellElevationType = ShellElevation;
        platform.startThroughDesktopShell = StartThroughShell;
        const std::wstring commandLine = std::wstring(L"\"D:/Extras/SentrelBtnCtrlHideWindow.exe\" ") + c.arguments;
        // Every end is 0, an end for the rights too: nothing reads an agent's exit code.
        EXPECT_EQ(agent::RunAgent(GetModuleHandleW(nullptr), commandLine.c_str(), platform), 0);
        ASSERT_EQ(g_shellStarts.size(), c.shellStart ? 1u : 0u);
        if (c.shellStart) {
            // The program itself, from its own file's path, not from the command line.
            EXPECT_EQ(g_shellStarts[0].program, selfPath);
            EXPECT_EQ(g_shellStarts[0].folder, selfFolder);
            EXPECT_EQ(g_shellStarts[0].arguments, agent::kFromDesktopShellSwitch);
            EXPECT_TRUE(g_shellStarts[0].mutexFree) << "the elevated start held the mutex while the shell started";
        }
        EXPECT_EQ(g_agentWindows.size(), c.runs ? 1u : 0u) << "a window binds the library";
        for (HWND window : g_agentWindows) {
            if (IsWindow(window)) {
                DestroyWindow(window);
            }
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    UnhookWindowsHookEx(hook);
}

// The real start through the desktop shell, which an elevated agent makes of itself: the program starts
// in the shell's process, in the folder given, with the arguments given (none when there are none).
TEST(DesktopShellStart, StartsTheProgramWithItsFolderAndArguments) {
    testsupport::TempDir temp;
    const std::wstring folder = temp.MakeDir(L"Sentrel Agent");
    const std::wstring program = testsupport::InstallProbe(folder, L"Shell Started.exe");
    const struct {
        const wchar_t* arguments;
        std::wstring seen;
    } cases[] = {
        {agent::kFromDesktopShellSwitch, L"/FromDesktopShell"},
        {L"/E \"two words\"", L"/E \"two words\""},
        {nullptr, L""},
        {L"", L""},
    };
    testsupport::ProbeLog log(program);
    size_t records = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.arguments ? c.arguments : L"(null)")));
        ASSERT_TRUE(elevation::StartThroughDesktopShell(program.c_str(), folder.c_str(), c.arguments));
        std::vector<testsupport::ProbeRecord> starts;
        ASSERT_TRUE(log.WaitForRecords(++records, 15000, &starts));
        EXPECT_EQ(starts.back().arguments, c.seen);
        EXPECT_EQ(_wcsicmp(starts.back().currentDirectory.c_str(), folder.c_str()), 0)
            << testing::PrintToString(starts.back().currentDirectory);
    }
}

// Bursts of presses and releases, and many lock/unlock cycles: every press acts once, and the agent's
// threads and handles return to where they were.
TEST_F(AgentTest, TenThousandButtonMessagesAndAThousandLocksLoseNothingAndLeakNothing) {
    m_key.SetDword(L"SoundModeSet", 0);
    StartAgent();
    HoldFor(1);  // the first action loads what every later one uses
    const DWORD self = GetCurrentProcessId();
    const long threadsBefore = testsupport::CountProcessThreads(self);
    const long handlesBefore = testsupport::CountProcessHandles(self);

    constexpr int kBursts = 50;
    constexpr int kPressesPerBurst = 100;
    size_t expected = m_recorder.Launches().size();
    for (int burst = 0; burst < kBursts; ++burst) {
        for (int i = 0; i < kPressesPerBurst; ++i) {
            PostMessageW(m_window, agent::ButtonMessage, 1, 1);
            PostMessageW(m_window, agent::ButtonMessage, 1, 0);
        }
        expected += kPressesPerBurst;
        ASSERT_TRUE(m_recorder.WaitForLaunches(expected, 30000)) << "burst " << burst;
    }
    for (int cycle = 0; cycle < 1000; ++cycle) {
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    }
    EXPECT_TRUE(Bound());
    ASSERT_TRUE(m_agent->WaitForActions(30000));
    EXPECT_EQ(m_recorder.Launches().size(), expected) << "presses were lost or doubled";
    const long threadsAfter = testsupport::WaitForThreadCountAtMost(self, threadsBefore, 10000);
    const long handlesAfter = testsupport::CountProcessHandles(self);
    std::printf("threads %ld -> %ld, handles %ld -> %ld\n", threadsBefore, threadsAfter, handlesBefore, handlesAfter);
    EXPECT_LE(threadsAfter, threadsBefore);
    EXPECT_LE(handlesAfter, handlesBefore);
    const testsupport::TpadApiRecord record = m_monitor.Read();
    EXPECT_EQ(record.loads, 1001);
    EXPECT_EQ(record.unloads, 1000);
}

}  // namespace
