#include "MainDialog.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <tuple>
#include <utility>

#include "AddProgramDialog.h"
#include "AgentFacts.h"
#include "AssignmentDialog.h"
#include "CcHandles.h"
#include "DevicePicture.h"
#include "Dpi.h"
#include "FileDialog.h"
#include "KeyboardEvents.h"
#include "LogonStart.h"
#include "RunTimeControls.h"
#include "StartMenu.h"
#include "TextKeys.h"
#include "UnelevatedStart.h"
#include "resource.h"

namespace settings {

const ButtonRow kButtonRows[kButtonCount] = {
    {IDC_BUTTON1, IDC_CHECK1, IDC_ITEM1_ACTION, IDC_ITEM1_EXPLANATION},
    {IDC_BUTTON2, IDC_CHECK2, IDC_ITEM2_ACTION, IDC_ITEM2_EXPLANATION},
    {IDC_BUTTON3, IDC_CHECK3, IDC_ITEM3_ACTION, IDC_ITEM3_EXPLANATION},
    {IDC_BUTTON4, IDC_CHECK4, IDC_ITEM4_ACTION, IDC_ITEM4_EXPLANATION},
    {IDC_BUTTON5, IDC_CHECK5, IDC_ITEM5_ACTION, IDC_ITEM5_EXPLANATION},
};

namespace {

// Control ids whose texts are the texts of their keys, in the order the dialog sets them.
const ItemText kTextItems[] = {
    {IDC_STATIC_EXPLANATION1, textkey::kMainExplanation1},
    {IDC_STATIC_EXPLANATION2, textkey::kMainExplanation2},
    {IDC_STATIC_EXPLANATION3, textkey::kMainExplanation3},
    {IDC_SETTING_STATUS, textkey::kSettingStatus},
    {IDC_SETTING_EXPLANATION, textkey::kSettingExplanation},
    {IDC_CHECK_SOUND_MODE_SET, textkey::kSoundModeCheck},
    {IDC_DEFAULT, textkey::kRestoreDefaults},
    {IDOK, textkey::kOk},
    {IDCANCEL, textkey::kCancel},
};

const wchar_t* const kButtonCaptionKeys[kButtonCount] = {
    textkey::kButton1Caption, textkey::kButton2Caption, textkey::kButton3Caption,
    textkey::kButton4Caption, textkey::kButton5Caption,
};
// With the run-time controls, the push buttons beside the picture take texts of their own: the template gives a
// push button and its row's check box the same caption, and so the same mnemonic.
const wchar_t* const kAssignButtonKeys[kButtonCount] = {
    textkey::kAssignButton1, textkey::kAssignButton2, textkey::kAssignButton3,
    textkey::kAssignButton4, textkey::kAssignButton5,
};

// The run-time controls, in dialog units. The template's controls move to make room (TemplateShift): the
// choice of program takes a line above the picture, each row gets a second line for its own-setting check
// box, and the dialog grows by kStatusRowHeight for the status line below OK and Cancel, which takes two
// text lines (the longer translations wrap) beside the agent's start button. Export and Import sit between
// Default and OK.
constexpr int kProgramLineHeight = 16;   // the template's controls from the picture down move by this
constexpr int kRowSpread = 6;            // and each row k by k times this more
constexpr int kBelowRowsShift = 42;      // the controls below the rows by this
constexpr int kStatusRowHeight = 22;
constexpr int kFirstRowTop = 163 + kProgramLineHeight;
constexpr int kRowPitch = 18 + kRowSpread;
constexpr int kOwnTop = 11;  // an own-setting check box below its row's top
const RunTimeControl kAddedControls[] = {
    {IDC_PROGRAMS_LABEL, L"Static", SS_LEFT, 7, 60, 80, 8, textkey::kProgramsLabel},
    {IDC_PROGRAMS, WC_COMBOBOXEXW, CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, 90, 58, 123, 150, nullptr},
    {IDC_ADD_PROGRAM, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 217, 57, 96, 14, textkey::kAddProgramButton},
    {IDC_REMOVE_PROGRAM, L"Button", BS_PUSHBUTTON | WS_TABSTOP, 317, 57, 67, 14, textkey::kRemoveProgramButton},
    {IDC_OWN1, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 65, kFirstRowTop + kOwnTop, 316, 10, textkey::kOwnSetting},
    {IDC_OWN2, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 65, kFirstRowTop + kRowPitch + kOwnTop, 316, 10,
     textkey::kOwnSetting},
    {IDC_OWN3, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 65, kFirstRowTop + 2 * kRowPitch + kOwnTop, 316, 10,
     textkey::kOwnSetting},
    {IDC_OWN4, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 65, kFirstRowTop + 3 * kRowPitch + kOwnTop, 316, 10,
     textkey::kOwnSetting},
    {IDC_OWN5, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 65, kFirstRowTop + 4 * kRowPitch + kOwnTop, 316, 10,
     textkey::kOwnSetting},
    {IDC_EXPORT, L"Button", BS_PUSHBUTTON | WS_TABSTOP, 101, 274 + kBelowRowsShift, 80, 14, textkey::kExportButton},
    {IDC_IMPORT, L"Button", BS_PUSHBUTTON | WS_TABSTOP, 185, 274 + kBelowRowsShift, 80, 14, textkey::kImportButton},
    {IDC_AGENT_STATUS, L"Static", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 7, 296 + kBelowRowsShift, 280, 18, nullptr},
    {IDC_START_AGENT, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 292, 297 + kBelowRowsShift, 92, 14,
     textkey::kStartAgent},
    // In the same place: never offered together with the start.
    {IDC_RESTORE_LOGON_START, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 292, 297 + kBelowRowsShift, 92, 14,
     textkey::kRestoreLogonStart},
};
const int kOwnIds[kButtonCount] = {IDC_OWN1, IDC_OWN2, IDC_OWN3, IDC_OWN4, IDC_OWN5};

// How far down a template control moves with the run-time controls, in dialog units.
int TemplateShift(int id) {
    switch (id) {
    case IDC_STATIC_EXPLANATION1:
    case IDC_STATIC_EXPLANATION2:
    case IDC_STATIC_EXPLANATION3:
        return 0;
    case IDC_CHECK_SOUND_MODE_SET:
    case IDC_DEFAULT:
    case IDOK:
    case IDCANCEL:
        return kBelowRowsShift;
    default:
        break;
    }
    for (int index = 0; index < kButtonCount; ++index) {
        const ButtonRow& row = kButtonRows[index];
        if (id == row.CheckId || id == row.ActionLabelId || id == row.ExplanationLabelId) {
            return kProgramLineHeight + index * kRowSpread;
        }
    }
    return kProgramLineHeight;
}

}  // namespace

CMainDialog::CMainDialog(CSettingsProgram& program, const AgentFiles* agentFiles) : m_program(program) {
    if (agentFiles) {
        m_hasRunTimeControls = true;
        m_agentFiles = *agentFiles;
    }
}

CMainDialog::~CMainDialog() {
    m_agentWatch.Stop();
    DestroyIcons();
}

BOOL CMainDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    m_program.GetStore().LoadButtonConfigs(m_program.Records);
    m_programsRead = m_program.Programs.Load(m_program.GetStore(), m_program.GetProgramsKey());

    // The window icons, at the small and the large size.
    HINSTANCE module = m_program.GetModule();
    LoadWindowIcons(WindowDpi(dialog));

    SetUpDevicePicture(module, dialog, IDC_DEVICE_PICTURE, IDB_DEVICE_PICTURE, m_devicePicture, IDB_DEVICE_PICTURE_LARGE);

    wchar_t text[kUiTextChars];
    m_program.CopyText(textkey::kMainDialogCaption, text, kUiTextChars);
    SetWindowTextW(dialog, text);
    m_program.SetItemTexts(dialog, kTextItems);
    for (int index = 0; index < kButtonCount; ++index) {
        m_program.CopyText(kButtonCaptionKeys[index], text, kUiTextChars);
        SetDlgItemTextW(dialog, kButtonRows[index].ButtonId, text);
        SetDlgItemTextW(dialog, kButtonRows[index].CheckId, text);
        // A row's explanation is the user's own text: an "&" in it is shown, not taken as a mnemonic.
        HWND explanation = GetItem(kButtonRows[index].ExplanationLabelId);
        SetWindowLongPtrW(explanation, GWL_STYLE, GetWindowLongPtrW(explanation, GWL_STYLE) | SS_NOPREFIX);
    }

    for (int index = 0; index < kButtonCount; ++index) {
        RefreshButtonRow(index);
        ApplyButtonCheck(index);
    }

    // Only exactly 1 means the sound is on; anything else shows an empty box rather than a third state.
    int soundMode = 0;
    m_program.GetStore().ReadButtonDword(kSoundModeValue, soundMode);
    SendDlgItemMessageW(dialog, IDC_CHECK_SOUND_MODE_SET, BM_SETCHECK, soundMode == 1 ? BST_CHECKED : BST_UNCHECKED, 0);

    if (m_hasRunTimeControls) {
        CreateRunTimeControls();
    }

    // The dialog shows once the Start Menu is listed (a bounded listing; names and icons follow later).
    m_program.GetCatalogue().ScanStartMenuEntries();

    // The main dialog has no owner: nothing to centre over, and DS_CENTER has already placed it.
    CenterWindowOver(GetParent(dialog), dialog, 1);
    if (m_hasRunTimeControls) {
        // The focus starts on the buttons, as it did before the choice of program came above them (the
        // space bar opens button 1's assignment): the first control after that choice. Set as the dialog
        // manager sets the first focus, OK staying the default button (WM_NEXTDLGCTL would make a push
        // button the default, and Enter would then open its assignment rather than save).
        SetFocus(GetNextDlgTabItem(dialog, GetItem(IDC_REMOVE_PROGRAM), FALSE));
        return FALSE;
    }
    return TRUE;
}

void CMainDialog::LoadWindowIcons(UINT dpi) {
    HWND dialog = GetWindow();
    HINSTANCE module = m_program.GetModule();
    m_smallIcon.Reset(static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_SUITE_ICON), IMAGE_ICON,
                                                MetricForDpi(SM_CXSMICON, dpi),
                                                MetricForDpi(SM_CYSMICON, dpi), LR_DEFAULTCOLOR)));
    if (m_smallIcon) {
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon.Get()));
    }
    m_largeIcon.Reset(static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_SUITE_ICON), IMAGE_ICON,
                                                MetricForDpi(SM_CXICON, dpi),
                                                MetricForDpi(SM_CYICON, dpi), LR_DEFAULTCOLOR)));
    if (m_largeIcon) {
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_largeIcon.Get()));
    }
}

void CMainDialog::OnDpiChanged(UINT dpi, const RECT& suggested) {
    CDialog::OnDpiChanged(dpi, suggested);
    // What the system does not scale: the window icons here; the picture and the controls made at run
    // time once the system has scaled the rest (OnDpiChangeSettled).
    LoadWindowIcons(dpi);
}

void CMainDialog::OnDpiChangeSettled(UINT) {
    // The picture is made at its control's new size; the controls made at run time are placed again in
    // the dialog's units with the dialog's (new) font.
    SetUpDevicePicture(m_program.GetModule(), GetWindow(), IDC_DEVICE_PICTURE, IDB_DEVICE_PICTURE, m_devicePicture,
                       IDB_DEVICE_PICTURE_LARGE);
    if (m_hasRunTimeControls) {
        PlaceRunTimeControls();
    }
}

void CMainDialog::PlaceRunTimeControls() {
    for (const RunTimeControl& added : kAddedControls) {
        PlaceRunTimeControl(GetWindow(), added);
    }
}

void CMainDialog::RefreshButtonRow(int index) {
    if (index < 0 || index >= kButtonCount) {
        return;
    }
    ButtonConfig& record = m_program.Records[index];
    if (record.Program[0] == L'\0') {
        m_program.GetStore().LoadButtonDefaults(m_program.Records, index + 1);
    }
    if (m_shownProgram.empty()) {
        ShowRow(index, record, false);
        return;
    }
    const bool own = m_program.Programs.IsOwn(m_shownProgram, index + 1);
    CheckDlgButton(GetWindow(), kOwnIds[index], own ? BST_CHECKED : BST_UNCHECKED);
    ShowRow(index, own ? m_program.Programs.RecordOf(m_shownProgram, index + 1, record) : record, !own);
}

void CMainDialog::ShowRow(int index, const ButtonConfig& record, bool follows) {
    const ButtonRow& row = kButtonRows[index];
    HWND dialog = GetWindow();
    // In a program's key any number but 0 lets the button act (the agent reads it so); in the settings key
    // only 1 does.
    const bool enabled = follows || m_shownProgram.empty() ? record.EnableButton == 1 : record.EnableButton != 0;
    CheckDlgButton(dialog, row.CheckId, enabled ? BST_CHECKED : BST_UNCHECKED);
    SetItemTextFor(row.ActionLabelId, record.EnableAction != 0 ? textkey::kActionKeyboardEvent
                                                                : textkey::kActionApplication);
    // A keyboard event that sends a combination says which.
    std::wstring explanation =
        record.EnableAction != 0 ? KeyboardEventRowText(m_program, record) : std::wstring(record.Explanation);
    if (follows) {
        wchar_t asForAll[kUiTextChars];
        m_program.CopyText(textkey::kAsForAllPrograms, asForAll, kUiTextChars);
        explanation = std::wstring(asForAll) + L" " + explanation;
    }
    SetDlgItemTextW(dialog, row.ExplanationLabelId, explanation.c_str());
}

void CMainDialog::ApplyButtonCheck(int index) {
    if (index < 0 || index >= kButtonCount) {
        return;
    }
    const ButtonRow& row = kButtonRows[index];
    HWND dialog = GetWindow();
    const UINT state = IsDlgButtonChecked(dialog, row.CheckId);
    const bool follows = !m_shownProgram.empty() && !m_program.Programs.IsOwn(m_shownProgram, index + 1);
    const BOOL enable = state == BST_CHECKED && !follows;
    EnableWindow(GetDlgItem(dialog, row.CheckId), !follows);
    EnableWindow(GetDlgItem(dialog, row.ActionLabelId), enable);
    EnableWindow(GetDlgItem(dialog, row.ExplanationLabelId), enable);
    EnableWindow(GetDlgItem(dialog, row.ButtonId), enable);
    if (m_shownProgram.empty()) {
        m_program.Records[index].EnableButton = static_cast<int>(state);
    } else if (!follows) {
        ButtonConfig own = m_program.Programs.RecordOf(m_shownProgram, index + 1, m_program.Records[index]);
        // A button that acts keeps the number it had when that was not 0: the key says so either way.
        const int enable = state != BST_CHECKED ? 0 : own.EnableButton == 0 ? 1 : own.EnableButton;
        // Only a change of the box changes the copy: a row shown afresh (the program chosen, an assignment
        // cancelled) leaves the button's values as they were read, also those the dialog cannot show.
        if (enable != own.EnableButton) {
            own.EnableButton = enable;
            m_program.Programs.SetRecord(m_shownProgram, index + 1, &own);
        }
    }
}

INT_PTR CMainDialog::RunAssignmentDialog(int button) {
    if (button < 1 || button > kButtonCount) {
        return 0;
    }
    bool folderChanged = false;
    const INT_PTR result = RunAssignmentDialogOver(button, m_program.Records[button - 1], folderChanged);
    if (folderChanged) {
        m_changedDir[button - 1] = true;
    }
    return result;
}

INT_PTR CMainDialog::RunAssignmentDialogOver(int button, ButtonConfig& record, bool& folderChanged) {
    folderChanged = false;
    // The program's dialog (with the run-time controls) names its lists for the keyboard and screen readers.
    CAssignmentDialog dialog(m_program, button, record, m_hasRunTimeControls);
    const INT_PTR result = dialog.RunModal(m_program.GetModule(), IDD_ASSIGNMENT, GetWindow());
    // Only OK gives the edited record back; whatever else ended the dialog leaves the working record.
    if (result == IDOK) {
        folderChanged = wcscmp(record.CurrentDir, dialog.GetRecord().CurrentDir) != 0;
        record = dialog.GetRecord();
    }
    return result;
}

void CMainDialog::OnButtonPressed(int index) {
    m_program.CurrentButton = index + 1;
    if (m_shownProgram.empty()) {
        RunAssignmentDialog(index + 1);
    } else if (m_program.Programs.IsOwn(m_shownProgram, index + 1)) {
        // The program's own setting, edited as a copy; the view style is the same in every program.
        ButtonConfig& general = m_program.Records[index];
        ButtonConfig own = m_program.Programs.RecordOf(m_shownProgram, index + 1, general);
        bool folderChanged = false;
        if (RunAssignmentDialogOver(index + 1, own, folderChanged) == IDOK) {
            general.ViewStyle = own.ViewStyle;
            m_program.Programs.SetRecord(m_shownProgram, index + 1, &own);
        }
    }
    // Whatever the assignment dialog did, the row shows the working record.
    RefreshButtonRow(index);
    ApplyButtonCheck(index);
    m_program.CurrentButton = 0;
}

void CMainDialog::OnOwnChecked(int index) {
    if (m_shownProgram.empty()) {
        return;
    }
    if (IsDlgButtonChecked(GetWindow(), kOwnIds[index]) == BST_CHECKED) {
        // An own setting starts as the general one, to be changed from there.
        ButtonConfig own = m_program.Records[index];
        own.EnableButton = own.EnableButton == 1 ? 1 : 0;
        m_program.Programs.SetRecord(m_shownProgram, index + 1, &own);
    } else {
        m_program.Programs.SetRecord(m_shownProgram, index + 1, nullptr);
    }
    RefreshButtonRow(index);
    ApplyButtonCheck(index);
}

int CMainDialog::ProgramIcon(const std::wstring& name) {
    std::wstring path = m_program.Programs.PathOf(name);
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

void CMainDialog::FillProgramChoice(const std::wstring& select) {
    HWND choice = GetItem(IDC_PROGRAMS);
    if (!choice) {
        OnProgramChosen();
        return;
    }
    SendMessageW(choice, CB_RESETCONTENT, 0, 0);
    wchar_t all[kUiTextChars];
    m_program.CopyText(textkey::kAllPrograms, all, kUiTextChars);
    std::vector<std::wstring> names = m_program.Programs.Names();
    names.insert(names.begin(), std::wstring());
    int selected = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        COMBOBOXEXITEMW item = {};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = static_cast<INT_PTR>(i);
        item.pszText = names[i].empty() ? all : const_cast<wchar_t*>(names[i].c_str());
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
    OnProgramChosen();
}

void CMainDialog::OnProgramChosen() {
    HWND choice = GetItem(IDC_PROGRAMS);
    const int selected = choice ? static_cast<int>(SendMessageW(choice, CB_GETCURSEL, 0, 0)) : 0;
    const std::vector<std::wstring> names = m_program.Programs.Names();
    m_shownProgram = selected > 0 && static_cast<size_t>(selected) <= names.size() ? names[selected - 1] : std::wstring();
    EnableWindow(GetItem(IDC_REMOVE_PROGRAM), !m_shownProgram.empty());
    for (int index = 0; index < kButtonCount; ++index) {
        HWND own = GetItem(kOwnIds[index]);
        if (GetFocus() == own && m_shownProgram.empty()) {
            SendMessageW(GetWindow(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetItem(IDC_PROGRAMS)), TRUE);
        }
        ShowWindow(own, m_shownProgram.empty() ? SW_HIDE : SW_SHOWNA);
        RefreshButtonRow(index);
        ApplyButtonCheck(index);
    }
}

bool CMainDialog::ShowProgram(const std::wstring& name) {
    if (!m_hasRunTimeControls) {
        return false;
    }
    if (!name.empty() && !m_program.Programs.Has(name)) {
        return false;
    }
    FillProgramChoice(name);
    return true;
}

INT_PTR CMainDialog::RunAddProgramDialog(std::wstring& path, std::wstring& name) {
    CAddProgramDialog dialog(m_program);
    const INT_PTR result = dialog.RunModal(m_program.GetModule(), IDD_ADD_PROGRAM, GetWindow());
    if (result == IDOK) {
        path = dialog.GetChosenPath();
        name = dialog.GetChosenName();
    }
    return result;
}

bool CMainDialog::AddProgram() {
    if (!m_hasRunTimeControls || !m_programsRead) {
        return false;
    }
    std::wstring path;
    std::wstring name;
    if (RunAddProgramDialog(path, name) != IDOK || name.empty()) {
        return false;
    }
    if (!m_program.Programs.Add(name, path)) {
        ShowMessage(textkey::kMsgProgramLimit, MB_ICONWARNING);
        return false;
    }
    return ShowProgram(name);
}

bool CMainDialog::RemoveShownProgram() {
    if (m_shownProgram.empty()) {
        return false;
    }
    wchar_t message[kUiTextChars];
    wchar_t caption[kUiTextChars];
    m_program.CopyText(textkey::kMsgRemoveProgram, message, kUiTextChars);
    m_program.CopyText(textkey::kMsgBoxTitle, caption, kUiTextChars);
    const std::wstring text = m_shownProgram + L"\r\n\r\n" + message;
    if (MessageBoxW(GetWindow(), text.c_str(), caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
        return false;
    }
    m_program.Programs.Remove(m_shownProgram);
    FillProgramChoice(std::wstring());
    // The focus was on Remove, which greys now.
    SendMessageW(GetWindow(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetItem(IDC_PROGRAMS)), TRUE);
    return true;
}

void CMainDialog::OnRestoreDefaults() {
    CTextMgr& texts = m_program.GetTexts();
    texts.SetSection(textkey::kDefaultSection);
    wchar_t message[kUiTextChars];
    wchar_t caption[kUiTextChars];
    m_program.CopyText(textkey::kMsgLoadDefault, message, kUiTextChars);
    m_program.CopyText(textkey::kMsgBoxTitle, caption, kUiTextChars);
    if (MessageBoxW(GetWindow(), message, caption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return;
    }
    m_program.GetStore().LoadButtonDefaults(m_program.Records, CButtonStore::kAllButtons);
    for (int index = 0; index < kButtonCount; ++index) {
        RefreshButtonRow(index);
        ApplyButtonCheck(index);
    }
    // Restoring the defaults switches the sound on, whatever the default in the settings file says.
    SendDlgItemMessageW(GetWindow(), IDC_CHECK_SOUND_MODE_SET, BM_SETCHECK, BST_CHECKED, 0);
}

void CMainDialog::OnOk() {
    const int sound =
        SendDlgItemMessageW(GetWindow(), IDC_CHECK_SOUND_MODE_SET, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    // What SaveButtonConfigs writes, and the working folders set here (it keeps every stored one)...
    unsigned folderButtons = 0;
    for (int index = 0; index < kButtonCount; ++index) {
        folderButtons |= m_changedDir[index] ? 1u << index : 0u;
    }
    transfer::Snapshot general;
    transfer::FromSavedRecords(m_program.Records, sound, folderButtons, general);
    // ...and the programs' own settings, all in one write: all of it or none (a failure puts back what it
    // had written and removes the keys it made), so that "Cancel to close without saving" stays true.
    const transfer::Result result = m_program.Programs.Save(m_program.GetStore(), m_program.GetProgramsKey(), general);
    if (result != transfer::Result::Done) {
        // Closing now would lose the user's choices without a word: say so and stay open.
        if (result == transfer::Result::TooManyPrograms || result == transfer::Result::TooManyStoredPrograms) {
            ShowTransferProblem(result, transfer::Problem());
        } else {
            ShowMessage(textkey::kMsgSaveFailed, MB_ICONWARNING);
        }
        return;
    }
    End(IDOK);
}

void CMainDialog::DestroyIcons() {
    m_smallIcon.Reset();
    m_largeIcon.Reset();
}

void CMainDialog::OnCancel() {
    End(0);
}

BOOL CMainDialog::OnCommand(int id, int code, HWND) {
    for (int index = 0; index < kButtonCount; ++index) {
        if (id == kButtonRows[index].ButtonId) {
            OnButtonPressed(index);
            return TRUE;
        }
        if (id == kButtonRows[index].CheckId) {
            ApplyButtonCheck(index);
            return TRUE;
        }
        if (id == kOwnIds[index] && m_hasRunTimeControls) {
            OnOwnChecked(index);
            return TRUE;
        }
    }
    switch (id) {
    case IDC_DEFAULT:
        OnRestoreDefaults();
        return TRUE;
    case IDOK:
        OnOk();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        break;
    }
    if (!m_hasRunTimeControls) {
        return FALSE;
    }
    wchar_t path[MAX_PATH] = L"";
    switch (id) {
    case IDC_PROGRAMS:
        if (code == CBN_SELCHANGE) {
            OnProgramChosen();
        }
        return TRUE;
    case IDC_ADD_PROGRAM:
        AddProgram();
        return TRUE;
    case IDC_REMOVE_PROGRAM:
        RemoveShownProgram();
        return TRUE;
    case IDC_START_AGENT:
        StartAgent();
        return TRUE;
    case IDC_RESTORE_LOGON_START:
        RestoreLogonStart();
        return TRUE;
    case IDC_EXPORT:
        if (ChooseTransferFile(true, path)) {
            ExportSettingsTo(path);
        }
        return TRUE;
    case IDC_IMPORT:
        if (ChooseTransferFile(false, path)) {
            ImportSettingsFrom(path);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CMainDialog::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    if (!m_hasRunTimeControls) {
        return FALSE;
    }
    if (message == kAgentChangedMessage) {
        m_agentWatch.Taken();
        RefreshAgentStatus();
        return TRUE;
    }
    if (message == WM_TIMER && wParam == kAgentStartTimer) {
        OnAgentStartBound();
        return TRUE;
    }
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        // The user comes back: the driver library or the logon start may have changed meanwhile.
        RefreshAgentStatus();
    }
    return FALSE;
}

void CMainDialog::CreateRunTimeControls() {
    HWND dialog = GetWindow();
    if (!m_agentFiles.AgentProgram[0]) {
        MakeModulePath(m_agentFiles.AgentProgram, agentfacts::kAgentProgram);
    }
    if (!m_agentFiles.DriverLibrary[0]) {
        AgentDriverLibraryPath(m_program.GetTexts(), m_agentFiles.DriverLibrary);
    }
    if (!m_agentFiles.LogonRunKey[0]) {
        lstrcpynW(m_agentFiles.LogonRunKey, kRunKey, kTextChars);
    }
    // Room for the choice of program and the rows' second lines, and below OK and Cancel.
    RECT grow = {0, 0, 0, kBelowRowsShift + kStatusRowHeight};
    MapDialogRect(dialog, &grow);
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT shift = {0, 0, 0, TemplateShift(GetDlgCtrlID(child))};
        MapDialogRect(dialog, &shift);
        RECT place = {};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        SetWindowPos(child, nullptr, place.left, place.top + shift.bottom, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_USEREX_CLASSES};
    InitCommonControlsEx(&classes);

    for (int index = 0; index < kButtonCount; ++index) {
        SetItemTextFor(kButtonRows[index].ButtonId, kAssignButtonKeys[index]);
    }

    // The tab order: the explanations, the choice of program with its buttons, the picture's buttons, ...;
    // each row's check box, then its own-setting box; Default, Export, Import, OK, Cancel, ..., start.
    HWND afterDefault = GetItem(IDC_DEFAULT);
    HWND afterExplanation = GetItem(IDC_STATIC_EXPLANATION3);
    for (const RunTimeControl& added : kAddedControls) {
        HWND control = CreateRunTimeControl(dialog, m_program.GetModule(), m_program, added, true);
        if (!control) {
            continue;
        }
        HWND after = nullptr;
        if (added.id == IDC_EXPORT || added.id == IDC_IMPORT) {
            after = afterDefault;
            afterDefault = control;
        } else if (added.id == IDC_PROGRAMS_LABEL || added.id == IDC_PROGRAMS || added.id == IDC_ADD_PROGRAM ||
                   added.id == IDC_REMOVE_PROGRAM) {
            after = afterExplanation;
            afterExplanation = control;
        }
        for (int index = 0; index < kButtonCount; ++index) {
            if (added.id == kOwnIds[index]) {
                after = GetItem(kButtonRows[index].CheckId);
                ShowWindow(control, SW_HIDE);
            }
        }
        if (after) {
            SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    // The drop-down shows the programs' icons from the shell's own list, which it borrows.
    SHFILEINFOW info = {};
    m_systemIcons = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(
        L"file.exe", FILE_ATTRIBUTE_NORMAL, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES));
    SendDlgItemMessageW(dialog, IDC_PROGRAMS, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_systemIcons));
    FillProgramChoice(std::wstring());
    EnableWindow(GetItem(IDC_PROGRAMS), m_programsRead);
    EnableWindow(GetItem(IDC_ADD_PROGRAM), m_programsRead);
    // First the watch, then the first look: an agent starting in between is not missed.
    m_agentWatch.Start(dialog, kAgentChangedMessage);
    RefreshAgentStatus();
}

void CMainDialog::RefreshAgentStatus() {
    if (!m_hasRunTimeControls) {
        return;
    }
    const bool runs = m_agentWatch.Follow(FindAgentWindow());
    if (runs || !m_agentWatch.StartedProcessRuns()) {
        m_agentStarting = false;
    }
    if (runs) {
        m_shellStartPending = false;
        m_agentDidNotStart = false;
    }
    // The Run value is read only while the agent runs: until then the state does not depend on it.
    const bool logonStart = runs && IsLogonStartInPlace(m_agentFiles.LogonRunKey, m_agentFiles.AgentProgram);
    m_agentState = AgentStateFor(runs, logonStart, m_agentFiles.DriverLibrary);
    const wchar_t* key = textkey::kAgentNoLibrary;
    switch (m_agentState) {
    case AgentState::Running:
        key = textkey::kAgentRunning;
        break;
    case AgentState::NotRunning:
        key = m_agentDidNotStart ? textkey::kAgentDidNotStart : textkey::kAgentNotRunning;
        break;
    case AgentState::NoLogonStart:
        key = textkey::kAgentNoLogonStart;
        break;
    case AgentState::LibraryMissing:
        break;
    }
    SetItemTextFor(IDC_AGENT_STATUS, key);
    HWND start = GetItem(IDC_START_AGENT);
    const bool startOffered = m_agentState == AgentState::NotRunning;
    EnableWindow(start, startOffered && !m_agentStarting);
    ShowWindow(start, startOffered ? SW_SHOWNA : SW_HIDE);
    // The focus leaves a button that goes, for the dialog's next control rather than nowhere.
    HWND restore = GetItem(IDC_RESTORE_LOGON_START);
    const bool restoreOffered = m_agentState == AgentState::NoLogonStart;
    if (!restoreOffered && GetFocus() == restore) {
        SendMessageW(GetWindow(), WM_NEXTDLGCTL, 0, FALSE);
    }
    ShowWindow(restore, restoreOffered ? SW_SHOWNA : SW_HIDE);
}

bool CMainDialog::RestoreLogonStart() {
    if (!m_hasRunTimeControls) {
        return false;
    }
    const bool written = WriteLogonStart(m_agentFiles.LogonRunKey, m_agentFiles.AgentProgram);
    if (!written) {
        ShowMessage(textkey::kMsgLogonStartFailed, MB_ICONWARNING);
    }
    RefreshAgentStatus();
    return written;
}

bool CMainDialog::StartAgent() {
    if (!m_hasRunTimeControls) {
        return false;
    }
    // By its full path, from its own folder: never a program of that name found elsewhere.
    std::wstring folder = m_agentFiles.AgentProgram;
    const size_t slash = folder.find_last_of(L'\\');
    folder.resize(slash == std::wstring::npos ? 0 : slash);
    if (RunsElevated()) {
        // An agent with this program's administrator rights would start, at every press, whatever the
        // user-writable settings name: the desktop shell starts it with the user's own rights, or it is
        // not started at all.
        if (!m_agentFiles.AgentProgram[0] ||
            !StartThroughShell(m_agentFiles.AgentProgram, folder.empty() ? nullptr : folder.c_str())) {
            ShowMessage(textkey::kMsgAgentStartElevated, MB_ICONWARNING);
            return false;
        }
        // No process handle comes back: the watch's hook sees the agent's window appear, and a timer
        // bounds the wait for it (a shell that took the start and lost it, an agent that ended at once).
        // The button stays offered meanwhile; a second agent started by a second click ends at once on
        // its mutex, and the click starts the bound afresh.
        m_agentDidNotStart = false;
        m_shellStartPending = true;
        SetTimer(GetWindow(), kAgentStartTimer, AgentStartBound(), nullptr);
        RefreshAgentStatus();
        return true;
    }
    m_agentDidNotStart = false;
    std::wstring commandLine = L"\"" + std::wstring(m_agentFiles.AgentProgram) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    CcProcessInformation process;
    if (!m_agentFiles.AgentProgram[0] ||
        !CreateProcessW(m_agentFiles.AgentProgram, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, process.Receive())) {
        ShowMessage(textkey::kMsgAgentStartFailed, MB_ICONWARNING);
        return false;
    }
    // Its window announces it (the watch's hook); its end, also at once, is seen through its process.
    m_agentWatch.FollowStartedProcess(process.Process());
    m_agentStarting = true;
    RefreshAgentStatus();
    return true;
}

bool CMainDialog::RunsElevated() { return elevation::ProcessRunsElevated(); }

UINT CMainDialog::AgentStartBound() { return kAgentStartBound; }

void CMainDialog::OnAgentStartBound() {
    KillTimer(GetWindow(), kAgentStartTimer);
    if (!m_shellStartPending) {
        return;
    }
    m_shellStartPending = false;
    // Looked at afresh, which takes the report back when an agent runs after all (its window may have
    // appeared without its event having been taken yet).
    m_agentDidNotStart = true;
    RefreshAgentStatus();
}

bool CMainDialog::StartThroughShell(const wchar_t* program, const wchar_t* folder) {
    return elevation::StartThroughDesktopShell(program, folder);
}

void CMainDialog::ShowMessage(const wchar_t* key, UINT icon) { m_program.ShowMessage(GetWindow(), key, icon); }

void CMainDialog::ShowTransferProblem(transfer::Result result, const transfer::Problem& problem) {
    const wchar_t* key = transfer::MessageKey(result);
    if (!key) {
        return;
    }
    wchar_t text[kUiTextChars];
    m_program.CopyText(key, text, kUiTextChars);
    std::wstring message = text;
    if (!problem.value.empty()) {
        // The value's name as the file wrote it, copied as it stands.
        message += L"\r\n\r\n";
        message += problem.value.substr(0, 260);
    }
    wchar_t caption[kUiTextChars];
    m_program.CopyText(textkey::kMsgBoxTitle, caption, kUiTextChars);
    MessageBoxW(GetWindow(), message.c_str(), caption, MB_OK | MB_ICONWARNING);
}

bool ImportChangesStart(const ButtonConfig& before, const ButtonConfig& after) {
    // As the agent acts on them: enabled by any number but 0, a program start by EnableAction 0.
    const auto startOf = [](const ButtonConfig& record) {
        return std::make_tuple(record.EnableButton != 0, record.EnableAction == 0, std::wstring(record.Program),
                               std::wstring(record.CmdLine), std::wstring(record.CurrentDir));
    };
    const bool starts = after.EnableButton != 0 && after.EnableAction == 0 && after.Program[0] != L'\0';
    return starts && startOf(before) != startOf(after);
}

transfer::Result CMainDialog::ExportSettingsTo(const wchar_t* path) {
    const int sound =
        SendDlgItemMessageW(GetWindow(), IDC_CHECK_SOUND_MODE_SET, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    transfer::Snapshot snapshot;
    transfer::FromRecords(m_program.Records, sound, snapshot);
    // The programs' own settings as the working copies hold them: what OK would leave in the registry;
    // when they could not all be read, no file rather than one without them.
    transfer::Result result = m_program.Programs.LoadResult();
    if (result == transfer::Result::Done) {
        snapshot.programs = m_program.Programs.Shown();
        result = transfer::WriteScript(path, snapshot);
    }
    if (result != transfer::Result::Done) {
        ShowTransferProblem(result, transfer::Problem());
    }
    return result;
}

namespace {

// One line of the import's question: "[program ]n: "program" command line[ (folder label "folder")]", every
// hidden character shown as U+FFFD. A description in the file may say anything; this is what would run.
std::wstring StartLine(const std::wstring& programName, int button, const ButtonConfig& record,
                       const std::wstring& folderLabel) {
    std::wstring line;
    if (!programName.empty()) {
        line = transfer::ShownPlainly(programName) + L" ";
    }
    line += std::to_wstring(button) + L": \"" + transfer::ShownPlainly(record.Program) + L"\"";
    if (record.CmdLine[0]) {
        line += L" " + transfer::ShownPlainly(record.CmdLine);
    }
    if (record.CurrentDir[0]) {
        line += L" (" + folderLabel + L" \"" + transfer::ShownPlainly(record.CurrentDir) + L"\")";
    }
    return line;
}

// The lines of the buttons whose start the import changes: `before` and `beforePrograms` are the working
// copies as they stand, `after` and `afterPrograms` what OK would save once the file is taken. A settings
// key's button is listed when its start differs (ImportChangesStart); a program's button when it has its
// own setting after the import and that starts a program other than its own setting did before. A
// button that followed the general setting had no start of its own: made its own with a start, it is
// listed even when that start is the general one's (a later change of the general one no longer
// reaches it). Empty when the import changes no start.
std::wstring ImportedStarts(const ButtonConfig (&before)[kButtonCount], const ButtonConfig (&after)[kButtonCount],
                            const CProgramCopies& beforePrograms, const CProgramCopies& afterPrograms,
                            const std::wstring& folderLabel) {
    std::vector<std::wstring> lines;
    for (int button = 1; button <= kButtonCount; ++button) {
        if (ImportChangesStart(before[button - 1], after[button - 1])) {
            lines.push_back(StartLine(std::wstring(), button, after[button - 1], folderLabel));
        }
    }
    // A button that follows the general setting starts nothing of its own.
    const ButtonConfig none = {};
    for (const std::wstring& name : afterPrograms.Names()) {
        for (int button = 1; button <= kButtonCount; ++button) {
            if (!afterPrograms.IsOwn(name, button)) {
                continue;  // follows the general setting, whose line is above when it changes
            }
            const ButtonConfig merged = afterPrograms.RecordOf(name, button, after[button - 1]);
            const ButtonConfig stored = beforePrograms.IsOwn(name, button)
                                            ? beforePrograms.RecordOf(name, button, before[button - 1])
                                            : none;
            if (ImportChangesStart(stored, merged)) {
                lines.push_back(StartLine(name, button, merged, folderLabel));
            }
        }
    }
    std::wstring text;
    for (const std::wstring& line : lines) {
        text += (text.empty() ? L"" : L"\r\n") + line;
    }
    return text;
}

}  // namespace

bool CMainDialog::ImportSettingsFrom(const wchar_t* path) {
    transfer::Snapshot snapshot;
    transfer::Problem problem;
    const transfer::Result result = transfer::ReadScript(path, snapshot, &problem);
    if (result != transfer::Result::Done) {
        ShowTransferProblem(result, problem);
        return false;
    }
    HWND dialog = GetWindow();
    int sound = SendDlgItemMessageW(dialog, IDC_CHECK_SOUND_MODE_SET, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    // What OK would save once the file is taken, compared with what it would save now.
    ButtonConfig imported[kButtonCount];
    memcpy(imported, m_program.Records, sizeof imported);
    transfer::ToRecords(snapshot, imported, sound);
    CProgramCopies programs = m_program.Programs;
    programs.Merge(snapshot.programs);
    wchar_t folderLabel[kUiTextChars];
    m_program.CopyText(textkey::kImportStartsFolder, folderLabel, kUiTextChars);
    const std::wstring starts = ImportedStarts(m_program.Records, imported, m_program.Programs, programs, folderLabel);
    if (!starts.empty()) {
        wchar_t heading[kUiTextChars];
        wchar_t question[kUiTextChars];
        wchar_t caption[kUiTextChars];
        m_program.CopyText(textkey::kMsgImportStarts, heading, kUiTextChars);
        m_program.CopyText(textkey::kMsgImportStartsQuestion, question, kUiTextChars);
        m_program.CopyText(textkey::kMsgBoxTitle, caption, kUiTextChars);
        const std::wstring message = std::wstring(heading) + L"\r\n\r\n" + starts + L"\r\n\r\n" + question;
        if (MessageBoxW(dialog, message.c_str(), caption, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK) {
            return false;
        }
    }
    memcpy(m_program.Records, imported, sizeof imported);
    m_program.Programs = std::move(programs);
    SendDlgItemMessageW(dialog, IDC_CHECK_SOUND_MODE_SET, BM_SETCHECK, sound == 1 ? BST_CHECKED : BST_UNCHECKED, 0);
    for (int index = 0; index < kButtonCount; ++index) {
        if (snapshot.present[transfer::ValueIndex(index + 1, ButtonValue::CurrentDir)]) {
            m_changedDir[index] = true;
        }
    }
    // The rows show the shown program's buttons as the file left them; programs it brought are offered.
    FillProgramChoice(m_shownProgram);
    return true;
}

bool CMainDialog::ChooseTransferFile(bool save, wchar_t (&path)[MAX_PATH]) {
    if (save && !path[0]) {
        lstrcpynW(path, L"ButtonSettings.reg", MAX_PATH);
    }
    CFileChoice file(m_program, GetWindow(), textkey::kTransferFilter, L"*.reg",
                     save ? textkey::kExportTitle : textkey::kImportTitle, path);
    OPENFILENAMEW& choice = file.Get();
    choice.lpstrDefExt = L"reg";
    // A shortcut chosen for an import is taken as the file it is (and refused), never followed.
    choice.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_DONTADDTORECENT |
                   (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST | OFN_NODEREFERENCELINKS);
    DWORD error = 0;
    if (RunFileDialog(choice, save, error)) {
        return true;
    }
    // A dialog that could not be shown, or that failed, is not the user's Cancel: say so.
    if (error != 0) {
        ShowMessage(textkey::kMsgFileDialogFailed, MB_ICONWARNING);
    }
    return false;
}

bool CMainDialog::RunFileDialog(OPENFILENAMEW& choice, bool save, DWORD& error) {
    return RunCommonFileDialog(choice, save, error);
}

void CMainDialog::OnDestroy() {
    KillTimer(GetWindow(), kAgentStartTimer);
    m_agentWatch.Stop();
    m_program.GetCatalogue().ClearCatalogue();
    DestroyIcons();
    RestoreDevicePicture(m_devicePicture);
}

}  // namespace settings
