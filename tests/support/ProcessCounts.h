#pragma once

// How many threads and handles a process holds, for checks that work leaves nothing behind. Under Wine
// GetProcessHandleCount always says 0, so handles are counted from the system's handle table.
#include <windows.h>

#include <map>
#include <set>
#include <string>

namespace testsupport {

// -1 when the count cannot be taken.
long CountProcessThreads(DWORD processId);
long CountProcessHandles(DWORD processId);
// The process's handles, each with the number of its object's type (empty when the table cannot be read),
// for saying which handles a check found left behind.
std::map<unsigned, unsigned> ListProcessHandles(DWORD processId);
// "handle:type" of each handle in `after` and not in `before`.
std::string DescribeNewHandles(const std::map<unsigned, unsigned>& before, const std::map<unsigned, unsigned>& after);

// Waits until `processId` runs at most `threads` threads, or `timeoutMs` passes; returns the last
// count seen. The count is sampled every few milliseconds: thread ends signal nothing outside.
long WaitForThreadCountAtMost(DWORD processId, long threads, DWORD timeoutMs);

// The ids of the process's threads (empty when they cannot be listed).
std::set<DWORD> ListProcessThreads(DWORD processId);
// The ids of the process's threads, each with the name of the module its start address lies in (empty
// when that cannot be said), which tells the program's own threads from those of the system's libraries.
std::map<DWORD, std::wstring> ListProcessThreadModules(DWORD processId);

}  // namespace testsupport
