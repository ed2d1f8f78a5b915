#include "ButtonRows.h"

#include <algorithm>

#include "ButtonRules.h"
#include "CcString.h"
#include "Dialog.h"
#include "Dpi.h"
#include "KeyboardEvents.h"
#include "MainLayout.h"
#include "RunTimeControls.h"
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

using namespace mainlayout;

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
const wchar_t* const kAssignButtonKeys[kButtonCount] = {
    textkey::kAssignButton1, textkey::kAssignButton2, textkey::kAssignButton3,
    textkey::kAssignButton4, textkey::kAssignButton5,
};

constexpr RunTimeControl OwnBox(int id, int index) {
    // The text, the same in every row, is set once looked up.
    return {id, L"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 65, kFirstRowTop + index * kRowPitch + kOwnTop, 316, 10,
            nullptr};
}
const RunTimeControl kOwnBoxes[kButtonCount] = {
    OwnBox(IDC_OWN1, 0), OwnBox(IDC_OWN2, 1), OwnBox(IDC_OWN3, 2), OwnBox(IDC_OWN4, 3), OwnBox(IDC_OWN5, 4),
};

// The other gestures on a row's second line, in the explanation's column (further right when the
// own-setting box needs the room). The names are the user's: an "&" is shown, and a long one is cut with
// "..." as the explanation above it is.
constexpr int kGestureLineLeft = 147;
constexpr int kGestureLineRight = 381;
constexpr RunTimeControl GestureLine(int id, int index) {
    return {id, L"Static", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, kGestureLineLeft,
            kFirstRowTop + index * kRowPitch + kOwnTop + 1, kGestureLineRight - kGestureLineLeft, 8, nullptr};
}
const RunTimeControl kGestureLines[kButtonCount] = {
    GestureLine(IDC_GESTURES1, 0), GestureLine(IDC_GESTURES2, 1), GestureLine(IDC_GESTURES3, 2),
    GestureLine(IDC_GESTURES4, 3), GestureLine(IDC_GESTURES5, 4),
};
// Between the own-setting box's text and the gesture line, in dialog units.
constexpr int kOwnBoxGap = 4;

// The name of one gesture's action as the row shows it.
std::wstring ActionName(CSettingsProgram& program, const GestureConfig& gesture) {
    std::wstring name;
    if (IsAction(gesture.EnableAction, ActionKind::StartProgram)) {
        name = gesture.Explanation;
        if (name.empty() && gesture.Program[0]) {
            name = CcStringPath(gesture.Program).GetFileTitle().GetString();
        }
    } else {
        ButtonConfig record = {};
        static_cast<GestureConfig&>(record) = gesture;
        name = KeyboardEventRowText(program, record);
    }
    return name.empty() ? program.Text(textkey::kGestureNoAction) : name;
}

template <typename Field>
int RowOf(int id, Field field) {
    for (int index = 0; index < kButtonCount; ++index) {
        if (kButtonRows[index].*field == id) {
            return index;
        }
    }
    return -1;
}

}  // namespace

std::wstring GestureSummary(CSettingsProgram& program, const ButtonConfig& record) {
    const struct {
        Gesture gesture;
        const wchar_t* label;
    } parts[] = {{Gesture::Long, textkey::kGestureRowLong}, {Gesture::Double, textkey::kGestureRowDouble}};
    std::wstring summary;
    for (const auto& part : parts) {
        const GestureConfig& gesture = GestureOf(record, part.gesture);
        if (!AgentActsOn(gesture.EnableButton)) {
            continue;
        }
        // Put together piece by piece: no text of the language file is ever a format.
        if (!summary.empty()) {
            summary += L"; ";
        }
        summary += program.Text(part.label);
        summary += L" ";
        summary += ActionName(program, gesture);
    }
    return summary;
}

int CButtonRows::GestureLineOf(int index) {
    return index >= 0 && index < kButtonCount ? kGestureLines[index].id : 0;
}

int CButtonRows::RowOfCheck(int id) { return RowOf(id, &ButtonRow::CheckId); }
int CButtonRows::RowOfButton(int id) { return RowOf(id, &ButtonRow::ButtonId); }
int CButtonRows::RowOfOwnBox(int id) {
    for (int index = 0; index < kButtonCount; ++index) {
        if (kOwnBoxes[index].id == id) {
            return index;
        }
    }
    return -1;
}

void CButtonRows::SetTemplateTexts(HWND dialog) {
    m_dialog = dialog;
    SetWindowTextW(dialog, m_program.Text(textkey::kMainDialogCaption).c_str());
    m_program.SetItemTexts(dialog, kTextItems);
    for (int index = 0; index < kButtonCount; ++index) {
        const std::wstring caption = m_program.Text(kButtonCaptionKeys[index]);
        SetDlgItemTextW(dialog, kButtonRows[index].ButtonId, caption.c_str());
        SetDlgItemTextW(dialog, kButtonRows[index].CheckId, caption.c_str());
        // A row's explanation is the user's own text: an "&" in it is shown, not taken as a mnemonic.
        HWND explanation = GetDlgItem(dialog, kButtonRows[index].ExplanationLabelId);
        SetWindowLongPtrW(explanation, GWL_STYLE, GetWindowLongPtrW(explanation, GWL_STYLE) | SS_NOPREFIX);
    }
}

void CButtonRows::CreateRunTimeControls() {
    const std::wstring ownText = m_program.Text(textkey::kOwnSetting);
    for (int index = 0; index < kButtonCount; ++index) {
        m_program.SetItemText(m_dialog, kButtonRows[index].ButtonId, kAssignButtonKeys[index]);
        HWND box = CreateRunTimeControl(m_dialog, m_program.GetModule(), m_program, kOwnBoxes[index], false);
        if (box) {
            SetWindowTextW(box, ownText.c_str());
            SetWindowPos(box, GetDlgItem(m_dialog, kButtonRows[index].CheckId), 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        // A static that takes no input, after the row's explanation.
        HWND line = CreateRunTimeControl(m_dialog, m_program.GetModule(), m_program, kGestureLines[index], false);
        if (line) {
            SetWindowPos(line, GetDlgItem(m_dialog, kButtonRows[index].ExplanationLabelId), 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    PlaceRunTimeControls();
    // The rows may have been shown before their gesture lines were made (the choice of program shows
    // them as it is made): shown again, the lines with them.
    for (int index = 0; index < kButtonCount; ++index) {
        Refresh(index);
    }
}

void CButtonRows::PlaceRunTimeControls() {
    settings::PlaceRunTimeControls(m_dialog, kOwnBoxes);
    settings::PlaceRunTimeControls(m_dialog, kGestureLines);
    // Each own-setting box is made as wide as its text needs (its box, the gap a check box leaves and the
    // text, in the font of the scale), so that the gesture line beside it starts where the text ends.
    RECT gap = {0, 0, kOwnBoxGap, 0};
    MapDialogRect(m_dialog, &gap);
    for (int index = 0; index < kButtonCount; ++index) {
        HWND box = GetDlgItem(m_dialog, kOwnBoxes[index].id);
        HWND line = GetDlgItem(m_dialog, kGestureLines[index].id);
        if (!box || !line) {
            continue;
        }
        RECT boxPlace = {};
        RECT linePlace = {};
        GetWindowRect(box, &boxPlace);
        GetWindowRect(line, &linePlace);
        MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&boxPlace), 2);
        MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&linePlace), 2);
        const std::wstring text = WindowText(box);
        HDC dc = GetDC(box);
        if (!dc) {
            continue;
        }
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
        SIZE textSize = {};
        SIZE digit = {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &textSize);
        GetTextExtentPoint32W(dc, L"0", 1, &digit);
        SelectObject(dc, previous);
        ReleaseDC(box, dc);
        const int needed = MetricForDpi(SM_CXMENUCHECK, WindowDpi(m_dialog)) + digit.cx + textSize.cx + gap.right;
        const int width = std::min<int>(boxPlace.right - boxPlace.left, needed);
        SetWindowPos(box, nullptr, 0, 0, width, boxPlace.bottom - boxPlace.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        const int left = std::max<int>(linePlace.left, boxPlace.left + width + gap.right);
        SetWindowPos(line, nullptr, left, linePlace.top, std::max<int>(0, linePlace.right - left),
                     linePlace.bottom - linePlace.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CButtonRows::RefreshAll() {
    for (int index = 0; index < kButtonCount; ++index) {
        Refresh(index);
        ApplyCheck(index);
    }
}

void CButtonRows::Refresh(int index) {
    if (index < 0 || index >= kButtonCount) {
        return;
    }
    ButtonConfig& record = m_working.Record(index);
    if (record.Program[0] == L'\0') {
        // The press without a program takes its defaults; the held and double gestures, which the
        // defaults never set, are the user's and stay.
        const GestureConfig held = record.Long;
        const GestureConfig twice = record.Double;
        m_working.LoadDefaults(m_program.GetStore(), index + 1);
        record.Long = held;
        record.Double = twice;
    }
    if (m_shownProgram.empty()) {
        ShowRow(index, record, false);
        return;
    }
    const bool own = m_working.Programs().IsOwn(m_shownProgram, index + 1);
    CheckDlgButton(m_dialog, kOwnBoxes[index].id, own ? BST_CHECKED : BST_UNCHECKED);
    ShowRow(index, own ? m_working.Programs().RecordOf(m_shownProgram, index + 1, record) : record, !own);
}

void CButtonRows::ShowRow(int index, const ButtonConfig& record, bool follows) {
    const ButtonRow& row = kButtonRows[index];
    // In a program's key any number but 0 lets the button act (the agent reads it so); in the settings key
    // only 1 does.
    const bool enabled = follows || m_shownProgram.empty() ? ShownAsOn(record.EnableButton) : AgentActsOn(record.EnableButton);
    CheckDlgButton(m_dialog, row.CheckId, enabled ? BST_CHECKED : BST_UNCHECKED);
    m_program.SetItemText(m_dialog, row.ActionLabelId,
                          !IsAction(record.EnableAction, ActionKind::StartProgram) ? textkey::kActionKeyboardEvent : textkey::kActionApplication);
    // A keyboard event that sends a combination says which.
    std::wstring explanation =
        !IsAction(record.EnableAction, ActionKind::StartProgram) ? KeyboardEventRowText(m_program, record) : std::wstring(record.Explanation);
    if (follows) {
        explanation = m_program.Text(textkey::kAsForAllPrograms) + L" " + explanation;
    }
    SetDlgItemTextW(m_dialog, row.ExplanationLabelId, explanation.c_str());
    const std::wstring gestures = GestureSummary(m_program, record);
    HWND line = GetDlgItem(m_dialog, kGestureLines[index].id);
    SetWindowTextW(line, gestures.c_str());
    ShowWindow(line, gestures.empty() ? SW_HIDE : SW_SHOWNA);
}

void CButtonRows::ApplyCheck(int index) {
    if (index < 0 || index >= kButtonCount) {
        return;
    }
    const ButtonRow& row = kButtonRows[index];
    const UINT state = IsDlgButtonChecked(m_dialog, row.CheckId);
    CProgramCopies& programs = m_working.Programs();
    const bool follows = !m_shownProgram.empty() && !programs.IsOwn(m_shownProgram, index + 1);
    const BOOL enable = state == BST_CHECKED && !follows;
    EnableWindow(GetDlgItem(m_dialog, row.CheckId), !follows);
    EnableWindow(GetDlgItem(m_dialog, row.ActionLabelId), enable);
    EnableWindow(GetDlgItem(m_dialog, row.ExplanationLabelId), enable);
    EnableWindow(GetDlgItem(m_dialog, kGestureLines[index].id), enable);
    EnableWindow(GetDlgItem(m_dialog, row.ButtonId), enable);
    if (m_shownProgram.empty()) {
        m_working.Record(index).EnableButton = static_cast<int>(state);
    } else if (!follows) {
        ButtonConfig own = programs.RecordOf(m_shownProgram, index + 1, m_working.Record(index));
        // A button that acts keeps the number it had when that was not 0: the key says so either way.
        const int acts = state != BST_CHECKED ? 0 : !AgentActsOn(own.EnableButton) ? 1 : own.EnableButton;
        // Only a change of the box changes the copy: a row shown afresh (the program chosen, an assignment
        // cancelled) leaves the button's values as they were read, also those the dialog cannot show.
        if (acts != own.EnableButton) {
            own.EnableButton = acts;
            programs.SetRecord(m_shownProgram, index + 1, &own);
        }
    }
}

void CButtonRows::OnOwnChecked(int index) {
    if (m_shownProgram.empty() || index < 0 || index >= kButtonCount) {
        return;
    }
    if (IsDlgButtonChecked(m_dialog, kOwnBoxes[index].id) == BST_CHECKED) {
        // An own setting starts as the general one, to be changed from there.
        ButtonConfig own = m_working.Record(index);
        own.EnableButton = ShownAsOn(own.EnableButton) ? 1 : 0;
        m_working.Programs().SetRecord(m_shownProgram, index + 1, &own);
    } else {
        m_working.Programs().SetRecord(m_shownProgram, index + 1, nullptr);
    }
    Refresh(index);
    ApplyCheck(index);
}

void CButtonRows::ShowProgram(const std::wstring& name, HWND focusAfter) {
    m_shownProgram = name;
    for (int index = 0; index < kButtonCount; ++index) {
        HWND own = GetDlgItem(m_dialog, kOwnBoxes[index].id);
        if (GetFocus() == own && m_shownProgram.empty()) {
            SendMessageW(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focusAfter), TRUE);
        }
        ShowWindow(own, m_shownProgram.empty() ? SW_HIDE : SW_SHOWNA);
        Refresh(index);
        ApplyCheck(index);
    }
}

}  // namespace settings
