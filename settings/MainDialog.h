#pragma once

#include <windows.h>

#include "Dialog.h"
#include "SettingsProgram.h"

namespace settings {

// The controls of one button's row in the main dialog.
struct ButtonRow {
    int ButtonId;            // push button that opens the button's assignment dialog
    int CheckId;             // enable check box
    int ActionLabelId;       // "program" or "keyboard event"
    int ExplanationLabelId;  // the button's explanation
};
extern const ButtonRow kButtonRows[kButtonCount];

// The main dialog (template IDD_DIALOG1): the five buttons with their check boxes and labels, the device
// picture, the sound switch, Default, OK (saves) and Cancel (discards).
class CMainDialog : public CDialog {
public:
    explicit CMainDialog(CSettingsProgram& program) : m_program(program) {}
    ~CMainDialog() override;

    // Shows record `index` (0..4) in its row; a record without a program first takes its defaults.
    void RefreshButtonRow(int index);
    // Enables or greys the row's push button and labels after its check box, and keeps the state in the
    // record.
    void ApplyButtonCheck(int index);

    HICON GetSmallIcon() const { return m_smallIcon; }
    HICON GetLargeIcon() const { return m_largeIcon; }

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code, HWND control) override;
    void OnDestroy() override;

    // Runs the assignment dialog of `button` (1..5) modally, owned by this dialog, while CurrentButton is
    // that button.
    virtual INT_PTR RunButtonDialog(int button);

    CSettingsProgram& GetProgram() { return m_program; }

private:
    void SetItemTextFor(int id, const wchar_t* key) { m_program.SetItemText(GetWindow(), id, key); }
    void OnButtonPressed(int index);
    void OnRestoreDefaults();
    void OnOk();
    void OnCancel();
    void DestroyIcons();

    CSettingsProgram& m_program;
    HICON m_smallIcon = nullptr;
    HICON m_largeIcon = nullptr;
};

}  // namespace settings
