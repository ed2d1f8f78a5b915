// The assignment dialog: its texts and controls, the two modes, the keyboard-event list, loading a
// record into the controls, and OK with its checks writing the working record.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "AssignmentDialogFixture.h"
#include "MainDialog.h"
#include "CommandLine.h"
#include "SettingsTestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settingstest::AssignmentDialogTest;
using settingstest::ChoiceTest;
using settingstest::kKeyboardEvents;
using settingstest::MessageBoxAnswer;
using settingstest::TextFor;

// The controls that only the application mode enables. List and tree are both here although one of
// them is hidden, since being enabled does not depend on being visible.
const int kApplicationControls[] = {IDC_ENTRY_LIST,           IDC_ENTRY_TREE,     IDC_ASSIGNMENT_CHG_VIEWSTYLE,
                                    IDC_ASSIGNMENT_CMDLINE_LABEL, IDC_ASSIGNMENT_CMDLINE, IDC_ASSIGNMENT_ADVANCED};

// Returns CB_ERR (-1) when nothing is selected.
int ComboSelection(HWND combo) { return static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0)); }

std::vector<std::wstring> ComboEntries(HWND combo) {
    std::vector<std::wstring> entries;
    const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        // CB_GETLBTEXT is not told the size of the buffer, so the entries have to stay below 512
        // characters.
        wchar_t text[512] = L"";
        SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        entries.push_back(text);
    }
    return entries;
}

// The settings file holds a different text for each interface key, so a control that took the text
// of another one fails here.
TEST_F(AssignmentDialogTest, TheTextsNameTheButtonAndComeFromTheLanguageFile) {
    SetRecord(3, 1, 1, L"KeyPulse.exe", L"33", L"Scrolls", 33, 0);
    Open(3);
    wchar_t caption[256] = L"";
    GetWindowTextW(window_, caption, 256);
    EXPECT_EQ(caption, TextFor(L"IDD_BTNXXDLG_TITLE3"));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_HEADING), TextFor(L"IDS_BTNXXDLG_EX1_1") + L"3" + TextFor(L"IDS_BTNXXDLG_EX1_2"));
    const struct {
        int id;
        const wchar_t* key;
    } labels[] = {
        {IDC_ASSIGNMENT_RADIO_KBEVENT, L"IDC_BTNXXDLG_RADIO1"},
        {IDC_ASSIGNMENT_RADIO_APP, L"IDC_BTNXXDLG_RADIO2"},
        {IDC_ASSIGNMENT_ADVANCED, L"IDB_BTNXXDLG_ADVANCED_SETTING"},
        {IDC_ASSIGNMENT_CMDLINE_LABEL, L"IDS_BTNXXDLG_CMDLINE"},
        {IDC_ASSIGNMENT_EXPLANATION_LABEL, L"IDS_BTNXXDLG_EX2"},
        {IDOK, L"IDOK"},
        {IDCANCEL, L"IDCANCEL"},
        {IDC_ASSIGNMENT_CHG_VIEWSTYLE, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_REPORT"},
    };
    for (const auto& label : labels) {
        EXPECT_EQ(Text(label.id), TextFor(label.key)) << label.id;
    }
    // The advanced button is offered with its text; the explanation takes at most 259 characters.
    EXPECT_TRUE(Visible(IDC_ASSIGNMENT_ADVANCED));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_ADVANCED), TextFor(L"IDB_BTNXXDLG_ADVANCED_SETTING"));
    // One less than kTextChars, so that the text and its closing 0 fit the record's field.
    EXPECT_EQ(SendMessageW(Item(IDC_ASSIGNMENT_EXPLANATION), EM_GETLIMITTEXT, 0, 0), 259);
    EXPECT_EQ(dialog_->GetState().Window, window_);
}

TEST_F(AssignmentDialogTest, AKeyboardEventRecordOpensInKeyboardModeOnItsEvent) {
    // Code 33 is the value at index 2. The record also carries a program, which the keyboard mode
    // shows in a disabled field.
    SetRecord(2, 1, 1, L"C:\\Apps\\Kept.exe", L"--kept", L"Stored explanation", 33, 0);
    Open(2);
    EXPECT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_KBEVENT));
    EXPECT_FALSE(Checked(IDC_ASSIGNMENT_RADIO_APP));
    EXPECT_TRUE(Enabled(IDC_ASSIGNMENT_KBEVENT_LIST));
    for (int id : kApplicationControls) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_EQ(ComboSelection(Item(IDC_ASSIGNMENT_KBEVENT_LIST)), 2) << "the entry whose value is the code";
    // The fields show the record, not what the selections filled in on the way.
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Stored explanation");
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), L"\"C:\\Apps\\Kept.exe\" --kept");
    // The state starts from the record as well: the saved explanation is what a later change of
    // mode puts back.
    EXPECT_STREQ(dialog_->GetState().SavedExplanation, L"Stored explanation");
    EXPECT_STREQ(dialog_->GetState().SelectedPath, L"C:\\Apps\\Kept.exe");
    EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"");
}

// Index 0 is both the match for 1000 and the fallback. 36 is in the file at index 4, but the 0 at
// index 3 ends the search before it, so it falls back like the unknown 4242.
TEST_F(AssignmentDialogTest, TheStoredCodeSelectsTheFirstEntryWithItsValueUntilAZero) {
    // Values by index: 1000, 1001, 33, 0, 36. The search stops at the 0.
    const struct {
        int scanCode;
        int selected;
    } cases[] = {{1000, 0}, {1001, 1}, {33, 2}, {36, 0}, {4242, 0}, {0, 0}};
    for (const auto& c : cases) {
        SetRecord(1, 1, 1, L"", L"", L"", c.scanCode, 0);
        Open(1);
        EXPECT_EQ(ComboSelection(Item(IDC_ASSIGNMENT_KBEVENT_LIST)), c.selected) << c.scanCode;
    }
}

// The empty name at index 3 ends the list after three events, while 77 in place of the 0 lets the
// search by value run on to 36 at index 4. The combo has only positions 0 to 3, so selecting 4
// fails and clears the selection.
TEST_F(AssignmentDialogTest, AMatchingValueBeyondTheListLeavesNoSelection) {
    // Names end at index 2 (a gap at 3), but values go on: index 4's value is found, and there is no
    // entry 4 to select.
    WriteSettings({{L"MY_KBEVENT_STR3", L""}, {L"MY_KBEVENT_VALUE3", L"77"}});
    SetRecord(1, 1, 1, L"", L"", L"", 36, 0);
    Open(1);
    HWND combo = Item(IDC_ASSIGNMENT_KBEVENT_LIST);
    EXPECT_EQ(ComboEntries(combo).size(), 4u);  // three events and "Other key combination..."
    EXPECT_EQ(ComboSelection(combo), CB_ERR);
}

TEST_F(AssignmentDialogTest, TheKeyboardListStopsAtFortyEntriesAndAtTheFirstGapAndEndsWithAnyCombination) {
    const std::wstring other = TextFor(textkey::kButtonDialogOtherKeys);
    std::map<std::wstring, std::wstring> fortyOne;
    std::vector<std::wstring> firstForty;
    for (int i = 0; i < 41; ++i) {
        fortyOne[testsupport::Format(L"MY_KBEVENT_STR%d", i)] = testsupport::Format(L"Event %d", i);
        fortyOne[testsupport::Format(L"MY_KBEVENT_VALUE%d", i)] = std::to_wstring(100 + i);
        // Index 40 is the forty-first name and must be missing from the list, which then has 41
        // entries with the closing one. Sorting would show as well, as "Event 10" would come
        // before "Event 2".
        if (i < 40) {
            firstForty.push_back(testsupport::Format(L"Event %d", i));  // in key order, unsorted
        }
    }
    firstForty.push_back(other);
    const struct {
        const char* what;
        std::map<std::wstring, std::wstring> keys;
        std::vector<std::wstring> expected;
    } cases[] = {
        {"forty-one names", fortyOne, firstForty},
        {"index 3 missing", {{L"MY_KBEVENT_STR3", L""}}, {L"Brighter", L"Darker", L"Page Up", other}},
        {"the first name missing", {{L"MY_KBEVENT_STR0", L""}}, {other}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text manager has existed since the fixture's constructor, yet each opening has to
        // show the file as just written. A rewrite starts from the defaults, so no case inherits
        // the keys of the one before.
        WriteSettings(c.keys);
        Open(1);
        EXPECT_EQ(ComboEntries(Item(IDC_ASSIGNMENT_KBEVENT_LIST)), c.expected);
    }
}

TEST_F(AssignmentDialogTest, ChoosingAnEventShowsItsExplanationButKeepsTheSavedOne) {
    SetRecord(1, 1, 0, L"", L"", L"The program's explanation", 1000, 0);
    Open(1);
    // The record's code 1000 has index 0 selected, so the switch to the keyboard mode shows the
    // explanation of event 0 at once.
    Click(IDC_ASSIGNMENT_RADIO_KBEVENT);
    HWND combo = Item(IDC_ASSIGNMENT_KBEVENT_LIST);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), kKeyboardEvents[0].explanation);
    for (int index : {4, 1}) {
        // CB_SETCURSEL changes the selection without a notification. The CBN_SELCHANGE that a
        // user's choice would cause is therefore sent by hand.
        SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_ASSIGNMENT_KBEVENT_LIST, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), kKeyboardEvents[index].explanation);
    }
    // The explanations of the events were only shown; the saved one has to survive them, because
    // the application mode restores it.
    EXPECT_STREQ(dialog_->GetState().SavedExplanation, L"The program's explanation");
    // Back in the application mode, its explanation returns.
    Click(IDC_ASSIGNMENT_RADIO_APP);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"The program's explanation");
    for (int id : kApplicationControls) {
        EXPECT_TRUE(Enabled(id)) << id;
    }
    EXPECT_FALSE(Enabled(IDC_ASSIGNMENT_KBEVENT_LIST));
}

// The three cases follow one rule. A click on the application button compares the shown
// explanation with the saved one: if they are equal, the choice and its explanation are cleared
// and the prompt appears; if they differ, the saved explanation is put back and the command line
// stays.
TEST_F(AssignmentDialogTest, TheApplicationButtonClearsAChoiceWhoseExplanationIsShownUnchanged) {
    const std::wstring prompt = TextFor(L"IDC_BTNXXDLG_EDIT_CMDLINE");
    {
        SCOPED_TRACE("a keyboard-event record, the application button at once");
        // The record's own explanation is both saved and shown after opening, so the first click
        // already finds them equal, although it also changes the mode.
        SetRecord(1, 1, 1, L"C:\\Apps\\Kept.exe", L"", L"Makes it brighter", 1000, 0);
        Open(1);
        Click(IDC_ASSIGNMENT_RADIO_APP);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"");
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), prompt);
        EXPECT_STREQ(dialog_->GetState().SavedExplanation, L"");
    }
    {
        SCOPED_TRACE("the application button while it is already selected");
        SetRecord(1, 1, 0, L"C:\\Apps\\Tool.exe", L"-x", L"Runs the tool", 1000, 0);
        Open(1);
        ASSERT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_APP));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), L"\"C:\\Apps\\Tool.exe\" -x");
        // BM_CLICK notifies the dialog even when the button is already checked, so the handler
        // runs without a change of mode.
        Click(IDC_ASSIGNMENT_RADIO_APP);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"");
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), prompt);
    }
    {
        SCOPED_TRACE("an explanation edited by the user is put back to the saved one, and the choice stays");
        SetRecord(1, 1, 0, L"C:\\Apps\\Tool.exe", L"-x", L"Runs the tool", 1000, 0);
        Open(1);
        // Only the shown text changes here; the saved one is still "Runs the tool", so the click
        // takes the restoring branch.
        SetText(IDC_ASSIGNMENT_EXPLANATION, L"My own words");
        Click(IDC_ASSIGNMENT_RADIO_APP);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Runs the tool");
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), L"\"C:\\Apps\\Tool.exe\" -x");
    }
}

TEST_F(AssignmentDialogTest, ARecordWithoutProgramShowsThePromptAndADisabledOneIsNotLoaded) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), TextFor(L"IDC_BTNXXDLG_EDIT_CMDLINE"));

    // The second argument, 0, disables the button. Program, arguments and explanation are filled
    // in all the same, so empty fields show that the record was skipped and not that it had
    // nothing to show.
    SetRecord(4, 0, 0, L"C:\\Apps\\Tool.exe", L"-x", L"Runs the tool", 1000, 0);
    Open(4);
    // Loading once more by hand gives the return value: 0 says that nothing was loaded.
    EXPECT_EQ(dialog_->LoadRecord(), 0);
    // The controls keep their template state: no mode, empty fields.
    EXPECT_FALSE(Checked(IDC_ASSIGNMENT_RADIO_KBEVENT));
    EXPECT_FALSE(Checked(IDC_ASSIGNMENT_RADIO_APP));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), L"");
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"");
}

TEST_F(AssignmentDialogTest, CancelLeavesTheRecordAndEndsTheDialogWithItsTree) {
    SetRecord(1, 1, 0, L"C:\\Apps\\Tool.exe", L"-x", L"Runs the tool", 1000, 1);
    // A copy taken before the dialog opens, because Record returns a reference to the working
    // record itself.
    const ButtonConfig before = Record(1);
    Open(1);
    // Mode, explanation and view style are all changed first, so that there is something for
    // Cancel to throw away.
    Click(IDC_ASSIGNMENT_RADIO_KBEVENT);
    SetText(IDC_ASSIGNMENT_EXPLANATION, L"Changed");
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    Click(IDCANCEL);
    EXPECT_FALSE(IsOpen());
    // A result of 0 is not IDOK, so the dialog's OnDestroy in the fixture copies nothing back.
    EXPECT_EQ(dialog_->GetResult(), 0);
    EXPECT_EQ(dialog_->GetState().StartMenu, nullptr);
    EXPECT_EQ(dialog_->GetState().Window, nullptr);
    EXPECT_STREQ(dialog_->GetState().SelectedPath, L"");
    // Compares the bytes of the whole record, so fields that this test does not name are covered
    // too.
    EXPECT_EQ(memcmp(&Record(1), &before, sizeof before), 0);
}

// OK with a choice that passes the checks: what each mode writes into the working record.
class StoreTest : public AssignmentDialogTest {
protected:
    StoreTest() {
        // Folder and file name both contain a blank, so the path works in a command line only in
        // quotes. The file is empty, but it has to exist to pass the check made by OK.
        tools_ = folder_.MakeDir(L"My Tools");
        tool_ = tools_ + L"\\My Tool.exe";
        testsupport::WriteUtf16File(tool_, L"");
    }
    // OK; the dialog must close without a message.
    void OkCloses() {
        // Has to be in place before the click. The click is sent and returns only when OK has been
        // handled, so a message box would hold up the test until something answered it.
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDOK);
        EXPECT_EQ(answer.shown, 0) << testing::PrintToString(answer.text);
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(dialog_->GetResult(), IDOK);
    }
    std::wstring tools_;
    std::wstring tool_;
};

TEST_F(StoreTest, TheApplicationModeStoresTheSplitCommandLineAndTheEventValue) {
    SetRecord(2, 1, 1, L"C:\\Before.exe", L"before", L"Before", 1001, 0, L"D:\\Kept Folder");
    Open(2);
    Click(IDC_ASSIGNMENT_RADIO_APP);
    // A quoted path with blanks, three blanks, two arguments.
    SetText(IDC_ASSIGNMENT_CMDLINE, Quoted(tool_) + L"   --one \"two three\"");
    SetText(IDC_ASSIGNMENT_EXPLANATION, L"Runs my tool");
    // No notification is sent, so the explanation typed above stays, while OK still reads the
    // selection: index 4 has the value 36.
    SendMessageW(Item(IDC_ASSIGNMENT_KBEVENT_LIST), CB_SETCURSEL, 4, 0);
    OkCloses();
    const ButtonConfig& record = Record(2);
    EXPECT_EQ(record.EnableAction, 0);
    EXPECT_EQ(record.Program, tool_);
    // The blanks between program and arguments are dropped, and the quotes inside the arguments
    // are kept.
    EXPECT_STREQ(record.CmdLine, L"--one \"two three\"");
    EXPECT_EQ(record.ScanCode, 36) << "the selected event's value, in this mode too";
    EXPECT_STREQ(record.Explanation, L"Runs my tool");
    EXPECT_EQ(record.ViewStyle, 0);
    EXPECT_EQ(record.EnableButton, 1);
    // The dialog was not asked to change the working directory, so the record's own has to come
    // back with the rest.
    EXPECT_STREQ(record.CurrentDir, L"D:\\Kept Folder");
}

TEST_F(StoreTest, ACommandLineOfTheLongestRecordSurvivesThreeStyleSwitchesAndOk) {
    // The longest a record holds: a 259-character program (shown quoted) and 259 characters of
    // arguments, 521 characters in the field.
    const std::wstring folder = folder_.MakeDir(L"Long");
    // What is left for the file name after the folder and one backslash. With a folder of 59
    // characters that is 259 - 59 - 1 = 199: 195 times "p" and ".exe", and the whole path has 259
    // characters again.
    const size_t nameLength = static_cast<size_t>(kTextChars - 1) - folder.size() - 1;
    // A single file name may have at most 255 characters on Windows; a very short temporary folder
    // would ask for more.
    ASSERT_LT(nameLength, 250u);
    const std::wstring program = folder + L"\\" + std::wstring(nameLength - 4, L'p') + L".exe";
    ASSERT_EQ(program.size(), static_cast<size_t>(kTextChars - 1));
    testsupport::WriteUtf16File(program, L"");
    std::wstring arguments;
    // Each piece carries the length reached so far, "--arg0 ", "--arg7 ", "--arg14 ", so a lost or
    // moved part of the text would show in the comparison.
    while (arguments.size() < static_cast<size_t>(kTextChars - 1)) {
        arguments += L"--arg" + std::to_wstring(arguments.size()) + L" ";
    }
    arguments.resize(kTextChars - 1);
    // The cut at 259 may fall behind a blank. A visible last character keeps the end of the
    // arguments distinct from mere spacing.
    arguments.back() = L'z';
    SetRecord(1, 1, 0, program, arguments, L"Long one", 1000, 0);
    Open(1);
    // Two quotes and 259 characters, one blank, then 259 more: 261 + 1 + 259 = 521, twice what one
    // stored text can hold.
    const std::wstring shown = Quoted(program) + L" " + arguments;
    ASSERT_EQ(shown.size(), 521u);
    ASSERT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), shown);
    // Each click moves on by one style, 0 to 1 to 2 and back to 0, so three clicks pass through
    // all of them and end at the record's own.
    for (int style : {1, 2, 0}) {
        Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
        ASSERT_EQ(StoredNumber(dialog_->GetState().CurrentViewStyle), style);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), shown) << "after switching to style " << style;
    }
    OkCloses();
    EXPECT_EQ(Record(1).Program, program);
    EXPECT_EQ(Record(1).CmdLine, arguments);
}

TEST_F(StoreTest, TheKeyboardModeKeepsProgramAndCommandLine) {
    SetRecord(3, 1, 0, tool_, L"--kept", L"Before", 1000, 1, L"D:\\Kept");
    Open(3);
    Click(IDC_ASSIGNMENT_RADIO_KBEVENT);
    HWND combo = Item(IDC_ASSIGNMENT_KBEVENT_LIST);
    SendMessageW(combo, CB_SETCURSEL, 2, 0);
    // Here the notification is sent, unlike in the application-mode test, because the explanation
    // of event 2 is expected in the stored record.
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_ASSIGNMENT_KBEVENT_LIST, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo));
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);  // report list to tree
    OkCloses();
    const ButtonConfig& record = Record(3);
    EXPECT_EQ(record.EnableAction, 1);
    // OK in the keyboard mode writes action, code, explanation and style, but the program and its
    // arguments stay, so a later return to the application mode still finds them.
    EXPECT_EQ(record.Program, tool_);
    EXPECT_STREQ(record.CmdLine, L"--kept");
    EXPECT_EQ(record.ScanCode, 33);
    EXPECT_STREQ(record.Explanation, kKeyboardEvents[2].explanation);
    // The record opened with style 1, and the single click made it 2.
    EXPECT_EQ(record.ViewStyle, 2);
    EXPECT_STREQ(record.CurrentDir, L"D:\\Kept");

    // The next opening shows the kept program, composed, in the disabled command-line field.
    Open(3);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(tool_) + L" --kept");
    EXPECT_FALSE(Enabled(IDC_ASSIGNMENT_CMDLINE));
}

TEST_F(StoreTest, AnEventWithoutValueLeavesTheCode) {
    SetRecord(1, 1, 1, L"", L"", L"", 1001, 0);
    Open(1);
    SendMessageW(Item(IDC_ASSIGNMENT_KBEVENT_LIST), CB_SETCURSEL, 3, 0);  // "Nothing": value 0
    OkCloses();
    // A value of 0 means that the event has no code to store, so the 1001 from before remains.
    EXPECT_EQ(Record(1).ScanCode, 1001);
    EXPECT_EQ(Record(1).EnableAction, 1);
}

TEST_F(StoreTest, ARelativeProgramCountsFromTheCurrentDirectory) {
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    // The name typed below exists only in this folder, so the check made by OK passes only if it
    // looks from the current directory.
    ASSERT_TRUE(SetCurrentDirectoryW(tools_.c_str()));
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    SetText(IDC_ASSIGNMENT_CMDLINE, L"\"My Tool.exe\" /x");
    OkCloses();
    // The current directory belongs to the whole process, and a folder in use as such cannot be
    // removed. It is put back before the checks, so a failing one does not leave it changed.
    SetCurrentDirectoryW(previous);
    // Stored as typed, without the folder it was found in.
    EXPECT_STREQ(Record(1).Program, L"My Tool.exe");
    EXPECT_STREQ(Record(1).CmdLine, L"/x");
}

// A record's quoted program and arguments can make a command line longer than one stored text: an
// unchanged OK gives the record back whole, arguments of 259 characters included.
TEST_F(StoreTest, ALongCommandLineIsStoredWhole) {
    // "--a " has 4 characters, and 4 + 255 = 259 is the most a stored text holds.
    const std::wstring arguments = L"--a " + std::wstring(255, L'x');
    ASSERT_EQ(arguments.size(), 259u);
    SetRecord(1, 1, 0, tool_, arguments, L"Long", 1000, 0);
    Open(1);
    // Makes sure that the field really shows more than one stored text, or the test would prove
    // nothing about cutting.
    ASSERT_GT(Text(IDC_ASSIGNMENT_CMDLINE).size(), 259u);
    OkCloses();
    EXPECT_EQ(Record(1).Program, tool_);
    EXPECT_EQ(Record(1).CmdLine, arguments);
}

// OK with a command line that fails a check: the message, and the dialog stays with the record as it was.
TEST_F(StoreTest, EachRefusedCommandLineShowsItsMessageAndKeepsTheDialogOpen) {
    const std::wstring missing = TextFor(L"MSG_NO_PATHFILEEXISTS");
    const std::wstring cannot = TextFor(L"MSG_NO_PATHFILE_CANNOT_BE_SPECIFIED");
    const std::wstring prompt = TextFor(L"IDC_BTNXXDLG_EDIT_CMDLINE");
    // Each case gives the typed line, the message expected for it and the field afterwards. Only
    // the empty line changes, to the prompt; the others stay as typed so that the user can correct
    // them.
    const struct {
        const char* what;
        std::wstring commandLine;
        std::wstring message;
        std::wstring fieldAfter;
    } cases[] = {
        {"empty", L"", missing, prompt},
        {"the prompt itself", prompt, missing, prompt},
        {"a program that does not exist", L"\"C:\\No Such\\Program.exe\" -x", missing,
         L"\"C:\\No Such\\Program.exe\" -x"},
        {"a path with blanks, unquoted", tool_ + L" --one", missing, tool_ + L" --one"},
        {"a folder", Quoted(tools_) + L" -x", Quoted(tools_) + L" -x " + cannot, Quoted(tools_) + L" -x"},
        {"a relative name that is not in the current directory", L"My Tool.exe", missing, L"My Tool.exe"},
        // A device answers with the archive attribute, and its name after the colon is empty.
        {"an archive file with an empty name", L"NUL:", L"NUL: " + cannot, L"NUL:"},
        // The record cannot hold them whole; cut, they would be other arguments. The message says so.
        {"arguments of 260 characters", Quoted(tool_) + L" " + std::wstring(260, L'y'),
         TextFor(L"MSG_PARAMETERS_TOO_LONG"), Quoted(tool_) + L" " + std::wstring(260, L'y')},
        // Cut to a stored text it would name another file.
        {"a program of 300 characters", L"\"C:\\" + std::wstring(296, L'p') + L"\"", missing,
         L"\"C:\\" + std::wstring(296, L'p') + L"\""},
    };
    SetRecord(5, 1, 0, L"C:\\Before.exe", L"before", L"Before", 1000, 0);
    const ButtonConfig before = Record(5);
    // Opened once for all cases: a refused OK leaves the dialog open, and the next case types into
    // the same field.
    Open(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetText(IDC_ASSIGNMENT_CMDLINE, c.commandLine);
        // A new one for each case, so that its count starts at 0 and exactly one message belongs
        // to this line.
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDOK);
        ASSERT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, c.message);
        EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        EXPECT_TRUE(answer.hasOk);
        EXPECT_FALSE(answer.hasCancel);
        ASSERT_TRUE(IsOpen());
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), c.fieldAfter);
        // Checked after each case, so a partial write is reported with the command line that
        // caused it.
        EXPECT_EQ(memcmp(&Record(5), &before, sizeof before), 0) << "nothing written";
    }
}

TEST_F(AssignmentDialogTest, TheTabOrderFollowsTheControlsAndTheVisibleView) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    // Walks the z-order of the listed controls; every other child stays where it was.
    auto order = [this]() {
        std::vector<int> ids;
        // The z-order of the children is the order in which the Tab key visits them, and GW_CHILD
        // returns the topmost, so the walk starts with the first control.
        for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(child);
            // Reads the control's own style bit. IsWindowVisible would also ask whether the dialog
            // itself is shown.
            if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) {
                ids.push_back(id);
            }
        }
        return ids;
    };
    // The gesture row comes after the heading; its check box shows only for a held or double gesture.
    const std::vector<int> withList = {IDC_ASSIGNMENT_HEADING,
                                       IDC_GESTURE_LABEL,
                                       IDC_GESTURE_CHOICE,
                                       IDC_ASSIGNMENT_EXPLANATION_LABEL,
                                       IDC_ASSIGNMENT_EXPLANATION,
                                       IDC_ASSIGNMENT_RADIO_KBEVENT,
                                       IDC_ASSIGNMENT_RADIO_APP,
                                       IDC_ASSIGNMENT_KBEVENT_LIST,
                                       IDC_ENTRY_LIST,
                                       IDC_ASSIGNMENT_CHG_VIEWSTYLE,
                                       IDC_ASSIGNMENT_CMDLINE_LABEL,
                                       IDC_ASSIGNMENT_CMDLINE,
                                       IDC_ASSIGNMENT_ADVANCED,
                                       IDC_IFRUNNING_LABEL,
                                       IDC_IFRUNNING_CHOICE,
                                       IDOK,
                                       IDCANCEL};
    EXPECT_EQ(order(), withList);
    // Two clicks lead from style 0 over 1 to 2, the tree.
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    std::vector<int> withTree = withList;
    // Position 8 is that of the list in withList. The tree has to take exactly this place, between
    // the event list and the style button; a control added before it moves the index.
    withTree[8] = IDC_ENTRY_TREE;
    EXPECT_EQ(order(), withTree);
    const struct {
        int id;
        bool group;
    } groups[] = {{IDC_ASSIGNMENT_HEADING, true},  {IDC_GESTURE_LABEL, true}, {IDC_GESTURE_CHOICE, true},
                  {IDC_GESTURE_SET, true},         {IDC_ASSIGNMENT_EXPLANATION_LABEL, true},
                  {IDC_ASSIGNMENT_RADIO_KBEVENT, true}, {IDC_ASSIGNMENT_RADIO_APP, false},
                  {IDC_ASSIGNMENT_KBEVENT_LIST, true}, {IDC_ENTRY_TREE, true},
                  {IDC_ASSIGNMENT_CHG_VIEWSTYLE, true}, {IDC_ASSIGNMENT_CMDLINE_LABEL, true},
                  {IDC_ASSIGNMENT_CMDLINE, true},      {IDC_ASSIGNMENT_ADVANCED, true},
                  {IDC_IFRUNNING_LABEL, true},         {IDC_IFRUNNING_CHOICE, true},    {IDOK, true},
                  {IDCANCEL, false}};
    // A group runs from a control with WS_GROUP up to the next one that has it. The application
    // button has none, so it forms a group with the keyboard button before it, and arrow keys and
    // automatic unchecking work between these two; Cancel belongs to OK in the same way.
    for (const auto& g : groups) {
        EXPECT_EQ((GetWindowLongW(Item(g.id), GWL_STYLE) & WS_GROUP) != 0, g.group) << g.id;
    }
}

// What the command-line field's procedure is when the field itself is destroyed, after its dialog.
HWND g_watchedField = nullptr;
// Stays 0 until the hook has seen the field's WM_DESTROY, so the test can tell "not seen" from any
// real procedure.
LONG_PTR g_procedureAtFieldDestroy = 0;
// A WH_CALLWNDPROC hook runs before the window gets its message. Windows sends WM_DESTROY to the
// dialog first and to its children afterwards, so what is read here is the procedure the dialog
// left behind, at the last moment the field can be asked.
LRESULT CALLBACK WatchFieldDestroy(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == WM_DESTROY && message->hwnd == g_watchedField) {
        g_procedureAtFieldDestroy = GetWindowLongPtrW(message->hwnd, GWLP_WNDPROC);
    }
    // Passed on in every case, so that other hooks of the thread still get the message.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(AssignmentDialogTest, TheCommandLineFieldTakesDroppedFilesAndGetsItsProcedureBack) {
    Open(1);
    HWND field = Item(IDC_ASSIGNMENT_CMDLINE);
    EXPECT_TRUE(GetWindowLongW(field, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    ASSERT_TRUE(dialog_->GetState().CommandLineSubclassed);
    // The procedure while the dialog is open; the one seen at the end has to be another.
    const LONG_PTR subclassed = GetWindowLongPtrW(field, GWLP_WNDPROC);

    g_watchedField = field;
    g_procedureAtFieldDestroy = 0;
    // Limited to this thread, which owns the dialog, so the hook procedure needs no module handle.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, WatchFieldDestroy, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    Click(IDCANCEL);
    // Removed before the checks, so that a failing one does not leave the hook installed for later
    // tests.
    UnhookWindowsHookEx(hook);
    g_watchedField = nullptr;
    EXPECT_NE(g_procedureAtFieldDestroy, 0);
    EXPECT_NE(g_procedureAtFieldDestroy, subclassed) << "given back at WM_DESTROY";
    EXPECT_FALSE(dialog_->GetState().CommandLineSubclassed);
}

// The main dialog's push button runs the real assignment dialog modally over it; the user's choice there
// shows in the button's row.
class MainDialogRoad : public ChoiceTest {
protected:
    // Runs once the modal loop of the assignment dialog is going: a timer of that loop.
    static void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD) {
        // A timer repeats until it is killed, and the calls below send messages that could let it
        // fire again.
        KillTimer(nullptr, id);
        // A timer procedure gets no pointer of the caller's, so the running test is found through
        // this static.
        MainDialogRoad* self = s_self;
        HWND dialog = self->assignment_;
        wchar_t caption[256] = L"";
        GetWindowTextW(dialog, caption, 256);
        self->caption_ = caption;
        SendMessageW(GetDlgItem(dialog, IDC_ASSIGNMENT_RADIO_APP), BM_CLICK, 0, 0);
        LVITEMW state = {};
        state.stateMask = state.state = LVIS_SELECTED | LVIS_FOCUSED;
        // The catalogue position serves as the list index here. The state change notifies the
        // dialog, which takes over the program of that item.
        SendDlgItemMessageW(dialog, IDC_ENTRY_LIST, LVM_SETITEMSTATE, static_cast<WPARAM>(self->item_),
                            reinterpret_cast<LPARAM>(&state));
        // Ends the modal loop, which lets the click on the row's button in the test return.
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }
    static MainDialogRoad* s_self;
    HWND assignment_ = nullptr;
    int item_ = -1;
    std::wstring caption_;
};
MainDialogRoad* MainDialogRoad::s_self = nullptr;

TEST_F(MainDialogRoad, TheRowsButtonOpensTheAssignmentDialogAndTheRowShowsTheChoice) {
    settings::CMainDialog main(*program_);
    HWND mainWindow = main.Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
    ASSERT_NE(mainWindow, nullptr);
    // The main dialog scanned the Start Menu itself.
    item_ = CatalogueIndex(writer_);
    ASSERT_GE(item_, 0);
    // Set before the click below, because the timer procedure runs while that click is still being
    // handled.
    s_self = this;
    {
        settingstest::OwnedDialogWatcher watcher(mainWindow, [this](HWND dialog) {
            assignment_ = dialog;
            // The watcher only notes the window and starts a timer. The timer's message is
            // delivered by the dialog's own loop, so the clicks come when the dialog is complete
            // and running.
            SetTimer(nullptr, 0, 0, ActOnDialog);
        });
        // Returns only after the assignment dialog has ended, so everything the timer procedure
        // does happens inside this call.
        SendMessageW(GetDlgItem(mainWindow, IDC_BUTTON1), BM_CLICK, 0, 0);
        EXPECT_EQ(watcher.Seen(), 1);
    }
    EXPECT_FALSE(IsWindow(assignment_)) << "ended by its OK";
    EXPECT_EQ(caption_, TextFor(L"IDD_BTNXXDLG_TITLE1"));
    // The main dialog's own working record of button 1 took the choice.
    const ButtonConfig& record = main.GetWorking().Record(0);
    // The main dialog counts its records from 0, unlike the fixture's Record, which starts at 1.
    // The fixture's own records take no part in this test.
    EXPECT_EQ(record.Program, writer_);
    EXPECT_EQ(record.EnableAction, 0);
    wchar_t text[512] = L"";
    GetDlgItemTextW(mainWindow, IDC_ITEM1_EXPLANATION, text, 512);
    // The row was refreshed from the record: the explanation is the text of kIsStarted with the
    // display name in place of "%s".
    EXPECT_EQ(text, Explained(L"Writer"));
    GetDlgItemTextW(mainWindow, IDC_ITEM1_ACTION, text, 512);
    EXPECT_EQ(text, TextFor(L"STATIC_APP"));
    // The window goes while the main dialog object, a local of this test, still exists.
    DestroyWindow(mainWindow);
}

}  // namespace
