// A library placed beside a program under the name of a system library it uses (winmm.dll,
// wtsapi32.dll, powrprof.dll), as anyone who can write to the program's folder could place one. It
// exports what the agent calls from those libraries, each doing nothing, and records that it was loaded:
// at DLL_PROCESS_ATTACH it appends the loading program's path to "<its own path>.loaded".
#include <windows.h>

namespace {

void RecordLoad(HMODULE self) {
    wchar_t record[MAX_PATH + 8];
    const DWORD length = GetModuleFileNameW(self, record, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return;
    }
    lstrcatW(record, L".loaded");
    HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return;
    }
    wchar_t program[MAX_PATH];
    const DWORD programLength = GetModuleFileNameW(nullptr, program, MAX_PATH);
    DWORD written = 0;
    WriteFile(file, program, programLength * sizeof(wchar_t), &written, nullptr);
    WriteFile(file, L"\n", sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
}

}  // namespace

extern "C" {

__declspec(dllexport) BOOL WINAPI PlaySoundW(const wchar_t*, HMODULE, DWORD) { return FALSE; }
__declspec(dllexport) BOOL WINAPI WTSRegisterSessionNotification(HWND, DWORD) { return FALSE; }
__declspec(dllexport) BOOL WINAPI WTSUnRegisterSessionNotification(HWND) { return FALSE; }
__declspec(dllexport) BOOLEAN WINAPI GetCurrentPowerPolicies(void*, void*) { return FALSE; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        RecordLoad(instance);
    }
    return TRUE;
}

}
