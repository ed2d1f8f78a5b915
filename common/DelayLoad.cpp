// Libraries that GlowAdjust imports with delayed loading (advapi32, for the registry in the checking
// mode) are loaded from the system folder only, never from the current directory or PATH, when the
// first call into them is made.
#include <windows.h>

#include <delayimp.h>

namespace {

FARPROC WINAPI LoadFromSystemFolder(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || !info || !info->szDll) {
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
}

}  // namespace

// Declared extern "C" by <delayimp.h>; this is its one definition.
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;
