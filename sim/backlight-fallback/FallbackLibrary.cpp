// Stand-in for the backlight's fallback library "VNvk02b1.dll". Appends one line per event to
// "<this file>.log" beside it: "load" when a process loads it, "Hook" and "UnHook" when they are called,
// "unload" when it is released.
#include <windows.h>

#include <string>

namespace {

HMODULE g_self = nullptr;

void Record(const char* event) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(g_self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    const std::string line = std::string(event) + "\n";
    HANDLE log = CreateFileW((std::wstring(path, length) + L".log").c_str(), FILE_APPEND_DATA,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
        CloseHandle(log);
    }
}

}  // namespace

extern "C" {

__declspec(dllexport) void __cdecl Hook() { Record("Hook"); }

__declspec(dllexport) void __cdecl UnHook() { Record("UnHook"); }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
        Record("load");
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Only a FreeLibrary, not the end of the process, comes here with a null reserved pointer.
        Record("unload");
    }
    return TRUE;
}

}  // extern "C"
