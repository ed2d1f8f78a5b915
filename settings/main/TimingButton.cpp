#include "TimingButton.h"

#include "MainLayout.h"
#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

using namespace mainlayout;

const RunTimeControl kTimingButton = {IDC_TIMING,  L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP,
                                      kTimingLeft, kTimingTop, kTimingWidth, 14, textkey::kTimingOpenButton};

// The sound box ends short of the button: the template's box spans the dialog's width.
void NarrowSoundBox(HWND dialog) {
    HWND sound = GetDlgItem(dialog, IDC_CHECK_SOUND_MODE_SET);
    RECT size = {0, 0, kSoundWidth, kSoundHeight};
    MapDialogRect(dialog, &size);
    SetWindowPos(sound, nullptr, 0, 0, size.right, size.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void CTimingButton::Create(HWND dialog) {
    m_dialog = dialog;
    NarrowSoundBox(dialog);
    const RunTimeControl controls[] = {kTimingButton};
    CreateRunTimeControlsAfter(dialog, m_program.GetModule(), m_program, controls,
                               GetDlgItem(dialog, IDC_CHECK_SOUND_MODE_SET));
}

void CTimingButton::Place() {
    NarrowSoundBox(m_dialog);
    PlaceRunTimeControl(m_dialog, kTimingButton);
}

bool CTimingButton::OnCommand(int id, int code) {
    if (id != IDC_TIMING) {
        return false;
    }
    if (code == BN_CLICKED) {
        m_open();
    }
    return true;
}

}  // namespace settings
