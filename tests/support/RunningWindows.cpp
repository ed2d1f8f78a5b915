/*
 * Finds processes and windows by the program file they run, and brings about or waits for changes
 * in them. Both searches rest on ImageOfProcess and compare paths without case, passing over
 * processes whose path cannot be read. Activate repeats its request through WaitUntil, which keeps
 * this thread's messages moving between samples. MakeShortcut stands apart and works through COM.
 */
#include "RunningWindows.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include "TestSupport.h"

namespace testsupport {

std::wstring ImageOfProcess(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process) {
        return std::wstring();
    }
    std::vector<wchar_t> path(32768);
    DWORD length = static_cast<DWORD>(path.size());
    // `length` goes in as the buffer's size and comes back as the number of characters without the
    // terminating null.
    const BOOL asked = QueryFullProcessImageNameW(process, 0, path.data(), &length);
    CloseHandle(process);
    return asked ? std::wstring(path.data(), length) : std::wstring();
}

std::vector<DWORD> ProcessesRunning(const std::wstring& path) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return found;
    }
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails when this size is not set.
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const std::wstring image = ImageOfProcess(entry.th32ProcessID);
        if (!image.empty() && _wcsicmp(image.c_str(), path.c_str()) == 0) {
            found.push_back(entry.th32ProcessID);
        }
    }
    CloseHandle(snapshot);
    return found;
}

DWORD ProcessOfWindow(HWND window) {
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId)) {
        return 0;
    }
    return processId;
}

HWND VisibleWindowRunning(const std::wstring& path) {
    struct Search {
        const std::wstring* path;
        HWND found;
    } search = {&path, nullptr};
    // The lambda captures nothing, as a Windows callback must, so the search travels in the
    // parameter. Stopping at a match makes EnumWindows itself return FALSE, which is why only
    // `search.found` is looked at.
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            Search& s = *reinterpret_cast<Search*>(parameter);
            if (!IsWindowVisible(window)) {
                return TRUE;
            }
            const std::wstring image = ImageOfProcess(ProcessOfWindow(window));
            if (!image.empty() && _wcsicmp(image.c_str(), s.path->c_str()) == 0) {
                s.found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

bool WaitUntil(DWORD timeoutMs, const std::function<bool()>& condition) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    // The condition is tested before the deadline, so it is asked at least once even with a
    // timeout of 0.
    while (!condition()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        PumpUntilSignalled(nullptr, 10);
    }
    return true;
}

bool Activate(HWND window, DWORD timeoutMs) {
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return WaitUntil(timeoutMs, [&] {
        if (GetForegroundWindow() == window) {
            return true;
        }
        // The system may refuse this request, so its result is not used: the next sample looks at
        // the foreground window and asks again if need be.
        SetForegroundWindow(window);
        return false;
    });
}

bool MakeShortcut(const std::wstring& linkPath, const std::wstring& target) {
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    bool made = false;
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->SetPath(target.c_str())) &&
            SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            made = SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
            file->Release();
        }
        link->Release();
    }
    // S_FALSE, for COM already initialized on this thread, counts as success and needs its
    // CoUninitialize too. A failure, such as a thread in another apartment mode, must not be
    // balanced, though the link may still be made then.
    if (SUCCEEDED(com)) {
        CoUninitialize();
    }
    return made;
}

}  // namespace testsupport
