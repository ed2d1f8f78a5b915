/*
 * Makes child controls from table entries and places them again when the dialog's font or scale
 * has changed. Both paths convert the entry's dialog units through PlaceInPixels, and placing
 * finds the control by its id, so no window handles are kept here.
 */
#include "RunTimeControls.h"

namespace settings {

namespace {

RECT PlaceInPixels(HWND dialog, const RunTimeControl& control) {
    RECT place = {control.x, control.y, control.x + control.cx, control.y + control.cy};
    // Converts edges, not sizes, hence the right and bottom sums above: with base units of 8 by
    // 16, x 18 and width 120 give edges 18 and 138, then 36 and 276 pixels.
    MapDialogRect(dialog, &place);
    return place;
}

}  // namespace

HWND CreateRunTimeControl(HWND dialog, HINSTANCE module, CSettingsProgram& program, const RunTimeControl& control,
                          bool visible) {
    const RECT place = PlaceInPixels(dialog, control);
    HWND window = CreateWindowExW(0, control.className, L"", WS_CHILD | (visible ? WS_VISIBLE : 0) | control.style,
                                  place.left, place.top, place.right - place.left, place.bottom - place.top, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), module, nullptr);
    if (!window) {
        return nullptr;
    }
    SendMessageW(window, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    if (control.key) {
        program.SetItemText(dialog, control.id, control.key);
    }
    return window;
}

void PlaceRunTimeControl(HWND dialog, const RunTimeControl& control) {
    HWND window = GetDlgItem(dialog, control.id);
    if (!window) {
        return;
    }
    const RECT place = PlaceInPixels(dialog, control);
    SendMessageW(window, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
    SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // WM_SETFONT was sent without a redraw, so the repaint is asked for here, even if the size
    // stayed the same.
    InvalidateRect(window, nullptr, TRUE);
}

HWND CreateRunTimeControlsAfter(HWND dialog, HINSTANCE module, CSettingsProgram& program,
                                const RunTimeControl* controls, size_t count, HWND after) {
    for (size_t i = 0; i < count; ++i) {
        HWND made = CreateRunTimeControl(dialog, module, program, controls[i], true);
        if (!made) {
            // `after` stays at the last control made, so the next one still joins the order there.
            continue;
        }
        if (after) {
            // The order of sibling windows is the tab order.
            SetWindowPos(made, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
        after = made;
    }
    return after;
}

}  // namespace settings
