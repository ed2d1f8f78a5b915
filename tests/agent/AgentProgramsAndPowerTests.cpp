// The agent inside the test process: the programs' own settings, the power and session events that bind
// and release the touch-panel library, the library's folder, the elevated start and the floods of
// messages.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "AgentTestFixture.h"
#include "LibraryCases.h"

using namespace agenttest;

namespace {

// A program's own setting of a button applies while that program is in the front at the press; the
// settings key's everywhere else, and for the buttons the program has no setting of.
TEST_F(AgentTest, AProgramsOwnSettingAppliesOnlyToItsButtonsWhileItIsInTheFront) {
    const std::wstring general = L"\"C:\\Tools\\Tool.exe\"";
    const std::wstring other = L"\"C:\\Other\\Slides.exe\"";
    SetProgramStart(L"Editor.exe", L"C:\\Other\\Slides.exe");
    // Button 2 alone has a setting in Viewer.exe: button 1 follows the settings key there.
    SetProgramDword(L"Viewer.exe", L"Btn2EnableButton", 1);
    SetProgramDword(L"Viewer.exe", L"Btn2EnableAction", 0);
    SetProgramString(L"Viewer.exe", L"Btn2Program", L"C:\\Other\\Viewer.exe");
    // Button 1 does nothing in Quiet.exe.
    SetProgramDword(L"Quiet.exe", L"Btn1EnableButton", 0);
    SetProgramString(L"Quiet.exe", L"Btn1Program", L"C:\\Other\\Slides.exe");
    StartAgent();
    const struct {
        const wchar_t* foreground;
        std::vector<std::wstring> started;
    } cases[] = {
        {L"Editor.exe", {other}},
        {L"EDITOR.EXE", {other}},  // key names compare without case
        {L"editor.exe", {other}},
        {L"Viewer.exe", {general}},
        {L"Quiet.exe", {}},
        {L"Another.exe", {general}},
        {L"", {general}},  // no foreground window, or one whose process cannot be asked
        {L"Editor", {general}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.foreground)));
        g_foreground = c.foreground;
        EXPECT_EQ(TapOne(), c.started);
    }
    EXPECT_EQ(m_recorder.Launches().empty() ? L"" : m_recorder.Launches()[0].directory, L"C:\\Tools");
}

// Whatever a program's key holds, nothing starts but a program it names as a whole text.
TEST_F(AgentTest, AProgramKeyWithHostileValuesStartsNothingItDoesNotName) {
    StartAgent();
    const std::wstring huge(2 * 1024 * 1024, L'x');  // 4 MB
    const DWORD one = 1;
    const struct {
        const char* what;
        std::function<void(const std::wstring&)> write;
        std::vector<std::wstring> started;
    } cases[] = {
        {"the switch as a text: no own setting",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"C:\\Other\\Slides.exe");
             SetProgramString(p, L"Btn1EnableButton", L"1");
         },
         {L"\"C:\\Tools\\Tool.exe\""}},
        {"the switch of 8 bytes: no own setting",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"C:\\Other\\Slides.exe");
             const ULONGLONG wide = 1;
             SetProgramRaw(p, L"Btn1EnableButton", REG_QWORD, &wide, sizeof wide);
         },
         {L"\"C:\\Tools\\Tool.exe\""}},
        {"no action kind",
         [&](const std::wstring& p) {
             SetProgramDword(p, L"Btn1EnableButton", 1);
             SetProgramString(p, L"Btn1Program", L"C:\\Other\\Slides.exe");
         },
         {}},
        {"the action kind as a text",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"C:\\Other\\Slides.exe");
             SetProgramString(p, L"Btn1EnableAction", L"0");
         },
         {}},
        {"a program of 4 MB", [&](const std::wstring& p) { SetProgramStart(p, huge); }, {}},
        {"the unset marker as the program", [&](const std::wstring& p) { SetProgramStart(p, L"Err"); }, {}},
        {"the program as a number",
         [&](const std::wstring& p) {
             SetProgramStart(p, L"");
             SetProgramRaw(p, L"Btn1Program", REG_DWORD, &one, sizeof one);
         },
         {}},
        {"a keyboard event without a key",
         [&](const std::wstring& p) {
             SetProgramDword(p, L"Btn1EnableButton", 1);
             SetProgramDword(p, L"Btn1EnableAction", 1);
             SetProgramString(p, L"Btn1Keys", huge);
         },
         {}},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring program = L"Hostile" + std::to_wstring(++made) + L".exe";
        c.write(program);
        g_foreground = program;
        EXPECT_EQ(TapOne(), c.started);
    }
    // No read writes to a program's key: what was missing is missing still.
    for (const wchar_t* name : {L"Btn1EnableAction", L"Btn1CurrentDir", L"Btn1CmdLine", L"SoundModeSet"}) {
        EXPECT_FALSE(ProgramValueExists(L"Hostile3.exe", name)) << testing::PrintToString(std::wstring(name));
    }
}

// The press decides for its whole hold: the repeats act for the program it was made over, even once
// another one is in the front; the next press decides afresh.
TEST_F(AgentTest, AHoldKeepsThePresssProgramWhileTheFrontChanges) {
    SetProgramStart(L"Editor.exe", L"C:\\Other\\Slides.exe");
    StartAgent();
    g_foreground = L"Editor.exe";
    Press(1);
    g_foreground = L"Another.exe";
    ASSERT_TRUE(m_recorder.WaitForLaunches(3, 10000));
    Release(1);
    ASSERT_TRUE(m_agent->WaitForActions(10000));
    for (const Launch& launch : m_recorder.Launches()) {
        EXPECT_EQ(launch.path, L"\"C:\\Other\\Slides.exe\"");
        EXPECT_EQ(launch.directory, L"C:\\Other");
    }
    EXPECT_EQ(TapOne(), std::vector<std::wstring>{L"\"C:\\Tools\\Tool.exe\""});
    g_foreground = L"Editor.exe";
    EXPECT_EQ(TapOne(), std::vector<std::wstring>{L"\"C:\\Other\\Slides.exe\""});
}

// Binding of the touch-panel library through power and session events, as a table of steps.
TEST_F(AgentTest, PowerAndSessionEventsReleaseAndBindTheLibrary) {
    enum Kind { Power, Session };
    struct Step {
        Kind kind;
        WPARAM event;
        bool console;
        bool noPassword;
        LRESULT result;
        bool boundAfter;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"suspend and resume without a password prompt",
         {{Power, PBT_APMSUSPEND, true, 1, 0, false}, {Power, PBT_APMRESUMESUSPEND, true, 1, 0, true}}},
        {"every kind of resume binds",
         {{Power, PBT_APMSUSPEND, true, 1, 0, false}, {Power, PBT_APMRESUMECRITICAL, true, 1, 0, true},
          {Power, PBT_APMSUSPEND, true, 1, 0, false}, {Power, PBT_APMRESUMEAUTOMATIC, true, 1, 0, true},
          {Power, PBT_APMRESUMEAUTOMATIC, true, 1, 0, true}}},
        {"with a password prompt the unlock binds",
         {{Power, PBT_APMSUSPEND, true, 0, 0, false}, {Power, PBT_APMRESUMESUSPEND, true, 0, 1, false},
          {Session, WTS_SESSION_UNLOCK, true, 0, 0, true}}},
        {"outside the console session power events change nothing",
         {{Power, PBT_APMSUSPEND, false, 1, 1, true}, {Power, PBT_APMRESUMESUSPEND, false, 1, 1, true}}},
        {"other power events change nothing", {{Power, PBT_APMPOWERSTATUSCHANGE, true, 1, 0, true}}},
        {"a lock of any session releases; the unlock binds only in the console session",
         {{Session, WTS_SESSION_LOCK, false, 1, 0, false}, {Session, WTS_SESSION_UNLOCK, false, 1, 0, false},
          {Session, WTS_CONSOLE_CONNECT, true, 1, 0, true}}},
        {"disconnect and connect",
         {{Session, WTS_CONSOLE_DISCONNECT, true, 1, 0, false}, {Session, WTS_CONSOLE_CONNECT, true, 1, 0, true}}},
        {"other session events change nothing",
         {{Session, WTS_SESSION_LOGON, true, 1, 0, true}, {Session, WTS_REMOTE_CONNECT, true, 1, 0, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const testsupport::TpadApiRecord before = m_monitor.Read();
        StartAgent();
        ASSERT_TRUE(Bound());
        int loads = 1;
        int unloads = 0;
        for (const Step& step : c.steps) {
            g_consoleSession = step.console;
            g_noPassword = step.noPassword;
            const bool boundBefore = Bound();
            const UINT message = step.kind == Power ? WM_POWERBROADCAST : WM_WTSSESSION_CHANGE;
            EXPECT_EQ(SendMessageW(m_window, message, step.event, 0), step.result) << "event " << step.event;
            EXPECT_EQ(Bound(), step.boundAfter) << "event " << step.event;
            loads += !boundBefore && step.boundAfter;
            unloads += boundBefore && !step.boundAfter;
        }
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - before.loads, loads) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.unloads - before.unloads, unloads) << TpadApiMonitor::Describe(record);
        // Presses are handled whether bound or not.
        HoldFor(1);
        EndAgent();
    }
}

TEST_F(AgentTest, TheLibraryComesFromTheFolderThatTheSecondDisplayFlagChooses) {
    TpadApiInstall rtp(TpadVariant::Complete, TpadFolder::USBRTP);
    for (const wchar_t* flag : {L"1", L"0", L"", L"01", L"\"1 \""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(flag)));
        WriteSettings(flag);
        StartAgent();
        ASSERT_TRUE(Bound());
        const testsupport::TpadApiRecord record = m_monitor.Read();
        const TpadFolder expected = std::wstring(flag) == L"1" ? TpadFolder::USBRTP : TpadFolder::USBTab;
        EXPECT_EQ(std::wstring(record.lastLibraryPath), TpadApiInstall::LibraryPath(expected));
        EndAgent();
    }
}

TEST_F(AgentTest, AMissingOrIncompleteLibraryEndsTheAgentsLoop) {
    for (const bool incomplete : {false, true}) {
        SCOPED_TRACE(librarycases::Name(incomplete));
        librarycases::Install(m_library, incomplete);
        const testsupport::TpadApiRecord before = m_monitor.Read();
        StartAgent();
        EXPECT_FALSE(Bound());
        MSG message;
        EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no WM_QUIT was posted";
        const testsupport::TpadApiRecord record = m_monitor.Read();
        EXPECT_EQ(record.loads - before.loads, incomplete ? 1 : 0);
        EXPECT_EQ(record.unloads - before.unloads, incomplete ? 1 : 0) << "the incomplete library was kept";
        EndAgent();
    }
}

// RunAgent's start through its platform seam: what the elevation answers make it do. An elevated start
// hands itself to the desktop shell before it takes the single-instance mutex, so that the shell's start
// does not find it; no start that ends for its rights makes the window that binds the library.
struct ShellStartCall {
    std::wstring program, folder, arguments;
    bool mutexFree;
};
TOKEN_ELEVATION_TYPE g_ownElevation = TokenElevationTypeDefault;
bool g_shellKnown = false;
TOKEN_ELEVATION_TYPE g_shellElevation = TokenElevationTypeDefault;
bool g_shellStartWorks = false;
std::vector<ShellStartCall> g_shellStarts;
std::vector<HWND> g_agentWindows;

TOKEN_ELEVATION_TYPE OwnElevation() { return g_ownElevation; }
bool ShellElevation(TOKEN_ELEVATION_TYPE* type) {
    *type = g_shellElevation;
    return g_shellKnown;
}
bool StartThroughShell(const wchar_t* program, const wchar_t* folder, const wchar_t* arguments) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, agent::kMutexName);
    const bool mutexFree = !mutex && GetLastError() == ERROR_FILE_NOT_FOUND;
    if (mutex) {
        CloseHandle(mutex);
    }
    g_shellStarts.push_back({program ? program : L"(null)", folder ? folder : L"(null)",
                             arguments ? arguments : L"(null)", mutexFree});
    return g_shellStartWorks;
}
// Sees every window made on this thread; keeps those of the agent's class.
LRESULT CALLBACK WatchWindowCreation(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        wchar_t name[128] = L"";
        GetClassNameW(reinterpret_cast<HWND>(wParam), name, 128);
        if (wcscmp(name, agent::kWindowClassName) == 0) {
            g_agentWindows.push_back(reinterpret_cast<HWND>(wParam));
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(AgentTest, AnElevatedStartHandsItselfToTheDesktopShellOrEndsWithoutTheLibrary) {
    // Without the library a start that runs ends as soon as its loop starts: no case waits for a stop.
    m_library.reset();
    wchar_t self[MAX_PATH] = L"";
    ASSERT_GT(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    const std::wstring selfPath = self;
    const std::wstring selfFolder = selfPath.substr(0, selfPath.find_last_of(L'\\') + 1);
    constexpr TOKEN_ELEVATION_TYPE kDefault = TokenElevationTypeDefault;
    constexpr TOKEN_ELEVATION_TYPE kFull = TokenElevationTypeFull;
    constexpr TOKEN_ELEVATION_TYPE kLimited = TokenElevationTypeLimited;
    const struct {
        const char* what;
        const wchar_t* arguments;
        TOKEN_ELEVATION_TYPE own;
        bool shellKnown;
        TOKEN_ELEVATION_TYPE shell;
        bool shellStartWorks;
        bool shellStart;
        bool runs;
    } cases[] = {
        {"elevated, the desktop limited", L"", kFull, true, kLimited, true, true, false},
        {"elevated, the shell's start fails", L"", kFull, true, kLimited, false, true, false},
        {"elevated, no shell to ask", L"", kFull, false, kDefault, false, true, false},
        {"elevated after the shell's start", L"/FromDesktopShell", kFull, true, kLimited, true, false, false},
        {"elevated, a stop", L"/E", kFull, true, kLimited, true, false, false},
        {"elevated, the desktop elevated too", L"", kFull, true, kFull, true, false, true},
        {"the limited half", L"", kLimited, true, kLimited, true, false, true},
        {"no linked token", L"", kDefault, true, kDefault, true, false, true},
    };
    HHOOK hook = SetWindowsHookExW(WH_CBT, WatchWindowCreation, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_ownElevation = c.own;
        g_shellKnown = c.shellKnown;
        g_shellElevation = c.shell;
        g_shellStartWorks = c.shellStartWorks;
        g_shellStarts.clear();
        g_agentWindows.clear();
        agent::AgentPlatform platform = RecordingPlatform();
        platform.processElevationType = OwnElevation;
        platform.desktopShellElevationType = ShellElevation;
        platform.startThroughDesktopShell = StartThroughShell;
        const std::wstring commandLine = std::wstring(L"\"D:/Extras/SentrelBtnCtrlHideWindow.exe\" ") + c.arguments;
        // Every end is 0, an end for the rights too: nothing reads an agent's exit code.
        EXPECT_EQ(agent::RunAgent(GetModuleHandleW(nullptr), commandLine.c_str(), platform), 0);
        ASSERT_EQ(g_shellStarts.size(), c.shellStart ? 1u : 0u);
        if (c.shellStart) {
            // The program itself, from its own file's path, not from the command line.
            EXPECT_EQ(g_shellStarts[0].program, selfPath);
            EXPECT_EQ(g_shellStarts[0].folder, selfFolder);
            EXPECT_EQ(g_shellStarts[0].arguments, agent::kFromDesktopShellSwitch);
            EXPECT_TRUE(g_shellStarts[0].mutexFree) << "the elevated start held the mutex while the shell started";
        }
        EXPECT_EQ(g_agentWindows.size(), c.runs ? 1u : 0u) << "a window binds the library";
        for (HWND window : g_agentWindows) {
            if (IsWindow(window)) {
                DestroyWindow(window);
            }
        }
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    UnhookWindowsHookEx(hook);
}

// The real start through the desktop shell, which an elevated agent makes of itself: the program starts
// in the shell's process, in the folder given, with the arguments given (none when there are none).
TEST(DesktopShellStart, StartsTheProgramWithItsFolderAndArguments) {
    testsupport::TempDir temp;
    const std::wstring folder = temp.MakeDir(L"Sentrel Agent");
    const std::wstring program = testsupport::InstallProbe(folder, L"Shell Started.exe");
    const struct {
        const wchar_t* arguments;
        std::wstring seen;
    } cases[] = {
        {agent::kFromDesktopShellSwitch, L"/FromDesktopShell"},
        {L"/E \"two words\"", L"/E \"two words\""},
        {nullptr, L""},
        {L"", L""},
    };
    testsupport::ProbeLog log(program);
    size_t records = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.arguments ? c.arguments : L"(null)")));
        ASSERT_TRUE(elevation::StartThroughDesktopShell(program.c_str(), folder.c_str(), c.arguments));
        std::vector<testsupport::ProbeRecord> starts;
        ASSERT_TRUE(log.WaitForRecords(++records, 15000, &starts));
        EXPECT_EQ(starts.back().arguments, c.seen);
        EXPECT_EQ(_wcsicmp(starts.back().currentDirectory.c_str(), folder.c_str()), 0)
            << testing::PrintToString(starts.back().currentDirectory);
    }
}

// Bursts of presses and releases, and many lock/unlock cycles: every press acts once, and the agent's
// threads and handles return to where they were.
TEST_F(AgentTest, TenThousandButtonMessagesAndAThousandLocksLoseNothingAndLeakNothing) {
    m_key.SetDword(L"SoundModeSet", 0);
    StartAgent();
    HoldFor(1);  // the first action loads what every later one uses
    const DWORD self = GetCurrentProcessId();
    const long threadsBefore = testsupport::CountProcessThreads(self);
    const long handlesBefore = testsupport::CountProcessHandles(self);

    constexpr int kBursts = 50;
    constexpr int kPressesPerBurst = 100;
    size_t expected = m_recorder.Launches().size();
    for (int burst = 0; burst < kBursts; ++burst) {
        for (int i = 0; i < kPressesPerBurst; ++i) {
            PostMessageW(m_window, agent::ButtonMessage, 1, 1);
            PostMessageW(m_window, agent::ButtonMessage, 1, 0);
        }
        expected += kPressesPerBurst;
        ASSERT_TRUE(m_recorder.WaitForLaunches(expected, 30000)) << "burst " << burst;
    }
    for (int cycle = 0; cycle < 1000; ++cycle) {
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0);
        SendMessageW(m_window, WM_WTSSESSION_CHANGE, WTS_SESSION_UNLOCK, 0);
    }
    EXPECT_TRUE(Bound());
    ASSERT_TRUE(m_agent->WaitForActions(30000));
    EXPECT_EQ(m_recorder.Launches().size(), expected) << "presses were lost or doubled";
    const long threadsAfter = testsupport::WaitForThreadCountAtMost(self, threadsBefore, 10000);
    const long handlesAfter = testsupport::CountProcessHandles(self);
    std::printf("threads %ld -> %ld, handles %ld -> %ld\n", threadsBefore, threadsAfter, handlesBefore, handlesAfter);
    EXPECT_LE(threadsAfter, threadsBefore);
    EXPECT_LE(handlesAfter, handlesBefore);
    const testsupport::TpadApiRecord record = m_monitor.Read();
    EXPECT_EQ(record.loads, 1001);
    EXPECT_EQ(record.unloads, 1000);
}

}  // namespace
