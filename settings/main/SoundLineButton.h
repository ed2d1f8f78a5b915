#pragma once

#include <windows.h>

#include <functional>

#include "RunTimeControls.h"
#include "SettingsProgram.h"

namespace settings {

// A push button on the sound box's line, made at run time, that opens the dialog of a global setting
// ("Timing...", "Brightness..."): the sound box, a global switch as those settings are, gives up the room
// at its right (its text takes far less). Each button comes right after the sound box in the tab order,
// so the one made last comes first, as they lie from left to right; each narrows the sound box to
// `soundWidth` (dialog units), so the one made last sets its final width.
class CSoundLineButton {
public:
    CSoundLineButton(CSettingsProgram& program, const RunTimeControl& button, int soundWidth,
                     std::function<void()> open)
        : m_program(program), m_button(button), m_soundWidth(soundWidth), m_open(std::move(open)) {}

    void Create(HWND dialog);
    // Again after a change of scale, with the dialog's new font, in the order of Create.
    void Place();
    bool OnCommand(int id, int code);

private:
    void NarrowSoundBox() const;

    CSettingsProgram& m_program;
    const RunTimeControl& m_button;
    int m_soundWidth;
    std::function<void()> m_open;
    HWND m_dialog = nullptr;
};

// "Timing..." at the right end of the line, and "Brightness..." left of it, as wide.
extern const RunTimeControl kTimingButton;
extern const RunTimeControl kBrightnessButton;

}  // namespace settings
