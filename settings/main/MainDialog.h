#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "AgentStatus.h"
#include "DevicePicture.h"
#include "Dialog.h"
#include "RunningProcesses.h"
#include "SettingsProgram.h"
#include "SettingsTransfer.h"

namespace settings {

// The controls of one button's row in the main dialog.
struct ButtonRow {
    int ButtonId;            // push button that opens the button's assignment dialog
    int CheckId;             // enable check box
    int ActionLabelId;       // "program" or "keyboard event"
    int ExplanationLabelId;  // the button's explanation
};
extern const ButtonRow kButtonRows[kButtonCount];

// Where the agent and its touch-panel library are, for the program's main dialog. Given them, the dialog
// creates its run-time controls (at run time, so that the template and its published control table stay
// as they are): below the rows, the agent's status line with a button that starts the agent, and
// "Export..."/"Import..." beside Default. With them the push buttons beside the picture take texts of
// their own (their mnemonics differ from the rows' check boxes'), and the assignment dialogs it opens
// label their lists. The settings program always gives them; only tests of the bare template do not.
struct AgentFiles {
    // The agent program that the start button starts: SentrelBtnCtrlHideWindow.exe beside the settings
    // program, by its full path.
    wchar_t AgentProgram[kTextChars] = L"";
    // The touch-panel driver library whose presence the status line reports (the agent's choice of
    // folder); empty: asked at start (AgentDriverLibraryPath).
    wchar_t DriverLibrary[kTextChars] = L"";
    // The key below HKEY_CURRENT_USER whose value starts the agent at logon; empty: the user's Run key.
    wchar_t LogonRunKey[kTextChars] = L"";
};

// Whether taking an import changes what a button starts, from its record `before` (the working copy as it
// stands) to `after` (what OK would save with the import): true when `after` starts a program (enabled, a
// program start, a program named) and its enabling, kind, program, command line or working folder differ
// from `before`'s. A button switched to a key, or off, starts nothing that needs asking about. The
// import's question lists exactly these buttons, in the settings key and in every program's own setting.
bool ImportChangesStart(const ButtonConfig& before, const ButtonConfig& after);

// The main dialog (template IDD_DIALOG1): the five buttons with their check boxes and labels, the device
// picture, the sound switch, Default, OK (saves) and Cancel (discards); with `agentFiles` also the run-time
// controls: the agent's status line and the settings' export and import.
class CMainDialog : public CDialog {
public:
    explicit CMainDialog(CSettingsProgram& program, const AgentFiles* agentFiles = nullptr);
    ~CMainDialog() override;

    // Posted by the agent watch when the agent may have started or ended.
    static constexpr UINT kAgentChangedMessage = WM_APP + 16;
    // An agent started through the desktop shell gives no process to follow: its window has this long
    // (milliseconds, the timer kAgentStartTimer) to appear before the status line says that it did not
    // start. An agent that appears later still shows as running then.
    static constexpr UINT kAgentStartBound = 5000;
    static constexpr UINT_PTR kAgentStartTimer = 1;

    // The status line's state as last shown (NotRunning without the run-time controls).
    AgentState GetAgentState() const { return m_agentState; }
    // Asks the agent's state afresh and shows it (what the watch's message does).
    void RefreshAgentStatus();
    // Starts the agent from AgentProgram; false (and a message) when it cannot be started.
    bool StartAgent();
    // Writes the agent's start at logon back as the installer does; false (and a message) when it cannot.
    bool RestoreLogonStart();

    // Export: the working records and the sound switch, as the dialog shows them, to `path`. On failure a
    // message box says why. Done or the failure.
    transfer::Result ExportSettingsTo(const wchar_t* path);
    // Import: reads and checks the whole file; only when it is accepted, and the user agrees to the
    // programs it makes the buttons start (a question lists them, when there are any), are the working
    // records and the sound switch filled and the rows refreshed (OK saves them, Cancel discards them).
    // On refusal a message box says why and nothing changes. True when the file's settings were taken.
    bool ImportSettingsFrom(const wchar_t* path);

    // Shows record `index` (0..4) in its row; a record without a program first takes its defaults. With a
    // program chosen, the row shows the program's own setting of the button, or, greyed, the general one.
    void RefreshButtonRow(int index);
    // Enables or greys the row's push button and labels after its check box, and keeps the state in the
    // record (with a program chosen, in the program's own setting).
    void ApplyButtonCheck(int index);

    // The program whose buttons the rows show: its file name, or empty for all programs.
    const std::wstring& GetShownProgram() const { return m_shownProgram; }
    // Shows the buttons of `name` (a program in the drop-down, compared without case; empty: all
    // programs), as choosing it in "Buttons for:" does. False when the drop-down has no such program.
    bool ShowProgram(const std::wstring& name);
    // "Add program...": the add program dialog, then the chosen program shown (added to the working copies
    // unless it is there). False when nothing was added or shown.
    bool AddProgram();
    // "Remove": after the user agrees, the shown program's settings leave the working copies and the rows
    // show all programs. False when nothing was removed.
    bool RemoveShownProgram();

    HICON GetSmallIcon() const { return m_smallIcon.Get(); }
    HICON GetLargeIcon() const { return m_largeIcon.Get(); }
    // What the device picture control paints.
    const DevicePicture& GetDevicePicture() const { return m_devicePicture; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    void OnDestroy() override;
    void OnDpiChanged(UINT dpi, const RECT& suggested) override;
    void OnDpiChangeSettled(UINT dpi) override;

    // Runs the assignment dialog of `button` (1..5) modally, owned by this dialog, over a copy of the
    // button's working record; OK copies the edited record back. CurrentButton names the button meanwhile.
    virtual INT_PTR RunAssignmentDialog(int button);
    // Runs the assignment dialog of `button` modally over `record`, which OK replaces with the edited one
    // (and `folderChanged` says whether its working folder changed). The result of the dialog.
    virtual INT_PTR RunAssignmentDialogOver(int button, ButtonConfig& record, bool& folderChanged);
    // Runs the add program dialog; IDOK with the chosen program's path and file name.
    virtual INT_PTR RunAddProgramDialog(std::wstring& path, std::wstring& name);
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
    BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    CSettingsProgram& GetProgram() { return m_program; }

private:
    void SetItemTextFor(int id, const wchar_t* key) { m_program.SetItemText(GetWindow(), id, key); }
    void OnButtonPressed(int index);
    void OnRestoreDefaults();
    void OnOk();
    void OnCancel();
    void DestroyIcons();
    // The window icons at the sizes of `dpi`.
    void LoadWindowIcons(UINT dpi);
    // The run-time controls at their places in dialog units, in the dialog's font.
    void PlaceRunTimeControls();
    void CreateRunTimeControls();
    void ShowTransferProblem(transfer::Result result, const transfer::Problem& problem);
    void ShowMessage(const wchar_t* key, UINT icon);
    // The choice of program: its drop-down filled again from the working copies, `select` chosen.
    void FillProgramChoice(const std::wstring& select);
    void OnProgramChosen();
    // The time of an agent started through the shell is up.
    void OnAgentStartBound();
    void OnOwnChecked(int index);
    // Shows the row of a program's button: its own `record`, or (`follows`) the general one greyed.
    void ShowRow(int index, const ButtonConfig& record, bool follows);
    int ProgramIcon(const std::wstring& name);

    CSettingsProgram& m_program;
    CcIcon m_smallIcon;
    CcIcon m_largeIcon;
    bool m_hasRunTimeControls = false;
    AgentFiles m_agentFiles;
    AgentState m_agentState = AgentState::NotRunning;
    CAgentWatch m_agentWatch;
    // An agent started from the status line whose window has not appeared yet: its button stays greyed.
    bool m_agentStarting = false;
    // An agent started through the desktop shell whose window has not appeared yet (the button stays
    // offered), and one whose window did not appear within AgentStartBound: the line says so until an
    // agent runs or the next start.
    bool m_shellStartPending = false;
    bool m_agentDidNotStart = false;
    // The working folders set here (by an import or in the advanced dialog), which OK writes besides what
    // SaveButtonConfigs writes (it never writes CurrentDir, so a folder nobody set stays as stored).
    bool m_changedDir[kButtonCount] = {};
    DevicePicture m_devicePicture;
    // The program whose buttons the rows show; empty for all programs.
    std::wstring m_shownProgram;
    // The programs' keys could be read when the dialog opened: otherwise their choice stays greyed.
    bool m_programsRead = false;
    // The shell's small icons, borrowed for the drop-down (never destroyed), and the paths of the programs
    // that showed a window when the icons were first asked.
    HIMAGELIST m_systemIcons = nullptr;
    std::vector<RunningProcess> m_running;
    bool m_runningListed = false;
};

}  // namespace settings
