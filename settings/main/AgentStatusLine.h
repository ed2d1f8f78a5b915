#pragma once

#include <windows.h>

#include <functional>

#include "AgentStatus.h"
#include "SettingsProgram.h"

namespace settings {

// Where the agent and its touch-panel library are, for the main dialog's status line.
struct AgentFiles {
    // The agent program that the start button starts: SentrelBtnCtrlHideWindow.exe beside the settings
    // program, by its full path; empty: that one.
    wchar_t AgentProgram[kTextChars] = L"";
    // The touch-panel driver library whose presence the status line reports (the agent's choice of
    // folder); empty: asked at start (AgentDriverLibraryPath).
    wchar_t DriverLibrary[kTextChars] = L"";
    // The key below HKEY_CURRENT_USER whose value starts the agent at logon; empty: the user's Run key.
    wchar_t LogonRunKey[kTextChars] = L"";
};

// What the status line asks of the system where a test must see the calls.
struct AgentStartSystem {
    // Whether this program runs with administrator rights; then what it starts goes through the shell.
    std::function<bool()> RunsElevated;
    // Starts `program` in `folder` through the desktop shell, with the user's unelevated rights.
    std::function<bool(const wchar_t* program, const wchar_t* folder)> StartThroughShell;
    // The time (milliseconds) an agent started through the shell has to appear.
    std::function<UINT()> StartBound;
};

// The main dialog's status line below OK and Cancel: whether the agent runs and has its library and its
// start at logon, with the button that starts the agent or, in its place, the one that writes the logon
// start back. Made at run time; it answers its own controls' commands and the watch's messages.
class CAgentStatusLine {
public:
    // Posted by the agent watch when the agent may have started or ended.
    static constexpr UINT kAgentChangedMessage = WM_APP + 16;
    // The timer that bounds the wait for an agent started through the shell.
    static constexpr UINT_PTR kAgentStartTimer = 1;

    CAgentStatusLine(CSettingsProgram& program, const AgentFiles& files, AgentStartSystem system)
        : m_program(program), m_files(files), m_system(std::move(system)) {}

    // Makes the line's controls (last in the tab order), then watches the agent and shows its state.
    void Create(HWND dialog);
    void Place();
    // Stops the watch and the timer (at WM_DESTROY, and before the line goes).
    void Stop();
    bool OnCommand(int id);
    // The watch's message, the timer and the dialog's activation; true when the message was the line's.
    bool OnMessage(UINT message, WPARAM wParam);

    AgentState State() const { return m_state; }
    // Asks the agent's state afresh and shows it.
    void Refresh();
    // Starts the agent from AgentProgram; false (and a message) when it cannot be started.
    bool StartAgent();
    // Writes the agent's start at logon back as the installer does; false (and a message) when it cannot.
    bool RestoreLogonStart();

private:
    // The time of an agent started through the shell is up.
    void OnStartBound();

    CSettingsProgram& m_program;
    AgentFiles m_files;
    AgentStartSystem m_system;
    HWND m_dialog = nullptr;
    AgentState m_state = AgentState::NotRunning;
    CAgentWatch m_watch;
    // An agent started from the status line whose window has not appeared yet: its button stays greyed.
    bool m_starting = false;
    // An agent started through the desktop shell whose window has not appeared yet (the button stays
    // offered), and one whose window did not appear within the bound: the line says so until an agent
    // runs or the next start.
    bool m_shellStartPending = false;
    bool m_didNotStart = false;
};

}  // namespace settings
