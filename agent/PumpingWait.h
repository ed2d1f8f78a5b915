#pragma once

#include <windows.h>

namespace agent {

// Waits up to `timeoutMs` (INFINITE: without a limit) for `handle` while dispatching the messages that
// come for the calling thread meanwhile. A thread that is a single-threaded COM apartment must wait this
// way: calls into its objects and messages to its windows (an action may leave either behind) arrive as
// messages, and a thread that does not take them stalls the callers, system broadcasts among them.
// Returns WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED. A WM_QUIT is not taken: it is posted again once the
// wait is over, so that it still ends the thread's own message loop, and the rest of the wait ignores
// messages.
DWORD WaitPumpingMessages(HANDLE handle, DWORD timeoutMs);

}  // namespace agent
