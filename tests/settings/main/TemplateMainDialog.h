#pragma once

#include <windows.h>

#include "ButtonRows.h"
#include "Dialog.h"
#include "SettingsProgram.h"
#include "WorkingSettings.h"
#include "resource.h"

namespace settingstest {

// The main dialog's template as the main dialog fills it before it makes its run-time controls: the
// caption, the template's texts and the rows after the stored records, the sound box; no control more.
// For tests that compare against the template itself (its control table, the room the run-time
// controls take).
class TemplateMainDialog : public CDialog {
public:
    explicit TemplateMainDialog(settings::CSettingsProgram& program) : m_program(program), m_rows(program, m_working) {}

protected:
    BOOL OnInitDialog() override {
        m_working.Load(m_program.GetStore(), m_program.GetProgramsKey());
        m_rows.SetTemplateTexts(GetWindow());
        m_rows.RefreshAll();
        CheckDlgButton(GetWindow(), IDC_CHECK_SOUND_MODE_SET, m_working.SoundOn() ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
    }

private:
    settings::CSettingsProgram& m_program;
    settings::CWorkingSettings m_working;
    settings::CButtonRows m_rows;
};

}  // namespace settingstest
