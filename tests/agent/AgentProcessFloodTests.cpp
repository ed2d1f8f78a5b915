// The real agent program under load: a settings program saving beside it, floods and bursts of presses,
// the stop switch in the middle of one, and libraries planted beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "AgentProcessFixture.h"

using namespace agentprocesstest;

namespace {

// The agent and the settings program saving at the same time: every value keeps its type and one of
// the values that somebody wrote.
TEST_F(AgentProcess, TheAgentAndASavingSettingsProgramNeverMixValues) {
    StartAgent();
    for (int button = 1; button <= 4; ++button) {
        SetButton(button, 0, L"ViewRouter.exe", L"");
    }
    CTextMgr texts(L"");
    CButtonStore store(texts);
    ButtonConfig saved[kButtonCount] = {};
    for (int button = 1; button <= kButtonCount; ++button) {
        saved[button - 1].EnableButton = 1;
        wcscpy(saved[button - 1].Program, L"ViewRouter.exe");
        saved[button - 1].ScanCode = 65;
    }
    wcscpy(saved[4].Program, m_syncProbe.c_str());
    for (int round = 0; round < 30; ++round) {
        // Missing values make the agent seed while this process saves.
        HKEY key = nullptr;
        RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_SET_VALUE, &key);
        for (int button = 1; button <= 4; ++button) {
            RegDeleteValueW(key, testsupport::Format(L"Btn%dProgram", button).c_str());
            RegDeleteValueW(key, testsupport::Format(L"Btn%dScanCode", button).c_str());
        }
        RegCloseKey(key);
        for (int button = 1; button <= 4; ++button) {
            PostMessageW(m_window, RegisterWindowMessageW(agent::kButtonMessageName), button, 1);
            PostMessageW(m_window, RegisterWindowMessageW(agent::kButtonMessageName), button, 0);
        }
        store.SaveButtonConfigs(saved, 0);
        for (int button = 1; button <= 4; ++button) {
            const auto program = ReadValue(testsupport::Format(L"Btn%dProgram", button));
            const auto scanCode = ReadValue(testsupport::Format(L"Btn%dScanCode", button));
            if (program.exists) {
                EXPECT_EQ(program.type, static_cast<DWORD>(REG_SZ));
                const std::wstring text = program.AsString();
                // Saved, the unset marker, or the button's default (only button 2 has one).
                EXPECT_TRUE(text == L"ViewRouter.exe" || text == L"Err" || text.empty() || text == L"GlowAdjust.exe")
                    << testing::PrintToString(text);
            }
            if (scanCode.exists) {
                EXPECT_EQ(scanCode.type, static_cast<DWORD>(REG_DWORD));
                const DWORD code = scanCode.AsDword();
                EXPECT_TRUE(code == 65 || code == 255 || code == 0 || code == 1000) << code;
            }
        }
    }
    Sync();
    EXPECT_TRUE(m_agent->IsRunning());
}

// Bursts of button messages, lock/unlock cycles and a flood of presses without pause: the agent's
// threads and handles end where they started. The figures are printed for the record.
TEST_F(AgentProcess, FloodsAndBurstsLeaveNoThreadsOrHandlesBehind) {
    StartAgent();
    SetButton(1, 0, L"ViewRouter.exe", L"");
    Sync();
    const DWORD agentId = m_agent->ProcessId();
    const long threadsBefore = testsupport::CountProcessThreads(agentId);
    const long handlesBefore = testsupport::CountProcessHandles(agentId);
    const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);

    for (int burst = 0; burst < 50; ++burst) {
        for (int i = 0; i < 100; ++i) {
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
        }
        Sync();
    }
    for (int cycle = 0; cycle < 1000; ++cycle) {
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    }
    long peak = 0;
    LARGE_INTEGER frequency, floodStart, drained;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&floodStart);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
        if (i % 100 == 0) {
            peak = std::max(peak, testsupport::CountProcessThreads(agentId));
        }
    }
    ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
    long threads = threadsBefore + 1;
    while (threads > threadsBefore) {
        threads = testsupport::CountProcessThreads(agentId);
        peak = std::max(peak, threads);
        QueryPerformanceCounter(&drained);
        ASSERT_LT(static_cast<double>(drained.QuadPart - floodStart.QuadPart) / frequency.QuadPart, 120.0)
            << "the flood's threads did not end";
    }
    Sync();
    const long threadsAfter = testsupport::CountProcessThreads(agentId);
    const long handlesAfter = testsupport::CountProcessHandles(agentId);
    std::printf("agent threads %ld -> %ld, handles %ld -> %ld; flood of 2000: peak %ld threads, drained in %.2f s\n",
                threadsBefore, threadsAfter, handlesBefore, handlesAfter, peak,
                static_cast<double>(drained.QuadPart - floodStart.QuadPart) / frequency.QuadPart);
    EXPECT_TRUE(m_agent->IsRunning());
    EXPECT_LE(threadsAfter, threadsBefore);
    EXPECT_LE(handlesAfter, handlesBefore);
    EXPECT_EQ(m_monitor.Read().loads - m_monitor.Read().unloads, 1);
}

// Floods of taps with the sound on, its file beside the agent and missing: the agent drains them on a
// few threads, none is left behind, and each press is handled (the last one, a probe's, runs after all).
TEST_F(AgentProcess, FloodsWithTheSoundOnDrainOnAFewThreads) {
    for (const bool soundFile : {true, false}) {
        SCOPED_TRACE(soundFile ? "sound file present" : "sound file missing");
        const std::wstring wave = m_folder + L"\\2nd_display.wav";
        DeleteFileW(wave.c_str());
        if (soundFile) {
            testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"2nd_display.wav"), wave);
        }
        const DWORD on = 1;
        WriteValue(L"SoundModeSet", REG_DWORD, &on, sizeof on);
        StartAgent();
        SetButton(1, 0, L"ViewRouter.exe", L"");
        PlayFirstSound();
        const DWORD agentId = m_agent->ProcessId();
        const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);
        const AgentThreads threadsBefore = ListAgentThreads();
        const auto handleListBefore = testsupport::ListProcessHandles(agentId);
        const long handlesBefore = static_cast<long>(handleListBefore.size());
        const long countBefore = static_cast<long>(threadsBefore.own.size() + threadsBefore.others.size());
        long peak = countBefore;
        for (int i = 0; i < 2000; ++i) {
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
            ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
            if (i % 50 == 0) {
                peak = std::max(peak, testsupport::CountProcessThreads(agentId));
            }
        }
        // The flood fills the agent's bounded action queue, and a press that finds it full is dropped: so
        // is Sync's own press while the flood's actions still wait. The extra workers end only once the
        // queue has stayed empty for their idle time; from then on Sync's press is taken.
        EXPECT_LE(testsupport::WaitForThreadCountAtMost(agentId, m_idleThreads, kWait), m_idleThreads)
            << "the flood's workers did not end";
        Sync();
        // Every thread of the agent's own that the flood started ends: the extra workers after their idle
        // time, the player's after its own; of the others, the one that played the last sound once it is
        // over. The count alone could match while one of them still runs in place of a thread that was
        // there before.
        const AgentThreads threadsAfter = WaitForAgentThreads(threadsBefore.own, kSoundSystemThreads);
        const auto handleListAfter = testsupport::ListProcessHandles(agentId);
        const long handlesAfter = static_cast<long>(handleListAfter.size());
        // A sound system thread started since holds its handle and one object of its own: the agent's
        // handles are those of before, plus those.
        const long soundSystemStarts = static_cast<long>(std::count_if(
            threadsAfter.others.begin(), threadsAfter.others.end(),
            [&](DWORD thread) { return threadsBefore.others.count(thread) == 0; }));
        std::printf("threads %zu + %zu -> %zu + %zu (own + others; peak %ld in all), handles %ld -> %ld\n",
                    threadsBefore.own.size(), threadsBefore.others.size(), threadsAfter.own.size(),
                    threadsAfter.others.size(), peak, handlesBefore, handlesAfter);
        // The workers, the sound player and the sound system's own playing thread.
        EXPECT_LE(peak - countBefore, 4 + 2);
        EXPECT_EQ(threadsAfter.own, threadsBefore.own);
        EXPECT_LE(threadsAfter.others.size(), kSoundSystemThreads);
        EXPECT_LE(handlesAfter, handlesBefore + 2 * soundSystemStarts)
            << "new (handle:type): " << testsupport::DescribeNewHandles(handleListBefore, handleListAfter);
        EXPECT_TRUE(m_agent->IsRunning());
        ASSERT_EQ(testsupport::RunProgram(m_agentPath, L"/E").exitCode, 0u);
        DWORD exitCode = 1;
        EXPECT_TRUE(m_agent->WaitForEnd(&exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

// A flood of presses of a button that starts a real program: every press starts it exactly once.
TEST_F(AgentProcess, AFloodOfPressesOfAProgramStartsItOncePerPress) {
    const std::wstring tool = testsupport::InstallProbe(m_temp.MakeDir(L"Tools"), L"Flood Tool.exe");
    ProbeLog log(tool);
    StartAgent();
    SetButton(1, 0, tool, L"flood");
    const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);
    const long threadsBefore = testsupport::CountProcessThreads(m_agent->ProcessId());
    long peak = threadsBefore;
    constexpr size_t kPresses = 200;
    for (size_t i = 0; i < kPresses; ++i) {
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
    }
    std::vector<testsupport::ProbeRecord> starts;
    const ULONGLONG deadline = GetTickCount64() + 120000;
    while (log.Read().size() < kPresses && GetTickCount64() < deadline) {
        peak = std::max(peak, testsupport::CountProcessThreads(m_agent->ProcessId()));
        log.WaitForRecords(log.Read().size() + 1, 1000);
    }
    Sync();
    starts = log.Read();
    EXPECT_EQ(starts.size(), kPresses) << "presses were lost or doubled";
    for (const testsupport::ProbeRecord& start : starts) {
        EXPECT_EQ(start.arguments, L"flood");
    }
    std::printf("threads %ld, peak %ld during %zu starts\n", threadsBefore, peak, kPresses);
    EXPECT_LE(peak - threadsBefore, 4);
}

// "/E" while thousands of presses wait in the agent's queue: the agent ends at once, in order.
TEST_F(AgentProcess, TheStopSwitchEndsTheAgentInTheMiddleOfAFlood) {
    const DWORD on = 1;
    WriteValue(L"SoundModeSet", REG_DWORD, &on, sizeof on);
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"2nd_display.wav"), m_folder + L"\\2nd_display.wav");
    const testsupport::TpadApiRecord before = m_monitor.Read();
    StartAgent();
    SetButton(1, 0, L"ViewRouter.exe", L"");
    const UINT buttonMessage = RegisterWindowMessageW(agent::kButtonMessageName);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 1));
        ASSERT_TRUE(PostMessageW(m_window, buttonMessage, 1, 0));
    }
    LARGE_INTEGER frequency, stopAsked, ended;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&stopAsked);
    const testsupport::ProgramRun stop = testsupport::RunProgram(m_agentPath, L"/E");
    EXPECT_TRUE(stop.finished);
    EXPECT_EQ(stop.exitCode, 0u);
    DWORD exitCode = 1;
    ASSERT_TRUE(m_agent->WaitForEnd(&exitCode));
    QueryPerformanceCounter(&ended);
    std::printf("the agent ended %.2f s after the stop was asked for\n",
                static_cast<double>(ended.QuadPart - stopAsked.QuadPart) / frequency.QuadPart);
    EXPECT_EQ(exitCode, 0u);
    const testsupport::TpadApiRecord record = m_monitor.Read();
    EXPECT_EQ(record.unloads - before.unloads, 1) << TpadApiMonitor::Describe(record);
    EXPECT_EQ(record.unloadsAtExit, before.unloadsAtExit) << "the agent ended without freeing the library";
}

// Libraries placed beside the agent under the names of system libraries it uses are never loaded: it
// takes them from the system folder. An ordinary import in the same folder takes the planted ones,
// which shows the check can fail.
TEST_F(AgentProcess, LibrariesPlantedBesideTheAgentAreNeverLoaded) {
    const std::vector<std::wstring> libraries = {L"winmm", L"wtsapi32", L"powrprof"};
    for (const std::wstring& library : libraries) {
        testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"planted\\" + library + L".dll"),
                                    m_folder + L"\\" + library + L".dll");
    }
    const std::wstring control = m_folder + L"\\ImportsSystemLibraries.exe";
    testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"imports_system_libraries.exe"), control);
    NativeLibrariesFirst overrides({L"SentrelBtnCtrlHideWindow.exe", L"ImportsSystemLibraries.exe"}, libraries);
    const auto loadRecord = [&](const std::wstring& library) { return m_folder + L"\\" + library + L".dll.loaded"; };

    EXPECT_TRUE(testsupport::RunProgram(control, L"").finished);
    for (const std::wstring& library : libraries) {
        EXPECT_NE(GetFileAttributesW(loadRecord(library).c_str()), INVALID_FILE_ATTRIBUTES)
            << "the control did not take the planted " << testing::PrintToString(library);
        DeleteFileW(loadRecord(library).c_str());
    }

    // The agent registers for session events as it starts (wtsapi32), plays the sound of a press
    // (winmm) and asks the power policy at a resume (powrprof).
    const DWORD on = 1;
    WriteValue(L"SoundModeSet", REG_DWORD, &on, sizeof on);
    testsupport::CopyFileOrFail(testsupport::SuiteBinPath(L"2nd_display.wav"), m_folder + L"\\2nd_display.wav");
    StartAgent();
    SetButton(1, 0, L"ViewRouter.exe", L"");
    PlayFirstSound();
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMSUSPEND, 0), 0);
    EXPECT_EQ(SendMessageW(m_window, WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, 0), 0);
    const testsupport::TpadApiRecord record = m_monitor.Read();
    EXPECT_EQ(record.loads - record.unloads, 1) << "the resume did not bind again";
    // Each library is loaded in the agent, from the system folder; the sound may take a moment.
    wchar_t systemFolder[MAX_PATH];
    GetSystemDirectoryW(systemFolder, MAX_PATH);
    std::wstring system = systemFolder;
    CharLowerBuffW(&system[0], static_cast<DWORD>(system.size()));
    for (const std::wstring& library : libraries) {
        SCOPED_TRACE(testing::PrintToString(library));
        const std::wstring expected = system + L"\\" + library + L".dll";
        const ULONGLONG deadline = GetTickCount64() + kWait;
        std::vector<std::wstring> loaded;
        do {
            loaded = LoadedLibraries(m_agent->ProcessId());
        } while (std::find(loaded.begin(), loaded.end(), expected) == loaded.end() && GetTickCount64() < deadline &&
                 !testsupport::PumpUntilSignalled(nullptr, 20));
        EXPECT_NE(std::find(loaded.begin(), loaded.end(), expected), loaded.end());
    }
    ASSERT_EQ(testsupport::RunProgram(m_agentPath, L"/E").exitCode, 0u);
    DWORD exitCode = 1;
    EXPECT_TRUE(m_agent->WaitForEnd(&exitCode));
    for (const std::wstring& library : libraries) {
        EXPECT_EQ(GetFileAttributesW(loadRecord(library).c_str()), INVALID_FILE_ATTRIBUTES)
            << "the agent loaded the planted " << testing::PrintToString(library);
    }
}

}  // namespace
