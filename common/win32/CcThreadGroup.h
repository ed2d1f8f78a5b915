#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>

#include "CcHandles.h"

// Threads that an object starts and must outlive it in a safe way: each one is counted while it runs, and
// its end is announced on an event that a wait with a time limit can watch. The count and the event live
// in a block that every thread shares until its very end, so a thread never touches its starter after the
// count says it has gone, and a wait that gives up leaves nothing behind that a running thread still uses.
// Each thread holds no handle of its own.
class CcThreadGroup {
public:
    CcThreadGroup();
    CcThreadGroup(const CcThreadGroup&) = delete;
    CcThreadGroup& operator=(const CcThreadGroup&) = delete;
    // Does not wait: threads still running keep the shared block, and whatever `body` holds, alive.
    ~CcThreadGroup() = default;

    // Runs `body` on a new thread. False when no thread can be started: then nothing runs, and `body`
    // is dropped on the calling thread.
    bool Start(std::function<void()> body);
    // Waits up to `timeoutMs` (INFINITE: without a limit) until no thread of the group runs. True when
    // none is left.
    bool WaitForAll(DWORD timeoutMs) const;

    // Threads alive now, and the most that were alive at once.
    LONG Live() const { return m_shared ? m_shared->live.load() : 0; }
    LONG Peak() const { return m_shared ? m_shared->peak.load() : 0; }

private:
    struct Shared {
        std::atomic<LONG> live{0};
        std::atomic<LONG> peak{0};
        CcScopedHandle ended;  // manual reset: set whenever a thread of the group has ended
    };
    struct Launch {
        std::shared_ptr<Shared> shared;
        std::function<void()> body;
    };
    static DWORD WINAPI ThreadMain(void* launch);

    std::shared_ptr<Shared> m_shared;
};
