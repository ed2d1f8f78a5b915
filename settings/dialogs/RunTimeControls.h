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

}  // namespace settings
