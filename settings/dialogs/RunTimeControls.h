#pragma once

#include <windows.h>

#include "SettingsProgram.h"

namespace settings {

// A control that a dialog makes at run time beside its template's: its class, style, place in dialog
// units and the key of its text (null: none).
struct RunTimeControl {
    int id;
    const wchar_t* className;
    DWORD style;  // besides WS_CHILD (and WS_VISIBLE when made visible)
    int x, y, cx, cy;
    const wchar_t* key;
};

// Makes the control in its place with the dialog's font and its text; null when it cannot be made.
HWND CreateRunTimeControl(HWND dialog, HINSTANCE module, CSettingsProgram& program, const RunTimeControl& control,
                          bool visible);
// Places a control made so in the dialog's units with the dialog's font, which a change of scale replaces.
void PlaceRunTimeControl(HWND dialog, const RunTimeControl& control);

// Makes `count` controls visible, each after the one before in the tab order, the first after `after`
// (null: at the end). The last one made, or `after` when none was made.
HWND CreateRunTimeControlsAfter(HWND dialog, HINSTANCE module, CSettingsProgram& program,
                                const RunTimeControl* controls, size_t count, HWND after);
template <size_t N>
HWND CreateRunTimeControlsAfter(HWND dialog, HINSTANCE module, CSettingsProgram& program,
                                const RunTimeControl (&controls)[N], HWND after) {
    return CreateRunTimeControlsAfter(dialog, module, program, controls, N, after);
}
// PlaceRunTimeControl for each of a table.
template <size_t N>
void PlaceRunTimeControls(HWND dialog, const RunTimeControl (&controls)[N]) {
    for (const RunTimeControl& control : controls) {
        PlaceRunTimeControl(dialog, control);
    }
}

}  // namespace settings
