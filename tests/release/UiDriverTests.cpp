// ui_driver.exe, which the install test and the user guide's screenshots rely on, against dialogs of
// this test process laid out like the settings program's: an unowned main dialog with the five buttons'
// push buttons (1003 to 1007) and, opened by a click on one of them, a dialog owned by it with the
// view-style push button 1032, whose caption names the next style after each click; and the choice of
// program (drop-down 1061) with its Remove button (1063), enabled while a program is chosen; and the
// Timing... button (2670), which opens an owned dialog as well.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "AgentFacts.h"
#include "TestSupport.h"

namespace {

// These numbers are the contract with ui_driver, which looks the controls up by id with GetDlgItem
// and holds the same values as its own constants. The push button of button N has the id 1003 + N
// - 1, so button 3 is 1005; the five ids must stay consecutive.
constexpr int kFirstButtonId = 1003;
constexpr int kViewStyleButtonId = 1032;
constexpr int kProgramsId = 1061;
constexpr int kRemoveProgramId = 1063;
constexpr int kGestureChoiceId = 2601;
constexpr int kGestureSetId = 2602;
constexpr int kTimingButtonId = 2670;
constexpr int kBrightnessButtonId = 2695;

std::wstring UiDriverPath() { return testsupport::ModuleDirectory() + L"release\\ui_driver.exe"; }

// ui_driver matches dialogs by the file name of the process that owns them, so passing this test
// program's own name makes it find the dialogs made here. Without a backslash, find_last_of gives
// npos, npos + 1 wraps to 0, and the whole text is returned.
std::wstring OwnFileName() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring text = path;
    return text.substr(text.find_last_of(L'\\') + 1);
}

// What the dialogs saw, and how they behave.
struct FakeSettings {
    HWND main = nullptr;
    // Set by OpenOwnedDialog and not cleared when the window goes: a test that destroys the dialog
    // itself must set this back to null, or TearDown would use a stale handle.
    HWND owned = nullptr;
    int clickedButton = 0;     // 1 to 5: the push button clicked last
    // Counts the clicks and also selects the next caption in OwnedDialogProc.
    int viewClicks = 0;
    int timingClicks = 0;
    int brightnessClicks = 0;
    // When false, the click is still counted, so a test can tell a click that opened nothing from
    // one that did not arrive.
    bool opensDialog = true;   // a push button opens the owned dialog
    bool cyclesCaption = true;  // the view-style button names the next style
    bool followsChoice = true;  // a program chosen enables Remove
    bool followsGesture = true;  // a held or double gesture chosen shows its box
};
// The dialog procedures reach the running test's state through this pointer, as they get no
// context of their own. It must be set before a control can send a command and stay set until both
// dialogs are destroyed.
FakeSettings* g_fake = nullptr;

// A dialog from an empty in-memory template; the controls are added as children.
struct EmptyTemplate {
    // A dialog template is followed in memory by its menu, window class and title. A zero word for
    // each means no menu, the standard dialog class "#32770" that ui_driver searches for, and an
    // empty title.
    DLGTEMPLATE header;
    WORD menu;
    WORD windowClass;
    WORD title;
};

// Makes a modeless dialog, so the call returns at once and the test goes on. A null owner gives
// the main dialog and a non-null one an opened dialog; ui_driver tells the two apart by nothing
// else.
HWND CreateDialogWindow(HWND owner, DLGPROC procedure, int x) {
    // Windows requires a template to start on a DWORD boundary. The zeroed item count means that
    // the dialog starts without controls.
    alignas(4) EmptyTemplate layout = {};
    // WS_VISIBLE matters: ui_driver passes over hidden dialogs. With WS_POPUP instead of WS_CHILD,
    // the window given at creation becomes the owner, not a parent.
    layout.header.style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_MODALFRAME;
    layout.header.x = static_cast<short>(x);
    layout.header.y = 10;
    layout.header.cx = 220;
    layout.header.cy = 140;
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), &layout.header, owner, procedure, 0);
}

// The row sets the height in pixels: row 0 is at 10, row 5 at 160. For a child window the menu
// argument carries the control's id, which comes back in the low word of WM_COMMAND.
void AddPushButton(HWND dialog, int id, const wchar_t* text, int row) {
    CreateWindowExW(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10 + row * 30, 160, 24, dialog,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

INT_PTR CALLBACK OwnedDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kViewStyleButtonId && HIWORD(wParam) == BN_CLICKED) {
        ++g_fake->viewClicks;
        if (g_fake->cyclesCaption) {
            static const wchar_t* const kNext[] = {L"Show as List", L"Show as Folder Tree", L"Show as Icons"};
            // The count has already gone up, so the first click takes index 0 (List), the second 1
            // (Folder Tree), the third 2 (Icons), and the fourth starts over with List.
            SetDlgItemTextW(dialog, kViewStyleButtonId, kNext[(g_fake->viewClicks - 1) % 3]);
        }
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == kGestureChoiceId && HIWORD(wParam) == CBN_SELCHANGE) {
        // CB_SETCURSEL sends no notification, so this branch runs because ui_driver posts
        // CBN_SELCHANGE itself. The selection is set before that, so it can be read here.
        const LRESULT chosen = SendDlgItemMessageW(dialog, kGestureChoiceId, CB_GETCURSEL, 0, 0);
        if (g_fake->followsGesture) {
            // Entry 0 hides the box and entries 1 and 2 show it, which is the change ui_driver
            // polls for. SW_SHOWNA shows it without activating it.
            ShowWindow(GetDlgItem(dialog, kGestureSetId), chosen > 0 ? SW_SHOWNA : SW_HIDE);
        }
        return TRUE;
    }
    return FALSE;
}

// Stands for the assignment dialog and for any other dialog the main one opens. It overwrites the
// stored handle, so an earlier dialog has to be destroyed first.
HWND OpenOwnedDialog() {
    g_fake->owned = CreateDialogWindow(g_fake->main, OwnedDialogProc, 300);
    // This caption is not among those OwnedDialogProc sets, so the first click is sure to change
    // it.
    AddPushButton(g_fake->owned, kViewStyleButtonId, L"Show as Report", 0);
    // The height of a drop-down list includes its opened list, hence 100 rather than the height of
    // one line.
    HWND gestures = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 40, 120, 100,
                                    g_fake->owned, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGestureChoiceId)),
                                    GetModuleHandleW(nullptr), nullptr);
    for (const wchar_t* entry : {L"Pressed", L"Held down", L"Pressed twice"}) {
        SendMessageW(gestures, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    }
    SendMessageW(gestures, CB_SETCURSEL, 0, 0);
    // Created without WS_VISIBLE, to agree with entry 0 selected above: choosing a later entry
    // then has a visible effect to wait for.
    CreateWindowExW(0, L"BUTTON", L"Do something", WS_CHILD | BS_AUTOCHECKBOX, 140, 40, 100, 20, g_fake->owned,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGestureSetId)), GetModuleHandleW(nullptr), nullptr);
    return g_fake->owned;
}

// Uses the stored main handle in place of the parameter. That handle is set once creation has
// returned, which is early enough because the controls that send commands are added after that.
INT_PTR CALLBACK MainDialogProc(HWND, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    const int id = LOWORD(wParam);
    if (message == WM_COMMAND && id == kProgramsId && HIWORD(wParam) == CBN_SELCHANGE) {
        const LRESULT chosen = SendDlgItemMessageW(g_fake->main, kProgramsId, CB_GETCURSEL, 0, 0);
        if (g_fake->followsChoice) {
            EnableWindow(GetDlgItem(g_fake->main, kRemoveProgramId), chosen > 0);
        }
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && (id == kTimingButtonId || id == kBrightnessButtonId)) {
        // The conditional yields the counter itself, not a copy, so the increment lands in the
        // field chosen.
        ++(id == kTimingButtonId ? g_fake->timingClicks : g_fake->brightnessClicks);
        if (g_fake->opensDialog) {
            OpenOwnedDialog();
        }
        return TRUE;
    }
    // Accepts 1003 to 1007 and turns the id back into the button's number: 1005 - 1003 + 1 = 3.
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && id >= kFirstButtonId && id < kFirstButtonId + 5) {
        g_fake->clickedButton = id - kFirstButtonId + 1;
        if (g_fake->opensDialog) {
            OpenOwnedDialog();
        }
        return TRUE;
    }
    return FALSE;
}

// Reads the same window property as ui_driver, so both sides name the same X window. A missing
// property gives 0.
unsigned long long XWindowOf(HWND window) {
    return reinterpret_cast<unsigned long long>(GetPropW(window, L"__wine_x11_whole_window"));
}

// Must keep the format ui_driver prints, since the tests compare the two as text.
std::string XWindowLine(HWND window) {
    char line[32];
    snprintf(line, sizeof line, "0x%llx", XWindowOf(window));
    return line;
}

// ui_driver ends its line with a line feed, which the expected text lacks.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

std::wstring ViewStyleCaption() {
    wchar_t text[64] = {};
    GetDlgItemTextW(g_fake->owned, kViewStyleButtonId, text, 64);
    return text;
}

// Builds a fresh main dialog for each test, on the test's own thread. ui_driver runs as a separate
// process and acts on it through window messages, so this thread has to handle messages while
// ui_driver runs; tests therefore go through Run.
class UiDriver : public testing::Test {
protected:
    void SetUp() override {
        g_fake = &m_fake;
        m_fake.main = CreateDialogWindow(nullptr, MainDialogProc, 10);
        ASSERT_NE(m_fake.main, nullptr);
        for (int button = 1; button <= 5; ++button) {
            AddPushButton(m_fake.main, kFirstButtonId + button - 1, testsupport::Format(L"Button %d", button).c_str(),
                          button - 1);
        }
        HWND programs = CreateWindowExW(0, L"COMBOBOX", L"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 180, 10, 120,
                                        100, m_fake.main, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProgramsId)),
                                        GetModuleHandleW(nullptr), nullptr);
        // Three entries make 0 to 2 valid and 3 the first that ui_driver refuses.
        for (const wchar_t* entry : {L"All programs", L"Slides.exe", L"Mail.exe"}) {
            SendMessageW(programs, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
        }
        SendMessageW(programs, CB_SETCURSEL, 0, 0);
        AddPushButton(m_fake.main, kRemoveProgramId, L"Remove", 5);
        AddPushButton(m_fake.main, kTimingButtonId, L"Timing...", 6);
        AddPushButton(m_fake.main, kBrightnessButtonId, L"Brightness...", 7);
        // Agrees with entry 0 selected above. Were Remove enabled from the start, the wait after
        // choosing a program would end before the dialog had reacted.
        EnableWindow(GetDlgItem(m_fake.main, kRemoveProgramId), FALSE);
        testsupport::PumpUntilSignalled(nullptr, 50);
    }
    void TearDown() override {
        // The owned dialog goes first: destroying the main dialog destroys the windows it owns
        // too, and this handle would then be stale.
        if (m_fake.owned) {
            DestroyWindow(m_fake.owned);
        }
        DestroyWindow(m_fake.main);
        g_fake = nullptr;
    }

    // Runs ui_driver while this thread pumps the dialogs' messages.
    testsupport::ProgramRun Run(const std::wstring& arguments) {
        // The limit is above the 10000 ms that the tests give ui_driver at most, so a wait that
        // runs out there ends with its own exit code 1 first.
        testsupport::ProgramRun run = testsupport::RunProgramWithOutput(UiDriverPath(), arguments, 20000);
        EXPECT_TRUE(run.finished) << "ui_driver did not end";
        return run;
    }

    // Googletest makes a new fixture object per test, so counters start at 0 and the switches at
    // true.
    FakeSettings m_fake;
};

TEST_F(UiDriver, WaitMainPrintsTheXWindowOfTheUnownedDialog) {
    // Without the property both sides would print 0x0 and agree, so the comparison below needs
    // this to hold.
    ASSERT_NE(XWindowOf(m_fake.main), 0u) << "the dialog has no X window";
    OpenOwnedDialog();  // an owned dialog of the same program is not the main dialog
    const testsupport::ProgramRun run = Run(L"wait-main " + OwnFileName() + L" 10000");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_EQ(Trimmed(run.output), XWindowLine(m_fake.main));
}

TEST_F(UiDriver, WaitMainFindsNothingOfAnotherProgram) {
    // The main dialog made here is visible all the while, but belongs to a process with another
    // file name, so the 300 ms run out.
    const testsupport::ProgramRun run = Run(L"wait-main SentrelBtnCtrlGuiDlg.exe 300");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
}

TEST_F(UiDriver, OpenButtonClicksThatButtonsPushButtonAndPrintsTheDialogItOpened) {
    for (int button : {1, 3, 5}) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        // ui_driver takes the first dialog owned by the main one. A dialog left from the previous
        // round could be found before the new one opens.
        if (m_fake.owned) {
            DestroyWindow(m_fake.owned);
            m_fake.owned = nullptr;
        }
        const testsupport::ProgramRun run = Run(testsupport::Format(L"open-button %ls %d 10000", OwnFileName().c_str(), button));
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(m_fake.clickedButton, button);
        ASSERT_NE(m_fake.owned, nullptr);
        EXPECT_EQ(Trimmed(run.output), XWindowLine(m_fake.owned));
    }
}

TEST_F(UiDriver, OpenButtonRefusesWhatTheUserCouldNotClick) {
    EnableWindow(GetDlgItem(m_fake.main, kFirstButtonId), FALSE);  // a button turned off greys its push button
    // Button 1 fails because its push button is disabled; 0 and 6 fail the range check before any
    // dialog is looked up.
    for (const wchar_t* button : {L"1", L"0", L"6"}) {
        SCOPED_TRACE(testing::Message() << "button " << button);
        const testsupport::ProgramRun run = Run(L"open-button " + OwnFileName() + L" " + button + L" 2000");
        EXPECT_EQ(run.exitCode, 1u) << run.output;
    }
    EXPECT_EQ(m_fake.clickedButton, 0);
}

TEST_F(UiDriver, OpenButtonFailsWhenNoDialogOpens) {
    m_fake.opensDialog = false;
    const testsupport::ProgramRun run = Run(L"open-button " + OwnFileName() + L" 2 1000");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    // The click did arrive; what ran out was the wait for a dialog.
    EXPECT_EQ(m_fake.clickedButton, 2);
}

// open-timing and open-brightness: one click on their button, the dialog it opens printed; a failure
// when none opens, or when the button is greyed (nothing clicked then). The other button is never
// clicked.
TEST_F(UiDriver, OpenTimingAndOpenBrightnessClickTheirButtonAndPrintTheDialogItOpened) {
    const struct {
        const wchar_t* command;
        int button;
        // Pointers to members let a row name the counter that must rise and the one that must stay
        // at 0.
        int FakeSettings::*clicks;
        int FakeSettings::*otherClicks;
    } cases[] = {
        {L"open-timing", kTimingButtonId, &FakeSettings::timingClicks, &FakeSettings::brightnessClicks},
        {L"open-brightness", kBrightnessButtonId, &FakeSettings::brightnessClicks, &FakeSettings::timingClicks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.command)));
        m_fake.timingClicks = 0;
        m_fake.brightnessClicks = 0;
        m_fake.opensDialog = true;
        EnableWindow(GetDlgItem(m_fake.main, c.button), TRUE);
        testsupport::ProgramRun run = Run(std::wstring(c.command) + L" " + OwnFileName() + L" 10000");
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(m_fake.*c.clicks, 1);
        ASSERT_NE(m_fake.owned, nullptr);
        EXPECT_EQ(Trimmed(run.output), XWindowLine(m_fake.owned));
        // Left open, this dialog would satisfy the next run's search although the click opens
        // nothing.
        DestroyWindow(m_fake.owned);
        m_fake.owned = nullptr;

        m_fake.opensDialog = false;
        run = Run(std::wstring(c.command) + L" " + OwnFileName() + L" 1000");
        EXPECT_EQ(run.exitCode, 1u) << run.output;
        // The counter is not reset between the runs of a round: one click opened a dialog, the
        // second opened none.
        EXPECT_EQ(m_fake.*c.clicks, 2);

        EnableWindow(GetDlgItem(m_fake.main, c.button), FALSE);
        run = Run(std::wstring(c.command) + L" " + OwnFileName() + L" 1000");
        EXPECT_EQ(run.exitCode, 1u) << run.output;
        EXPECT_EQ(m_fake.*c.clicks, 2) << "a greyed button is not clicked";
        EXPECT_EQ(m_fake.*c.otherClicks, 0);
    }
}

TEST_F(UiDriver, CycleViewClicksOnceAndWaitsForTheNextCaption) {
    OpenOwnedDialog();
    // The dialog starts at "Show as Report", so two runs lead to List and then Folder Tree. A run
    // that clicked twice would skip a caption.
    for (const wchar_t* caption : {L"Show as List", L"Show as Folder Tree"}) {
        const testsupport::ProgramRun run = Run(L"cycle-view " + OwnFileName() + L" 10000");
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_EQ(ViewStyleCaption(), caption);
        EXPECT_EQ(Trimmed(run.output), XWindowLine(m_fake.owned));
    }
    EXPECT_EQ(m_fake.viewClicks, 2);
}

TEST_F(UiDriver, CycleViewFailsWhenTheCaptionStaysOrNoDialogIsOpen) {
    // Without an owned dialog ui_driver gives up before clicking, so the one click counted at the
    // end comes from the second run.
    testsupport::ProgramRun run = Run(L"cycle-view " + OwnFileName() + L" 500");
    EXPECT_EQ(run.exitCode, 1u) << "no owned dialog: " << run.output;
    OpenOwnedDialog();
    m_fake.cyclesCaption = false;
    run = Run(L"cycle-view " + OwnFileName() + L" 500");
    EXPECT_EQ(run.exitCode, 1u) << run.output;
    EXPECT_EQ(m_fake.viewClicks, 1);
}

// choose-program: the entry chosen and notified as a user's choice is; the rows showing it (Remove
// enabled for a program, greyed for all programs) end the wait.
TEST_F(UiDriver, ChooseProgramChoosesTheEntryAndWaitsForTheRowsToShowIt) {
    // The order of the rows matters, as the drop-down keeps its selection between them. Entry 3 is
    // refused and leaves the 0 of the row before. In the last row Remove is still greyed from
    // entry 0, so a dialog that does not follow leaves ui_driver waiting until its time is up.
    const struct {
        int entry;
        bool followsChoice;
        unsigned exitCode;
        int chosen;
    } cases[] = {
        {2, true, 0, 2},   // a program
        {0, true, 0, 0},   // all programs again
        {3, true, 1, 0},   // no such entry: nothing chosen
        {1, false, 1, 1},  // chosen, but the dialog does not follow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        m_fake.followsChoice = c.followsChoice;
        const testsupport::ProgramRun run =
            Run(L"choose-program " + OwnFileName() + L" " + std::to_wstring(c.entry) + L" 1000");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(SendDlgItemMessageW(m_fake.main, kProgramsId, CB_GETCURSEL, 0, 0), c.chosen);
        if (c.exitCode == 0) {
            EXPECT_EQ(Trimmed(run.output), XWindowLine(m_fake.main));
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(m_fake.main, kRemoveProgramId)) != FALSE, c.entry > 0);
        }
    }
}

// choose-gesture: the assignment dialog's gesture chosen and notified as a user's choice is; the dialog
// showing it (the box of a held or double gesture shown, the press's hidden) ends the wait.
TEST_F(UiDriver, ChooseGestureChoosesTheEntryAndWaitsForTheDialogToShowIt) {
    // The main dialog alone is not enough: the gesture choice is looked up in a dialog owned by
    // it.
    const testsupport::ProgramRun alone = Run(L"choose-gesture " + OwnFileName() + L" 1 300");
    EXPECT_EQ(alone.exitCode, 1u) << "no assignment dialog: " << alone.output;
    OpenOwnedDialog();
    // As with the programs, each row builds on the one before: the box is hidden by entry 0, so
    // entry 2 with a dialog that does not follow cannot meet the condition.
    const struct {
        int entry;
        bool followsGesture;
        unsigned exitCode;
        int chosen;
    } cases[] = {
        {1, true, 0, 1},   // held down
        {0, true, 0, 0},   // the press again
        {3, true, 1, 0},   // no such entry: nothing chosen
        {2, false, 1, 2},  // chosen, but the dialog does not follow
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        m_fake.followsGesture = c.followsGesture;
        const testsupport::ProgramRun run =
            Run(L"choose-gesture " + OwnFileName() + L" " + std::to_wstring(c.entry) + L" 1000");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_EQ(SendDlgItemMessageW(m_fake.owned, kGestureChoiceId, CB_GETCURSEL, 0, 0), c.chosen);
        if (c.exitCode == 0) {
            EXPECT_EQ(Trimmed(run.output), XWindowLine(m_fake.owned));
            EXPECT_EQ(IsWindowVisible(GetDlgItem(m_fake.owned, kGestureSetId)) != FALSE, c.entry > 0);
        }
    }
}

// wait-agent: the agent's hidden window, by its class, made here by the test.
TEST_F(UiDriver, WaitAgentWaitsForTheAgentsWindowAndFailsWithoutIt) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = agentfacts::kWindowClassName;
    RegisterClassW(&windowClass);
    // No WS_VISIBLE: ui_driver finds this window by class alone and does not ask whether it shows.
    HWND agent = CreateWindowExW(0, agentfacts::kWindowClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(Run(L"wait-agent 10000").exitCode, 0u);
    DestroyWindow(agent);
    // A class can be unregistered once no window of it is left, so the window is destroyed first.
    UnregisterClassW(agentfacts::kWindowClassName, GetModuleHandleW(nullptr));
    // Holds as long as no real agent runs in the same session, since its window would be found
    // instead.
    const testsupport::ProgramRun none = Run(L"wait-agent 300");
    EXPECT_EQ(none.exitCode, 1u);
    // The prefix comes from ui_driver's failure line on standard error, so the captured output has
    // to include that stream.
    EXPECT_NE(none.output.find("ui_driver: "), std::string::npos) << none.output;
}

TEST(UiDriverShortcut, MakesAndReadsAShortcut) {
    testsupport::TempDir folder;
    const std::wstring link = folder.File(L"A Program.lnk");
    // This file is not created. The test is about the path stored in the link, which is read back
    // as written.
    const std::wstring target = folder.File(L"Some Tool.exe");
    // Both paths contain spaces. Unquoted, they would split into more arguments than make-shortcut
    // accepts, and ui_driver would answer with its usage line.
    testsupport::ProgramRun run = testsupport::RunProgramWithOutput(UiDriverPath(), L"make-shortcut \"" + link + L"\" \"" + target + L"\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    ASSERT_TRUE(testsupport::FileExists(link));
    run = testsupport::RunProgramWithOutput(UiDriverPath(), L"shortcut-target \"" + link + L"\"");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    // Turns each wide character into one byte, which matches ui_driver's UTF-8 output for ASCII
    // paths.
    std::string expected(target.begin(), target.end());
    EXPECT_EQ(Trimmed(run.output), expected);
}

TEST(UiDriverShortcut, ReportsWhatItCannotDo) {
    testsupport::TempDir folder;
    // Three ways to fail: a link that cannot be loaded, an unknown command with enough arguments,
    // and a known command with too few. The last two end in the usage line, which has the same
    // prefix and exit code.
    for (const std::wstring& arguments : {L"shortcut-target \"" + folder.File(L"missing.lnk") + L"\"",
                                           std::wstring(L"no-such-command x"), std::wstring(L"wait-main")}) {
        SCOPED_TRACE(testing::Message() << std::string(arguments.begin(), arguments.end()));
        const testsupport::ProgramRun run = testsupport::RunProgramWithOutput(UiDriverPath(), arguments);
        EXPECT_EQ(run.exitCode, 1u);
        EXPECT_NE(run.output.find("ui_driver: "), std::string::npos) << run.output;
    }
}

}  // namespace
