#include "ActionWorkers.h"

#include <objbase.h>

#include <algorithm>
#include <climits>

#include "PumpingWait.h"

namespace agent {

CActionWorkers::CActionWorkers(Runner& runner, int maxWorkers, DWORD idleMs)
    : m_runner(runner),
      m_maxWorkers(maxWorkers < 1 ? 1 : maxWorkers),
      m_idleMs(idleMs),
      m_workArrived(CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr)),
      m_idle(CreateEventW(nullptr, TRUE, TRUE, nullptr)),
      m_stayingReady(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
    InitializeCriticalSection(&m_lock);
}

CActionWorkers::~CActionWorkers() {
    Stop(INFINITE);
    DeleteCriticalSection(&m_lock);
}

bool CActionWorkers::Start() {
    EnterCriticalSection(&m_lock);
    const bool alreadyThere = m_stayingWorker;
    const bool started = alreadyThere || (!m_closed && StartWorkerLocked(true));
    LeaveCriticalSection(&m_lock);
    // Ready means its apartment is set up and the thread is there for all to see (a thread count taken
    // from now on includes it).
    if (started && !alreadyThere) {
        WaitForSingleObject(m_stayingReady.Get(), kReadyWaitMs);
    }
    return started;
}

bool CActionWorkers::Queue(int button, bool firstOfHold, bool repeat, const ForegroundProgram& program,
                           Gesture gesture) {
    EnterCriticalSection(&m_lock);
    if (m_closed) {
        LeaveCriticalSection(&m_lock);
        return false;
    }
    const auto waitingRepeat = [this](int ofButton) {
        return std::find_if(m_queue.begin(), m_queue.end(),
                            [ofButton](const Action& a) { return a.repeat && (ofButton == 0 || a.button == ofButton); });
    };
    if (repeat && waitingRepeat(button) != m_queue.end()) {
        // The repeat waiting does what this one would: a slow action never builds up a backlog.
        LeaveCriticalSection(&m_lock);
        return true;
    }
    if (m_queue.size() >= kMaxQueued) {
        const auto oldestRepeat = waitingRepeat(0);
        if (repeat || oldestRepeat == m_queue.end()) {
            LeaveCriticalSection(&m_lock);
            return false;
        }
        RemoveQueuedLocked(oldestRepeat);  // a press counts for more than a repeat
    }
    m_queue.push_back(Action{button, firstOfHold, repeat, program, gesture});
    if (m_pending++ == 0) {
        ResetEvent(m_idle.Get());
    }
    // More actions waiting than idle workers to take them: another worker, up to the limit.
    if (m_queue.size() > static_cast<size_t>(m_waiting) && m_workers < m_maxWorkers) {
        StartWorkerLocked(false);
    }
    if (m_workers == 0) {
        // No worker runs and none could be started: this one action is lost, as a press whose thread
        // could not be created always was. The next press tries again.
        m_queue.pop_back();
        if (--m_pending == 0) {
            SetEvent(m_idle.Get());
        }
        LeaveCriticalSection(&m_lock);
        return false;
    }
    if (m_wakes < m_waiting) {
        ++m_wakes;
        ReleaseSemaphore(m_workArrived.Get(), 1, nullptr);
    }
    LeaveCriticalSection(&m_lock);
    return true;
}

void CActionWorkers::DropQueuedRepeats(int button) {
    EnterCriticalSection(&m_lock);
    for (auto at = m_queue.begin(); at != m_queue.end();) {
        if (at->repeat && at->button == button) {
            RemoveQueuedLocked(at);
            break;  // there is never more than one
        }
        ++at;
    }
    LeaveCriticalSection(&m_lock);
}

void CActionWorkers::RemoveQueuedLocked(std::deque<Action>::iterator at) {
    m_queue.erase(at);
    if (--m_pending == 0) {
        SetEvent(m_idle.Get());
    }
}

bool CActionWorkers::WaitUntilIdle(DWORD timeoutMs) {
    return WaitForSingleObject(m_idle.Get(), timeoutMs) == WAIT_OBJECT_0;
}

void CActionWorkers::Close() {
    EnterCriticalSection(&m_lock);
    m_closed = true;
    m_pending -= static_cast<LONG>(m_queue.size());
    m_queue.clear();
    if (m_pending == 0) {
        SetEvent(m_idle.Get());
    }
    if (m_wakes < m_waiting) {
        ReleaseSemaphore(m_workArrived.Get(), m_waiting - m_wakes, nullptr);
        m_wakes = m_waiting;
    }
    LeaveCriticalSection(&m_lock);
}

bool CActionWorkers::Stop(DWORD timeoutMs) {
    Close();
    return m_threads.WaitForAll(timeoutMs);
}

LONG CActionWorkers::GetPendingActions() {
    EnterCriticalSection(&m_lock);
    const LONG pending = m_pending;
    LeaveCriticalSection(&m_lock);
    return pending;
}

bool CActionWorkers::StartWorkerLocked(bool stays) {
    if (!m_threads.Start([this, stays] { WorkLoop(stays); })) {
        return false;
    }
    ++m_workers;
    if (stays) {
        m_stayingWorker = true;
    }
    return true;
}

CActionWorkers::WorkWait CActionWorkers::WaitForWorkLocked(DWORD timeoutMs) {
    ++m_waiting;
    LeaveCriticalSection(&m_lock);
    const DWORD wait = WaitPumpingMessages(m_workArrived.Get(), timeoutMs);
    EnterCriticalSection(&m_lock);
    --m_waiting;
    switch (wait) {
    case WAIT_OBJECT_0:
        --m_wakes;
        return WorkWait::Woken;
    case WAIT_TIMEOUT:
        return WorkWait::TimedOut;
    case kWaitEndedByQuit:
        return WorkWait::Quit;
    default:
        return WorkWait::Failed;
    }
}

void CActionWorkers::WorkLoop(bool stays) {
    // Once per worker: the shell may carry out a verb through a COM extension.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    // The thread's message queue now, not at its first wait: a worker counted as ready has all it keeps.
    MSG none;
    PeekMessageW(&none, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    if (stays) {
        SetEvent(m_stayingReady.Get());
    }
    EnterCriticalSection(&m_lock);
    bool quit = false;
    for (;;) {
        bool retire = false;
        while (m_queue.empty() && !m_closed) {
            const WorkWait wait = WaitForWorkLocked(stays ? INFINITE : m_idleMs);
            quit = wait == WorkWait::Quit;
            if (quit || wait == WorkWait::Failed || (wait == WorkWait::TimedOut && m_queue.empty() && !m_closed)) {
                // Idle long enough: the next flood starts workers again. A wait that fails ends the worker
                // too (the next action starts another) rather than turning the wait into a busy loop. A
                // WM_QUIT asks the thread to end: waiting on would take it again at every wait, and a
                // wait that ignored messages instead would leave the apartment unanswered.
                retire = true;
                break;
            }
        }
        if (retire || m_closed) {
            break;
        }
        const Action action = m_queue.front();
        m_queue.pop_front();
        LeaveCriticalSection(&m_lock);

        m_runner.RunAction(action.button, action.firstOfHold, action.repeat, action.program, action.gesture);

        EnterCriticalSection(&m_lock);
        if (--m_pending == 0) {
            SetEvent(m_idle.Get());
        }
    }
    --m_workers;
    if (stays) {
        m_stayingWorker = false;
    }
    // The thread that a WM_QUIT ended is replaced, unless the workers are closing: the staying one at
    // once; another when actions wait that no waiting worker is there to take.
    if (quit && !m_closed) {
        if (stays) {
            StartWorkerLocked(true);
        } else if (!m_queue.empty() && m_waiting == 0) {
            StartWorkerLocked(false);
        }
    }
    LeaveCriticalSection(&m_lock);
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
}

}  // namespace agent
