// The main dialog's rows and the held and double gestures: each row names the other gestures set for its
// button on its second line, the assignment gives back all three gestures (also for a program's own
// button), a working folder chosen for a gesture is marked for it, and OK saves what the next opening
// shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ButtonRows.h"
#include "MainDialog.h"
#include "MainDialogFixture.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settings::kButtonRows;
using settingstest::ReadAllValues;
using settingstest::TextFor;

void CopyText(wchar_t (&field)[kTextChars], const std::wstring& text) { lstrcpynW(field, text.c_str(), kTextChars); }

GestureConfig ProgramGesture(int enable, const std::wstring& program, const std::wstring& explanation) {
    GestureConfig gesture = {};
    gesture.EnableButton = enable;
    gesture.EnableAction = StoredNumber(ActionKind::StartProgram);
    CopyText(gesture.Program, program);
    CopyText(gesture.Explanation, explanation);
    return gesture;
}
GestureConfig KeyboardGesture(int enable, const std::wstring& keys, const std::wstring& explanation, int scanCode) {
    GestureConfig gesture = {};
    gesture.EnableButton = enable;
    gesture.EnableAction = StoredNumber(ActionKind::KeyboardEvent);
    CopyText(gesture.Keys, keys);
    CopyText(gesture.Explanation, explanation);
    gesture.ScanCode = scanCode;
    return gesture;
}

// The main dialog with its assignment dialog replaced by what a test does to the record it is given.
class GestureMainDialog : public settings::CMainDialog {
public:
    using CMainDialog::CMainDialog;
    // Null: the assignment is cancelled.
    std::function<void(ButtonConfig&)> edit;

protected:
    INT_PTR RunAssignmentDialogOver(int, ButtonConfig& record, bool& folderChanged) override {
        folderChanged = false;
        if (!edit) {
            return IDCANCEL;
        }
        edit(record);
        return IDOK;
    }
};

class GestureMainRows : public settingstest::MainDialogFixture<GestureMainDialog> {
protected:
    void Open() {
        lstrcpynW(agentFiles_.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles_.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
        dialog_ = std::make_unique<GestureMainDialog>(*program_, &agentFiles_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void CloseWith(int ending) {
        Click(ending);
        EXPECT_FALSE(IsWindow(window_));
        dialog_.reset();
    }
    bool Visible(int id) const { return (GetWindowLongW(GetDlgItem(window_, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(window_, id)) != FALSE; }
    // What row `index` says of the other gestures: empty when its line is hidden.
    std::wstring Line(int index) const {
        const int id = settings::CButtonRows::GestureLineOf(index);
        EXPECT_NE(GetDlgItem(window_, id), nullptr) << "row " << index;
        return Visible(id) ? Text(id) : std::wstring();
    }
    void StoreGesture(const std::wstring& key, int button, const wchar_t* gesture, const GestureConfig& config) {
        const std::wstring prefix = testsupport::Format(L"Btn%d%ls", button, gesture);
        testsupport::SetKeyDword(key, (prefix + L"EnableButton").c_str(), static_cast<DWORD>(config.EnableButton));
        testsupport::SetKeyDword(key, (prefix + L"EnableAction").c_str(), static_cast<DWORD>(config.EnableAction));
        testsupport::SetKeyString(key, (prefix + L"Program").c_str(), config.Program);
        testsupport::SetKeyString(key, (prefix + L"Explanation").c_str(), config.Explanation);
        testsupport::SetKeyString(key, (prefix + L"Keys").c_str(), config.Keys);
        testsupport::SetKeyDword(key, (prefix + L"ScanCode").c_str(), static_cast<DWORD>(config.ScanCode));
    }
    // A press with a program, so that the row shows the stored record rather than the defaults.
    void StorePress(int button) {
        const std::wstring prefix = testsupport::Format(L"Btn%d", button);
        key_.SetDword((prefix + L"EnableButton").c_str(), 1);
        key_.SetDword((prefix + L"EnableAction").c_str(), 0);
        key_.SetString((prefix + L"Program").c_str(), L"C:\\Apps\\Mail.exe");
        key_.SetString((prefix + L"Explanation").c_str(), L"Reads mail");
    }
    static std::wstring Held(const std::wstring& name) { return TextFor(L"IDS_GESTURE_ROW_LONG") + L" " + name; }
    static std::wstring Twice(const std::wstring& name) { return TextFor(L"IDS_GESTURE_ROW_DOUBLE") + L" " + name; }

    settings::AgentFiles agentFiles_;
};

// The summary for each combination of gestures and kinds of action. The labels come from the language
// file and are put in as text: a label that looks like a format is shown as it is.
TEST_F(GestureMainRows, TheSummaryNamesEachGestureSetWithItsLabelAndItsAction) {
    const std::wstring path = folder_.File(L"Formats.ini");
    testsupport::WriteUtf16File(path, settingstest::SettingsFileText(0, {{L"IDS_GESTURE_ROW_LONG", L"held %s%n:"}}));
    CTextMgr texts(path.c_str());
    settings::CSettingsProgram program(GetModuleHandleW(nullptr), texts, path.c_str(), key_.SubKey().c_str());
    const std::wstring held = L"held %s%n: ";
    const std::wstring twice = TextFor(L"IDS_GESTURE_ROW_DOUBLE") + L" ";
    const std::wstring nothing = TextFor(L"IDS_GESTURE_NO_ACTION");
    const GestureConfig none = {};
    const struct {
        const char* what;
        GestureConfig heldDown, pressedTwice;
        std::wstring summary;
    } cases[] = {
        {"none", none, none, L""},
        {"values but neither set", ProgramGesture(0, L"C:\\Apps\\Snip.exe", L"Screen snip"),
         KeyboardGesture(0, L"Ctrl+C", L"Copy", 0), L""},
        {"held only, a program", ProgramGesture(1, L"C:\\Apps\\Snip.exe", L"Screen snip"), none, held + L"Screen snip"},
        {"twice only, a program without explanation", none, ProgramGesture(1, L"C:\\Apps\\Notepad.exe", L""),
         twice + L"Notepad"},
        {"both", ProgramGesture(1, L"C:\\Apps\\Snip.exe", L"Screen snip"), ProgramGesture(2, L"C:\\Apps\\Notepad.exe", L"Notepad"),
         held + L"Screen snip; " + twice + L"Notepad"},
        {"a keyboard event", KeyboardGesture(1, L"", L"Pages up", 33), none, held + L"Pages up"},
        {"a key combination", none, KeyboardGesture(1, L"Ctrl+C", L"Copy", 0), twice + L"Copy (Ctrl+C)"},
        {"set, no program chosen", ProgramGesture(1, L"", L""), none, held + nothing},
        {"set, no keyboard event chosen", none, KeyboardGesture(1, L"", L"", 0), twice + nothing},
        {"an explanation with an ampersand and a percent", ProgramGesture(1, L"C:\\A.exe", L"Tom & Jerry 100%"), none,
         held + L"Tom & Jerry 100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ButtonConfig record = {};
        record.EnableButton = 1;
        CopyText(record.Explanation, L"The press");
        record.Long = c.heldDown;
        record.Double = c.pressedTwice;
        EXPECT_EQ(settings::GestureSummary(program, record), c.summary);
    }
}

// Each row's second line: the other gestures of its stored button, hidden where none is set, greyed with
// the row's labels.
TEST_F(GestureMainRows, EachRowNamesTheStoredGesturesOfItsButton) {
    const std::wstring settingsKey = key_.SubKey();
    for (int button = 1; button <= kButtonCount; ++button) {
        StorePress(button);
    }
    StoreGesture(settingsKey, 1, L"Long", ProgramGesture(1, L"C:\\Apps\\Snip.exe", L"Screen snip"));
    StoreGesture(settingsKey, 2, L"Double", KeyboardGesture(1, L"", L"Pages up", 33));
    StoreGesture(settingsKey, 3, L"Long", ProgramGesture(1, L"C:\\Apps\\Snip.exe", L"Screen snip"));
    StoreGesture(settingsKey, 3, L"Double", ProgramGesture(1, L"C:\\Apps\\Notepad.exe", L""));
    StoreGesture(settingsKey, 5, L"Long", ProgramGesture(0, L"C:\\Apps\\Snip.exe", L"Not set"));
    Open();
    EXPECT_EQ(Line(0), Held(L"Screen snip"));
    EXPECT_EQ(Line(1), Twice(L"Pages up"));
    EXPECT_EQ(Line(2), Held(L"Screen snip") + L"; " + Twice(L"Notepad"));
    EXPECT_EQ(Line(3), L"");
    EXPECT_EQ(Line(4), L"");
    // Greyed and back with its row's box.
    const int line = settings::CButtonRows::GestureLineOf(0);
    ASSERT_TRUE(Enabled(line));
    Click(kButtonRows[0].CheckId);
    EXPECT_FALSE(Enabled(line));
    Click(kButtonRows[0].CheckId);
    EXPECT_TRUE(Enabled(line));
}

// All three gestures set through the assignment: the working record holds them, the row shows them,
// the working folder of each gesture is marked for that gesture only; a cancelled assignment leaves the
// record and the row as they were, and the main dialog's Cancel saves none of it.
TEST_F(GestureMainRows, TheAssignmentGivesBackAllThreeGesturesAndMarksEachGesturesFolder) {
    StorePress(1);
    Open();
    const settings::CWorkingSettings& working = dialog_->GetWorking();
    dialog_->edit = [](ButtonConfig& record) {
        CopyText(record.Explanation, L"Writes mail");
        record.Long = ProgramGesture(1, L"C:\\Apps\\Snip.exe", L"Screen snip");
        CopyText(record.Long.CurrentDir, L"C:\\Snips");
        record.Double = KeyboardGesture(1, L"Ctrl+C", L"Copy", 0);
    };
    Click(kButtonRows[0].ButtonId);
    EXPECT_EQ(Text(kButtonRows[0].ExplanationLabelId), L"Writes mail");
    EXPECT_EQ(Line(0), Held(L"Screen snip") + L"; " + Twice(L"Copy (Ctrl+C)"));
    EXPECT_STREQ(working.Record(0).Long.Program, L"C:\\Apps\\Snip.exe");
    EXPECT_STREQ(working.Record(0).Double.Keys, L"Ctrl+C");
    EXPECT_TRUE(working.FolderChanged(0, Gesture::Long));
    EXPECT_FALSE(working.FolderChanged(0, Gesture::Double));
    EXPECT_FALSE(working.FolderChanged(0, Gesture::Press));

    // Cancelled: nothing changes.
    const ButtonConfig before = working.Record(0);
    dialog_->edit = nullptr;
    Click(kButtonRows[0].ButtonId);
    EXPECT_EQ(memcmp(&working.Record(0), &before, sizeof before), 0);
    EXPECT_EQ(Line(0), Held(L"Screen snip") + L"; " + Twice(L"Copy (Ctrl+C)"));

    CloseWith(IDCANCEL);
    const auto values = Registry();
    EXPECT_EQ(values.count(L"Btn1LongEnableButton"), 0u);
    EXPECT_EQ(values.count(L"Btn1DoubleEnableButton"), 0u);
    EXPECT_EQ(values.at(L"Btn1Explanation").AsString(), L"Reads mail");
}

// A row whose press has no program takes the press's defaults, as it always did; the button's held and
// double gestures are the user's and stay, shown and saved.
TEST_F(GestureMainRows, APressWithoutAProgramTakesItsDefaultsAndKeepsTheOtherGestures) {
    key_.SetDword(L"Btn2EnableButton", 1);
    key_.SetDword(L"Btn2EnableAction", 0);
    key_.SetString(L"Btn2Program", L"");
    StoreGesture(key_.SubKey(), 2, L"Long", ProgramGesture(1, L"C:\\Apps\\Snip.exe", L"Screen snip"));
    Open();
    EXPECT_EQ(Line(1), Held(L"Screen snip"));
    EXPECT_EQ(dialog_->GetWorking().Record(1).Long.EnableButton, 1);
    CloseWith(IDOK);
    const auto values = Registry();
    ASSERT_EQ(values.count(L"Btn2LongProgram"), 1u);
    EXPECT_EQ(values.at(L"Btn2LongProgram").AsString(), L"C:\\Apps\\Snip.exe");
}

// OK saves every gesture and the next opening shows them.
TEST_F(GestureMainRows, AllThreeGesturesAreSavedByOkAndShownAgain) {
    StorePress(1);
    Open();
    dialog_->edit = [](ButtonConfig& record) {
        record.Long = ProgramGesture(1, L"C:\\Apps\\Snip.exe", L"Screen snip");
        record.Double = KeyboardGesture(1, L"Ctrl+C", L"Copy", 0);
    };
    Click(kButtonRows[0].ButtonId);
    CloseWith(IDOK);
    const auto values = Registry();
    ASSERT_EQ(values.count(L"Btn1LongEnableButton"), 1u);
    EXPECT_EQ(values.at(L"Btn1LongEnableButton").AsDword(), 1u);
    EXPECT_EQ(values.at(L"Btn1LongProgram").AsString(), L"C:\\Apps\\Snip.exe");
    ASSERT_EQ(values.count(L"Btn1DoubleKeys"), 1u);
    EXPECT_EQ(values.at(L"Btn1DoubleKeys").AsString(), L"Ctrl+C");
    EXPECT_EQ(values.at(L"Btn1DoubleEnableAction").AsDword(), 1u);
    Open();
    EXPECT_EQ(Line(0), Held(L"Screen snip") + L"; " + Twice(L"Copy (Ctrl+C)"));
    CloseWith(IDCANCEL);
}

// A program's own button: "Buttons for:" covers every gesture. Its assignment gives the program's copy all
// three gestures, the row names them, and the general setting keeps none of them; OK saves them in the
// program's key.
TEST_F(GestureMainRows, AProgramsOwnButtonTakesAllThreeGestures) {
    Open();
    ASSERT_TRUE(dialog_->GetWorking().Programs().Add(L"slides.exe"));
    ASSERT_TRUE(dialog_->ShowProgram(L"slides.exe"));
    Click(IDC_OWN1);
    ASSERT_TRUE(dialog_->GetWorking().Programs().IsOwn(L"slides.exe", 1));
    EXPECT_EQ(Line(0), L"") << "the general setting has no other gesture";
    dialog_->edit = [](ButtonConfig& record) {
        record.Long = KeyboardGesture(1, L"", L"Next slide", 34);
        record.Double = ProgramGesture(1, L"C:\\Apps\\Notepad.exe", L"Notes");
    };
    Click(kButtonRows[0].ButtonId);
    EXPECT_EQ(Line(0), Held(L"Next slide") + L"; " + Twice(L"Notes"));
    const ButtonConfig own = dialog_->GetWorking().Programs().RecordOf(L"slides.exe", 1, dialog_->GetWorking().Record(0));
    EXPECT_EQ(own.Long.EnableButton, 1);
    EXPECT_EQ(own.Long.ScanCode, 34);
    EXPECT_STREQ(own.Double.Program, L"C:\\Apps\\Notepad.exe");
    EXPECT_EQ(dialog_->GetWorking().Record(0).Long.EnableButton, 0) << "the general setting was changed";
    // All programs again: the general row, without the program's gestures.
    ASSERT_TRUE(dialog_->ShowProgram(L""));
    EXPECT_EQ(Line(0), L"");
    CloseWith(IDOK);
    const auto values = ReadAllValues(programsKey_ + L"\\slides.exe");
    ASSERT_EQ(values.count(L"Btn1LongEnableButton"), 1u);
    EXPECT_EQ(values.at(L"Btn1LongScanCode").AsDword(), 34u);
    ASSERT_EQ(values.count(L"Btn1DoubleProgram"), 1u);
    EXPECT_EQ(values.at(L"Btn1DoubleProgram").AsString(), L"C:\\Apps\\Notepad.exe");
    Open();
    ASSERT_TRUE(dialog_->ShowProgram(L"slides.exe"));
    EXPECT_EQ(Line(0), Held(L"Next slide") + L"; " + Twice(L"Notes"));
    CloseWith(IDCANCEL);
}

}  // namespace
