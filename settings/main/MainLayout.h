#pragma once

// Where the main dialog's run-time controls go, in dialog units. The template's controls move to make
// room (TemplateShift): the choice of program takes a line above the picture, each row gets a second
// line for its own-setting check box, and the dialog grows by kStatusRowHeight for the status line below
// OK and Cancel, which takes two text lines (the longer translations wrap) beside the agent's start
// button. Export and Import sit between Default and OK; Timing... at the right end of the sound box's
// line and Brightness... left of it, which the sound box (the template's, as wide as the dialog) gives up.

namespace settings {
namespace mainlayout {

constexpr int kProgramLineHeight = 16;  // the template's controls from the picture down move by this
constexpr int kRowSpread = 6;           // and each row k by k times this more
constexpr int kBelowRowsShift = 42;     // the controls below the rows by this
constexpr int kStatusRowHeight = 22;
constexpr int kFirstRowTop = 163 + kProgramLineHeight;
constexpr int kRowPitch = 18 + kRowSpread;
constexpr int kOwnTop = 11;  // an own-setting check box below its row's top
constexpr int kBelowRowsTop = 274 + kBelowRowsShift;  // Default, Export, Import, OK and Cancel
constexpr int kStatusTop = 296 + kBelowRowsShift;
constexpr int kSoundTop = 258 + kBelowRowsShift;  // the sound box, moved below the rows
constexpr int kSoundHeight = 10;
constexpr int kTimingLeft = 292;  // above the status line's button, as wide
constexpr int kTimingWidth = 92;
constexpr int kTimingTop = kSoundTop - 2;  // a push button of 14 centred on the box's line
constexpr int kSoundWidth = kTimingLeft - 4 - 7;  // the box from its left at 7 to 4 short of the button
constexpr int kBrightnessLeft = kTimingLeft - 4 - kTimingWidth;  // left of Timing..., as wide
constexpr int kSoundBesideBrightnessWidth = kBrightnessLeft - 4 - 7;  // and the box short of it

}  // namespace mainlayout
}  // namespace settings
