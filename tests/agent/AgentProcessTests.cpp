// The real agent program as its own process: started from a folder with a blank in its name, driven by
// the button simulator, its starts seen through probes, its library through the stand-in's record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentProcessFixture.h"
#include "ForegroundGrantKeys.h"
#include "LibraryCases.h"

using namespace agentprocesstest;

namespace {

TEST_F(AgentProcess, ASecondStartLeavesTheRunningAgentAlone) {
    StartAgent();
    const testsupport::ProgramRun second = testsupport::RunProgram(m_agentPath, L"");
    EXPECT_TRUE(second.finished);
    EXPECT_EQ(second.exitCode, 0u);
    EXPECT_EQ(second.processesStarted, 1u);
    EXPECT_TRUE(m_agent->IsRunning());
    EXPECT_EQ(FindWindowW(agent::kWindowClassName, nullptr), m_window);
    EXPECT_EQ(m_monitor.Read().loads, 1) << "the second start loaded the library";
}

TEST_F(AgentProcess, TheStopSwitchEndsTheRunningAgentInOrder) {
    for (const wchar_t* arguments : {L"/E", L"--x /E"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        const testsupport::TpadApiRecord before = m_monitor.Read();
        StartAgent();
        ASSERT_EQ(Sim(L"press 1"), 0);  // a hold in progress: its timer runs
        const testsupport::ProgramRun stop = testsupport::RunProgram(m_agentPath, arguments);
        EXPECT_TRUE(stop.finished);
        EXPECT_EQ(stop.exitCode, 0u);
        EXPECT_EQ(stop.processesStarted, 1u);
        DWORD exitCode = 1;
        ASSERT_TRUE(m_agent->WaitForEnd(&exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_EQ(FindWindowW(agent::kWindowClassName, nullptr), nullptr);
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.unloads - before.unloads, 1) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.unloadsAtExit, before.unloadsAtExit) << "the agent ended without freeing the library";
        EXPECT_EQ(record.lastProcessId, m_agent->ProcessId());
    }
}

TEST_F(AgentProcess, StartsThatDoNotStopAnAgent) {
    // Without a running agent the stop switch starts nothing.
    const testsupport::ProgramRun stop = testsupport::RunProgram(m_agentPath, L"/E");
    EXPECT_TRUE(stop.finished);
    EXPECT_EQ(stop.exitCode, 0u);
    EXPECT_EQ(stop.processesStarted, 1u);
    EXPECT_EQ(m_monitor.Read().loads, 0);
    // The switch in lower case, after another sign, or as a part of an argument, is an ordinary start;
    // so is the shell's start of an elevated agent (under Wine the desktop runs elevated too).
    for (const wchar_t* arguments : {L"/e", L"-E", L"--x/Ey", L"/Extras", L"/FromDesktopShell"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
        m_agent.reset(new AgentInstance(m_agentPath, arguments));
        EXPECT_NE(m_agent->WaitForWindow(), nullptr);
        ASSERT_EQ(testsupport::RunProgram(m_agentPath, L"/E").exitCode, 0u);
        DWORD exitCode = 1;
        EXPECT_TRUE(m_agent->WaitForEnd(&exitCode));
    }
}

// The program's own name is no argument: a folder such as "D:/Extras" in the name that the command line
// gives (a caller may write it with forward slashes, quoted or not) makes no stop.
TEST_F(AgentProcess, AProgramNameWithTheSwitchInItIsAnOrdinaryStart) {
    StartAgent();
    for (const wchar_t* name : {L"\"D:/Extras/SentrelBtnCtrlHideWindow.exe\"", L"D:/Extras/SentrelBtnCtrlHideWindow.exe"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        std::wstring commandLine = name;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process = {};
        ASSERT_TRUE(testsupport::CreateTestProcess(m_agentPath.c_str(), commandLine, FALSE, 0, startup, process));
        CloseHandle(process.hThread);
        EXPECT_TRUE(testsupport::PumpUntilSignalled(process.hProcess, kWait));
        DWORD exitCode = 1;
        GetExitCodeProcess(process.hProcess, &exitCode);
        CloseHandle(process.hProcess);
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(m_agent->IsRunning()) << "the second start stopped the running agent";
        EXPECT_EQ(FindWindowW(agent::kWindowClassName, nullptr), m_window);
    }
}

TEST_F(AgentProcess, WithoutACompleteLibraryTheAgentEndsAtOnce) {
    for (const bool incomplete : {false, true}) {
        SCOPED_TRACE(librarycases::Name(incomplete));
        librarycases::Install(m_library, incomplete);
        const testsupport::TpadApiRecord before = m_monitor.Read();
        const testsupport::ProgramRun run = testsupport::RunProgram(m_agentPath, L"");
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0u);
        EXPECT_EQ(run.processesStarted, 1u);
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - before.loads, incomplete ? 1 : 0);
        EXPECT_EQ(record.unloads - before.unloads, incomplete ? 1 : 0);
        EXPECT_EQ(record.unloadsAtExit, before.unloadsAtExit) << "the incomplete library was kept";
    }
}

TEST_F(AgentProcess, APressStartsTheAssignedProgram) {
    const std::wstring tools = m_temp.MakeDir(L"My Tools");
    const std::wstring work = m_temp.MakeDir(L"Work Folder");
    const std::wstring myTool = testsupport::InstallProbe(tools, L"My Tool.exe");
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    const std::wstring keyPulse = testsupport::InstallProbe(m_folder, L"KeyPulse.exe");
    const struct {
        const char* what;
        int action;
        std::wstring program, cmdLine, currentDir;
        DWORD scanCode;
        std::wstring probe;  // empty: nothing may start
        std::wstring arguments, directory;
    } cases[] = {
        {"a path with blanks, arguments with quotes", 0, myTool, L"-x \"a b\" %s", work, 255, myTool,
         L"-x \"a b\" %s", work},
        {"a path already in quotes", 0, L"\"" + myTool + L"\"", L"", work, 255, myTool, L"", work},
        {"the brightness tool with its default parameters", 0, L"GlowAdjust.exe", L"", work, 255, glow,
         L"BRIGHTNESS_UP", work},
        {"a keyboard event", 1, L"", L"", work, 1001, keyPulse, L"1001", work},
        {"the second-display manager", 0, L"ViewRouter.exe", L"x", work, 255, L"", L"", L""},
        {"an unset code takes the button's default", 1, L"", L"", work, 255, keyPulse, L"1000", work},
    };
    StartAgent();
    DWORD expectedProcesses = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetButton(2, c.action, c.program, c.cmdLine, c.currentDir, c.scanCode);
        if (c.probe.empty()) {
            ASSERT_EQ(Sim(L"tap 2"), 0);
            Sync();
            expectedProcesses += 1;  // the sync probe
            EXPECT_EQ(m_agent->ProcessesStarted(), expectedProcesses) << "something was started";
            continue;
        }
        ProbeLog log(c.probe);
        log.Clear();
        ASSERT_EQ(Sim(L"tap 2"), 0);
        std::vector<ProbeRecord> records;
        ASSERT_TRUE(log.WaitForRecords(1, kWait, &records));
        EXPECT_EQ(records[0].arguments, c.arguments);
        EXPECT_EQ(records[0].currentDirectory, c.directory);
        Sync();
        expectedProcesses += 2;
        EXPECT_EQ(log.Read().size(), 1u);
        EXPECT_EQ(m_agent->ProcessesStarted(), expectedProcesses);
    }
}

// The real agent asks which program's window is in the front at each press: this test program's own
// window (its key named in capitals), another program's, and then none of those.
TEST_F(AgentProcess, AProgramsOwnSettingAppliesWhileItsWindowIsInTheFront) {
    const std::wstring general = testsupport::InstallProbe(m_temp.MakeDir(L"General"), L"General.exe");
    const std::wstring own = testsupport::InstallProbe(m_temp.MakeDir(L"Own"), L"Own.exe");
    SetButton(1, 0, general, L"general 1");
    SetButton(2, 0, general, L"general 2");
    wchar_t self[MAX_PATH] = L"";
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring selfName = FileNameOfPath(self);
    CharUpperBuffW(selfName.data(), static_cast<DWORD>(selfName.size()));
    SetProgramButton(selfName, 1, 1, own, L"own 1");
    // In Slides.exe button 1 does nothing and button 2 has no setting of its own.
    SetProgramButton(L"Slides.exe", 1, 0, own, L"slides 1");
    StartAgent();
    ProbeLog generalLog(general);
    ProbeLog ownLog(own);
    const auto tap = [&](int button) {
        generalLog.Clear();
        ownLog.Clear();
        ASSERT_EQ(Sim(testsupport::Format(L"tap %d", button)), 0);
        Sync();
    };
    const auto arguments = [](ProbeLog& log) {
        std::vector<std::wstring> seen;
        for (const ProbeRecord& record : log.Read()) {
            seen.push_back(record.arguments);
        }
        return seen;
    };
    using Seen = std::vector<std::wstring>;
    {
        HWND window = CreateWindowExW(0, L"#32770", L"Own window", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 300,
                                      120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(BringToFront(window));
        tap(1);
        EXPECT_EQ(arguments(ownLog), Seen{L"own 1"}) << "this program's own setting";
        EXPECT_EQ(arguments(generalLog), Seen{});
        tap(2);
        EXPECT_EQ(arguments(generalLog), Seen{L"general 2"}) << "no setting of its own for button 2";
        DestroyWindow(window);
    }
    {
        testsupport::FrontProgram slides(m_temp.MakeDir(L"Slides"), L"Slides.exe");
        ASSERT_NE(slides.Window(), nullptr) << "the other program's window did not come to the front";
        ASSERT_TRUE(BringToFront(slides.Window()));
        tap(1);
        EXPECT_EQ(arguments(ownLog), Seen{}) << "button 1 does nothing in Slides.exe";
        EXPECT_EQ(arguments(generalLog), Seen{});
        tap(2);
        EXPECT_EQ(arguments(generalLog), Seen{L"general 2"});
    }
    {
        testsupport::FrontProgram other(m_temp.MakeDir(L"Other"), L"Other.exe");
        ASSERT_NE(other.Window(), nullptr);
        ASSERT_TRUE(BringToFront(other.Window()));
        tap(1);
        EXPECT_EQ(arguments(generalLog), Seen{L"general 1"}) << "a program without a key: the general setting";
        EXPECT_EQ(arguments(ownLog), Seen{});
    }
}

TEST_F(AgentProcess, ADisabledButtonStartsNothing) {
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    StartAgent();
    SetButton(1, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    CcRegistryWrite(1, L"EnableButton", 0);
    ASSERT_EQ(Sim(L"tap 1"), 0);
    Sync();
    EXPECT_TRUE(ProbeLog(glow).Read().empty());
    // Unset (255) is not "disabled": the press seeds the button's default (enabled) and acts on it.
    SetButton(2, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    CcRegistryWrite(2, L"EnableButton", 255);
    ASSERT_EQ(Sim(L"tap 2"), 0);
    EXPECT_TRUE(ProbeLog(glow).WaitForRecords(1, kWait));
    EXPECT_EQ(ReadValue(L"Btn2EnableButton").AsDword(), 1u);
}

TEST_F(AgentProcess, AHeldButtonRepeatsUntilItsRelease) {
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    StartAgent();
    SetButton(1, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    ProbeLog log(glow);
    ASSERT_EQ(Sim(L"press 1"), 0);
    std::vector<ProbeRecord> records;
    ASSERT_TRUE(log.WaitForRecords(3, kWait, &records)) << "the hold did not repeat";
    ASSERT_EQ(Sim(L"release 1"), 0);
    Sync();
    const size_t afterRelease = log.Read().size();
    // Once the release is handled no timer runs: a second sync sees no new start.
    Sync();
    EXPECT_EQ(log.Read().size(), afterRelease);
    // Starts of one hold come in order, the first repeat after the longer delay.
    records = log.Read();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    const double firstGap = static_cast<double>(records[1].counter - records[0].counter) * 1000.0 / frequency.QuadPart;
    EXPECT_GT(firstGap, 150.0) << "the first repeat did not wait for TimeUntilSecondMessage";
}

TEST_F(AgentProcess, AKeyboardEventReachesTheKeyboardThroughKeyPulse) {
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"KeyPulse.exe"), m_folder + L"\\KeyPulse.exe");
    testsupport::KeyRecorder keys(testsupport::KeyRecorder::Grants::Recorded);
    StartAgent();
    SetButton(3, 1, L"", L"", L"", 0x41);
    ASSERT_EQ(Sim(L"tap 3"), 0);
    Sync();
    // KeyPulse may still be sending when the agent's thread is done: the recorder's marker waits for it.
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (testsupport::WithoutForegroundGrants(keys.Events()).size() < 2 && GetTickCount64() < deadline) {
        ASSERT_TRUE(keys.Flush());
    }
    // The agent's grant comes before KeyPulse's keys (the sync's start has one of its own, anywhere after).
    ASSERT_FALSE(keys.Events().empty());
    EXPECT_TRUE(testsupport::IsForegroundGrant(keys.Events()[0])) << "no grant before KeyPulse's start";
    const std::vector<testsupport::KeyRecorder::Event> sent = testsupport::WithoutForegroundGrants(keys.Events());
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].virtualKey, 0x41u);
    EXPECT_FALSE(sent[0].IsUp());
    EXPECT_TRUE(sent[1].IsUp());
}

// A button holding a key combination starts KeyPulse with the combination's canonical text, at the press
// and at every repeat of a hold; an empty, invalid or missing combination leaves the single key's road.
TEST_F(AgentProcess, AKeyboardEventWithAKeyCombinationStartsKeyPulseWithItAndRepeatsIt) {
    const std::wstring keyPulse = testsupport::InstallProbe(m_folder, L"KeyPulse.exe");
    const struct {
        int button;
        const wchar_t* keys;  // null: no value
        const wchar_t* arguments;
    } cases[] = {
        {1, L" win + shift + s ", L"Shift+Win+S"},
        {2, L"", L"65"},
        {3, L"Ctrl+Hyper", L"65"},
        {4, nullptr, L"65"},
    };
    for (const auto& c : cases) {
        SetButton(c.button, 1, L"", L"", L"", 65);
        if (c.keys) {
            CcRegistryWrite(c.button, L"Keys", c.keys);
        }
    }
    StartAgent();
    ProbeLog log(keyPulse);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        log.Clear();
        ASSERT_EQ(Sim(testsupport::Format(L"tap %d", c.button)), 0);
        std::vector<ProbeRecord> records;
        ASSERT_TRUE(log.WaitForRecords(1, kWait, &records));
        EXPECT_EQ(records[0].arguments, c.arguments);
        Sync();
        EXPECT_EQ(log.Read().size(), 1u);
    }
    EXPECT_FALSE(ReadValue(L"Btn4Keys").exists) << "a press wrote the missing combination";

    log.Clear();
    ASSERT_EQ(Sim(L"press 1"), 0);
    std::vector<ProbeRecord> records;
    ASSERT_TRUE(log.WaitForRecords(3, kWait, &records)) << "the hold did not repeat";
    ASSERT_EQ(Sim(L"release 1"), 0);
    Sync();
    for (const ProbeRecord& record : log.Read()) {
        EXPECT_EQ(record.arguments, L"Shift+Win+S");
    }
}

TEST_F(AgentProcess, APressSeedsMissingSettingsAndHealsWrongTypes) {
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    const std::wstring text = L"10";
    WriteValue(L"Btn2EnableButton", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    StartAgent();
    ASSERT_EQ(Sim(L"tap 2"), 0);
    ASSERT_TRUE(ProbeLog(glow).WaitForRecords(1, kWait));
    Sync();
    const testsupport::TestRegistryKey::Value enable = ReadValue(L"Btn2EnableButton");
    EXPECT_EQ(enable.type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(enable.AsDword(), 1u);
    EXPECT_EQ(ReadValue(L"Btn2Program").AsString(), L"GlowAdjust.exe");
    EXPECT_EQ(ReadValue(L"Btn2CmdLine").AsString(), L"BRIGHTNESS_UP");
    EXPECT_EQ(ReadValue(L"Btn2ScanCode").AsDword(), 1000u);
    EXPECT_EQ(ReadValue(L"Btn2Explanation").AsString(), L"Brighter");
    EXPECT_EQ(ReadValue(L"Btn2CurrentDir").AsString(), L"C:\\");
    EXPECT_EQ(ReadValue(L"SoundModeSet").AsDword(), 0u);
    EXPECT_FALSE(ReadValue(L"Btn2ViewStyle").exists);
    EXPECT_FALSE(ReadValue(L"Btn3Program").exists);
}

TEST_F(AgentProcess, SessionAndPowerEventsReleaseAndBindTheLibrary) {
    StartAgent();
    const struct {
        UINT message;
        WPARAM event;
        LRESULT result;
        bool loadedAfter;
    } steps[] = {
        {WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0, false},  {WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0, true},
        {WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0, false},
        {WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0, true}, {WM_POWERBROADCAST, PBT_APMSUSPEND, 0, false},
        {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "message " << step.message << " event " << step.event);
        EXPECT_EQ(SendMessageW(m_window, step.message, step.event, 0), step.result);
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - record.unloads, step.loadedAfter ? 1 : 0) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.lastProcessId, m_agent->ProcessId());
    }
    // Button messages are handled while unbound too.
    const std::wstring glow = testsupport::InstallProbe(m_folder, L"GlowAdjust.exe");
    SetButton(1, 0, L"GlowAdjust.exe", L"BRIGHTNESS_UP");
    SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
    ASSERT_EQ(Sim(L"tap 1"), 0);
    EXPECT_TRUE(ProbeLog(glow).WaitForRecords(1, kWait));
}

}  // namespace
