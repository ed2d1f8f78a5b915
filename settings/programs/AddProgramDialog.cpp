#include "AddProgramDialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include "FileDialog.h"
#include "Messages.h"
#include "ProgramSettings.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

const ItemText kTextItems[] = {
    {IDC_ADD_PROGRAM_LIST_LABEL, textkey::kAddProgramListLabel},
    {IDC_ADD_PROGRAM_BROWSE, textkey::kAddProgramBrowse},
    {IDOK, textkey::kOk},
    {IDCANCEL, textkey::kCancel},
};

}  // namespace

std::vector<RunningProcess> CAddProgramDialog::ListProcesses() { return ListRunningProcesses(); }

bool CAddProgramDialog::RunFileDialog(OPENFILENAMEW& choice, DWORD& error) {
    return RunCommonFileDialog(choice, false, error);
}

BOOL CAddProgramDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    SetWindowTextW(dialog, m_program.GetTexts().Text(textkey::kAddProgramCaption).c_str());
    m_program.SetItemTexts(dialog, kTextItems);

    HWND list = GetItem(IDC_ADD_PROGRAM_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    // The system's small icons: the list shares the shell's image list and never destroys it.
    SHFILEINFOW info = {};
    const auto icons = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(L"file.exe", FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    if (icons) {
        ListView_SetImageList(list, icons, LVSIL_SMALL);
    }
    RECT client = {};
    GetClientRect(list, &client);
    const int nameWidth = (client.right - client.left) * 2 / 5;
    const struct {
        const wchar_t* key;
        int width;
    } columns[] = {
        {textkey::kAddProgramNameColumn, nameWidth},
        {textkey::kAddProgramTitleColumn, client.right - client.left - nameWidth - GetSystemMetrics(SM_CXVSCROLL)},
    };
    for (int i = 0; i < 2; ++i) {
        std::wstring text = m_program.GetTexts().Text(columns[i].key);
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = &text[0];
        column.cx = columns[i].width;
        ListView_InsertColumn(list, i, &column);
    }

    m_offered = ListProcesses();
    for (size_t i = 0; i < m_offered.size(); ++i) {
        const RunningProcess& offered = m_offered[i];
        SHFILEINFOW icon = {};
        SHGetFileInfoW(offered.path.c_str(), 0, &icon, sizeof icon, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<wchar_t*>(offered.fileName.c_str());
        item.iImage = icon.iIcon;
        item.lParam = static_cast<LPARAM>(i);
        const int at = ListView_InsertItem(list, &item);
        ListView_SetItemText(list, at, 1, const_cast<wchar_t*>(offered.title.c_str()));
    }
    if (!m_offered.empty()) {
        ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    UpdateOk();
    CenterWindowOver(GetParent(dialog), dialog, 1);
    return TRUE;
}

void CAddProgramDialog::UpdateOk() {
    EnableWindow(GetItem(IDOK), ListView_GetNextItem(GetItem(IDC_ADD_PROGRAM_LIST), -1, LVNI_SELECTED) >= 0);
}

BOOL CAddProgramDialog::OnNotify(int id, NMHDR* header) {
    if (id != IDC_ADD_PROGRAM_LIST) {
        return FALSE;
    }
    if (header->code == LVN_ITEMCHANGED) {
        UpdateOk();
        return TRUE;
    }
    if (header->code == NM_DBLCLK || header->code == LVN_ITEMACTIVATE) {
        OnOk();
        return TRUE;
    }
    return FALSE;
}

BOOL CAddProgramDialog::OnCommand(int id, int code, HWND control) {
    if (id == IDC_ADD_PROGRAM_BROWSE) {
        OnBrowse();
        return TRUE;
    }
    return CDialog::OnCommand(id, code, control);
}

bool CAddProgramDialog::Choose(const std::wstring& path) {
    const std::wstring name = FileNameOfPath(path.c_str());
    if (!IsProgramKeyName(name.c_str())) {
        return false;
    }
    m_chosenPath = path;
    m_chosenName = name;
    End(IDOK);
    return true;
}

void CAddProgramDialog::OnOk() {
    const int selected = ListView_GetNextItem(GetItem(IDC_ADD_PROGRAM_LIST), -1, LVNI_SELECTED);
    LVITEMW item = {};
    item.mask = LVIF_PARAM;
    item.iItem = selected;
    if (selected < 0 || !ListView_GetItem(GetItem(IDC_ADD_PROGRAM_LIST), &item) || item.lParam < 0 ||
        static_cast<size_t>(item.lParam) >= m_offered.size()) {
        return;
    }
    Choose(m_offered[static_cast<size_t>(item.lParam)].path);
}

void CAddProgramDialog::OnBrowse() {
    wchar_t path[MAX_PATH] = L"";
    CFileChoice file(m_program, GetWindow(), textkey::kAddProgramFilter, L"*.exe", textkey::kAddProgramBrowseTitle, path);
    OPENFILENAMEW& choice = file.Get();
    // A shortcut is taken as the file it is: its own name names no program.
    choice.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY |
                   OFN_DONTADDTORECENT | OFN_NODEREFERENCELINKS;
    DWORD error = 0;
    if (!RunFileDialog(choice, error)) {
        if (error != 0) {
            ShowKeyMessage(m_program, GetWindow(), textkey::kMsgFileDialogFailed, MB_OK | MB_ICONWARNING);
        }
        return;
    }
    Choose(path);
}

}  // namespace settings
