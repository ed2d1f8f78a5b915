#pragma once

#include <windows.h>

#include <functional>

#include "SettingsProgram.h"

namespace settings {

// "Timing..." at the right end of the sound box's line, made at run time: the sound box, a global
// switch as the timings are, gives up the room at its right (its text takes far less). It comes after the
// sound box in the tab order and opens the timing dialog through `open`.
class CTimingButton {
public:
    CTimingButton(CSettingsProgram& program, std::function<void()> open)
        : m_program(program), m_open(std::move(open)) {}

    void Create(HWND dialog);
    // Again after a change of scale, with the dialog's new font.
    void Place();
    bool OnCommand(int id, int code);

private:
    CSettingsProgram& m_program;
    std::function<void()> m_open;
    HWND m_dialog = nullptr;
};

}  // namespace settings
