#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "SettingsProgram.h"

namespace settings {

// What the system's file dialog is given: over `owner`, one filter named by the text of `filterKey` for
// `pattern` ("*.reg"), the title of `titleKey`, and `path` (MAX_PATH characters) for the file chosen. The caller adds its flags (and a default extension) to Get().
class CFileChoice {
public:
    CFileChoice(CSettingsProgram& program, HWND owner, const wchar_t* filterKey, const wchar_t* pattern,
                const wchar_t* titleKey, wchar_t* path);
    CFileChoice(const CFileChoice&) = delete;
    CFileChoice& operator=(const CFileChoice&) = delete;
    OPENFILENAMEW& Get() { return m_choice; }

private:
    // The filter's name, its pattern, each ended by a zero, then one more.
    std::wstring m_filter;
    std::wstring m_title;
    OPENFILENAMEW m_choice = {};
};

// Shows the system's file dialog for saving (`save`) or opening: true when a file was chosen; otherwise
// `error` holds the common dialogs' extended error, 0 when the user cancelled.
bool RunCommonFileDialog(OPENFILENAMEW& choice, bool save, DWORD& error);

}  // namespace settings
