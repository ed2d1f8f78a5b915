// The real agent as the benches run it: copied into a folder of its own beside KeyPulse, the sound and a
// language file of the bench's, started, found by its window and stopped with "/E".
#pragma once

#include <windows.h>

#include <string>

#include "CcHandles.h"
#include "TestSupport.h"

namespace agentbench {

// The bound on every wait of the agent benches.
constexpr DWORD kWait = 20000;

// An agent installed from `agentProgram` as `folder`\SentrelBtnCtrlHideWindow.exe, beside KeyPulse, the
// sound and a language folder "Test" (below `temp`, which holds `folder`) whose settings file has the sound
// off and repeats after 500 ms, then every 100 ms. Returns the agent's path.
std::wstring InstallAgent(const testsupport::TempDir& temp, const std::wstring& folder, const std::wstring& agentProgram);

// The installed agent, started from a folder of its own with the sound off, and stopped with "/E" when
// it goes.
class InstalledAgent {
public:
    InstalledAgent();
    ~InstalledAgent() { Stop(); }
    InstalledAgent(const InstalledAgent&) = delete;
    InstalledAgent& operator=(const InstalledAgent&) = delete;

    const std::wstring& Folder() const { return m_folder; }
    HWND Window() const { return m_window; }

    // False when it did not start or its window did not appear within kWait.
    bool Start(const std::wstring& agentProgram);
    void Stop();
    // A press and its release, as the driver sends them.
    void Press(int button) const;

private:
    testsupport::TempDir m_temp;
    std::wstring m_folder;
    std::wstring m_path;
    CcProcessInformation m_process;
    HWND m_window = nullptr;
};

}  // namespace agentbench
