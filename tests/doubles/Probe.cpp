// See Probe.h. Kept free of user32 so that a start costs no more than the system's minimum.
#include <windows.h>

#include <string>

#include "Probe.h"

namespace {

// These are raw ticks, comparable with other QueryPerformanceCounter values of the same machine;
// QueryPerformanceFrequency turns a difference into seconds.
long long CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::wstring OwnPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) {
            return std::wstring();
        }
        // A path that does not fit makes the call return the buffer size itself, so only a smaller
        // length proves the path whole. A path of 260 characters fills the first buffer and is
        // read again with 520. An empty result means the call failed.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring CurrentDirectory() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) {
        return std::wstring();
    }
    std::wstring text(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, &text[0]);
    // The first call counts the terminator, the second does not: "C:\Temp" gives size 8, then
    // length 7. If the directory has become longer in between, the second call returns the size it
    // needs, and the text becomes empty rather than half filled.
    text.resize(length < size ? length : 0);
    return text;
}

std::wstring Escaped(const std::wstring& text) {
    std::wstring result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        switch (c) {
        // Without the doubling, the folder "C:\temp" would read back as "C:", a tab and "emp".
        case L'\\': result += L"\\\\"; break;
        case L'\t': result += L"\\t"; break;
        case L'\n': result += L"\\n"; break;
        case L'\r': result += L"\\r"; break;
        default: result += c; break;
        }
    }
    return result;
}

std::string Utf8(const std::wstring& text) {
    // WideCharToMultiByte treats a length of 0 as an error, so empty text is answered here. The
    // explicit length below also keeps a terminator out of the result.
    if (text.empty()) {
        return std::string();
    }
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(bytes > 0 ? static_cast<size_t>(bytes) : 0, '\0');
    if (bytes > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], bytes, nullptr,
                            nullptr);
    }
    return result;
}

bool AppendLine(const std::wstring& logPath, const std::string& line) {
    const HANDLE log = CreateFileW(logPath.c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        return false;
    }
    // Several probes may start at once: the lock makes "go to the end, write" one step among them (an
    // append-only handle is not one step under Wine for every file system).
    OVERLAPPED whole = {};
    // The range starts at offset 0, from the zeroed OVERLAPPED, and has the greatest length, so it
    // also covers bytes that are yet to be appended. The call waits until another probe unlocks.
    bool ok = LockFileEx(log, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole) != FALSE;
    if (ok) {
        DWORD written = 0;
        // The end is looked up under the lock; looked up earlier, it could be where another probe
        // has since written. A short write counts as failure.
        ok = SetFilePointer(log, 0, nullptr, FILE_END) != INVALID_SET_FILE_POINTER &&
             WriteFile(log, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
             written == line.size();
        UnlockFileEx(log, 0, MAXDWORD, MAXDWORD, &whole);
    }
    CloseHandle(log);
    return ok;
}

void SignalEvent(const wchar_t* name) {
    // This opens the event if a test has already created it. Otherwise the new event disappears
    // with its last handle, and the signal with it.
    const HANDLE event = CreateEventW(nullptr, TRUE, FALSE, name);
    if (event) {
        SetEvent(event);
        CloseHandle(event);
    }
}

void StayWhileAsked(const std::wstring& self) {
    const std::wstring stayFile = self + probe::kStaySuffix;
    // The stay file is looked for once; after that the release event or the limit of 60 seconds
    // ends the wait, not the removal of the file.
    if (GetFileAttributesW(stayFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    const HANDLE release = CreateEventW(nullptr, TRUE, FALSE, probe::kReleaseEventName);
    if (release) {
        WaitForSingleObject(release, probe::kStayLimitMs);
        CloseHandle(release);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    // Read before any other work, so that the path lookup and the wait for the log's lock do not
    // delay the recorded start.
    const long long entry = CounterNow();
    const std::wstring self = OwnPath();
    if (self.empty()) {
        return 1;
    }
    const std::wstring folder = self.substr(0, self.find_last_of(L'\\'));
    const std::wstring line = std::to_wstring(entry) + L"\t" + std::to_wstring(GetCurrentProcessId()) + L"\t" +
                              Escaped(CurrentDirectory()) + L"\t" + Escaped(folder) + L"\t" +
                              Escaped(arguments ? arguments : L"") + L"\n";
    if (!AppendLine(self + probe::kLogSuffix, Utf8(line))) {
        return 2;
    }
    // Signalled after the line is in the log, so whoever wakes can read it at once. A failed write
    // returns above and leaves the event unset.
    SignalEvent(probe::kWrittenEventName);
    StayWhileAsked(self);
    return 0;
}
