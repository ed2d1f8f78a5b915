// What a button's action starts, for each way its settings can be stored. The shell is replaced by a
// recorder; the agent's processes are tested end to end in the agent's process tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActionLauncher.h"
#include "TestSupport.h"

using agent::CActionLauncher;
using testsupport::TestRegistryKey;

namespace {

// Checks which program, parameters and working folder a button's stored settings lead to, by
// letting the launcher call a recorder in place of the shell. Each case writes its settings into a
// registry key of its own, runs one button through CActionLauncher and compares the recorded
// launches with the expected ones; an empty list means that nothing may start. Defaults come from
// a settings file that the fixture writes, so a case can tell a stored value from a fallback. The
// recorder keeps its launches in one global list, which has to be cleared between runs.
struct Launch {
    std::wstring path, parameters, directory;
    bool operator==(const Launch& other) const {
        return path == other.path && parameters == other.parameters && directory == other.directory;
    }
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when a comparison fails,
// so it has to stay in the same namespace as Launch; without it a failure would show the struct's
// raw bytes.
void PrintTo(const Launch& launch, std::ostream* out) {
    *out << testing::PrintToString(launch.path) << " " << testing::PrintToString(launch.parameters) << " in "
         << testing::PrintToString(launch.directory);
}

std::vector<Launch> g_launches;
// Every call the launcher made of its platform, in order: "grant", "start <path>", "find <program>",
// "show" or "show or minimise".
std::vector<std::wstring> g_calls;
// What the finder answers for the program named `g_runningProgram` (any other runs nowhere).
std::wstring g_runningProgram;
HWND g_runningWindow = nullptr;
HWND g_shownWindow = nullptr;

void RecordLaunch(const wchar_t* path, const wchar_t* parameters, const wchar_t* directory) {
    g_launches.push_back({path, parameters, directory});
    g_calls.push_back(std::wstring(L"start ") + path);
}
void RecordGrant() { g_calls.push_back(L"grant"); }
HWND FindRecorded(const wchar_t* program) {
    g_calls.push_back(std::wstring(L"find ") + program);
    return g_runningProgram == program ? g_runningWindow : nullptr;
}
void ShowRecorded(HWND window, bool minimiseWhenInFront) {
    g_shownWindow = window;
    g_calls.push_back(minimiseWhenInFront ? L"show or minimise" : L"show");
}

// A launcher whose every call of the system is recorded.
agent::LauncherPlatform Recording() {
    agent::LauncherPlatform platform;
    platform.launch = RecordLaunch;
    platform.grantForeground = RecordGrant;
    platform.findProgramWindow = FindRecorded;
    platform.showProgramWindow = ShowRecorded;
    return platform;
}

// Ends in a backslash because tool names are appended to it directly, here in the expected paths
// as well.
constexpr wchar_t kFolder[] = L"C:\\Program Files\\Sentrel\\";

// A stored value of button 1; a missing one is simply not listed.
struct Setting {
    const wchar_t* name;
    // Chooses which of the two following fields Run writes: `number` as a DWORD or `text` as a
    // string. The other one is ignored.
    bool isNumber;
    DWORD number;
    // Borrowed, not copied: the text must outlive the call of Run that stores it. That is why the
    // overlong texts below are named locals and not temporaries.
    const wchar_t* text;
};
Setting Number(const wchar_t* name, DWORD value) { return {name, true, value, nullptr}; }
Setting Text(const wchar_t* name, const wchar_t* value) { return {name, false, 0, value}; }

class ActionLauncherTest : public testing::Test {
protected:
    ActionLauncherTest() {
        g_launches.clear();
        g_calls.clear();
        g_runningProgram.clear();
        g_runningWindow = nullptr;
        testsupport::WriteUtf16File(m_settingsPath, L"[IDB_BUTTON1]\r\nCmdLine=BRIGHTNESS_MAX\r\n"
                                                    L"CurrentDir=C:\\Default Dir\r\n"
                                                    L"[IDB_BUTTON2]\r\nCmdLine=\r\nCurrentDir=\r\n");
    }

    std::vector<Launch> Run(const std::vector<Setting>& settings, int button = 1, bool repeat = false) {
        TestRegistryKey key;
        for (const Setting& setting : settings) {
            if (setting.isNumber) {
                key.SetDword(setting.name, setting.number);
            } else {
                key.SetString(setting.name, setting.text);
            }
        }
        CButtonStore store(m_texts, key.SubKey().c_str());
        CActionLauncher launcher(store, kFolder, Recording());
        g_launches.clear();
        g_calls.clear();
        g_shownWindow = nullptr;
        if (repeat) {
            ButtonActionSettings read;
            store.ReadButtonAction(button, read);
            launcher.RunButtonAction(button, read, true);
        } else {
            launcher.RunButtonAction(button);
        }
        m_lastKeyUntouched = !key.Get(L"Btn1EnableAction").exists;
        return g_launches;
    }

    // The order of these members matters: the path is made from the temporary folder and m_texts
    // from the path, and members are initialised in the order of their declaration.
    testsupport::TempDir m_temp;
    std::wstring m_settingsPath = m_temp.File(L"ShortcutButton.ini");
    CTextMgr m_texts{m_settingsPath.c_str()};
    bool m_lastKeyUntouched = false;
};

TEST_F(ActionLauncherTest, StartsWhatTheButtonIsSetTo) {
    const std::wstring glow = std::wstring(kFolder) + L"GlowAdjust.exe";
    const std::wstring keys = std::wstring(kFolder) + L"KeyPulse.exe";
    // Action kind 0 starts a program. All three texts are stored even when empty, because an empty
    // text, which can fall back to the button's default, is a different case from a missing value.
    const auto program = [](const wchar_t* path, const wchar_t* cmdLine, const wchar_t* dir) {
        return std::vector<Setting>{Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 0),
                                    Text(L"Btn1Program", path), Text(L"Btn1CmdLine", cmdLine),
                                    Text(L"Btn1CurrentDir", dir)};
    };
    // Action kind 1 sends a key through KeyPulse.exe, with the code as its decimal parameter. No
    // Btn1Keys is stored here, so the single key decides.
    const auto keyboard = [](DWORD code, const wchar_t* dir) {
        return std::vector<Setting>{Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 1),
                                    Number(L"Btn1ScanCode", code), Text(L"Btn1CurrentDir", dir)};
    };
    const std::wstring tooLong(300, L'a');
    // A number is unset at 255 and a text at "Err". The two numbers differ in effect: an unset
    // enable flag still lets the button act, while an unset scan code stops it. For the code above
    // 16 bits, 0x10041 keeps its low part 0x0041, which is 65.
    const struct {
        const char* what;
        std::vector<Setting> settings;
        std::vector<Launch> expected;
    } cases[] = {
        {"a program with spaces in its path is quoted", program(L"C:\\My Tools\\a b.exe", L"-x \"y z\"", L"C:\\Work"),
         {{L"\"C:\\My Tools\\a b.exe\"", L"-x \"y z\"", L"C:\\Work"}}},
        {"a quoted path stays as it is", program(L"\"C:\\My Tools\\a.exe\"", L"", L"C:\\Work"),
         {{L"\"C:\\My Tools\\a.exe\"", L"", L"C:\\Work"}}},
        {"the brightness tool beside the agent", program(L"GlowAdjust.exe", L"BRIGHTNESS_UP", L"C:\\Work"),
         {{L"\"" + glow + L"\"", L"BRIGHTNESS_UP", L"C:\\Work"}}},
        {"the brightness tool without parameters takes the button's default",
         program(L"GlowAdjust.exe", L"", L"C:\\Work"), {{L"\"" + glow + L"\"", L"BRIGHTNESS_MAX", L"C:\\Work"}}},
        {"another spelling of the tool is an ordinary program", program(L"glowadjust.exe", L"", L"C:\\Work"),
         {{L"\"glowadjust.exe\"", L"", L"C:\\Work"}}},
        {"the keyboard-event tool as a program", program(L"KeyPulse.exe", L"65", L"C:\\Work"),
         {{L"\"" + keys + L"\"", L"65", L"C:\\Work"}}},
        {"the second-display manager starts nothing", program(L"ViewRouter.exe", L"x", L"C:\\Work"), {}},
        {"an empty program starts nothing", program(L"", L"x", L"C:\\Work"), {}},
        {"an empty working folder takes the button's default", program(L"C:\\a.exe", L"", L""),
         {{L"\"C:\\a.exe\"", L"", L"C:\\Default Dir"}}},
        {"parameters are passed literally", program(L"C:\\a.exe", L"%s%n%x", L"%TEMP%"),
         {{L"\"C:\\a.exe\"", L"%s%n%x", L"%TEMP%"}}},
        {"a keyboard event starts the tool with its code", keyboard(1001, L"C:\\Work"),
         {{L"\"" + keys + L"\"", L"1001", L"C:\\Work"}}},
        {"code 0 is passed on; the tool ignores it", keyboard(0, L""),
         {{L"\"" + keys + L"\"", L"0", L"C:\\Default Dir"}}},
        {"an unset code starts nothing", keyboard(255, L"C:\\Work"), {}},
        {"a code above 16 bits counts by its low bits", keyboard(0x10041, L"C:\\Work"),
         {{L"\"" + keys + L"\"", L"65", L"C:\\Work"}}},
        {"an unknown action kind does nothing",
         {Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 2), Text(L"Btn1Program", L"C:\\a.exe")},
         {}},
        {"an unset enable flag still acts",
         {Number(L"Btn1EnableButton", 255), Number(L"Btn1EnableAction", 1), Number(L"Btn1ScanCode", 66),
          Text(L"Btn1CurrentDir", L"C:\\Work")},
         {{L"\"" + keys + L"\"", L"66", L"C:\\Work"}}},
        {"a disabled button does nothing", {Number(L"Btn1EnableButton", 0), Number(L"Btn1EnableAction", 1),
                                            Number(L"Btn1ScanCode", 65)}, {}},
        // Markers that seeding could not replace (the key cannot be written) are no program, parameter
        // or folder.
        {"a program at its unset marker starts nothing", program(L"Err", L"", L"C:\\Work"), {}},
        {"a missing program starts nothing",
         {Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 0), Text(L"Btn1CmdLine", L""),
          Text(L"Btn1CurrentDir", L"")},
         {}},
        {"parameters at their marker start nothing", program(L"C:\\a.exe", L"Err", L"C:\\Work"), {}},
        {"a working folder at its marker starts nothing", program(L"C:\\a.exe", L"", L"Err"), {}},
        {"a keyboard event with its working folder at the marker starts nothing", keyboard(65, L"Err"), {}},
        {"a program too long for a record starts nothing", program(tooLong.c_str(), L"", L""), {}},
    };
    // EXPECT_EQ does not end the test, so one failing case leaves the rest to run, and the trace
    // adds the case's description to its failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.settings), c.expected);
    }
}

TEST_F(ActionLauncherTest, AKeyboardEventSendsTheButtonsCombinationWhenItHoldsOne) {
    // A null combination leaves Btn1Keys out of the key altogether, while an empty one stores an
    // empty text. The default code 65 makes a fallback to the single key visible as the parameter
    // "65".
    const auto keyboard = [](const wchar_t* combination, DWORD code = 65) {
        std::vector<Setting> settings{Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 1),
                                      Number(L"Btn1ScanCode", code), Text(L"Btn1CurrentDir", L"C:\\Work")};
        if (combination) settings.push_back(Text(L"Btn1Keys", combination));
        return settings;
    };
    const auto pulse = [](const wchar_t* parameters) {
        return std::vector<Launch>{{L"\"" + std::wstring(kFolder) + L"KeyPulse.exe\"", parameters, L"C:\\Work"}};
    };
    // 306 characters long, but otherwise well formed: spaces around the parts are accepted, as the
    // first case shows, so only the length can make this one fall back to the single key.
    const std::wstring tooLong = L"Ctrl+" + std::wstring(300, L' ') + L"C";
    // The digit 5 has key code 53 (0x35), and a bare "5" would look like a key number to the tool,
    // hence the conversion. In "ctrl+0" the modifier already marks the text as a combination. The
    // stored "66" must give "65", the scan code, which proves that the number was not taken from
    // Btn1Keys.
    const struct {
        const char* what;
        std::vector<Setting> settings;
        std::vector<Launch> expected;
    } cases[] = {
        {"a combination goes in its canonical text", keyboard(L" win + shift + s "), pulse(L"Shift+Win+S")},
        {"whatever ScanCode holds", keyboard(L"Ctrl+C", 0), pulse(L"Ctrl+C")},
        {"even an unset ScanCode", keyboard(L"Alt+F4", 255), pulse(L"Alt+F4")},
        {"a modifier alone", keyboard(L"win"), pulse(L"Win")},
        {"a lone digit goes as its key's number, which KeyPulse reads as that key", keyboard(L"5"), pulse(L"53")},
        {"a digit after a modifier goes as text", keyboard(L"ctrl+0"), pulse(L"Ctrl+0")},
        {"a lone function key goes as text", keyboard(L"F5"), pulse(L"F5")},
        {"no value: the single key", keyboard(nullptr), pulse(L"65")},
        {"an empty combination: the single key", keyboard(L""), pulse(L"65")},
        {"an invalid combination: the single key", keyboard(L"Ctrl+Ctrl"), pulse(L"65")},
        {"a text that is a number is no combination", keyboard(L"66"), pulse(L"65")},
        {"a combination too long: the single key", keyboard(tooLong.c_str()), pulse(L"65")},
        {"an invalid combination and an unset ScanCode: nothing", keyboard(L"Hyper+X", 255), {}},
        {"a program button starts its program",
         {Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 0), Text(L"Btn1Program", L"C:\\a.exe"),
          Text(L"Btn1CmdLine", L""), Text(L"Btn1CurrentDir", L"C:\\Work"), Text(L"Btn1Keys", L"Ctrl+C")},
         {{L"\"C:\\a.exe\"", L"", L"C:\\Work"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.settings), c.expected);
    }
}

// The agent obtains the right to set the foreground window before every start it makes, whatever it
// starts, so that the started program's window can come to the front.
TEST_F(ActionLauncherTest, EveryStartIsPrecededByTheForegroundGrant) {
    const std::wstring glow = L"\"" + std::wstring(kFolder) + L"GlowAdjust.exe\"";
    const std::wstring keys = L"\"" + std::wstring(kFolder) + L"KeyPulse.exe\"";
    const auto program = [](const wchar_t* path) {
        return std::vector<Setting>{Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 0),
                                    Text(L"Btn1Program", path), Text(L"Btn1CmdLine", L""),
                                    Text(L"Btn1CurrentDir", L"C:\\Work")};
    };
    const struct {
        const char* what;
        std::vector<Setting> settings;
        std::wstring started;
    } cases[] = {
        {"a program", program(L"C:\\Tools\\Tool.exe"), L"\"C:\\Tools\\Tool.exe\""},
        {"a document", program(L"C:\\Letters\\Letter.docx"), L"\"C:\\Letters\\Letter.docx\""},
        {"the brightness tool", program(L"GlowAdjust.exe"), glow},
        {"the keyboard-event tool as a program", program(L"KeyPulse.exe"), keys},
        {"a keyboard event",
         {Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 1), Number(L"Btn1ScanCode", 65),
          Text(L"Btn1CurrentDir", L"")},
         keys},
        {"a keyboard event's combination",
         {Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 1), Text(L"Btn1Keys", L"Ctrl+C"),
          Text(L"Btn1CurrentDir", L"")},
         keys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Run(c.settings);
        EXPECT_EQ(g_calls, (std::vector<std::wstring>{L"grant", L"start " + c.started}));
    }
    // Nothing started, nothing granted.
    Run({Number(L"Btn1EnableButton", 0), Number(L"Btn1EnableAction", 0), Text(L"Btn1Program", L"C:\\a.exe")});
    EXPECT_EQ(g_calls, std::vector<std::wstring>{});
}

constexpr wchar_t kProgram[] = L"C:\\Tools\\Tool.exe";

// IfRunning: 1 shows the running program instead of a second start, 2 also minimises it when it is
// already in the front; a repeat never starts and never minimises. Anything else (and a keyboard event,
// and the suite's tools, which never run with a window) starts as before.
TEST_F(ActionLauncherTest, WhatIfRunningDoesForEachStoredValueAndEachRunningState) {
    const std::wstring start = L"start \"" + std::wstring(kProgram) + L"\"";
    const std::wstring find = L"find " + std::wstring(kProgram);
    const auto program = [&](std::vector<Setting> extra, const wchar_t* path = kProgram) {
        std::vector<Setting> settings{Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 0),
                                      Text(L"Btn1Program", path), Text(L"Btn1CmdLine", L"-x"),
                                      Text(L"Btn1CurrentDir", L"C:\\Work")};
        settings.insert(settings.end(), extra.begin(), extra.end());
        return settings;
    };
    const auto ifRunning = [](DWORD value) { return Number(L"Btn1IfRunning", value); };
    using Calls = std::vector<std::wstring>;
    const struct {
        const char* what;
        std::vector<Setting> settings;
        bool running, repeat;
        Calls calls;
    } cases[] = {
        {"missing, running: started again", program({}), true, false, {L"grant", start}},
        {"0, running: started again", program({ifRunning(0)}), true, false, {L"grant", start}},
        {"1, running: shown", program({ifRunning(1)}), true, false, {find, L"grant", L"show"}},
        {"1, not running: started", program({ifRunning(1)}), false, false, {find, L"grant", start}},
        {"2, running: shown or minimised", program({ifRunning(2)}), true, false,
         {find, L"grant", L"show or minimise"}},
        {"2, not running: started", program({ifRunning(2)}), false, false, {find, L"grant", start}},
        {"a repeat with 0 starts again", program({ifRunning(0)}), true, true, {L"grant", start}},
        {"a repeat with 1, running: shown", program({ifRunning(1)}), true, true, {find, L"grant", L"show"}},
        {"a repeat with 2, running: shown, never minimised", program({ifRunning(2)}), true, true,
         {find, L"grant", L"show"}},
        {"a repeat with 1, not running: nothing", program({ifRunning(1)}), false, true, {find}},
        {"a repeat with 2, not running: nothing", program({ifRunning(2)}), false, true, {find}},
        // Hostile values act as 0; numbers count by their low 16 bits.
        {"3 starts again", program({ifRunning(3)}), true, false, {L"grant", start}},
        {"65535 starts again", program({ifRunning(65535)}), true, false, {L"grant", start}},
        {"0x10000 (0 in its low bits) starts again", program({ifRunning(0x10000)}), true, false, {L"grant", start}},
        {"0x10001 (1 in its low bits) shows", program({ifRunning(0x10001)}), true, false, {find, L"grant", L"show"}},
        {"a text \"1\" starts again", program({Text(L"Btn1IfRunning", L"1")}), true, false, {L"grant", start}},
        {"a repeat with a text \"1\" starts again", program({Text(L"Btn1IfRunning", L"1")}), false, true,
         {L"grant", start}},
        {"a repeat with 3 starts again", program({ifRunning(3)}), false, true, {L"grant", start}},
        // The tools and keyboard events never ask.
        {"the brightness tool with 1", program({ifRunning(1)}, L"GlowAdjust.exe"), true, true,
         {L"grant", L"start \"" + std::wstring(kFolder) + L"GlowAdjust.exe\""}},
        {"the keyboard-event tool with 2", program({ifRunning(2)}, L"KeyPulse.exe"), true, false,
         {L"grant", L"start \"" + std::wstring(kFolder) + L"KeyPulse.exe\""}},
        {"a keyboard event with 1",
         {Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 1), Number(L"Btn1ScanCode", 65),
          Text(L"Btn1Program", kProgram), Text(L"Btn1CurrentDir", L""), ifRunning(1)},
         true, true, {L"grant", L"start \"" + std::wstring(kFolder) + L"KeyPulse.exe\""}},
    };
    const HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(0x1234));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_runningProgram = kProgram;
        g_runningWindow = c.running ? window : nullptr;
        const std::vector<Launch> launches = Run(c.settings, 1, c.repeat);
        EXPECT_EQ(g_calls, c.calls);
        if (!launches.empty() && launches[0].path == start.substr(6)) {
            EXPECT_EQ(launches[0].parameters, L"-x");
            EXPECT_EQ(launches[0].directory, L"C:\\Work");
        }
        EXPECT_EQ(g_shownWindow, c.calls.size() == 3 && c.calls[2].rfind(L"show", 0) == 0 ? window : nullptr);
    }
}

// The finder gets the program as stored: it takes the quotes off and resolves a shortcut itself.
TEST_F(ActionLauncherTest, TheFinderGetsTheProgramAsStored) {
    const wchar_t* programs[] = {L"\"C:\\My Tools\\a b.exe\"", L"C:\\Links\\Tool.lnk", L"notepad.exe"};
    for (const wchar_t* stored : programs) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(stored)));
        Run({Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 0), Text(L"Btn1Program", stored),
             Text(L"Btn1CmdLine", L""), Text(L"Btn1CurrentDir", L""), Number(L"Btn1IfRunning", 1)});
        ASSERT_FALSE(g_calls.empty());
        EXPECT_EQ(g_calls[0], L"find " + std::wstring(stored));
    }
}

// Btn1EnableAction is left out on purpose: only a missing value can show, by the marker it would
// receive, that it was read.
TEST_F(ActionLauncherTest, ADisabledButtonReadsNothingElse) {
    EXPECT_EQ(Run({Number(L"Btn1EnableButton", 0)}), std::vector<Launch>{});
    EXPECT_TRUE(m_lastKeyUntouched) << "the action kind was read, which marks it";
}

TEST_F(ActionLauncherTest, WithNothingInEitherPlaceTheWorkingFolderIsEmpty) {
    TestRegistryKey key;
    key.SetDword(L"Btn2EnableButton", 1);
    key.SetDword(L"Btn2EnableAction", 0);
    key.SetString(L"Btn2Program", L"C:\\a.exe");
    key.SetString(L"Btn2CmdLine", L"");
    key.SetString(L"Btn2CurrentDir", L"");
    CButtonStore store(m_texts, key.SubKey().c_str());
    CActionLauncher launcher(store, kFolder, Recording());
    launcher.RunButtonAction(2);
    EXPECT_EQ(g_launches, (std::vector<Launch>{{L"\"C:\\a.exe\"", L"", L""}}));
    // The default is used for the start only; the stored value stays empty.
    EXPECT_EQ(key.Get(L"Btn2CurrentDir").AsString(), L"");
}

TEST_F(ActionLauncherTest, WithoutTheSettingsKeyNothingStarts) {
    CButtonStore store(m_texts, (std::wstring(L"Software\\SentrelTests\\") + std::wstring(300, L'k')).c_str());
    CActionLauncher launcher(store, kFolder, Recording());
    launcher.RunButtonAction(1);
    wchar_t directory[kTextChars] = L"sentinel";
    EXPECT_FALSE(launcher.ReadButtonCurrentDir(1, directory));
    EXPECT_STREQ(directory, L"");
    EXPECT_EQ(g_launches, std::vector<Launch>{});
}

TEST_F(ActionLauncherTest, ToolsThatWouldNotFitBesideTheAgentAreNotStarted) {
    TestRegistryKey key;
    key.SetDword(L"Btn1EnableButton", 1);
    key.SetDword(L"Btn1EnableAction", 1);
    key.SetDword(L"Btn1ScanCode", 65);
    CButtonStore store(m_texts, key.SubKey().c_str());
    const std::wstring deepFolder = L"C:\\" + std::wstring(250, L'd') + L"\\";
    CActionLauncher launcher(store, deepFolder.c_str(), Recording());
    launcher.RunButtonAction(1);
    EXPECT_EQ(g_launches, std::vector<Launch>{}) << "a cut path could name another program";
}

TEST_F(ActionLauncherTest, ButtonsOutsideOneToFiveDoNothing) {
    // The nearest numbers on either side of the valid range. The stored settings belong to button
    // 1, so neither number has values of its own.
    for (int button : {0, 6}) {
        EXPECT_EQ(Run({Number(L"Btn1EnableButton", 1), Number(L"Btn1EnableAction", 1), Number(L"Btn1ScanCode", 65)},
                      button),
                  std::vector<Launch>{});
    }
}

// The shell's start itself: complete when the call returns (a worker may end right after it, and a DDE
// conversation or a start the shell would finish on a thread of its own must not go with it), without an
// error box from the hidden agent, with the default verb, shown normally.
struct ShellStart {
    SHELLEXECUTEINFOW info;
    std::wstring file, parameters, directory;
};
std::vector<ShellStart> g_shellStarts;

BOOL WINAPI RecordShellExecute(SHELLEXECUTEINFOW* info) {
    g_shellStarts.push_back({*info, info->lpFile ? info->lpFile : L"(null)",
                             info->lpParameters ? info->lpParameters : L"(null)",
                             info->lpDirectory ? info->lpDirectory : L"(null)"});
    return TRUE;
}

TEST(ShellLaunch, StartsWholeBeforeItReturnsAndShowsNoErrorBox) {
    const struct {
        const wchar_t* path;
        const wchar_t* parameters;
        const wchar_t* directory;
    } cases[] = {
        {L"\"C:\\My Tools\\Tool.exe\"", L"--from the settings", L"C:\\My Tools"},
        {L"\"C:\\Letters\\Letter.docx\"", L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.path)));
        g_shellStarts.clear();
        CActionLauncher::ShellLaunchWith(RecordShellExecute, c.path, c.parameters, c.directory);
        ASSERT_EQ(g_shellStarts.size(), 1u);
        const ShellStart& start = g_shellStarts[0];
        EXPECT_EQ(start.info.cbSize, sizeof(SHELLEXECUTEINFOW));
        EXPECT_EQ(start.info.fMask, static_cast<ULONG>(SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI));
        EXPECT_EQ(start.info.lpVerb, nullptr);
        EXPECT_EQ(start.info.hwnd, nullptr);
        EXPECT_EQ(start.info.nShow, SW_SHOWNORMAL);
        EXPECT_EQ(start.file, c.path);
        EXPECT_EQ(start.parameters, c.parameters);
        EXPECT_EQ(start.directory, c.directory);
    }
}

}  // namespace
