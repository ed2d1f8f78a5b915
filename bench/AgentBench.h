// What the agent bench's files share: the installed agent (InstalledAgent.h, with the bound on every
// wait), the programs' keys it makes and the window of this program that it brings to the front.
#pragma once

#include <windows.h>

#include <string>

#include "InstalledAgent.h"
#include "TestSupport.h"

namespace agentbench {

// 100 programs' keys below `programsKey`, this program's (by its file name) in the middle, each with
// button `button`'s own setting switched on ("Btn<button>EnableButton" 1) and, when `program` is given,
// that button starting it. False when a key cannot be made.
bool MakeProgramKeys(const std::wstring& programsKey, int button, const wchar_t* program);

// A window of this program, brought to the front while it lives: the agent then finds this program
// among the programs' keys. InFront says whether the system let it come to the front.
class FrontWindow {
public:
    FrontWindow()
        : m_window(CreateWindowExW(0, L"#32770", L"Front", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 200, 100,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {
        SetForegroundWindow(m_window);
        testsupport::PumpUntilSignalled(nullptr, 200);
    }
    ~FrontWindow() {
        if (m_window) {
            DestroyWindow(m_window);
        }
    }
    FrontWindow(const FrontWindow&) = delete;
    FrontWindow& operator=(const FrontWindow&) = delete;

    bool InFront() const { return m_window && GetForegroundWindow() == m_window; }

private:
    HWND m_window;
};

// Part 1: the repeat schedule and the agent's own share of a press, the agent's code in this process
// (AgentRepeatBench.cpp).
void RepeatSchedule();

// Part 1b: the gestures' own delay, the agent's code in this process: from the gesture's moment to the
// shell start call of its action (AgentGestureBench.cpp).
void GestureSchedule();

}  // namespace agentbench
