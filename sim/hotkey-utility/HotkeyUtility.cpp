// Stand-in for the platform hotkey utility's library. Its answers come from "<this file>.ini" beside it,
// section [Answers]: Version and LedInfo (the values handed back, decimal) and VersionResult and
// LedResult (the results, 0 for success); missing keys answer 0. Every call appends one line to
// "<this file>.log": the export's name and the value it found behind the pointer it was given.
// Built three times: with both exports, without "GetVersionInfo", and without "GetLEDInfo".
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HMODULE g_self = nullptr;

std::wstring OwnPath() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(g_self, path, MAX_PATH);
    return length && length < MAX_PATH ? std::wstring(path, length) : std::wstring();
}

DWORD Answer(const wchar_t* key) {
    return static_cast<DWORD>(GetPrivateProfileIntW(L"Answers", key, 0, (OwnPath() + L".ini").c_str()));
}

void Record(const char* exportName, DWORD found) {
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%s %lu\n", exportName, static_cast<unsigned long>(found));
    HANDLE log = CreateFileW((OwnPath() + L".log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(log, line, static_cast<DWORD>(length), &written, nullptr);
        CloseHandle(log);
    }
}

int Reply(const char* exportName, DWORD* value, const wchar_t* valueKey, const wchar_t* resultKey) {
    if (!value) {
        return -1;
    }
    Record(exportName, *value);
    *value = Answer(valueKey);
    return static_cast<int>(Answer(resultKey));
}

}  // namespace

extern "C" {

#ifndef WITHOUT_VERSION_INFO
__declspec(dllexport) int __cdecl GetVersionInfo(DWORD* version) {
    return Reply("GetVersionInfo", version, L"Version", L"VersionResult");
}
#endif

#ifndef WITHOUT_LED_INFO
__declspec(dllexport) int __cdecl GetLEDInfo(DWORD* ledInfo) {
    return Reply("GetLEDInfo", ledInfo, L"LedInfo", L"LedResult");
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_self = instance;
    }
    return TRUE;
}

}  // extern "C"
