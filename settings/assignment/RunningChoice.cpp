#include "RunningChoice.h"

#include "AssignmentLayout.h"
#include "ButtonRules.h"
#include "RunTimeControls.h"
#include "SettingsProgram.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

using assignmentlayout::kRunningRowTop;

// The label in the column of the command line's, the choice after it.
const RunTimeControl kRunningRow[] = {
    {IDC_IFRUNNING_LABEL, L"Static", SS_LEFT | SS_CENTERIMAGE, 18, kRunningRowTop, 120, 12, textkey::kIfRunningLabel},
    {IDC_IFRUNNING_CHOICE, L"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, 142, kRunningRowTop, 150,
     60, nullptr},
};
const wchar_t* const kRunningKeys[] = {textkey::kIfRunningStartAgain, textkey::kIfRunningShow,
                                       textkey::kIfRunningShowOrMinimise};
static_assert(StoredNumber(WhenRunning::StartAgain) == 0 && StoredNumber(WhenRunning::Show) == 1 &&
                  StoredNumber(WhenRunning::ShowOrMinimise) == 2,
              "the entries are in the order of the stored numbers");

// Program paths compared as the file system compares names.
bool SameProgram(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

}  // namespace

void CRunningChoice::Open(const ButtonConfig& record) {
    for (Gesture gesture : kGestures) {
        const GestureConfig& config = GestureOf(record, gesture);
        GestureChoice& choice = m_choices[static_cast<int>(gesture)];
        choice.opening = config.Program;
        choice.openingChoice = StoredNumber(WhenRunningOf(config.IfRunning));
        choice.current = config.Program;
    }
}

void CRunningChoice::Create(HWND dialog, HINSTANCE module, CSettingsProgram& program, const ButtonConfig& record) {
    for (const RunTimeControl& control : kRunningRow) {
        CreateRunTimeControl(dialog, module, program, control, true);
    }
    HWND list = GetDlgItem(dialog, IDC_IFRUNNING_CHOICE);
    for (const wchar_t* key : kRunningKeys) {
        const std::wstring text = program.Text(key);
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // What the press holds, usable as its kind of action says until the loading sets the modes (a press of a
    // disabled button keeps the template's state).
    Show(dialog, record.IfRunning);
    const BOOL usable = IsAction(record.EnableAction, ActionKind::StartProgram) ? TRUE : FALSE;
    EnableWindow(GetDlgItem(dialog, IDC_IFRUNNING_LABEL), usable);
    EnableWindow(list, usable);
}

void CRunningChoice::Place(HWND dialog) const { PlaceRunTimeControls(dialog, kRunningRow); }

int CRunningChoice::Shown(HWND dialog) const {
    const LRESULT shown = SendDlgItemMessageW(dialog, IDC_IFRUNNING_CHOICE, CB_GETCURSEL, 0, 0);
    return StoredNumber(WhenRunningOf(shown >= 0 ? static_cast<int>(shown) : 0));
}

void CRunningChoice::Show(HWND dialog, int storedIfRunning) {
    SendDlgItemMessageW(dialog, IDC_IFRUNNING_CHOICE, CB_SETCURSEL,
                        static_cast<WPARAM>(StoredNumber(WhenRunningOf(storedIfRunning))), 0);
}

void CRunningChoice::ShowGesture(HWND dialog, Gesture gesture, const GestureConfig& record) {
    Show(dialog, record.IfRunning);
    m_choices[static_cast<int>(gesture)].current = record.Program;
}

void CRunningChoice::FollowProgram(HWND dialog, Gesture gesture, const std::wstring& program) {
    GestureChoice& choice = m_choices[static_cast<int>(gesture)];
    if (program.empty() || SameProgram(program, choice.current)) {
        return;  // arguments edited, the same entry chosen again, or a field emptied on the way to another
    }
    if (SameProgram(choice.current, choice.opening)) {
        // Leaving the gesture's own program: its choice, as the user may have changed it, is kept for it.
        choice.openingChoice = Shown(dialog);
    }
    Show(dialog, SameProgram(program, choice.opening) ? choice.openingChoice : StoredNumber(WhenRunning::Show));
    choice.current = program;
}

}  // namespace settings
