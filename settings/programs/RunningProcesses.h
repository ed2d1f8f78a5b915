#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace settings {

// A running process that shows a window now, by its program file.
struct RunningProcess {
    std::wstring path;      // its program file's full path
    std::wstring fileName;  // the file name a program's key is named by
    std::wstring title;     // the title of its first window found
};

// The processes that show a window on the desktop now, as the taskbar lists them: visible top-level
// windows with a title that no other window owns and that are no tool windows. One entry per program
// file (names compared without case), sorted by file name; this process's windows, windows whose
// process cannot be queried and file names that are no program key name are left out.
std::vector<RunningProcess> ListRunningProcesses();

}  // namespace settings
