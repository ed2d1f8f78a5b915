#include "RunningProgram.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>
#include <unordered_map>
#include <vector>

#include "CcHandles.h"
#include "ProcessImage.h"

namespace agent {

namespace {

// The longest path the system gives, with its terminator.
constexpr DWORD kLongestPath = 32768;

// "X:\..." or "\\server\share\...": a path that names one file wherever the agent runs. Anything else
// (a bare name, a relative path, a URL) the shell would resolve in a way of its own.
bool IsFullPath(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
        ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z'))) {
        return true;
    }
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
}

bool EndsWithNoCase(const std::wstring& text, const wchar_t* ending) {
    const size_t length = wcslen(ending);
    return text.size() >= length &&
           CompareStringOrdinal(text.c_str() + text.size() - length, static_cast<int>(length), ending,
                                static_cast<int>(length), TRUE) == CSTR_EQUAL;
}

// The target of shortcut `path` as stored in it; empty when it cannot be read or holds no file path.
// COM for this call only: an action's thread may or may not have it already (S_FALSE counts as well).
std::wstring ShortcutTarget(const std::wstring& path) {
    CcComInit com;
    if (!com.Succeeded() && com.Result() != RPC_E_CHANGED_MODE) {
        return std::wstring();
    }
    CcComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.ReceiveVoid()))) {
        return std::wstring();
    }
    CcComPtr<IPersistFile> file;
    if (FAILED(link.As(file)) || FAILED(file->Load(path.c_str(), STGM_READ))) {
        return std::wstring();
    }
    std::vector<wchar_t> target(kLongestPath, L'\0');
    // Without SLGP_RAWPATH: environment variables in the stored path come expanded.
    if (link->GetPath(target.data(), static_cast<int>(target.size()), nullptr, 0) != S_OK) {
        return std::wstring();
    }
    target.back() = L'\0';
    const std::wstring result(target.data());
    // A path that filled the buffer may have been cut, and a cut path could name another program.
    return result.size() + 1 >= target.size() ? std::wstring() : result;
}

// `path` in its long form ("PROGRA~1" spelled out); as it is when the file is not there to ask. A path
// without a tilde is its own long form but for case (the system makes a short name that differs from
// the long one with a "~" in it), so only a path with one asks the file system, which takes a lookup
// of every folder on the way.
std::wstring LongForm(const std::wstring& path) {
    if (path.find(L'~') == std::wstring::npos) {
        return path;
    }
    std::vector<wchar_t> longPath(kLongestPath, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), longPath.data(), static_cast<DWORD>(longPath.size()));
    if (length == 0 || length >= longPath.size()) {
        return path;
    }
    return std::wstring(longPath.data(), length);
}

struct WindowSearch {
    std::wstring path;
    DWORD session = 0;
    // What each process asked once has answered: whether it runs the image.
    std::unordered_map<DWORD, bool> runsImage;
    HWND found = nullptr;
};

bool ProcessRunsImage(WindowSearch& search, DWORD processId) {
    const auto known = search.runsImage.find(processId);
    if (known != search.runsImage.end()) {
        return known->second;
    }
    DWORD session = 0;
    bool runs = false;
    if (ProcessIdToSessionId(processId, &session) && session == search.session) {
        const std::wstring image = ProcessImagePath(processId);
        runs = !image.empty() && SameProgramPath(LongForm(image), search.path);
    }
    search.runsImage.emplace(processId, runs);
    return runs;
}

BOOL CALLBACK OfferWindow(HWND window, LPARAM parameter) {
    WindowSearch& search = *reinterpret_cast<WindowSearch*>(parameter);
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) != nullptr) {
        return TRUE;
    }
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId) || !processId || !ProcessRunsImage(search, processId)) {
        return TRUE;
    }
    search.found = window;
    return FALSE;
}

}  // namespace

std::wstring RunningProgramPath(const wchar_t* program) {
    if (!program) {
        return std::wstring();
    }
    std::wstring path(program);
    if (!path.empty() && path[0] == L'"') {
        const size_t close = path.find(L'"', 1);
        path = path.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1);
    }
    if (!IsFullPath(path)) {
        return std::wstring();
    }
    if (EndsWithNoCase(path, L".lnk")) {
        path = ShortcutTarget(path);
        if (!IsFullPath(path)) {
            return std::wstring();
        }
    }
    return LongForm(path);
}

bool SameProgramPath(const std::wstring& left, const std::wstring& right) {
    return !left.empty() && CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                                 static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

HWND FindProgramWindow(const wchar_t* program) {
    WindowSearch search;
    search.path = RunningProgramPath(program);
    if (search.path.empty() || !ProcessIdToSessionId(GetCurrentProcessId(), &search.session)) {
        return nullptr;
    }
    EnumWindows(OfferWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

// `front` is `window` or one of the windows it owns, however deep (a dialog of a dialog). The owner chain
// is walked with GW_OWNER: GetAncestor(GA_ROOTOWNER) follows GetParent, which names the owner of a
// WS_POPUP window only, and a program may own overlapped windows too.
bool IsOrOwns(HWND window, HWND front) {
    // Owner chains end; the bound keeps a chain that changes while it is walked from going on.
    for (int depth = 0; front && depth < 64; ++depth, front = GetWindow(front, GW_OWNER)) {
        if (front == window) {
            return true;
        }
    }
    return false;
}

}  // namespace

void ShowProgramWindow(HWND window, bool minimiseWhenInFront) {
    // The asynchronous form: the window is another program's, and a program that does not answer must
    // not hold the action's thread (ShowWindow would wait for it).
    if (IsIconic(window)) {
        ShowWindowAsync(window, SW_RESTORE);
    } else if (minimiseWhenInFront) {
        if (IsOrOwns(window, GetForegroundWindow())) {
            ShowWindowAsync(window, SW_MINIMIZE);
            return;
        }
    }
    SetForegroundWindow(window);
}

}  // namespace agent
