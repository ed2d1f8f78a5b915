// The assignment dialog's gestures: the "When:" choice shows one gesture at a time, each keeps what was
// entered for it, the box of a held or double gesture sets it or greys its action with the values kept,
// and OK gives back all three while Cancel gives back none.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "AssignmentDialogFixture.h"
#include "ButtonRules.h"
#include "SettingsTestSupport.h"
#include "resource.h"

namespace {

using settingstest::AssignmentDialogTest;
using settingstest::MessageBoxAnswer;
using settingstest::TextFor;

void CopyText(wchar_t (&field)[kTextChars], const std::wstring& text) { lstrcpynW(field, text.c_str(), kTextChars); }

class GestureDialogTest : public AssignmentDialogTest {
protected:
    GestureDialogTest() {
        const std::wstring tools = folder_.MakeDir(L"Tools");
        tool_ = tools + L"\\Snip.exe";
        other_ = tools + L"\\Notes.exe";
        testsupport::WriteUtf16File(tool_, L"");
        testsupport::WriteUtf16File(other_, L"");
    }
    // Chooses a gesture in the "When:" row as a user does: the selection, then its notification.
    void Choose(Gesture gesture) {
        HWND choice = Item(IDC_GESTURE_CHOICE);
        SendMessageW(choice, CB_SETCURSEL, static_cast<WPARAM>(gesture), 0);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_GESTURE_CHOICE, CBN_SELCHANGE), reinterpret_cast<LPARAM>(choice));
    }
    int ChoiceShown() const { return static_cast<int>(SendMessageW(Item(IDC_GESTURE_CHOICE), CB_GETCURSEL, 0, 0)); }
    int EventShown() const { return static_cast<int>(SendMessageW(Item(IDC_ASSIGNMENT_KBEVENT_LIST), CB_GETCURSEL, 0, 0)); }
    void SelectEvent(int entry) {
        HWND list = Item(IDC_ASSIGNMENT_KBEVENT_LIST);
        SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_ASSIGNMENT_KBEVENT_LIST, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    }
    // Ends the dialog with OK or Cancel; no message may show.
    void End(int button) {
        MessageBoxAnswer answer(window_, IDOK);
        Click(button);
        EXPECT_EQ(answer.shown, 0) << testing::PrintToString(answer.text);
        EXPECT_FALSE(IsOpen());
    }
    // Button 1: the press sends "Brighter", held down starts the snipping tool, pressed twice holds nothing.
    void SetThreeGestures() {
        SetRecord(1, 1, 1, L"", L"", L"Makes it brighter", 1000, 0);
        GestureConfig& held = Record(1).Long;
        held.EnableButton = 1;
        held.EnableAction = 0;
        CopyText(held.Program, tool_);
        CopyText(held.CmdLine, L"--area");
        CopyText(held.Explanation, L"Screen snip");
        CopyText(held.CurrentDir, L"C:\\Held");
        Record(1).Double = GestureConfig{};
    }

    std::wstring tool_;
    std::wstring other_;
};

// The choice opens on the press, which shows as always; each gesture shows its own values, the held and
// double ones with their box; what was entered for a gesture is still there after the others were
// edited; OK gives back all three, Cancel none of them.
TEST_F(GestureDialogTest, TheChoiceSwitchesGesturesKeepsEachOnesEntriesAndOkKeepsAllThreeCancelNone) {
    const struct {
        const char* what;
        int ending;
    } endings[] = {{"OK", IDOK}, {"Cancel", IDCANCEL}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.what);
        SetThreeGestures();
        const ButtonConfig before = Record(1);
        Open(1);
        EXPECT_EQ(dialog_->GetGesture(), Gesture::Press);
        EXPECT_EQ(ChoiceShown(), 0);
        EXPECT_EQ(TextFor(L"IDS_GESTURE_PRESS"), [&] {
            wchar_t text[256] = L"";
            SendMessageW(Item(IDC_GESTURE_CHOICE), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text));
            return std::wstring(text);
        }());
        EXPECT_FALSE(Visible(IDC_GESTURE_SET)) << "the press is set by the main dialog's box";
        EXPECT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_KBEVENT));
        EXPECT_EQ(EventShown(), 0);

        // Held down: its program, its box ticked.
        Choose(Gesture::Long);
        EXPECT_EQ(dialog_->GetGesture(), Gesture::Long);
        EXPECT_TRUE(Visible(IDC_GESTURE_SET));
        EXPECT_TRUE(Checked(IDC_GESTURE_SET));
        EXPECT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_APP));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(tool_) + L" --area");
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Screen snip");
        EXPECT_TRUE(Enabled(IDC_ASSIGNMENT_CMDLINE));
        SetText(IDC_ASSIGNMENT_EXPLANATION, L"Snip an area");

        // Pressed twice: nothing yet, greyed until its box is ticked; then a keyboard event.
        Choose(Gesture::Double);
        EXPECT_EQ(dialog_->GetGesture(), Gesture::Double);
        EXPECT_FALSE(Checked(IDC_GESTURE_SET));
        EXPECT_FALSE(Enabled(IDC_ASSIGNMENT_EXPLANATION));
        EXPECT_FALSE(Enabled(IDC_ASSIGNMENT_RADIO_KBEVENT));
        EXPECT_FALSE(Enabled(IDC_ASSIGNMENT_CMDLINE));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"");
        Click(IDC_GESTURE_SET);
        EXPECT_TRUE(Enabled(IDC_ASSIGNMENT_RADIO_KBEVENT));
        Click(IDC_ASSIGNMENT_RADIO_KBEVENT);
        SelectEvent(2);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Scrolls up");

        // The press again: as it was; another event for it.
        Choose(Gesture::Press);
        EXPECT_FALSE(Visible(IDC_GESTURE_SET));
        EXPECT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_KBEVENT));
        EXPECT_EQ(EventShown(), 0);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Makes it brighter");
        EXPECT_TRUE(Enabled(IDC_ASSIGNMENT_EXPLANATION));
        SelectEvent(4);

        // Each of the others shows what was entered for it.
        Choose(Gesture::Long);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Snip an area");
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(tool_) + L" --area");
        Choose(Gesture::Double);
        EXPECT_TRUE(Checked(IDC_GESTURE_SET));
        EXPECT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_KBEVENT));
        EXPECT_EQ(EventShown(), 2);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Scrolls up");
        // Nothing reaches the caller's record before the dialog ends.
        EXPECT_EQ(memcmp(&Record(1), &before, sizeof before), 0);

        End(ending.ending);
        const ButtonConfig& record = Record(1);
        if (ending.ending == IDCANCEL) {
            EXPECT_EQ(memcmp(&record, &before, sizeof before), 0) << "Cancel gave something back";
            continue;
        }
        EXPECT_EQ(record.EnableButton, 1);
        EXPECT_EQ(record.EnableAction, 1);
        EXPECT_EQ(record.ScanCode, 36);
        EXPECT_STREQ(record.Explanation, L"Jumps home");
        EXPECT_EQ(record.Long.EnableButton, 1);
        EXPECT_EQ(record.Long.EnableAction, 0);
        EXPECT_EQ(record.Long.Program, tool_);
        EXPECT_STREQ(record.Long.CmdLine, L"--area");
        EXPECT_STREQ(record.Long.Explanation, L"Snip an area");
        EXPECT_STREQ(record.Long.CurrentDir, L"C:\\Held");
        EXPECT_EQ(record.Double.EnableButton, 1);
        EXPECT_EQ(record.Double.EnableAction, 1);
        EXPECT_EQ(record.Double.ScanCode, 33);
        EXPECT_STREQ(record.Double.Explanation, L"Scrolls up");
        EXPECT_STREQ(record.Double.Program, L"");
    }
}

// A gesture's box off: its action greyed with its values kept, ticking brings them back; OK stores it as
// not set with its values. A gesture that held nothing and is left unset comes back blank, whatever was
// typed for it meanwhile.
TEST_F(GestureDialogTest, AnUnsetGestureKeepsItsValuesGreyedAndOneThatHeldNothingStaysBlank) {
    SetThreeGestures();
    Open(1);
    Choose(Gesture::Long);
    Click(IDC_GESTURE_SET);
    EXPECT_FALSE(Checked(IDC_GESTURE_SET));
    for (int id : {IDC_ASSIGNMENT_EXPLANATION, IDC_ASSIGNMENT_RADIO_APP, IDC_ASSIGNMENT_CMDLINE, IDC_ENTRY_LIST,
                   IDC_ASSIGNMENT_ADVANCED, IDC_ASSIGNMENT_CHG_VIEWSTYLE}) {
        EXPECT_FALSE(Enabled(id)) << id;
    }
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(tool_) + L" --area");
    Click(IDC_GESTURE_SET);
    EXPECT_TRUE(Enabled(IDC_ASSIGNMENT_CMDLINE));
    EXPECT_FALSE(Enabled(IDC_ASSIGNMENT_KBEVENT_LIST)) << "the application mode's controls only";
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Screen snip");
    Click(IDC_GESTURE_SET);

    // Pressed twice: ticked, given a program, unticked again; seen again, the program is still there.
    Choose(Gesture::Double);
    Click(IDC_GESTURE_SET);
    SetText(IDC_ASSIGNMENT_CMDLINE, Quoted(other_));
    Click(IDC_GESTURE_SET);
    Choose(Gesture::Press);
    Choose(Gesture::Double);
    EXPECT_FALSE(Checked(IDC_GESTURE_SET));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(other_));
    End(IDOK);

    const ButtonConfig& record = Record(1);
    EXPECT_EQ(record.Long.EnableButton, 0) << "unset";
    EXPECT_EQ(record.Long.Program, tool_) << "its values kept";
    EXPECT_STREQ(record.Long.Explanation, L"Screen snip");
    EXPECT_STREQ(record.Long.CurrentDir, L"C:\\Held");
    EXPECT_TRUE(IsBlankGesture(record.Double)) << "a gesture never set stays without values";
}

// Leaving a set gesture checks it as OK does: a refused choice says so, and the choice stays on it with
// nothing written. The same for OK while a held gesture is shown.
TEST_F(GestureDialogTest, ASetGestureWhoseChoiceIsRefusedKeepsTheChoiceOnIt) {
    const struct {
        const char* what;
        int action;  // the click that tries to leave the gesture: 0 another gesture, else OK
    } leavings[] = {{"another gesture", 0}, {"OK", IDOK}};
    for (const auto& leaving : leavings) {
        SCOPED_TRACE(leaving.what);
        SetThreeGestures();
        const ButtonConfig before = Record(1);
        Open(1);
        Choose(Gesture::Long);
        SetText(IDC_ASSIGNMENT_CMDLINE, L"\"C:\\No Such\\Program.exe\"");
        {
            MessageBoxAnswer answer(window_, IDOK);
            if (leaving.action == 0) {
                Choose(Gesture::Double);
            } else {
                Click(IDOK);
            }
            EXPECT_EQ(answer.shown, 1);
            EXPECT_EQ(answer.text, TextFor(L"MSG_NO_PATHFILEEXISTS"));
        }
        ASSERT_TRUE(IsOpen());
        EXPECT_EQ(dialog_->GetGesture(), Gesture::Long);
        EXPECT_EQ(ChoiceShown(), static_cast<int>(Gesture::Long));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), L"\"C:\\No Such\\Program.exe\"");
        // Unticked, it can be left: nothing is checked for a gesture that is not set.
        Click(IDC_GESTURE_SET);
        Choose(Gesture::Double);
        EXPECT_EQ(dialog_->GetGesture(), Gesture::Double);
        End(IDOK);
        EXPECT_EQ(Record(1).Long.EnableButton, 0);
        EXPECT_EQ(Record(1).Long.Program, tool_) << "the refused program was not kept";
        EXPECT_EQ(memcmp(&Record(1).Double, &before.Double, sizeof before.Double), 0);
    }
}

// The view style is the button's, one for every gesture: a style chosen while a held gesture shows is
// stored, and the other gestures show in it.
TEST_F(GestureDialogTest, TheViewStyleIsOneForEveryGesture) {
    SetThreeGestures();
    Open(1);
    Choose(Gesture::Long);
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    ASSERT_EQ(dialog_->GetState().CurrentViewStyle, ViewStyle::Tree);
    Choose(Gesture::Press);
    EXPECT_TRUE(Visible(IDC_ENTRY_TREE));
    EXPECT_FALSE(Visible(IDC_ENTRY_LIST));
    End(IDOK);
    EXPECT_EQ(Record(1).ViewStyle, StoredNumber(ViewStyle::Tree));
}

}  // namespace
