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
    // The same choice of folder as the settings program's status line makes (common/model/AgentFacts.h).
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
    // The agent itself calls none of them: the lookup only tells a complete library from another one.
    for (const char* name : kDriverExports) {
        if (!GetProcAddress(library.Get(), name)) {
            return false;  // an incomplete library counts as missing and is freed at once
        }
    }
    m_library.Reset(library.Detach());
    m_bound = true;
    return true;
}

void CTouchPanelDriver::ReleaseTouchPanelDriver() {
    if (m_library) {
        m_library.Reset();
        m_bound = false;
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

bool ResumeNeedsNoPassword() {
    GLOBAL_POWER_POLICY global = {};
    POWER_POLICY active = {};
    if (GetCurrentPowerPolicies(&global, &active)) {
        return !(global.user.GlobalFlags & EnablePasswordLogon);
    }
    return true;  // no policy to read: no password prompt
}

}  // namespace agent
