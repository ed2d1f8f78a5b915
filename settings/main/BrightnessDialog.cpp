#include "BrightnessDialog.h"

#include <commctrl.h>

#include "Messages.h"
#include "NumberText.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

bool ParseBrightnessStep(const std::wstring& text, DWORD& percent) {
    // More than two digits is more than kMaxBrightnessStep, however many there are.
    DWORD value = 0;
    if (!ParseDigits(text, 2, value) || !IsBrightnessStep(value)) {
        return false;
    }
    percent = value;
    return true;
}

namespace {

const ItemText kBrightnessTexts[] = {
    {IDC_BRIGHTNESS_EXPLANATION, textkey::kBrightnessExplanation},
    {IDC_BRIGHTNESS_SCREENS_LABEL, textkey::kBrightnessScreensLabel},
    {IDC_BRIGHTNESS_PANEL, textkey::kBrightnessPanel},
    {IDC_BRIGHTNESS_MONITORS, textkey::kBrightnessMonitors},
    {IDC_BRIGHTNESS_POINTER, textkey::kBrightnessPointer},
    {IDC_BRIGHTNESS_STEP_LABEL, textkey::kBrightnessStepLabel},
    {IDC_BRIGHTNESS_STEP_UNIT, textkey::kBrightnessPercent},
    {IDC_BRIGHTNESS_SHOW_LEVEL, textkey::kBrightnessShowLevel},
    {IDC_BRIGHTNESS_HINT, textkey::kBrightnessHint},
    {IDOK, textkey::kOk},
    {IDCANCEL, textkey::kCancel},
};

// The radio button of each choice, in the order of BrightnessScreens' numbers.
const int kScreenChoices[] = {IDC_BRIGHTNESS_PANEL, IDC_BRIGHTNESS_MONITORS, IDC_BRIGHTNESS_POINTER};
static_assert(sizeof kScreenChoices / sizeof kScreenChoices[0] == kMaxBrightnessScreens + 1,
              "one radio button per choice of screens");

}  // namespace

CBrightnessDialog::CBrightnessDialog(CSettingsProgram& program, const BrightnessSettings& brightness)
    : m_program(program), m_brightness(brightness) {
    // The template's up-down control: its class must be known before the dialog is made, also where
    // no other dialog of the program has registered the common controls yet.
    INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_UPDOWN_CLASS};
    InitCommonControlsEx(&classes);
}

BOOL CBrightnessDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    SetWindowTextW(dialog, m_program.Text(textkey::kBrightnessCaption).c_str());
    m_program.SetItemTexts(dialog, kBrightnessTexts);

    const DWORD screens = static_cast<DWORD>(m_brightness.screens);
    const int chosen = kScreenChoices[IsBrightnessScreens(screens) ? screens : 0];
    CheckRadioButton(dialog, kScreenChoices[0], kScreenChoices[kMaxBrightnessScreens], chosen);
    SendMessageW(GetItem(IDC_BRIGHTNESS_STEP_UPDOWN), UDM_SETRANGE32, kMinBrightnessStep, kMaxBrightnessStep);
    const DWORD step = IsBrightnessStep(m_brightness.stepPercent) ? m_brightness.stepPercent : kDefaultBrightnessStep;
    SendMessageW(GetItem(IDC_BRIGHTNESS_STEP_UPDOWN), UDM_SETPOS32, 0, static_cast<LPARAM>(step));
    SetDlgItemTextW(dialog, IDC_BRIGHTNESS_STEP, std::to_wstring(step).c_str());
    CheckDlgButton(dialog, IDC_BRIGHTNESS_SHOW_LEVEL, m_brightness.showLevel ? BST_CHECKED : BST_UNCHECKED);

    CenterWindowOver(GetParent(dialog), dialog, 1);
    // The focus on the chosen screens, as the dialog manager would give it to the radio group.
    SetFocus(GetItem(chosen));
    return FALSE;
}

void CBrightnessDialog::OnOk() {
    HWND dialog = GetWindow();
    BrightnessSettings chosen;
    for (DWORD screens = 0; screens <= kMaxBrightnessScreens; ++screens) {
        if (IsDlgButtonChecked(dialog, kScreenChoices[screens]) == BST_CHECKED) {
            chosen.screens = static_cast<BrightnessScreens>(screens);
        }
    }
    HWND field = GetItem(IDC_BRIGHTNESS_STEP);
    if (!ParseBrightnessStep(WindowText(field), chosen.stepPercent)) {
        // The range from the numbers themselves, after the language's sentence: no text of the file is
        // used as a format.
        const std::wstring message = m_program.Text(textkey::kBrightnessRange) + L"\r\n\r\n" +
                                     std::to_wstring(kMinBrightnessStep) + L" \u2013 " +
                                     std::to_wstring(kMaxBrightnessStep) + L" " +
                                     m_program.Text(textkey::kBrightnessPercent);
        ShowMessageText(m_program, dialog, message, MB_OK | MB_ICONINFORMATION);
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        return;
    }
    chosen.showLevel = IsDlgButtonChecked(dialog, IDC_BRIGHTNESS_SHOW_LEVEL) == BST_CHECKED;
    m_brightness = chosen;
    End(IDOK);
}

}  // namespace settings
