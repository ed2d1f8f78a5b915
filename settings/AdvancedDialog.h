#pragma once

#include <windows.h>

#include "Dialog.h"
#include "SettingsProgram.h"

namespace settings {

// The advanced settings dialog (template IDD_BTNXXDLG_AS), opened over the assignment dialog: its
// command line in a larger field, and the button's working folder. OK gives the edited command line
// back to the assignment dialog's field; the working folder is only shown.
class CAdvancedDialog : public CDialog {
public:
    explicit CAdvancedDialog(CSettingsProgram& program) : m_program(program) {}

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;

private:
    void SetItemTextFor(int id, const wchar_t* key) { m_program.SetItemText(GetWindow(), id, key); }
    HWND GetOwnerCommandLine() const;

    CSettingsProgram& m_program;
};

}  // namespace settings
