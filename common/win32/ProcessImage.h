#pragma once

#include <windows.h>

#include <string>

// The full path of the program file that process `processId` runs ("C:\Windows\notepad.exe"), asked with
// the least access there is (PROCESS_QUERY_LIMITED_INFORMATION), which an elevated program's process
// grants too. Paths longer than MAX_PATH come whole. Empty when the process cannot be opened or queried.
std::wstring ProcessImagePath(DWORD processId);
