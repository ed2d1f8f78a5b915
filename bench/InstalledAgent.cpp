#include "InstalledAgent.h"

#include "Agent.h"
#include "AgentNames.h"
#include "ButtonRecords.h"

namespace agentbench {

std::wstring InstallAgent(const testsupport::TempDir& temp, const std::wstring& folder, const std::wstring& agentProgram) {
    const std::wstring agentPath = folder + L"\\SentrelBtnCtrlHideWindow.exe";
    testsupport::CopyFileOrFail(agentProgram, agentPath);
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"KeyPulse.exe"), folder + L"\\KeyPulse.exe");
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"2nd_display.wav"), folder + L"\\2nd_display.wav");
    testsupport::WriteUtf16File(folder + L"\\Language.ini", L"[Folder]\r\nDefault=Test\r\n");
    temp.MakeDir(folder.substr(temp.Path().size() + 1) + L"\\Test");
    testsupport::WriteUtf16File(folder + L"\\Test\\ShortcutButton.ini",
                                L"[NVWSGUI]\r\nSoundModeSet=0\r\nTimeUntilSecondMessage=500\r\n"
                                L"TimeUntilThirdMessage=100\r\n");
    return agentPath;
}

InstalledAgent::InstalledAgent()
    : m_folder(m_temp.MakeDir(L"Sentrel Agent")), m_path(m_folder + L"\\SentrelBtnCtrlHideWindow.exe") {}

bool InstalledAgent::Start(const std::wstring& agentProgram) {
    InstallAgent(m_temp, m_folder, agentProgram);
    CcRegKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                        nullptr) == ERROR_SUCCESS) {
        const DWORD off = 0;
        RegSetValueExW(key.Get(), L"SoundModeSet", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
    }
    std::wstring commandLine = L"\"" + m_path + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!testsupport::CreateTestProcess(m_path.c_str(), commandLine, FALSE, 0, startup, *m_process.Receive())) {
        return false;
    }
    // Under Wine WaitForInputIdle may return before the window exists: look until it does.
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (!(m_window = FindWindowW(agent::kWindowClassName, nullptr)) && GetTickCount64() < deadline &&
           WaitForSingleObject(m_process.Process(), 5) == WAIT_TIMEOUT) {
    }
    return m_window != nullptr;
}

void InstalledAgent::Stop() {
    if (!m_process.Process()) {
        return;
    }
    testsupport::RunProgram(m_path, L"/E");
    if (WaitForSingleObject(m_process.Process(), kWait) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.Process(), 1);
    }
    m_process.Reset();
    m_window = nullptr;
}

void InstalledAgent::Press(int button) const {
    PostMessageW(m_window, agent::ButtonMessage, button, 1);
    PostMessageW(m_window, agent::ButtonMessage, button, 0);
}

}  // namespace agentbench
