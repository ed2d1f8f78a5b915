#pragma once

// Where the assignment dialog's controls go, in dialog units, beyond its template. The choice of the
// gesture that the dialog edits takes a row below the heading: the dialog grows by kGestureRowHeight and
// every template control but the heading moves down by as much (so that the template and its control
// table stay as they are), and so do the controls the dialog makes at run time below that row.
//
// The choice of what a program action does when its program already runs takes a row of its own below the
// command line and the Advanced... button, where the template has OK and Cancel: the dialog grows by
// kRunningRowHeight more, and OK and Cancel move down by it.

namespace settings {
namespace assignmentlayout {

constexpr int kGestureRowTop = 21;
constexpr int kGestureRowHeight = 16;

// The template's row of OK and Cancel, before the gesture row moves it.
constexpr int kTemplateOkRowTop = 276;
constexpr int kRunningRowTop = kTemplateOkRowTop + kGestureRowHeight;
constexpr int kRunningRowHeight = 16;

}  // namespace assignmentlayout
}  // namespace settings
