// Figures for the button agent, all taken in one run under the same Wine. Nothing is asserted.
//
//   agent_bench [rounds] [idle seconds] [another agent program]
//
//  1. repeat schedule (AgentRepeatBench.cpp): a 5 s hold with 500 ms / 100 ms, the agent's own window,
//     timers and workers in this process (its starts recorded the moment they happen), the lateness of
//     every repeat, and the agent's own share of a press (message to the shell start call), and that
//     share again with 100 program keys and a window of this program, whose key is among them, in the
//     front;
//  1b. gestures (AgentGestureBench.cpp): the same in this process, a held button, a button pressed
//     twice and a single press of a button with a double action, each from its moment to its action's
//     shell start call (median and worst of 20), without the program's start;
//  2. press to program start: from posting the button message to the probe's entry, against starting
//     the same probe with ShellExecuteW from this minimal program; again with 100 programs' keys and this
//     program's window, whose key is among them, in the front;
//  3. press to key stroke: from posting the message to the key seen by a low-level hook (the agent starts
//     KeyPulse), against starting KeyPulse directly; the same for a key combination, to its last key-up;
//  4. floods: 2000 taps of a button that starts nothing, with the sound off and on, and 250 taps of a
//     button that starts a program, until a last press's probe shows every earlier one handled: the
//     drain time and the peak thread count;
//  5. "/E" in the middle of a flood: until the agent's process has ended;
//  6. idle cost: the agent's processor time while no button is held;
//  7. the workers' apartment: the probe started with ShellExecuteW by a thread that waits as the agent's
//     workers do (a single-threaded apartment that dispatches its messages while it waits), against a
//     thread of the multithreaded apartment that waits plainly; from the request to the probe's entry.
//
//  8. gestures (this build's agent): a button held down, from the press to the held action's program
//     start less LongPressTime; a button pressed twice, from the second press to the double action's
//     start; a single press of a button with a double action, from the release to the press action's
//     start less DoublePressTime (median and worst of 20 each); beside them a button with only its press
//     set, press to start, the program start that each of those figures includes;
//  9. given another agent program: press to program start of this build's agent against the other's, a
//     button with only its press set, in paired rounds (each round starts both in turn).
// 10. a running program's window brought to the front by a press with "Btn1IfRunning" 1, behind another
//     window and minimised, against a minimal program's SetForegroundWindow on it (AgentRunningBench.cpp);
// 11. press to program start with "Btn1IfRunning" 0 against the other agent program, given one; and
//     "IfRunning" 1 of a program that does not run against 0 (AgentRunningBench.cpp).
//
// Parts 2 to 6 run the real program; given another agent program (another build to compare), they run
// it too, each figure of both in the same run.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Agent.h"
#include "PumpingWait.h"
#include "AgentNames.h"
#include "ButtonStore.h"
#include "ProgramSettings.h"
#include "ProbeLog.h"
#include "ProcessCounts.h"
#include "TestSupport.h"
#include "TpadApiMonitor.h"
#include "AgentBench.h"
#include "AgentRunningBench.h"
#include "BenchSupport.h"

namespace agentbench {

bool MakeProgramKeys(const std::wstring& programsKey, int button, const wchar_t* program) {
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring selfName = FileNameOfPath(self);
    for (int i = 0; i < kMaxProgramKeys; ++i) {
        const std::wstring name = i == kMaxProgramKeys / 2 ? selfName : L"Program" + std::to_wstring(i) + L".exe";
        CcRegKey key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, (programsKey + L"\\" + name).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                            nullptr, key.Receive(), nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const DWORD one = 1, start = 0;
        const auto set = [&](const wchar_t* suffix, DWORD type, const void* data, DWORD bytes) {
            const std::wstring valueName = L"Btn" + std::to_wstring(button) + suffix;
            RegSetValueExW(key.Get(), valueName.c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
        };
        set(L"EnableButton", REG_DWORD, &one, sizeof one);
        if (program) {
            const std::wstring path = program + std::to_wstring(i) + L".exe";
            set(L"EnableAction", REG_DWORD, &start, sizeof start);
            set(L"Program", REG_SZ, path.c_str(), static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        }
    }
    return true;
}

}  // namespace agentbench

using agentbench::FrontWindow;
using agentbench::kWait;
using agentbench::MakeProgramKeys;

namespace {

void WriteValue(const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}
void SetNumber(int button, const wchar_t* suffix, DWORD value) {
    WriteValue(testsupport::Format(L"Btn%d%ls", button, suffix), REG_DWORD, &value, sizeof value);
}
void SetText(int button, const wchar_t* suffix, const std::wstring& text) {
    WriteValue(testsupport::Format(L"Btn%d%ls", button, suffix), REG_SZ, text.c_str(),
               static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
// "; missed" when a figure is above its goal, for the end of its line.
const char* Missed(double figure, double goal) { return figure > goal ? "; missed" : ""; }

void SetButton(int button, int action, const std::wstring& program, DWORD scanCode) {
    SetNumber(button, L"EnableButton", 1);
    SetNumber(button, L"EnableAction", static_cast<DWORD>(action));
    SetText(button, L"Program", program);
    SetText(button, L"CmdLine", L"");
    SetText(button, L"CurrentDir", L"");
    SetText(button, L"Explanation", L"");
    SetNumber(button, L"ScanCode", scanCode);
}

// Key-downs of one virtual key seen by a low-level hook on this thread, with the time they came; and the
// key-ups of the combination's first modifier, which is the combination's last event. The hook keeps
// these keys from the rest of the system.
constexpr DWORD kBenchKey = VK_F15;
constexpr wchar_t kBenchCombination[] = L"Ctrl+Shift+F15";
std::vector<LONGLONG> g_keyTimes;
std::vector<LONGLONG> g_combinationEnds;
LRESULT CALLBACK KeyHook(int code, WPARAM message, LPARAM data) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (code == HC_ACTION && key->vkCode == kBenchKey) {
        if (!(key->flags & LLKHF_UP)) g_keyTimes.push_back(bench::CounterNow());
        return 1;
    }
    if (code == HC_ACTION && (key->flags & LLKHF_INJECTED) && (key->vkCode == VK_LCONTROL || key->vkCode == VK_LSHIFT)) {
        if (key->vkCode == VK_LCONTROL && (key->flags & LLKHF_UP)) g_combinationEnds.push_back(bench::CounterNow());
        return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}
bool WaitForKeys(const std::vector<LONGLONG>& times, size_t count, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (times.size() < count) {
        if (GetTickCount64() >= deadline) return false;
        testsupport::PumpUntilSignalled(nullptr, 5);
    }
    return true;
}

// The installed agent for parts 2 to 6.
struct AgentSetup {
    testsupport::TempDir temp;
    std::wstring folder = temp.MakeDir(L"Sentrel Agent");
    std::wstring agentPath = folder + L"\\SentrelBtnCtrlHideWindow.exe";
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
    std::wstring syncProbe;

    bool Start(const std::wstring& agentProgram) {
        agentbench::InstallAgent(temp, folder, agentProgram);
        SetSound(false);
        // Button 5 marks a point in the agent's work: once its probe starts, every earlier press has
        // been handled.
        syncProbe = testsupport::InstallProbe(folder, L"Sync.exe");
        SetButton(5, 0, syncProbe, 255);
        std::wstring commandLine = L"\"" + agentPath + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        if (!CreateProcessW(agentPath.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process)) {
            return false;
        }
        // Under Wine WaitForInputIdle may return before the window exists: look until it does.
        const ULONGLONG deadline = GetTickCount64() + kWait;
        while (!(window = FindWindowW(agent::kWindowClassName, nullptr)) && GetTickCount64() < deadline &&
               WaitForSingleObject(process.hProcess, 5) == WAIT_TIMEOUT) {
        }
        return window != nullptr;
    }
    void Stop() {
        if (!process.hProcess) return;
        testsupport::RunProgram(agentPath, L"/E");
        WaitForSingleObject(process.hProcess, kWait);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        process = {};
    }
    void SetSound(bool on) {
        const DWORD value = on ? 1 : 0;
        WriteValue(L"SoundModeSet", REG_DWORD, &value, sizeof value);
    }
    void Post(int button, LPARAM state) const { PostMessageW(window, agent::ButtonMessage, button, state); }
    // Presses button 5 and waits for its probe: everything posted before has been handled.
    bool Sync() const {
        testsupport::ProbeLog log(syncProbe);
        const size_t before = log.Read().size();
        Post(5, 1);
        Post(5, 0);
        return log.WaitForRecords(before + 1, 120000);
    }
};

// The agent's press and its floor, once each, in the order the round's parity gives; false when either
// did not arrive. `agent` and `floor` return the milliseconds, or a negative number on failure.
template <typename Agent, typename Floor>
bool PairedRound(int round, bench::PairedRatio& ratio, Agent agent, Floor floor) {
    double agentTime = 0.0;
    double floorTime = 0.0;
    if (round % 2 == 0) {
        agentTime = agent();
        floorTime = agentTime < 0 ? -1.0 : floor();
    } else {
        floorTime = floor();
        agentTime = floorTime < 0 ? -1.0 : agent();
    }
    if (agentTime < 0 || floorTime < 0) {
        return false;
    }
    // Round -1 warms both up and is not counted.
    if (round >= 0) {
        ratio.Add(agentTime, floorTime);
    }
    return true;
}

// A warm-up round, then paired rounds until the ratio settles or the cap; false when a round failed
// (no more rounds are run after it).
template <typename Agent, typename Floor>
bool RunPairedMeasurement(int minRounds, int maxRounds, bench::PairedRatio& ratio, Agent agent, Floor floor) {
    bool failed = !PairedRound(-1, ratio, agent, floor);
    bench::RunPairedRounds(failed ? 0 : minRounds, failed ? 0 : maxRounds, {&ratio}, [&](int round) {
        failed = failed || !PairedRound(round, ratio, agent, floor);
    });
    return !failed;
}

void PressToProgramStart(AgentSetup& setup, int minRounds, int maxRounds, const char* what = "") {
    const std::wstring probe = testsupport::InstallProbe(setup.folder, L"Probe Target.exe");
    SetButton(1, 0, probe, 255);
    testsupport::ProbeLog log(probe);
    auto agent = [&]() {
        std::vector<testsupport::ProbeRecord> records;
        const size_t before = log.Read().size();
        const LONGLONG posted = bench::CounterNow();
        setup.Post(1, 1);
        setup.Post(1, 0);
        return log.WaitForRecords(before + 1, kWait, &records) ? bench::Milliseconds(posted, records.back().counter)
                                                                : -1.0;
    };
    auto floor = [&]() {
        std::vector<testsupport::ProbeRecord> records;
        const size_t before = log.Read().size();
        const LONGLONG started = bench::CounterNow();
        ShellExecuteW(nullptr, nullptr, probe.c_str(), L"", L"", SW_SHOWNORMAL);
        return log.WaitForRecords(before + 1, kWait, &records) ? bench::Milliseconds(started, records.back().counter)
                                                                : -1.0;
    };
    bench::PairedRatio ratio;
    const bool failed = !RunPairedMeasurement(minRounds, maxRounds, ratio, agent, floor);
    std::printf("  press to program start%s: agent median %.1f ms, ShellExecuteW from a minimal program %.1f ms, "
                "ratio %s (goal: at most 1.05)%s%s\n",
                what, ratio.SubjectMedian(), ratio.FloorMedian(), ratio.Describe().c_str(),
                Missed(ratio.Median(), 1.05), failed ? "; a start did not arrive" : "");
}

// The same with 100 programs' keys in the user's programs key, this program's among them (with an own
// setting of button 3 only, so button 1 still starts the probe) and a window of this program in the
// front: each press asks for the foreground program and opens its key.
void PressToProgramStartAmongProgramKeys(AgentSetup& setup, int minRounds, int maxRounds) {
    if (!MakeProgramKeys(kProgramSettingsKey, 3, nullptr)) {
        std::printf("  press to program start with 100 programs' keys: the keys cannot be made\n");
        return;
    }
    {
        const FrontWindow front;
        PressToProgramStart(setup, minRounds, maxRounds,
                            front.InFront() ? " with 100 programs' keys, this program's in the front"
                                            : " with 100 programs' keys (this program's window not in front)");
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProgramSettingsKey);
}

void PressToKeyStroke(AgentSetup& setup, int minRounds, int maxRounds) {
    SetButton(2, 1, L"", kBenchKey);
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, GetModuleHandleW(nullptr), 0);
    const std::wstring keyPulse = setup.folder + L"\\KeyPulse.exe";
    const std::wstring code = std::to_wstring(kBenchKey);
    // KeyPulse keeps its mutex until it ends: each side lets it end before the next start.
    auto agent = [&]() {
        const LONGLONG posted = bench::CounterNow();
        setup.Post(2, 1);
        setup.Post(2, 0);
        const double time = WaitForKeys(g_keyTimes, g_keyTimes.size() + 1, kWait)
                                ? bench::Milliseconds(posted, g_keyTimes.back())
                                : -1.0;
        testsupport::PumpUntilSignalled(nullptr, 150);
        return time;
    };
    auto floor = [&]() {
        const LONGLONG started = bench::CounterNow();
        ShellExecuteW(nullptr, nullptr, keyPulse.c_str(), code.c_str(), L"", SW_SHOWNORMAL);
        const double time = WaitForKeys(g_keyTimes, g_keyTimes.size() + 1, kWait)
                                ? bench::Milliseconds(started, g_keyTimes.back())
                                : -1.0;
        testsupport::PumpUntilSignalled(nullptr, 150);
        return time;
    };
    bench::PairedRatio ratio;
    const bool failed = !RunPairedMeasurement(minRounds, maxRounds, ratio, agent, floor);
    UnhookWindowsHookEx(hook);
    std::printf("  press to key stroke: agent median %.1f ms, KeyPulse started directly %.1f ms, ratio %s "
                "(goal: at most 1.05)%s\n",
                ratio.SubjectMedian(), ratio.FloorMedian(), ratio.Describe().c_str(),
                failed ? "; a key stroke did not arrive" : "");
}

void PressToKeyCombination(AgentSetup& setup, int minRounds, int maxRounds) {
    SetButton(3, 1, L"", 'A');
    SetText(3, L"Keys", kBenchCombination);
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, GetModuleHandleW(nullptr), 0);
    const std::wstring keyPulse = setup.folder + L"\\KeyPulse.exe";
    const auto timeUntilLastKeyUp = [](LONGLONG from) {
        const double time = WaitForKeys(g_combinationEnds, g_combinationEnds.size() + 1, kWait)
                                ? bench::Milliseconds(from, g_combinationEnds.back())
                                : -1.0;
        testsupport::PumpUntilSignalled(nullptr, 150);  // KeyPulse ends and frees its mutex
        return time;
    };
    auto agent = [&]() {
        const LONGLONG posted = bench::CounterNow();
        setup.Post(3, 1);
        setup.Post(3, 0);
        return timeUntilLastKeyUp(posted);
    };
    auto floor = [&]() {
        const LONGLONG started = bench::CounterNow();
        ShellExecuteW(nullptr, nullptr, keyPulse.c_str(), kBenchCombination, L"", SW_SHOWNORMAL);
        return timeUntilLastKeyUp(started);
    };
    bench::PairedRatio ratio;
    const bool failed = !RunPairedMeasurement(minRounds, maxRounds, ratio, agent, floor);
    UnhookWindowsHookEx(hook);
    std::printf("  press to a combination's last key-up (%ls): agent median %.1f ms, KeyPulse started directly "
                "%.1f ms, ratio %s (goal: at most 1.05)%s\n",
                kBenchCombination, ratio.SubjectMedian(), ratio.FloorMedian(), ratio.Describe().c_str(),
                failed ? "; a combination did not arrive (an agent without combinations sends a single key)" : "");
}

// Taps of `button` without pause until the last press's probe has started; the drain time and the
// most threads the agent had meanwhile.
void Flood(AgentSetup& setup, const char* what, int button, int taps) {
    const DWORD agentId = setup.process.dwProcessId;
    const long idle = testsupport::CountProcessThreads(agentId);
    long peak = idle;
    const LONGLONG start = bench::CounterNow();
    for (int i = 0; i < taps; ++i) {
        setup.Post(button, 1);
        setup.Post(button, 0);
        if (i % 50 == 0) peak = std::max(peak, testsupport::CountProcessThreads(agentId));
    }
    testsupport::ProbeLog log(setup.syncProbe);
    const size_t before = log.Read().size();
    setup.Post(5, 1);
    setup.Post(5, 0);
    // A press that finds the agent's bounded queue full is dropped, the closing one too when the flood's
    // actions are slow (the sound's): it is pressed again every quarter second until its probe starts.
    LONGLONG closed = bench::CounterNow();
    while (!log.WaitForRecords(before + 1, 20) && bench::Milliseconds(start, bench::CounterNow()) < 300000) {
        peak = std::max(peak, testsupport::CountProcessThreads(agentId));
        if (bench::Milliseconds(closed, bench::CounterNow()) >= 250.0) {
            setup.Post(5, 1);
            setup.Post(5, 0);
            closed = bench::CounterNow();
        }
    }
    const double drained = bench::Milliseconds(start, bench::CounterNow());
    std::printf("    %s: %d taps handled in %.2f s, peak %ld threads (idle %ld)\n", what, taps, drained / 1000.0,
                peak, idle);
    // Let the threads of the flood end before the next figure.
    testsupport::WaitForThreadCountAtMost(agentId, idle, 120000);
}

void Floods(AgentSetup& setup) {
    std::printf("  floods (goal: 2000 taps that start nothing in under 3 s, sound off and on):\n");
    SetButton(3, 0, L"ViewRouter.exe", 255);
    Flood(setup, "2000 taps, nothing started, sound off", 3, 2000);
    setup.SetSound(true);
    // The first sound starts the sound system; it is not what the flood measures.
    setup.Post(3, 1);
    setup.Post(3, 0);
    setup.Sync();
    Flood(setup, "2000 taps, nothing started, sound on", 3, 2000);
    setup.SetSound(false);
    const std::wstring probe = testsupport::InstallProbe(setup.folder, L"Flood Tool.exe");
    SetButton(4, 0, probe, 255);
    // As many as the agent's queue takes at once, with the closing press: of a larger flood the presses
    // that find the queue full are dropped, the closing one among them.
    Flood(setup, "250 taps of a button that starts a program", 4, 250);
}

// "/E" while a flood of taps waits in the agent's queue, until the agent's process has ended.
void StopDuringFlood(const std::wstring& agentProgram) {
    AgentSetup setup;
    if (!setup.Start(agentProgram)) {
        std::printf("  stop during a flood: the agent did not start\n");
        return;
    }
    setup.SetSound(true);
    SetButton(3, 0, L"ViewRouter.exe", 255);
    for (int i = 0; i < 2000; ++i) {
        setup.Post(3, 1);
        setup.Post(3, 0);
    }
    const LONGLONG asked = bench::CounterNow();
    testsupport::RunProgram(setup.agentPath, L"/E");
    const DWORD waited = WaitForSingleObject(setup.process.hProcess, 60000);
    const double gone = bench::Milliseconds(asked, bench::CounterNow());
    if (waited == WAIT_OBJECT_0) {
        std::printf("  \"/E\" during a flood of 2000 taps (sound on): agent gone %.2f s after the stop was asked "
                    "for (goal: under 2 s)\n", gone / 1000.0);
    } else {
        std::printf("  \"/E\" during a flood of 2000 taps (sound on): agent still running after 60 s\n");
        TerminateProcess(setup.process.hProcess, 1);
    }
    CloseHandle(setup.process.hThread);
    CloseHandle(setup.process.hProcess);
    setup.process = {};
    setup.SetSound(false);
}

void IdleCost(AgentSetup& setup, int seconds) {
    FILETIME created, exited, kernelBefore, userBefore, kernelAfter, userAfter;
    GetProcessTimes(setup.process.hProcess, &created, &exited, &kernelBefore, &userBefore);
    Sleep(static_cast<DWORD>(seconds) * 1000);
    GetProcessTimes(setup.process.hProcess, &created, &exited, &kernelAfter, &userAfter);
    const auto ticks = [](const FILETIME& time) {
        return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    const double used = static_cast<double>(ticks(kernelAfter) - ticks(kernelBefore) + ticks(userAfter) -
                                            ticks(userBefore)) / 10000.0;
    std::printf("  idle cost: %.1f ms of processor time in %d s with no button held (goal: 0 ms)\n", used, seconds);
}


// A thread that starts the probe with ShellExecuteW whenever it is asked, in the apartment given.
class ShellStarter {
public:
    ShellStarter(bool singleThreaded, const std::wstring& program)
        : m_singleThreaded(singleThreaded),
          m_program(program),
          m_asked(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
          m_thread(CreateThread(nullptr, 0, Main, this, 0, nullptr)) {}
    ~ShellStarter() {
        m_closing = true;
        SetEvent(m_asked.Get());
        WaitForSingleObject(m_thread.Get(), kWait);
    }
    ShellStarter(const ShellStarter&) = delete;
    ShellStarter& operator=(const ShellStarter&) = delete;
    void Ask() { SetEvent(m_asked.Get()); }

private:
    static DWORD WINAPI Main(void* parameter) {
        auto* self = static_cast<ShellStarter*>(parameter);
        const HRESULT com = CoInitializeEx(nullptr, (self->m_singleThreaded ? COINIT_APARTMENTTHREADED
                                                                             : COINIT_MULTITHREADED) |
                                                        COINIT_DISABLE_OLE1DDE);
        for (;;) {
            if (self->m_singleThreaded) {
                agent::WaitPumpingMessages(self->m_asked.Get(), INFINITE);
            } else {
                WaitForSingleObject(self->m_asked.Get(), INFINITE);
            }
            if (self->m_closing) {
                break;
            }
            ShellExecuteW(nullptr, nullptr, self->m_program.c_str(), L"", L"", SW_SHOWNORMAL);
        }
        if (SUCCEEDED(com)) {
            CoUninitialize();
        }
        return 0;
    }

    const bool m_singleThreaded;
    const std::wstring m_program;
    volatile bool m_closing = false;
    CcScopedHandle m_asked;
    CcScopedHandle m_thread;
};

void WorkerApartments(int minRounds, int maxRounds) {
    testsupport::TempDir temp;
    const std::wstring probe = testsupport::InstallProbe(temp.MakeDir(L"Apartments"), L"Probe Target.exe");
    testsupport::ProbeLog log(probe);
    ShellStarter singleThreaded(true, probe);
    ShellStarter multithreaded(false, probe);
    const auto timeStart = [&](ShellStarter& starter) {
        return [&]() {
            std::vector<testsupport::ProbeRecord> records;
            const size_t before = log.Read().size();
            const LONGLONG asked = bench::CounterNow();
            starter.Ask();
            return log.WaitForRecords(before + 1, kWait, &records)
                       ? bench::Milliseconds(asked, records.back().counter)
                       : -1.0;
        };
    };
    const auto pumping = timeStart(singleThreaded);
    const auto plain = timeStart(multithreaded);
    bench::PairedRatio ratio;
    const bool failed = !RunPairedMeasurement(minRounds, maxRounds, ratio, pumping, plain);
    std::printf("workers' apartment: request to program start from a single-threaded apartment that pumps while "
                "it waits %.1f ms, from the multithreaded apartment %.1f ms, ratio %s%s\n",
                ratio.SubjectMedian(), ratio.FloorMedian(), ratio.Describe().c_str(),
                failed ? "; a start did not arrive" : "");
}

// The probe's next start after `from` (a counter value), in milliseconds; negative when none came.
double TimeToNextStart(const testsupport::ProbeLog& log, size_t before, LONGLONG from) {
    std::vector<testsupport::ProbeRecord> records;
    return log.WaitForRecords(before + 1, kWait, &records) ? bench::Milliseconds(from, records[before].counter) : -1.0;
}

// Median and worst of a gesture's figures, with the goal: "median 1.2 ms, worst 3.4 ms (goal: ...)".
void PrintGestureFigure(const char* what, const std::vector<double>& figures, int asked, double goalMs) {
    if (figures.empty()) {
        std::printf("    %s: no start arrived\n", what);
        return;
    }
    const double median = bench::Median(figures);
    const double worst = *std::max_element(figures.begin(), figures.end());
    std::printf("    %s: median %.1f ms, worst %.1f ms of %zu (goal: at most %.0f ms)%s%s\n", what, median, worst,
                figures.size(), goalMs, Missed(std::max(median, worst), goalMs),
                static_cast<int>(figures.size()) < asked ? "; some starts did not arrive" : "");
}

// A message-only window of this program that the agent tells of every gesture it recognises, as it tells
// the settings program's timing dialog: the counter value at which each notice was handled here. The
// agent posts the notice on its window's thread the moment it decides, before the action is queued for a
// worker: the time from the notice to the program's start is the worker's and the start's.
class GestureWatch {
public:
    struct Notice {
        LONGLONG counter;
        WPARAM button;
        LPARAM gesture;
    };

    explicit GestureWatch(HWND agentWindow) : m_agentWindow(agentWindow) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"AgentBenchGestureWatch";
        RegisterClassExW(&windowClass);
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                   windowClass.hInstance, nullptr);
        m_watching = m_window && SendMessageW(m_agentWindow, RegisterWindowMessageW(kGestureWatchMessage),
                                              reinterpret_cast<WPARAM>(m_window), 1) == 1;
    }
    ~GestureWatch() {
        if (m_watching) {
            SendMessageW(m_agentWindow, RegisterWindowMessageW(kGestureWatchMessage),
                         reinterpret_cast<WPARAM>(m_window), 0);
        }
        if (m_window) {
            DestroyWindow(m_window);
        }
        s_notices.clear();
    }
    GestureWatch(const GestureWatch&) = delete;
    GestureWatch& operator=(const GestureWatch&) = delete;

    // False when the agent does not take the watch (an agent without gestures).
    bool Watching() const { return m_watching; }
    size_t Count() const { return s_notices.size(); }
    // The counter value of the first notice of `gesture` of `button` from index `from` on, handling what
    // is queued first; 0 when there is none.
    LONGLONG SeenFrom(size_t from, int button, Gesture gesture) const {
        MSG message;
        while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        for (size_t i = from; i < s_notices.size(); ++i) {
            if (s_notices[i].button == static_cast<WPARAM>(button) &&
                s_notices[i].gesture == static_cast<LPARAM>(gesture)) {
                return s_notices[i].counter;
            }
        }
        return 0;
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        static const UINT seen = RegisterWindowMessageW(kGestureSeenMessage);
        if (message == seen) {
            s_notices.push_back({bench::CounterNow(), wParam, lParam});
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static inline std::vector<Notice> s_notices;
    HWND m_agentWindow;
    HWND m_window = nullptr;
    bool m_watching = false;
};

// Part 8. Button 1: pressed starts one probe, held another; button 2: pressed one, pressed twice another;
// button 3 only its press. 20 of each kind, the kinds in turn so that whatever the machine does hits all.
void GestureStarts(const std::wstring& agentProgram) {
    constexpr int kSamples = 20;
    constexpr double kGoalMs = 5.0;
    constexpr DWORD kGapMs = 50;  // between a release and the second press, as ButtonSim's "double"
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    AgentSetup setup;
    const DWORD longPressMs = kDefaultLongPressMs, doublePressMs = kDefaultDoublePressMs;
    WriteValue(kLongPressTimeValue, REG_DWORD, &longPressMs, sizeof longPressMs);
    WriteValue(kDoublePressTimeValue, REG_DWORD, &doublePressMs, sizeof doublePressMs);
    const std::wstring pressOfHeld = testsupport::InstallProbe(setup.folder, L"Press Of Held.exe");
    const std::wstring held = testsupport::InstallProbe(setup.folder, L"Held Target.exe");
    const std::wstring pressOfDouble = testsupport::InstallProbe(setup.folder, L"Press Of Double.exe");
    const std::wstring twice = testsupport::InstallProbe(setup.folder, L"Double Target.exe");
    const std::wstring plain = testsupport::InstallProbe(setup.folder, L"Plain Target.exe");
    SetButton(1, 0, pressOfHeld, 255);
    SetNumber(1, L"LongEnableButton", 1);
    SetNumber(1, L"LongEnableAction", 0);
    SetText(1, L"LongProgram", held);
    SetButton(2, 0, pressOfDouble, 255);
    SetNumber(2, L"DoubleEnableButton", 1);
    SetNumber(2, L"DoubleEnableAction", 0);
    SetText(2, L"DoubleProgram", twice);
    SetButton(3, 0, plain, 255);
    std::printf("  gestures (LongPressTime %lu ms, DoublePressTime %lu ms; each figure includes the program's "
                "start, as the press-only one does):\n",
                longPressMs, doublePressMs);
    if (!setup.Start(agentProgram)) {
        std::printf("    the agent did not start\n");
        return;
    }
    const testsupport::ProbeLog heldLog(held), twiceLog(twice), singleLog(pressOfDouble), plainLog(plain);
    std::vector<double> longs, doubles, singles, plains;
    // Where each figure's time goes: from the gesture's moment to the agent's decision (its notice), and
    // from the decision to the program's start.
    const GestureWatch watch(setup.window);
    std::vector<double> longDecisions, doubleDecisions, singleDecisions, decisionToStart;
    const auto noteDecision = [&](size_t from, int button, Gesture gesture, LONGLONG moment, double dueMs,
                                  const testsupport::ProbeLog& log, size_t before, std::vector<double>& decisions) {
        const LONGLONG decided = watch.SeenFrom(from, button, gesture);
        const std::vector<testsupport::ProbeRecord> records = log.Read();
        if (decided == 0 || records.size() <= before) {
            return;
        }
        decisions.push_back(bench::Milliseconds(moment, decided) - dueMs);
        decisionToStart.push_back(bench::Milliseconds(decided, records[before].counter));
    };
    const auto pause = [](DWORD milliseconds) { testsupport::PumpUntilSignalled(nullptr, milliseconds); };
    // Each kind returns false when its start did not come.
    const std::function<bool()> kinds[] = {
        [&] {
            const size_t before = heldLog.Read().size(), notices = watch.Count();
            const LONGLONG pressed = bench::CounterNow();
            setup.Post(1, 1);
            const double time = TimeToNextStart(heldLog, before, pressed);
            setup.Post(1, 0);
            if (time >= 0) longs.push_back(time - longPressMs);
            noteDecision(notices, 1, Gesture::Long, pressed, longPressMs, heldLog, before, longDecisions);
            return time >= 0;
        },
        [&] {
            const size_t before = twiceLog.Read().size(), notices = watch.Count();
            setup.Post(2, 1);
            pause(kGapMs);
            setup.Post(2, 0);
            pause(kGapMs);
            const LONGLONG pressed = bench::CounterNow();
            setup.Post(2, 1);
            const double time = TimeToNextStart(twiceLog, before, pressed);
            setup.Post(2, 0);
            if (time >= 0) doubles.push_back(time);
            noteDecision(notices, 2, Gesture::Double, pressed, 0.0, twiceLog, before, doubleDecisions);
            return time >= 0;
        },
        [&] {
            const size_t before = singleLog.Read().size(), notices = watch.Count();
            setup.Post(2, 1);
            pause(kGapMs);
            const LONGLONG released = bench::CounterNow();
            setup.Post(2, 0);
            const double time = TimeToNextStart(singleLog, before, released);
            if (time >= 0) singles.push_back(time - doublePressMs);
            noteDecision(notices, 2, Gesture::Press, released, doublePressMs, singleLog, before, singleDecisions);
            return time >= 0;
        },
        [&] {
            const size_t before = plainLog.Read().size();
            const LONGLONG pressed = bench::CounterNow();
            setup.Post(3, 1);
            setup.Post(3, 0);
            const double time = TimeToNextStart(plainLog, before, pressed);
            if (time >= 0) plains.push_back(time);
            return time >= 0;
        },
    };
    constexpr int kKinds = static_cast<int>(sizeof kinds / sizeof kinds[0]);
    // A first round warms the programs' starts up and is not counted; an agent that misses a gesture
    // there is not measured further (each miss waits the whole bound).
    bool recognised = true;
    for (const auto& kind : kinds) {
        recognised = kind() && recognised;
        setup.Sync();
    }
    if (!recognised) {
        std::printf("    a gesture's start did not arrive: the agent does not recognise held and double presses\n");
        setup.Stop();
        RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
        return;
    }
    longs.clear(), doubles.clear(), singles.clear(), plains.clear();
    longDecisions.clear(), doubleDecisions.clear(), singleDecisions.clear(), decisionToStart.clear();
    bench::RunPairedRounds(kSamples, kSamples, {}, [&](int round) {
        for (int i = 0; i < kKinds; ++i) {
            kinds[(round + i) % kKinds]();
            // Every gesture has ended and its start has been handled before the next begins.
            setup.Sync();
        }
    });
    PrintGestureFigure("held: press to the held action's program start less LongPressTime", longs, kSamples, kGoalMs);
    PrintGestureFigure("pressed twice: second press to the double action's program start", doubles, kSamples, kGoalMs);
    PrintGestureFigure("a single press with a double action set: release to the press action's program start less "
                       "DoublePressTime",
                       singles, kSamples, kGoalMs);
    if (!plains.empty()) {
        const double plain = bench::Median(plains);
        std::printf("    only the press set: press to program start median %.1f ms, worst %.1f ms of %zu; the figures "
                    "above less that median: held %.1f ms, pressed twice %.1f ms, single %.1f ms\n",
                    plain, *std::max_element(plains.begin(), plains.end()), plains.size(),
                    longs.empty() ? 0.0 : bench::Median(longs) - plain,
                    doubles.empty() ? 0.0 : bench::Median(doubles) - plain,
                    singles.empty() ? 0.0 : bench::Median(singles) - plain);
    }
    if (!watch.Watching() || decisionToStart.empty()) {
        std::printf("    (the agent took no watch of its gestures: where the time goes cannot be told)\n");
    } else {
        const auto medianAndWorst = [](const std::vector<double>& values) {
            char text[64];
            std::snprintf(text, sizeof text, "%.1f/%.1f ms", bench::Median(values),
                          values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()));
            return std::string(text);
        };
        std::printf("    where it goes (median/worst), the agent's decision as its notice to a watching window: held "
                    "decided %s after LongPressTime, pressed twice %s after the second press, single %s after "
                    "DoublePressTime; decision to program start %s\n",
                    medianAndWorst(longDecisions).c_str(), medianAndWorst(doubleDecisions).c_str(),
                    medianAndWorst(singleDecisions).c_str(), medianAndWorst(decisionToStart).c_str());
    }
    setup.Stop();
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
}

// Part 9, one side of a round: a fresh start of `agentProgram`, a press that warms it up, then the median
// of kPresses presses to the probe's start; negative when the agent did not start or a start did not come.
double MedianPressToStartOfFreshAgent(const std::wstring& agentProgram) {
    constexpr int kPresses = 5;
    AgentSetup setup;
    const std::wstring probe = testsupport::InstallProbe(setup.folder, L"Probe Target.exe");
    SetButton(1, 0, probe, 255);
    if (!setup.Start(agentProgram)) {
        return -1.0;
    }
    const testsupport::ProbeLog log(probe);
    std::vector<double> times;
    for (int press = 0; press <= kPresses; ++press) {
        const size_t before = log.Read().size();
        const LONGLONG posted = bench::CounterNow();
        setup.Post(1, 1);
        setup.Post(1, 0);
        const double time = TimeToNextStart(log, before, posted);
        if (time < 0) {
            setup.Stop();
            return -1.0;
        }
        if (press > 0) {
            times.push_back(time);
        }
    }
    setup.Stop();
    return bench::Median(times);
}

// Part 9: this build's agent against the other, a button with only its press set. The two agents cannot
// run at once (one instance at a time): each round starts each in turn, the order turning from round to
// round.
void PressToStartAgainstOther(const std::wstring& thisAgent, const std::wstring& otherAgent, int minRounds,
                              int maxRounds) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    bench::PairedRatio ratio;
    const bool failed = !RunPairedMeasurement(minRounds, maxRounds, ratio,
                                              [&] { return MedianPressToStartOfFreshAgent(thisAgent); },
                                              [&] { return MedianPressToStartOfFreshAgent(otherAgent); });
    std::printf("press to program start, only the press set, this build's agent against the other's (each round "
                "the median of 5 presses of each): this build %.1f ms, the other %.1f ms, ratio %s "
                "(goal: at most 1.05)%s%s\n",
                ratio.SubjectMedian(), ratio.FloorMedian(), ratio.Describe().c_str(), Missed(ratio.Median(), 1.05),
                failed ? "; a start did not arrive" : "");
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
}

// Parts 2 to 6 for one agent program.
void MeasureProgram(const wchar_t* label, const std::wstring& agentProgram, int rounds, int idleSeconds) {
    std::printf("== %ls (%ls)\n", label, agentProgram.c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    {
        AgentSetup setup;
        if (!setup.Start(agentProgram)) {
            std::printf("  the agent did not start\n");
            return;
        }
        PressToProgramStart(setup, rounds, 5 * rounds);
        PressToProgramStartAmongProgramKeys(setup, rounds, 5 * rounds);
        PressToKeyStroke(setup, rounds, 5 * rounds);
        PressToKeyCombination(setup, rounds, 5 * rounds);
        Floods(setup);
        IdleCost(setup, idleSeconds);
        setup.Stop();
    }
    StopDuringFlood(agentProgram);
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(4, atoi(argv[1])) : 30;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    testsupport::TpadApiMonitor monitor;
    testsupport::TpadApiInstall library(testsupport::TpadVariant::Complete, testsupport::TpadFolder::USBTab);
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);

    agentbench::RepeatSchedule();
    agentbench::GestureSchedule();
    WorkerApartments(rounds, 5 * rounds);
    if (argc > 3) {
        wchar_t other[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, argv[3], -1, other, MAX_PATH);
        MeasureProgram(L"the other agent", other, rounds, idleSeconds);
    }
    const std::wstring thisAgent = testsupport::SuiteBinPath(L"SentrelBtnCtrlHideWindow.exe");
    MeasureProgram(L"this build's agent", thisAgent, rounds, idleSeconds);
    GestureStarts(thisAgent);
    agentbench::ShowRunningProgram(thisAgent, rounds, 5 * rounds);
    std::wstring otherAgent;
    if (argc > 3) {
        wchar_t other[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, argv[3], -1, other, MAX_PATH);
        PressToStartAgainstOther(thisAgent, other, rounds, 2 * rounds);
        otherAgent = other;
    }
    agentbench::StartWithGrant(thisAgent, otherAgent, rounds, 2 * rounds);
    return 0;
}
