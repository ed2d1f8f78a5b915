#pragma once

#include <windows.h>
#include <commdlg.h>

namespace settings {

// Shows the system's file dialog for saving (`save`) or opening: true when a file was chosen; otherwise
// `error` holds the common dialogs' extended error, 0 when the user cancelled.
bool RunCommonFileDialog(OPENFILENAMEW& choice, bool save, DWORD& error);

}  // namespace settings
