#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// What tests of "is this program running, and is its window in the front" look at from outside the
// agent, asked of the system directly.

// The full path of the program file that process `processId` runs; empty when it cannot be asked.
std::wstring ImageOfProcess(DWORD processId);
// The processes now running the program file `path` (compared without case).
std::vector<DWORD> ProcessesRunning(const std::wstring& path);
// The first visible top-level window, in the Z order, of a process running `path`; null when none.
HWND VisibleWindowRunning(const std::wstring& path);
// The process that owns `window` (0 for none).
DWORD ProcessOfWindow(HWND window);

// Samples `condition` every 10 ms, dispatching this thread's messages meanwhile, until it holds; false
// when `timeoutMs` passed first. For states that signal nothing outside their process (a window's
// place, the foreground, a process count).
bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& condition);

// Brings `window` to the front as a user's click would: the top of the Z order and the foreground
// window. (Windows raises a window that comes to the front; Wine without a window manager leaves the Z
// order as it was when another process's window comes to the front.) Waits until it is the foreground
// window; false when it never got there within `timeoutMs`.
bool Activate(HWND window, DWORD timeoutMs);

// Writes a shortcut file at `linkPath` whose target is `target` (IShellLinkW, IPersistFile::Save);
// false when it could not be made.
bool MakeShortcut(const std::wstring& linkPath, const std::wstring& target);

}  // namespace testsupport
