#include "AdvancedDialog.h"

#include "CommandLine.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

BOOL CAdvancedDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    wchar_t text[kUiTextChars];
    m_program.CopyText(textkey::kAdvancedDialogCaption, text, kUiTextChars);
    SetWindowTextW(dialog, text);
    SetItemTextFor(IDC_ASDLG_CMDLINE_LABEL, textkey::kAdvancedCmdLineLabel);
    SetItemTextFor(IDC_ASDLG_CURRENT_DIR_LABEL, textkey::kAdvancedCurrentDirLabel);
    SetItemTextFor(IDOK, textkey::kOk);
    SetItemTextFor(IDCANCEL, textkey::kCancel);
    // As long as the assignment dialog shows a stored record's command line: a longer limit than one
    // stored text, and the texts are copied whole both ways, so that opening this dialog and pressing OK
    // never cuts the arguments.
    SendDlgItemMessageW(dialog, IDC_ASDLG_CMDLINE, EM_LIMITTEXT, kCommandLineChars - 1, 0);
    SendDlgItemMessageW(dialog, IDC_ASDLG_CURRENT_DIR, EM_LIMITTEXT, kTextChars - 1, 0);
    SetDlgItemTextW(dialog, IDC_ASDLG_CMDLINE, m_commandLine.c_str());

    // The button's working folder, else the one this program runs in.
    wchar_t folder[kTextChars] = L"";
    if (!m_currentDir.empty()) {
        lstrcpynW(folder, m_currentDir.c_str(), kTextChars);
    } else {
        // A longer folder leaves the buffer as it was; it is shown empty rather than cut.
        const DWORD length = GetCurrentDirectoryW(kTextChars, folder);
        if (length == 0 || length >= static_cast<DWORD>(kTextChars)) {
            folder[0] = L'\0';
        }
    }
    SetDlgItemTextW(dialog, IDC_ASDLG_CURRENT_DIR, folder);
    SetFocus(GetItem(IDOK));
    return FALSE;
}

BOOL CAdvancedDialog::OnCommand(int id, int, HWND) {
    switch (id) {
    case IDOK: {
        m_commandLine = WindowText(GetItem(IDC_ASDLG_CMDLINE));
        End(IDOK);
        return TRUE;
    }
    case IDCANCEL:
        End(0);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace settings
