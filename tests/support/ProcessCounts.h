#pragma once

// How many threads and handles a process holds, for checks that work leaves nothing behind. Under Wine
// GetProcessHandleCount always says 0, so handles are counted from the system's handle table.
#include <windows.h>

namespace testsupport {

// -1 when the count cannot be taken.
long CountProcessThreads(DWORD processId);
long CountProcessHandles(DWORD processId);

// Waits until `processId` runs at most `threads` threads, or `timeoutMs` passes; returns the last
// count seen. The count is sampled every few milliseconds: thread ends signal nothing outside.
long WaitForThreadCountAtMost(DWORD processId, long threads, DWORD timeoutMs);

}  // namespace testsupport
