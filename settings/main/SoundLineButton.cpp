#include "SoundLineButton.h"

#include "MainLayout.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

using namespace mainlayout;

const RunTimeControl kTimingButton = {IDC_TIMING,  L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
                                      kTimingLeft, kTimingTop, kTimingWidth, 14, textkey::kTimingOpenButton};
const RunTimeControl kBrightnessButton = {IDC_BRIGHTNESS, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
                                          kBrightnessLeft, kTimingTop, kTimingWidth, 14,
                                          textkey::kBrightnessOpenButton};

// The template's box spans the dialog's width.
void CSoundLineButton::NarrowSoundBox() const {
    HWND sound = GetDlgItem(m_dialog, IDC_CHECK_SOUND_MODE_SET);
    RECT size = {0, 0, m_soundWidth, kSoundHeight};
    MapDialogRect(m_dialog, &size);
    SetWindowPos(sound, nullptr, 0, 0, size.right, size.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CSoundLineButton::Create(HWND dialog) {
    m_dialog = dialog;
    NarrowSoundBox();
    const RunTimeControl controls[] = {m_button};
    CreateRunTimeControlsAfter(dialog, m_program.GetModule(), m_program, controls,
                               GetDlgItem(dialog, IDC_CHECK_SOUND_MODE_SET));
}

void CSoundLineButton::Place() {
    NarrowSoundBox();
    PlaceRunTimeControl(m_dialog, m_button);
}

bool CSoundLineButton::OnCommand(int id, int code) {
    if (id != m_button.id) {
        return false;
    }
    if (code == BN_CLICKED) {
        m_open();
    }
    return true;
}

}  // namespace settings
