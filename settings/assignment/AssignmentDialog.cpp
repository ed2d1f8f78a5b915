#include "AssignmentDialog.h"

#include <objbase.h>
#include <shlwapi.h>

#include <cwchar>
#include <string>

#include "AdvancedDialog.h"
#include "AssignmentLayout.h"
#include "ButtonRules.h"
#include "CcString.h"
#include "CommandLine.h"
#include "Messages.h"
#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

const wchar_t* const kTitleKeys[kButtonCount] = {
    textkey::kButtonDialogTitle1, textkey::kButtonDialogTitle2, textkey::kButtonDialogTitle3,
    textkey::kButtonDialogTitle4, textkey::kButtonDialogTitle5,
};

// Controls whose texts are the texts of their keys.
const ItemText kTextItems[] = {
    {IDC_ASSIGNMENT_RADIO_KBEVENT, textkey::kButtonDialogKeyboardMode},
    {IDC_ASSIGNMENT_RADIO_APP, textkey::kButtonDialogApplicationMode},
    {IDC_ASSIGNMENT_ADVANCED, textkey::kButtonDialogAdvanced},
    {IDC_ASSIGNMENT_CMDLINE_LABEL, textkey::kButtonDialogCmdLineLabel},
    {IDC_ASSIGNMENT_EXPLANATION_LABEL, textkey::kButtonDialogExplanationLabel},
    {IDOK, textkey::kOk},
    {IDCANCEL, textkey::kCancel},
};

// The controls of each mode: enabled in it, disabled in the other (the labels only when the dialog has
// them).
const int kKeyboardControls[] = {IDC_ASSIGNMENT_KBEVENT_LABEL, IDC_ASSIGNMENT_KBEVENT_LIST};
const int kApplicationControls[] = {IDC_ASSIGNMENT_ENTRIES_LABEL, IDC_ENTRY_LIST,           IDC_ENTRY_TREE,
                                    IDC_ASSIGNMENT_CHG_VIEWSTYLE,  IDC_ASSIGNMENT_CMDLINE_LABEL, IDC_ASSIGNMENT_CMDLINE,
                                    IDC_ASSIGNMENT_ADVANCED,       IDC_IFRUNNING_LABEL,          IDC_IFRUNNING_CHOICE};

using assignmentlayout::kGestureRowHeight;
using assignmentlayout::kGestureRowTop;
using assignmentlayout::kRunningRowHeight;

// The labels that name the keyboard-event list and the entry views, in dialog units. The keyboard-event list gives up the left part of its width to its
// label, in the row of the keyboard-event mode; the entry views give up their top to theirs, below the
// application mode (PlaceEntryView puts the view below it).
const RunTimeControl kListLabels[] = {
    {IDC_ASSIGNMENT_KBEVENT_LABEL, L"Static", SS_LEFT | SS_CENTERIMAGE, 108, 49 + kGestureRowHeight, 62, 12,
     textkey::kButtonDialogKeyboardEventLabel},
    {IDC_ASSIGNMENT_ENTRIES_LABEL, L"Static", SS_LEFTNOWORDWRAP, 18, 72 + kGestureRowHeight, 300, 9,
     textkey::kButtonDialogProgramsLabel},
};
// The keyboard-event list beside its label: place, width and the height of its drop-down, in dialog
// units.
constexpr int kEventListX = 172;
constexpr int kEventListY = 49 + kGestureRowHeight;
constexpr int kEventListWidth = 146;
constexpr int kEventListHeight = 90;

using textkey::IndexedKey;

// The gesture row: its label in the column of the explanation's, the choice in the column of the field,
// the check box of a held or double gesture after it.
const RunTimeControl kGestureRow[] = {
    {IDC_GESTURE_LABEL, L"Static", SS_LEFT | SS_CENTERIMAGE, 7, kGestureRowTop, 101, 12, textkey::kGestureChoiceLabel},
    {IDC_GESTURE_CHOICE, L"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, 114, kGestureRowTop, 90, 60,
     nullptr},
    {IDC_GESTURE_SET, L"Button", BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 210, kGestureRowTop + 1, 108, 10,
     textkey::kGestureSet},
};
// The choice's entries, in the order of the gestures.
const wchar_t* const kGestureKeys[kGestureCount] = {textkey::kGesturePress, textkey::kGestureLong,
                                                    textkey::kGestureDouble};

// The controls of an action, greyed together while a held or double gesture is not set.
const int kActionControls[] = {
    IDC_ASSIGNMENT_EXPLANATION_LABEL, IDC_ASSIGNMENT_EXPLANATION, IDC_ASSIGNMENT_RADIO_KBEVENT, IDC_ASSIGNMENT_RADIO_APP,
    IDC_KEYS_CTRL, IDC_KEYS_SHIFT, IDC_KEYS_ALT, IDC_KEYS_WIN, IDC_KEYS_KEY_LABEL, IDC_KEYS_KEY_LIST,
    IDC_KEYS_PRESS_LABEL, IDC_KEYS_PRESS, IDC_KEYS_SHOWN_LABEL, IDC_KEYS_SHOWN,
};

}  // namespace

CAssignmentDialog::~CAssignmentDialog() {
    // A dialog that went without Cancel (its owner destroyed, a test's end) still owns its tree
    // catalogue and its COM initialisation.
    m_state.StartMenu.reset();
}

void CAssignmentDialog::SetCommandLinePrompt() { SetItemTextFor(IDC_ASSIGNMENT_CMDLINE, textkey::kButtonDialogCmdLinePrompt); }

// Dialog units are turned into pixels for a control's place and its size apart, so at some scales (125 %)
// the command-line label's last pixel row lies on the field below it, where the label's area would
// cover the field's border. The label ends where the field begins.
void KeepLabelOffField(HWND dialog) {
    HWND label = GetDlgItem(dialog, IDC_ASSIGNMENT_CMDLINE_LABEL);
    HWND field = GetDlgItem(dialog, IDC_ASSIGNMENT_CMDLINE);
    RECT labelArea = {};
    RECT fieldArea = {};
    if (!label || !field || !GetWindowRect(label, &labelArea) || !GetWindowRect(field, &fieldArea)) {
        return;
    }
    if (labelArea.top < fieldArea.top && labelArea.bottom > fieldArea.top) {
        SetWindowPos(label, nullptr, 0, 0, labelArea.right - labelArea.left, fieldArea.top - labelArea.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

BOOL CAssignmentDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    m_state.Window = dialog;
    InitCommonControls();

    const int button = m_button;
    if (!HasButton()) {
        // Opened for no button: there is no record to show or to write.
        End(0);
        return FALSE;
    }

    // The heading names the button: two texts with its number between them.
    CTextMgr& texts = m_program.GetTexts();
    const std::wstring heading =
        texts.Text(textkey::kButtonDialogHeadingStart) + std::to_wstring(button) + texts.Text(textkey::kButtonDialogHeadingEnd);
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_HEADING, heading.c_str());
    SetWindowTextW(dialog, texts.Text(kTitleKeys[button - 1]).c_str());
    m_program.SetItemTexts(dialog, kTextItems);
    MakeRoomForGestureRow();
    CreateGestureRow();
    for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
        m_blankAtOpening[static_cast<int>(gesture)] = IsBlankGesture(GestureOf(m_record, gesture));
    }
    m_running.Open(m_record);
    m_running.Create(GetWindow(), GetModule(), m_program, m_record);
    if (m_labels) {
        CreateLabels();
    }

    // The keyboard events, in key order up to the first index without a name, then any combination.
    HWND events = GetItem(IDC_ASSIGNMENT_KBEVENT_LIST);
    SendMessageW(events, CB_RESETCONTENT, 0, 0);
    m_events = ReadKeyboardEvents(m_program);
    for (const KeyboardEventEntry& entry : m_events) {
        SendMessageW(events, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.name.c_str()));
    }
    const std::wstring otherKeys = texts.Text(textkey::kButtonDialogOtherKeys);
    SendMessageW(events, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(otherKeys.c_str()));
    m_combination.Create(dialog, GetModule(), m_program);

    KeepLabelOffField(dialog);

    if (!m_state.StartMenu) {
        m_state.StartMenu = std::make_unique<CStartMenu>();
    }
    {
        const FillingFields filling(*this);
        CreateEntryViews();
    }

    // Any number but the report list's and the tree's is the icon list.
    const int viewStyle = m_record.ViewStyle;
    m_state.CurrentViewStyle = IsViewStyle(viewStyle, ViewStyle::Report) ? ViewStyle::Report
                               : IsViewStyle(viewStyle, ViewStyle::Tree) ? ViewStyle::Tree
                                                                          : ViewStyle::Icons;
    SetTabOrder();
    // The load has put the focus where it belongs.
    return FALSE;
}

void CAssignmentDialog::CreateLabels() {
    // Each label goes just before its control in the z-order (SetTabOrder keeps it so): the
    // dialog manager moves a label's mnemonic on to the control after it, and a screen reader names a
    // control by the label before it.
    for (const RunTimeControl& label : kListLabels) {
        CreateRunTimeControl(GetWindow(), GetModule(), m_program, label, true);
    }
    PlaceLabels();
}

void CAssignmentDialog::PlaceLabels() {
    // In the dialog's units and with its font, which a change of scale replaces.
    for (const RunTimeControl& label : kListLabels) {
        PlaceRunTimeControl(GetWindow(), label);
    }
    RECT list = {kEventListX, kEventListY, kEventListX + kEventListWidth, kEventListY + kEventListHeight};
    MapDialogRect(GetWindow(), &list);
    MoveWindow(GetItem(IDC_ASSIGNMENT_KBEVENT_LIST), list.left, list.top, list.right - list.left, list.bottom - list.top,
               FALSE);
}

void CAssignmentDialog::MakeRoomForGestureRow() {
    HWND dialog = GetWindow();
    RECT shift = {0, 0, 0, kGestureRowHeight};
    MapDialogRect(dialog, &shift);
    // OK and Cancel also make room for the row of a program that already runs, above them.
    RECT bottomShift = {0, 0, 0, kGestureRowHeight + kRunningRowHeight};
    MapDialogRect(dialog, &bottomShift);
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + bottomShift.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Only the template's controls are there yet: all but the heading move down.
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id == IDC_ASSIGNMENT_HEADING) {
            continue;
        }
        RECT place = {};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        const int down = id == IDOK || id == IDCANCEL ? bottomShift.bottom : shift.bottom;
        SetWindowPos(child, nullptr, place.left, place.top + down, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CAssignmentDialog::CreateGestureRow() {
    HWND dialog = GetWindow();
    for (const RunTimeControl& control : kGestureRow) {
        CreateRunTimeControl(dialog, GetModule(), m_program, control, control.id != IDC_GESTURE_SET);
    }
    HWND choice = GetItem(IDC_GESTURE_CHOICE);
    for (const wchar_t* key : kGestureKeys) {
        const std::wstring text = m_program.Text(key);
        SendMessageW(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(m_gesture), 0);
}

void CAssignmentDialog::PlaceGestureRow() {
    for (const RunTimeControl& control : kGestureRow) {
        PlaceRunTimeControl(GetWindow(), control);
    }
}

void CAssignmentDialog::FollowProgramChoice() {
    if (m_filling > 0 || !HasButton()) {
        return;
    }
    // The program as OK reads it from the field.
    const std::wstring text = WindowText(GetItem(IDC_ASSIGNMENT_CMDLINE));
    std::wstring program(text.size() + 1, L'\0');
    if (!SplitCommandLine(text.c_str(), &program[0], program.size(), nullptr, 0)) {
        return;
    }
    program.resize(wcslen(program.c_str()));
    m_running.FollowProgram(GetWindow(), m_gesture, program);
}

void CAssignmentDialog::ShowCombinationControlsIfChosen() {
    HWND dialog = GetWindow();
    const bool chosen =
        IsDlgButtonChecked(dialog, IDC_ASSIGNMENT_RADIO_KBEVENT) == BST_CHECKED &&
        SendDlgItemMessageW(dialog, IDC_ASSIGNMENT_KBEVENT_LIST, CB_GETCURSEL, 0, 0) == OtherCombinationEntry();
    if (chosen == m_combination.IsShown()) {
        return;
    }
    const int view = m_state.CurrentViewStyle == ViewStyle::Tree ? IDC_ENTRY_TREE : IDC_ENTRY_LIST;
    if (chosen) {
        for (int id : {IDC_ENTRY_LIST, IDC_ENTRY_TREE, IDC_ASSIGNMENT_ENTRIES_LABEL}) {
            ShowWindow(GetItem(id), SW_HIDE);
        }
        m_combination.Show(true);
    } else {
        m_combination.Show(false);
        ShowWindow(GetItem(view), SW_SHOWNA);
        ShowWindow(GetItem(IDC_ASSIGNMENT_ENTRIES_LABEL), SW_SHOWNA);
    }
}

void CAssignmentDialog::OnDpiChangeSettled(UINT) {
    // The template's controls have their new sizes: what this dialog placed itself follows them.
    if (m_labels) {
        PlaceLabels();
    }
    PlaceGestureRow();
    m_running.Place(GetWindow());
    KeepLabelOffField(GetWindow());
    m_combination.Place();
    for (int view : {IDC_ENTRY_LIST, IDC_ENTRY_TREE}) {
        if (GetItem(view)) {
            PlaceEntryView(view);
        }
    }
}

int CAssignmentDialog::LoadRecord() {
    if (!HasButton()) {
        return 0;
    }
    if (m_gesture == Gesture::Press) {
        if (!AgentActsOn(m_record.EnableButton)) {
            return 0;
        }
        ShowAction(m_record);
        return 1;
    }
    // A held or double gesture shows its values whether it is set or not: unset, they are greyed, and
    // ticking its box brings them back.
    ButtonConfig shown = {};
    static_cast<GestureConfig&>(shown) = GestureOf(m_record, m_gesture);
    shown.ViewStyle = StoredNumber(m_state.CurrentViewStyle);
    ShowAction(shown);
    CheckDlgButton(GetWindow(), IDC_GESTURE_SET, AgentActsOn(shown.EnableButton) ? BST_CHECKED : BST_UNCHECKED);
    EnableActionControls();
    return 1;
}

void CAssignmentDialog::ShowAction(const ButtonConfig& record) {
    const FillingFields filling(*this);
    HWND dialog = GetWindow();
    HWND list = GetItem(IDC_ENTRY_LIST);
    HWND tree = GetItem(IDC_ENTRY_TREE);

    // The view of the stored style; the button names the style that its next press shows.
    if (IsViewStyle(record.ViewStyle, ViewStyle::Tree)) {
        ShowWindow(list, SW_HIDE);
        PlaceEntryView(IDC_ENTRY_TREE);
        ShowWindow(tree, SW_SHOW);
        SetItemTextFor(IDC_ASSIGNMENT_CHG_VIEWSTYLE, textkey::kViewStyleToIcon);
    } else {
        ShowWindow(tree, SW_HIDE);
        PlaceEntryView(IDC_ENTRY_LIST);
        ShowWindow(list, SW_SHOW);
        // Any value but the report list shows the icons (CreateEntryList), so the next is the report.
        SetItemTextFor(IDC_ASSIGNMENT_CHG_VIEWSTYLE,
                       IsViewStyle(record.ViewStyle, ViewStyle::Report) ? textkey::kViewStyleToTree : textkey::kViewStyleToReport);
    }
    CopyField(m_state.SelectedPath, record.Program);
    CopyField(m_state.SavedExplanation, record.Explanation);

    HWND keyboardRadio = GetItem(IDC_ASSIGNMENT_RADIO_KBEVENT);
    HWND applicationRadio = GetItem(IDC_ASSIGNMENT_RADIO_APP);
    if (!IsAction(record.EnableAction, ActionKind::StartProgram)) {
        CheckRadioButton(dialog, IDC_ASSIGNMENT_RADIO_KBEVENT, IDC_ASSIGNMENT_RADIO_APP, IDC_ASSIGNMENT_RADIO_KBEVENT);
        OnKeyboardMode();
        SetFocus(keyboardRadio);
        m_state.SelectedDisplayName[0] = L'\0';
    } else {
        HWND focus = applicationRadio;
        if (IsViewStyle(record.ViewStyle, ViewStyle::Tree)) {
            HTREEITEM item = nullptr;
            wchar_t program[kTextChars];
            CopyField(program, m_state.SelectedPath);
            if (m_state.StartMenu && m_state.StartMenu->FindItemByPath(program, &item)) {
                SelectTreeItem(item);
                focus = tree;
            }
        } else if (SelectEntryInList(record.Program)) {
            focus = list;
        }
        SetFocus(focus);
        CheckRadioButton(dialog, IDC_ASSIGNMENT_RADIO_KBEVENT, IDC_ASSIGNMENT_RADIO_APP, IDC_ASSIGNMENT_RADIO_APP);
        OnApplicationMode();
    }

    // The keyboard event of the record (FindKeyboardEvent); a combination of no entry is the other
    // combination, shown in its controls.
    int selected = FindKeyboardEvent(m_program, m_events, record);
    if (selected == kOtherCombination) {
        selected = OtherCombinationEntry();
    }
    m_combination.SetText(record.Keys);
    SendDlgItemMessageW(dialog, IDC_ASSIGNMENT_KBEVENT_LIST, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
    ShowCombinationControlsIfChosen();

    // The selections above made the views fill both fields from the catalogue: the record's own values
    // replace them.
    std::wstring commandLine = CcStringPath(record.Program).Quote().GetString();
    if (record.CmdLine[0]) {
        commandLine += L" ";
        commandLine += record.CmdLine;
    }
    if (commandLine.empty()) {
        SetCommandLinePrompt();
    } else {
        SetDlgItemTextW(dialog, IDC_ASSIGNMENT_CMDLINE, commandLine.c_str());
    }
    CopyField(m_state.SavedExplanation, record.Explanation);
    CopyField(m_state.SelectedPath, record.Program);
    SetDlgItemTextW(dialog, IDC_ASSIGNMENT_EXPLANATION, record.Explanation);
    // The gesture's choice, for the program shown.
    m_running.ShowGesture(dialog, m_gesture, record);
}

bool CAssignmentDialog::ShowGesture(Gesture gesture) {
    if (!HasButton() || !IsGesture(static_cast<int>(gesture))) {
        return false;
    }
    HWND choice = GetItem(IDC_GESTURE_CHOICE);
    if (gesture != m_gesture && !KeepShownGesture()) {
        SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(m_gesture), 0);
        return false;
    }
    // What the views report while the controls change over is no choice of the user's.
    const FillingFields filling(*this);
    m_gesture = gesture;
    m_setClicked = false;
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(gesture), 0);
    // The views' selections are those of the gesture left: cleared, so that none shows for a gesture that
    // has no program of theirs. The load below sets the fields after them.
    SelectEntryInList(L"");
    SendDlgItemMessageW(GetWindow(), IDC_ENTRY_TREE, TVM_SELECTITEM, TVGN_CARET, 0);
    if (gesture == Gesture::Press) {
        ShowWindow(GetItem(IDC_GESTURE_SET), SW_HIDE);
        // The press shows its values whatever its EnableButton (the main dialog's check box sets that).
        ButtonConfig shown = m_record;
        shown.ViewStyle = StoredNumber(m_state.CurrentViewStyle);
        ShowAction(shown);
        EnableActionControls();
    } else {
        ShowWindow(GetItem(IDC_GESTURE_SET), SW_SHOWNA);
        LoadRecord();
    }
    // The loading moved the focus to the action; the keyboard stays on the choice it works.
    SetFocus(choice);
    return true;
}

bool CAssignmentDialog::KeepShownGesture() {
    GestureConfig& gesture = GestureOf(m_record, m_gesture);
    if (m_gesture == Gesture::Press || IsDlgButtonChecked(GetWindow(), IDC_GESTURE_SET) == BST_CHECKED) {
        if (!StoreChoice()) {
            return false;
        }
        // Any number but 0 sets a gesture; one that was set keeps its number.
        if (m_gesture != Gesture::Press && !AgentActsOn(gesture.EnableButton)) {
            gesture.EnableButton = 1;
        }
        return true;
    }
    // Not set: its controls were greyed unless its box was ticked meanwhile. What they hold then is kept
    // where it makes a choice; otherwise the gesture keeps its values as they were.
    if (m_setClicked) {
        const GestureConfig before = gesture;
        m_quiet = true;
        if (!StoreChoice()) {
            gesture = before;
        }
        m_quiet = false;
    }
    gesture.EnableButton = 0;
    return true;
}

void CAssignmentDialog::EnableActionControls() {
    HWND dialog = GetWindow();
    const bool on = m_gesture == Gesture::Press || IsDlgButtonChecked(dialog, IDC_GESTURE_SET) == BST_CHECKED;
    for (int id : kActionControls) {
        EnableWindow(GetItem(id), on ? TRUE : FALSE);
    }
    if (on) {
        EnableModeControls(IsDlgButtonChecked(dialog, IDC_ASSIGNMENT_RADIO_APP) != BST_CHECKED);
    } else {
        for (int id : kKeyboardControls) {
            EnableWindow(GetItem(id), FALSE);
        }
        for (int id : kApplicationControls) {
            EnableWindow(GetItem(id), FALSE);
        }
    }
}

void CAssignmentDialog::OnGestureChosen() {
    const LRESULT chosen = SendDlgItemMessageW(GetWindow(), IDC_GESTURE_CHOICE, CB_GETCURSEL, 0, 0);
    if (chosen >= 0 && IsGesture(static_cast<int>(chosen)) && static_cast<Gesture>(chosen) != m_gesture) {
        ShowGesture(static_cast<Gesture>(chosen));
    }
}

void CAssignmentDialog::OnGestureSetClicked() {
    if (m_gesture == Gesture::Press) {
        return;
    }
    m_setClicked = true;
    EnableActionControls();
}

void CAssignmentDialog::FocusAfterRefusal(HWND control) {
    if (!m_quiet) {
        SetFocus(control);
    }
}

void CAssignmentDialog::EnableModeControls(bool keyboard) {
    for (int id : kKeyboardControls) {
        EnableWindow(GetItem(id), keyboard ? TRUE : FALSE);
    }
    for (int id : kApplicationControls) {
        EnableWindow(GetItem(id), keyboard ? FALSE : TRUE);
    }
}

void CAssignmentDialog::OnKeyboardMode() {
    if (IsDlgButtonChecked(GetWindow(), IDC_ASSIGNMENT_RADIO_KBEVENT) != BST_CHECKED) {
        return;
    }
    EnableModeControls(true);
    OnKeyboardEventSelected();
}

void CAssignmentDialog::OnApplicationMode() {
    HWND dialog = GetWindow();
    if (IsDlgButtonChecked(dialog, IDC_ASSIGNMENT_RADIO_APP) != BST_CHECKED) {
        return;
    }
    EnableModeControls(false);
    ShowCombinationControlsIfChosen();
    // Coming back from the keyboard events brings back the application's explanation. Pressed while
    // that explanation is shown unchanged, the radio button clears the choice.
    HWND explanation = GetItem(IDC_ASSIGNMENT_EXPLANATION);
    const std::wstring before = WindowText(explanation);
    SetWindowTextW(explanation, m_state.SavedExplanation);
    if (before != WindowText(explanation)) {
        return;
    }
    SetWindowTextW(explanation, L"");
    m_state.SavedExplanation[0] = L'\0';
    SetCommandLinePrompt();
}

void CAssignmentDialog::OnKeyboardEventSelected() {
    const int selected =
        static_cast<int>(SendDlgItemMessageW(GetWindow(), IDC_ASSIGNMENT_KBEVENT_LIST, CB_GETCURSEL, 0, 0));
    // Without a selection the index is -1, which names no text; nor does the other combination's index.
    SetItemTextFor(IDC_ASSIGNMENT_EXPLANATION,
                   IndexedKey(textkey::kKeyboardEventExplanation, selected == OtherCombinationEntry() ? -1 : selected)
                       .text);
    ShowCombinationControlsIfChosen();
}

void CAssignmentDialog::ShowStoreMessage(const wchar_t* commandLine, const wchar_t* key) {
    if (m_quiet) {
        return;
    }
    ShowKeyMessage(m_program, GetWindow(), key, MB_OK | MB_ICONINFORMATION, commandLine ? commandLine : L"");
}

int CAssignmentDialog::StoreChoice() {
    if (!HasButton()) {
        return 0;
    }
    GestureConfig& record = GestureOf(m_record, m_gesture);
    HWND dialog = GetWindow();
    HWND field = GetItem(IDC_ASSIGNMENT_CMDLINE);
    const int selected = static_cast<int>(SendDlgItemMessageW(dialog, IDC_ASSIGNMENT_KBEVENT_LIST, CB_GETCURSEL, 0, 0));
    const bool otherCombination = selected == OtherCombinationEntry();
    const std::wstring combination = otherCombination ? m_combination.GetText() : std::wstring();
    if (IsDlgButtonChecked(dialog, IDC_ASSIGNMENT_RADIO_APP) != BST_CHECKED) {
        if (otherCombination && combination.empty()) {
            ShowStoreMessage(nullptr, textkey::kMsgKeysIncomplete);
            FocusAfterRefusal(GetItem(IDC_KEYS_KEY_LIST));
            return 0;
        }
        record.EnableAction = StoredNumber(ActionKind::KeyboardEvent);
    } else {
        // The whole field: a record with a long program and long arguments shows more than 259
        // characters, and a cut text would store cut arguments or name another program.
        const std::wstring text = WindowText(field);
        const wchar_t* commandLine = text.c_str();
        if (!commandLine[0]) {
            ShowStoreMessage(nullptr, textkey::kMsgNoPathFileExists);
            if (!m_quiet) {
                SetCommandLinePrompt();
            }
            FocusAfterRefusal(field);
            return 0;
        }
        std::wstring program(text.size() + 1, L'\0');
        std::wstring arguments(text.size() + 1, L'\0');
        SplitCommandLine(commandLine, &program[0], program.size(), &arguments[0], arguments.size());
        program.resize(wcslen(program.c_str()));
        CcString rest(arguments.c_str());
        rest.TrimLeft();
        // A relative program is taken relative to this program's current directory. One too long for
        // the record is no file that can be reached.
        const DWORD attributes = program.size() < static_cast<size_t>(kTextChars)
                                     ? GetFileAttributesW(program.c_str())
                                     : INVALID_FILE_ATTRIBUTES;
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            ShowStoreMessage(nullptr, textkey::kMsgNoPathFileExists);
            FocusAfterRefusal(field);
            return 0;
        }
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            ((attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_SYSTEM)) &&
             CcStringPath(program.c_str()).GetFileName().IsEmpty())) {
            ShowStoreMessage(commandLine, textkey::kMsgNoPathFileCannotBeSpecified);
            FocusAfterRefusal(field);
            return 0;
        }
        // Arguments that the record cannot hold whole are refused rather than stored cut.
        if (wcslen(rest.GetString()) >= static_cast<size_t>(kTextChars)) {
            ShowStoreMessage(nullptr, textkey::kMsgParametersTooLong);
            FocusAfterRefusal(field);
            return 0;
        }
        if (!PathFileExistsW(program.c_str())) {
            // Gone since the first look: said, but stored all the same.
            ShowStoreMessage(commandLine, textkey::kMsgNoPathFileExists);
        }
        CopyField(record.CmdLine, rest.GetString());
        CopyField(record.Program, program.c_str());
        record.EnableAction = StoredNumber(ActionKind::StartProgram);
        // Only a program action has it: a keyboard event leaves the number as it was, with the program.
        record.IfRunning = m_running.Shown(GetWindow());
    }

    // The selected keyboard event, in both modes: a combination (the entry's or the controls'), or a
    // single key's value; a value of 0 (or none) leaves what the record sends.
    if (otherCombination) {
        CopyField(record.Keys, combination.c_str());
    } else if (selected >= 0 && static_cast<size_t>(selected) < m_events.size()) {
        const KeyboardEventEntry& entry = m_events[static_cast<size_t>(selected)];
        if (!entry.keys.empty()) {
            CopyField(record.Keys, entry.keys.c_str());
        } else if (entry.value != 0) {
            record.ScanCode = entry.value;
            record.Keys[0] = L'\0';
        }
    }
    GetDlgItemTextW(dialog, IDC_ASSIGNMENT_EXPLANATION, record.Explanation, kTextChars);
    // One view style for every gesture: the button's.
    m_record.ViewStyle = StoredNumber(m_state.CurrentViewStyle);
    return 1;
}

void CAssignmentDialog::SetTabOrder() {
    const struct {
        int id;
        bool group;
    } order[] = {
        {IDC_ASSIGNMENT_HEADING, true},
        {IDC_GESTURE_LABEL, true},
        {IDC_GESTURE_CHOICE, true},
        {IDC_GESTURE_SET, true},
        {IDC_ASSIGNMENT_EXPLANATION_LABEL, true},
        {IDC_ASSIGNMENT_EXPLANATION, false},
        {IDC_ASSIGNMENT_RADIO_KBEVENT, true},
        {IDC_ASSIGNMENT_RADIO_APP, false},
        {IDC_ASSIGNMENT_KBEVENT_LABEL, true},
        {IDC_ASSIGNMENT_KBEVENT_LIST, true},
        {IDC_KEYS_CTRL, true},
        {IDC_KEYS_SHIFT, false},
        {IDC_KEYS_ALT, false},
        {IDC_KEYS_WIN, false},
        {IDC_KEYS_KEY_LABEL, true},
        {IDC_KEYS_KEY_LIST, true},
        {IDC_KEYS_PRESS_LABEL, true},
        {IDC_KEYS_PRESS, true},
        {IDC_KEYS_SHOWN_LABEL, true},
        {IDC_KEYS_SHOWN, true},
        {IDC_ASSIGNMENT_ENTRIES_LABEL, true},
        {m_state.CurrentViewStyle == ViewStyle::Tree ? IDC_ENTRY_TREE : IDC_ENTRY_LIST, true},
        {IDC_ASSIGNMENT_CHG_VIEWSTYLE, true},
        {IDC_ASSIGNMENT_CMDLINE_LABEL, true},
        {IDC_ASSIGNMENT_CMDLINE, true},
        {IDC_ASSIGNMENT_ADVANCED, true},
        {IDC_IFRUNNING_LABEL, true},
        {IDC_IFRUNNING_CHOICE, true},
        {IDOK, true},
        {IDCANCEL, false},
    };
    // The z-order of a dialog's children is its tab order.
    HWND after = HWND_TOP;
    for (const auto& entry : order) {
        HWND control = GetItem(entry.id);
        if (!control) {
            continue;
        }
        SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        if (entry.group) {
            SetWindowLongPtrW(control, GWL_STYLE, GetWindowLongPtrW(control, GWL_STYLE) | WS_GROUP);
        }
        after = control;
    }
}

INT_PTR CAssignmentDialog::RunAdvancedDialog() {
    HWND field = GetItem(IDC_ASSIGNMENT_CMDLINE);
    GestureConfig& gesture = GestureOf(m_record, m_gesture);
    CAdvancedDialog advanced(m_program, WindowText(field), gesture.CurrentDir);
    const INT_PTR result = advanced.RunModal(GetModule(), IDD_ADVANCED, GetWindow());
    if (result == IDOK) {
        // Setting the multi-line field sends it no change notification: the explanation stays.
        SetWindowTextW(field, advanced.GetCommandLine().c_str());
        // This dialog's copy of the record: the main dialog takes it only when this one ends with OK.
        CopyField(gesture.CurrentDir, advanced.GetCurrentDir().c_str());
        FollowProgramChoice();
    }
    return result;
}

void CAssignmentDialog::OnOk() {
    // Store, then end: what the dialog holds is let go in WM_DESTROY, whichever way it ends.
    if (!KeepShownGesture()) {
        return;
    }
    // A held or double gesture that held nothing and is still not set goes back blank, whatever was
    // looked at or typed for it: it is stored as no values at all.
    for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
        GestureConfig& config = GestureOf(m_record, gesture);
        if (m_blankAtOpening[static_cast<int>(gesture)] && !AgentActsOn(config.EnableButton)) {
            config = GestureConfig{};
        }
    }
    End(IDOK);
}

BOOL CAssignmentDialog::OnCommand(int id, int code, HWND control) {
    if (m_combination.OnCommand(id, code)) {
        return TRUE;
    }
    switch (id) {
    case IDC_GESTURE_CHOICE:
        if (code == CBN_SELCHANGE) {
            OnGestureChosen();
        }
        return TRUE;
    case IDC_GESTURE_SET:
        if (code == BN_CLICKED) {
            OnGestureSetClicked();
        }
        return TRUE;
    case IDC_ASSIGNMENT_RADIO_KBEVENT:
        if (code == BN_CLICKED) {
            OnKeyboardMode();
        }
        return TRUE;
    case IDC_ASSIGNMENT_RADIO_APP:
        if (code == BN_CLICKED) {
            OnApplicationMode();
        }
        return TRUE;
    case IDC_ASSIGNMENT_KBEVENT_LIST:
        if (code == CBN_SELCHANGE) {
            OnKeyboardEventSelected();
        }
        return TRUE;
    case IDC_ASSIGNMENT_CHG_VIEWSTYLE:
        CycleViewStyle();
        SetTabOrder();
        return TRUE;
    case IDC_ASSIGNMENT_ADVANCED:
        RunAdvancedDialog();
        return TRUE;
    case IDC_ASSIGNMENT_CMDLINE:
        if (code == EN_CHANGE) {
            UpdateExplanationFromCommandLine();
            FollowProgramChoice();
        }
        return TRUE;
    default:
        return CDialog::OnCommand(id, code, control);
    }
}

BOOL CAssignmentDialog::OnNotify(int id, NMHDR* header) {
    if (!header || m_destroying) {
        return FALSE;
    }
    if (id == IDC_ENTRY_LIST && header->code == LVN_GETDISPINFOW) {
        OnListDisplayInfo(reinterpret_cast<NMLVDISPINFOW*>(header));
        return TRUE;
    }
    if (id == IDC_ENTRY_LIST && header->code == LVN_ODFINDITEMW) {
        SetWindowLongPtrW(GetWindow(), DWLP_MSGRESULT, OnListFindItem(reinterpret_cast<NMLVFINDITEMW*>(header)));
        return TRUE;
    }
    if (id == IDC_ENTRY_TREE && header->code == TVN_GETDISPINFOW) {
        OnTreeDisplayInfo(reinterpret_cast<NMTVDISPINFOW*>(header));
        return TRUE;
    }
    if (id == IDC_ENTRY_TREE && header->code == TVN_ITEMEXPANDINGW) {
        OnTreeExpanding(*reinterpret_cast<NMTREEVIEWW*>(header));
    } else if (id == IDC_ENTRY_LIST &&
        (header->code == LVN_ITEMCHANGED || header->code == LVN_ITEMCHANGING || header->code == NM_DBLCLK)) {
        // The double click's NMITEMACTIVATE names its item where NMLISTVIEW does.
        OnListNotify(reinterpret_cast<NMLISTVIEW*>(header)->iItem);
    } else if (id == IDC_ENTRY_TREE && header->code == TVN_SELCHANGEDW) {
        OnTreeSelectionChanged();
    }
    // No change is refused.
    SetWindowLongPtrW(GetWindow(), DWLP_MSGRESULT, 0);
    return FALSE;
}

void CAssignmentDialog::OnTreeExpanding(const NMTREEVIEWW& expanding) {
    // A folder's items are made when it first opens.
    if ((expanding.action & TVE_EXPAND) && m_state.StartMenu) {
        m_state.StartMenu->ExpandItem(expanding.itemNew.hItem);
    }
}

void CAssignmentDialog::OnDestroy() {
    m_destroying = true;
    HWND dialog = GetWindow();
    if (m_subscribed) {
        m_program.GetCatalogue().Unsubscribe(dialog);
        m_subscribed = false;
    }
    SendDlgItemMessageW(dialog, IDC_ENTRY_LIST, LVM_DELETEALLITEMS, 0, 0);
    // The tree lets go of the system's image list; the list view destroys its own two lists itself.
    SendDlgItemMessageW(dialog, IDC_ENTRY_TREE, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    m_largeImages = nullptr;
    m_smallImages = nullptr;
    m_treeImages.Reset();
    m_treeItemsWaiting.clear();
    m_arrivals.clear();
    m_arrivalPosition = 0;
    m_rescaledImages = false;
    m_combination.Destroy();
    if (m_state.CommandLineSubclassed) {
        // The field outlives this message by a little: it must not call into the object afterwards.
        RemoveWindowSubclass(GetItem(IDC_ASSIGNMENT_CMDLINE), CommandLineFieldProc, kCommandLineSubclass);
        m_state.CommandLineSubclassed = false;
    }
    if (m_state.StartMenu) {
        m_state.StartMenu->CancelAndClear();
        m_state.StartMenu.reset();
    }
    m_state.SelectedDisplayName[0] = L'\0';
    m_state.SavedExplanation[0] = L'\0';
    m_state.SelectedPath[0] = L'\0';
    m_state.Window = nullptr;
}

}  // namespace settings
