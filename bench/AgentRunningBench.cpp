// The agent bench's figures of a program that already runs (parts 10 and 11 of AgentBench.cpp's list):
//
// 10. press to a running program's window in the front, "Btn1IfRunning" 1: the program is ShownWindow.exe
//     (copied as "Shown Program.exe"), whose window reports the moment it is active and not minimised
//     (ShownWindowState.h); before each press it is put behind a window of this program, then, in a
//     second figure, minimised as well. The floor is ForegroundSetter.exe, a minimal program that is told
//     by a posted message (as the agent is told of a press) and calls SetForegroundWindow on the same
//     window itself (restoring it first when minimised). Each round times both, the order turning.
//     Then where the time goes: the same press with the agent's code in this process, its calls of the
//     window search, the foreground grant and the show stamped behind its seams; and the search's parts
//     (the program's path, the enumeration, each process's image path and its long form) one by one.
// 11. press to program start with "Btn1IfRunning" 0, this build's agent (which takes the foreground grant
//     before each start) against another agent program, a fresh start of each in every round as part 9
//     does; and in this build's agent alone, "IfRunning" 1 for a program that does not run (the agent
//     looks for its window, finds none and starts it) against 0, in paired rounds.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "Agent.h"
#include "AgentNames.h"
#include "ButtonRecords.h"
#include "ForegroundGrant.h"
#include "ProcessImage.h"
#include "RunningProgram.h"
#include "CcHandles.h"
#include "ProbeLog.h"
#include "TestSupport.h"
#include "AgentBench.h"
#include "AgentRunningBench.h"
#include "BenchSupport.h"
#include "ShownWindowState.h"

namespace agentbench {

namespace {

void WriteButtonValue(const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
    CcRegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) == ERROR_SUCCESS) {
        RegSetValueExW(key.Get(), name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
    }
}
void SetButtonNumber(int button, const wchar_t* suffix, DWORD value) {
    WriteButtonValue(testsupport::Format(L"Btn%d%ls", button, suffix), REG_DWORD, &value, sizeof value);
}
void SetButtonText(int button, const wchar_t* suffix, const std::wstring& text) {
    WriteButtonValue(testsupport::Format(L"Btn%d%ls", button, suffix), REG_SZ, text.c_str(),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
// A button that starts `program` on its press, with the IfRunning value given.
void SetProgramButton(int button, const std::wstring& program, DWORD ifRunning) {
    SetButtonNumber(button, L"EnableButton", 1);
    SetButtonNumber(button, L"EnableAction", 0);
    SetButtonText(button, L"Program", program);
    SetButtonText(button, L"CmdLine", L"");
    SetButtonText(button, L"CurrentDir", L"");
    SetButtonText(button, L"Explanation", L"");
    SetButtonNumber(button, L"ScanCode", 255);
    SetButtonNumber(button, L"IfRunning", ifRunning);
}
const char* Missed(double figure, double goal) { return figure > goal ? "; missed" : ""; }

// This side of ShownWindowState.h: the mapping and the event, made before either program starts.
class ShownState {
public:
    ShownState()
        : m_mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(shownwindow::State),
                                       shownwindow::kStateName)),
          m_changed(CreateEventW(nullptr, FALSE, FALSE, shownwindow::kChangedEventName)),
          m_view(m_mapping ? MapViewOfFile(m_mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(shownwindow::State))
                           : nullptr) {
        if (m_view) {
            ZeroMemory(m_view.Get(), sizeof(shownwindow::State));
        }
    }
    bool Valid() const { return m_view && m_changed; }
    const shownwindow::State& Get() const { return *static_cast<const shownwindow::State*>(m_view.Get()); }
    HWND Window() const { return shownwindow::WindowOf(Get().window); }
    HWND SetterWindow() const { return shownwindow::WindowOf(Get().setterWindow); }

    // Pumps this thread's messages (the covering window is on it) until `done()` or `timeoutMs`.
    template <typename Done>
    bool WaitFor(Done done, DWORD timeoutMs) const {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        while (!done()) {
            if (GetTickCount64() >= deadline) {
                return false;
            }
            testsupport::PumpUntilSignalled(m_changed.Get(), 5);
        }
        return true;
    }

private:
    CcScopedHandle m_mapping;
    CcScopedHandle m_changed;
    CcMappedView m_view;
};

// A program of this bench started for the length of a figure; asked to close when it goes.
class BenchProgram {
public:
    explicit BenchProgram(const std::wstring& path) {
        std::wstring commandLine = L"\"" + path + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        m_started = testsupport::CreateTestProcess(path.c_str(), commandLine, FALSE, 0, startup, *m_process.Receive());
    }
    ~BenchProgram() {
        if (!m_started) {
            return;
        }
        if (m_window) {
            PostMessageW(m_window, WM_CLOSE, 0, 0);
        }
        if (WaitForSingleObject(m_process.Process(), kWait) != WAIT_OBJECT_0) {
            TerminateProcess(m_process.Process(), 1);
        }
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    bool Started() const { return m_started; }
    // The window that WM_CLOSE goes to at the end.
    void CloseThrough(HWND window) { m_window = window; }

private:
    CcProcessInformation m_process;
    bool m_started = false;
    HWND m_window = nullptr;
};

// A window of this program over the shown window, brought to the front before each press: the other
// window the user works in.
class CoveringWindow {
public:
    CoveringWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        windowClass.lpszClassName = L"SentrelBenchCoveringWindow";
        RegisterClassW(&windowClass);
        // ShownWindow.exe's window lies at 100,100 (400 by 300): this one covers it whole.
        m_window = CreateWindowExW(0, windowClass.lpszClassName, L"Another window", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                   60, 60, 520, 400, nullptr, nullptr, windowClass.hInstance, nullptr);
    }
    ~CoveringWindow() {
        if (m_window) {
            DestroyWindow(m_window);
        }
    }
    CoveringWindow(const CoveringWindow&) = delete;
    CoveringWindow& operator=(const CoveringWindow&) = delete;
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

// One side of a round, as the figures of AgentBench.cpp take it; false when either failed (no more
// rounds are run after that). Round -1 warms both up and is not counted.
template <typename Subject, typename Floor>
bool MeasurePaired(int minRounds, int maxRounds, bench::PairedRatio& ratio, Subject subject, Floor floor) {
    bool failed = false;
    const auto round = [&](int index) {
        if (failed) {
            return;
        }
        double subjectTime = 0.0, floorTime = 0.0;
        if (index % 2 == 0) {
            subjectTime = subject();
            floorTime = subjectTime < 0 ? -1.0 : floor();
        } else {
            floorTime = floor();
            subjectTime = floorTime < 0 ? -1.0 : subject();
        }
        failed = subjectTime < 0 || floorTime < 0;
        if (!failed && index >= 0) {
            ratio.Add(subjectTime, floorTime);
        }
    };
    round(-1);
    bench::RunPairedRounds(failed ? 0 : minRounds, failed ? 0 : maxRounds, {&ratio}, round);
    return !failed;
}

enum class Aside { Behind, Minimised };

// Why a press did not bring the window to the front, for the figure's line.
struct Failures {
    int startedAgain = 0;  // a second instance started instead
    int notInFront = 0;    // the window did not come to the front in time, or another took the front
    int notAside = 0;      // the window could not be put behind (or minimised) before the press
};

class ShowFigure {
public:
    ShowFigure(const ShownState& state, HWND cover) : m_state(state), m_cover(cover) {}

    // The shown window behind the covering one (and minimised when asked), the covering one in the front.
    bool PutAside(Aside how) {
        HWND target = m_state.Window();
        if (how == Aside::Minimised && !IsIconic(target)) {
            ShowWindow(target, SW_MINIMIZE);
        }
        SetForegroundWindow(m_cover);
        SetWindowPos(m_cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        const bool aside = m_state.WaitFor(
            [&] {
                return m_state.Get().inFront == 0 && GetForegroundWindow() == m_cover &&
                       (how != Aside::Minimised || IsIconic(target));
            },
            5000);
        m_failures.notAside += aside ? 0 : 1;
        return aside;
    }
    // From `trigger()` to the moment the shown window came to the front, as it reported it; negative when
    // it did not come, or the program was started again.
    template <typename Trigger>
    double TimeToFront(Aside how, Trigger trigger) {
        if (!PutAside(how)) {
            return -1.0;
        }
        const LONG fronts = m_state.Get().fronts, laterStarts = m_state.Get().laterStarts;
        const LONGLONG begun = bench::CounterNow();
        trigger();
        m_state.WaitFor([&] { return m_state.Get().fronts != fronts || m_state.Get().laterStarts != laterStarts; },
                        kWait);
        if (m_state.Get().laterStarts != laterStarts) {
            ++m_failures.startedAgain;
            return -1.0;
        }
        if (m_state.Get().fronts == fronts || GetForegroundWindow() != m_state.Window()) {
            ++m_failures.notInFront;
            return -1.0;
        }
        return bench::Milliseconds(begun, m_state.Get().frontAt);
    }
    const Failures& Failed() const { return m_failures; }

private:
    const ShownState& m_state;
    HWND m_cover;
    Failures m_failures;
};

std::string FailureText(const Failures& failures, const char* subject) {
    std::string text;
    if (failures.startedAgain) {
        text += std::string("; ") + subject + " started the program again instead of showing it";
    }
    if (failures.notInFront) {
        text += "; a window did not come to the front";
    }
    if (failures.notAside) {
        text += "; the window could not be put aside before a press";
    }
    return text;
}

// The steps of a press with "IfRunning" 1 in this process: the agent's window, timers and workers here,
// the system's own calls behind its seams stamped as they are made. The shown window is still
// ShownWindow.exe's, in its own process, and reports its coming to the front as in the figures above.
struct StepStamps {
    std::atomic<LONGLONG> findCalled{0}, findReturned{0}, grantCalled{0}, grantReturned{0}, showCalled{0},
        showReturned{0};
};
StepStamps g_steps;

HWND StampedFind(const wchar_t* program) {
    g_steps.findCalled = bench::CounterNow();
    HWND window = agent::FindProgramWindow(program);
    g_steps.findReturned = bench::CounterNow();
    return window;
}
void StampedGrant() {
    g_steps.grantCalled = bench::CounterNow();
    agent::GrantForeground();
    g_steps.grantReturned = bench::CounterNow();
}
void StampedShow(HWND window, bool minimiseWhenInFront) {
    g_steps.showCalled = bench::CounterNow();
    agent::ShowProgramWindow(window, minimiseWhenInFront);
    g_steps.showReturned = bench::CounterNow();
}
void NoLaunch(const wchar_t*, const wchar_t*, const wchar_t*) {}
void NoSound(const wchar_t*) {}

void ShowSteps(const ShownState& state, HWND cover, const std::wstring& shown, int samples) {
    testsupport::TempDir temp;
    const std::wstring settings = temp.File(L"ShortcutButton.ini");
    testsupport::WriteUtf16File(settings, L"[NVWSGUI]\r\nTimeUntilSecondMessage=500\r\nTimeUntilThirdMessage=100\r\n");
    testsupport::TestRegistryKey key;
    key.SetDword(L"SoundModeSet", 0);
    key.SetDword(L"Btn1EnableButton", 1);
    key.SetDword(L"Btn1EnableAction", 0);
    key.SetString(L"Btn1Program", shown);
    key.SetString(L"Btn1CmdLine", L"");
    key.SetString(L"Btn1CurrentDir", L"");
    key.SetString(L"Btn1Explanation", L"");
    key.SetDword(L"Btn1ScanCode", 255);
    key.SetDword(L"Btn1IfRunning", 1);
    agent::AgentPlatform platform;
    platform.launch = NoLaunch;
    platform.playSound = NoSound;
    platform.findProgramWindow = StampedFind;
    platform.grantForeground = StampedGrant;
    platform.showProgramWindow = StampedShow;
    const std::wstring folder = temp.Path() + L"\\";
    agent::CAgent agent(settings.c_str(), folder.c_str(), platform, key.SubKey().c_str());
    HWND window = agent.CreateHiddenWindow(GetModuleHandleW(nullptr));
    if (!window || !agent.GetDriver().IsBound()) {
        std::printf("    where it goes: the agent in this process could not bind the stand-in library\n");
        return;
    }
    ShowFigure figure(state, cover);
    std::vector<double> toFind, find, grant, toShow, showToFront, total;
    for (int round = -1; round < samples; ++round) {
        g_steps.findCalled = g_steps.showCalled = 0;
        LONGLONG posted = 0;
        const double time = figure.TimeToFront(Aside::Behind, [&] {
            posted = bench::CounterNow();
            PostMessageW(window, agent::ButtonMessage, 1, 1);
            PostMessageW(window, agent::ButtonMessage, 1, 0);
        });
        agent.WaitForActions(kWait);
        if (time < 0 || !g_steps.findCalled || !g_steps.showCalled) {
            break;
        }
        if (round < 0) {
            continue;
        }
        const LONGLONG front = state.Get().frontAt;
        total.push_back(time);
        toFind.push_back(bench::Milliseconds(posted, g_steps.findCalled));
        find.push_back(bench::Milliseconds(g_steps.findCalled, g_steps.findReturned));
        grant.push_back(bench::Milliseconds(g_steps.grantCalled, g_steps.grantReturned));
        toShow.push_back(bench::Milliseconds(g_steps.findReturned, g_steps.showCalled) -
                         bench::Milliseconds(g_steps.grantCalled, g_steps.grantReturned));
        showToFront.push_back(bench::Milliseconds(g_steps.showCalled, front));
    }
    DestroyWindow(window);
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
    if (total.empty()) {
        std::printf("    where it goes: the agent in this process did not bring the window to the front%s\n",
                    FailureText(figure.Failed(), "the agent").c_str());
        return;
    }
    std::printf("    where it goes, the agent in this process, behind another window (medians of %zu, which need not "
                "add up): press to "
                "the window in the front %.2f ms = message to the window search %.2f ms + the search "
                "(FindProgramWindow) %.2f ms + the foreground grant (GrantForeground) %.2f ms + the rest %.2f ms "
                "+ ShowProgramWindow to the window's report %.2f ms\n",
                total.size(), bench::Median(total), bench::Median(toFind), bench::Median(find),
                bench::Median(grant), bench::Median(toShow), bench::Median(showToFront));
}

// The parts of the window search (agent::FindProgramWindow) timed one by one in this process: the
// program's own path, the enumeration of the windows it looks at, and for a process of such a window its
// session and image path and the image's long form. Medians of `samples`; per process, per call.
struct WindowsSeen {
    size_t all = 0;
    size_t windows = 0;
    std::vector<DWORD> processes;
};
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    auto& seen = *reinterpret_cast<WindowsSeen*>(parameter);
    DWORD processId = 0;
    ++seen.all;
    if (IsWindowVisible(window) && !GetWindow(window, GW_OWNER) && GetWindowThreadProcessId(window, &processId)) {
        ++seen.windows;
        if (std::find(seen.processes.begin(), seen.processes.end(), processId) == seen.processes.end()) {
            seen.processes.push_back(processId);
        }
    }
    return TRUE;
}

void SearchParts(const std::wstring& shown, int samples) {
    std::vector<double> programPath, enumeration, imagePath, longForm;
    WindowsSeen seen;
    std::vector<wchar_t> longPath(32768);
    for (int round = -1; round < samples; ++round) {
        const LONGLONG begun = bench::CounterNow();
        const std::wstring path = agent::RunningProgramPath(shown.c_str());
        const LONGLONG pathDone = bench::CounterNow();
        seen = WindowsSeen();
        EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&seen));
        const LONGLONG enumerated = bench::CounterNow();
        if (round >= 0) {
            programPath.push_back(bench::Milliseconds(begun, pathDone));
            enumeration.push_back(bench::Milliseconds(pathDone, enumerated));
        }
        for (const DWORD processId : seen.processes) {
            const LONGLONG asked = bench::CounterNow();
            DWORD session = 0;
            ProcessIdToSessionId(processId, &session);
            const std::wstring image = ProcessImagePath(processId);
            const LONGLONG imaged = bench::CounterNow();
            GetLongPathNameW(image.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
            const LONGLONG lengthened = bench::CounterNow();
            if (round >= 0 && !image.empty()) {
                imagePath.push_back(bench::Milliseconds(asked, imaged));
                longForm.push_back(bench::Milliseconds(imaged, lengthened));
            }
        }
    }
    std::printf("    the search's parts in this process (medians of %d): the program's path in its long form "
                "(RunningProgramPath) %.2f ms; EnumWindows over %zu top-level windows, %zu of them visible and "
                "unowned, of %zu processes, %.2f ms; per process asked, its session and image path %.2f ms; a long form "
                "asked of the file system (GetLongPathNameW, which the search does only for a path with a \"~\") %.2f ms\n",
                samples, bench::Median(programPath), seen.all, seen.windows, seen.processes.size(), bench::Median(enumeration),
                bench::Median(imagePath), bench::Median(longForm));
}

}  // namespace

void ShowRunningProgram(const std::wstring& agentProgram, int minRounds, int maxRounds) {
    constexpr double kGoal = 1.1;
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    std::printf("  a running program's window to the front, Btn1IfRunning 1 (goal: ratio at most %.1f):\n", kGoal);
    const ShownState state;
    if (!state.Valid()) {
        std::printf("    the shared state cannot be made\n");
        return;
    }
    InstalledAgent agent;
    const std::wstring shown = agent.Folder() + L"\\Shown Program.exe";
    testsupport::CopyFileOrFail(bench::OwnFolder() + L"ShownWindow.exe", shown);
    SetProgramButton(1, shown, 1);
    if (!agent.Start(agentProgram)) {
        std::printf("    the agent did not start\n");
        return;
    }
    {
        BenchProgram program(shown);
        BenchProgram setter(bench::OwnFolder() + L"ForegroundSetter.exe");
        const bool ready = program.Started() && setter.Started() &&
                           state.WaitFor([&] { return state.Window() && state.SetterWindow(); }, kWait);
        program.CloseThrough(state.Window());
        setter.CloseThrough(state.SetterWindow());
        const CoveringWindow cover;
        if (!ready || !cover.Get()) {
            std::printf("    the shown program, the setter or the covering window did not start\n");
            return;
        }
        for (const Aside how : {Aside::Behind, Aside::Minimised}) {
            ShowFigure agentSide(state, cover.Get()), floorSide(state, cover.Get());
            const auto pressed = [&] { return agentSide.TimeToFront(how, [&] { agent.Press(1); }); };
            const auto set = [&] {
                return floorSide.TimeToFront(how, [&] {
                    PostMessageW(state.SetterWindow(), shownwindow::kBringToFrontMessage,
                                 reinterpret_cast<WPARAM>(state.Window()), 0);
                });
            };
            bench::PairedRatio ratio;
            MeasurePaired(minRounds, maxRounds, ratio, pressed, set);
            std::printf("    %s: press to the window in the front %.2f ms, a minimal program's "
                        "%sSetForegroundWindow on it %.2f ms, ratio %s%s%s%s\n",
                        how == Aside::Behind ? "behind another window" : "minimised, another window in the front",
                        ratio.SubjectMedian(), how == Aside::Minimised ? "ShowWindow(SW_RESTORE) and " : "",
                        ratio.FloorMedian(), ratio.Describe().c_str(), Missed(ratio.Median(), kGoal),
                        FailureText(agentSide.Failed(), "the agent").c_str(),
                        FailureText(floorSide.Failed(), "the setter").c_str());
        }
        // The agent's own steps, with its code in this process: the real agent's window would take the
        // presses meant for this one's, so it stops first.
        agent.Stop();
        ShowSteps(state, cover.Get(), shown, std::max(20, minRounds));
        SearchParts(shown, std::max(20, minRounds));
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
}

namespace {

// One side of a round of part 11: a fresh start of `agentProgram`, a press that warms it up, then the
// median of kPresses presses to the probe's start; negative when the agent did not start or a start did
// not come.
double MedianPressToStart(const std::wstring& agentProgram) {
    constexpr int kPresses = 5;
    InstalledAgent agent;
    const std::wstring probe = testsupport::InstallProbe(agent.Folder(), L"Probe Target.exe");
    SetProgramButton(1, probe, 0);
    if (!agent.Start(agentProgram)) {
        return -1.0;
    }
    const testsupport::ProbeLog log(probe);
    std::vector<double> times;
    for (int press = 0; press <= kPresses; ++press) {
        std::vector<testsupport::ProbeRecord> records;
        const size_t before = log.Read().size();
        const LONGLONG posted = bench::CounterNow();
        agent.Press(1);
        if (!log.WaitForRecords(before + 1, kWait, &records)) {
            return -1.0;
        }
        if (press > 0) {
            times.push_back(bench::Milliseconds(posted, records[before].counter));
        }
    }
    return bench::Median(times);
}

}  // namespace

void StartWithGrant(const std::wstring& thisAgent, const std::wstring& otherAgent, int minRounds, int maxRounds) {
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    if (!otherAgent.empty()) {
        bench::PairedRatio ratio;
        const bool done = MeasurePaired(minRounds, maxRounds, ratio, [&] { return MedianPressToStart(thisAgent); },
                                        [&] { return MedianPressToStart(otherAgent); });
        std::printf("press to program start, Btn1IfRunning 0, this build's agent (foreground grant before the "
                    "start) against the other's (each round the median of 5 presses of each): this build %.1f ms, "
                    "the other %.1f ms, ratio %s (goal: at most 1.05)%s%s\n",
                    ratio.SubjectMedian(), ratio.FloorMedian(), ratio.Describe().c_str(),
                    Missed(ratio.Median(), 1.05), done ? "" : "; a start did not arrive");
        RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    }
    // In one agent: button 1 starts its probe again, button 2 first looks for its probe's window (a
    // probe has none, so it never runs in that sense) and then starts it.
    InstalledAgent agent;
    const std::wstring again = testsupport::InstallProbe(agent.Folder(), L"Start Again.exe");
    const std::wstring looked = testsupport::InstallProbe(agent.Folder(), L"Looked For.exe");
    SetProgramButton(1, again, 0);
    SetProgramButton(2, looked, 1);
    if (!agent.Start(thisAgent)) {
        std::printf("press to program start, IfRunning 1 of a program that does not run: the agent did not start\n");
        return;
    }
    const testsupport::ProbeLog againLog(again), lookedLog(looked);
    const auto pressToStart = [&](int button, const testsupport::ProbeLog& log) {
        std::vector<testsupport::ProbeRecord> records;
        const size_t before = log.Read().size();
        const LONGLONG posted = bench::CounterNow();
        agent.Press(button);
        return log.WaitForRecords(before + 1, kWait, &records) ? bench::Milliseconds(posted, records[before].counter)
                                                                : -1.0;
    };
    bench::PairedRatio ratio;
    const bool done = MeasurePaired(minRounds, maxRounds, ratio, [&] { return pressToStart(2, lookedLog); },
                                    [&] { return pressToStart(1, againLog); });
    std::printf("press to program start, this build's agent: IfRunning 1 of a program that does not run (its "
                "window looked for first) %.1f ms, IfRunning 0 %.1f ms, ratio %s%s\n",
                ratio.SubjectMedian(), ratio.FloorMedian(), ratio.Describe().c_str(),
                done ? "" : "; a start did not arrive");
    agent.Stop();
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
}

}  // namespace agentbench
