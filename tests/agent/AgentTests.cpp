// The agent inside the test process: its real hidden window, timers, action threads and binding of the
// stand-in touch-panel library, with the shell start, the sound and the session queries replaced by
// recorders so that every action and sound is seen the moment it happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AgentTestFixture.h"

using namespace agenttest;

namespace {

TEST_F(AgentTest, AHoldRepeatsAfterTheFirstDelayThenAtEveryIntervalUntilTheRelease) {
    StartAgent();
    LARGE_INTEGER pressed;
    QueryPerformanceCounter(&pressed);
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(4, 10000));
    Release(1);
    EXPECT_FALSE(RepeatTimerRuns(1)) << "a repeat could still follow the release";
    ASSERT_TRUE(m_agent->WaitForActions(10000));

    const std::vector<Launch> launches = m_recorder.Launches();
    ASSERT_EQ(launches.size(), 4u) << "an action followed the release";
    EXPECT_EQ(launches[0].path, L"\"C:\\Tools\\Tool.exe\"");
    EXPECT_EQ(launches[0].directory, L"C:\\Tools");
    // Repeat k is due S + (k - 1) T after the press: never earlier, whatever the delays before it.
    for (size_t k = 1; k < launches.size(); ++k) {
        const double due = kFirstDelay + static_cast<double>(k - 1) * kInterval;
        EXPECT_GE(Milliseconds(pressed.QuadPart, launches[k].counter), due - kTimerSlack) << "repeat " << k;
    }
    const double first = Milliseconds(launches[0].counter, launches[1].counter);
    for (size_t k = 2; k < launches.size(); ++k) {
        EXPECT_LT(Milliseconds(launches[k - 1].counter, launches[k].counter), first)
            << "repeat " << k << " waited for the first delay again";
    }
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 0u);
}

// Actions far slower than the repeats: the repeats do not pile up behind them, and none that waits
// acts after the release.
TEST_F(AgentTest, RepeatsOfASlowActionNeverPileUpAndNoneWaitingActsAfterTheRelease) {
    StartAgent();
    m_recorder.CloseGate();
    Press(1);
    // Ten repeats' time: the press and three repeats hold the four workers, the rest would queue.
    const ULONGLONG deadline = GetTickCount64() + 10000;
    CcScopedHandle never(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    while (m_agent->GetEvents().GetState(1).RepeatCount < 11 && GetTickCount64() < deadline) {
        testsupport::PumpUntilSignalled(never.Get(), 20);
    }
    ASSERT_GE(m_agent->GetEvents().GetState(1).RepeatCount, 11u);
    Release(1);
    m_recorder.OpenGate();
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), static_cast<size_t>(agent::CActionWorkers::kMaxWorkers))
        << "only the actions that had started before the release ran";
}

// Each hidden window drives the agent that made it, whichever agent was made last.
TEST_F(AgentTest, EachWindowDrivesTheAgentThatMadeIt) {
    StartAgent();
    const std::unique_ptr<CAgent> made = MakeAgent();
    CAgent& second = *made;
    const HWND secondWindow = second.CreateHiddenWindow(GetModuleHandleW(nullptr));
    ASSERT_NE(secondWindow, nullptr);
    ASSERT_NE(secondWindow, m_window);

    Press(1);
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 1u);
    EXPECT_EQ(second.GetEvents().GetState(1).RepeatCount, 0u);
    SendMessageW(secondWindow, agent::ButtonMessage, 2, 1);
    EXPECT_EQ(second.GetEvents().GetState(2).RepeatCount, 1u);
    EXPECT_EQ(m_agent->GetEvents().GetState(2).RepeatCount, 0u);
    Release(1);
    SendMessageW(secondWindow, agent::ButtonMessage, 2, 0);
    DestroyWindow(secondWindow);
    EXPECT_TRUE(second.WaitForActions(10000));
}

TEST_F(AgentTest, ASecondPressWithoutAReleaseWaitsForTheFirstDelayAgain) {
    StartAgent();
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(3, 10000));  // the press and two repeats
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 3u);
    Press(1);
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 1u);
    ASSERT_TRUE(m_recorder.WaitForLaunches(5, 10000));
    Release(1);
    const std::vector<Launch> launches = m_recorder.Launches();
    EXPECT_GE(Milliseconds(launches[3].counter, launches[4].counter), kFirstDelay - kTimerSlack);
}

TEST_F(AgentTest, TwoButtonsHeldRepeatIndependently) {
    m_key.SetDword(L"Btn2EnableButton", 1);
    m_key.SetDword(L"Btn2EnableAction", 1);
    m_key.SetDword(L"Btn2ScanCode", 66);
    m_key.SetString(L"Btn2CurrentDir", L"");
    StartAgent();
    Press(1);
    Press(2);
    ASSERT_TRUE(m_recorder.WaitForLaunches(6, 10000));
    Release(1);
    Release(2);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    size_t keyboardEvents = 0;
    for (const Launch& launch : m_recorder.Launches()) {
        keyboardEvents += launch.parameters == L"66";
    }
    EXPECT_GE(keyboardEvents, 2u);
    EXPECT_GE(m_recorder.Launches().size() - keyboardEvents, 2u);
}

TEST_F(AgentTest, TheSoundPlaysOncePerHoldOnlyWhenSwitchedOnAndNotForTheSecondDisplay) {
    const struct {
        DWORD soundMode;
        const wchar_t* secondDisplayFlag;
        size_t soundsPerHold;
    } cases[] = {{1, L"0", 1}, {1, L"", 1}, {1, L"1 x", 1}, {0, L"0", 0}, {2, L"0", 0}, {1, L"1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "SoundModeSet " << c.soundMode << ", SECOND_DISP_FLAG "
                                        << testing::PrintToString(std::wstring(c.secondDisplayFlag)));
        m_key.SetDword(L"SoundModeSet", c.soundMode);
        WriteSettings(c.secondDisplayFlag);
        // "1" also moves the library to the USBRTP folder.
        TpadApiInstall secondDisplayLibrary(TpadVariant::Complete, TpadFolder::USBRTP);
        StartAgent();
        ASSERT_TRUE(Bound());
        HoldFor(4);
        HoldFor(2);
        const std::vector<std::wstring> sounds = m_recorder.Sounds();
        EXPECT_EQ(sounds.size(), 2 * c.soundsPerHold);
        for (const std::wstring& sound : sounds) {
            EXPECT_EQ(sound, m_temp.Path() + L"\\2nd_display.wav");
        }
        EndAgent();
    }
}

// The sound says that a press did something: a button that is off where it is pressed (in the settings
// key, or in the front program's own key) is silent, and one that a program's key turns on sounds there.
TEST_F(AgentTest, TheSoundPlaysOnlyForAButtonThatActsWhereItIsPressed) {
    SetProgramDword(L"Quiet.exe", L"Btn1EnableButton", 0);
    SetProgramString(L"Quiet.exe", L"Btn1Program", L"C:\\Other\\Slides.exe");
    SetProgramStart(L"Own.exe", L"C:\\Other\\Own.exe");
    StartAgent();
    const struct {
        DWORD enabled;  // the settings key's Btn1EnableButton
        const wchar_t* foreground;
        size_t starts;
    } cases[] = {
        {1, L"", 1},           {0, L"", 0},         {1, L"Quiet.exe", 0}, {0, L"Quiet.exe", 0},
        {0, L"Own.exe", 1},    {1, L"Own.exe", 1},  {0, L"Another.exe", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "Btn1EnableButton " << c.enabled << " in front of "
                                        << testing::PrintToString(std::wstring(c.foreground)));
        m_key.SetDword(L"Btn1EnableButton", c.enabled);
        g_foreground = c.foreground;
        EXPECT_EQ(TapOne().size(), c.starts);
        EXPECT_EQ(m_recorder.Sounds().size(), c.starts) << "one sound for a press that starts something, else none";
    }
}

// Taps come faster than their action threads get to the sound: a thread may run after its own release
// and after the next press. Each tap is one hold with one action, so each sounds exactly once.
TEST_F(AgentTest, QuickTapsSoundOnceEachWhenTheirActionsRunLate) {
    StartAgent();
    ASSERT_TRUE(Bound());
    constexpr size_t kTaps = 40;
    for (size_t tap = 0; tap < kTaps; ++tap) {
        Press(1);
        Release(1);
    }
    ASSERT_TRUE(m_recorder.WaitForLaunches(kTaps, 20000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), kTaps);
    EXPECT_EQ(m_recorder.Sounds().size(), kTaps);
}

TEST_F(AgentTest, ALockDuringAHoldStopsTheRepeatsAndKeepsTheHoldsSound) {
    StartAgent();
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(2, 10000));
    EXPECT_EQ(SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0), 0);
    EXPECT_FALSE(RepeatTimerRuns(1));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Sounds().size(), 1u);
    // No release came: the next hold is silent, the one after the release sounds again.
    HoldFor(1);
    EXPECT_EQ(m_recorder.Sounds().size(), 1u);
    HoldFor(1);
    EXPECT_EQ(m_recorder.Sounds().size(), 2u);
}

// No release message comes while the machine sleeps: a hold ends at the suspend, as at a lock.
TEST_F(AgentTest, ASuspendDuringAHoldStopsTheRepeats) {
    StartAgent();
    Press(1);
    ASSERT_TRUE(m_recorder.WaitForLaunches(2, 10000));
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 0);
    EXPECT_FALSE(RepeatTimerRuns(1));
    EXPECT_EQ(m_agent->GetEvents().GetState(1).RepeatCount, 0u);
    EXPECT_FALSE(Bound());
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 0);
    EXPECT_TRUE(Bound());
    EXPECT_FALSE(RepeatTimerRuns(1)) << "the resume started the repeats again";
}

// Timer messages for timers that are not armed, sent or posted as another program could: nothing starts.
TEST_F(AgentTest, TimerMessagesThatTheAgentDidNotArmStartNothing) {
    StartAgent();
    HoldFor(1);  // button 1's timer existed once; none runs now
    const size_t before = m_recorder.Launches().size();
    const UINT_PTR ids[] = {agent::kFirstTimerId, agent::kFirstTimerId + 1, agent::kFirstTimerId + 4, 1, 0x7FFF};
    for (UINT_PTR id : ids) {
        SendMessageW(m_window, WM_TIMER, id, 0);
        PostMessageW(m_window, WM_TIMER, id, 0);
    }
    MSG message;
    while (PeekMessageW(&message, m_window, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), before);
    for (int button = 1; button <= 5; ++button) {
        EXPECT_EQ(m_agent->GetEvents().GetState(button).RepeatCount, 0u) << "button " << button;
    }
    EXPECT_FALSE(RepeatTimerRuns(1));
}

// A key that can be read but not written: a button whose values are all there still works (the read
// asks for no write access), one whose program is missing starts nothing, not even its marker.
TEST_F(AgentTest, AKeyThatCannotBeWrittenStartsOnlyWhatIsSet) {
    m_key.SetDword(L"Btn2EnableButton", 1);
    m_key.SetDword(L"Btn2EnableAction", 0);
    m_key.SetString(L"Btn2CmdLine", L"");
    m_key.SetString(L"Btn2CurrentDir", L"");
    m_key.SetString(L"Btn3Program", L"Err");
    m_key.SetDword(L"Btn3EnableButton", 1);
    m_key.SetDword(L"Btn3EnableAction", 0);
    m_key.SetString(L"Btn3CmdLine", L"");
    m_key.SetString(L"Btn3CurrentDir", L"");
    m_key.DenyWrites();
    StartAgent();
    for (int button : {2, 3, 1}) {
        Press(button);
        Release(button);
    }
    ASSERT_TRUE(m_recorder.WaitForLaunches(1, 10000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    const std::vector<Launch> launches = m_recorder.Launches();
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].path, L"\"C:\\Tools\\Tool.exe\"");
    EXPECT_FALSE(m_key.Get(L"Btn2Program").exists);
    EXPECT_EQ(m_key.Get(L"Btn3Program").AsString(), L"Err");
}

// A flood of taps with the sound on: each runs its action and asks for its sound exactly once, on no
// more threads than the agent's workers.
TEST_F(AgentTest, AFloodOfTapsRunsEveryActionOnAFewWorkers) {
    StartAgent();
    const DWORD self = GetCurrentProcessId();
    const long threadsBefore = testsupport::CountProcessThreads(self);
    constexpr size_t kTaps = 2000;
    long peak = threadsBefore;
    for (size_t tap = 0; tap < kTaps; ++tap) {
        PostMessageW(m_window, agent::ButtonMessage, 1, 1);
        PostMessageW(m_window, agent::ButtonMessage, 1, 0);
        if (tap % 200 == 0) {
            peak = std::max(peak, testsupport::CountProcessThreads(self));
        }
    }
    ASSERT_TRUE(m_recorder.WaitForLaunches(kTaps, 60000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches().size(), kTaps) << "taps were lost or doubled";
    EXPECT_EQ(m_recorder.Sounds().size(), kTaps);
    EXPECT_LE(m_agent->GetWorkers().GetPeakThreads(), agent::CActionWorkers::kMaxWorkers);
    EXPECT_LE(peak - threadsBefore, agent::CActionWorkers::kMaxWorkers);
    // The workers beyond the first end once idle.
    EXPECT_LE(testsupport::WaitForThreadCountAtMost(self, threadsBefore, 10000), threadsBefore);
}

TEST_F(AgentTest, ButtonsOutsideOneToFiveAreIgnored) {
    StartAgent();
    for (WPARAM button : {WPARAM(0), WPARAM(6)}) {
        EXPECT_EQ(SendMessageW(m_window, agent::ButtonMessage, button, 1), 1);
    }
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_TRUE(m_recorder.Launches().empty());
    for (int button = 1; button <= 5; ++button) {
        EXPECT_EQ(m_agent->GetEvents().GetState(button).TimerId, 0u);
    }
}

TEST_F(AgentTest, APressSeedsTheButtonsMissingSettings) {
    testsupport::TestRegistryKey empty;
    testsupport::WriteUtf16File(m_settingsPath,
                                L"[NVWSGUI]\r\nSoundModeSet=1\r\n[IDB_BUTTON3]\r\nEnableButton=1\r\nEnableAction=1\r\n"
                                L"Program=GlowAdjust.exe\r\nCmdLine=BRIGHTNESS_UP\r\nScanCode=1000\r\n"
                                L"Explanation=Brighter\r\nCurrentDir=\r\n");
    agent::AgentPlatform platform = RecordingPlatform();
    const std::wstring folder = m_temp.Path() + L"\\";
    m_agent.reset(new CAgent(m_settingsPath.c_str(), folder.c_str(), platform, empty.SubKey().c_str()));
    m_window = m_agent->CreateHiddenWindow(GetModuleHandleW(nullptr));
    Press(3);
    Release(3);
    ASSERT_TRUE(m_recorder.WaitForLaunches(1, 10000));
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    EXPECT_EQ(m_recorder.Launches()[0].path, L"\"" + folder + L"KeyPulse.exe\"");
    EXPECT_EQ(m_recorder.Launches()[0].parameters, L"1000");
    EXPECT_EQ(empty.Get(L"Btn3Program").AsString(), L"GlowAdjust.exe");
    EXPECT_EQ(empty.Get(L"Btn3ScanCode").AsDword(), 1000u);
    EXPECT_EQ(empty.Get(L"SoundModeSet").AsDword(), 1u);
    EXPECT_FALSE(empty.Get(L"Btn3ViewStyle").exists) << "ViewStyle is the settings program's";
    EXPECT_FALSE(empty.Get(L"Btn1Program").exists) << "another button was seeded";
}

}  // namespace
