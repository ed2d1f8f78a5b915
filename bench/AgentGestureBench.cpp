// The gestures' own delay, with the agent's window, timers and workers in this process (AgentBench.cpp's
// part 1b): from the gesture's moment to the shell start call of its action, without the program's start,
// which Wine's process creation makes some 40 ms whatever the agent does.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Agent.h"
#include "AgentBench.h"
#include "BenchSupport.h"
#include "Gestures.h"
#include "TestSupport.h"

namespace agentbench {

namespace {

struct Launch {
    LONGLONG counter;
    std::wstring path;
};
std::vector<Launch> g_launches;
CRITICAL_SECTION g_launchLock;

// The launcher hands the path on in quotes: kept without them.
void StampLaunch(const wchar_t* path, const wchar_t*, const wchar_t*) {
    const LONGLONG now = bench::CounterNow();
    std::wstring unquoted = path ? path : L"";
    if (unquoted.size() >= 2 && unquoted.front() == L'"' && unquoted.back() == L'"') {
        unquoted = unquoted.substr(1, unquoted.size() - 2);
    }
    EnterCriticalSection(&g_launchLock);
    g_launches.push_back({now, unquoted});
    LeaveCriticalSection(&g_launchLock);
}
void NoSound(const wchar_t*) {}

// The counter value of the first start of `path` from index `from` on, pumping this thread's messages
// (the agent's window and timers are on it) until it comes; 0 when it does not within kWait.
LONGLONG WaitForLaunch(size_t from, const wchar_t* path) {
    const ULONGLONG deadline = GetTickCount64() + kWait;
    for (;;) {
        EnterCriticalSection(&g_launchLock);
        LONGLONG found = 0;
        for (size_t i = from; i < g_launches.size() && !found; ++i) {
            if (g_launches[i].path == path) {
                found = g_launches[i].counter;
            }
        }
        LeaveCriticalSection(&g_launchLock);
        if (found || GetTickCount64() >= deadline) {
            return found;
        }
        testsupport::PumpUntilSignalled(nullptr, 1);
    }
}

size_t LaunchCount() {
    EnterCriticalSection(&g_launchLock);
    const size_t count = g_launches.size();
    LeaveCriticalSection(&g_launchLock);
    return count;
}

void PrintFigure(const char* what, const std::vector<double>& figures, int asked) {
    if (figures.empty()) {
        std::printf("    %s: no start arrived\n", what);
        return;
    }
    const double median = bench::Median(figures);
    const double worst = *std::max_element(figures.begin(), figures.end());
    std::printf("    %s: median %.2f ms, worst %.2f ms of %zu (goal: at most 5 ms)%s%s\n", what, median, worst,
                figures.size(), std::max(median, worst) > 5.0 ? "; missed" : "",
                static_cast<int>(figures.size()) < asked ? "; some starts did not arrive" : "");
}

// How late SetTimer's WM_TIMER comes under this system, on a window of this thread with nothing else to
// do: the floor of every gesture decided at the end of a wait. Median and worst of `samples` timers.
std::pair<double, double> TimerLateness(UINT milliseconds, int samples) {
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                  nullptr);
    std::vector<double> late;
    for (int i = 0; window && i < samples; ++i) {
        const LONGLONG armed = bench::CounterNow();
        SetTimer(window, 1, milliseconds, nullptr);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (message.message == WM_TIMER && message.hwnd == window) {
                late.push_back(bench::Milliseconds(armed, bench::CounterNow()) - milliseconds);
                break;
            }
            DispatchMessageW(&message);
        }
        KillTimer(window, 1);
    }
    if (window) {
        DestroyWindow(window);
    }
    return {bench::Median(late), late.empty() ? 0.0 : *std::max_element(late.begin(), late.end())};
}

}  // namespace

void GestureSchedule() {
    constexpr int kSamples = 20;
    constexpr DWORD kGapMs = 50;
    constexpr wchar_t kPressOfHeld[] = L"C:\\PressOfHeld.exe", kHeld[] = L"C:\\Held.exe",
                      kPressOfDouble[] = L"C:\\PressOfDouble.exe", kDouble[] = L"C:\\Double.exe";
    InitializeCriticalSection(&g_launchLock);
    testsupport::TempDir temp;
    const std::wstring settings = temp.File(L"ShortcutButton.ini");
    testsupport::WriteUtf16File(settings, L"[NVWSGUI]\r\nTimeUntilSecondMessage=500\r\nTimeUntilThirdMessage=100\r\n");
    testsupport::TestRegistryKey key;
    key.SetDword(L"SoundModeSet", 0);
    key.SetDword(kLongPressTimeValue, kDefaultLongPressMs);
    key.SetDword(kDoublePressTimeValue, kDefaultDoublePressMs);
    const auto setAction = [&](int button, const wchar_t* gesture, const wchar_t* program) {
        const auto name = [&](const wchar_t* value) {
            return testsupport::Format(L"Btn%d%ls%ls", button, gesture, value);
        };
        key.SetDword(name(L"EnableButton").c_str(), 1);
        key.SetDword(name(L"EnableAction").c_str(), 0);
        key.SetString(name(L"Program").c_str(), program);
        key.SetString(name(L"CmdLine").c_str(), L"");
        key.SetString(name(L"CurrentDir").c_str(), L"C:\\");
        key.SetString(name(L"Explanation").c_str(), L"");
        key.SetDword(name(L"ScanCode").c_str(), 65);
    };
    setAction(1, L"", kPressOfHeld);
    setAction(1, L"Long", kHeld);
    setAction(2, L"", kPressOfDouble);
    setAction(2, L"Double", kDouble);
    agent::AgentPlatform platform;
    platform.launch = StampLaunch;
    platform.playSound = NoSound;
    const std::wstring folder = temp.Path() + L"\\";
    agent::CAgent agent(settings.c_str(), folder.c_str(), platform, key.SubKey().c_str());
    HWND window = agent.CreateHiddenWindow(GetModuleHandleW(nullptr));
    std::printf("gestures in this process (LongPressTime %lu ms, DoublePressTime %lu ms), to the shell start call of "
                "the action:\n",
                kDefaultLongPressMs, kDefaultDoublePressMs);
    if (!window || !agent.GetDriver().IsBound()) {
        std::printf("    the agent could not bind the stand-in library\n");
        return;
    }
    const auto send = [&](int button, LPARAM state) { SendMessageW(window, agent::ButtonMessage, button, state); };
    const auto pause = [](DWORD milliseconds) { testsupport::PumpUntilSignalled(nullptr, milliseconds); };
    std::vector<double> held, twice, single;
    bool recognised = true;
    // Round -1 warms up and is not counted; an agent that misses a gesture there is not measured further.
    for (int round = -1; round < kSamples && recognised; ++round) {
        size_t from = LaunchCount();
        LONGLONG moment = bench::CounterNow();
        send(1, 1);
        LONGLONG started = WaitForLaunch(from, kHeld);
        send(1, 0);
        agent.WaitForActions(kWait);
        if (started && round >= 0) held.push_back(bench::Milliseconds(moment, started) - kDefaultLongPressMs);
        recognised = started != 0;

        from = LaunchCount();
        send(2, 1);
        pause(kGapMs);
        send(2, 0);
        pause(kGapMs);
        moment = bench::CounterNow();
        send(2, 1);
        started = WaitForLaunch(from, kDouble);
        send(2, 0);
        agent.WaitForActions(kWait);
        if (started && round >= 0) twice.push_back(bench::Milliseconds(moment, started));
        recognised = recognised && started != 0;

        from = LaunchCount();
        send(2, 1);
        pause(kGapMs);
        moment = bench::CounterNow();
        send(2, 0);
        started = WaitForLaunch(from, kPressOfDouble);
        agent.WaitForActions(kWait);
        if (started && round >= 0) single.push_back(bench::Milliseconds(moment, started) - kDefaultDoublePressMs);
        recognised = recognised && started != 0;
    }
    DestroyWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (!recognised) {
        std::printf("    a gesture's action did not start: the agent does not recognise held and double presses\n");
        return;
    }
    PrintFigure("held: press to the held action's start call less LongPressTime", held, kSamples);
    PrintFigure("pressed twice: second press to the double action's start call", twice, kSamples);
    PrintFigure("a single press with a double action set: release to the press action's start call less "
                "DoublePressTime",
                single, kSamples);
    const auto [timerMedian, timerWorst] = TimerLateness(kDefaultDoublePressMs, kSamples);
    std::printf("    where it goes: a SetTimer of %lu ms alone comes %.2f ms late (median; worst %.2f ms of %d), what "
                "the held and the single figures take more than the pressed-twice one\n",
                kDefaultDoublePressMs, timerMedian, timerWorst, kSamples);
}

}  // namespace agentbench
