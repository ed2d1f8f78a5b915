// "If it is already running" through the real agent, driven by the button simulator: the program's own
// windows (copies of the front_window double) started by the agent or by the test, minimised, brought
// to the front or put behind another program's window by the test, and the processes of the program
// counted. Wine lets every process set the foreground: the grant itself is the launcher's tests'; these
// check where the windows end and how many instances run.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "AgentProcessFixture.h"
#include "RunningWindows.h"

using namespace agentprocesstest;
using testsupport::Activate;
using testsupport::FrontProgram;
using testsupport::WaitUntil;

namespace {

class AgentProcessRunning : public AgentProcess {
protected:
    AgentProcessRunning() {
        testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"front_window.exe"), m_tool);
        SetButton(1, 0, m_tool, L"", m_toolFolder);
    }

    void SetIfRunning(DWORD value) { CcRegistryWrite(1, L"IfRunning", value); }
    size_t Instances() const { return testsupport::ProcessesRunning(m_tool).size(); }
    // Taps button 1 and returns once the agent has done all that the tap asked.
    void Tap() {
        ASSERT_EQ(Sim(L"tap 1"), 0);
        Sync();
    }
    // The tool's window most recently in the front is the foreground window, not minimised.
    bool ToolInFront() const {
        const HWND front = GetForegroundWindow();
        return front && !IsIconic(front) && testsupport::ProcessOfWindow(front) != 0 &&
               testsupport::ImageOfProcess(testsupport::ProcessOfWindow(front)) == m_tool;
    }
    bool WaitForToolInFront() const { return WaitUntil(kWait, [&] { return ToolInFront(); }); }

    std::wstring m_toolFolder = m_temp.MakeDir(L"Tool Box");
    std::wstring m_tool = m_toolFolder + L"\\Calculating Tool.exe";
};

// Not running: started, and its window comes to the front; then minimised behind another program's
// window, a press restores it and brings it to the front, and no second instance starts.
TEST_F(AgentProcessRunning, ShowItStartsTheProgramOnceAndThenBringsItBack) {
    SetIfRunning(1);
    StartAgent();
    FrontProgram other(m_temp.MakeDir(L"Other"), L"Other.exe");
    ASSERT_NE(other.Window(), nullptr);
    Tap();
    ASSERT_TRUE(WaitForToolInFront()) << "the started program's window is not in the front";
    EXPECT_EQ(Instances(), 1u);
    const HWND window = GetForegroundWindow();

    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(WaitUntil(kWait, [&] { return IsIconic(window) != FALSE; }));
    ASSERT_TRUE(Activate(other.Window(), kWait));
    Tap();
    EXPECT_TRUE(WaitForToolInFront()) << "the minimised window was not restored to the front";
    EXPECT_EQ(GetForegroundWindow(), window);
    EXPECT_EQ(Instances(), 1u) << "a second instance started";

    // Behind another window, not minimised: to the front.
    ASSERT_TRUE(Activate(other.Window(), kWait));
    Tap();
    EXPECT_TRUE(WaitForToolInFront());
    EXPECT_EQ(Instances(), 1u);
}

// 2: a press while its window is in the front minimises it, the next brings it back.
TEST_F(AgentProcessRunning, ShowOrMinimiseTogglesTheWindowInTheFront) {
    SetIfRunning(2);
    StartAgent();
    FrontProgram tool(m_toolFolder, L"Calculating Tool.exe");
    ASSERT_NE(tool.Window(), nullptr);
    ASSERT_TRUE(Activate(tool.Window(), kWait));
    Tap();
    EXPECT_TRUE(WaitUntil(kWait, [&] { return IsIconic(tool.Window()) != FALSE; })) << "not minimised";
    Tap();
    EXPECT_TRUE(WaitForToolInFront()) << "not restored";
    EXPECT_EQ(GetForegroundWindow(), tool.Window());
    EXPECT_EQ(Instances(), 1u) << "a second instance started";
}

// Of two instances, the one the user had in the front last comes forward.
TEST_F(AgentProcessRunning, OfTwoInstancesTheLastActiveComesForward) {
    SetIfRunning(1);
    StartAgent();
    FrontProgram first(m_toolFolder, L"Calculating Tool.exe");
    FrontProgram second(m_toolFolder, L"Calculating Tool.exe");
    FrontProgram other(m_temp.MakeDir(L"Other"), L"Other.exe");
    ASSERT_NE(first.Window(), nullptr);
    ASSERT_NE(second.Window(), nullptr);
    ASSERT_NE(other.Window(), nullptr);
    for (const FrontProgram* last : {&first, &second, &first}) {
        ASSERT_TRUE(Activate(last->Window(), kWait));
        ASSERT_TRUE(Activate(other.Window(), kWait));
        Tap();
        EXPECT_TRUE(WaitUntil(kWait, [&] { return GetForegroundWindow() == last->Window(); }))
            << "the other instance came forward";
    }
    EXPECT_EQ(Instances(), 2u) << "a third instance started";
}

// A shortcut is its target: not running, the shell starts it through the shortcut; running, it is shown.
TEST_F(AgentProcessRunning, AShortcutStandsForItsTarget) {
    const std::wstring shortcut = m_temp.File(L"Calculating Tool.lnk");
    ASSERT_TRUE(testsupport::MakeShortcut(shortcut, m_tool));
    SetButton(1, 0, shortcut, L"", m_toolFolder);
    SetIfRunning(1);
    StartAgent();
    FrontProgram other(m_temp.MakeDir(L"Other"), L"Other.exe");
    ASSERT_NE(other.Window(), nullptr);
    Tap();
    ASSERT_TRUE(WaitUntil(kWait, [&] { return Instances() == 1; })) << "the shortcut started nothing";
    ASSERT_TRUE(WaitForToolInFront());
    ASSERT_TRUE(Activate(other.Window(), kWait));
    Tap();
    EXPECT_TRUE(WaitForToolInFront()) << "the shortcut's running target was not shown";
    EXPECT_EQ(Instances(), 1u) << "a second instance started";
}

// Held, the button starts the program at its press only: its repeats bring the running program back
// to the front (which the test takes away from it each time), and start nothing.
TEST_F(AgentProcessRunning, AHeldButtonStartsOneInstanceWhateverItsRepeats) {
    SetIfRunning(1);
    StartAgent();
    FrontProgram other(m_temp.MakeDir(L"Other"), L"Other.exe");
    ASSERT_NE(other.Window(), nullptr);
    ASSERT_EQ(Sim(L"press 1"), 0);
    ASSERT_TRUE(WaitForToolInFront()) << "the press started nothing";
    for (int repeat = 0; repeat < 10; ++repeat) {
        SCOPED_TRACE(repeat);
        ASSERT_TRUE(Activate(other.Window(), kWait));
        ASSERT_TRUE(WaitForToolInFront()) << "no repeat brought the program back";
    }
    ASSERT_EQ(Sim(L"release 1"), 0);
    Sync();
    EXPECT_EQ(Instances(), 1u) << "a repeat started another instance";
}

// Values that are none of 0, 1 and 2 (by their low 16 bits), or no number at all, start the program
// again as 0 does.
TEST_F(AgentProcessRunning, HostileValuesStartAgainAsZeroDoes) {
    FrontProgram tool(m_toolFolder, L"Calculating Tool.exe");
    ASSERT_NE(tool.Window(), nullptr);
    StartAgent();
    const std::wstring text = L"1";
    const struct {
        const char* what;
        DWORD type;  // REG_NONE: the value is missing
        DWORD number;
        bool startsAgain;
    } cases[] = {
        {"missing", REG_NONE, 0, true},
        {"0", REG_DWORD, 0, true},
        {"3", REG_DWORD, 3, true},
        {"65535", REG_DWORD, 65535, true},
        {"0x10000: 0 in its low bits", REG_DWORD, 0x10000, true},
        {"the text \"1\"", REG_SZ, 0, true},
        {"0x10001: 1 in its low bits", REG_DWORD, 0x10001, false},
    };
    size_t expected = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.type == REG_DWORD) {
            SetIfRunning(c.number);
        } else if (c.type == REG_SZ) {
            CcRegistryWrite(1, L"IfRunning", text);
        } else {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, kButtonSettingsKey, L"Btn1IfRunning");
        }
        Tap();
        expected += c.startsAgain ? 1 : 0;
        // A start is whole when the agent's action ends (SEE_MASK_NOASYNC): the process is there.
        EXPECT_TRUE(WaitUntil(kWait, [&] { return Instances() >= expected; }));
        EXPECT_EQ(Instances(), expected);
    }
}

}  // namespace
