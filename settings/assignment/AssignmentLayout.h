#pragma once

// Where the assignment dialog's controls go, in dialog units, beyond its template. The choice of the
// gesture that the dialog edits takes a row below the heading: the dialog grows by kGestureRowHeight and
// every template control but the heading moves down by as much (so that the template and its control
// table stay as they are), and so do the controls the dialog makes at run time below that row.

namespace settings {
namespace assignmentlayout {

constexpr int kGestureRowTop = 21;
constexpr int kGestureRowHeight = 16;

}  // namespace assignmentlayout
}  // namespace settings
