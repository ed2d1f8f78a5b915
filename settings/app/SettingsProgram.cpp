#include "SettingsProgram.h"

#include <shellapi.h>

#include <cwchar>
#include <string>

#include "AgentFacts.h"
#include "CcHandles.h"
#include "MainDialog.h"
#include "SettingsTransfer.h"
#include "StartMenu.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

CSettingsProgram::CSettingsProgram(HINSTANCE module, CTextMgr& texts, const wchar_t* settingsPath,
                                   const wchar_t* settingsKey, const wchar_t* programsKey)
    : m_module(module), m_texts(texts), m_store(texts, settingsKey), m_programsKey(programsKey ? programsKey : L"") {
    lstrcpynW(m_settingsPath, settingsPath ? settingsPath : L"", kTextChars);
}

void CSettingsProgram::ShowMessage(HWND owner, const wchar_t* key, UINT icon) {
    MessageBoxW(owner, Text(key).c_str(), Text(textkey::kMsgBoxTitle).c_str(), MB_OK | icon);
}

void CSettingsProgram::SetItemText(HWND dialog, int id, const wchar_t* key) {
    SetDlgItemTextW(dialog, id, Text(key).c_str());
}

int BringWindowToForeground(HWND target) {
    if (!target || !IsWindow(target)) {
        return 0;
    }
    HWND foreground = GetForegroundWindow();
    if (!foreground) {
        return SetForegroundWindow(target);
    }
    if (foreground == target) {
        return 1;
    }
    const DWORD foregroundThread = GetWindowThreadProcessId(foreground, nullptr);
    const DWORD targetThread = GetWindowThreadProcessId(target, nullptr);
    // Sharing the foreground thread's input state lets the target take the foreground from it.
    const bool attached = foregroundThread != targetThread && AttachThreadInput(targetThread, foregroundThread, TRUE);
    int result = SetForegroundWindow(target);
    if (attached) {
        AttachThreadInput(targetThread, foregroundThread, FALSE);
    }
    if (GetForegroundWindow() == target) {
        return result;
    }
    // The foreground lock time-out still refuses the switch: lift it for one attempt, then put it back.
    // Nothing is persisted or broadcast.
    DWORD lockTimeout = 0;
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &lockTimeout, 0);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, 0);
    result = SetForegroundWindow(target);
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, reinterpret_cast<void*>(static_cast<ULONG_PTR>(lockTimeout)),
                          0);
    return result;
}

int CenterWindowOver(HWND reference, HWND window, int clamp) {
    RECT outer = {};
    RECT moved = {};
    if (!GetWindowRect(reference, &outer) || !GetWindowRect(window, &moved)) {
        return 0;
    }
    const LONG width = moved.right - moved.left;
    const LONG height = moved.bottom - moved.top;
    LONG left = outer.left + (outer.right - outer.left - width) / 2;
    LONG top = outer.top + (outer.bottom - outer.top - height) / 2;
    LONG right = left + width;
    LONG bottom = top + height;
    if (clamp) {
        RECT desktop = {};
        if (!GetWindowRect(GetDesktopWindow(), &desktop)) {
            return 0;
        }
        if (desktop.bottom < bottom) {
            top = desktop.bottom - height;
            bottom = desktop.bottom;
        }
        if (desktop.right < right) {
            left = desktop.right - width;
            right = desktop.right;
        }
        if (top < desktop.top) {
            top = desktop.top;
        }
        if (left < desktop.left) {
            left = desktop.left;
        }
    }
    return SetWindowPos(window, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER) ? 1 : 0;
}

void WriteStandardErrorLine(const wchar_t* text) {
    if (!text) {
        return;
    }
    const std::wstring line = std::wstring(text) + L"\r\n";
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    CcScopedHandle console;
    bool attached = false;
    if (!error || error == INVALID_HANDLE_VALUE) {
        // A windowed program gets no standard error of its own: the console of a command prompt that
        // started it is borrowed for the one line, and let go again.
        if (!AttachConsole(ATTACH_PARENT_PROCESS)) {
            return;
        }
        attached = true;
        console.Reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr));
        error = console.Get();
    }
    if (error && error != INVALID_HANDLE_VALUE) {
        DWORD mode = 0;
        DWORD written = 0;
        if (GetConsoleMode(error, &mode)) {
            WriteConsoleW(error, line.c_str(), static_cast<DWORD>(line.size()), &written, nullptr);
        } else {
            // A file or a pipe: UTF-8.
            const int bytes = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), nullptr, 0,
                                                  nullptr, nullptr);
            if (bytes > 0) {
                std::string encoded(static_cast<size_t>(bytes), '\0');
                WideCharToMultiByte(CP_UTF8, 0, line.c_str(), static_cast<int>(line.size()), &encoded[0], bytes,
                                    nullptr, nullptr);
                WriteFile(error, encoded.data(), static_cast<DWORD>(bytes), &written, nullptr);
            }
        }
    }
    // The borrowed console's handle goes before the console itself.
    console.Reset();
    if (attached) {
        FreeConsole();
    }
}

namespace {

// The failure's text from the language file, with the value's name when one is known.
void ReportSwitchFailure(CTextMgr& texts, transfer::Result result, const transfer::Problem& problem) {
    const wchar_t* key = transfer::MessageKey(result);
    if (!key) {
        return;
    }
    std::wstring line = texts.Text(key);
    // One line: the language text's own line breaks become blanks.
    for (wchar_t& c : line) {
        if (c == L'\r' || c == L'\n') c = L' ';
    }
    if (!problem.value.empty()) {
        line += L" (";
        for (wchar_t c : problem.value.substr(0, 260)) {
            line.push_back(c < 0x20 ? L' ' : c);
        }
        line += L")";
    }
    WriteStandardErrorLine(line.c_str());
}

}  // namespace

bool SettingsWindowRuns(HANDLE mutex, DWORD error) {
    return error == ERROR_ALREADY_EXISTS || (!mutex && error == ERROR_ACCESS_DENIED);
}

int RunSettingsSwitch(const wchar_t* commandLine, CTextMgr& texts, const wchar_t* settingsKey,
                      const wchar_t* programsKey) {
    int count = 0;
    const CcLocalMemory<wchar_t*> arguments(commandLine && commandLine[0] ? CommandLineToArgvW(commandLine, &count)
                                                                          : nullptr);
    if (!arguments) {
        return -1;
    }
    const bool isExport = count >= 2 && lstrcmpiW(arguments[1], kExportSwitch) == 0;
    const bool isImport = count >= 2 && lstrcmpiW(arguments[1], kImportSwitch) == 0;
    if (!isExport && !isImport) {
        return -1;
    }
    transfer::Result result = transfer::Result::Usage;
    transfer::Problem problem;
    if (count == 3 && arguments[2][0]) {
        CButtonStore store(texts, settingsKey);
        transfer::Snapshot snapshot;
        if (isExport) {
            // The key as it is, read only: nothing is seeded or marked.
            result = transfer::FromStore(store, snapshot, programsKey);
            if (result == transfer::Result::Done) {
                result = transfer::WriteScript(arguments[2], snapshot);
            }
        } else {
            result = transfer::ReadScript(arguments[2], snapshot, &problem);
            if (result == transfer::Result::Done) {
                // An open settings window holds its own copy of the settings, and its OK would write that
                // copy over the import: the import is refused while one is open. Holding the window's
                // mutex for the writes also keeps a window from starting halfway through them (that start
                // finds the mutex taken and ends, as a second start does).
                SetLastError(ERROR_SUCCESS);
                CcScopedHandle settingsWindow(CreateMutexW(nullptr, FALSE, kSettingsMutexName));
                if (SettingsWindowRuns(settingsWindow.Get(), GetLastError())) {
                    result = transfer::Result::SettingsOpen;
                } else {
                    result = transfer::WriteToStore(store, snapshot, &problem, programsKey);
                }
            }
        }
    }
    if (result != transfer::Result::Done) {
        ReportSwitchFailure(texts, result, problem);
    }
    return static_cast<int>(result);
}

int RunSettingsProgram(HINSTANCE instance) {
    if (!instance) {
        return -1;
    }
    // The window's thread has its apartment once, for everything that asks the shell on it (the
    // views' names and icons, the folder picker); the catalogue's thread has its own.
    CcComInit com;
    // Without a language file every text is empty, but the dialog still works.
    wchar_t settingsPath[kTextChars] = L"";
    FindLanguageFile(settingsPath);
    // A language file written before some texts existed gets those from the default language.
    wchar_t defaultPath[kTextChars] = L"";
    FindDefaultLanguageFile(defaultPath);
    CTextMgr texts(settingsPath, defaultPath);

    // The switches come before the single-instance test: they work while a dialog is open.
    const int switchResult = RunSettingsSwitch(GetCommandLineW(), texts);
    if (switchResult >= 0) {
        return switchResult;
    }

    SetLastError(ERROR_SUCCESS);
    CcScopedHandle mutex(CreateMutexW(nullptr, FALSE, kSettingsMutexName));
    if (SettingsWindowRuns(mutex.Get(), GetLastError())) {
        // The running instance gave its main dialog this caption.
        HWND running = FindWindowW(kDialogClassName, texts.Text(textkey::kMainDialogCaption).c_str());
        if (running) {
            BringWindowToForeground(running);
        }
        return 0;
    }
    // The Start Menu listing needs no window: it runs while Wine brings up the dialog's window. The
    // names and icons follow on the same thread; an assignment dialog opened before them asks for
    // what it shows first.
    CSettingsProgram program(instance, texts, settingsPath);
    program.GetCatalogue().BeginStartMenuScan();
    // The status line and export/import; the agent beside this program, its library where it looks.
    AgentFiles agentFiles;
    MakeModulePath(agentFiles.AgentProgram, agentfacts::kAgentProgram);
    CMainDialog dialog(program, &agentFiles);
    dialog.RunModal(instance, IDD_DIALOG1, nullptr);
    return 0;
}

}  // namespace settings
