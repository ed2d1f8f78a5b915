#pragma once

#include <windows.h>

#include <string>

#include "Dialog.h"
#include "SettingsProgram.h"

namespace settings {

// The advanced settings dialog (template IDD_BTNXXDLG_AS), opened over the assignment dialog: its
// command line in a larger field, and the button's working folder. It is given both when it is made;
// OK keeps the edited command line (GetCommandLine) and ends with IDOK, for the assignment dialog to put
// into its field. The working folder is only shown.
class CAdvancedDialog : public CDialog {
public:
    // `currentDir` empty or null: the folder this program runs in is shown.
    CAdvancedDialog(CSettingsProgram& program, std::wstring commandLine, const wchar_t* currentDir)
        : m_program(program), m_commandLine(std::move(commandLine)), m_currentDir(currentDir ? currentDir : L"") {}

    // The command line as given, or as edited once OK ended the dialog.
    const std::wstring& GetCommandLine() const { return m_commandLine; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;

private:
    void SetItemTextFor(int id, const wchar_t* key) { m_program.SetItemText(GetWindow(), id, key); }

    CSettingsProgram& m_program;
    std::wstring m_commandLine;
    std::wstring m_currentDir;
};

}  // namespace settings
