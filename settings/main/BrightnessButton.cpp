#include "BrightnessButton.h"

#include "MainLayout.h"
#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

using namespace mainlayout;

const RunTimeControl kBrightnessButton = {IDC_BRIGHTNESS, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
                                          kBrightnessLeft, kTimingTop, kTimingWidth, 14,
                                          textkey::kBrightnessOpenButton};

// The sound box ends short of this button, as it ends short of Timing... without it.
void NarrowSoundBox(HWND dialog) {
    HWND sound = GetDlgItem(dialog, IDC_CHECK_SOUND_MODE_SET);
    RECT size = {0, 0, kSoundBesideBrightnessWidth, kSoundHeight};
    MapDialogRect(dialog, &size);
    SetWindowPos(sound, nullptr, 0, 0, size.right, size.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void CBrightnessButton::Create(HWND dialog) {
    m_dialog = dialog;
    NarrowSoundBox(dialog);
    const RunTimeControl controls[] = {kBrightnessButton};
    CreateRunTimeControlsAfter(dialog, m_program.GetModule(), m_program, controls,
                               GetDlgItem(dialog, IDC_CHECK_SOUND_MODE_SET));
}

void CBrightnessButton::Place() {
    NarrowSoundBox(m_dialog);
    PlaceRunTimeControl(m_dialog, kBrightnessButton);
}

bool CBrightnessButton::OnCommand(int id, int code) {
    if (id != IDC_BRIGHTNESS) {
        return false;
    }
    if (code == BN_CLICKED) {
        m_open();
    }
    return true;
}

}  // namespace settings
