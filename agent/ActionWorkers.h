#pragma once

#include <windows.h>

#include <deque>

#include "CcHandles.h"
#include "CcThreadGroup.h"
#include "ForegroundProgram.h"
#include "Gestures.h"

namespace agent {

// Runs the button actions on a few worker threads of the agent's own, in the order they were queued,
// several at once. A flood of presses therefore costs queue entries, not threads: at most `maxWorkers`
// run (one more may be on its way out for a moment). The first worker stays for the whole run; the
// others end after `idleMs` without work, so the thread count returns to where it was.
//
// The queue is bounded (kMaxQueued actions waiting), and a held button's repeats never pile up: at most
// one repeat per button waits, a newer one adding nothing while it does, and the button's release drops
// it. Presses are never dropped while the queue has room; a press that finds it full takes the place of
// a waiting repeat when there is one.
//
// Every worker initialises COM once (apartment-threaded, OLE1 DDE off) before its first action, so that
// verbs which a shell extension carries out work through ShellExecuteExW. A single-threaded apartment must
// answer its messages, so a worker waiting for work dispatches them meanwhile (WaitPumpingMessages). A
// WM_QUIT that reaches a worker (an action's code posted it) ends that worker; a new one takes its place
// (for the staying worker at once, for another when actions wait that no waiting worker takes).
class CActionWorkers {
public:
    class Runner {
    public:
        // `program`: the program the gesture's first press was made over (empty for none); `gesture`:
        // which of the button's actions; `repeat`: as queued (the action of a held button's repeat).
        virtual void RunAction(int button, bool firstOfHold, bool repeat, const ForegroundProgram& program,
                               Gesture gesture) = 0;

    protected:
        ~Runner() = default;
    };

    static constexpr int kMaxWorkers = 4;
    static constexpr DWORD kIdleMs = 250;
    static constexpr DWORD kReadyWaitMs = 5000;
    // Far above what a person's presses queue (a burst of a hundred is taken whole), far below what
    // would cost memory.
    static constexpr size_t kMaxQueued = 256;

    explicit CActionWorkers(Runner& runner, int maxWorkers = kMaxWorkers, DWORD idleMs = kIdleMs);
    CActionWorkers(const CActionWorkers&) = delete;
    CActionWorkers& operator=(const CActionWorkers&) = delete;
    // Drops what has not started and waits for the running actions, however long they take: nothing a
    // worker touches may go before it.
    virtual ~CActionWorkers();

    // Starts the worker that stays and waits (a bounded time) until it is ready, so that the first press
    // finds it so. False when it cannot start (actions then start workers as they come).
    bool Start();
    // Queues one action and wakes or starts a worker for it; never waits for the action. `repeat`: the
    // action of a held button's repeat, not of its press. True also for a repeat that a repeat of the
    // same button already waiting stands for. False when the action is lost: the workers are closed, the
    // queue is full, or none runs and none can be started. `program` and `gesture` go to the runner with
    // the action; a held or double gesture's action is never a repeat.
    bool Queue(int button, bool firstOfHold, bool repeat, const ForegroundProgram& program = ForegroundProgram(),
               Gesture gesture = Gesture::Press);
    // The button was released: its repeat that waits, if any, is dropped (its press is not).
    void DropQueuedRepeats(int button);
    // No action queued or running any more; false when the time ran out first.
    bool WaitUntilIdle(DWORD timeoutMs);
    // Takes no more actions and drops those that have not started; running ones go on. Never waits.
    void Close();
    // Close, then waits up to `timeoutMs` for every worker to end. True when none is left.
    bool Stop(DWORD timeoutMs);

    // Actions queued or running.
    LONG GetPendingActions();
    // Worker threads alive now, and the most that were alive at once.
    LONG GetLiveThreads() const { return m_threads.Live(); }
    LONG GetPeakThreads() const { return m_threads.Peak(); }

private:
    struct Action {
        int button;
        bool firstOfHold;
        bool repeat;
        ForegroundProgram program;
        Gesture gesture;
    };
    // Called with the lock held.
    bool StartWorkerLocked(bool stays);
    // Takes the queued action at `at` out; the pending count follows.
    void RemoveQueuedLocked(std::deque<Action>::iterator at);
    void WorkLoop(bool stays);

    Runner& m_runner;
    const int m_maxWorkers;
    const DWORD m_idleMs;

    enum class WorkWait { Woken, TimedOut, Failed, Quit };
    // Waits for an action or the close, dispatching messages meanwhile. Called and returns with the lock
    // held. Quit: a WM_QUIT reached the worker's thread.
    WorkWait WaitForWorkLocked(DWORD timeoutMs);

    CRITICAL_SECTION m_lock;
    std::deque<Action> m_queue;  // under m_lock
    LONG m_pending = 0;          // queued or running, under m_lock
    int m_workers = 0;           // workers that take actions (not on their way out), under m_lock
    int m_waiting = 0;           // workers waiting for an action, under m_lock
    LONG m_wakes = 0;            // counts in m_workArrived not taken yet, under m_lock
    bool m_closed = false;       // under m_lock
    bool m_stayingWorker = false;  // the worker that stays runs, under m_lock

    // A semaphore, not a condition variable: a waiting worker must also wake for its messages. One count
    // wakes one waiting worker; there are never more counts than waiting workers.
    CcScopedHandle m_workArrived;
    CcScopedHandle m_idle;         // manual reset: set while nothing is pending
    CcScopedHandle m_stayingReady;  // auto reset: the staying worker has set up its apartment
    // The worker threads: once none runs, nothing touches this object any more.
    CcThreadGroup m_threads;
};

}  // namespace agent
