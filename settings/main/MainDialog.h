#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "AgentStatusLine.h"
#include "ButtonRows.h"
#include "DevicePicture.h"
#include "Dialog.h"
#include "ProgramChoiceLine.h"
#include "SettingsProgram.h"
#include "SettingsTransfer.h"
#include "SoundLineButton.h"
#include "TransferButtons.h"
#include "WorkingSettings.h"

namespace settings {

// The main dialog (template IDD_DIALOG1): the five buttons with their rows (CButtonRows), the device
// picture, the sound switch, Default, OK (saves the working settings) and Cancel (discards them), and the
// controls it makes at run time (so that the template and its published control table stay as they
// are): the choice of program above the picture (CProgramChoiceLine), Export and Import beside Default
// (CTransferButtons) and the agent's status line below OK and Cancel (CAgentStatusLine). Each part owns
// its controls and answers their commands; the dialog only dispatches to them.
class CMainDialog : public CDialog {
public:
    // `agentFiles`: where the status line looks for the agent, its library and its logon start; null or
    // empty fields: where the program's own are.
    explicit CMainDialog(CSettingsProgram& program, const AgentFiles* agentFiles = nullptr);
    ~CMainDialog() override;

    static constexpr UINT kAgentChangedMessage = CAgentStatusLine::kAgentChangedMessage;
    // An agent started through the desktop shell gives no process to follow: its window has this long
    // (milliseconds, the timer kAgentStartTimer) to appear before the status line says that it did not
    // start. An agent that appears later still shows as running then.
    static constexpr UINT kAgentStartBound = 5000;
    static constexpr UINT_PTR kAgentStartTimer = CAgentStatusLine::kAgentStartTimer;

    // The status line's state as last shown.
    AgentState GetAgentState() const { return m_statusLine.State(); }
    // Asks the agent's state afresh and shows it (what the watch's message does).
    void RefreshAgentStatus() { m_statusLine.Refresh(); }
    bool StartAgent() { return m_statusLine.StartAgent(); }
    bool RestoreLogonStart() { return m_statusLine.RestoreLogonStart(); }

    transfer::Result ExportSettingsTo(const wchar_t* path) { return m_transfer.ExportTo(path); }
    bool ImportSettingsFrom(const wchar_t* path) { return m_transfer.ImportFrom(path); }

    void RefreshButtonRow(int index) { m_rows.Refresh(index); }
    void ApplyButtonCheck(int index) { m_rows.ApplyCheck(index); }

    // The program whose buttons the rows show: its file name, or empty for all programs.
    const std::wstring& GetShownProgram() const { return m_rows.ShownProgram(); }
    bool ShowProgram(const std::wstring& name) { return m_programChoice.Show(name); }
    bool AddProgram() { return m_programChoice.Add(); }
    bool RemoveShownProgram() { return m_programChoice.RemoveShown(); }

    // What the dialog's controls edit and its OK writes: read when the dialog opens.
    CWorkingSettings& GetWorking() { return m_working; }

    HICON GetSmallIcon() const { return m_smallIcon.Get(); }
    HICON GetLargeIcon() const { return m_largeIcon.Get(); }
    // What the device picture control paints.
    const DevicePicture& GetDevicePicture() const { return m_devicePicture; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroy() override;
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;
    void OnDpiChangeSettled(UINT dpi) override;

    // Runs the assignment dialog of `button` (1..5) modally, owned by this dialog, over the button's
    // working record, which OK replaces with the edited one (all three gestures); a gesture whose working
    // folder it changed is marked so (CWorkingSettings::MarkFolderChanged).
    virtual INT_PTR RunAssignmentDialog(int button);
    // Runs the assignment dialog of `button` modally over `record`, which OK replaces with the edited one
    // (and `folderChanged` says whether its working folder changed). The result of the dialog.
    virtual INT_PTR RunAssignmentDialogOver(int button, ButtonConfig& record, bool& folderChanged);
    // Runs the add program dialog; IDOK with the chosen program's path and file name.
    virtual INT_PTR RunAddProgramDialog(std::wstring& path, std::wstring& name);
    // Runs the timing dialog modally over the working timings, which its OK replaces. Its result.
    virtual INT_PTR RunTimingDialog();
    // Runs the brightness dialog modally over the working brightness settings, which its OK replaces.
    // Its result.
    virtual INT_PTR RunBrightnessDialog();
    // The system's file dialog for the export (`save`) or the import; false when the user cancels, or
    // (after a message) when the dialog fails.
    virtual bool ChooseTransferFile(bool save, wchar_t (&path)[MAX_PATH]);
    // Shows the file dialog itself: true when a file was chosen; otherwise `error` holds the common
    // dialogs' extended error, 0 when the user cancelled.
    virtual bool RunFileDialog(OPENFILENAMEW& choice, bool save, DWORD& error);
    // Whether this program runs with administrator rights; then what it starts goes through the shell.
    virtual bool RunsElevated();
    // Starts `program` in `folder` through the desktop shell, with the user's unelevated rights.
    virtual bool StartThroughShell(const wchar_t* program, const wchar_t* folder);
    // The time an agent started through the shell has to appear (kAgentStartBound).
    virtual UINT AgentStartBound();

    CSettingsProgram& GetProgram() { return m_program; }

private:
    void OnButtonPressed(int index);
    void OnRestoreDefaults();
    void OnOk() override;
    // The sound box after the working sound switch.
    void ShowSound();
    // The window icons at the sizes of `dpi`.
    void LoadWindowIcons(UINT dpi);
    // The dialog grown and the template's controls moved to make room for the run-time controls.
    void MakeRoomForRunTimeControls();
    void CreateRunTimeControls();

    CSettingsProgram& m_program;
    // What the dialogs edit and OK writes.
    CWorkingSettings m_working;
    CButtonRows m_rows;
    CProgramChoiceLine m_programChoice;
    CTransferButtons m_transfer;
    CSoundLineButton m_timing;
    CSoundLineButton m_brightness;
    CAgentStatusLine m_statusLine;
    CcIcon m_smallIcon;
    CcIcon m_largeIcon;
    DevicePicture m_devicePicture;
};

}  // namespace settings
