#pragma once

#include <windows.h>

#include <string>

#include "BrightnessSettings.h"
#include "Dialog.h"
#include "SettingsProgram.h"

namespace settings {

// A step typed into the brightness dialog's field: true, with `percent`, when `text` is one or more of
// the digits 0 to 9 and nothing else (leading zeros allowed) and its value lies within
// kMinBrightnessStep..kMaxBrightnessStep. As with the timings, a paste can put anything into a
// numbers-only field: blanks, signs, other scripts' digits and values of any length are refused, never
// cut or wrapped.
bool ParseBrightnessStep(const std::wstring& text, DWORD& percent);

// "Brightness..." (template IDD_BRIGHTNESS), opened from the main dialog: which screens the brightness
// buttons change (the built-in screen only, it and every external monitor, or only the screen with the
// mouse pointer), how far an external monitor steps (1 to 50 percent, typed or set with the up-down
// arrows) and whether the new level shows on screen. OK checks the step (a value outside the range is
// refused with a message naming it, and the field gets the focus) and keeps the settings
// (GetBrightness) for the main dialog's working settings, whose OK saves them; Cancel keeps nothing.
class CBrightnessDialog : public CDialog {
public:
    CBrightnessDialog(CSettingsProgram& program, const BrightnessSettings& brightness);

    // The settings as given, or as chosen once OK ended the dialog.
    const BrightnessSettings& GetBrightness() const { return m_brightness; }

protected:
    BOOL OnInitDialog() override;

private:
    void OnOk() override;

    CSettingsProgram& m_program;
    BrightnessSettings m_brightness;
};

}  // namespace settings
