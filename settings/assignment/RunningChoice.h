#pragma once

#include <windows.h>

#include <string>

#include "ButtonRecords.h"

namespace settings {

class CSettingsProgram;

// The assignment dialog's row "If it is already running:" (its label and drop-down list, made at run time
// below the command line), and what each gesture's choice becomes as the user picks programs: a program new
// to the gesture (any but the one it held when the dialog opened) gets "Show it"; the gesture's own program
// chosen again gets back the choice it had for it, as the user may have changed it meanwhile. Entry i of the
// list is the stored number i.
class CRunningChoice {
public:
    // Remembers each gesture's program and choice as the dialog opens on `record`.
    void Open(const ButtonConfig& record);
    // Makes the row in `dialog` with the press's choice, usable when the press starts a program.
    void Create(HWND dialog, HINSTANCE module, CSettingsProgram& program, const ButtonConfig& record);
    void Place(HWND dialog) const;
    // The choice as the list shows it: the stored number of a WhenRunning.
    int Shown(HWND dialog) const;
    // `gesture`'s record is shown: its choice, for its program.
    void ShowGesture(HWND dialog, Gesture gesture, const GestureConfig& record);
    // The command-line field names `program` for `gesture` now (empty: no program yet).
    void FollowProgram(HWND dialog, Gesture gesture, const std::wstring& program);

private:
    // Any number but the two choices shows "start it again", as the agent reads it.
    static void Show(HWND dialog, int storedIfRunning);

    // The program a gesture held when the dialog opened, the choice for that program (kept while another
    // program is chosen), and the program the choice shown now belongs to.
    struct GestureChoice {
        std::wstring opening;
        int openingChoice = 0;
        std::wstring current;
    };
    GestureChoice m_choices[kGestureCount];
};

}  // namespace settings
