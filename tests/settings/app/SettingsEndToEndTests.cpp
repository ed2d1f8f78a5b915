// The settings program used as a person would, with the mouse (xdotool on the harness's display), and
// the running agent carrying out the choice: open button 1, switch to starting a program, pick it in the
// list, OK, OK; then a press of button 1 through the button simulator starts that program. And with the
// keyboard alone: two assignments and a button switched off, by mnemonics, keys in the views, and Enter.
//
// Every step waits for the state the click brings about (a window, a check mark, a field's text, the
// program's end, the probe's record), never for a fixed time.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "AgentNames.h"
#include "ButtonStore.h"
#include "FrontProgram.h"
#include "ProbeLog.h"
#include "ProgramSettings.h"
#include "SettingsTestSupport.h"
#include "StartMenuFixture.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "TextMgr.h"
#include "TpadApiMonitor.h"
#include "resource.h"

namespace {

constexpr DWORD kWait = 30000;

void DeleteSettingsKey() { RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey); }

// Waits until `done` holds, looking again whenever this thread's queue has nothing to do or 50 ms have
// passed (state in another process signals nothing here); this thread's messages are translated (a
// window of the test takes keys) and dispatched meanwhile. False at the deadline.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs = kWait) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        if (GetTickCount64() >= deadline) {
            return false;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    return true;
}

// A visible "#32770" window of `processId` with this title, or null.
HWND FindProcessDialog(const std::wstring& title, DWORD processId) {
    for (HWND window : settingstest::FindDialogs(title)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == processId && IsWindowVisible(window)) {
            return window;
        }
    }
    return nullptr;
}

// A value of the fixed settings key.
testsupport::TestRegistryKey::Value ReadSetting(const wchar_t* name) {
    testsupport::TestRegistryKey::Value value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return value;
    }
    DWORD bytes = 0;
    if (RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &bytes) == ERROR_SUCCESS) {
        value.data.resize(bytes);
        value.exists = RegQueryValueExW(key, name, nullptr, &value.type, value.data.data(), &bytes) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return value;
}

// Writes a value of the fixed settings key (made when missing).
void WriteSetting(const wchar_t* name, DWORD type, const void* data, DWORD bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
    RegCloseKey(key);
}
void WriteSetting(const wchar_t* name, const std::wstring& text) {
    WriteSetting(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}
void WriteSetting(const wchar_t* name, DWORD number) { WriteSetting(name, REG_DWORD, &number, sizeof number); }

// A text of another process's control (WM_GETTEXT crosses processes).
std::wstring ControlText(HWND control) {
    wchar_t text[1024] = L"";
    SendMessageTimeoutW(control, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000, nullptr);
    return text;
}

// One click of the left button at a screen point, by xdotool on the X display that Wine draws on.
void ClickAt(int x, int y) {
    ASSERT_TRUE(testsupport::StartUnixProgram(
        testsupport::Format(L"/usr/bin/xdotool mousemove --sync %d %d click 1", x, y)))
        << "xdotool cannot be started, error " << GetLastError();
}

void ClickControl(HWND control) {
    RECT rect = {};
    ASSERT_TRUE(GetWindowRect(control, &rect));
    ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

// Keys typed by xdotool on the harness's display into `window`, a top-level window of another process.
// There is no window manager to give a window the keyboard focus: the same xdotool run first gives it to
// the window's X window (Wine keeps it as a window property), so the keys follow in order.
void TypeKeys(HWND window, const std::wstring& keys) {
    const auto xWindow = reinterpret_cast<unsigned long long>(GetPropW(window, L"__wine_x11_whole_window"));
    ASSERT_NE(xWindow, 0u) << "no X window";
    ASSERT_TRUE(testsupport::StartUnixProgram(
        testsupport::Format(L"/usr/bin/xdotool windowfocus --sync %llu key --clearmodifiers ", xWindow) + keys))
        << "xdotool cannot be started, error " << GetLastError();
}

// The xdotool key of a control's mnemonic (read from its text, so whatever the language marks), with Alt.
std::wstring MnemonicKey(HWND control) {
    const std::wstring keys = settingstest::Mnemonics(ControlText(control));
    EXPECT_EQ(keys.size(), 1u) << testing::PrintToString(ControlText(control));
    if (keys.size() != 1 || !((keys[0] >= L'A' && keys[0] <= L'Z') || (keys[0] >= L'0' && keys[0] <= L'9'))) {
        ADD_FAILURE() << "no mnemonic xdotool can type";
        return L"alt";
    }
    return std::wstring(L"alt+") + static_cast<wchar_t>(keys[0] >= L'A' ? keys[0] - L'A' + L'a' : keys[0]);
}

// Waits until no modifier is held. A mnemonic's effect shows while xdotool still holds Alt; a second
// xdotool run started then would see Alt held, release it for its own keys (--clearmodifiers) and press
// it again at its end, leaving it held on the display for whatever comes next (the keys a button sends
// then arrive with Alt). So after each mnemonic's effect, the next keys wait for this.
bool WaitUntilNoModifierHeld() {
    return WaitUntil([] {
        for (int modifier : {VK_MENU, VK_CONTROL, VK_SHIFT, VK_LWIN, VK_RWIN}) {
            if (GetAsyncKeyState(modifier) < 0) {
                return false;
            }
        }
        return true;
    });
}

// The control with the keyboard focus in the thread of `window` (another process's).
HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) ? info.hwndFocus : nullptr;
}

// The interface texts of the language that the suite's programs choose in this prefix.
class SuiteTexts {
public:
    SuiteTexts() {
        const std::wstring program = testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe");
        const std::wstring folder = program.substr(0, program.find_last_of(L'\\') + 1);
        wchar_t path[kTextChars] = L"";
        EXPECT_EQ(FindLanguageFileFor(GetSystemDefaultLangID(), folder.c_str(), path), 1);
        texts_.emplace(path);
    }
    std::wstring Get(const wchar_t* key) {
        wchar_t text[1024] = L"";
        texts_->CopyText(key, text, 1024);
        return text;
    }

private:
    std::optional<CTextMgr> texts_;
};

// A program started from the build's program folder, ended when the object goes if still running.
class Started {
public:
    explicit Started(const std::wstring& program) {
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        EXPECT_TRUE(testsupport::CreateTestProcess(program.c_str(), commandLine, FALSE, 0, startup, process_))
            << "error " << GetLastError();
    }
    ~Started() {
        if (process_.hProcess) {
            if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process_.hProcess, 1);
                WaitForSingleObject(process_.hProcess, kWait);
            }
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;
    DWORD Id() const { return process_.dwProcessId; }
    HANDLE Handle() const { return process_.hProcess; }

private:
    PROCESS_INFORMATION process_ = {};
};

// The agent started from the build's program folder, bound to the stand-in touch-panel library.
class RunningAgent {
public:
    // Waits for the agent's window, made by this process.
    bool ShowsItsWindow() {
        return WaitUntil([&] {
            HWND window = FindWindowW(agent::kWindowClassName, nullptr);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            return window && owner == process_.Id();
        });
    }
    // Stops it in order ("/E") and waits for its end.
    void Stop() {
        EXPECT_EQ(testsupport::RunProgram(path_, L"/E", kWait).exitCode, 0u);
        EXPECT_EQ(WaitForSingleObject(process_.Handle(), kWait), WAIT_OBJECT_0);
    }

private:
    testsupport::TpadApiMonitor monitor_;
    testsupport::TpadApiInstall library_{testsupport::TpadVariant::Complete, testsupport::TpadFolder::USBTab};
    const std::wstring path_ = testsupport::SuiteBinPath(L"SentrelBtnCtrlHideWindow.exe");
    Started process_{path_};
};

// The settings program's dialog titled by the text of `titleKey` once it shows; null when it does not.
HWND WaitForDialog(SuiteTexts& texts, const wchar_t* titleKey, const Started& settings) {
    const std::wstring title = texts.Get(titleKey);
    HWND dialog = nullptr;
    WaitUntil([&] { return (dialog = FindProcessDialog(title, settings.Id())) != nullptr; });
    return dialog;
}

HWND WaitForMainDialog(SuiteTexts& texts, const Started& settings) {
    return WaitForDialog(texts, textkey::kMainDialogCaption, settings);
}

// In the open assignment dialog, as a person does with the mouse: "start a program", then the one program
// of the Start Menu, whose icon sits in the first cell of the icon list; the command line then names it.
void PickTheOnlyProgram(HWND assignment, const std::wstring& program) {
    ClickControl(GetDlgItem(assignment, IDC_ASSIGNMENT_RADIO_APP));
    ASSERT_TRUE(WaitUntil([&] {
        return SendMessageW(GetDlgItem(assignment, IDC_ASSIGNMENT_RADIO_APP), BM_GETCHECK, 0, 0) == BST_CHECKED;
    })) << "the application mode is not chosen";
    HWND list = GetDlgItem(assignment, IDC_ENTRY_LIST);
    ASSERT_TRUE(IsWindowVisible(list));
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 1);
    RECT client = {};
    GetClientRect(list, &client);
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const DWORD spacing = static_cast<DWORD>(SendMessageW(list, LVM_GETITEMSPACING, FALSE, 0));
    ClickAt(client.left + LOWORD(spacing) / 2, client.top + 18);
    HWND commandLine = GetDlgItem(assignment, IDC_ASSIGNMENT_CMDLINE);
    ASSERT_TRUE(WaitUntil([&] { return ControlText(commandLine) == L"\"" + program + L"\""; }))
        << "the command line shows " << testing::PrintToString(ControlText(commandLine));
}

TEST(SettingsEndToEnd, APersonAssignsAProgramToButtonOneAndThePressStartsIt) {
    DeleteSettingsKey();
    SuiteTexts texts;
    // The Start Menu offers one program: a probe that records its starts.
    testsupport::StartMenuFixture menus;
    const std::wstring folder = menus.MakeFolder(menus.Common(), L"Programs\\Sentrel Test");
    const std::wstring tool = testsupport::InstallProbe(folder, L"Picked Tool.exe");
    testsupport::ProbeLog starts(tool);
    SHFILEINFOW info = {};
    SHGetFileInfoW(tool.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME);
    const std::wstring displayName = info.szDisplayName;

    {
        RunningAgent agent;
        ASSERT_TRUE(agent.ShowsItsWindow()) << "the agent shows no window";

        {
            Started settings(testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"));
            const HWND main = WaitForMainDialog(texts, settings);
            ASSERT_NE(main, nullptr) << "the settings program shows no main dialog";

            // Button 1.
            ClickControl(GetDlgItem(main, IDC_BUTTON1));
            const HWND assignment = WaitForDialog(texts, textkey::kButtonDialogTitle1, settings);
            ASSERT_NE(assignment, nullptr) << "no assignment dialog for button 1";

            ASSERT_NO_FATAL_FAILURE(PickTheOnlyProgram(assignment, tool));

            // OK, OK.
            ClickControl(GetDlgItem(assignment, IDOK));
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(assignment); })) << "the assignment dialog stays";
            ClickControl(GetDlgItem(main, IDOK));
            ASSERT_EQ(WaitForSingleObject(settings.Handle(), kWait), WAIT_OBJECT_0) << "the settings program stays";
        }

        // The registry holds the choice, explained by the language's text with the entry's name.
        std::wstring explanation = texts.Get(textkey::kMsgIsStarted);
        const size_t placeholder = explanation.find(L"%s");
        ASSERT_NE(placeholder, std::wstring::npos);
        explanation.replace(placeholder, 2, displayName);
        EXPECT_EQ(ReadSetting(L"Btn1EnableButton").AsDword(), 1u);
        EXPECT_EQ(ReadSetting(L"Btn1EnableAction").AsDword(), 0u);
        EXPECT_EQ(ReadSetting(L"Btn1Program").AsString(), tool);
        EXPECT_EQ(ReadSetting(L"Btn1CmdLine").AsString(), L"");
        EXPECT_EQ(ReadSetting(L"Btn1Explanation").AsString(), explanation);
        EXPECT_EQ(ReadSetting(L"Btn1ViewStyle").AsDword(), 0u);

        // A press of button 1 starts it through the running agent.
        const testsupport::ProgramRun press = testsupport::RunButtonSim(L"--quiet tap 1");
        EXPECT_EQ(press.exitCode, 0u) << press.output;
        std::vector<testsupport::ProbeRecord> records;
        ASSERT_TRUE(starts.WaitForRecords(1, kWait, &records)) << "the press started nothing";
        EXPECT_EQ(records[0].arguments, L"");

        // The agent stops in order.
        agent.Stop();
    }
    DeleteSettingsKey();
}

// With the keyboard alone: button 2 gets the program of the Start Menu list, button 3 the last keyboard
// event, button 4 is switched off, and Enter saves. The registry then differs from what the program
// found at its start in exactly those values.
TEST(SettingsEndToEnd, APersonWithOnlyTheKeyboardAssignsTwoButtonsSwitchesOneOffAndSaves) {
    DeleteSettingsKey();
    SuiteTexts texts;
    testsupport::StartMenuFixture menus;
    const std::wstring folder = menus.MakeFolder(menus.Common(), L"Programs\\Sentrel Test");
    const std::wstring tool = testsupport::InstallProbe(folder, L"Picked Tool.exe");
    SHFILEINFOW info = {};
    SHGetFileInfoW(tool.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME);
    const std::wstring displayName = info.szDisplayName;

    std::map<std::wstring, testsupport::TestRegistryKey::Value> before;
    int lastEvent = -1;
    {
        Started settings(testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"));
        const HWND main = WaitForMainDialog(texts, settings);
        ASSERT_NE(main, nullptr) << "the settings program shows no main dialog";
        // What the program found, and seeded, as it started.
        before = testsupport::ReadAllValues(kButtonSettingsKey);
        ASSERT_FALSE(before.empty());

        // Button 2, by its mnemonic: the application mode by the radio button's, the list by its label's,
        // its first program by Home, and OK by Enter.
        TypeKeys(main, MnemonicKey(GetDlgItem(main, IDC_BUTTON2)));
        HWND assignment = WaitForDialog(texts, textkey::kButtonDialogTitle2, settings);
        ASSERT_NE(assignment, nullptr) << "no assignment dialog for button 2";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        HWND application = GetDlgItem(assignment, IDC_ASSIGNMENT_RADIO_APP);
        TypeKeys(assignment, MnemonicKey(application));
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(application, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
            << "the application mode is not chosen";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        HWND list = GetDlgItem(assignment, IDC_ENTRY_LIST);
        TypeKeys(assignment, MnemonicKey(GetDlgItem(assignment, IDC_ASSIGNMENT_ENTRIES_LABEL)));
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(assignment) == list; })) << "the list has no focus";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        TypeKeys(assignment, L"Home");
        HWND commandLine = GetDlgItem(assignment, IDC_ASSIGNMENT_CMDLINE);
        ASSERT_TRUE(WaitUntil([&] { return ControlText(commandLine) == L"\"" + tool + L"\""; }))
            << "the command line shows " << testing::PrintToString(ControlText(commandLine));
        TypeKeys(assignment, L"Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(assignment); })) << "the assignment dialog stays";

        // Button 3: the keyboard-event list by its label's mnemonic, its last event by End, OK by Enter.
        TypeKeys(main, MnemonicKey(GetDlgItem(main, IDC_BUTTON3)));
        assignment = WaitForDialog(texts, textkey::kButtonDialogTitle3, settings);
        ASSERT_NE(assignment, nullptr) << "no assignment dialog for button 3";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        HWND events = GetDlgItem(assignment, IDC_ASSIGNMENT_KBEVENT_LIST);
        ASSERT_EQ(SendMessageW(GetDlgItem(assignment, IDC_ASSIGNMENT_RADIO_KBEVENT), BM_GETCHECK, 0, 0), BST_CHECKED);
        TypeKeys(assignment, MnemonicKey(GetDlgItem(assignment, IDC_ASSIGNMENT_KBEVENT_LABEL)));
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(assignment) == events; })) << "the event list has no focus";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        // The language file's last event, before "Other key combination...": End, then Up.
        lastEvent = static_cast<int>(SendMessageW(events, CB_GETCOUNT, 0, 0)) - 2;
        ASSERT_GT(lastEvent, 0);
        ASSERT_NE(SendMessageW(events, CB_GETCURSEL, 0, 0), lastEvent) << "the default is the last event already";
        TypeKeys(assignment, L"End Up");  // one run: two runs of xdotool may overtake each other
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(events, CB_GETCURSEL, 0, 0) == lastEvent; }))
            << "the last event is not chosen";
        TypeKeys(assignment, L"Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(assignment); })) << "the assignment dialog stays";

        // Button 4 off by its check box's mnemonic; Enter saves.
        HWND check = GetDlgItem(main, IDC_CHECK4);
        ASSERT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
        TypeKeys(main, MnemonicKey(check));
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(check, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }))
            << "button 4 stays on";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        TypeKeys(main, L"Return");
        ASSERT_EQ(WaitForSingleObject(settings.Handle(), kWait), WAIT_OBJECT_0) << "the settings program stays";
    }

    // Exactly the values of the choices changed; every other one is as the program found it.
    std::wstring explanation = texts.Get(textkey::kMsgIsStarted);
    const size_t placeholder = explanation.find(L"%s");
    ASSERT_NE(placeholder, std::wstring::npos);
    explanation.replace(placeholder, 2, displayName);
    // The shipped list ends with key combinations: the button keeps one, and ScanCode 0 for older readers.
    const std::wstring eventKeys = texts.Get(textkey::IndexedKey(textkey::kKeyboardEventKeys, lastEvent).text);
    ASSERT_FALSE(eventKeys.empty());
    const struct {
        const wchar_t* name;
        std::optional<DWORD> number;
        std::wstring text;
    } changes[] = {
        {L"Btn2EnableButton", 1u, L""},
        {L"Btn2EnableAction", 0u, L""},
        {L"Btn2Program", std::nullopt, tool},
        {L"Btn2CmdLine", std::nullopt, L""},
        {L"Btn2Explanation", std::nullopt, explanation},
        {L"Btn2ViewStyle", 0u, L""},
        // A program newly chosen for the button: shown, rather than started again, while it runs.
        {L"Btn2IfRunning", static_cast<DWORD>(StoredNumber(WhenRunning::Show)), L""},
        {L"Btn3EnableAction", 1u, L""},
        {L"Btn3ScanCode", 0u, L""},
        {L"Btn3Keys", std::nullopt, eventKeys},
        {L"Btn3Explanation", std::nullopt,
         texts.Get(textkey::IndexedKey(textkey::kKeyboardEventExplanation, lastEvent).text)},
        {L"Btn4EnableButton", 0u, L""},
    };
    const auto after = testsupport::ReadAllValues(kButtonSettingsKey);
    std::map<std::wstring, testsupport::TestRegistryKey::Value> unchanged = before;
    for (const auto& change : changes) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(change.name)));
        const auto found = after.find(change.name);
        ASSERT_NE(found, after.end());
        if (change.number) {
            EXPECT_EQ(found->second.type, static_cast<DWORD>(REG_DWORD));
            EXPECT_EQ(found->second.AsDword(), *change.number);
        } else {
            EXPECT_EQ(found->second.AsString(), change.text);
        }
        unchanged.erase(change.name);
    }
    for (const auto& [name, value] : unchanged) {
        SCOPED_TRACE(testing::PrintToString(name));
        const auto found = after.find(name);
        ASSERT_NE(found, after.end()) << "a value went";
        EXPECT_EQ(found->second.type, value.type);
        EXPECT_EQ(found->second.data, value.data);
    }
    // OK writes each button's IfRunning (the key had none: 0, but button 2's newly chosen program).
    for (int button = 1; button <= kButtonCount; ++button) {
        const std::wstring name = L"Btn" + std::to_wstring(button) + L"IfRunning";
        ASSERT_EQ(after.count(name), 1u) << testing::PrintToString(name);
        EXPECT_EQ(after.at(name).AsDword(), button == 2 ? 1u : 0u) << testing::PrintToString(name);
    }
    EXPECT_EQ(after.size(), before.size() + 1 + kButtonCount) << "no value more than the combination and IfRunning";
    DeleteSettingsKey();
}

// The brightness settings with the keyboard alone, as a person sets them: Brightness... by its mnemonic,
// every external monitor by its choice's, the step typed after its label's, the level switched off by its
// box's; Enter ends the dialog and Enter in the main window saves the three as REG_DWORDs, and nothing
// else of the key changes but what every OK writes.
TEST(SettingsEndToEnd, APersonSetsTheBrightnessOfEveryScreenWithTheKeyboardAndOkWritesIt) {
    DeleteSettingsKey();
    SuiteTexts texts;
    std::map<std::wstring, testsupport::TestRegistryKey::Value> before;
    {
        Started settings(testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"));
        const HWND main = WaitForMainDialog(texts, settings);
        ASSERT_NE(main, nullptr) << "the settings program shows no main dialog";
        before = testsupport::ReadAllValues(kButtonSettingsKey);
        ASSERT_FALSE(before.empty());
        for (const wchar_t* name : {kBrightnessScreensValue, kBrightnessStepValue, kShowBrightnessLevelValue}) {
            ASSERT_EQ(before.count(name), 0u) << "opening the program wrote " << testing::PrintToString(std::wstring(name));
        }

        TypeKeys(main, MnemonicKey(GetDlgItem(main, IDC_BRIGHTNESS)));
        HWND brightness = WaitForDialog(texts, textkey::kBrightnessCaption, settings);
        ASSERT_NE(brightness, nullptr) << "no brightness dialog";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        HWND monitors = GetDlgItem(brightness, IDC_BRIGHTNESS_MONITORS);
        TypeKeys(brightness, MnemonicKey(monitors));
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(monitors, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
            << "every external monitor is not chosen";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        HWND step = GetDlgItem(brightness, IDC_BRIGHTNESS_STEP);
        ASSERT_EQ(ControlText(step), L"10");
        TypeKeys(brightness, MnemonicKey(GetDlgItem(brightness, IDC_BRIGHTNESS_STEP_LABEL)));
        ASSERT_TRUE(WaitUntil([&] { return FocusOf(brightness) == step; })) << "the step has no focus";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        // The dialog manager selects the field's text as the label's mnemonic moves there: typing replaces it.
        TypeKeys(brightness, L"2 5");
        ASSERT_TRUE(WaitUntil([&] { return ControlText(step) == L"25"; }))
            << "the step shows " << testing::PrintToString(ControlText(step));
        HWND show = GetDlgItem(brightness, IDC_BRIGHTNESS_SHOW_LEVEL);
        ASSERT_EQ(SendMessageW(show, BM_GETCHECK, 0, 0), BST_CHECKED);
        TypeKeys(brightness, MnemonicKey(show));
        ASSERT_TRUE(WaitUntil([&] { return SendMessageW(show, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }))
            << "the level is still to be shown";
        ASSERT_TRUE(WaitUntilNoModifierHeld());
        TypeKeys(brightness, L"Return");
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(brightness); })) << "the brightness dialog stays";
        // Nothing is written before the main window's OK.
        const auto meanwhile = testsupport::ReadAllValues(kButtonSettingsKey);
        EXPECT_EQ(meanwhile.count(kBrightnessScreensValue), 0u);
        TypeKeys(main, L"Return");
        ASSERT_EQ(WaitForSingleObject(settings.Handle(), kWait), WAIT_OBJECT_0) << "the settings program stays";
    }
    const auto after = testsupport::ReadAllValues(kButtonSettingsKey);
    const struct {
        const wchar_t* name;
        DWORD value;
    } written[] = {{kBrightnessScreensValue, 1}, {kBrightnessStepValue, 25}, {kShowBrightnessLevelValue, 0}};
    for (const auto& w : written) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(w.name)));
        ASSERT_EQ(after.count(w.name), 1u);
        EXPECT_EQ(after.at(w.name).type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(after.at(w.name).AsDword(), w.value);
    }
    // Every value the program found stays; besides the three only what every OK writes (IfRunning) came.
    for (const auto& [name, value] : before) {
        SCOPED_TRACE(testing::PrintToString(name));
        ASSERT_EQ(after.count(name), 1u) << "a value went";
        EXPECT_EQ(after.at(name).type, value.type);
        EXPECT_EQ(after.at(name).data, value.data);
    }
    for (const auto& [name, value] : after) {
        const bool brightness = name == kBrightnessScreensValue || name == kBrightnessStepValue ||
                                name == kShowBrightnessLevelValue;
        const bool ifRunning = name.size() > 9 && name.compare(name.size() - 9, 9, L"IfRunning") == 0;
        EXPECT_TRUE(before.count(name) == 1 || brightness || ifRunning) << testing::PrintToString(name);
    }
    DeleteSettingsKey();
}

// The text on the clipboard, or empty.
std::wstring ClipboardText(HWND owner) {
    std::wstring text;
    if (!OpenClipboard(owner)) {
        return text;
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
            text = chars;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// A window of this test with an edit control whose whole text is selected, in the foreground with the
// focus: where the keys a button sends arrive (WaitUntil translates Ctrl+C into the edit's copy).
class EditTarget {
public:
    explicit EditTarget(const std::wstring& text) {
        window_ = CreateWindowExW(0, L"#32770", L"Copy target", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 300, 120,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        edit_ = CreateWindowExW(0, L"Edit", text.c_str(), WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 260, 24, window_,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
        SetForegroundWindow(window_);
        SetFocus(edit_);
        SendMessageW(edit_, EM_SETSEL, 0, -1);
    }
    ~EditTarget() { DestroyWindow(window_); }
    EditTarget(const EditTarget&) = delete;
    EditTarget& operator=(const EditTarget&) = delete;
    HWND Window() const { return window_; }
    HWND Edit() const { return edit_; }

private:
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
};

// Button 1 set to the language file's Copy (Ctrl+C) with the keyboard in the settings program; a press
// through the button simulator makes the running agent send Ctrl+C, and the selected text of an edit
// control in the foreground reaches the clipboard.
// The working folder: set in the advanced dialog, kept through the assignment dialog's OK, saved by the
// main dialog's OK, and the folder that the agent's next press starts the program in.
TEST(SettingsEndToEnd, AWorkingFolderSetInTheAdvancedDialogIsWhereTheNextPressStartsTheProgram) {
    DeleteSettingsKey();
    SuiteTexts texts;
    testsupport::TempDir folder;
    const std::wstring tool = testsupport::InstallProbe(folder.Path(), L"Folder Tool.exe");
    const std::wstring work = folder.MakeDir(L"Work Folder");
    testsupport::ProbeLog starts(tool);
    WriteSetting(L"Btn1EnableButton", 1u);
    WriteSetting(L"Btn1EnableAction", 0u);
    WriteSetting(L"Btn1Program", tool);
    WriteSetting(L"Btn1CmdLine", std::wstring(L"--from-folder"));
    WriteSetting(L"Btn1CurrentDir", std::wstring());
    WriteSetting(L"Btn1Explanation", std::wstring(L"Folder tool"));

    {
        RunningAgent agent;
        ASSERT_TRUE(agent.ShowsItsWindow()) << "the agent shows no window";
        {
            Started settings(testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"));
            const HWND main = WaitForMainDialog(texts, settings);
            ASSERT_NE(main, nullptr) << "the settings program shows no main dialog";
            ClickControl(GetDlgItem(main, IDC_BUTTON1));
            const HWND assignment = WaitForDialog(texts, textkey::kButtonDialogTitle1, settings);
            ASSERT_NE(assignment, nullptr) << "no assignment dialog for button 1";
            HWND advancedButton = GetDlgItem(assignment, IDC_ASSIGNMENT_ADVANCED);
            ASSERT_TRUE(IsWindowVisible(advancedButton) && IsWindowEnabled(advancedButton));
            ClickControl(advancedButton);
            const HWND advanced = WaitForDialog(texts, textkey::kAdvancedDialogCaption, settings);
            ASSERT_NE(advanced, nullptr) << "no advanced dialog";
            HWND field = GetDlgItem(advanced, IDC_ADVANCED_CURRENT_DIR);
            EXPECT_EQ(ControlText(field), L"") << "no folder stored yet";
            SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(work.c_str()), SMTO_ABORTIFHUNG, 5000,
                                nullptr);
            ASSERT_EQ(ControlText(field), work);
            ClickControl(GetDlgItem(advanced, IDOK));
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(advanced); })) << "the advanced dialog stays";
            ClickControl(GetDlgItem(assignment, IDOK));
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(assignment); })) << "the assignment dialog stays";
            EXPECT_EQ(ReadSetting(L"Btn1CurrentDir").AsString(), L"") << "nothing stored before the main OK";
            ClickControl(GetDlgItem(main, IDOK));
            ASSERT_EQ(WaitForSingleObject(settings.Handle(), kWait), WAIT_OBJECT_0) << "the settings program stays";
        }
        EXPECT_EQ(ReadSetting(L"Btn1CurrentDir").AsString(), work);
        EXPECT_EQ(ReadSetting(L"Btn1Program").AsString(), tool);
        EXPECT_EQ(ReadSetting(L"Btn1CmdLine").AsString(), L"--from-folder");

        const testsupport::ProgramRun press = testsupport::RunButtonSim(L"--quiet tap 1");
        EXPECT_EQ(press.exitCode, 0u) << press.output;
        std::vector<testsupport::ProbeRecord> records;
        ASSERT_TRUE(starts.WaitForRecords(1, kWait, &records)) << "the press started nothing";
        EXPECT_EQ(lstrcmpiW(records[0].currentDirectory.c_str(), work.c_str()), 0)
            << testing::PrintToString(records[0].currentDirectory);
        EXPECT_EQ(records[0].arguments, L"--from-folder");
        agent.Stop();
    }
    DeleteSettingsKey();
}

TEST(SettingsEndToEnd, AButtonSetToCopyCopiesTheSelectionOfTheProgramInFront) {
    DeleteSettingsKey();
    SuiteTexts texts;
    int copyEntry = -1;
    for (int index = 0; index < textkey::kKeyboardEventLimit && copyEntry < 0; ++index) {
        if (texts.Get(textkey::IndexedKey(textkey::kKeyboardEventKeys, index).text) == L"Ctrl+C") {
            copyEntry = index;
        }
    }
    ASSERT_GT(copyEntry, 0) << "the language file offers no Ctrl+C";

    {
        RunningAgent agent;
        ASSERT_TRUE(agent.ShowsItsWindow()) << "the agent shows no window";

        {
            Started settings(testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"));
            const HWND main = WaitForMainDialog(texts, settings);
            ASSERT_NE(main, nullptr) << "the settings program shows no main dialog";
            TypeKeys(main, MnemonicKey(GetDlgItem(main, IDC_BUTTON1)));
            const HWND assignment = WaitForDialog(texts, textkey::kButtonDialogTitle1, settings);
            ASSERT_NE(assignment, nullptr) << "no assignment dialog for button 1";
            ASSERT_TRUE(WaitUntilNoModifierHeld());
            // Each key waits for what it does: a mnemonic whose effect holds already is not typed.
            HWND keyboard = GetDlgItem(assignment, IDC_ASSIGNMENT_RADIO_KBEVENT);
            if (SendMessageW(keyboard, BM_GETCHECK, 0, 0) != BST_CHECKED) {
                TypeKeys(assignment, MnemonicKey(keyboard));
                ASSERT_TRUE(WaitUntil([&] { return SendMessageW(keyboard, BM_GETCHECK, 0, 0) == BST_CHECKED; }))
                    << "the keyboard-event mode is not chosen";
                ASSERT_TRUE(WaitUntilNoModifierHeld());
            }
            HWND events = GetDlgItem(assignment, IDC_ASSIGNMENT_KBEVENT_LIST);
            TypeKeys(assignment, MnemonicKey(GetDlgItem(assignment, IDC_ASSIGNMENT_KBEVENT_LABEL)));
            ASSERT_TRUE(WaitUntil([&] { return FocusOf(assignment) == events; })) << "the event list has no focus";
            ASSERT_TRUE(WaitUntilNoModifierHeld());
            std::wstring keys = L"Home";
            for (int step = 0; step < copyEntry; ++step) {
                keys += L" Down";
            }
            TypeKeys(assignment, keys);
            ASSERT_TRUE(WaitUntil([&] { return SendMessageW(events, CB_GETCURSEL, 0, 0) == copyEntry; }))
                << "Copy is not chosen";
            TypeKeys(assignment, L"Return");
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(assignment); })) << "the assignment dialog stays";
            TypeKeys(main, L"Return");
            ASSERT_EQ(WaitForSingleObject(settings.Handle(), kWait), WAIT_OBJECT_0) << "the settings program stays";
        }
        EXPECT_EQ(ReadSetting(L"Btn1EnableAction").AsDword(), 1u);
        EXPECT_EQ(ReadSetting(L"Btn1Keys").AsString(), L"Ctrl+C");
        EXPECT_EQ(ReadSetting(L"Btn1ScanCode").AsDword(), 0u);

        const std::wstring selected = L"Copied by button 1";
        EditTarget target(selected);
        ASSERT_TRUE(OpenClipboard(target.Window()));
        EmptyClipboard();
        CloseClipboard();
        ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == target.Window(); }))
            << "the target is not in front";
        ASSERT_TRUE(WaitUntilNoModifierHeld()) << "a modifier is held before the press";
        const testsupport::ProgramRun press = testsupport::RunButtonSim(L"--quiet tap 1");
        EXPECT_EQ(press.exitCode, 0u) << press.output;
        EXPECT_TRUE(WaitUntil([&] { return ClipboardText(target.Window()) == selected; }))
            << "the clipboard holds " << testing::PrintToString(ClipboardText(target.Window()));
        EXPECT_EQ(GetFocus(), target.Edit());

        agent.Stop();
    }
    DeleteSettingsKey();
}

}  // namespace

namespace {

// Brings a window of any process to the front (no window manager stands in the way here).
bool BringToFront(HWND window) {
    return WaitUntil([&] {
        if (GetForegroundWindow() == window) {
            return true;
        }
        SetForegroundWindow(window);
        return false;
    });
}

}  // namespace

// A person adds the program whose window is open, gives it its own button 1 (another program of the Start
// Menu) and saves; the running agent then starts that program while the program's window is in front,
// and the general one while another window is.
TEST(SettingsEndToEnd, AProgramChosenInTheSettingsGetsItsOwnButtonWhileItsWindowIsInFront) {
    DeleteSettingsKey();
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProgramSettingsKey);
    SuiteTexts texts;
    testsupport::TempDir folder;
    const std::wstring general = testsupport::InstallProbe(folder.MakeDir(L"General"), L"General Tool.exe");
    testsupport::ProbeLog generalStarts(general);
    WriteSetting(L"Btn1EnableButton", 1u);
    WriteSetting(L"Btn1EnableAction", 0u);
    WriteSetting(L"Btn1Program", general);
    WriteSetting(L"Btn1CmdLine", std::wstring());
    WriteSetting(L"Btn1Explanation", std::wstring(L"General tool"));
    // The Start Menu offers the program of the own setting.
    testsupport::StartMenuFixture menus;
    const std::wstring menuFolder = menus.MakeFolder(menus.Common(), L"Programs\\Sentrel Test");
    const std::wstring own = testsupport::InstallProbe(menuFolder, L"Slides Tool.exe");
    testsupport::ProbeLog ownStarts(own);
    testsupport::FrontProgram slides(folder.MakeDir(L"Slides"), L"Slides.exe");
    ASSERT_NE(slides.Window(), nullptr);

    {
        RunningAgent agent;
        ASSERT_TRUE(agent.ShowsItsWindow()) << "the agent shows no window";
        {
            Started settings(testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"));
            const HWND main = WaitForMainDialog(texts, settings);
            ASSERT_NE(main, nullptr) << "the settings program shows no main dialog";

            // Add program...: the open window's program, picked by typing its name, and Enter.
            ClickControl(GetDlgItem(main, IDC_ADD_PROGRAM));
            const HWND add = WaitForDialog(texts, textkey::kAddProgramCaption, settings);
            ASSERT_NE(add, nullptr) << "no add program dialog";
            HWND list = GetDlgItem(add, IDC_ADD_PROGRAM_LIST);
            ASSERT_TRUE(WaitUntil([&] { return FocusOf(add) == list; })) << "the list has not the focus";
            TypeKeys(add, L"s l i d e s");
            ASSERT_TRUE(WaitUntil([&] { return SendMessageW(list, LVM_GETSELECTEDCOUNT, 0, 0) == 1; }))
                << "typing the name selects nothing";
            TypeKeys(add, L"Return");
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(add); })) << "the add program dialog stays";
            HWND choice = GetDlgItem(main, IDC_PROGRAMS);
            ASSERT_TRUE(WaitUntil([&] { return SendMessageW(choice, CB_GETCURSEL, 0, 0) == 1; }))
                << "the added program is not shown";

            // Its own setting for button 1, then the program of the Start Menu for it.
            HWND ownBox = GetDlgItem(main, IDC_OWN1);
            ASSERT_TRUE(IsWindowVisible(ownBox));
            ClickControl(ownBox);
            ASSERT_TRUE(WaitUntil([&] { return SendMessageW(ownBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }));
            ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(main, IDC_BUTTON1)) != FALSE; }));
            ClickControl(GetDlgItem(main, IDC_BUTTON1));
            const HWND assignment = WaitForDialog(texts, textkey::kButtonDialogTitle1, settings);
            ASSERT_NE(assignment, nullptr) << "no assignment dialog for the program's button 1";
            ASSERT_NO_FATAL_FAILURE(PickTheOnlyProgram(assignment, own));
            ClickControl(GetDlgItem(assignment, IDOK));
            ASSERT_TRUE(WaitUntil([&] { return !IsWindow(assignment); })) << "the assignment dialog stays";
            ClickControl(GetDlgItem(main, IDOK));
            ASSERT_EQ(WaitForSingleObject(settings.Handle(), kWait), WAIT_OBJECT_0) << "the settings program stays";
        }
        const std::wstring slidesKey = std::wstring(kProgramSettingsKey) + L"\\Slides.exe";
        const auto stored = testsupport::ReadAllValues(slidesKey);
        ASSERT_EQ(stored.count(L"Btn1Program"), 1u) << "the program's own setting is not stored";
        EXPECT_EQ(stored.at(L"Btn1Program").AsString(), own);
        EXPECT_EQ(stored.at(L"Btn1EnableButton").AsDword(), 1u);
        EXPECT_EQ(ReadSetting(L"Btn1Program").AsString(), general) << "the general setting stays";

        // The program's window in front: its own program starts.
        ASSERT_TRUE(BringToFront(slides.Window()));
        testsupport::ProgramRun press = testsupport::RunButtonSim(L"--quiet tap 1");
        EXPECT_EQ(press.exitCode, 0u) << press.output;
        ASSERT_TRUE(ownStarts.WaitForRecords(1, kWait)) << "the press in the program started nothing";
        // Another window in front: the general one.
        HWND other = CreateWindowExW(0, L"#32770", L"Another window", WS_POPUP | WS_CAPTION | WS_VISIBLE, 40, 40, 300,
                                     120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_TRUE(BringToFront(other));
        press = testsupport::RunButtonSim(L"--quiet tap 1");
        EXPECT_EQ(press.exitCode, 0u) << press.output;
        ASSERT_TRUE(generalStarts.WaitForRecords(1, kWait)) << "the press elsewhere started nothing";
        EXPECT_EQ(ownStarts.Read().size(), 1u) << "the program's own tool started again";
        DestroyWindow(other);
        agent.Stop();
    }
    DeleteSettingsKey();
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProgramSettingsKey);
}
