// Figures for the button agent, all taken in one run under the same Wine. Nothing is asserted.
//
//   agent_bench [rounds] [idle seconds]
//
//  1. press to program start: from posting the button message to the probe's entry, against starting
//     the same probe with ShellExecuteW from this minimal program;
//  2. press to key stroke: from posting the message to the key seen by a low-level hook (the agent starts
//     KeyPulse), against starting KeyPulse directly;
//  3. repeat schedule: a 5 s hold with 500 ms / 100 ms, the agent's own window, timers and action threads
//     in this process (its starts recorded the moment they happen), the lateness of every repeat;
//  4. flood drain: 2000 presses without pause, until the agent's threads are gone;
//  5. idle cost: the agent's processor time while no button is held.
#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "Agent.h"
#include "AgentNames.h"
#include "ButtonStore.h"
#include "ProbeLog.h"
#include "ProcessCounts.h"
#include "TestSupport.h"
#include "TpadApiMonitor.h"
#include "BenchSupport.h"

namespace {

constexpr DWORD kWait = 20000;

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
void SetButton(int button, int action, const std::wstring& program, DWORD scanCode) {
    SetNumber(button, L"EnableButton", 1);
    SetNumber(button, L"EnableAction", static_cast<DWORD>(action));
    SetText(button, L"Program", program);
    SetText(button, L"CmdLine", L"");
    SetText(button, L"CurrentDir", L"");
    SetText(button, L"Explanation", L"");
    SetNumber(button, L"ScanCode", scanCode);
}

// Key-downs of one virtual key seen by a low-level hook on this thread, with the time they came.
constexpr DWORD kBenchKey = VK_F15;
std::vector<LONGLONG> g_keyTimes;
LRESULT CALLBACK KeyHook(int code, WPARAM message, LPARAM data) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    if (code == HC_ACTION && key->vkCode == kBenchKey) {
        if (!(key->flags & LLKHF_UP)) g_keyTimes.push_back(bench::CounterNow());
        return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}
bool WaitForKeys(size_t count, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (g_keyTimes.size() < count) {
        if (GetTickCount64() >= deadline) return false;
        testsupport::PumpUntilSignalled(nullptr, 5);
    }
    return true;
}

// The installed agent for parts 1, 2, 4 and 5.
struct AgentSetup {
    testsupport::TempDir temp;
    std::wstring folder = temp.MakeDir(L"Sentrel Agent");
    std::wstring agentPath = folder + L"\\SentrelBtnCtrlHideWindow.exe";
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;

    bool Start() {
        testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"SentrelBtnCtrlHideWindow.exe"), agentPath);
        testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"KeyPulse.exe"), folder + L"\\KeyPulse.exe");
        testsupport::WriteUtf16File(folder + L"\\Language.ini", L"[Folder]\r\nDefault=Test\r\n");
        temp.MakeDir(L"Sentrel Agent\\Test");
        testsupport::WriteUtf16File(folder + L"\\Test\\ShortcutButton.ini",
                                    L"[NVWSGUI]\r\nSoundModeSet=0\r\nTimeUntilSecondMessage=500\r\n"
                                    L"TimeUntilThirdMessage=100\r\n");
        DWORD off = 0;
        WriteValue(L"SoundModeSet", REG_DWORD, &off, sizeof off);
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
    void Post(int button, LPARAM state) const { PostMessageW(window, agent::ButtonMessage, button, state); }
};

void PressToProgramStart(AgentSetup& setup, int rounds) {
    const std::wstring probe = testsupport::InstallProbe(setup.folder, L"Probe Target.exe");
    SetButton(1, 0, probe, 255);
    testsupport::ProbeLog log(probe);
    std::vector<double> agentTimes, floorTimes;
    for (int round = 0; round <= rounds; ++round) {
        std::vector<testsupport::ProbeRecord> records;
        size_t before = log.Read().size();
        const LONGLONG posted = bench::CounterNow();
        setup.Post(1, 1);
        setup.Post(1, 0);
        if (!log.WaitForRecords(before + 1, kWait, &records)) break;
        if (round > 0) agentTimes.push_back(bench::Milliseconds(posted, records.back().counter));
        before = records.size();
        const LONGLONG started = bench::CounterNow();
        ShellExecuteW(nullptr, nullptr, probe.c_str(), L"", L"", SW_SHOWNORMAL);
        if (!log.WaitForRecords(before + 1, kWait, &records)) break;
        if (round > 0) floorTimes.push_back(bench::Milliseconds(started, records.back().counter));
    }
    std::printf("press to program start: agent median %.1f ms, ShellExecuteW from a minimal program %.1f ms, "
                "ratio %.3f (goal: at most 1.05), %zu rounds\n",
                bench::Median(agentTimes), bench::Median(floorTimes), bench::Median(agentTimes) / bench::Median(floorTimes), agentTimes.size());
}

void PressToKeyStroke(AgentSetup& setup, int rounds) {
    SetButton(2, 1, L"", kBenchKey);
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, GetModuleHandleW(nullptr), 0);
    const std::wstring keyPulse = setup.folder + L"\\KeyPulse.exe";
    const std::wstring code = std::to_wstring(kBenchKey);
    std::vector<double> agentTimes, floorTimes;
    for (int round = 0; round <= rounds; ++round) {
        const LONGLONG posted = bench::CounterNow();
        setup.Post(2, 1);
        setup.Post(2, 0);
        if (!WaitForKeys(g_keyTimes.size() + 1, kWait)) break;
        if (round > 0) agentTimes.push_back(bench::Milliseconds(posted, g_keyTimes.back()));
        // KeyPulse keeps its mutex until it ends: let it end before the next start.
        testsupport::PumpUntilSignalled(nullptr, 150);
        const LONGLONG started = bench::CounterNow();
        ShellExecuteW(nullptr, nullptr, keyPulse.c_str(), code.c_str(), L"", SW_SHOWNORMAL);
        if (!WaitForKeys(g_keyTimes.size() + 1, kWait)) break;
        if (round > 0) floorTimes.push_back(bench::Milliseconds(started, g_keyTimes.back()));
        testsupport::PumpUntilSignalled(nullptr, 150);
    }
    UnhookWindowsHookEx(hook);
    std::printf("press to key stroke: agent median %.1f ms, KeyPulse started directly %.1f ms, ratio %.3f "
                "(goal: at most 1.05), %zu rounds\n",
                bench::Median(agentTimes), bench::Median(floorTimes), bench::Median(agentTimes) / bench::Median(floorTimes), agentTimes.size());
}

// Part 3 runs the agent's code in this process; its starts are stamped here.
std::vector<LONGLONG> g_actionTimes;
CRITICAL_SECTION g_actionLock;
void StampLaunch(const wchar_t*, const wchar_t*, const wchar_t*) {
    const LONGLONG now = bench::CounterNow();
    EnterCriticalSection(&g_actionLock);
    g_actionTimes.push_back(now);
    LeaveCriticalSection(&g_actionLock);
}
void NoSound(const wchar_t*) {}

void RepeatSchedule() {
    constexpr int kFirst = 500, kInterval = 100, kHoldMs = 5000;
    InitializeCriticalSection(&g_actionLock);
    testsupport::TempDir temp;
    const std::wstring settings = temp.File(L"ShortcutButton.ini");
    testsupport::WriteUtf16File(settings, L"[NVWSGUI]\r\nTimeUntilSecondMessage=500\r\nTimeUntilThirdMessage=100\r\n");
    testsupport::TestRegistryKey key;
    key.SetDword(L"SoundModeSet", 0);
    key.SetDword(L"Btn1EnableButton", 1);
    key.SetDword(L"Btn1EnableAction", 0);
    key.SetString(L"Btn1Program", L"C:\\NotStarted.exe");
    key.SetString(L"Btn1CmdLine", L"");
    key.SetString(L"Btn1CurrentDir", L"");
    agent::AgentPlatform platform;
    platform.launch = StampLaunch;
    platform.playSound = NoSound;
    const std::wstring folder = temp.Path() + L"\\";
    agent::CAgent agent(settings.c_str(), folder.c_str(), platform, key.SubKey().c_str());
    HWND window = agent.CreateHiddenWindow(GetModuleHandleW(nullptr));
    if (!window || !agent.GetDriver().IsBound()) {
        std::printf("repeat schedule: the agent could not bind the stand-in library\n");
        return;
    }
    const LONGLONG pressed = bench::CounterNow();
    SendMessageW(window, agent::ButtonMessage, 1, 1);
    testsupport::PumpUntilSignalled(nullptr, kHoldMs);
    SendMessageW(window, agent::ButtonMessage, 1, 0);
    agent.WaitForActions(kWait);
    DestroyWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    const int expected = 1 + 1 + (kHoldMs - kFirst) / kInterval;  // the press, the first repeat, the rest
    double worst = 0.0, worstStep = 0.0;
    for (size_t i = 1; i < g_actionTimes.size(); ++i) {
        const double due = kFirst + static_cast<double>(i - 1) * kInterval;
        worst = std::max(worst, bench::Milliseconds(pressed, g_actionTimes[i]) - due);
        const double step = i == 1 ? kFirst : kInterval;
        worstStep = std::max(worstStep, bench::Milliseconds(g_actionTimes[i - 1], g_actionTimes[i]) - step);
    }
    std::printf("repeat schedule (500/100 ms, 5 s hold): %zu actions for %d due; latest repeat %.1f ms behind the "
                "schedule from the press, latest single interval %.1f ms long (goal: none later than 20 ms)\n",
                g_actionTimes.size(), expected, worst, worstStep);
    if (!g_actionTimes.empty()) {
        std::printf("  the agent's own share of a press: %.2f ms from the message to the shell start call "
                    "(a new thread, the settings read and seeded)\n", bench::Milliseconds(pressed, g_actionTimes[0]));
    }
}

void FloodDrain(AgentSetup& setup) {
    SetButton(3, 0, L"ViewRouter.exe", 255);
    const DWORD agentId = setup.process.dwProcessId;
    const long idle = testsupport::CountProcessThreads(agentId);
    long peak = idle;
    const LONGLONG start = bench::CounterNow();
    for (int i = 0; i < 2000; ++i) {
        setup.Post(3, 1);
    }
    setup.Post(3, 0);
    LONGLONG end = bench::CounterNow();
    for (;;) {
        const long threads = testsupport::CountProcessThreads(agentId);
        peak = std::max(peak, threads);
        end = bench::CounterNow();
        if (threads <= idle || bench::Milliseconds(start, end) > 120000) break;
        Sleep(2);
    }
    std::printf("flood of 2000 presses: peak %ld threads (idle %ld), all ended %.2f s after the first post "
                "(goal: under 10 s)\n", peak, idle, bench::Milliseconds(start, end) / 1000.0);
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
    std::printf("idle cost: %.1f ms of processor time in %d s with no button held (goal: 0 ms)\n", used, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const int idleSeconds = argc > 2 ? std::max(1, atoi(argv[2])) : 60;
    testsupport::TpadApiMonitor monitor;
    testsupport::TpadApiInstall library(testsupport::TpadVariant::Complete, testsupport::TpadFolder::USBTab);
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);

    RepeatSchedule();
    AgentSetup setup;
    if (!setup.Start()) {
        std::fprintf(stderr, "agent_bench: the agent did not start\n");
        return 1;
    }
    PressToProgramStart(setup, rounds);
    PressToKeyStroke(setup, rounds);
    FloodDrain(setup);
    IdleCost(setup, idleSeconds);
    setup.Stop();
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    return 0;
}
