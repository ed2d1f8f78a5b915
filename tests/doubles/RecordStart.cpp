// Stands in for a program that the suite starts. Appends one line to "<own name>.log" beside itself:
// the folder it was started from, a tab, and its arguments, as UTF-8.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return 1;
    }
    std::wstring path(self, length);
    const std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    const std::wstring line = folder + L"\t" + arguments + L"\n";

    char utf8[4 * MAX_PATH + 1024];
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), utf8,
                                          sizeof utf8, nullptr, nullptr);
    // FILE_APPEND_DATA keeps each line whole when two starts write at once.
    HANDLE log = CreateFileW((path + L".log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        return 1;
    }
    DWORD written = 0;
    WriteFile(log, utf8, static_cast<DWORD>(bytes), &written, nullptr);
    CloseHandle(log);
    return 0;
}
