#include "ForegroundGrant.h"

#include <windows.h>

namespace agent {

namespace {

// A virtual key the system leaves unassigned: no keyboard layout produces it, and no program acts on it.
constexpr WORD kUnassignedVirtualKey = 0xE8;

}  // namespace

// The agent is a background process: a press reaches it as a message from the touch-panel driver, not as
// input. The system lets a process set the foreground window (SetForegroundWindow) only while no menu is
// active, the foreground lock time-out has passed and the foreground process has not locked it
// (LockSetForegroundWindow), and only when the process is the foreground process, was started by it, finds
// no foreground window, received the last input event, or is being debugged (or the foreground process
// is). A program that the agent starts without that right opens behind the current window, its taskbar
// button flashing.
//
// So, first, the agent becomes the source of the last input event: one injected key-up of an unassigned
// virtual key, which reaches the focus window as a WM_KEYUP that no program acts on. Then
// AllowSetForegroundWindow, which works only for a process that may already set the foreground window,
// passes the right on. ASFW_ANY: the process that will show the window is not known before the start
// (ShellExecuteEx may hand the file to a running instance or to a DDE server), and no pid is known before
// it either. To bring a running program's window to the front the agent, now allowed, calls
// SetForegroundWindow itself.
//
// Nothing here can fail in a way the caller could mend: a refused injection (another desktop, the
// secure desktop, a program of higher integrity in front) leaves the start as it was, behind.
void GrantForeground() {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = kUnassignedVirtualKey;
    input.ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof input);
    AllowSetForegroundWindow(ASFW_ANY);
}

}  // namespace agent
