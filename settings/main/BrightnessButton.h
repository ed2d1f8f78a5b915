#pragma once

#include <windows.h>

#include <functional>

#include "SettingsProgram.h"

namespace settings {

// "Brightness..." on the sound box's line, left of Timing..., made at run time: the sound box gives up
// that room too (its text takes far less). It comes after the sound box and before Timing... in the tab
// order, as it lies, and opens the brightness dialog through `open`. Made after CTimingButton, which
// narrows the sound box to its first width; this part narrows it further.
class CBrightnessButton {
public:
    CBrightnessButton(CSettingsProgram& program, std::function<void()> open)
        : m_program(program), m_open(std::move(open)) {}

    void Create(HWND dialog);
    // Again after a change of scale, with the dialog's new font (after CTimingButton::Place).
    void Place();
    bool OnCommand(int id, int code);

private:
    CSettingsProgram& m_program;
    std::function<void()> m_open;
    HWND m_dialog = nullptr;
};

}  // namespace settings
