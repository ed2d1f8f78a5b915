#pragma once

#include <windows.h>

namespace agent {

// What WaitPumpingMessages returns when a WM_QUIT came: none of the wait functions' own values.
inline constexpr DWORD kWaitEndedByQuit = 0x0000FFFEu;

// Waits up to `timeoutMs` (INFINITE: without a limit) for `handle` while dispatching the messages that
// come for the calling thread meanwhile. A thread that is a single-threaded COM apartment must wait this
// way: calls into its objects and messages to its windows (an action may leave either behind) arrive as
// messages, and a thread that does not take them stalls the callers, system broadcasts among them.
// Returns WAIT_OBJECT_0, WAIT_TIMEOUT, WAIT_FAILED, or kWaitEndedByQuit: a WM_QUIT asks the thread to end,
// so the wait ends at once, and the WM_QUIT is posted again so that the thread's own message loop, if it
// has one, still sees it. A caller that simply waited again would take it again at once.
DWORD WaitPumpingMessages(HANDLE handle, DWORD timeoutMs);

}  // namespace agent
