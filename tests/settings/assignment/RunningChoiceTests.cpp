// The assignment dialog's "If it is already running:" choice: each gesture's own, saved by OK and shown
// again; usable only for a program action; "Show it" for a program newly chosen in any way the dialog
// offers, while an existing button keeps what it has; any stored number but the two choices shows "Start
// it again"; and a program's own button keeps its choices in the program's key.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "AssignmentDialogFixture.h"
#include "ButtonRules.h"
#include "MainDialog.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

using settingstest::ChoiceTest;
using settingstest::MessageBoxAnswer;
using settingstest::OwnedDialogWatcher;
using settingstest::ReadAllValues;
using settingstest::SendDroppedFiles;
using settingstest::TextFor;

constexpr int kStartAgain = StoredNumber(WhenRunning::StartAgain);
constexpr int kShow = StoredNumber(WhenRunning::Show);
constexpr int kShowOrMinimise = StoredNumber(WhenRunning::ShowOrMinimise);

void CopyText(wchar_t (&field)[kTextChars], const std::wstring& text) { lstrcpynW(field, text.c_str(), kTextChars); }

// The choice of `dialog` as a user reads and sets it.
int RunningShown(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, IDC_IFRUNNING_CHOICE, CB_GETCURSEL, 0, 0));
}
void ChooseRunning(HWND dialog, int entry) {
    HWND choice = GetDlgItem(dialog, IDC_IFRUNNING_CHOICE);
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_IFRUNNING_CHOICE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(choice));
}
void ChooseGestureIn(HWND dialog, Gesture gesture) {
    HWND choice = GetDlgItem(dialog, IDC_GESTURE_CHOICE);
    SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(gesture), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_GESTURE_CHOICE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(choice));
}
// Types `text` into the command-line field: its text, then the change it reports.
void TypeCommandLine(HWND dialog, const std::wstring& text) {
    HWND field = GetDlgItem(dialog, IDC_ASSIGNMENT_CMDLINE);
    SetWindowTextW(field, text.c_str());
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_ASSIGNMENT_CMDLINE, EN_CHANGE), reinterpret_cast<LPARAM>(field));
}

class RunningChoiceTest : public ChoiceTest {
protected:
    RunningChoiceTest() {
        const std::wstring tools = folder_.MakeDir(L"Tools");
        tool_ = tools + L"\\Snip.exe";
        testsupport::WriteUtf16File(tool_, L"");
    }
    // Button 1 starts `program` with `ifRunning`, shown in view style `style`.
    void OpenOnProgram(const std::wstring& program, int ifRunning, int style = 0) {
        // No working folder: the advanced dialog's OK takes an empty one without a message.
        SetRecord(1, 1, 0, program, L"", L"Before", 1000, style, L"");
        Record(1).IfRunning = ifRunning;
        Open(1);
    }
    int Shown() const { return RunningShown(window_); }
    void Choose(int entry) const { ChooseRunning(window_, entry); }
    void ChooseGesture(Gesture gesture) const { ChooseGestureIn(window_, gesture); }
    void Type(const std::wstring& text) const { TypeCommandLine(window_, text); }
    void Drop(const std::wstring& file) const { SendDroppedFiles(Item(IDC_ASSIGNMENT_CMDLINE), {file}); }
    // The advanced dialog opened by its button, its command line replaced by `typed`, ended by OK.
    void SetInAdvancedDialog(const std::wstring& typed) {
        OwnedDialogWatcher watcher(window_, [&](HWND advanced) {
            SetDlgItemTextW(advanced, IDC_ADVANCED_CMDLINE, typed.c_str());
            PostMessageW(GetDlgItem(advanced, IDOK), BM_CLICK, 0, 0);
        });
        Click(IDC_ASSIGNMENT_ADVANCED);
        EXPECT_EQ(watcher.Seen(), 1);
    }
    // Ends the dialog with OK; no message may show.
    void Ok() {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDOK);
        EXPECT_EQ(answer.shown, 0) << testing::PrintToString(answer.text);
        EXPECT_FALSE(IsOpen());
    }

    std::wstring tool_;
};

// The entries are the language file's texts in the order of the stored numbers.
TEST_F(RunningChoiceTest, TheLabelAndTheEntriesComeFromTheLanguageFileInTheStoredOrder) {
    OpenOnProgram(calc_, kStartAgain);
    EXPECT_EQ(Text(IDC_IFRUNNING_LABEL), TextFor(L"IDS_IFRUNNING_LABEL"));
    const wchar_t* const keys[] = {L"IDS_IFRUNNING_START_AGAIN", L"IDS_IFRUNNING_SHOW", L"IDS_IFRUNNING_SHOW_OR_MINIMISE"};
    ASSERT_EQ(SendMessageW(Item(IDC_IFRUNNING_CHOICE), CB_GETCOUNT, 0, 0), 3);
    for (int entry = 0; entry < 3; ++entry) {
        wchar_t text[256] = L"";
        SendMessageW(Item(IDC_IFRUNNING_CHOICE), CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
        EXPECT_EQ(text, TextFor(keys[entry])) << entry;
    }
    // Beside its label, below the command line and above OK.
    EXPECT_EQ(GetWindow(Item(IDC_IFRUNNING_CHOICE), GW_HWNDPREV), Item(IDC_IFRUNNING_LABEL));
    RECT advanced = {}, choice = {}, ok = {};
    GetWindowRect(Item(IDC_ASSIGNMENT_ADVANCED), &advanced);
    GetWindowRect(Item(IDC_IFRUNNING_CHOICE), &choice);
    GetWindowRect(Item(IDOK), &ok);
    EXPECT_GE(choice.top, advanced.bottom);
    EXPECT_LE(choice.top + (advanced.bottom - advanced.top), ok.top);
}

// Each gesture shows its own choice; what is chosen for one stays with it while the others are edited;
// OK gives all three back, and the next opening shows them.
TEST_F(RunningChoiceTest, EachGestureKeepsItsOwnChoiceAndOkGivesAllThreeBack) {
    const struct {
        Gesture gesture;
        std::wstring program;
        int stored;
        int chosen;
    } gestures[] = {
        {Gesture::Press, calc_, kShowOrMinimise, kShow},
        {Gesture::Long, writer_, kShow, kStartAgain},
        {Gesture::Double, chess_, kStartAgain, kShowOrMinimise},
    };
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    for (const auto& g : gestures) {
        GestureConfig& config = GestureOf(Record(1), g.gesture);
        config.EnableButton = 1;
        config.EnableAction = StoredNumber(ActionKind::StartProgram);
        CopyText(config.Program, g.program);
        config.IfRunning = g.stored;
    }
    Open(1);
    for (const auto& g : gestures) {
        SCOPED_TRACE(static_cast<int>(g.gesture));
        ChooseGesture(g.gesture);
        EXPECT_EQ(Shown(), g.stored);
        EXPECT_TRUE(Enabled(IDC_IFRUNNING_CHOICE));
        Choose(g.chosen);
    }
    // Back through all three: each shows what was chosen for it.
    for (const auto& g : gestures) {
        SCOPED_TRACE(static_cast<int>(g.gesture));
        ChooseGesture(g.gesture);
        EXPECT_EQ(Shown(), g.chosen);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(g.program)) << "the program stays the gesture's own";
    }
    Ok();
    for (const auto& g : gestures) {
        SCOPED_TRACE(static_cast<int>(g.gesture));
        EXPECT_EQ(GestureOf(Record(1), g.gesture).IfRunning, g.chosen);
        EXPECT_EQ(GestureOf(Record(1), g.gesture).Program, g.program);
    }
    Open(1);
    for (const auto& g : gestures) {
        SCOPED_TRACE(static_cast<int>(g.gesture));
        ChooseGesture(g.gesture);
        EXPECT_EQ(Shown(), g.chosen);
    }
    Close();
}

// Any number but the two choices shows "Start it again", which OK then stores; as the store reads the key,
// a number keeps its low 16 bits.
TEST_F(RunningChoiceTest, AStoredNumberOutsideTheChoicesShowsStartItAgain) {
    const int numbers[] = {3, -1, kUnsetNumber, 65535, 0x7fffffff};
    for (int number : numbers) {
        SCOPED_TRACE(number);
        OpenOnProgram(calc_, number);
        EXPECT_EQ(Shown(), kStartAgain);
        Ok();
        EXPECT_EQ(Record(1).IfRunning, kStartAgain);
    }
    // From the settings key: 3 is no choice; 0x10002 is 2, as the agent reads it.
    const struct {
        DWORD stored;
        int shown;
    } stored[] = {{3, kStartAgain}, {0x10002, kShowOrMinimise}, {1, kShow}};
    for (const auto& s : stored) {
        SCOPED_TRACE(s.stored);
        key_.SetDword(L"Btn1EnableButton", 1);
        key_.SetDword(L"Btn1EnableAction", 0);
        key_.SetString(L"Btn1Program", calc_.c_str());
        key_.SetDword(L"Btn1IfRunning", s.stored);
        program_->GetStore().LoadButtonConfigs(records_);
        Open(1);
        EXPECT_EQ(Shown(), s.shown);
        Close();
    }
}

// Usable only while "start a program" is chosen: greyed for a keyboard event (its value kept, and given
// back unchanged by OK, as the program is) and for a held gesture that is not set; switching the action to
// a keyboard event and back keeps what was chosen.
TEST_F(RunningChoiceTest, TheChoiceIsUsableOnlyForAProgramActionAndKeptAcrossTheModes) {
    SetRecord(1, 1, 1, calc_, L"", L"Makes it brighter", 1000, 0);
    Record(1).IfRunning = kShowOrMinimise;
    Open(1);
    ASSERT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_KBEVENT));
    EXPECT_FALSE(Enabled(IDC_IFRUNNING_CHOICE));
    EXPECT_FALSE(Enabled(IDC_IFRUNNING_LABEL));
    EXPECT_EQ(Shown(), kShowOrMinimise);
    Click(IDC_ASSIGNMENT_RADIO_APP);
    EXPECT_TRUE(Enabled(IDC_IFRUNNING_CHOICE));
    EXPECT_TRUE(Enabled(IDC_IFRUNNING_LABEL));
    Choose(kShow);
    Click(IDC_ASSIGNMENT_RADIO_KBEVENT);
    EXPECT_FALSE(Enabled(IDC_IFRUNNING_CHOICE));
    EXPECT_EQ(Shown(), kShow);
    Click(IDC_ASSIGNMENT_RADIO_APP);
    EXPECT_TRUE(Enabled(IDC_IFRUNNING_CHOICE));
    EXPECT_EQ(Shown(), kShow) << "the way back lost the choice";

    // A held gesture that is not set: greyed with the rest of its action, usable once ticked.
    Click(IDC_ASSIGNMENT_RADIO_KBEVENT);
    ChooseGesture(Gesture::Long);
    ASSERT_FALSE(Checked(IDC_GESTURE_SET));
    EXPECT_FALSE(Enabled(IDC_IFRUNNING_CHOICE));
    Click(IDC_GESTURE_SET);
    ASSERT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_APP)) << "a blank gesture is a program action";
    EXPECT_TRUE(Enabled(IDC_IFRUNNING_CHOICE));
    Click(IDC_GESTURE_SET);
    EXPECT_FALSE(Enabled(IDC_IFRUNNING_CHOICE));
    ChooseGesture(Gesture::Press);
    Ok();
    EXPECT_EQ(Record(1).EnableAction, StoredNumber(ActionKind::KeyboardEvent));
    EXPECT_EQ(Record(1).IfRunning, kShowOrMinimise) << "a keyboard event leaves the number as it was";
    EXPECT_TRUE(IsBlankGesture(Record(1).Long));
}

// A program newly chosen, in each way the dialog offers, sets "Show it", whatever the button had; OK
// stores it with the program.
TEST_F(RunningChoiceTest, AProgramNewlyChosenInAnyWayShowsIt) {
    const struct {
        const char* what;
        int style;
        std::function<void()> choose;
        std::function<std::wstring()> chosen;
    } ways[] = {
        {"the icon list", 0, [this] { SelectItem(CatalogueIndex(writer_)); },
         [this] { return writer_; }},
        {"the report list", 1, [this] { SelectItem(CatalogueIndex(chess_)); },
         [this] { return chess_; }},
        {"the tree", 2, [this] { SelectTreeItem(TreeItem(writer_)); },
         [this] { return writer_; }},
        {"a drop of a file the catalogue does not know", 0, [this] { Drop(tool_); },
         [this] { return tool_; }},
        {"a drop of a catalogue entry", 2, [this] { Drop(chess_); },
         [this] { return chess_; }},
        {"a typed path", 0, [this] { Type(Quoted(tool_) + L" --area"); },
         [this] { return tool_; }},
        {"the advanced dialog's command line", 0, [this] { SetInAdvancedDialog(Quoted(tool_)); },
         [this] { return tool_; }},
    };
    for (const auto& way : ways) {
        for (int stored : {kStartAgain, kShowOrMinimise}) {
            SCOPED_TRACE(testing::Message() << way.what << ", stored " << stored);
            OpenOnProgram(calc_, stored, way.style);
            ASSERT_EQ(Shown(), stored);
            way.choose();
            EXPECT_EQ(Shown(), kShow);
            Ok();
            EXPECT_EQ(Record(1).Program, way.chosen());
            EXPECT_EQ(Record(1).IfRunning, kShow);
        }
    }
    // A keyboard event's button given a program.
    SetRecord(1, 1, 1, L"", L"", L"Makes it brighter", 1000, 0);
    Record(1).IfRunning = kShowOrMinimise;
    Open(1);
    Click(IDC_ASSIGNMENT_RADIO_APP);
    EXPECT_EQ(Shown(), kShowOrMinimise);
    SelectItem(CatalogueIndex(writer_));
    EXPECT_EQ(Shown(), kShow);
    Ok();
    EXPECT_EQ(Record(1).IfRunning, kShow);
}

// An existing button keeps its choice: at the opening, through the view styles, for its own program chosen
// again in any way, for new arguments; the user's choice after "Show it" stays while only the arguments
// change; and the button's own program chosen again brings back what it had.
TEST_F(RunningChoiceTest, AnExistingButtonKeepsItsChoiceAndTheUsersChoiceStays) {
    const struct {
        const char* what;
        std::function<void()> act;
    } sameProgram[] = {
        {"nothing done", [] {}},
        {"the views' styles cycled", [this] {
             for (int i = 0; i < 3; ++i) Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
         }},
        {"its list item chosen again", [this] {
             SelectItem(CatalogueIndex(writer_));
             SelectItem(CatalogueIndex(calc_));
         }},
        {"its file dropped", [this] { Drop(calc_); }},
        {"arguments typed", [this] { Type(Quoted(calc_) + L" /x"); }},
        {"its path typed afresh, letter by letter", [this] {
             const std::wstring typed = Quoted(calc_);
             for (size_t length = 0; length <= typed.size(); ++length) Type(typed.substr(0, length));
         }},
        {"its path in the advanced dialog", [this] { SetInAdvancedDialog(Quoted(calc_) + L" -y"); }},
    };
    for (const auto& c : sameProgram) {
        for (int stored : {kStartAgain, kShowOrMinimise}) {
            SCOPED_TRACE(testing::Message() << c.what << ", stored " << stored);
            OpenOnProgram(calc_, stored);
            c.act();
            EXPECT_EQ(Shown(), stored);
            Ok();
            EXPECT_EQ(Record(1).Program, calc_);
            EXPECT_EQ(Record(1).IfRunning, stored);
        }
    }

    // A program of no entry but named like one, opened in the tree: the list selects that entry as the
    // styles cycle on to it, and the fields are put back; the program stays the button's own.
    const std::wstring namedLikeWriter = folder_.MakeDir(L"Elsewhere") + L"\\Writer.exe";
    testsupport::WriteUtf16File(namedLikeWriter, L"");
    OpenOnProgram(namedLikeWriter, kShowOrMinimise, 2);
    for (int i = 0; i < 3; ++i) {
        Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(namedLikeWriter));
        EXPECT_EQ(Shown(), kShowOrMinimise) << "style " << i;
    }
    Ok();
    EXPECT_EQ(Record(1).IfRunning, kShowOrMinimise);

    // A new program shows it; the user chooses otherwise, and new arguments keep that.
    OpenOnProgram(calc_, kShowOrMinimise);
    Choose(kStartAgain);
    SelectItem(CatalogueIndex(writer_));
    EXPECT_EQ(Shown(), kShow);
    Choose(kShowOrMinimise);
    Type(Quoted(writer_) + L" --new");
    EXPECT_EQ(Shown(), kShowOrMinimise);
    // Its own program again: what the user had chosen for it.
    SelectItem(CatalogueIndex(calc_));
    EXPECT_EQ(Shown(), kStartAgain);
    // And another new one: "Show it" again.
    Drop(tool_);
    EXPECT_EQ(Shown(), kShow);
    Ok();
    EXPECT_EQ(Record(1).IfRunning, kShow);
}

// A gesture's newly chosen program sets that gesture's choice only; a gesture left and shown again keeps
// the program and the choice it was given.
TEST_F(RunningChoiceTest, ANewProgramSetsOnlyItsOwnGesturesChoice) {
    OpenOnProgram(calc_, kShowOrMinimise);
    ChooseGesture(Gesture::Long);
    Click(IDC_GESTURE_SET);
    EXPECT_EQ(Shown(), kStartAgain);
    SelectItem(CatalogueIndex(writer_));
    EXPECT_EQ(Shown(), kShow);
    ChooseGesture(Gesture::Press);
    EXPECT_EQ(Shown(), kShowOrMinimise);
    ChooseGesture(Gesture::Long);
    EXPECT_EQ(Shown(), kShow);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(writer_));
    Ok();
    EXPECT_EQ(Record(1).IfRunning, kShowOrMinimise);
    EXPECT_EQ(Record(1).Long.IfRunning, kShow);
    EXPECT_EQ(Record(1).Long.Program, writer_);
    EXPECT_EQ(Record(1).Double.IfRunning, kStartAgain);
}

// A program's own button, through the main dialog and the real assignment dialog: every gesture's choice
// goes into the program's key ("Btn1IfRunning", "Btn1LongIfRunning", "Btn1DoubleIfRunning") and the next
// opening shows it again; the general setting keeps none of them.
class ProgramRunningChoice : public RunningChoiceTest {
protected:
    // Runs `act` on the assignment dialog once its modal loop is going (a timer of that loop).
    static void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        s_self->act_(s_self->assignment_);
    }
    // The main dialog showing Slides.exe's buttons, with button 1 its own; `act` works button 1's dialog.
    void WithProgramsButton(bool makeOwn, const std::function<void(HWND)>& act, int mainEnding) {
        settings::CSettingsProgram program(GetModuleHandleW(nullptr), *texts_, settingsPath_.c_str(), key_.SubKey().c_str(),
                                           programsKey_.c_str());
        settings::AgentFiles agentFiles;
        lstrcpynW(agentFiles.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
        settings::CMainDialog main(program, &agentFiles);
        HWND mainWindow = main.Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(mainWindow, nullptr);
        if (makeOwn) {
            ASSERT_TRUE(main.GetWorking().Programs().Add(L"slides.exe"));
        }
        ASSERT_TRUE(main.ShowProgram(L"slides.exe"));
        if (makeOwn) {
            SendMessageW(GetDlgItem(mainWindow, IDC_OWN1), BM_CLICK, 0, 0);
        }
        ASSERT_TRUE(main.GetWorking().Programs().IsOwn(L"slides.exe", 1));
        s_self = this;
        act_ = act;
        {
            OwnedDialogWatcher watcher(mainWindow, [this](HWND dialog) {
                assignment_ = dialog;
                SetTimer(nullptr, 0, 0, ActOnDialog);
            });
            SendMessageW(GetDlgItem(mainWindow, IDC_BUTTON1), BM_CLICK, 0, 0);
            EXPECT_EQ(watcher.Seen(), 1);
        }
        EXPECT_FALSE(IsWindow(assignment_)) << "the assignment dialog did not end";
        SendMessageW(GetDlgItem(mainWindow, mainEnding), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindow(mainWindow));
    }

    static ProgramRunningChoice* s_self;
    std::wstring programsKey_ = key_.SubKey() + L"\\Programs";
    std::function<void(HWND)> act_;
    HWND assignment_ = nullptr;
};
ProgramRunningChoice* ProgramRunningChoice::s_self = nullptr;

TEST_F(ProgramRunningChoice, EachGesturesChoiceGoesIntoTheProgramsKeyAndComesBack) {
    const struct {
        Gesture gesture;
        const wchar_t* value;
        std::wstring program;
        int chosen;  // after the new program's "Show it"
    } gestures[] = {
        {Gesture::Press, L"Btn1IfRunning", calc_, kShowOrMinimise},
        {Gesture::Long, L"Btn1LongIfRunning", writer_, kShow},
        {Gesture::Double, L"Btn1DoubleIfRunning", chess_, kStartAgain},
    };
    std::vector<int> newlyShown;
    WithProgramsButton(
        true,
        [&](HWND dialog) {
            for (const auto& g : gestures) {
                ChooseGestureIn(dialog, g.gesture);
                if (g.gesture != Gesture::Press) {
                    SendDlgItemMessageW(dialog, IDC_GESTURE_SET, BM_CLICK, 0, 0);
                }
                SendDlgItemMessageW(dialog, IDC_ASSIGNMENT_RADIO_APP, BM_CLICK, 0, 0);
                TypeCommandLine(dialog, Quoted(g.program));
                newlyShown.push_back(RunningShown(dialog));
                ChooseRunning(dialog, g.chosen);
            }
            SendDlgItemMessageW(dialog, IDOK, BM_CLICK, 0, 0);
        },
        IDOK);
    EXPECT_EQ(newlyShown, (std::vector<int>{kShow, kShow, kShow}));
    const auto own = ReadAllValues(programsKey_ + L"\\slides.exe");
    const auto general = ReadAllValues(key_.SubKey());
    for (const auto& g : gestures) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(g.value)));
        ASSERT_EQ(own.count(g.value), 1u);
        EXPECT_EQ(own.at(g.value).AsDword(), static_cast<DWORD>(g.chosen));
        // The general setting had nothing: it still starts its program again, whatever number it holds.
        const int generalNumber = general.count(g.value) ? static_cast<int>(general.at(g.value).AsDword()) : 0;
        EXPECT_EQ(WhenRunningOf(generalNumber), WhenRunning::StartAgain) << "the general setting took it";
    }

    // Opened again from the key: each gesture shows its choice.
    std::vector<int> shown;
    WithProgramsButton(
        false,
        [&](HWND dialog) {
            for (const auto& g : gestures) {
                ChooseGestureIn(dialog, g.gesture);
                shown.push_back(RunningShown(dialog));
            }
            SendDlgItemMessageW(dialog, IDCANCEL, BM_CLICK, 0, 0);
        },
        IDCANCEL);
    EXPECT_EQ(shown, (std::vector<int>{kShowOrMinimise, kShow, kStartAgain}));
}

}  // namespace
