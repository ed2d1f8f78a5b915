#include "KeyPulse.h"

#include <climits>
#include <cwchar>
#include <cwctype>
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

// One SendInput call for the whole combination, so that no other input comes between its events.
int SendCombination(const keys::KeyCombination& combination) {
    keys::KeyEvent events[keys::kMaxCombinationEvents];
    const size_t count = keys::ListKeyEvents(combination, events);
    INPUT inputs[keys::kMaxCombinationEvents] = {};
    for (size_t i = 0; i < count; ++i) {
        KEYBDINPUT& key = inputs[i].ki;
        inputs[i].type = INPUT_KEYBOARD;
        key.wVk = events[i].virtualKey;
        key.wScan = static_cast<WORD>(MapVirtualKeyW(events[i].virtualKey, MAPVK_VK_TO_VSC));
        key.dwFlags = (events[i].up ? KEYEVENTF_KEYUP : 0) |
                      (keys::IsExtendedKey(events[i].virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    }
    const UINT sent = SendInput(static_cast<UINT>(count), inputs, sizeof(INPUT));
    return sent == count ? kExitDone : kExitNotSent;
}

}  // namespace

bool ReadsAsNumber(const wchar_t* arguments) {
    if (!arguments) {
        return true;
    }
    // The blanks wcstol skips.
    while (iswspace(*arguments)) {
        ++arguments;
    }
    const wchar_t first = *arguments;
    return first == L'\0' || (first >= L'0' && first <= L'9') || first == L'+' || first == L'-';
}

Action PlanArguments(const wchar_t* arguments) {
    if (ReadsAsNumber(arguments)) {
        return PlanAction(ParseCode(arguments));
    }
    Action action;
    action.kind = keys::ParseKeyCombination(arguments, &action.combination) ? ActionKind::KeyCombination
                                                                            : ActionKind::NotACombination;
    return action;
}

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
    const Action action = PlanArguments(arguments);
    switch (action.kind) {
    case ActionKind::None:
        break;
    case ActionKind::StartBrightnessTool:
        StartBrightnessTool(action.brightnessCommand);
        break;
    case ActionKind::KeyStroke:
        SendKeyStroke(action.virtualKey);
        break;
    case ActionKind::KeyCombination:
        return SendCombination(action.combination);
    case ActionKind::NotACombination:
        return kExitNotACombination;
    }
    return kExitDone;
}

}  // namespace keypulse
