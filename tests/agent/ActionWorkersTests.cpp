// The agent's action workers and its sound player, with runners and players that the tests hold at
// will: how many threads a flood costs, that every queued action runs once, how many wait, what a
// release and a stop drop and wait for, and which sounds play when requests come faster than sounds
// start.
#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "ActionWorkers.h"
#include "ProcessCounts.h"
#include "PumpingWait.h"
#include "SoundPlayer.h"
#include "TextMgr.h"

using agent::CActionWorkers;
using agent::CSoundPlayer;

namespace {

constexpr DWORD kWait = 10000;

// Waits until `done` holds, looking again whenever `changed` is set; false at the deadline.
template <typename Done>
bool WaitFor(HANDLE changed, DWORD timeoutMs, Done done) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        ResetEvent(changed);
        if (done()) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return false;
        }
        WaitForSingleObject(changed, static_cast<DWORD>(deadline - now));
    }
}

// Looks at a state that signals nothing (how many threads are alive) until it holds; false at the deadline.
template <typename Done>
bool PollFor(DWORD timeoutMs, Done done) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(5);
    }
    return true;
}

// Records every action; while the gate is closed each action waits at it.
class GatedRunner : public CActionWorkers::Runner {
public:
    GatedRunner() {
        InitializeCriticalSection(&m_lock);
        m_gate = CreateEventW(nullptr, TRUE, TRUE, nullptr);
        m_changed = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    }
    ~GatedRunner() {
        CloseHandle(m_changed);
        CloseHandle(m_gate);
        DeleteCriticalSection(&m_lock);
    }

    void CloseGate() { ResetEvent(m_gate); }
    void OpenGate() { SetEvent(m_gate); }

    void RunAction(int button, bool firstOfHold, bool repeat, const agent::ForegroundProgram& program,
                   ::Gesture gesture) override {
        // The worker's apartment: initialising it again in the same model only counts up.
        const HRESULT again = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
        if (SUCCEEDED(again)) {
            CoUninitialize();
        }
        EnterCriticalSection(&m_lock);
        ++m_atGate;
        m_apartmentResults.push_back(again);
        LeaveCriticalSection(&m_lock);
        SetEvent(m_changed);
        WaitForSingleObject(m_gate, INFINITE);
        EnterCriticalSection(&m_lock);
        --m_atGate;
        m_runs.push_back(button * 2 + (firstOfHold ? 1 : 0));
        m_repeats.push_back(repeat);
        m_programs.emplace_back(program.fileName);
        m_gestures.push_back(gesture);
        m_threads.push_back(GetCurrentThreadId());
        LeaveCriticalSection(&m_lock);
        SetEvent(m_changed);
    }

    bool WaitForRuns(size_t count) {
        return WaitFor(m_changed, kWait, [&] { return Runs().size() >= count; });
    }
    bool WaitForAtGate(int count) {
        return WaitFor(m_changed, kWait, [&] {
            EnterCriticalSection(&m_lock);
            const int atGate = m_atGate;
            LeaveCriticalSection(&m_lock);
            return atGate >= count;
        });
    }
    std::vector<int> Runs() {
        EnterCriticalSection(&m_lock);
        std::vector<int> copy = m_runs;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    std::vector<bool> Repeats() {
        EnterCriticalSection(&m_lock);
        std::vector<bool> copy = m_repeats;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    std::vector<::Gesture> Gestures() {
        EnterCriticalSection(&m_lock);
        std::vector<::Gesture> copy = m_gestures;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    std::vector<std::wstring> Programs() {
        EnterCriticalSection(&m_lock);
        std::vector<std::wstring> copy = m_programs;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    std::vector<DWORD> Threads() {
        EnterCriticalSection(&m_lock);
        std::vector<DWORD> copy = m_threads;
        LeaveCriticalSection(&m_lock);
        return copy;
    }
    std::vector<HRESULT> ApartmentResults() {
        EnterCriticalSection(&m_lock);
        std::vector<HRESULT> copy = m_apartmentResults;
        LeaveCriticalSection(&m_lock);
        return copy;
    }

private:
    CRITICAL_SECTION m_lock;
    HANDLE m_gate;
    HANDLE m_changed;
    int m_atGate = 0;
    std::vector<int> m_runs;
    std::vector<bool> m_repeats;
    std::vector<std::wstring> m_programs;
    std::vector<::Gesture> m_gestures;
    std::vector<DWORD> m_threads;
    std::vector<HRESULT> m_apartmentResults;
};

int Encoded(int button, bool firstOfHold) { return button * 2 + (firstOfHold ? 1 : 0); }

TEST(ActionWorkers, AFloodRunsEveryActionOnceOnAFewThreads) {
    GatedRunner runner;
    CActionWorkers workers(runner, 3, 50);
    ASSERT_TRUE(workers.Start());
    runner.CloseGate();
    std::vector<int> queued;
    const auto queue = [&](int i) {
        const int button = 1 + i % 5;
        const bool first = i % 7 == 0;
        ASSERT_TRUE(workers.Queue(button, first, false));
        queued.push_back(Encoded(button, first));
    };
    for (int i = 0; i < 3; ++i) {
        queue(i);
    }
    // Three actions wait at the gate, one on each worker; the rest wait in the queue, not on threads,
    // as many as it holds.
    ASSERT_TRUE(runner.WaitForAtGate(3));
    for (int i = 3; i < 3 + static_cast<int>(CActionWorkers::kMaxQueued); ++i) {
        queue(i);
    }
    const LONG total = 3 + static_cast<LONG>(CActionWorkers::kMaxQueued);
    EXPECT_FALSE(workers.Queue(1, false, false)) << "a full queue takes no more";
    EXPECT_EQ(workers.GetLiveThreads(), 3);
    EXPECT_EQ(workers.GetPendingActions(), total);
    EXPECT_FALSE(workers.WaitUntilIdle(0));
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    std::vector<int> runs = runner.Runs();
    std::sort(runs.begin(), runs.end());
    std::sort(queued.begin(), queued.end());
    EXPECT_EQ(runs, queued) << "actions were lost or run twice";
    EXPECT_LE(workers.GetPeakThreads(), 3);
    std::vector<DWORD> threads = runner.Threads();
    std::sort(threads.begin(), threads.end());
    EXPECT_LE(std::unique(threads.begin(), threads.end()) - threads.begin(), 3);
    // Every worker ran its actions in an apartment it had set up itself, once.
    for (HRESULT result : runner.ApartmentResults()) {
        EXPECT_EQ(result, S_FALSE);
    }
    // The extra workers end once idle; the one that stays is left.
    EXPECT_TRUE(PollFor(kWait, [&] {
        return workers.GetLiveThreads() == 1;
    }));
    EXPECT_EQ(workers.GetPendingActions(), 0);
}

TEST(ActionWorkers, EachActionRunsWithTheProgramItWasQueuedWith) {
    GatedRunner runner;
    CActionWorkers workers(runner, 1, 50);
    runner.CloseGate();
    const std::vector<std::wstring> programs = {L"one.exe", L"", L"POWERPNT.EXE", L"one.exe"};
    for (const std::wstring& name : programs) {
        agent::ForegroundProgram program;
        wcscpy(program.fileName, name.c_str());
        ASSERT_TRUE(workers.Queue(2, false, false, program));
    }
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    EXPECT_EQ(runner.Programs(), programs) << "one worker: in the order queued";
}

// The launcher tells a repeat from a press by this flag, not by firstOfHold: a repeat is the hold's first
// action when its press was lost, and a press may come while its button's hold has had an action.
TEST(ActionWorkers, EachActionRunsWithTheRepeatFlagItWasQueuedWith) {
    GatedRunner runner;
    CActionWorkers workers(runner, 1, 50);
    runner.CloseGate();
    const struct {
        int button;
        bool firstOfHold, repeat;
    } queued[] = {{2, true, false}, {2, false, true}, {3, false, false}, {4, true, true}};
    std::vector<bool> expected;
    std::vector<int> expectedRuns;
    for (const auto& q : queued) {
        ASSERT_TRUE(workers.Queue(q.button, q.firstOfHold, q.repeat));
        expected.push_back(q.repeat);
        expectedRuns.push_back(Encoded(q.button, q.firstOfHold));
    }
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    EXPECT_EQ(runner.Repeats(), expected);
    EXPECT_EQ(runner.Runs(), expectedRuns);
}

TEST(ActionWorkers, EachActionRunsWithTheGestureItWasQueuedWith) {
    GatedRunner runner;
    CActionWorkers workers(runner, 1, 50);
    runner.CloseGate();
    
    const std::vector<Gesture> gestures = {Gesture::Long, Gesture::Press, Gesture::Double, Gesture::Long};
    for (Gesture gesture : gestures) {
        ASSERT_TRUE(workers.Queue(3, true, false, agent::ForegroundProgram(), gesture));
    }
    ASSERT_TRUE(workers.Queue(3, false, true)) << "a repeat is the press's";
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    std::vector<Gesture> expected = gestures;
    expected.push_back(Gesture::Press);
    EXPECT_EQ(runner.Gestures(), expected);
}

// A held or double gesture's action is queued as a press: a full queue makes room for it as for a press,
// and a release drops no such action.
TEST(ActionWorkers, HeldAndDoubleActionsAreNeverDroppedAsRepeats) {
    GatedRunner runner;
    CActionWorkers workers(runner, 1, 50);
    runner.CloseGate();
    ASSERT_TRUE(workers.Queue(5, true, false));
    ASSERT_TRUE(runner.WaitForAtGate(1));
    ASSERT_TRUE(workers.Queue(1, false, true));
    ASSERT_TRUE(workers.Queue(2, true, false, agent::ForegroundProgram(), ::Gesture::Long));
    for (size_t i = 2; i < CActionWorkers::kMaxQueued; ++i) {
        ASSERT_TRUE(workers.Queue(3, true, false));
    }
    EXPECT_TRUE(workers.Queue(4, true, false, agent::ForegroundProgram(), ::Gesture::Double))
        << "in place of button 1's repeat";
    EXPECT_FALSE(workers.Queue(4, true, false, agent::ForegroundProgram(), ::Gesture::Double))
        << "no repeat left to make room";
    workers.DropQueuedRepeats(2);
    workers.DropQueuedRepeats(4);
    EXPECT_EQ(workers.GetPendingActions(), 1 + static_cast<LONG>(CActionWorkers::kMaxQueued));
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    const std::vector<::Gesture> ran = runner.Gestures();
    EXPECT_EQ(std::count(ran.begin(), ran.end(), ::Gesture::Long), 1);
    EXPECT_EQ(std::count(ran.begin(), ran.end(), ::Gesture::Double), 1);
}

TEST(ActionWorkers, ActionsOfSeveralButtonsRunAtTheSameTime) {
    GatedRunner runner;
    CActionWorkers workers(runner, 4, 50);
    runner.CloseGate();
    for (int button = 1; button <= 4; ++button) {
        ASSERT_TRUE(workers.Queue(button, true, false));
    }
    // All four reach the gate together: none waits for another to end.
    EXPECT_TRUE(runner.WaitForAtGate(4));
    runner.OpenGate();
    EXPECT_TRUE(workers.WaitUntilIdle(kWait));
    EXPECT_EQ(runner.Runs().size(), 4u);
}

TEST(ActionWorkers, AStopDropsWhatHasNotStartedAndWaitsForWhatRuns) {
    GatedRunner runner;
    CActionWorkers workers(runner, 2, 50);
    runner.CloseGate();
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(workers.Queue(1, false, false));
    }
    ASSERT_TRUE(runner.WaitForAtGate(2));
    // Two actions run and hold their workers: a bounded stop gives up and says so.
    EXPECT_FALSE(workers.Stop(100));
    EXPECT_EQ(workers.GetPendingActions(), 2) << "the eight that had not started are dropped";
    EXPECT_FALSE(workers.Queue(1, false, false)) << "a closed queue takes no more";
    runner.OpenGate();
    EXPECT_TRUE(workers.Stop(kWait));
    EXPECT_EQ(workers.GetLiveThreads(), 0);
    EXPECT_EQ(runner.Runs().size(), 2u);
    EXPECT_TRUE(workers.WaitUntilIdle(0));
}

TEST(ActionWorkers, WithoutAStartTheFirstActionStartsAWorker) {
    GatedRunner runner;
    CActionWorkers workers(runner, 2, 50);
    EXPECT_EQ(workers.GetLiveThreads(), 0);
    ASSERT_TRUE(workers.Queue(5, true, false));
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    EXPECT_EQ(runner.Runs(), std::vector<int>{Encoded(5, true)});
    // No worker was asked to stay: the thread count goes back to nothing.
    EXPECT_TRUE(PollFor(kWait, [&] {
        return workers.GetLiveThreads() == 0;
    }));
    ASSERT_TRUE(workers.Queue(4, false, false));
    EXPECT_TRUE(workers.WaitUntilIdle(kWait));
    EXPECT_EQ(runner.Runs().size(), 2u);
}

// Actions slower than the repeats: each button keeps at most one repeat waiting, and its release drops it.
// Presses are encoded as first of their hold, repeats as not.
TEST(ActionWorkers, AHeldButtonsRepeatsNeverPileUpAndItsReleaseDropsTheOneWaiting) {
    GatedRunner runner;
    CActionWorkers workers(runner, 1, 50);
    runner.CloseGate();
    ASSERT_TRUE(workers.Queue(1, true, false));
    ASSERT_TRUE(runner.WaitForAtGate(1));  // button 1's press runs and holds the one worker
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(workers.Queue(1, false, true)) << "the repeat waiting stands for this one";
    }
    EXPECT_EQ(workers.GetPendingActions(), 2);
    ASSERT_TRUE(workers.Queue(2, true, false));
    ASSERT_TRUE(workers.Queue(2, false, true));
    ASSERT_TRUE(workers.Queue(2, false, true));
    ASSERT_TRUE(workers.Queue(3, true, false));
    EXPECT_EQ(workers.GetPendingActions(), 5);
    workers.DropQueuedRepeats(2);  // button 2's release: its press stays, its repeat goes
    workers.DropQueuedRepeats(4);  // nothing of button 4 waits
    EXPECT_EQ(workers.GetPendingActions(), 4);
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    EXPECT_EQ(runner.Runs(), (std::vector<int>{Encoded(1, true), Encoded(1, false), Encoded(2, true), Encoded(3, true)}));

    // Once the repeat has started, the next one waits again; a release drops only what waits.
    runner.CloseGate();
    ASSERT_TRUE(workers.Queue(5, false, true));
    ASSERT_TRUE(runner.WaitForAtGate(1));
    ASSERT_TRUE(workers.Queue(5, false, true));
    EXPECT_EQ(workers.GetPendingActions(), 2);
    workers.DropQueuedRepeats(5);
    EXPECT_EQ(workers.GetPendingActions(), 1) << "the repeat running goes on";
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    EXPECT_EQ(runner.Runs().size(), 5u);
}

TEST(ActionWorkers, AFullQueueRefusesRepeatsAndTakesAPressInPlaceOfTheOldestRepeat) {
    GatedRunner runner;
    CActionWorkers workers(runner, 1, 50);
    runner.CloseGate();
    ASSERT_TRUE(workers.Queue(5, true, false));
    ASSERT_TRUE(runner.WaitForAtGate(1));
    ASSERT_TRUE(workers.Queue(1, false, true));
    ASSERT_TRUE(workers.Queue(2, false, true));
    for (size_t i = 2; i < CActionWorkers::kMaxQueued; ++i) {
        ASSERT_TRUE(workers.Queue(3, true, false)) << "presses are never dropped while the queue has room";
    }
    const LONG full = 1 + static_cast<LONG>(CActionWorkers::kMaxQueued);
    EXPECT_EQ(workers.GetPendingActions(), full);
    EXPECT_FALSE(workers.Queue(4, false, true)) << "no room for a repeat";
    EXPECT_TRUE(workers.Queue(4, true, false)) << "in place of button 1's repeat";
    EXPECT_TRUE(workers.Queue(4, true, false)) << "in place of button 2's repeat";
    EXPECT_FALSE(workers.Queue(4, true, false)) << "nothing but presses wait";
    EXPECT_EQ(workers.GetPendingActions(), full);
    runner.OpenGate();
    ASSERT_TRUE(workers.WaitUntilIdle(kWait));
    const std::vector<int> runs = runner.Runs();
    EXPECT_EQ(runs.size(), static_cast<size_t>(full));
    EXPECT_EQ(std::count(runs.begin(), runs.end(), Encoded(4, true)), 2);
    for (int dropped : {Encoded(1, false), Encoded(2, false), Encoded(4, false)}) {
        EXPECT_EQ(std::count(runs.begin(), runs.end(), dropped), 0) << dropped;
    }
}

// Leaves a message-only window on the worker that runs its action, as a COM object of the apartment or
// a window of a shell extension would, and records it.
class WindowLeavingRunner : public CActionWorkers::Runner {
public:
    WindowLeavingRunner() : m_made(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~WindowLeavingRunner() { CloseHandle(m_made); }

    void RunAction(int, bool, bool, const agent::ForegroundProgram&, ::Gesture) override {
        m_window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        SetEvent(m_made);
    }
    // The window of the action that ran last; each action's window is taken once.
    HWND WaitForWindow() {
        if (WaitForSingleObject(m_made, kWait) != WAIT_OBJECT_0) {
            return nullptr;
        }
        ResetEvent(m_made);
        return m_window;
    }

private:
    HANDLE m_made;
    HWND m_window = nullptr;
};

// A worker is a single-threaded apartment: while it waits for work it answers the messages of what its
// actions left on it. Without that, a caller of such a window or object (a broadcast among them) stalls.
TEST(ActionWorkers, AWaitingWorkerAnswersTheMessagesOfWhatItsActionsLeftBehind) {
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "the worker that stays" : "a worker that ends once idle");
        WindowLeavingRunner runner;
        CActionWorkers workers(runner, 1, stays ? 50 : 60000);
        if (stays) {
            ASSERT_TRUE(workers.Start());
        }
        ASSERT_TRUE(workers.Queue(1, true, false));
        const HWND window = runner.WaitForWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(workers.WaitUntilIdle(kWait));
        DWORD_PTR answer = 0;
        EXPECT_NE(SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &answer), 0)
            << "the waiting worker did not answer its window's message";
        // A posted message is dispatched too, and the worker still takes work afterwards.
        EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
        EXPECT_TRUE(PollFor(kWait, [&] { return !IsWindow(window); })) << "the posted close was not dispatched";
        ASSERT_TRUE(workers.Queue(2, true, false));
        EXPECT_NE(runner.WaitForWindow(), nullptr);
        EXPECT_TRUE(workers.Stop(kWait));
    }
}

// Posts a WM_QUIT to the thread of its worker for button 1, as code that ran a message loop of its own on
// the thread and ended it may leave behind; leaves a message-only window there for any other button.
// Records each action's thread.
class QuitPostingRunner : public CActionWorkers::Runner {
public:
    QuitPostingRunner() { InitializeCriticalSection(&m_lock); }
    ~QuitPostingRunner() {
        for (HANDLE thread : m_threads) {
            CloseHandle(thread);
        }
        DeleteCriticalSection(&m_lock);
    }

    void RunAction(int button, bool, bool, const agent::ForegroundProgram&, ::Gesture) override {
        HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
        HWND window = nullptr;
        if (button == 1) {
            PostQuitMessage(3);
        } else {
            window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        }
        EnterCriticalSection(&m_lock);
        m_threads.push_back(thread);
        m_threadIds.push_back(GetCurrentThreadId());
        if (window) {
            m_window = window;
        }
        LeaveCriticalSection(&m_lock);
    }
    // The thread of action `index` (in the order run) as a handle to wait on, and its id.
    HANDLE Thread(size_t index) {
        EnterCriticalSection(&m_lock);
        HANDLE thread = index < m_threads.size() ? m_threads[index] : nullptr;
        LeaveCriticalSection(&m_lock);
        return thread;
    }
    DWORD ThreadId(size_t index) {
        EnterCriticalSection(&m_lock);
        const DWORD id = index < m_threadIds.size() ? m_threadIds[index] : 0;
        LeaveCriticalSection(&m_lock);
        return id;
    }
    HWND Window() {
        EnterCriticalSection(&m_lock);
        HWND window = m_window;
        LeaveCriticalSection(&m_lock);
        return window;
    }

private:
    CRITICAL_SECTION m_lock;
    std::vector<HANDLE> m_threads;
    std::vector<DWORD> m_threadIds;
    HWND m_window = nullptr;
};

// A WM_QUIT that reaches a waiting worker ends that worker: waiting on would take the WM_QUIT again at
// every wait, or wait without answering the apartment's messages. Another worker takes the next action
// and answers the messages of what it leaves behind.
TEST(ActionWorkers, AWmQuitOnAWorkersThreadEndsThatWorkerAndAnotherTakesOver) {
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "the worker that stays" : "a worker that ends once idle");
        QuitPostingRunner runner;
        // The idle time of the other worker is far longer than the waits here: only the WM_QUIT ends it.
        CActionWorkers workers(runner, 1, stays ? 50 : 600000);
        if (stays) {
            ASSERT_TRUE(workers.Start());
        }
        ASSERT_TRUE(workers.Queue(1, true, false));
        ASSERT_TRUE(workers.WaitUntilIdle(kWait));
        HANDLE quitThread = runner.Thread(0);
        ASSERT_NE(quitThread, nullptr);
        EXPECT_EQ(WaitForSingleObject(quitThread, kWait), WAIT_OBJECT_0) << "the worker that got the WM_QUIT waits on";

        ASSERT_TRUE(workers.Queue(2, true, false));
        ASSERT_TRUE(workers.WaitUntilIdle(kWait));
        EXPECT_NE(runner.ThreadId(1), 0u);
        EXPECT_NE(runner.ThreadId(1), runner.ThreadId(0)) << "the next action ran on the thread that was to end";
        const HWND window = runner.Window();
        ASSERT_NE(window, nullptr);
        DWORD_PTR answer = 0;
        EXPECT_NE(SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, 5000, &answer), 0)
            << "the worker after the WM_QUIT does not answer its window's messages";
        EXPECT_EQ(workers.GetLiveThreads(), 1);
        EXPECT_TRUE(workers.Stop(kWait));
    }
}

// The wait itself: a WM_QUIT ends it at once and is left for the thread's own loop; a handle that is set
// already wins over the messages.
TEST(PumpingWait, AWmQuitEndsTheWaitAndIsLeftForTheThreadsOwnLoop) {
    const struct {
        bool signalled;
        DWORD result;
    } cases[] = {{false, agent::kWaitEndedByQuit}, {true, WAIT_OBJECT_0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signalled ? "the handle is set" : "the handle is not set");
        HANDLE event = CreateEventW(nullptr, TRUE, c.signalled ? TRUE : FALSE, nullptr);
        ASSERT_NE(event, nullptr);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        // A message before the WM_QUIT is dispatched as usual.
        const HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
        PostQuitMessage(9);
        // Without the WM_QUIT's end, an unset handle would keep the wait to its time limit.
        EXPECT_EQ(agent::WaitPumpingMessages(event, 5000), c.result);
        if (!c.signalled) {
            EXPECT_FALSE(IsWindow(window)) << "the message before the WM_QUIT was not dispatched";
        }
        ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "the WM_QUIT is gone";
        EXPECT_EQ(message.wParam, 9u);
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        CloseHandle(event);
    }
}

// A player that waits at a gate while "playing", as PlaySoundW under Wine waits for the previous sound.
class GatedPlayer {
public:
    static void Play(const wchar_t* path) {
        EnterCriticalSection(&s_lock);
        s_played.push_back(path);
        LeaveCriticalSection(&s_lock);
        SetEvent(s_started);
        WaitForSingleObject(s_gate, INFINITE);
    }
    static std::vector<std::wstring> Played() {
        EnterCriticalSection(&s_lock);
        std::vector<std::wstring> copy = s_played;
        LeaveCriticalSection(&s_lock);
        return copy;
    }

    GatedPlayer() {
        InitializeCriticalSection(&s_lock);
        s_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        s_started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        s_played.clear();
    }
    ~GatedPlayer() {
        CloseHandle(s_started);
        CloseHandle(s_gate);
        DeleteCriticalSection(&s_lock);
    }

    static CRITICAL_SECTION s_lock;
    static HANDLE s_gate;
    static HANDLE s_started;
    static std::vector<std::wstring> s_played;
};
CRITICAL_SECTION GatedPlayer::s_lock;
HANDLE GatedPlayer::s_gate;
HANDLE GatedPlayer::s_started;
std::vector<std::wstring> GatedPlayer::s_played;

TEST(SoundPlayer, RequestsNeverWaitAndOnlyTheNewestOfThoseWaitingPlays) {
    GatedPlayer gated;
    {
        CSoundPlayer player(GatedPlayer::Play, 50);
        ASSERT_TRUE(player.Request(L"first.wav"));
        ASSERT_EQ(WaitForSingleObject(GatedPlayer::s_started, kWait), WAIT_OBJECT_0);
        ResetEvent(GatedPlayer::s_started);
        // The first sound is still playing: these return at once, and each replaces the one before.
        for (const wchar_t* path : {L"second.wav", L"third.wav", L"fourth.wav"}) {
            EXPECT_TRUE(player.Request(path));
        }
        EXPECT_FALSE(player.WaitUntilIdle(0));
        SetEvent(GatedPlayer::s_gate);
        ASSERT_TRUE(player.WaitUntilIdle(kWait));
        EXPECT_EQ(GatedPlayer::Played(), (std::vector<std::wstring>{L"first.wav", L"fourth.wav"}));
        EXPECT_LE(player.GetLiveThreads(), 1);
        // Idle long enough, the player's thread ends; the next request starts it again.
        EXPECT_TRUE(PollFor(kWait, [&] {
            return player.GetLiveThreads() == 0;
        }));
        ASSERT_TRUE(player.Request(L"fifth.wav"));
        ASSERT_TRUE(player.WaitUntilIdle(kWait));
        EXPECT_EQ(GatedPlayer::Played().back(), L"fifth.wav");
    }
}

// A player that returns at once, as PlaySoundW does when the sound cannot be played at all.
std::vector<std::pair<std::wstring, ULONGLONG>> g_quickPlays;
void QuickPlay(const wchar_t* path) { g_quickPlays.emplace_back(path, GetTickCount64()); }

TEST(SoundPlayer, SoundsStartNoCloserThanTheGapAndRequestsMeanwhileReplaceOneAnother) {
    g_quickPlays.clear();
    constexpr DWORD kGap = 200;
    CSoundPlayer player(QuickPlay, 1000, kGap);
    ASSERT_TRUE(player.Request(L"first.wav"));
    ASSERT_TRUE(player.WaitUntilIdle(kWait));
    for (const wchar_t* path : {L"second.wav", L"third.wav", L"fourth.wav"}) {
        EXPECT_TRUE(player.Request(path));
    }
    ASSERT_TRUE(player.WaitUntilIdle(kWait));
    ASSERT_EQ(g_quickPlays.size(), 2u);
    EXPECT_EQ(g_quickPlays[0].first, L"first.wav");
    EXPECT_EQ(g_quickPlays[1].first, L"fourth.wav");
    // The clock's tick may be as coarse as the system timer's.
    EXPECT_GE(g_quickPlays[1].second - g_quickPlays[0].second, kGap - 16);
}

TEST(SoundPlayer, APathThatDoesNotFitIsRefused) {
    GatedPlayer gated;
    SetEvent(GatedPlayer::s_gate);
    CSoundPlayer player(GatedPlayer::Play, 50);
    EXPECT_FALSE(player.Request(std::wstring(kTextChars, L'a').c_str()));
    EXPECT_FALSE(player.Request(nullptr));
    EXPECT_TRUE(player.Request(std::wstring(kTextChars - 1, L'a').c_str()));
    ASSERT_TRUE(player.WaitUntilIdle(kWait));
    EXPECT_EQ(GatedPlayer::Played(), std::vector<std::wstring>{std::wstring(kTextChars - 1, L'a')});
}

DWORD WINAPI DestroyPlayer(void* player) {
    delete static_cast<CSoundPlayer*>(player);
    return 0;
}

// A sound that never finishes starting, as on a hung sound device: the player's end gives up after its
// bound instead of waiting for ever, and its thread, let go later, ends on its own.
TEST(SoundPlayer, ItsEndDoesNotWaitForeverForASoundThatHangs) {
    GatedPlayer gated;
    const long threadsBefore = testsupport::CountProcessThreads(GetCurrentProcessId());
    auto* player = new CSoundPlayer(GatedPlayer::Play, 50, 0, 200);
    ASSERT_TRUE(player->Request(L"hangs.wav"));
    ASSERT_EQ(WaitForSingleObject(GatedPlayer::s_started, kWait), WAIT_OBJECT_0);
    // Destroyed on a thread of its own, so that a destructor that waits for ever fails this test instead
    // of hanging it.
    const HANDLE destroyer = CreateThread(nullptr, 0, DestroyPlayer, player, 0, nullptr);
    ASSERT_NE(destroyer, nullptr);
    const DWORD destroyed = WaitForSingleObject(destroyer, kWait);
    SetEvent(GatedPlayer::s_gate);
    EXPECT_EQ(destroyed, WAIT_OBJECT_0) << "the player's end waited for the hung sound";
    WaitForSingleObject(destroyer, INFINITE);
    CloseHandle(destroyer);
    // The sound returns after its player has gone: the thread ends, and nothing else was played.
    EXPECT_LE(testsupport::WaitForThreadCountAtMost(GetCurrentProcessId(), threadsBefore, kWait), threadsBefore);
    EXPECT_EQ(GatedPlayer::Played(), std::vector<std::wstring>{L"hangs.wav"});
}

}  // namespace
