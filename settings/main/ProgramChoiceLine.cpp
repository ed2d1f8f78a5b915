#include "ProgramChoiceLine.h"

#include <commctrl.h>
#include <shellapi.h>

#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

// In the tab order after the template's explanations, in this order.
const RunTimeControl kChoiceControls[] = {
    {IDC_PROGRAMS_LABEL, L"Static", SS_LEFT, 7, 60, 80, 8, textkey::kProgramsLabel},
    {IDC_PROGRAMS, WC_COMBOBOXEXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, 90, 58, 123, 150, nullptr},
    {IDC_ADD_PROGRAM, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 217, 57, 96, 14, textkey::kAddProgramButton},
    {IDC_REMOVE_PROGRAM, L"Button", BS_PUSHBUTTON | WS_TABSTOP, 317, 57, 67, 14, textkey::kRemoveProgramButton},
};

}  // namespace

void CProgramChoiceLine::Create(HWND dialog) {
    m_dialog = dialog;
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_USEREX_CLASSES};
    InitCommonControlsEx(&classes);
    CreateRunTimeControlsAfter(dialog, m_program.GetModule(), m_program, kChoiceControls,
                               GetDlgItem(dialog, IDC_STATIC_EXPLANATION3));
    // The drop-down shows the programs' icons from the shell's own list, which it borrows (never destroyed).
    SHFILEINFOW info = {};
    HIMAGELIST systemIcons = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
        L"file.exe", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    SendDlgItemMessageW(dialog, IDC_PROGRAMS, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(systemIcons));
    Fill(std::wstring());
    EnableWindow(GetDlgItem(dialog, IDC_PROGRAMS), m_working.ProgramsRead());
    EnableWindow(GetDlgItem(dialog, IDC_ADD_PROGRAM), m_working.ProgramsRead());
}

void CProgramChoiceLine::Place() { PlaceRunTimeControls(m_dialog, kChoiceControls); }

bool CProgramChoiceLine::OnCommand(int id, int code) {
    switch (id) {
    case IDC_PROGRAMS:
        if (code == CBN_SELCHANGE) {
            OnChosen();
        }
        return true;
    case IDC_ADD_PROGRAM:
        Add();
        return true;
    case IDC_REMOVE_PROGRAM:
        RemoveShown();
        return true;
    default:
        return false;
    }
}

int CProgramChoiceLine::ProgramIcon(const std::wstring& name) {
    std::wstring path = m_working.Programs().PathOf(name);
    if (path.empty()) {
        // A program stored earlier is known by its name only: the icon of its running copy, if any.
        if (!m_runningListed) {
            m_running = ListRunningProcesses();
            m_runningListed = true;
        }
        for (const RunningProcess& running : m_running) {
            if (CompareStringOrdinal(running.fileName.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL) {
                path = running.path;
                break;
            }
        }
    }
    SHFILEINFOW info = {};
    const bool found = !path.empty() && SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    if (!found) {
        SHGetFileInfoW(name.c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES);
    }
    return info.iIcon;
}

void CProgramChoiceLine::Fill(const std::wstring& select) {
    HWND choice = GetDlgItem(m_dialog, IDC_PROGRAMS);
    if (!choice) {
        OnChosen();
        return;
    }
    SendMessageW(choice, CB_RESETCONTENT, 0, 0);
    const std::wstring all = m_program.Text(textkey::kAllPrograms);
    std::vector<std::wstring> names = m_working.Programs().Names();
    names.insert(names.begin(), std::wstring());
    int selected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        COMBOBOXEXITEMW item = {};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = static_cast<INT_PTR>(i);
        item.pszText = const_cast<wchar_t*>(names[i].empty() ? all.c_str() : names[i].c_str());
        if (names[i].empty()) {
            item.mask &= ~(CBEIF_IMAGE | CBEIF_SELECTEDIMAGE);
            item.mask |= CBEIF_INDENT;
        } else {
            item.iImage = item.iSelectedImage = ProgramIcon(names[i]);
        }
        SendMessageW(choice, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (!select.empty() && CompareStringOrdinal(names[i].c_str(), -1, select.c_str(), -1, TRUE) == CSTR_EQUAL) {
            selected = static_cast<int>(i);
        }
    }
    SendMessageW(choice, CB_SETCURSEL, selected, 0);
    OnChosen();
}

void CProgramChoiceLine::OnChosen() {
    HWND choice = GetDlgItem(m_dialog, IDC_PROGRAMS);
    const int selected = choice ? static_cast<int>(SendMessageW(choice, CB_GETCURSEL, 0, 0)) : 0;
    const std::vector<std::wstring> names = m_working.Programs().Names();
    const std::wstring shown =
        selected > 0 && static_cast<size_t>(selected) <= names.size() ? names[selected - 1] : std::wstring();
    EnableWindow(GetDlgItem(m_dialog, IDC_REMOVE_PROGRAM), !shown.empty());
    m_rows.ShowProgram(shown, choice);
}

bool CProgramChoiceLine::Show(const std::wstring& name) {
    if (!name.empty() && !m_working.Programs().Has(name)) {
        return false;
    }
    Fill(name);
    return true;
}

bool CProgramChoiceLine::Add() {
    if (!m_working.ProgramsRead()) {
        return false;
    }
    std::wstring path;
    std::wstring name;
    if (m_addProgramDialog(path, name) != IDOK || name.empty()) {
        return false;
    }
    if (!m_working.Programs().Add(name, path)) {
        m_program.ShowMessage(m_dialog, textkey::kMsgProgramLimit, MB_ICONWARNING);
        return false;
    }
    return Show(name);
}

bool CProgramChoiceLine::RemoveShown() {
    const std::wstring shown = m_rows.ShownProgram();
    if (shown.empty()) {
        return false;
    }
    const std::wstring text = shown + L"\r\n\r\n" + m_program.Text(textkey::kMsgRemoveProgram);
    if (MessageBoxW(m_dialog, text.c_str(), m_program.Text(textkey::kMsgBoxTitle).c_str(),
                    MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
        return false;
    }
    m_working.Programs().Remove(shown);
    Fill(std::wstring());
    // The focus was on Remove, which greys now.
    SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(m_dialog, IDC_PROGRAMS)), TRUE);
    return true;
}

}  // namespace settings
