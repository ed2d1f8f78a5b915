// The gestures through the agent inside the test process: its real window and timers, the actions and
// sounds recorded. The timing rules themselves are GestureRecognizerTests'; these check what the agent
// adds: each gesture's own settings, the program of the first press, the sound, the stops, and the
// timing dialog's watch of the gestures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "AgentTestFixture.h"

using namespace agenttest;

namespace {

// The programs of the gestures, and as the launcher hands them on (quoted).
constexpr wchar_t kHeldPath[] = L"C:\\Held\\Held.exe";
constexpr wchar_t kTwicePath[] = L"C:\\Twice\\Twice.exe";
constexpr wchar_t kHeld[] = L"\"C:\\Held\\Held.exe\"";
constexpr wchar_t kTwice[] = L"\"C:\\Twice\\Twice.exe\"";
constexpr wchar_t kTool[] = L"\"C:\\Tools\\Tool.exe\"";
constexpr wchar_t kToolPath[] = L"C:\\Tools\\Tool.exe";
using Calls = std::vector<std::wstring>;

// What the watching window was told, in order: (button, gesture).
std::vector<std::pair<WPARAM, LPARAM>> g_seen;

LRESULT CALLBACK WatchingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == agent::GestureSeenMessage && message != 0) {
        g_seen.emplace_back(wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class AgentGestureTest : public AgentTest {
protected:
    AgentGestureTest() { g_seen.clear(); }
    ~AgentGestureTest() override {
        if (m_watching && IsWindow(m_watching)) {
            DestroyWindow(m_watching);
        }
    }

    // Button `button`'s held or double gesture starts `path`.
    void SetGesture(const wchar_t* gesture, const wchar_t* path, int button = 1) {
        m_key.SetDword(Name(button, gesture, L"EnableButton").c_str(), 1);
        m_key.SetDword(Name(button, gesture, L"EnableAction").c_str(), 0);
        m_key.SetString(Name(button, gesture, L"Program").c_str(), path);
        m_key.SetString(Name(button, gesture, L"CmdLine").c_str(), L"");
        m_key.SetString(Name(button, gesture, L"CurrentDir").c_str(), L"C:\\Gestures");
    }
    static std::wstring Name(int button, const wchar_t* gesture, const wchar_t* value) {
        return testsupport::Format(L"Btn%d%ls%ls", button, gesture, value);
    }
    void SetTimings(DWORD longMs, DWORD doubleMs) {
        m_key.SetDword(kLongPressTimeValue, longMs);
        m_key.SetDword(kDoublePressTimeValue, doubleMs);
    }
    std::vector<std::wstring> Paths() {
        std::vector<std::wstring> paths;
        for (const Launch& launch : m_recorder.Launches()) {
            paths.push_back(launch.path);
        }
        return paths;
    }
    // Pumps until the button's gesture waits for nothing more (its timer has fired or was never needed).
    bool WaitUntilNotPending(int button) {
        const ULONGLONG deadline = GetTickCount64() + 10000;
        CcScopedHandle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        while (IsPending(button)) {
            if (GetTickCount64() >= deadline) {
                return false;
            }
            testsupport::PumpUntilSignalled(never.Get(), 10);
        }
        return true;
    }
    bool IsPending(int button) const {
        const agent::GesturePhase phase = m_agent->GetEvents().GetPhase(button);
        return phase == agent::GesturePhase::AwaitLong || phase == agent::GesturePhase::AwaitRelease ||
               phase == agent::GesturePhase::AwaitSecond;
    }

    // A window of this test that hears the agent's kGestureSeenMessage.
    HWND MakeWatchingWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = WatchingWindowProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"GestureWatchingWindow";
        RegisterClassW(&windowClass);
        return CreateWindowExW(0, L"GestureWatchingWindow", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
    LRESULT Watch(HWND window, LPARAM start) {
        return SendMessageW(m_window, agent::GestureWatchMessage, reinterpret_cast<WPARAM>(window), start);
    }
    // Dispatches what has been posted to this thread so far.
    static void DispatchPosted() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The WM_QUIT of an agent's end is for no loop here.
            if (message.message != WM_QUIT) {
                DispatchMessageW(&message);
            }
        }
    }

    HWND m_watching = nullptr;
};

TEST_F(AgentGestureTest, EachGestureStartsItsOwnAction) {
    SetGesture(L"Long", kHeldPath);  // without the quotes that the launcher adds
    SetGesture(L"Double", kTwicePath);
    const struct {
        const char* what;
        bool longSet, doubleSet;
        DWORD longMs, doubleMs;
        std::function<void()> sequence;
        std::vector<std::wstring> started;
    } cases[] = {
        {"long set, a tap: the press at the release", true, false, 3000, 3000,
         [this] { Press(1); Release(1); }, {kTool}},
        {"long set, held: the long action, nothing at the release", true, false, 150, 3000,
         [this] {
             Press(1);
             ASSERT_TRUE(m_recorder.WaitForLaunches(1, 10000));
             Release(1);
         },
         {kHeld}},
        {"double set, two taps: the double at the second press", false, true, 3000, 3000,
         [this] { Press(1); Release(1); Press(1); Release(1); }, {kTwice}},
        {"double set, one tap: the press after the wait", false, true, 3000, 150,
         [this] {
             Press(1);
             Release(1);
             ASSERT_TRUE(WaitUntilNotPending(1));
         },
         {kTool}},
        {"both set, held: the long action", true, true, 150, 3000,
         [this] {
             Press(1);
             ASSERT_TRUE(m_recorder.WaitForLaunches(1, 10000));
             Release(1);
         },
         {kHeld}},
        {"both set, two taps: the double", true, true, 3000, 3000,
         [this] { Press(1); Release(1); Press(1); Release(1); }, {kTwice}},
    };
    StartAgent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_key.SetDword(L"Btn1LongEnableButton", c.longSet ? 1 : 0);
        m_key.SetDword(L"Btn1DoubleEnableButton", c.doubleSet ? 1 : 0);
        SetTimings(c.longMs, c.doubleMs);
        m_recorder.Clear();
        c.sequence();
        EXPECT_FALSE(IsPending(1));
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        EXPECT_EQ(Paths(), c.started);
        if (!m_recorder.Launches().empty() && Paths()[0] != kTool) {
            EXPECT_EQ(m_recorder.Launches()[0].directory, L"C:\\Gestures");
        }
    }
}

// Each gesture's own IfRunning decides for its action, read with the gesture's other values (from the
// settings key or the program's own key), and every start and show is preceded by the grant.
TEST_F(AgentGestureTest, EachGesturesIfRunningDecidesForItsAction) {
    SetGesture(L"Long", kHeldPath);
    SetGesture(L"Double", kTwicePath);
    SetTimings(150, 3000);
    const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4321));
    const auto tap = [this] { Press(1); Release(1); };
    const auto hold = [this] {
        Press(1);
        ASSERT_TRUE(m_recorder.WaitForCalls(L"grant", 1, 10000));
        Release(1);
    };
    const auto twice = [this] { Press(1); Release(1); Press(1); Release(1); };
    const struct {
        const char* what;
        const wchar_t* gesture;  // whose IfRunning is set
        bool longSet, doubleSet;
        std::function<void()> sequence;
        const wchar_t* running;  // the program the finder knows to run (null: none)
        DWORD ifRunning;         // 255: the value is missing
        Calls calls;
    } cases[] = {
        {"the press, missing", L"", false, false, tap, kToolPath, 255, {L"grant", L"start " + std::wstring(kTool)}},
        {"the press, 1, running", L"", false, false, tap, kToolPath, 1,
         {L"find " + std::wstring(kToolPath), L"grant", L"show"}},
        {"the press, 2, not running", L"", false, false, tap, nullptr, 2,
         {L"find " + std::wstring(kToolPath), L"grant", L"start " + std::wstring(kTool)}},
        {"the held gesture, missing", L"Long", true, false, hold, kHeldPath, 255,
         {L"grant", L"start " + std::wstring(kHeld)}},
        {"the held gesture, 2, running", L"Long", true, false, hold, kHeldPath, 2,
         {L"find " + std::wstring(kHeldPath), L"grant", L"show or minimise"}},
        {"the held gesture, 1, not running", L"Long", true, false, hold, nullptr, 1,
         {L"find " + std::wstring(kHeldPath), L"grant", L"start " + std::wstring(kHeld)}},
        {"the double, 0", L"Double", false, true, twice, kTwicePath, 0, {L"grant", L"start " + std::wstring(kTwice)}},
        {"the double, 1, running", L"Double", false, true, twice, kTwicePath, 1,
         {L"find " + std::wstring(kTwicePath), L"grant", L"show"}},
        {"the double, 2, not running", L"Double", false, true, twice, nullptr, 2,
         {L"find " + std::wstring(kTwicePath), L"grant", L"start " + std::wstring(kTwice)}},
        // A held or double gesture's action is no repeat: with 1 and nothing running it starts.
        {"the press's value is not the held gesture's", L"", true, false, hold, nullptr, 1,
         {L"grant", L"start " + std::wstring(kHeld)}},
    };
    StartAgent();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const wchar_t* gesture : {L"", L"Long", L"Double"}) {
            const std::wstring name = Name(1, gesture, L"IfRunning");
            if (std::wstring(gesture) == c.gesture && c.ifRunning != 255) {
                m_key.SetDword(name.c_str(), c.ifRunning);
            } else {
                RegDeleteKeyValueW(HKEY_CURRENT_USER, m_key.SubKey().c_str(), name.c_str());
            }
        }
        m_key.SetDword(L"Btn1LongEnableButton", c.longSet ? 1 : 0);
        m_key.SetDword(L"Btn1DoubleEnableButton", c.doubleSet ? 1 : 0);
        g_runningProgram = c.running ? c.running : L"";
        g_runningWindow = c.running ? window : nullptr;
        m_recorder.Clear();
        c.sequence();
        ASSERT_TRUE(WaitUntilNotPending(1));
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        EXPECT_EQ(m_recorder.Calls(), c.calls);
    }
}

// A program's own key holds its own IfRunning for a gesture, read with that gesture's other values.
TEST_F(AgentGestureTest, AProgramsOwnKeyHoldsItsOwnIfRunning) {
    SetProgramDword(L"Own.exe", L"Btn1LongEnableButton", 1);
    SetProgramDword(L"Own.exe", L"Btn1LongEnableAction", 0);
    SetProgramString(L"Own.exe", L"Btn1LongProgram", kHeldPath);
    SetProgramString(L"Own.exe", L"Btn1LongCmdLine", L"");
    SetProgramString(L"Own.exe", L"Btn1LongCurrentDir", L"C:\\Own");
    SetProgramDword(L"Own.exe", L"Btn1LongIfRunning", 2);
    SetGesture(L"Long", kHeldPath);  // the settings key's: starts again
    SetTimings(150, 3000);
    g_runningProgram = kHeldPath;
    g_runningWindow = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4321));
    StartAgent();
    for (const wchar_t* front : {L"Own.exe", L"Other.exe"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(front)));
        g_foreground = front;
        m_recorder.Clear();
        Press(1);
        ASSERT_TRUE(m_recorder.WaitForCalls(L"grant", 1, 10000));
        Release(1);
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        const Calls expected = g_foreground == L"Own.exe"
                                   ? Calls{L"find " + std::wstring(kHeldPath), L"grant", L"show or minimise"}
                                   : Calls{L"grant", L"start " + std::wstring(kHeld)};
        EXPECT_EQ(m_recorder.Calls(), expected);
    }
}

// A held button whose program is shown when it runs starts it at most once, at the press: its repeats
// show it when it runs (never minimising it) and else do nothing. (Counted, not in order: a repeat may run
// on another worker beside the action before it.)
TEST_F(AgentGestureTest, AHeldButtonsRepeatsNeverStartOrMinimiseAProgramThatIsShownWhenItRuns) {
    const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x4321));
    m_key.SetDword(L"Btn1IfRunning", 2);
    StartAgent();
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running ? "running" : "not running");
        g_runningProgram = kToolPath;
        g_runningWindow = running ? window : nullptr;
        m_recorder.Clear();
        Press(1);
        // The press and at least three repeats.
        ASSERT_TRUE(m_recorder.WaitForCalls(L"find", 4, 10000));
        Release(1);
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        const Calls calls = m_recorder.Calls();
        const auto count = [&](const std::wstring& call) { return std::count(calls.begin(), calls.end(), call); };
        const auto actions = count(L"find " + std::wstring(kToolPath));
        EXPECT_GE(actions, 4);
        EXPECT_EQ(count(L"start " + std::wstring(kTool)), running ? 0 : 1);
        EXPECT_EQ(count(L"show or minimise"), running ? 1 : 0) << "only the press may minimise";
        EXPECT_EQ(count(L"show"), running ? actions - 1 : 0);
        EXPECT_EQ(count(L"grant"), running ? actions : 1);
        EXPECT_EQ(static_cast<long long>(calls.size()), running ? 3 * actions : actions + 2) << "another call";
    }
}

// Held past DoublePressTime with only a double set: the press, and its repeats from there.
TEST_F(AgentGestureTest, AHoldWithOnlyADoubleSetRepeatsThePress) {
    SetGesture(L"Double", kTwicePath);
    SetTimings(600, 150);
    StartAgent();
    LARGE_INTEGER pressed;
    QueryPerformanceCounter(&pressed);
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(3, 10000));
    Release(1);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    const std::vector<Launch> launches = m_recorder.Launches();
    for (const Launch& launch : launches) {
        EXPECT_EQ(launch.path, kTool);
    }
    // Never earlier than the schedule counted from the end of the wait.
    EXPECT_GE(Milliseconds(pressed.QuadPart, launches[0].counter), 150 - kTimerSlack);
    EXPECT_GE(Milliseconds(pressed.QuadPart, launches[1].counter), 150 + kFirstDelay - kTimerSlack);
    EXPECT_EQ(m_recorder.Sounds().size(), 1u) << "one sound for the gesture, none for its repeats";
}

// The sound tells that a gesture did something: once per gesture recognised, and only when that
// gesture's action is on.
TEST_F(AgentGestureTest, TheSoundPlaysOncePerGestureWhoseActionIsOn) {
    m_key.SetDword(L"Btn1EnableButton", 0);  // the press does nothing
    SetGesture(L"Long", kHeldPath);
    SetTimings(150, 3000);
    StartAgent();
    ASSERT_TRUE(Bound());
    Press(1);
    Release(1);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_TRUE(m_recorder.Launches().empty());
    EXPECT_TRUE(m_recorder.Sounds().empty()) << "a press that does nothing sounds";
    for (size_t hold = 1; hold <= 2; ++hold) {
        Press(1);
        ASSERT_TRUE(m_recorder.WaitForLaunches(hold, 10000));
        Release(1);
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        EXPECT_EQ(m_recorder.Sounds().size(), hold);
    }
    SetGesture(L"Double", kTwicePath);
    Press(1);
    Release(1);
    Press(1);
    Release(1);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(Paths().back(), kTwice);
    EXPECT_EQ(m_recorder.Sounds().size(), 3u);
}

// The program in front at the first press decides the whole gesture: its own gestures, and the key
// its actions read, even when the second press of a double comes over another window.
TEST_F(AgentGestureTest, TheProgramOfTheFirstPressHoldsForTheWholeGesture) {
    SetProgramDword(L"Own.exe", L"Btn1DoubleEnableButton", 1);
    SetProgramDword(L"Own.exe", L"Btn1DoubleEnableAction", 0);
    SetProgramString(L"Own.exe", L"Btn1DoubleProgram", L"C:\\Own\\Twice.exe");
    // In Plain.exe the held gesture that the settings key sets is explicitly not set.
    SetGesture(L"Long", kHeldPath);
    SetProgramDword(L"Plain.exe", L"Btn1LongEnableButton", 0);
    SetTimings(3000, 3000);
    StartAgent();

    g_foreground = L"Own.exe";
    Press(1);
    Release(1);
    g_foreground = L"";
    Press(1);
    Release(1);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(Paths(), std::vector<std::wstring>{L"\"C:\\Own\\Twice.exe\""});

    // Plain.exe: the press acts at once, while still held.
    m_recorder.Clear();
    g_foreground = L"Plain.exe";
    Press(1);
    EXPECT_FALSE(IsPending(1));
    ASSERT_TRUE(m_recorder.WaitForLaunches(1, 10000));
    Release(1);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(Paths()[0], kTool);
}

// A lock, a console disconnect, a suspend and the agent's end each drop the gestures that wait: nothing
// of them runs, not even later.
TEST_F(AgentGestureTest, EveryStopDropsTheGesturesThatWait) {
    SetGesture(L"Long", kHeldPath);
    SetGesture(L"Double", kTwicePath, 2);
    m_key.SetDword(L"Btn2EnableButton", 1);
    m_key.SetDword(L"Btn2EnableAction", 0);
    m_key.SetString(L"Btn2Program", L"C:\\Two\\Two.exe");
    m_key.SetString(L"Btn2CmdLine", L"");
    m_key.SetString(L"Btn2CurrentDir", L"");
    SetTimings(3000, 3000);
    const struct {
        const char* what;
        UINT message;
        WPARAM event;
    } stops[] = {
        {"lock", WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK},
        {"disconnect", WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT},
        {"suspend", WM_POWERBROADCAST, PBT_APMSUSPEND},
        {"end", WM_DESTROY, 0},
    };
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.what);
        StartAgent();
        Press(1);        // waits for the long
        Press(2);        // ends button 1's wait: its press runs
        Release(2);      // button 2 waits for a second press
        Release(1);
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        ASSERT_EQ(Paths(), std::vector<std::wstring>{kTool});
        ASSERT_TRUE(IsPending(2));
        Press(1);        // ends button 2's wait: its press runs; button 1 waits again
        ASSERT_TRUE(IsPending(1));
        if (stop.message == WM_DESTROY) {
            DestroyWindow(m_window);
        } else {
            SendMessageW(m_window, stop.message, stop.event, 0);
        }
        EXPECT_FALSE(IsPending(1));
        for (int button = 1; button <= 2; ++button) {
            EXPECT_EQ(m_agent->GetEvents().GetPhase(button), agent::GesturePhase::Idle) << button;
        }
        if (stop.message != WM_DESTROY) {
            EXPECT_FALSE(RepeatTimerRuns(1)) << "the wait's timer runs on";
            Release(1);
        }
        ASSERT_TRUE(m_agent->WaitForActions(10000));
        EXPECT_EQ(m_recorder.Launches().size(), 2u) << "a dropped gesture acted";
        if (stop.message == WM_DESTROY) {
            m_window = nullptr;
            m_agent.reset();
        } else {
            EndAgent();
        }
        m_recorder.Clear();
        DispatchPosted();
    }
}

// While the timing dialog watches, the agent names each gesture it recognises, whether or not its
// action is on; once the watch ends it names none.
TEST_F(AgentGestureTest, TheWatchingWindowHearsEachGestureSeen) {
    m_key.SetDword(L"Btn1EnableButton", 0);
    SetGesture(L"Long", kHeldPath);
    SetTimings(150, 3000);
    StartAgent();
    m_watching = MakeWatchingWindow();
    ASSERT_NE(m_watching, nullptr);
    EXPECT_EQ(Watch(m_watching, 1), 1);
    EXPECT_EQ(m_agent->GetGestureWatcher(), m_watching);

    using Seen = std::vector<std::pair<WPARAM, LPARAM>>;
    Press(2);
    Release(2);
    Press(1);
    ASSERT_TRUE(WaitUntilNotPending(1));
    Release(1);
    Press(1);
    Release(1);  // a press whose action is off
    SetGesture(L"Double", kTwicePath);
    Press(1);
    Release(1);
    Press(1);
    Release(1);
    DispatchPosted();
    EXPECT_EQ(g_seen, (Seen{{2, 0}, {1, 1}, {1, 0}, {1, 2}}));

    // Only the window that watches ends the watch.
    const HWND other = MakeWatchingWindow();
    EXPECT_EQ(Watch(other, 0), 0);
    EXPECT_EQ(m_agent->GetGestureWatcher(), m_watching);
    DestroyWindow(other);
    EXPECT_EQ(Watch(m_watching, 0), 1);
    EXPECT_EQ(m_agent->GetGestureWatcher(), nullptr);
    g_seen.clear();
    Press(2);
    Release(2);
    DispatchPosted();
    EXPECT_EQ(g_seen, Seen{});
    ASSERT_TRUE(m_agent->WaitForActions(10000));
}

// The window handle comes from another program: one that is no window, or no longer one, is never
// remembered, and a watching window that goes away is forgotten at the next gesture.
TEST_F(AgentGestureTest, AWatchOfNoWindowIsIgnoredAndAWindowThatWentIsForgotten) {
    StartAgent();
    const HWND gone = MakeWatchingWindow();
    DestroyWindow(gone);
    m_watching = MakeWatchingWindow();
    const struct {
        const char* what;
        HWND window;
        LPARAM start;
    } refused[] = {
        {"no handle", nullptr, 1},
        {"a number that is no window", reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFF1235)), 1},
        {"every bit set", reinterpret_cast<HWND>(~static_cast<ULONG_PTR>(0)), 1},
        {"a window that is gone", gone, 1},
        {"a start that is neither 1 nor 0", m_watching, 2},
        {"a start of -1", m_watching, -1},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(Watch(r.window, r.start), 0);
        EXPECT_EQ(m_agent->GetGestureWatcher(), nullptr);
    }
    ASSERT_EQ(Watch(m_watching, 1), 1);
    DestroyWindow(m_watching);
    m_watching = nullptr;
    Press(1);
    Release(1);
    EXPECT_EQ(m_agent->GetGestureWatcher(), nullptr) << "the window that went is still remembered";
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(Paths(), std::vector<std::wstring>{kTool});
}

}  // namespace
