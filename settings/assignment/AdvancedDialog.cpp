#include "AdvancedDialog.h"

#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>

#include "CcHandles.h"
#include "CommandLine.h"
#include "Messages.h"
#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

// The folder picker's button, under the folder's label and beside the field it fills.
const RunTimeControl kBrowseButton = {
    IDC_ADVANCED_BROWSE, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 12, 55, 58, 14, textkey::kAdvancedBrowse};

constexpr UINT_PTR kFolderFieldSubclass = 1;

// The folder's field is a multi-line edit of the template that takes Enter as a line break, which no
// folder holds: Enter there is the dialog's OK, as in a one-line field. Every other key stays the edit's.
LRESULT FolderFieldDialogCode(HWND field, WPARAM wParam, LPARAM lParam) {
    const LRESULT code = DefSubclassProc(field, WM_GETDLGCODE, wParam, lParam);
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key && key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
        return code & ~(DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
    }
    return code;
}

LRESULT CALLBACK FolderFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    switch (message) {
    case WM_GETDLGCODE:
        return FolderFieldDialogCode(field, wParam, lParam);
    case WM_NCDESTROY:
        RemoveWindowSubclass(field, FolderFieldProc, kFolderFieldSubclass);
        break;
    default:
        break;
    }
    return DefSubclassProc(field, message, wParam, lParam);
}

}  // namespace

bool CAdvancedDialog::IsUsableFolder(const std::wstring& folder) {
    if (folder.empty()) {
        return true;
    }
    // A relative folder would be taken relative to wherever the agent runs; a longer one cannot be stored.
    if (folder.size() >= static_cast<size_t>(kTextChars) || PathIsRelativeW(folder.c_str())) {
        return false;
    }
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

BOOL CAdvancedDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    SetWindowTextW(dialog, m_program.GetTexts().Text(textkey::kAdvancedDialogCaption).c_str());
    SetItemTextFor(IDC_ADVANCED_CMDLINE_LABEL, textkey::kAdvancedCmdLineLabel);
    SetItemTextFor(IDC_ADVANCED_CURRENT_DIR_LABEL, textkey::kAdvancedCurrentDirLabel);
    SetItemTextFor(IDOK, textkey::kOk);
    SetItemTextFor(IDCANCEL, textkey::kCancel);
    // As long as the assignment dialog shows a stored record's command line: a longer limit than one
    // stored text, and the texts are copied whole both ways, so that opening this dialog and pressing OK
    // never cuts the arguments.
    SendDlgItemMessageW(dialog, IDC_ADVANCED_CMDLINE, EM_LIMITTEXT, kCommandLineChars - 1, 0);
    SendDlgItemMessageW(dialog, IDC_ADVANCED_CURRENT_DIR, EM_LIMITTEXT, kTextChars - 1, 0);
    SetDlgItemTextW(dialog, IDC_ADVANCED_CMDLINE, m_commandLine.c_str());
    // The stored folder as it is; empty stays empty, so that OK keeps the language's default in force.
    SetDlgItemTextW(dialog, IDC_ADVANCED_CURRENT_DIR, m_currentDir.c_str());
    SetWindowSubclass(GetItem(IDC_ADVANCED_CURRENT_DIR), FolderFieldProc, kFolderFieldSubclass, 0);

    // The picker's button follows the folder's field in the tab order.
    HWND browse = CreateRunTimeControl(dialog, GetModule(), m_program, kBrowseButton, true);
    if (browse) {
        SetWindowPos(browse, GetItem(IDC_ADVANCED_CURRENT_DIR), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    SetFocus(GetItem(IDOK));
    return FALSE;
}

void CAdvancedDialog::OnDpiChangeSettled(UINT) { PlaceRunTimeControl(GetWindow(), kBrowseButton); }

BOOL CAdvancedDialog::OnCommand(int id, int code, HWND control) {
    if (id == IDC_ADVANCED_BROWSE) {
        if (code == BN_CLICKED) {
            OnBrowse();
        }
        return TRUE;
    }
    return CDialog::OnCommand(id, code, control);
}

void CAdvancedDialog::OnOk() {
    const std::wstring folder = WindowText(GetItem(IDC_ADVANCED_CURRENT_DIR));
    if (!IsUsableFolder(folder)) {
        ShowKeyMessage(m_program, GetWindow(), textkey::kMsgNoFolder, MB_OK | MB_ICONINFORMATION);
        HWND field = GetItem(IDC_ADVANCED_CURRENT_DIR);
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        return;
    }
    m_commandLine = WindowText(GetItem(IDC_ADVANCED_CMDLINE));
    m_currentDir = folder;
    End(IDOK);
}

void CAdvancedDialog::OnBrowse() {
    std::wstring folder = WindowText(GetItem(IDC_ADVANCED_CURRENT_DIR));
    bool failed = false;
    if (ChooseFolder(folder, failed)) {
        SetDlgItemTextW(GetWindow(), IDC_ADVANCED_CURRENT_DIR, folder.c_str());
    } else if (failed) {
        ShowKeyMessage(m_program, GetWindow(), textkey::kMsgFileDialogFailed, MB_OK | MB_ICONWARNING);
    }
}

bool CAdvancedDialog::ChooseFolder(std::wstring& folder, bool& failed) {
    failed = true;
    CcComInit com;
    CcComPtr<IFileOpenDialog> picker;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                picker.ReceiveVoid()))) {
        return false;
    }
    FILEOPENDIALOGOPTIONS options = 0;
    picker->GetOptions(&options);
    picker->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR |
                       FOS_DONTADDTORECENT);
    picker->SetTitle(m_program.GetTexts().Text(textkey::kAdvancedBrowseTitle).c_str());
    // It opens in the folder typed so far, when that is one; else where the picker last was.
    if (IsUsableFolder(folder) && !folder.empty()) {
        CcComPtr<IShellItem> start;
        if (SUCCEEDED(SHCreateItemFromParsingName(folder.c_str(), nullptr, IID_IShellItem, start.ReceiveVoid()))) {
            picker->SetFolder(start.Get());
        }
    }
    const HRESULT shown = picker->Show(GetWindow());
    if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        failed = false;
        return false;
    }
    CcComPtr<IShellItem> chosen;
    CcCoTaskMemory<wchar_t> path;
    if (FAILED(shown) || FAILED(picker->GetResult(chosen.Receive())) ||
        FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, path.Receive())) || !path) {
        return false;
    }
    failed = false;
    folder = path.Get();
    return true;
}

}  // namespace settings
