#pragma once

#include <windows.h>

#include "CcHandles.h"
#include "TextMgr.h"

namespace agent {

// The touch-panel driver's library "TpadApi.dll". The agent never calls into it: a library at the
// expected place with the three expected exports is the sign that the driver which posts the button
// messages is installed, and the library stays loaded for as long as the agent is bound to it.
class CTouchPanelDriver {
public:
    CTouchPanelDriver() = default;
    CTouchPanelDriver(const CTouchPanelDriver&) = delete;
    CTouchPanelDriver& operator=(const CTouchPanelDriver&) = delete;
    virtual ~CTouchPanelDriver() = default;

    // Loads the library from the Program Files folder (the USBRTP or the USBTab folder, chosen by the
    // settings file's "SECOND_DISP_FLAG") and checks its exports. True when bound.
    bool BindTouchPanelDriver(HWND window, CTextMgr& texts);
    void ReleaseTouchPanelDriver();
    bool IsBound() const { return m_bound; }

    // The full path the library is loaded from; false when it cannot be formed.
    static bool DriverLibraryPath(HWND window, CTextMgr& texts, wchar_t (&out)[kTextChars]);

private:
    CcScopedModule m_library;
    bool m_bound = false;
};

// True when the agent runs in the session that owns the console.
bool IsConsoleSession();
// True unless the power policy asks for a password when the machine resumes. A policy that cannot be
// read counts as asking for none: the buttons then work at once after a resume.
bool ResumeNeedsNoPassword();

}  // namespace agent
