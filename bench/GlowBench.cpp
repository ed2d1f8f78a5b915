// GlowAdjust.exe's figures, all started from here under the same Wine; nothing is asserted.
//
//   glow_bench [rounds [most rounds]] [another GlowAdjust.exe]
//
// 1. the panel: start-to-exit time of "GlowAdjust.exe BRIGHTNESS_UP" against the simulated panel, nothing
//    of the brightness settings stored, next to a do-nothing program built the same way. The panel is
//    put back to the same level before every run (outside the timing), so each run takes the whole
//    road: language file, panel device, three requests. The agent's auto-repeat starts the tool every
//    "TimeUntilThirdMessage" milliseconds; a start that overlaps a running one is dropped.
// 2. every screen: "BrightnessScreens" 1 with three simulated external monitors on the screen (0-100 and
//    20-80, 40 ms per DDC/CI call, and one that refuses), against MonitorCalls.exe making the slowest
//    monitor's own Get and Set calls directly (the floor: GlowAdjust steps the monitors side by side, so
//    it should take little more than the slowest one alone), and against MonitorCalls.exe making every
//    monitor's calls one after another (what stepping them in turn would take).
// 3. this build's GlowAdjust against another one (given on the command line: the build before the
//    monitors and the level on screen), nothing stored, without an agent running and with one (which
//    then is told the level: GlowAdjust then needs user32), both copied beside the same language files.
// 4. with the real agent running, "BrightnessScreens" 0 and "ShowBrightnessLevel" 1: from just before
//    CreateProcess to the moment the agent's level window is visible. Wine 8 sends no EVENT_OBJECT_SHOW
//    to a WinEvent hook, so the bench polls IsWindowVisible on the windows of the level class about every
//    millisecond; each start waits until the window has hidden itself again (1.5 s after the change), so
//    that every start shows it afresh rather than updating it in place. The floors: LevelPost.exe, the
//    least a program does to have the agent show a level (user32 loaded, the agent found, the level
//    posted), and the same with the screens and display paths read as finding the panel's screen takes;
//    both stamp their steps, which tells where the time goes. Beside them GlowAdjust's start to exit
//    without an agent (figure 1) and with one.
//
// Each ratio is the median of the rounds' own ratios (see bench::PairedRatio); a figure whose parts this
// build or the prefix lacks says "not measured" and why.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "AgentFacts.h"
#include "AgentNames.h"
#include "BrightnessSettings.h"
#include "ButtonRecords.h"
#include "CcHandles.h"
#include "PanelSim.h"
#include "TpadApiMonitor.h"
#include "BenchSupport.h"
#include "InstalledAgent.h"
#include "LevelPostStamps.h"
#include "SimMonitors.h"

namespace {

// Eleven levels, the panel at 50: BRIGHTNESS_UP has a step to take.
bool ResetPanel(HANDLE panel) {
    SIM_PANEL_STATE state = {};
    state.levelCount = 11;
    for (unsigned long i = 0; i < state.levelCount; ++i) {
        state.levels[i] = static_cast<unsigned char>(i * 10);
    }
    state.policy = 3;
    state.acLevel = state.dcLevel = 50;
    DWORD returned = 0;
    return DeviceIoControl(panel, IOCTL_SIM_PANEL_SET_STATE, &state, sizeof state, nullptr, 0, &returned, nullptr) !=
           FALSE;
}

bool PanelStepped(HANDLE panel) {
    SIM_PANEL_STATE state = {};
    DWORD returned = 0;
    return DeviceIoControl(panel, IOCTL_SIM_PANEL_GET_STATE, nullptr, 0, &state, sizeof state, &returned, nullptr) &&
           state.acLevel == 60;
}

// The values of the settings key that the bench writes (the three brightness values, and the sound switch
// that the installed agent's start turns off) as they were before it, put back when it goes.
class SavedSettingsValues {
public:
    SavedSettingsValues() {
        CcRegKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_QUERY_VALUE, key.Receive()) != ERROR_SUCCESS) {
            return;
        }
        for (Saved& saved : m_saved) {
            DWORD bytes = 0;
            if (RegQueryValueExW(key.Get(), saved.name, nullptr, &saved.type, nullptr, &bytes) != ERROR_SUCCESS) {
                continue;
            }
            saved.data.resize(bytes);
            saved.exists = RegQueryValueExW(key.Get(), saved.name, nullptr, &saved.type, saved.data.data(), &bytes) ==
                           ERROR_SUCCESS;
            saved.data.resize(bytes);
        }
    }
    ~SavedSettingsValues() {
        CcRegKey key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                            nullptr) != ERROR_SUCCESS) {
            return;
        }
        for (const Saved& saved : m_saved) {
            if (saved.exists) {
                RegSetValueExW(key.Get(), saved.name, 0, saved.type, saved.data.data(),
                               static_cast<DWORD>(saved.data.size()));
            } else {
                RegDeleteValueW(key.Get(), saved.name);
            }
        }
    }
    SavedSettingsValues(const SavedSettingsValues&) = delete;
    SavedSettingsValues& operator=(const SavedSettingsValues&) = delete;

    void Set(const wchar_t* name, DWORD value) const {
        CcRegKey key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key.Get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
        }
    }
    // None of the three brightness values stored: GlowAdjust as it has always been.
    void ClearBrightness() const {
        CcRegKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_SET_VALUE, key.Receive()) == ERROR_SUCCESS) {
            for (const wchar_t* name : {kBrightnessScreensValue, kBrightnessStepValue, kShowBrightnessLevelValue}) {
                RegDeleteValueW(key.Get(), name);
            }
        }
    }

private:
    struct Saved {
        explicit Saved(const wchar_t* name_) : name(name_) {}
        const wchar_t* name;
        bool exists = false;
        DWORD type = REG_NONE;
        std::vector<BYTE> data;
    };
    Saved m_saved[4] = {Saved(kBrightnessScreensValue), Saved(kBrightnessStepValue),
                        Saved(kShowBrightnessLevelValue), Saved(L"SoundModeSet")};
};

// The GDI device name of the primary screen, which the simulated monitors are put on.
std::wstring PrimaryDisplay() {
    MONITORINFOEXW info = {};
    info.cbSize = sizeof info;
    const POINT origin = {0, 0};
    if (!GetMonitorInfoW(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return L"\\\\.\\DISPLAY1";
    }
    return info.szDevice;
}

// How a timed run went, for the figure's line.
struct RunFailures {
    int notStarted = 0;
    int exitCode = 0;
    int notStepped = 0;
    std::string Describe() const {
        char text[200] = "";
        if (notStarted || exitCode || notStepped) {
            std::snprintf(text, sizeof text,
                          " (left out: %d not started, %d with an unexpected exit code, %d without the step)",
                          notStarted, exitCode, notStepped);
        }
        return text;
    }
};

// The start-to-exit time of `subject`, or -1 when it did not start, its exit code was not `expected`, or
// `stepped()` says its work is missing; the failure is counted.
template <typename Stepped>
double TimeChecked(const bench::StartSubject& subject, DWORD expected, Stepped stepped, RunFailures& failures) {
    DWORD exitCode = 0;
    const double time = bench::TimeOneRun(subject.program, subject.arguments, &exitCode);
    if (time < 0) {
        ++failures.notStarted;
        return -1.0;
    }
    if (exitCode != expected) {
        ++failures.exitCode;
        return -1.0;
    }
    if (!stepped()) {
        ++failures.notStepped;
        return -1.0;
    }
    return time;
}

void PrintMedian(const bench::StartSubject& subject) {
    std::printf("    %-58s start to exit: median %6.1f ms\n", subject.label, bench::Median(subject.times));
}

// --- 1. the panel -------------------------------------------------------------------------------------

// The medians of the panel's figure, for the lines of the level on screen; all negative when it could not
// run.
struct PanelMedians {
    double idle = -1.0;
    double idleUser32 = -1.0;
    double glow = -1.0;  // GlowAdjust's own start to exit, no agent beside it, nothing stored
};

PanelMedians PanelFigure(HANDLE panel, const std::wstring& folder, int minRounds, int maxRounds) {
    std::printf("-- the panel alone, nothing stored, no agent running\n");
    bench::StartSubject subjects[] = {
        {"do-nothing program", folder + L"IdleProgram.exe", L"", {}},
        {"do-nothing program loading user32", folder + L"IdleUser32Program.exe", L"", {}},
        {"GlowAdjust.exe BRIGHTNESS_UP", folder + L"..\\bin\\GlowAdjust.exe", L"BRIGHTNESS_UP", {}},
    };
    // One unmeasured start of each warms the file cache and Wine's loader.
    for (const bench::StartSubject& subject : subjects) {
        if (!ResetPanel(panel) || bench::TimeOneRun(subject.program, subject.arguments) < 0) {
            std::printf("not measured: cannot start %s\n", subject.label);
            return {};
        }
        // Only the tool itself steps the panel.
        if (&subject == &subjects[2] && !PanelStepped(panel)) {
            std::printf("not measured: %s did not step the panel\n", subject.label);
            return {};
        }
    }
    bench::PairedRatio overIdle;
    bench::PairedRatio overUser32;
    bench::RunStartRounds(subjects, minRounds, maxRounds, overIdle, overUser32, [&] { ResetPanel(panel); });
    std::printf("ratio GlowAdjust BRIGHTNESS_UP / do-nothing program: %s (goal: at most 1.15)\n",
                overIdle.Describe().c_str());
    std::printf("ratio GlowAdjust BRIGHTNESS_UP / do-nothing program loading user32: %s\n",
                overUser32.Describe().c_str());
    PanelMedians medians;
    medians.idle = bench::Median(subjects[0].times);
    medians.idleUser32 = bench::Median(subjects[1].times);
    medians.glow = bench::Median(subjects[2].times);
    return medians;
}

// --- 2. every screen ----------------------------------------------------------------------------------

constexpr DWORD kMonitorCallMs = 40;

std::vector<simmonitors::SimMonitor> ExternalMonitors() {
    const std::wstring display = PrimaryDisplay();
    return {
        {display, 0, 100, 50, kMonitorCallMs, 1},
        {display, 20, 80, 50, kMonitorCallMs, 1},
        {display, 0, 100, 50, kMonitorCallMs, 0},
    };
}

// The monitor whose calls take longest: of those that answer, the one of the largest call time (the last
// of equals), numbered from 1 as the stand-in numbers them.
int SlowestMonitor(const std::vector<simmonitors::SimMonitor>& monitors) {
    int slowest = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        if (monitors[i].answers && (!slowest || monitors[i].callMs >= monitors[slowest - 1].callMs)) {
            slowest = static_cast<int>(i) + 1;
        }
    }
    return slowest;
}

// Every answering monitor has taken one Set and moved off its starting level.
bool MonitorsStepped(const std::vector<simmonitors::SimMonitor>& monitors) {
    for (size_t i = 0; i < monitors.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (monitors[i].answers &&
            (simmonitors::Sets(number) != 1 || simmonitors::Level(number) == monitors[i].level)) {
            return false;
        }
    }
    return true;
}

void MonitorsFigure(HANDLE panel, const std::wstring& folder, const SavedSettingsValues& values, int minRounds,
                    int maxRounds) {
    std::printf("-- every screen: BrightnessScreens 1, three simulated monitors of %lu ms per call (0-100, 20-80 and "
                "one that refuses), no agent running\n",
                kMonitorCallMs);
    const std::vector<simmonitors::SimMonitor> monitors = ExternalMonitors();
    const simmonitors::SimMonitorsScope scope;
    const auto reset = [&] {
        ResetPanel(panel);
        simmonitors::Configure(monitors);
    };
    const int slowest = SlowestMonitor(monitors);
    const std::wstring slowestArgument = std::to_wstring(slowest);
    std::wstring allArgument;
    for (size_t i = 0; i < monitors.size(); ++i) {
        allArgument += (i ? L" " : L"") + std::to_wstring(i + 1);
    }
    int answering = 0;
    for (const simmonitors::SimMonitor& monitor : monitors) {
        answering += monitor.answers ? 1 : 0;
    }
    const DWORD refusing = static_cast<DWORD>(monitors.size()) - static_cast<DWORD>(answering);
    values.ClearBrightness();
    values.Set(kBrightnessScreensValue, static_cast<DWORD>(BrightnessScreens::PanelAndMonitors));
    bench::StartSubject subjects[] = {
        {"the slowest monitor's Get and Set, directly (MonitorCalls.exe)", folder + L"MonitorCalls.exe",
         slowestArgument.c_str(), {}},
        {"every monitor's calls one after another (MonitorCalls.exe)", folder + L"MonitorCalls.exe",
         allArgument.c_str(), {}},
        {"GlowAdjust.exe BRIGHTNESS_UP, BrightnessScreens 1", folder + L"..\\bin\\GlowAdjust.exe", L"BRIGHTNESS_UP",
         {}},
    };
    const DWORD expected[] = {0, refusing, 0};
    const auto always = [] { return true; };
    const auto stepped = [&] { return MonitorsStepped(monitors) && PanelStepped(panel); };
    // The unmeasured first start of each tells whether the stand-in and this build's GlowAdjust are there.
    reset();
    DWORD exitCode = 0;
    if (bench::TimeOneRun(subjects[0].program, subjects[0].arguments, &exitCode) < 0) {
        std::printf("not measured: MonitorCalls.exe does not start\n");
        return;
    }
    if (exitCode != 0) {
        std::printf("not measured: the system folder's dxva2.dll is not the simulated monitors' stand-in (no "
                    "\"Simulated monitor %d\" answering; MonitorCalls.exe exit code %lu)\n",
                    slowest, exitCode);
        return;
    }
    reset();
    if (bench::TimeOneRun(subjects[2].program, subjects[2].arguments, &exitCode) < 0 || exitCode != 0) {
        std::printf("not measured: GlowAdjust.exe did not run (exit code %lu)\n", exitCode);
        return;
    }
    if (!MonitorsStepped(monitors)) {
        std::printf("not measured: this build's GlowAdjust does not step the external monitors (BrightnessScreens 1: "
                    "the simulated monitors took no Set)\n");
        return;
    }
    bench::PairedRatio overSlowest;
    bench::PairedRatio overInTurn;
    RunFailures failures[3];
    const int rounds = bench::RunPairedRounds(minRounds, maxRounds, {&overSlowest, &overInTurn}, [&](int round) {
        double times[3];
        for (int i = 0; i < 3; ++i) {
            const int which = round % 2 ? 2 - i : i;
            reset();
            times[which] = which == 2 ? TimeChecked(subjects[which], expected[which], stepped, failures[which])
                                      : TimeChecked(subjects[which], expected[which], always, failures[which]);
            if (times[which] > 0) {
                subjects[which].times.push_back(times[which]);
            }
        }
        overSlowest.Add(times[2], times[0]);
        overInTurn.Add(times[2], times[1]);
    });
    std::printf("rounds: %d (at least %d, at most %d)\n", rounds, minRounds, maxRounds);
    for (int i = 0; i < 3; ++i) {
        PrintMedian(subjects[i]);
        if (!failures[i].Describe().empty()) {
            std::printf("      %s\n", failures[i].Describe().c_str());
        }
    }
    std::printf("ratio GlowAdjust BRIGHTNESS_UP (BrightnessScreens 1) / the slowest monitor's calls: %s "
                "(goal: at most 1.15: the monitors side by side)\n",
                overSlowest.Describe().c_str());
    std::printf("ratio GlowAdjust BRIGHTNESS_UP (BrightnessScreens 1) / every monitor's calls in turn: %s (for "
                "orientation: their sequential sum, %d monitors of %lu ms per call, the refusing one's Get included)\n",
                overInTurn.Describe().c_str(), static_cast<int>(monitors.size()), kMonitorCallMs);
}

// --- 3. this build against another --------------------------------------------------------------------

// This build's GlowAdjust and another one, each copied into a folder of its own beside the same language
// files, so that only the programs differ.
class TwoBuilds {
public:
    TwoBuilds(const std::wstring& bin, const std::wstring& other)
        : m_this(Install(bin + L"GlowAdjust.exe", bin, L"This build")),
          m_other(Install(other, bin, L"Other build")) {}
    const std::wstring& This() const { return m_this; }
    const std::wstring& Other() const { return m_other; }

private:
    std::wstring Install(const std::wstring& program, const std::wstring& bin, const wchar_t* name) const {
        const std::wstring folder = m_temp.MakeDir(name);
        testsupport::CopyFileOrFail(program, folder + L"\\GlowAdjust.exe");
        testsupport::CopyFileOrFail(bin + L"Language.ini", folder + L"\\Language.ini");
        for (const wchar_t* language : {L"English", L"German", L"Japanese"}) {
            m_temp.MakeDir(std::wstring(name) + L"\\" + language);
            testsupport::CopyFileOrFail(bin + language + L"\\ShortcutButton.ini",
                                        folder + L"\\" + language + L"\\ShortcutButton.ini");
        }
        return folder + L"\\GlowAdjust.exe";
    }

    testsupport::TempDir m_temp;
    std::wstring m_this;
    std::wstring m_other;
};

// This build's GlowAdjust against the other, nothing stored, in paired rounds; `agentNote` names whether
// an agent runs beside them.
void BuildsFigure(HANDLE panel, const TwoBuilds* builds, const SavedSettingsValues& values, const char* agentNote,
                  const char* goal, int minRounds, int maxRounds) {
    std::printf("-- this build's GlowAdjust against the other build's, nothing stored, %s\n", agentNote);
    if (!builds) {
        std::printf("not measured: no other GlowAdjust.exe given (GLOW_BENCH_OTHER='Z:\\...\\GlowAdjust.exe')\n");
        return;
    }
    values.ClearBrightness();
    bench::StartSubject subjects[] = {
        {"other build's GlowAdjust.exe BRIGHTNESS_UP", builds->Other(), L"BRIGHTNESS_UP", {}},
        {"this build's GlowAdjust.exe BRIGHTNESS_UP", builds->This(), L"BRIGHTNESS_UP", {}},
    };
    const auto stepped = [&] { return PanelStepped(panel); };
    RunFailures failures[2];
    for (int i = 0; i < 2; ++i) {
        ResetPanel(panel);
        if (TimeChecked(subjects[i], 0, stepped, failures[i]) < 0) {
            std::printf("not measured: %s did not step the panel\n", subjects[i].label);
            return;
        }
    }
    bench::PairedRatio ratio;
    const int rounds = bench::RunPairedRounds(minRounds, maxRounds, {&ratio}, [&](int round) {
        double times[2];
        for (int i = 0; i < 2; ++i) {
            const int which = round % 2 ? 1 - i : i;
            ResetPanel(panel);
            times[which] = TimeChecked(subjects[which], 0, stepped, failures[which]);
            if (times[which] > 0) {
                subjects[which].times.push_back(times[which]);
            }
        }
        ratio.Add(times[1], times[0]);
    });
    std::printf("rounds: %d (at least %d, at most %d)\n", rounds, minRounds, maxRounds);
    for (int i = 0; i < 2; ++i) {
        PrintMedian(subjects[i]);
        if (!failures[i].Describe().empty()) {
            std::printf("      %s\n", failures[i].Describe().c_str());
        }
    }
    std::printf("ratio this build's GlowAdjust / the other build's, nothing stored, %s: %s%s\n", agentNote,
                ratio.Describe().c_str(), goal);
}

// --- 4. the level on screen ---------------------------------------------------------------------------

// The visible window of the level class, or null.
HWND VisibleLevelWindow() {
    for (HWND window = FindWindowExW(nullptr, nullptr, agentfacts::kLevelWindowClassName, nullptr); window;
         window = FindWindowExW(nullptr, window, agentfacts::kLevelWindowClassName, nullptr)) {
        if (IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

// Waits, polling, until no level window is visible; false after `timeoutMs`.
bool WaitLevelHidden(DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (VisibleLevelWindow()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(10);
    }
    return true;
}

struct LevelRun {
    LONGLONG begin = 0;    // the counter just before CreateProcess
    LONGLONG shownAt = 0;  // the counter when the level window was seen visible
    double shown = -1.0;   // CreateProcess to the level window visible
    double exited = -1.0;  // CreateProcess to the program's end
    std::wstring text;     // the level window's text when it was seen
};

// One start of `program`, timed to the level window's showing and to its own end. The poll waits on the
// process for a millisecond at a time, so that its end is stamped as closely as the window's showing.
LevelRun TimeToLevelShown(const std::wstring& program, const wchar_t* arguments) {
    LevelRun run;
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    CcProcessInformation process;
    const LONGLONG begin = run.begin = bench::CounterNow();
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        process.Receive())) {
        return run;
    }
    const ULONGLONG deadline = GetTickCount64() + 5000;
    HWND shown = nullptr;
    while (!(shown = VisibleLevelWindow()) && GetTickCount64() < deadline) {
        if (run.exited < 0) {
            if (WaitForSingleObject(process.Process(), 1) == WAIT_OBJECT_0) {
                run.exited = bench::Milliseconds(begin, bench::CounterNow());
            }
        } else {
            Sleep(1);
        }
    }
    if (shown) {
        run.shownAt = bench::CounterNow();
        run.shown = bench::Milliseconds(begin, run.shownAt);
        run.text = testsupport::WindowTextOf(shown);
    }
    if (run.exited < 0 && WaitForSingleObject(process.Process(), agentbench::kWait) == WAIT_OBJECT_0) {
        run.exited = bench::Milliseconds(begin, bench::CounterNow());
    }
    return run;
}

// The level window shows the panel's new level: 60 after BRIGHTNESS_UP from 50 (and what LevelPost.exe
// posts).
bool ShowsSixty(const std::wstring& text) {
    size_t at = 0;
    while (at < text.size() && !iswdigit(text[at])) {
        ++at;
    }
    return text.compare(at, 2, L"60") == 0 && (at + 2 == text.size() || !iswdigit(text[at + 2]));
}

std::string TimesText(const std::vector<double>& times) {
    char text[120];
    std::snprintf(text, sizeof text, "median %6.1f ms (IQR %.1f-%.1f, %zu rounds)", bench::Median(times),
                  bench::Quantile(times, 0.25), bench::Quantile(times, 0.75), times.size());
    return text;
}

// This side of LevelPostStamps.h: the mapping, made before LevelPost.exe starts.
class StampsMapping {
public:
    StampsMapping()
        : m_mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(levelpost::Stamps),
                                       levelpost::kStampsName)),
          m_view(m_mapping ? MapViewOfFile(m_mapping.Get(), FILE_MAP_WRITE, 0, 0, sizeof(levelpost::Stamps))
                           : nullptr) {}
    StampsMapping(const StampsMapping&) = delete;
    StampsMapping& operator=(const StampsMapping&) = delete;
    // Null when the mapping could not be made.
    levelpost::Stamps* Get() const { return static_cast<levelpost::Stamps*>(m_view.Get()); }

private:
    CcScopedHandle m_mapping;
    CcMappedView m_view;
};

// The steps of LevelPost.exe's runs, from its stamps.
struct PostSteps {
    std::vector<double> toEntry, toLoaded, toPointed, toFound, toPosted, toVisible;
    void Add(const levelpost::Stamps& stamps, const LevelRun& run) {
        if (!stamps.entered || !stamps.loaded || !stamps.pointed || !stamps.found || !stamps.posted) {
            return;
        }
        toEntry.push_back(bench::Milliseconds(run.begin, stamps.entered));
        toLoaded.push_back(bench::Milliseconds(stamps.entered, stamps.loaded));
        toPointed.push_back(bench::Milliseconds(stamps.loaded, stamps.pointed));
        toFound.push_back(bench::Milliseconds(stamps.pointed, stamps.found));
        toPosted.push_back(bench::Milliseconds(stamps.found, stamps.posted));
        toVisible.push_back(bench::Milliseconds(stamps.posted, run.shownAt));
    }
    void Print() const {
        if (toEntry.empty()) {
            return;
        }
        std::printf("      its steps (medians): CreateProcess to its entry %.1f ms, user32 loaded %.1f ms, (the "
                    "screens read and) the primary screen's centre (MonitorFromPoint, GetMonitorInfoW) %.1f ms, the "
                    "agent found and the message registered %.1f ms, the post %.1f ms, post to the window visible "
                    "(the agent's share) %.1f ms\n",
                    bench::Median(toEntry), bench::Median(toLoaded), bench::Median(toPointed), bench::Median(toFound),
                    bench::Median(toPosted), bench::Median(toVisible));
    }
};

// A program whose start shows the level, timed round after round; `stamps`, given for LevelPost.exe,
// is read after each of its runs.
struct LevelSubject {
    LevelSubject(const char* label_, std::wstring program_, const wchar_t* arguments_, levelpost::Stamps* stamps_)
        : label(label_), program(std::move(program_)), arguments(arguments_), stamps(stamps_) {}
    const char* label;
    std::wstring program;
    const wchar_t* arguments;
    levelpost::Stamps* stamps;
    PostSteps steps;
    std::vector<double> shown, exited, afterExit;
    int notShown = 0, wrongText = 0, stayed = 0;
    std::wstring otherText;

    // Waits until no level window shows, then times one start; the time to the window, or -1.
    double Run(HANDLE panel) {
        if (!WaitLevelHidden(5000)) {
            ++stayed;
            return -1.0;
        }
        ResetPanel(panel);
        if (stamps) {
            ZeroMemory(const_cast<levelpost::Stamps*>(stamps), sizeof *stamps);
        }
        const LevelRun run = TimeToLevelShown(program, arguments);
        if (run.shown < 0 || run.exited < 0) {
            ++notShown;
            return -1.0;
        }
        if (!ShowsSixty(run.text)) {
            ++wrongText;
            otherText = run.text;
            return -1.0;
        }
        shown.push_back(run.shown);
        exited.push_back(run.exited);
        afterExit.push_back(run.shown - run.exited);
        if (stamps) {
            steps.Add(*stamps, run);
        }
        return run.shown;
    }
    void PrintFailures() const {
        if (notShown || wrongText || stayed) {
            std::printf("      left out of %s: %d rounds without the window or the end in time, %d showing "
                        "another text than 60 (\"%ls\"), %d where the window did not hide within 5 s\n",
                        label, notShown, wrongText, otherText.c_str(), stayed);
        }
    }
};

void LevelFigure(HANDLE panel, const std::wstring& folder, const SavedSettingsValues& values, int minRounds,
                 int maxRounds, const PanelMedians& withoutAgent) {
    std::printf("-- the level on screen: the agent running, BrightnessScreens 0, ShowBrightnessLevel 1; CreateProcess "
                "to the level window visible (IsWindowVisible polled every millisecond; each start waits until the "
                "window has hidden)\n");
    values.ClearBrightness();
    values.Set(kBrightnessScreensValue, static_cast<DWORD>(BrightnessScreens::Panel));
    values.Set(kShowBrightnessLevelValue, 1);
    const StampsMapping stamps;
    LevelSubject subjects[] = {
        {"LevelPost.exe (user32, the agent found, the level posted)", folder + L"LevelPost.exe", L"", stamps.Get()},
        {"LevelPost.exe screens (also the screens and display paths)", folder + L"LevelPost.exe", L"screens",
         stamps.Get()},
        {"GlowAdjust.exe BRIGHTNESS_UP", folder + L"..\\bin\\GlowAdjust.exe", L"BRIGHTNESS_UP", nullptr},
    };
    // The first start of each, unmeasured, tells whether this build's agent and GlowAdjust show the level.
    for (LevelSubject& subject : subjects) {
        if (subject.Run(panel) < 0) {
            std::printf("not measured: %s showed no window of the class \"%ls\" with 60 within 5 s\n", subject.label,
                        agentfacts::kLevelWindowClassName);
            return;
        }
        subject.shown.clear();
        subject.exited.clear();
        subject.afterExit.clear();
        subject.steps = PostSteps();
    }
    bench::PairedRatio overPost;
    bench::PairedRatio overScreens;
    const int rounds = bench::RunPairedRounds(minRounds, maxRounds, {&overPost, &overScreens}, [&](int round) {
        double times[3];
        for (int i = 0; i < 3; ++i) {
            const int which = round % 2 ? 2 - i : i;
            times[which] = subjects[which].Run(panel);
        }
        overPost.Add(times[2], times[0]);
        overScreens.Add(times[2], times[1]);
    });
    std::printf("rounds: %d (at least %d, at most %d)\n", rounds, minRounds, maxRounds);
    const LevelSubject& glow = subjects[2];
    if (glow.shown.empty()) {
        std::printf("not measured: no round showed GlowAdjust's level\n");
        return;
    }
    const double median = bench::Median(glow.shown);
    std::printf("GlowAdjust start to the level window visible: %s (goal: at most 50 ms%s)\n",
                TimesText(glow.shown).c_str(), median > 50.0 ? "; missed" : "");
    std::printf("ratio GlowAdjust / LevelPost.exe, start to the level window visible: %s\n",
                overPost.Describe().c_str());
    std::printf("ratio GlowAdjust / LevelPost.exe screens, start to the level window visible: %s\n",
                overScreens.Describe().c_str());
    std::printf("    where the time goes, start to the window visible and to the program's end:\n");
    for (const LevelSubject& subject : subjects) {
        std::printf("    %-62s visible %s; end median %6.1f ms; visible after the end (the agent's share) median "
                    "%+.1f ms\n",
                    subject.label, TimesText(subject.shown).c_str(), bench::Median(subject.exited),
                    bench::Median(subject.afterExit));
        subject.steps.Print();
        subject.PrintFailures();
    }
    if (withoutAgent.glow > 0) {
        std::printf("    GlowAdjust start to exit without an agent (the panel figure): median %6.1f ms; with the agent "
                    "told: %+.1f ms more; of it user32's load alone (the do-nothing program loading it over the plain "
                    "one): %+.1f ms\n",
                    withoutAgent.glow, bench::Median(glow.exited) - withoutAgent.glow,
                    withoutAgent.idleUser32 - withoutAgent.idle);
    }
}

bool IsNumber(const char* text) {
    if (!*text) {
        return false;
    }
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> numbers;
    std::wstring other;
    for (int i = 1; i < argc; ++i) {
        if (IsNumber(argv[i])) {
            numbers.push_back(argv[i]);
        } else {
            // A path in the prefix's code page, as Wine hands the command line on.
            wchar_t path[MAX_PATH] = L"";
            MultiByteToWideChar(CP_ACP, 0, argv[i], -1, path, MAX_PATH);
            other = path;
        }
    }
    const int minRounds = numbers.size() > 0 ? std::max(4, atoi(numbers[0])) : 40;
    const int maxRounds = numbers.size() > 1 ? std::max(minRounds, atoi(numbers[1])) : 5 * minRounds;
    CcScopedHandle panel(CreateFileW(SIM_PANEL_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!panel) {
        std::fprintf(stderr, "glow_bench: the simulated panel driver is not running\n");
        return 1;
    }
    if (FindWindowW(agent::kWindowClassName, nullptr)) {
        std::fprintf(stderr, "glow_bench: an agent runs already; its figures would change\n");
        return 1;
    }
    const std::wstring folder = bench::OwnFolder();
    const std::wstring bin = folder + L"..\\bin\\";
    const SavedSettingsValues values;
    values.ClearBrightness();
    const PanelMedians withoutAgent = PanelFigure(panel.Get(), folder, minRounds, maxRounds);
    if (withoutAgent.glow < 0) {
        return 1;
    }
    MonitorsFigure(panel.Get(), folder, values, minRounds, maxRounds);

    std::unique_ptr<TwoBuilds> builds;
    if (!other.empty()) {
        if (!testsupport::FileExists(other)) {
            std::printf("-- the other build: not measured: %ls does not exist\n", other.c_str());
        } else {
            builds = std::make_unique<TwoBuilds>(bin, other);
        }
    }
    BuildsFigure(panel.Get(), builds.get(), values, "no agent running", " (goal: at most 1.05)", minRounds, maxRounds);

    // The agent runs only with the touch-panel library in its place; it goes after the agent has ended.
    const testsupport::TpadApiInstall library(testsupport::TpadVariant::Complete, testsupport::TpadFolder::USBTab);
    agentbench::InstalledAgent agent;
    if (!agent.Start(bin + L"SentrelBtnCtrlHideWindow.exe")) {
        std::printf("-- with the agent running: not measured: the agent did not start\n");
        return 0;
    }
    // Each start waits about 1.5 s for the window to hide: fewer rounds than the other figures.
    const int levelRounds = std::max(8, minRounds / 2);
    LevelFigure(panel.Get(), folder, values, levelRounds, 2 * levelRounds, withoutAgent);
    BuildsFigure(panel.Get(), builds.get(), values, "the agent running (told the level)", "", minRounds, maxRounds);
    return 0;
}
