#include "KeyPulse.h"

#include <climits>
#include <cwchar>
#include <memory>
#include <string>

namespace keypulse {

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Full path of a file in this program's own folder; empty when the folder cannot be known.
std::wstring SiblingPath(const wchar_t* fileName) {
    wchar_t executable[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, executable, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return std::wstring();
    }
    std::wstring path(executable, length);
    const size_t separator = path.find_last_of(L'\\');
    if (separator == std::wstring::npos) {
        return std::wstring();
    }
    return path.substr(0, separator + 1) + fileName;
}

void StartBrightnessTool(const wchar_t* command) {
    const std::wstring tool = SiblingPath(kBrightnessToolFile);
    if (tool.empty()) {
        return;
    }
    // The shell is loaded only on this path: a key stroke, the common case during a button's
    // auto-repeat, then starts without it. Only the system folder is searched for it. It stays
    // loaded for the few moments until the process ends.
    HMODULE shell = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!shell) {
        return;
    }
    using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT);
    const auto shellExecute = reinterpret_cast<ShellExecuteFunction>(
        reinterpret_cast<void*>(GetProcAddress(shell, "ShellExecuteW")));
    if (!shellExecute) {
        return;
    }
    // lpFile names a file, not a command line, so a folder with blanks needs no quotes here.
    shellExecute(nullptr, L"open", tool.c_str(), command, nullptr, SW_SHOWNORMAL);
}

void SendKeyStroke(BYTE virtualKey) {
    // Press and release at once, both marked as extended keys; the scan code is left to the system.
    keybd_event(virtualKey, 0, KEYEVENTF_EXTENDEDKEY, 0);
    keybd_event(virtualKey, 0, KEYEVENTF_EXTENDEDKEY | KEYEVENTF_KEYUP, 0);
}

}  // namespace

long ParseCode(const wchar_t* arguments) {
    if (!arguments) {
        return 0;
    }
    // long is 32 bits on Windows, so wcstol clamps to the 32-bit range itself.
    return wcstol(arguments, nullptr, 10);
}

Action PlanAction(long code) {
    Action action;
    if (code == 0 || code == LONG_MAX || code == LONG_MIN) {
        return action;
    }
    if (code == kBrightnessUpCode || code == kBrightnessDownCode) {
        action.kind = ActionKind::StartBrightnessTool;
        action.brightnessCommand = code == kBrightnessUpCode ? L"BRIGHTNESS_UP" : L"BRIGHTNESS_DOWN";
        return action;
    }
    action.kind = ActionKind::KeyStroke;
    action.virtualKey = static_cast<BYTE>(code & 0xFF);
    return action;
}

int Run(HINSTANCE instance, const wchar_t* arguments) {
    SetLastError(ERROR_SUCCESS);
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another start is still at work; of two overlapping starts only the first acts.
        return 0;
    }
    if (!instance) {
        return -1;
    }
    const Action action = PlanAction(ParseCode(arguments));
    switch (action.kind) {
    case ActionKind::None:
        break;
    case ActionKind::StartBrightnessTool:
        StartBrightnessTool(action.brightnessCommand);
        break;
    case ActionKind::KeyStroke:
        SendKeyStroke(action.virtualKey);
        break;
    }
    return 0;
}

}  // namespace keypulse
