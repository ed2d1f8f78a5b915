#include "MainDialog.h"

#include <cwchar>

#include "ButtonDialog.h"
#include "DevicePicture.h"
#include "StartMenu.h"
#include "TextKeys.h"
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

}  // namespace

CMainDialog::~CMainDialog() { DestroyIcons(); }

BOOL CMainDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    m_program.GetStore().LoadButtonConfigs(m_program.Records);

    // The window icons, at the small and the large size.
    HINSTANCE module = m_program.GetModule();
    m_smallIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_SUITE_ICON), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                                LR_DEFAULTCOLOR));
    if (m_smallIcon) {
        SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_smallIcon));
    }
    m_largeIcon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_SUITE_ICON), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                                LR_DEFAULTCOLOR));
    if (m_largeIcon) {
        SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_largeIcon));
    }

    SetUpDevicePicture(module, dialog, IDC_DEVICE_PICTURE, IDB_DEVICE_PICTURE);

    wchar_t text[kUiTextChars];
    m_program.CopyText(textkey::kMainDialogCaption, text, kUiTextChars);
    SetWindowTextW(dialog, text);
    m_program.SetItemTexts(dialog, kTextItems);
    for (int index = 0; index < kButtonCount; ++index) {
        m_program.CopyText(kButtonCaptionKeys[index], text, kUiTextChars);
        SetDlgItemTextW(dialog, kButtonRows[index].ButtonId, text);
        SetDlgItemTextW(dialog, kButtonRows[index].CheckId, text);
    }

    for (int index = 0; index < kButtonCount; ++index) {
        RefreshButtonRow(index);
        ApplyButtonCheck(index);
    }

    // Only exactly 1 means the sound is on; anything else shows an empty box rather than a third state.
    int soundMode = 0;
    m_program.GetStore().ReadButtonDword(kSoundModeValue, soundMode);
    SendDlgItemMessageW(dialog, IDC_CHECK_SOUND_MODE_SET, BM_SETCHECK, soundMode == 1 ? BST_CHECKED : BST_UNCHECKED, 0);

    // The dialog shows once the whole Start Menu is in the catalogue.
    m_program.GetCatalogue().ScanStartMenuPrograms();

    // The main dialog has no owner: nothing to centre over, and DS_CENTER has already placed it.
    CenterWindowOver(GetParent(dialog), dialog, 1);
    return TRUE;
}

void CMainDialog::RefreshButtonRow(int index) {
    if (index < 0 || index >= kButtonCount) {
        return;
    }
    ButtonConfig& record = m_program.Records[index];
    const ButtonRow& row = kButtonRows[index];
    if (record.Program[0] == L'\0') {
        m_program.GetStore().LoadButtonDefaults(m_program.Records, index + 1);
    }
    HWND dialog = GetWindow();
    CheckDlgButton(dialog, row.CheckId, record.EnableButton == 1 ? BST_CHECKED : BST_UNCHECKED);
    SetItemTextFor(row.ActionLabelId, record.EnableAction != 0 ? textkey::kActionKeyboardEvent
                                                                : textkey::kActionApplication);
    SetDlgItemTextW(dialog, row.ExplanationLabelId, record.Explanation);
}

void CMainDialog::ApplyButtonCheck(int index) {
    if (index < 0 || index >= kButtonCount) {
        return;
    }
    const ButtonRow& row = kButtonRows[index];
    HWND dialog = GetWindow();
    const UINT state = IsDlgButtonChecked(dialog, row.CheckId);
    const BOOL enable = state == BST_CHECKED;
    EnableWindow(GetDlgItem(dialog, row.ActionLabelId), enable);
    EnableWindow(GetDlgItem(dialog, row.ExplanationLabelId), enable);
    EnableWindow(GetDlgItem(dialog, row.ButtonId), enable);
    m_program.Records[index].EnableButton = static_cast<int>(state);
}

INT_PTR CMainDialog::RunButtonDialog(int) {
    CButtonDialog dialog(m_program);
    return dialog.RunModal(m_program.GetModule(), IDD_BTNXXDLG, GetWindow());
}

void CMainDialog::OnButtonPressed(int index) {
    m_program.CurrentButton = index + 1;
    RunButtonDialog(index + 1);
    // Whatever the assignment dialog did, the row shows the working record.
    RefreshButtonRow(index);
    m_program.CurrentButton = 0;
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
    if (!m_program.GetStore().SaveButtonConfigs(m_program.Records, sound)) {
        // Closing now would lose the user's choices without a word: say so and stay open.
        m_program.GetTexts().SetSection(textkey::kDefaultSection);
        wchar_t message[kUiTextChars];
        wchar_t caption[kUiTextChars];
        m_program.CopyText(textkey::kMsgSaveFailed, message, kUiTextChars);
        m_program.CopyText(textkey::kMsgBoxTitle, caption, kUiTextChars);
        MessageBoxW(GetWindow(), message, caption, MB_OK | MB_ICONWARNING);
        return;
    }
    DestroyIcons();
    End(IDOK);
}

void CMainDialog::DestroyIcons() {
    if (m_smallIcon) {
        DestroyIcon(m_smallIcon);
        m_smallIcon = nullptr;
    }
    if (m_largeIcon) {
        DestroyIcon(m_largeIcon);
        m_largeIcon = nullptr;
    }
}

void CMainDialog::OnCancel() {
    DestroyIcons();
    End(0);
}

BOOL CMainDialog::OnCommand(int id, int, HWND) {
    for (int index = 0; index < kButtonCount; ++index) {
        if (id == kButtonRows[index].ButtonId) {
            OnButtonPressed(index);
            return TRUE;
        }
        if (id == kButtonRows[index].CheckId) {
            ApplyButtonCheck(index);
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
        return FALSE;
    }
}

void CMainDialog::OnDestroy() {
    m_program.GetCatalogue().ClearProgramCatalogue();
    RestoreDevicePicture(GetWindow(), IDC_DEVICE_PICTURE);
}

}  // namespace settings
