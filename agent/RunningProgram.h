#pragma once

#include <windows.h>

#include <string>

namespace agent {

// Whether a program action's program already runs, and bringing its window to the front: what a
// button whose IfRunning is "show it" (or "show it or minimise it") does instead of a second start.

// The path a program action's file is compared by: the stored text without its enclosing quotes, a
// shortcut (.lnk) replaced by its target (read from the file as it is: IShellLink::Resolve is never
// called, so nothing is searched and no window is shown), in its long form where the file exists.
// Empty for what can never be a running program's image: a file without a full path ("notepad.exe",
// which the shell would look for), a URL, a shortcut that cannot be read or has no file target.
std::wstring RunningProgramPath(const wchar_t* program);

// Two paths name the same file: compared whole, without case (ordinal, as the file system does).
bool SameProgramPath(const std::wstring& left, const std::wstring& right);

// The window of `program` (RunningProgramPath) most recently in the front: the first, in the Z order
// (EnumWindows), visible top-level window without an owner whose process is in this process's session
// and runs that image. A process that cannot be opened or asked (elevated, another user's) does not
// count. Null when there is none, or when `program` can never match.
HWND FindProgramWindow(const wchar_t* program);

// Brings `window` to the front, restored if it is minimised; with `minimiseWhenInFront`, a window that
// already is the foreground window (or owns it) is minimised instead. The caller holds the right to set
// the foreground window (GrantForeground).
void ShowProgramWindow(HWND window, bool minimiseWhenInFront);

}  // namespace agent
