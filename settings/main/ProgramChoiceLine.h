#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ButtonRows.h"
#include "RunningProcesses.h"
#include "SettingsProgram.h"
#include "WorkingSettings.h"

namespace settings {

// The line above the picture that chooses whose buttons the rows show: "Buttons for:" with a drop-down
// of all programs and the programs of the working copies (with their icons), "Add program..." and
// "Remove". Made at run time; it answers its own controls' commands.
class CProgramChoiceLine {
public:
    // Runs the add program dialog over the main dialog: IDOK with the chosen program's path and file name.
    using AddProgramDialog = std::function<INT_PTR(std::wstring& path, std::wstring& name)>;

    CProgramChoiceLine(CSettingsProgram& program, CWorkingSettings& working, CButtonRows& rows,
                       AddProgramDialog addProgramDialog)
        : m_program(program), m_working(working), m_rows(rows), m_addProgramDialog(std::move(addProgramDialog)) {}

    // Makes the controls after the template's explanations in the tab order, fills the drop-down (all
    // programs chosen) and greys the choice when the programs' keys could not be read.
    void Create(HWND dialog);
    void Place();
    // The command of control `id`, when it is one of this line's.
    bool OnCommand(int id, int code);

    // Fills the drop-down again from the working copies, `select` chosen (compared without case; empty or
    // unknown: all programs), and the rows show that choice.
    void Fill(const std::wstring& select);
    // Shows the buttons of `name` (empty: all programs) as choosing it does; false when no such program.
    bool Show(const std::wstring& name);
    // "Add program...": the add program dialog, then the chosen program shown (added to the working copies
    // unless it is there). False when nothing was added or shown.
    bool Add();
    // "Remove": after the user agrees, the shown program's settings leave the working copies and the rows
    // show all programs. False when nothing was removed.
    bool RemoveShown();

private:
    void OnChosen();
    int ProgramIcon(const std::wstring& name);

    CSettingsProgram& m_program;
    CWorkingSettings& m_working;
    CButtonRows& m_rows;
    AddProgramDialog m_addProgramDialog;
    HWND m_dialog = nullptr;
    // The paths of the programs that showed a window when the icons were first asked.
    std::vector<RunningProcess> m_running;
    bool m_runningListed = false;
};

}  // namespace settings
