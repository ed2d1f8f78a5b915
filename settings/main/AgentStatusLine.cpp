#include "AgentStatusLine.h"

#include <string>

#include "AgentFacts.h"
#include "LogonStart.h"
#include "MainLayout.h"
#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

using namespace mainlayout;

const RunTimeControl kStatusControls[] = {
    {IDC_AGENT_STATUS, L"Static", SS_LEFT | SS_NOPREFIX | SS_EDITCONTROL, 7, kStatusTop, 280, 18, nullptr},
    {IDC_START_AGENT, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 292, kStatusTop + 1, 92, 14,
     textkey::kStartAgent},
    // In the same place: never offered together with the start.
    {IDC_RESTORE_LOGON_START, L"Button", BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 292, kStatusTop + 1, 92, 14,
     textkey::kRestoreLogonStart},
};

}  // namespace

void CAgentStatusLine::Create(HWND dialog) {
    m_dialog = dialog;
    if (!m_files.AgentProgram[0]) {
        MakeModulePath(m_files.AgentProgram, agentfacts::kAgentProgram);
    }
    if (!m_files.DriverLibrary[0]) {
        AgentDriverLibraryPath(m_program.GetTexts(), m_files.DriverLibrary);
    }
    if (!m_files.LogonRunKey[0]) {
        lstrcpynW(m_files.LogonRunKey, kRunKey, kTextChars);
    }
    // Last in the tab order, in the order of the table.
    CreateRunTimeControlsAfter(dialog, m_program.GetModule(), m_program, kStatusControls, nullptr);
    // First the watch, then the first look: an agent starting in between is not missed.
    m_watch.Start(dialog, kAgentChangedMessage);
    Refresh();
}

void CAgentStatusLine::Place() { PlaceRunTimeControls(m_dialog, kStatusControls); }

void CAgentStatusLine::Stop() {
    if (m_dialog) {
        KillTimer(m_dialog, kAgentStartTimer);
    }
    m_watch.Stop();
}

bool CAgentStatusLine::OnCommand(int id) {
    switch (id) {
    case IDC_START_AGENT:
        StartAgent();
        return true;
    case IDC_RESTORE_LOGON_START:
        RestoreLogonStart();
        return true;
    default:
        return false;
    }
}

bool CAgentStatusLine::OnMessage(UINT message, WPARAM wParam) {
    if (!m_dialog) {
        return false;
    }
    if (message == kAgentChangedMessage) {
        m_watch.Taken();
        Refresh();
        return true;
    }
    if (message == WM_TIMER && wParam == kAgentStartTimer) {
        OnStartBound();
        return true;
    }
    if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
        // The user comes back: the driver library or the logon start may have changed meanwhile.
        Refresh();
    }
    return false;
}

void CAgentStatusLine::Refresh() {
    if (!m_dialog) {
        return;
    }
    const bool runs = m_watch.Follow(FindAgentWindow());
    if (runs || !m_watch.StartedProcessRuns()) {
        m_starting = false;
    }
    if (runs) {
        m_shellStartPending = false;
        m_didNotStart = false;
    }
    // The Run value is read only while the agent runs: until then the state does not depend on it.
    const bool logonStart = runs && IsLogonStartInPlace(m_files.LogonRunKey, m_files.AgentProgram);
    m_state = AgentStateFor(runs, logonStart, m_files.DriverLibrary);
    const wchar_t* key = textkey::kAgentNoLibrary;
    switch (m_state) {
    case AgentState::Running:
        key = textkey::kAgentRunning;
        break;
    case AgentState::NotRunning:
        key = m_didNotStart ? textkey::kAgentDidNotStart : textkey::kAgentNotRunning;
        break;
    case AgentState::NoLogonStart:
        key = textkey::kAgentNoLogonStart;
        break;
    case AgentState::LibraryMissing:
        break;
    }
    m_program.SetItemText(m_dialog, IDC_AGENT_STATUS, key);
    HWND start = GetDlgItem(m_dialog, IDC_START_AGENT);
    const bool startOffered = m_state == AgentState::NotRunning;
    EnableWindow(start, startOffered && !m_starting);
    ShowWindow(start, startOffered ? SW_SHOWNA : SW_HIDE);
    // The focus leaves a button that goes, for the dialog's next control rather than nowhere.
    HWND restore = GetDlgItem(m_dialog, IDC_RESTORE_LOGON_START);
    const bool restoreOffered = m_state == AgentState::NoLogonStart;
    if (!restoreOffered && GetFocus() == restore) {
        SendMessageW(m_dialog, WM_NEXTDLGCTL, 0, FALSE);
    }
    ShowWindow(restore, restoreOffered ? SW_SHOWNA : SW_HIDE);
}

bool CAgentStatusLine::RestoreLogonStart() {
    if (!m_dialog) {
        return false;
    }
    const bool written = WriteLogonStart(m_files.LogonRunKey, m_files.AgentProgram);
    if (!written) {
        m_program.ShowMessage(m_dialog, textkey::kMsgLogonStartFailed, MB_ICONWARNING);
    }
    Refresh();
    return written;
}

bool CAgentStatusLine::StartAgent() {
    if (!m_dialog) {
        return false;
    }
    // By its full path, from its own folder: never a program of that name found elsewhere.
    std::wstring folder = m_files.AgentProgram;
    const size_t slash = folder.find_last_of(L'\\');
    folder.resize(slash == std::wstring::npos ? 0 : slash);
    const wchar_t* startFolder = folder.empty() ? nullptr : folder.c_str();
    if (m_system.RunsElevated()) {
        // An agent with this program's administrator rights would start, at every press, whatever the
        // user-writable settings name: the desktop shell starts it with the user's own rights, or it is
        // not started at all.
        if (!m_files.AgentProgram[0] || !m_system.StartThroughShell(m_files.AgentProgram, startFolder)) {
            m_program.ShowMessage(m_dialog, textkey::kMsgAgentStartElevated, MB_ICONWARNING);
            return false;
        }
        // No process handle comes back: the watch's hook sees the agent's window appear, and a timer
        // bounds the wait for it (a shell that took the start and lost it, an agent that ended at once).
        // The button stays offered meanwhile; a second agent started by a second click ends at once on
        // its mutex, and the click starts the bound afresh.
        m_didNotStart = false;
        m_shellStartPending = true;
        SetTimer(m_dialog, kAgentStartTimer, m_system.StartBound(), nullptr);
        Refresh();
        return true;
    }
    m_didNotStart = false;
    std::wstring commandLine = L"\"" + std::wstring(m_files.AgentProgram) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    CcProcessInformation process;
    if (!m_files.AgentProgram[0] || !CreateProcessW(m_files.AgentProgram, &commandLine[0], nullptr, nullptr, FALSE, 0,
                                                    nullptr, startFolder, &startup, process.Receive())) {
        m_program.ShowMessage(m_dialog, textkey::kMsgAgentStartFailed, MB_ICONWARNING);
        return false;
    }
    // Its window announces it (the watch's hook); its end, also at once, is seen through its process.
    m_watch.FollowStartedProcess(process.Process());
    m_starting = true;
    Refresh();
    return true;
}

void CAgentStatusLine::OnStartBound() {
    KillTimer(m_dialog, kAgentStartTimer);
    if (!m_shellStartPending) {
        return;
    }
    m_shellStartPending = false;
    // Looked at afresh, which takes the report back when an agent runs after all (its window may have
    // appeared without its event having been taken yet).
    m_didNotStart = true;
    Refresh();
}

}  // namespace settings
