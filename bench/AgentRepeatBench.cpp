// Part 1 of the agent bench (AgentBench.cpp): the repeat schedule of a held button and the agent's own
// share of a press, with the agent's window, timers and workers in this process.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Agent.h"
#include "AgentBench.h"
#include "BenchSupport.h"
#include "ButtonStore.h"
#include "ForegroundProgram.h"
#include "ProgramSettings.h"
#include "TestSupport.h"

namespace agentbench {

namespace {

// The agent's code runs in this process; its starts are stamped here.
std::vector<LONGLONG> g_actionTimes;
CRITICAL_SECTION g_actionLock;
void StampLaunch(const wchar_t*, const wchar_t*, const wchar_t*) {
    const LONGLONG now = bench::CounterNow();
    EnterCriticalSection(&g_actionLock);
    g_actionTimes.push_back(now);
    LeaveCriticalSection(&g_actionLock);
}
void NoSound(const wchar_t*) {}

// The agent's own share of a press: taps one at a time, each from the message to the shell start call
// (the window's thread asks which program is in the front; the worker takes the action, reads the
// button's settings and the program's own, picks what to start). The first few warm up what every later
// press uses; the median of the rest, and the first.
std::pair<std::vector<double>, double> OwnShares(HWND window, agent::CAgent& agent) {
    std::vector<double> shares;
    double firstShare = 0.0;
    for (int tap = 0; tap < 25; ++tap) {
        const size_t before = g_actionTimes.size();
        const LONGLONG posted = bench::CounterNow();
        SendMessageW(window, agent::ButtonMessage, 1, 1);
        SendMessageW(window, agent::ButtonMessage, 1, 0);
        agent.WaitForActions(kWait);
        if (g_actionTimes.size() > before) {
            const double share = bench::Milliseconds(posted, g_actionTimes[before]);
            if (tap == 0) firstShare = share;
            if (tap >= 5) shares.push_back(share);
        }
    }
    g_actionTimes.clear();
    return {shares, firstShare};
}

// The same with 100 program keys, this program's among them with button 1's own setting, and a window
// of this program in the front: the share then includes the foreground query and the program key's read.
void OwnShareWithProgramKeys(const std::wstring& settings, const std::wstring& folder, const wchar_t* settingsKey) {
    testsupport::TestRegistryKey programs;
    if (!MakeProgramKeys(programs.SubKey(), 1, L"C:\\NotStarted")) {
        std::printf("the agent's own share with program keys: the keys cannot be made\n");
        return;
    }
    std::optional<FrontWindow> front;
    front.emplace();
    agent::AgentPlatform platform;
    platform.launch = StampLaunch;
    platform.playSound = NoSound;
    agent::CAgent agent(settings.c_str(), folder.c_str(), platform, settingsKey, programs.SubKey().c_str());
    HWND window = agent.CreateHiddenWindow(GetModuleHandleW(nullptr));
    const bool inFront = front->InFront();
    const auto [shares, firstShare] = window ? OwnShares(window, agent) : std::pair<std::vector<double>, double>();
    // Where the time goes: each step of the worker's reading alone, on this thread, a median of 200 calls.
    const auto medianOf = [](auto step) {
        std::vector<double> times;
        for (int i = 0; i < 200; ++i) {
            const LONGLONG start = bench::CounterNow();
            step();
            times.push_back(bench::Milliseconds(start, bench::CounterNow()));
        }
        return bench::Median(times);
    };
    const double foreground = medianOf([] { agent::FindForegroundProgram(); });
    const std::wstring frontName = agent::FindForegroundProgram().fileName;
    const double programKey = medianOf([&] {
        ButtonActionSettings read;
        ReadProgramButtonAction(programs.SubKey().c_str(), frontName.c_str(), 1, read);
    });
    CTextMgr texts(settings.c_str());
    CButtonStore store(texts, settingsKey);
    const double settingsRead = medianOf([&] {
        ButtonActionSettings read;
        store.LoadButtonAction(1, read);
    });
    if (window) {
        DestroyWindow(window);
    }
    front.reset();
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    std::printf("the agent's own share of a press with %d program keys, this program's in the front%s: median "
                "%.2f ms over %zu taps (goal: at most 1 ms); the first %.2f ms\n",
                kMaxProgramKeys, inFront ? "" : " (its window did not come to the front)", bench::Median(shares),
                shares.size(), firstShare);
    std::printf("    its steps alone (medians of 200): the program in the front %.3f ms, the program's key %.3f ms, "
                "the settings key's read of the button %.3f ms\n",
                foreground, programKey, settingsRead);
}

}  // namespace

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
    key.SetString(L"Btn1CurrentDir", L"C:\\");
    key.SetString(L"Btn1Explanation", L"");
    key.SetDword(L"Btn1ScanCode", 65);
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
    const auto [shares, firstShare] = OwnShares(window, agent);
    g_actionTimes.clear();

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
    std::printf("the agent's own share of a press: median %.2f ms from the message to the shell start call over "
                "%zu taps (goal: at most 1 ms); the first press after the window was made %.2f ms\n", bench::Median(shares),
                shares.size(), firstShare);
    OwnShareWithProgramKeys(settings, folder, key.SubKey().c_str());
}

}  // namespace agentbench
