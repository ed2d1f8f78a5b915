#pragma once

// Measures a dialog as it is on screen: every visible text against the room its control gives it, the
// controls against each other, and the main dialog's picture buttons against the picture's squares.
#include <windows.h>

#include <string>
#include <vector>

namespace dpilayout {

std::string Utf8(const std::wstring& text);

// The visible statics, push buttons, check boxes and radio buttons among `dialog`'s children (whatever
// made them: template or code) whose text, measured with the control's own font and wrapped as the
// control wraps it, needs more room than the control's client area gives. A check box's or radio
// button's box and the gap before its text count. Statics that end in an ellipsis are cut on purpose:
// only their line's height is checked. One line per control: id, text, room and need.
// `measured`, when given, receives the ids of the controls measured.
std::vector<std::wstring> TextsThatDoNotFit(HWND dialog, std::vector<int>* measured = nullptr);

// Pairs of visible children of `dialog` whose window rectangles overlap. No two controls of the
// settings program's dialogs are meant to overlap.
std::vector<std::wstring> OverlappingControls(HWND dialog);

// The main dialog's five push buttons that do not sit beside their squares in the device picture: the
// button's middle must lie within its square's rows, buttons 1 to 3 left of the picture and 4 and 5
// right of it, each nearer to the picture than half its own width.
std::vector<std::wstring> ButtonsAwayFromTheirSquares(HWND mainDialog);

}  // namespace dpilayout
