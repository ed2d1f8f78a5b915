#include "SettingsProgram.h"

#include <cwchar>

#include "CcHandles.h"
#include "MainDialog.h"
#include "StartMenu.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

CSettingsProgram::CSettingsProgram(HINSTANCE module, CTextMgr& texts, const wchar_t* settingsPath,
                                   const wchar_t* settingsKey)
    : m_module(module), m_texts(texts), m_store(texts, settingsKey) {
    lstrcpynW(m_settingsPath, settingsPath ? settingsPath : L"", kTextChars);
}

void CSettingsProgram::CopyText(const wchar_t* key, wchar_t* out, size_t outChars) {
    m_texts.CopyText(key, out, outChars);
}

void CSettingsProgram::SetItemText(HWND dialog, int id, const wchar_t* key) {
    wchar_t text[kUiTextChars];
    m_texts.CopyText(key, text, kUiTextChars);
    SetDlgItemTextW(dialog, id, text);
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

int RunSettingsProgram(HINSTANCE instance) {
    if (!instance) {
        return -1;
    }
    // Without a language file every text is empty, but the dialog still works.
    wchar_t settingsPath[kTextChars] = L"";
    FindLanguageFile(settingsPath);
    CTextMgr texts(settingsPath);

    SetLastError(ERROR_SUCCESS);
    CcScopedHandle mutex(CreateMutexW(nullptr, FALSE, kSettingsMutexName));
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // The running instance gave its main dialog this caption.
        wchar_t caption[kUiTextChars];
        texts.CopyText(textkey::kMainDialogCaption, caption, kUiTextChars);
        HWND running = FindWindowW(kDialogClassName, caption);
        if (running) {
            BringWindowToForeground(running);
        }
        return 0;
    }
    // The Start Menu listing needs no window: it runs while Wine brings up the dialog's window, and the
    // dialog waits for it where it would otherwise have scanned. The names and icons follow on the same
    // thread, ready before a user opens an assignment dialog.
    CSettingsProgram program(instance, texts, settingsPath);
    program.GetCatalogue().BeginStartMenuScan();
    CMainDialog dialog(program);
    dialog.RunModal(instance, IDD_DIALOG1, nullptr);
    return 0;
}

}  // namespace settings
