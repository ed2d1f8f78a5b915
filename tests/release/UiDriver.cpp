// ui_driver.exe: drives and inspects the installed suite from outside, for the installer tests and the
// user guide's screenshots. A console program; every command ends with exit code 0 on success and 1 on
// failure or time-out (with a line on standard error).
//
//   ui_driver wait-main PROGRAM.exe MS        the main dialog of that program shows; prints its X window
//   ui_driver open-button PROGRAM.exe N MS    clicks button N's push button in the main dialog and waits
//                                             for the dialog it opens; prints that dialog's X window
//   ui_driver cycle-view PROGRAM.exe MS       clicks the view-style push button of the open assignment
//                                             dialog and waits until its caption names the next style
//   ui_driver open-advanced PROGRAM.exe MS    clicks the open assignment dialog's Advanced button and
//                                             waits for the advanced dialog; prints its X window
//   ui_driver open-timing PROGRAM.exe MS      clicks the main dialog's Timing... button and waits for the
//                                             timing dialog; prints its X window
//   ui_driver choose-program PROGRAM.exe N MS chooses entry N of the main dialog's "Buttons for:" drop-down
//                                             (0: all programs) as a user does and waits until the rows
//                                             show it; prints the main dialog's X window
//   ui_driver choose-gesture PROGRAM.exe N MS chooses entry N of the open assignment dialog's "When:"
//                                             choice (0 pressed, 1 held down, 2 pressed twice) as a user
//                                             does and waits until the dialog shows it (the box of a held
//                                             or double gesture shown, the press's hidden); prints that
//                                             dialog's X window
//   ui_driver settle PROGRAM.exe              lets the program's dialogs finish painting
//   ui_driver close PROGRAM.exe MS            cancels the program's dialogs and waits for its end
//   ui_driver wait-agent MS                   the button agent's hidden window exists (the agent runs)
//   ui_driver show-level PERCENT MS           posts the brightness level note GlowAdjust posts for the
//                                             primary screen to the agent and waits until its level window
//                                             shows that level; prints its X window, then its rectangle
//                                             ("left top right bottom") and the screen's ("left top right
//                                             bottom")
//   ui_driver shortcut-target LINK.lnk        prints the target of a shortcut
//   ui_driver make-shortcut LINK.lnk TARGET   makes a shortcut with the target's icon (the screenshots'
//                                             Start Menu)
//
// Windows are found by the program's file name and the dialog class, not by title: titles follow the
// language. The X window printed is Wine's window of the dialog, for `import -window`.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "AgentFacts.h"
#include "BrightnessLevel.h"
#include "CcHandles.h"

namespace {

constexpr int kFirstButtonId = 1003;   // the main dialog's push buttons of buttons 1 to 5
constexpr int kViewStyleButtonId = 1032;  // the assignment dialog's view-style push button
constexpr int kAdvancedButtonId = 1034;   // the assignment dialog's Advanced push button
constexpr int kProgramsId = 1061;         // the main dialog's "Buttons for:" drop-down
constexpr int kRemoveProgramId = 1063;    // and its Remove button, enabled while a program is chosen
constexpr int kGestureChoiceId = 2601;    // the assignment dialog's "When:" choice
constexpr int kGestureSetId = 2602;       // and the box of a held or double gesture
constexpr int kTimingButtonId = 2670;     // the main dialog's Timing... button

std::string Utf8(const std::wstring& text) {
    if (text.empty()) {
        return std::string();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &result[0], size, nullptr, nullptr);
    return result;
}

// Writes to the standard handles as UTF-8 bytes: the output goes to a Linux pipe or file.
void Write(DWORD which, const std::wstring& line) {
    const std::string bytes = Utf8(line + L"\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(which), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}
void Out(const std::wstring& line) { Write(STD_OUTPUT_HANDLE, line); }
int Fail(const std::wstring& line) {
    Write(STD_ERROR_HANDLE, L"ui_driver: " + line);
    return 1;
}

std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ProcessFileName(DWORD processId) {
    CcScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        return std::wstring();
    }
    wchar_t path[MAX_PATH * 2] = {};
    DWORD size = ARRAYSIZE(path);
    if (!QueryFullProcessImageNameW(process.Get(), 0, path, &size)) {
        return std::wstring();
    }
    return FileNameOf(std::wstring(path, size));
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, ARRAYSIZE(name));
    return name;
}

std::wstring TextOf(HWND window) {
    // WM_GETTEXT with a time-out: a program that hangs must not hang the driver.
    wchar_t text[512] = {};
    DWORD_PTR ignored = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, ARRAYSIZE(text), reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                             5000, &ignored)) {
        return std::wstring();
    }
    text[ARRAYSIZE(text) - 1] = L'\0';
    return text;
}

// The visible dialogs ("#32770") of the program, top-level, with their owners.
struct Dialog {
    HWND window;
    HWND owner;
    DWORD processId;
};

struct DialogSearch {
    std::wstring program;
    std::vector<Dialog> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<DialogSearch*>(context);
    if (!IsWindowVisible(window) || ClassOf(window) != L"#32770") {
        return TRUE;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (_wcsicmp(ProcessFileName(processId).c_str(), search->program.c_str()) == 0) {
        search->found.push_back(Dialog{window, GetWindow(window, GW_OWNER), processId});
    }
    return TRUE;
}

std::vector<Dialog> FindDialogs(const std::wstring& program) {
    DialogSearch search{program, {}};
    EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The main dialog has no owner; the dialogs it opens are owned by it.
HWND FindMainDialog(const std::wstring& program) {
    for (const Dialog& dialog : FindDialogs(program)) {
        if (!dialog.owner) {
            return dialog.window;
        }
    }
    return nullptr;
}

HWND FindOwnedDialog(const std::wstring& program, HWND owner) {
    for (const Dialog& dialog : FindDialogs(program)) {
        if (dialog.owner == owner) {
            return dialog.window;
        }
    }
    return nullptr;
}

// Polls a condition every 20 ms until it holds or the time is up.
template <typename Condition>
bool WaitFor(DWORD timeoutMs, Condition condition) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(20);
    }
}

// Wine keeps the X11 window of a top-level window as a window property.
unsigned long long XWindowOf(HWND window) {
    return reinterpret_cast<unsigned long long>(GetPropW(window, L"__wine_x11_whole_window"));
}

void PrintXWindow(HWND window) {
    wchar_t line[64];
    swprintf(line, ARRAYSIZE(line), L"0x%llx", XWindowOf(window));
    Out(line);
}

// Until the dialog's thread has handled everything sent before, and it has painted what is invalid.
void Settle(HWND window) {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &ignored);
}

DWORD ParseNumber(const wchar_t* text) { return static_cast<DWORD>(wcstoul(text, nullptr, 10)); }

int WaitMain(const std::wstring& program, DWORD timeoutMs) {
    HWND main = nullptr;
    if (!WaitFor(timeoutMs, [&] { return (main = FindMainDialog(program)) != nullptr; })) {
        return Fail(L"no main dialog of " + program);
    }
    Settle(main);
    PrintXWindow(main);
    return 0;
}

int WaitAgent(DWORD timeoutMs) {
    if (!WaitFor(timeoutMs, [] { return FindWindowW(agentfacts::kWindowClassName, nullptr) != nullptr; })) {
        return Fail(L"no button agent runs");
    }
    return 0;
}

int ShowLevel(DWORD percent, DWORD timeoutMs) {
    HWND agentWindow = FindWindowW(agentfacts::kWindowClassName, nullptr);
    const UINT message = RegisterWindowMessageW(kBrightnessLevelMessage);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!agentWindow || !message ||
        !GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
        return Fail(L"no button agent runs");
    }
    BrightnessLevelNote note;
    note.percent = percent;
    note.point = {(info.rcMonitor.left + info.rcMonitor.right) / 2, (info.rcMonitor.top + info.rcMonitor.bottom) / 2};
    if (!PostMessageW(agentWindow, message, BrightnessLevelWParam(note), BrightnessLevelLParam(note))) {
        return Fail(L"the agent takes no message");
    }
    wchar_t expected[16];
    swprintf(expected, ARRAYSIZE(expected), L"%lu%%", static_cast<unsigned long>(percent));
    HWND level = nullptr;
    if (!WaitFor(timeoutMs, [&] {
            level = FindWindowW(agentfacts::kLevelWindowClassName, nullptr);
            wchar_t text[16] = L"";
            return level && IsWindowVisible(level) && GetWindowTextW(level, text, ARRAYSIZE(text)) &&
                   wcscmp(text, expected) == 0;
        })) {
        return Fail(L"the agent shows no level window");
    }
    Settle(level);
    PrintXWindow(level);
    RECT place = {};
    GetWindowRect(level, &place);
    wchar_t line[128];
    swprintf(line, ARRAYSIZE(line), L"%ld %ld %ld %ld", place.left, place.top, place.right, place.bottom);
    Out(line);
    swprintf(line, ARRAYSIZE(line), L"%ld %ld %ld %ld", info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
             info.rcMonitor.bottom);
    Out(line);
    return 0;
}

// Clicks `push` and waits for the dialog it opens over `owner`; prints that dialog's X window.
int ClickForDialog(const std::wstring& program, HWND push, HWND owner, DWORD timeoutMs, const wchar_t* failure) {
    // Posted: the click runs a modal dialog, which a sent message would wait for.
    PostMessageW(push, BM_CLICK, 0, 0);
    HWND dialog = nullptr;
    if (!WaitFor(timeoutMs, [&] { return (dialog = FindOwnedDialog(program, owner)) != nullptr; })) {
        return Fail(failure);
    }
    Settle(dialog);
    PrintXWindow(dialog);
    return 0;
}

int OpenButton(const std::wstring& program, int button, DWORD timeoutMs) {
    if (button < 1 || button > 5) {
        return Fail(L"the button is 1 to 5");
    }
    HWND main = FindMainDialog(program);
    if (!main) {
        return Fail(L"no main dialog of " + program);
    }
    HWND push = GetDlgItem(main, kFirstButtonId + button - 1);
    if (!push || !IsWindowEnabled(push)) {
        return Fail(L"the button's push button is missing or disabled");
    }
    return ClickForDialog(program, push, main, timeoutMs, L"the button's dialog did not open");
}

int CycleView(const std::wstring& program, DWORD timeoutMs) {
    HWND main = FindMainDialog(program);
    HWND dialog = main ? FindOwnedDialog(program, main) : nullptr;
    HWND push = dialog ? GetDlgItem(dialog, kViewStyleButtonId) : nullptr;
    if (!push) {
        return Fail(L"no assignment dialog with a view-style button");
    }
    const std::wstring before = TextOf(push);
    PostMessageW(push, BM_CLICK, 0, 0);
    if (!WaitFor(timeoutMs, [&] { return TextOf(push) != before; })) {
        return Fail(L"the view style did not change");
    }
    Settle(dialog);
    PrintXWindow(dialog);
    return 0;
}

int OpenAdvanced(const std::wstring& program, DWORD timeoutMs) {
    HWND main = FindMainDialog(program);
    HWND assignment = main ? FindOwnedDialog(program, main) : nullptr;
    HWND push = assignment ? GetDlgItem(assignment, kAdvancedButtonId) : nullptr;
    if (!push || !IsWindowVisible(push) || !IsWindowEnabled(push)) {
        return Fail(L"no assignment dialog offering its Advanced button");
    }
    return ClickForDialog(program, push, assignment, timeoutMs, L"the advanced dialog did not open");
}

int OpenTiming(const std::wstring& program, DWORD timeoutMs) {
    HWND main = FindMainDialog(program);
    HWND push = main ? GetDlgItem(main, kTimingButtonId) : nullptr;
    if (!push || !IsWindowVisible(push) || !IsWindowEnabled(push)) {
        return Fail(L"no main dialog offering its Timing button");
    }
    return ClickForDialog(program, push, main, timeoutMs, L"the timing dialog did not open");
}

int ChooseProgram(const std::wstring& program, int entry, DWORD timeoutMs) {
    HWND main = FindMainDialog(program);
    HWND choice = main ? GetDlgItem(main, kProgramsId) : nullptr;
    if (!choice || entry < 0 || entry >= static_cast<int>(SendMessageW(choice, CB_GETCOUNT, 0, 0))) {
        return Fail(L"no main dialog with that entry in its choice of program");
    }
    // The selection, then the notification a user's choice sends (both carry no pointer across processes).
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(kProgramsId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(choice));
    HWND remove = GetDlgItem(main, kRemoveProgramId);
    if (!WaitFor(timeoutMs, [&] { return (IsWindowEnabled(remove) != FALSE) == (entry > 0); })) {
        return Fail(L"the rows did not change to the program chosen");
    }
    Settle(main);
    PrintXWindow(main);
    return 0;
}

int ChooseGesture(const std::wstring& program, int entry, DWORD timeoutMs) {
    HWND main = FindMainDialog(program);
    HWND dialog = main ? FindOwnedDialog(program, main) : nullptr;
    HWND choice = dialog ? GetDlgItem(dialog, kGestureChoiceId) : nullptr;
    if (!choice || entry < 0 || entry >= static_cast<int>(SendMessageW(choice, CB_GETCOUNT, 0, 0))) {
        return Fail(L"no assignment dialog with that entry in its gesture choice");
    }
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(kGestureChoiceId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(choice));
    HWND box = GetDlgItem(dialog, kGestureSetId);
    if (!WaitFor(timeoutMs, [&] { return box && (IsWindowVisible(box) != FALSE) == (entry > 0); })) {
        return Fail(L"the dialog did not show the gesture chosen");
    }
    Settle(dialog);
    PrintXWindow(dialog);
    return 0;
}

int SettleProgram(const std::wstring& program) {
    const std::vector<Dialog> dialogs = FindDialogs(program);
    if (dialogs.empty()) {
        return Fail(L"no dialog of " + program);
    }
    for (const Dialog& dialog : dialogs) {
        Settle(dialog.window);
    }
    return 0;
}

int Close(const std::wstring& program, DWORD timeoutMs) {
    HWND main = FindMainDialog(program);
    if (!main) {
        return Fail(L"no main dialog of " + program);
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    CcScopedHandle process(OpenProcess(SYNCHRONIZE, FALSE, processId));
    // Cancel closes a dialog without saving anything: the innermost owned one first (a modal dialog's
    // owner ends only after it), then the main dialog.
    std::vector<HWND> chain;
    for (HWND owned = FindOwnedDialog(program, main); owned; owned = FindOwnedDialog(program, owned)) {
        chain.push_back(owned);
    }
    for (auto owned = chain.rbegin(); owned != chain.rend(); ++owned) {
        HWND dialog = *owned;
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        if (!WaitFor(timeoutMs, [&] { return !IsWindow(dialog); })) {
            return Fail(L"an owned dialog did not close");
        }
    }
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    if (!process || WaitForSingleObject(process.Get(), timeoutMs) != WAIT_OBJECT_0) {
        return Fail(L"the program did not end");
    }
    return 0;
}

int ShortcutTarget(const std::wstring& link) {
    CcComInit apartment;
    CcComPtr<IShellLinkW> shellLink;
    CcComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                shellLink.ReceiveVoid())) ||
        FAILED(shellLink->QueryInterface(IID_IPersistFile, file.ReceiveVoid())) ||
        FAILED(file->Load(link.c_str(), STGM_READ))) {
        return Fail(L"cannot read the shortcut " + link);
    }
    wchar_t target[MAX_PATH] = {};
    if (FAILED(shellLink->GetPath(target, ARRAYSIZE(target), nullptr, SLGP_RAWPATH)) || !target[0]) {
        return Fail(L"the shortcut has no target");
    }
    Out(target);
    return 0;
}

int MakeShortcut(const std::wstring& link, const std::wstring& target) {
    CcComInit apartment;
    CcComPtr<IShellLinkW> shellLink;
    CcComPtr<IPersistFile> file;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                shellLink.ReceiveVoid())) ||
        FAILED(shellLink->SetPath(target.c_str())) || FAILED(shellLink->SetIconLocation(target.c_str(), 0)) ||
        FAILED(shellLink->QueryInterface(IID_IPersistFile, file.ReceiveVoid())) ||
        FAILED(file->Save(link.c_str(), TRUE))) {
        return Fail(L"cannot write the shortcut " + link);
    }
    return 0;
}

int Usage() {
    return Fail(L"usage: ui_driver wait-main|open-button|cycle-view|open-advanced|open-timing|choose-program|settle|close "
                L"PROGRAM.exe ... | "
                L"wait-agent MS | show-level PERCENT MS | shortcut-target LINK | make-shortcut LINK TARGET");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::wstring command = argv[1];
    const std::wstring subject = argv[2];
    if (command == L"wait-main" && argc == 4) {
        return WaitMain(subject, ParseNumber(argv[3]));
    }
    if (command == L"open-button" && argc == 5) {
        return OpenButton(subject, static_cast<int>(ParseNumber(argv[3])), ParseNumber(argv[4]));
    }
    if (command == L"cycle-view" && argc == 4) {
        return CycleView(subject, ParseNumber(argv[3]));
    }
    if (command == L"open-advanced" && argc == 4) {
        return OpenAdvanced(subject, ParseNumber(argv[3]));
    }
    if (command == L"open-timing" && argc == 4) {
        return OpenTiming(subject, ParseNumber(argv[3]));
    }
    if (command == L"choose-program" && argc == 5) {
        return ChooseProgram(subject, static_cast<int>(ParseNumber(argv[3])), ParseNumber(argv[4]));
    }
    if (command == L"choose-gesture" && argc == 5) {
        return ChooseGesture(subject, static_cast<int>(ParseNumber(argv[3])), ParseNumber(argv[4]));
    }
    if (command == L"settle" && argc == 3) {
        return SettleProgram(subject);
    }
    if (command == L"close" && argc == 4) {
        return Close(subject, ParseNumber(argv[3]));
    }
    if (command == L"show-level" && argc == 4) {
        return ShowLevel(ParseNumber(argv[2]), ParseNumber(argv[3]));
    }
    if (command == L"wait-agent" && argc == 3) {
        return WaitAgent(ParseNumber(argv[2]));
    }
    if (command == L"shortcut-target" && argc == 3) {
        return ShortcutTarget(subject);
    }
    if (command == L"make-shortcut" && argc == 4) {
        return MakeShortcut(subject, argv[3]);
    }
    return Usage();
}
