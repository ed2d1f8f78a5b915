#pragma once

#include <windows.h>

// Starting a program with the user's own rights from a program that may run as administrator.
namespace settings {

// Whether this process's token is elevated (started "as administrator", or an administrator's account
// without User Account Control). When that cannot be asked, the answer is true: the careful road.
bool ProcessRunsElevated();

// Starts `program` (a full path) in `folder` through the desktop shell's own process, which starts it
// with the shell's token: the signed-in user's, unelevated, whatever this process's rights. The start
// happens in the shell's process and gives back no handle. False when there is no desktop shell to ask
// (none runs, or it does not answer); then nothing was started.
bool StartThroughDesktopShell(const wchar_t* program, const wchar_t* folder);

}  // namespace settings
