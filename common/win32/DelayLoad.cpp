// Libraries that a program imports with delayed loading (suite_delay_import in cmake/SuiteTargets.cmake)
// are loaded from the system folder only, never from the program's own folder, the current directory or
// PATH, when the first call into them is made. A program links this once, as the object library
// suite_delay_load.
#include <windows.h>

#include <delayimp.h>

#include "SystemLibrary.h"

namespace {

// A null answer would let the runtime's helper load the name itself, searching the usual folders: the
// library is loaded by its full system path where the search flag is unknown.
FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || !info || !info->szDll) {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(LoadSystemLibrary(info->szDll));
}

}  // namespace

// Declared extern "C" by <delayimp.h>; this is its one definition.
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;
