#include "FileDialog.h"

#include <cderr.h>


namespace settings {

CFileChoice::CFileChoice(CSettingsProgram& program, HWND owner, const wchar_t* filterKey, const wchar_t* pattern,
                         const wchar_t* titleKey, wchar_t* path)
    : m_title(program.GetTexts().Text(titleKey)) {
    // The filter's name and its pattern, each ended by a zero; c_str() adds the zero that ends the list.
    m_filter = program.GetTexts().Text(filterKey);
    m_filter.push_back(L'\0');
    m_filter += pattern ? pattern : L"";
    m_filter.push_back(L'\0');
    m_choice.lStructSize = sizeof m_choice;
    m_choice.hwndOwner = owner;
    m_choice.lpstrFilter = m_filter.c_str();
    m_choice.nFilterIndex = 1;
    m_choice.lpstrFile = path;
    m_choice.nMaxFile = MAX_PATH;
    m_choice.lpstrTitle = m_title.c_str();
}

bool RunCommonFileDialog(OPENFILENAMEW& choice, bool save, DWORD& error) {
    // The common dialogs' library is loaded only for this rare path, from the system folder: the program
    // imports nothing for it, and its start pays nothing. Once loaded it stays: the file dialog leaves
    // threads, hooks and window classes behind that would run into a freed library.
    static const HMODULE dialogs = LoadLibraryExW(L"comdlg32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    using FileDialog = BOOL(WINAPI*)(OPENFILENAMEW*);
    using DialogError = DWORD(WINAPI*)();
    const auto show = dialogs ? reinterpret_cast<FileDialog>(reinterpret_cast<void*>(
                                    GetProcAddress(dialogs, save ? "GetSaveFileNameW" : "GetOpenFileNameW")))
                              : nullptr;
    const auto extendedError = dialogs ? reinterpret_cast<DialogError>(reinterpret_cast<void*>(
                                             GetProcAddress(dialogs, "CommDlgExtendedError")))
                                       : nullptr;
    if (!show || !extendedError) {
        error = CDERR_INITIALIZATION;
        return false;
    }
    if (show(&choice)) {
        error = 0;
        return true;
    }
    error = extendedError();
    return false;
}

}  // namespace settings
