#pragma once

#include <windows.h>

#include "TextMgr.h"

namespace agent {

// The program a press was made over: the file name of the process whose window was in the foreground
// ("notepad.exe"), or empty when there was none that could be named. Carried with each action of the
// hold, so that its repeats act for the same program even once another window has come to the front.
struct ForegroundProgram {
    wchar_t fileName[kTextChars] = L"";
};

// The foreground window's program: GetForegroundWindow, its process, and that process's image name,
// asked with the least access there is (PROCESS_QUERY_LIMITED_INFORMATION), which an elevated program's
// process grants too. Empty without a foreground window, for a process that cannot be opened or queried,
// and for a file name that is no program key name.
ForegroundProgram FindForegroundProgram();

}  // namespace agent
