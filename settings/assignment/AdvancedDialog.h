#pragma once

#include <windows.h>

#include <string>

#include "Dialog.h"
#include "SettingsProgram.h"

namespace settings {

// The advanced settings dialog (template IDD_ADVANCED), opened over the assignment dialog: its
// command line in a larger field, and the button's working folder with a button that picks one. It is
// given both when it is made. OK takes a folder only when it is empty (the language's default then
// applies) or names an existing folder by its full path; it keeps both edited texts (GetCommandLine,
// GetCurrentDir) and ends with IDOK. Cancel keeps nothing.
class CAdvancedDialog : public CDialog {
public:
    CAdvancedDialog(CSettingsProgram& program, std::wstring commandLine, std::wstring currentDir)
        : m_program(program), m_commandLine(std::move(commandLine)), m_currentDir(std::move(currentDir)) {}

    // The command line and the working folder as given, or as edited once OK ended the dialog.
    const std::wstring& GetCommandLine() const { return m_commandLine; }
    const std::wstring& GetCurrentDir() const { return m_currentDir; }

    // Whether `folder` may be stored as a working folder: empty, or the full path of an existing folder
    // that fits a stored text.
    static bool IsUsableFolder(const std::wstring& folder);

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    void OnDpiChangeSettled(UINT dpi) override;

    // Shows the folder picker, starting in `folder` when it is one; true with the chosen folder in it.
    // False when the user cancelled, or with `failed` set when the picker could not be shown.
    virtual bool ChooseFolder(std::wstring& folder, bool& failed);

private:
    void OnBrowse();
    void OnOk() override;
    void SetItemTextFor(int id, const wchar_t* key) { m_program.SetItemText(GetWindow(), id, key); }

    CSettingsProgram& m_program;
    std::wstring m_commandLine;
    std::wstring m_currentDir;
};

}  // namespace settings
