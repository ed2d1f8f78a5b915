#pragma once

#include <windows.h>

// Starting a program with the user's own rights from a program that may run as administrator: the
// settings program's start of the agent, and the agent's own start when it was started elevated.
namespace elevation {

// Whether this process's token is elevated (started "as administrator", or an administrator's account
// without User Account Control). When that cannot be asked, the answer is true: the careful road.
bool ProcessRunsElevated();

// This process's elevation type: TokenElevationTypeFull for the elevated half of an administrator's
// split token (User Account Control on, started "as administrator"), TokenElevationTypeLimited for the
// other half, TokenElevationTypeDefault for a token without a linked one (a standard user, or an
// administrator without User Account Control). When that cannot be asked, the answer is
// TokenElevationTypeFull: the careful road.
TOKEN_ELEVATION_TYPE ProcessElevationType();

// The elevation type of the desktop shell's process, the one StartThroughDesktopShell has start a
// program. False when there is no desktop shell to ask, or its token cannot be read.
bool DesktopShellElevationType(TOKEN_ELEVATION_TYPE* type);

// Starts `program` (a full path) in `folder` with `arguments` (may be null or empty) through the desktop
// shell's own process, which starts it with the shell's token: the signed-in user's, unelevated,
// whatever this process's rights. The start happens in the shell's process and gives back no handle.
// False when there is no desktop shell to ask (none runs, or it does not answer); then nothing was
// started.
bool StartThroughDesktopShell(const wchar_t* program, const wchar_t* folder, const wchar_t* arguments = nullptr);

}  // namespace elevation
