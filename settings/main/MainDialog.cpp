#include "MainDialog.h"

#include <commctrl.h>

#include <cwchar>
#include <string>
#include <vector>

#include "AddProgramDialog.h"
#include "AssignmentDialog.h"
#include "CcHandles.h"
#include "Dpi.h"
#include "FileDialog.h"
#include "MainLayout.h"
#include "StartMenu.h"
#include "TextKeys.h"
#include "BrightnessDialog.h"
#include "TimingDialog.h"
#include "UnelevatedStart.h"
#include "resource.h"

namespace settings {

namespace {

using namespace mainlayout;

// How far down a template control moves to make room for the run-time controls, in dialog units.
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

CMainDialog::CMainDialog(CSettingsProgram& program, const AgentFiles* agentFiles)
    : m_program(program),
      m_rows(program, m_working),
      m_programChoice(program, m_working, m_rows,
                      [this](std::wstring& path, std::wstring& name) { return RunAddProgramDialog(path, name); }),
      m_transfer(
          program, m_working, [this](bool save, wchar_t(&path)[MAX_PATH]) { return ChooseTransferFile(save, path); },
          [this] {
              // The rows show the shown program's buttons as the file left them; programs it brought are
              // offered.
              ShowSound();
              m_programChoice.Fill(m_rows.ShownProgram());
          }),
      m_timing(program, kTimingButton, mainlayout::kSoundWidth, [this] { RunTimingDialog(); }),
      m_brightness(program, kBrightnessButton, mainlayout::kSoundBesideBrightnessWidth, [this] { RunBrightnessDialog(); }),
      m_statusLine(program, agentFiles ? *agentFiles : AgentFiles(),
                   AgentStartSystem{[this] { return RunsElevated(); },
                                    [this](const wchar_t* file, const wchar_t* folder) {
                                        return StartThroughShell(file, folder);
                                    },
                                    [this] { return AgentStartBound(); }}) {}

CMainDialog::~CMainDialog() {
    m_statusLine.Stop();
    m_smallIcon.Reset();
    m_largeIcon.Reset();
}

BOOL CMainDialog::OnInitDialog() {
    HWND dialog = GetWindow();
    m_working.Load(m_program.GetStore(), m_program.GetProgramsKey());
    m_rows.Attach(dialog);

    LoadWindowIcons(WindowDpi(dialog));
    SetUpDevicePicture(m_program.GetModule(), dialog, IDC_DEVICE_PICTURE, IDB_DEVICE_PICTURE, m_devicePicture,
                       IDB_DEVICE_PICTURE_LARGE);
    m_rows.SetTemplateTexts(dialog);
    // The rows are filled when the choice of program (all programs at first) is made, below.
    // Only exactly 1 means the sound is on; anything else shows an empty box rather than a third state.
    ShowSound();
    CreateRunTimeControls();

    // The dialog shows once the Start Menu is listed (a bounded listing; names and icons follow later).
    m_program.GetCatalogue().ScanStartMenuEntries();

    // The main dialog has no owner: nothing to centre over, and DS_CENTER has already placed it.
    CenterWindowOver(GetParent(dialog), dialog, 1);
    // The focus starts on the buttons, as it did before the choice of program came above them (the space
    // bar opens button 1's assignment): the first control after that choice. Set as the dialog manager
    // sets the first focus, OK staying the default button (WM_NEXTDLGCTL would make a push button the
    // default, and Enter would then open its assignment rather than save).
    SetFocus(GetNextDlgTabItem(dialog, GetItem(IDC_REMOVE_PROGRAM), FALSE));
    return FALSE;
}

void CMainDialog::MakeRoomForRunTimeControls() {
    HWND dialog = GetWindow();
    // Room for the choice of program and the rows' second lines, and below OK and Cancel.
    RECT grow = {0, 0, 0, kBelowRowsShift + kStatusRowHeight};
    MapDialogRect(dialog, &grow);
    RECT frame = {};
    GetWindowRect(dialog, &frame);
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + grow.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    struct Move {
        HWND child;
        POINT to;
    };
    std::vector<Move> moves;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT shift = {0, 0, 0, TemplateShift(GetDlgCtrlID(child))};
        MapDialogRect(dialog, &shift);
        RECT place = {};
        GetWindowRect(child, &place);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
        moves.push_back({child, {place.left, place.top + shift.bottom}});
    }
    // All moves in one batch: under Wine each SetWindowPos of a child is a round of its own. A batch that
    // fails is dropped whole (DeferWindowPos frees it): then they move one by one, to the same places.
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    HDWP batch = BeginDeferWindowPos(static_cast<int>(moves.size()));
    for (const Move& move : moves) {
        batch = batch ? DeferWindowPos(batch, move.child, nullptr, move.to.x, move.to.y, 0, 0, flags) : nullptr;
    }
    if (!batch || !EndDeferWindowPos(batch)) {
        for (const Move& move : moves) {
            SetWindowPos(move.child, nullptr, move.to.x, move.to.y, 0, 0, flags);
        }
    }
}

void CMainDialog::CreateRunTimeControls() {
    HWND dialog = GetWindow();
    MakeRoomForRunTimeControls();
    // The tab order: the explanations, the choice of program with its buttons, the picture's buttons, ...;
    // each row's check box, then its own-setting box; the sound box, Brightness..., Timing...; Default,
    // Export, Import,
    // OK, Cancel, ..., start.
    m_programChoice.Create(dialog);
    m_rows.CreateRunTimeControls();
    m_timing.Create(dialog);
    m_brightness.Create(dialog);
    m_transfer.Create(dialog);
    m_statusLine.Create(dialog);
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
    m_programChoice.Place();
    m_rows.PlaceRunTimeControls();
    m_timing.Place();
    m_brightness.Place();
    m_transfer.Place();
    m_statusLine.Place();
}

INT_PTR CMainDialog::RunAssignmentDialog(int button) {
    if (button < 1 || button > kButtonCount) {
        return 0;
    }
    bool folderChanged = false;
    ButtonConfig& record = m_working.Record(button - 1);
    const ButtonConfig before = record;
    const INT_PTR result = RunAssignmentDialogOver(button, record, folderChanged);
    if (folderChanged) {
        m_working.MarkFolderChanged(button - 1);
    }
    // A working folder set for a held or double gesture is marked for that gesture, as the press's is.
    if (result == IDOK) {
        for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
            if (wcscmp(GestureOf(before, gesture).CurrentDir, GestureOf(record, gesture).CurrentDir) != 0) {
                m_working.MarkFolderChanged(button - 1, gesture);
            }
        }
    }
    return result;
}

INT_PTR CMainDialog::RunAssignmentDialogOver(int button, ButtonConfig& record, bool& folderChanged) {
    folderChanged = false;
    // The program's dialog names its lists for the keyboard and screen readers.
    CAssignmentDialog dialog(m_program, button, record, true);
    const INT_PTR result = dialog.RunModal(m_program.GetModule(), IDD_ASSIGNMENT, GetWindow());
    // Only OK gives the edited record back; whatever else ended the dialog leaves the working record.
    if (result == IDOK) {
        folderChanged = wcscmp(record.CurrentDir, dialog.GetRecord().CurrentDir) != 0;
        record = dialog.GetRecord();
    }
    return result;
}

void CMainDialog::OnButtonPressed(int index) {
    const std::wstring& shown = m_rows.ShownProgram();
    CProgramCopies& programs = m_working.Programs();
    if (shown.empty()) {
        RunAssignmentDialog(index + 1);
    } else if (programs.IsOwn(shown, index + 1)) {
        // The program's own setting, edited as a copy; the view style is the same in every program.
        ButtonConfig& general = m_working.Record(index);
        ButtonConfig own = programs.RecordOf(shown, index + 1, general);
        bool folderChanged = false;
        if (RunAssignmentDialogOver(index + 1, own, folderChanged) == IDOK) {
            general.ViewStyle = own.ViewStyle;
            programs.SetRecord(shown, index + 1, &own);
        }
    }
    // Whatever the assignment dialog did, the row shows the working record.
    m_rows.Refresh(index);
    m_rows.ApplyCheck(index);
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

INT_PTR CMainDialog::RunTimingDialog() {
    CTimingDialog dialog(m_program, m_working.Timings());
    const INT_PTR result = dialog.RunModal(m_program.GetModule(), IDD_TIMING, GetWindow());
    // Only OK gives the typed timings back; the main dialog's OK saves them with the rest.
    if (result == IDOK) {
        m_working.SetTimings(dialog.GetTimings());
    }
    return result;
}

INT_PTR CMainDialog::RunBrightnessDialog() {
    CBrightnessDialog dialog(m_program, m_working.Brightness());
    const INT_PTR result = dialog.RunModal(m_program.GetModule(), IDD_BRIGHTNESS, GetWindow());
    // Only OK gives the chosen settings back; the main dialog's OK saves them with the rest.
    if (result == IDOK) {
        m_working.SetBrightness(dialog.GetBrightness());
    }
    return result;
}

void CMainDialog::ShowSound() {
    CheckDlgButton(GetWindow(), IDC_CHECK_SOUND_MODE_SET, m_working.SoundOn() ? BST_CHECKED : BST_UNCHECKED);
}

void CMainDialog::OnRestoreDefaults() {
    m_program.GetTexts().SetSection(textkey::kDefaultSection);
    if (MessageBoxW(GetWindow(), m_program.Text(textkey::kMsgLoadDefault).c_str(),
                    m_program.Text(textkey::kMsgBoxTitle).c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK) {
        return;
    }
    m_working.LoadDefaults(m_program.GetStore(), CButtonStore::kAllButtons);
    m_rows.RefreshAll();
    // Restoring the defaults switches the sound on, whatever the default in the settings file says.
    m_working.SetSoundOn(true);
    ShowSound();
}

void CMainDialog::OnOk() {
    // The records, the folders set here, the sound switch and the programs' own settings, all in one
    // write: all of it or none (a failure puts back what it had written and removes the keys it made), so
    // that "Cancel to close without saving" stays true.
    const transfer::Result result = m_working.Save(m_program.GetStore(), m_program.GetProgramsKey());
    if (result != transfer::Result::Done) {
        // Closing now would lose the user's choices without a word: say so and stay open.
        if (result == transfer::Result::TooManyPrograms || result == transfer::Result::TooManyStoredPrograms) {
            ShowTransferProblem(m_program, GetWindow(), result, transfer::Problem());
        } else {
            m_program.ShowMessage(GetWindow(), textkey::kMsgSaveFailed, MB_ICONWARNING);
        }
        return;
    }
    End(IDOK);
}

BOOL CMainDialog::OnCommand(int id, int code, HWND control) {
    if (const int row = CButtonRows::RowOfButton(id); row >= 0) {
        OnButtonPressed(row);
        return TRUE;
    }
    if (const int row = CButtonRows::RowOfCheck(id); row >= 0) {
        m_rows.ApplyCheck(row);
        return TRUE;
    }
    if (const int row = CButtonRows::RowOfOwnBox(id); row >= 0) {
        m_rows.OnOwnChecked(row);
        return TRUE;
    }
    switch (id) {
    case IDC_CHECK_SOUND_MODE_SET:
        m_working.SetSoundOn(IsDlgButtonChecked(GetWindow(), IDC_CHECK_SOUND_MODE_SET) == BST_CHECKED);
        return TRUE;
    case IDC_DEFAULT:
        OnRestoreDefaults();
        return TRUE;
    default:
        break;
    }
    return m_programChoice.OnCommand(id, code) || m_transfer.OnCommand(id) || m_timing.OnCommand(id, code) ||
           m_brightness.OnCommand(id, code) ||
           m_statusLine.OnCommand(id) ||
           CDialog::OnCommand(id, code, control);
}

BOOL CMainDialog::OnMessage(UINT message, WPARAM wParam, LPARAM) {
    return m_statusLine.OnMessage(message, wParam);
}

bool CMainDialog::ChooseTransferFile(bool save, wchar_t (&path)[MAX_PATH]) {
    return m_transfer.ChooseWith(save, path, [this](OPENFILENAMEW& choice, bool forSave, DWORD& error) {
        return RunFileDialog(choice, forSave, error);
    });
}

bool CMainDialog::RunFileDialog(OPENFILENAMEW& choice, bool save, DWORD& error) {
    return RunCommonFileDialog(choice, save, error);
}

bool CMainDialog::RunsElevated() { return elevation::ProcessRunsElevated(); }

bool CMainDialog::StartThroughShell(const wchar_t* program, const wchar_t* folder) {
    return elevation::StartThroughDesktopShell(program, folder);
}

UINT CMainDialog::AgentStartBound() { return kAgentStartBound; }

void CMainDialog::OnDestroy() {
    m_statusLine.Stop();
    m_program.GetCatalogue().ClearCatalogue();
    m_smallIcon.Reset();
    m_largeIcon.Reset();
    RestoreDevicePicture(m_devicePicture);
}

}  // namespace settings
