#include "TouchPanelDriver.h"

#include <powrprof.h>
#include <shlobj.h>

#include <cwchar>

#include "AgentNames.h"
#include "TextKeys.h"

namespace agent {

bool CTouchPanelDriver::DriverLibraryPath(HWND window, CTextMgr& texts, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    wchar_t programFiles[MAX_PATH];
    if (!SHGetSpecialFolderPathW(window, programFiles, CSIDL_PROGRAM_FILES, TRUE)) {
        return false;
    }
    // The same choice of folder as the settings program's status line makes (common/AgentFacts.h).
    return agentfacts::DriverLibraryPathIn(programFiles, texts, out) == 1;
}

bool CTouchPanelDriver::BindTouchPanelDriver(HWND window, CTextMgr& texts) {
    m_bound = false;
    wchar_t path[kTextChars];
    if (!DriverLibraryPath(window, texts, path)) {
        return false;
    }
    // A full path: the library is taken from that folder alone, and what it imports from its own folder
    // or the system folder, never from the current directory or PATH.
    CcScopedModule library(
        LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32));
    if (!library) {
        return false;
    }
    FARPROC exports[3] = {};
    for (size_t i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
        exports[i] = GetProcAddress(library.Get(), kDriverExports[i]);
        if (!exports[i]) {
            return false;  // an incomplete library counts as missing and is freed at once
        }
    }
    m_library.Reset(library.Detach());
    for (size_t i = 0; i < sizeof exports / sizeof exports[0]; ++i) {
        m_exports[i] = exports[i];
    }
    m_bound = true;
    return true;
}

void CTouchPanelDriver::ReleaseTouchPanelDriver() {
    if (m_library) {
        m_library.Reset();
        m_bound = false;
        for (FARPROC& address : m_exports) {
            address = nullptr;
        }
    }
}

bool IsConsoleSession() {
    const DWORD console = WTSGetActiveConsoleSessionId();
    DWORD own = 0;
    if (console == 0xFFFFFFFF || !ProcessIdToSessionId(GetCurrentProcessId(), &own)) {
        return false;
    }
    return console == own;
}

DWORD ResumeNeedsNoPassword() {
    GLOBAL_POWER_POLICY global = {};
    POWER_POLICY active = {};
    if (GetCurrentPowerPolicies(&global, &active)) {
        return (global.user.GlobalFlags & EnablePasswordLogon) ? 0 : 1;
    }
    // A failed query counts as no password prompt, also when the failure left no error code behind.
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? static_cast<DWORD>(HRESULT_FROM_WIN32(error)) : static_cast<DWORD>(E_FAIL);
}

}  // namespace agent
