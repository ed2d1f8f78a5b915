#pragma once

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "Dialog.h"
#include "RunningProcesses.h"
#include "SettingsProgram.h"

namespace settings {

// "Add program" (template IDD_ADD_PROGRAM), opened from the main dialog: the programs that show a window
// now (file name, window title, icon), and "Browse..." for a program file. OK with a program selected, or
// a program file chosen by browsing, ends it with IDOK and the program's path and file name; Cancel with 0.
class CAddProgramDialog : public CDialog {
public:
    explicit CAddProgramDialog(CSettingsProgram& program) : m_program(program) {}

    // The chosen program once the dialog ended with IDOK.
    const std::wstring& GetChosenPath() const { return m_chosenPath; }
    const std::wstring& GetChosenName() const { return m_chosenName; }
    // The programs the list offers, in its order.
    const std::vector<RunningProcess>& GetOffered() const { return m_offered; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    BOOL OnNotify(int id, NMHDR* header) override;

    // The running processes to offer (ListRunningProcesses).
    virtual std::vector<RunningProcess> ListProcesses();
    // The system's open dialog (RunCommonFileDialog).
    virtual bool RunFileDialog(OPENFILENAMEW& choice, DWORD& error);

private:
    void OnBrowse();
    void OnOk() override;
    void UpdateOk();
    bool Choose(const std::wstring& path);

    CSettingsProgram& m_program;
    std::vector<RunningProcess> m_offered;
    std::wstring m_chosenPath;
    std::wstring m_chosenName;
};

}  // namespace settings
