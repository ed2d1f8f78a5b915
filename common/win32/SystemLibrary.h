#pragma once

// Libraries that the programs name without a folder come from the system folder, never from the
// program's own folder, the current directory or PATH, where anyone who can write there could place a
// library of that name.
#include <windows.h>

#include <cstring>
#include <string>

// Makes the system folder the only place a library named without a folder is looked for, for the rest
// of the process (SetDefaultDllDirectories). Every program calls it first thing. False where the system
// lacks the call (Windows 7 without its loader update): the programs name their own libraries with
// their search flags or full paths anyway.
inline bool RestrictLibrarySearchToSystemFolder() {
    using SetDefaultDirectories = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set = kernel ? reinterpret_cast<SetDefaultDirectories>(reinterpret_cast<void*>(
                                  GetProcAddress(kernel, "SetDefaultDllDirectories")))
                            : nullptr;
    return set && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// Loads the library `name` (a file name without a folder) from the system folder: through the search
// flag where the system knows it, else by its full path there. Null for a name with a folder, or when
// the system folder has no such library.
inline HMODULE LoadSystemLibrary(const char* name) {
    if (!name || !name[0] || std::strpbrk(name, "\\/:")) {
        return nullptr;
    }
    if (HMODULE module = LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) {
        return module;
    }
    char folder[MAX_PATH];
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return nullptr;
    }
    const std::string path = std::string(folder, length) + "\\" + name;
    // Its own imports are looked for beside it first: in the system folder too.
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
