#pragma once

#include <windows.h>

#include <string>

#include "ButtonStore.h"
#include "SettingsProgram.h"
#include "WorkingSettings.h"

namespace settings {

// The controls of one button's row in the main dialog.
struct ButtonRow {
    int ButtonId;            // push button that opens the button's assignment dialog
    int CheckId;             // enable check box
    int ActionLabelId;       // "program" or "keyboard event"
    int ExplanationLabelId;  // the button's explanation
};
extern const ButtonRow kButtonRows[kButtonCount];

// What a row says of the held and double gestures set in `record` (EnableButton not 0), after the press:
// "held: Screen snip; twice: Notepad", each label from the language file followed by the action's name
// (a program's explanation, else its file's title; a keyboard event as the row names it; a gesture set
// without either: the language file's "nothing chosen"). Empty when neither is set.
std::wstring GestureSummary(CSettingsProgram& program, const ButtonConfig& record);

// The main dialog's texts of its template (caption, explanations, the rows' captions, the sound box,
// Default, OK, Cancel) and the five rows: each row's check box and labels after the working record of
// its button, or, with a program shown, after that program's own setting of the button (its own-setting
// check box, made at run time, says which). Each row's second line names the other gestures set for the
// button (GestureSummary), beside the own-setting box when that shows. The push buttons only open the assignment dialogs, which
// the main dialog runs.
class CButtonRows {
public:
    CButtonRows(CSettingsProgram& program, CWorkingSettings& working) : m_program(program), m_working(working) {}

    // The template's texts in `dialog`; each row's explanation shows an "&" as it is.
    void SetTemplateTexts(HWND dialog);
    // The run-time part: the push buttons' own texts (a push button and its row's check box have the
    // same caption in the template, and so the same mnemonic) and the own-setting check boxes, hidden
    // until a program is shown, each after its row's check box in the tab order.
    void CreateRunTimeControls();
    void PlaceRunTimeControls();
    // The line below row `index` (0..4) that names its other gestures; hidden when none is set.
    static int GestureLineOf(int index);

    // Shows record `index` (0..4) in its row; a record without a program first takes its defaults. With a
    // program shown, the row shows the program's own setting of the button, or, greyed, the general one.
    void Refresh(int index);
    // Enables or greys the row's push button and labels after its check box, and keeps the state in the
    // record (with a program shown, in the program's own setting).
    void ApplyCheck(int index);
    // Both, for every row.
    void RefreshAll();
    // The own-setting box of row `index` was clicked: the button gets its own setting in the shown
    // program (starting as the general one) or follows the general one again.
    void OnOwnChecked(int index);
    // The rows show the buttons of `name` (empty: the general setting); a focus on a box that goes moves
    // to `focusAfter`.
    void ShowProgram(const std::wstring& name, HWND focusAfter);
    const std::wstring& ShownProgram() const { return m_shownProgram; }

    // The row whose check box, or whose own-setting box, is control `id`; -1 for none.
    static int RowOfCheck(int id);
    static int RowOfOwnBox(int id);
    static int RowOfButton(int id);

    void Attach(HWND dialog) { m_dialog = dialog; }

private:
    // Shows the row of `record`, or (`follows`) the general one greyed.
    void ShowRow(int index, const ButtonConfig& record, bool follows);

    CSettingsProgram& m_program;
    CWorkingSettings& m_working;
    HWND m_dialog = nullptr;
    // The program whose buttons the rows show; empty for all programs.
    std::wstring m_shownProgram;
};

}  // namespace settings
