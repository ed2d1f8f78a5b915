// The programs' own settings in the settings program: the working copies (CProgramCopies), the add
// program dialog (the running programs and browsing), and the main dialog's choice of program with its
// own-setting boxes, saved by OK and dropped by Cancel.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include "AddProgramDialog.h"
#include "FrontProgram.h"
#include "MainDialog.h"
#include "MainDialogFixture.h"
#include "ProgramCopies.h"
#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

using settings::ButtonRow;
using settings::CMainDialog;
using settings::kButtonRows;
using settingstest::MessageBoxAnswer;
using settingstest::ReadAllValues;
using settingstest::TextFor;

// The main dialog with the add program dialog and the assignment dialog answered by the test.
class ProgramsDialog : public CMainDialog {
public:
    using CMainDialog::CMainDialog;
    // What "Add program..." chooses (nothing when empty).
    std::wstring addedPath;
    // What the assignment dialog does to the record it is given; null: Cancel.
    std::function<void(int button, ButtonConfig&)> edit;
    std::vector<int> edited;

protected:
    INT_PTR RunAddProgramDialog(std::wstring& path, std::wstring& name) override {
        if (addedPath.empty()) {
            return 0;
        }
        path = addedPath;
        name = FileNameOfPath(addedPath.c_str());
        return IDOK;
    }
    INT_PTR RunAssignmentDialogOver(int button, ButtonConfig& record, bool& folderChanged) override {
        folderChanged = false;
        edited.push_back(button);
        if (!edit) {
            return IDCANCEL;
        }
        edit(button, record);
        return IDOK;
    }
};

class ProgramButtons : public settingstest::MainDialogFixture<ProgramsDialog> {
protected:
    void SetUp() override {
        MainDialogFixture::SetUp();
        lstrcpynW(agentFiles_.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles_.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
        // The general setting of button 1: a program.
        key_.SetDword(L"Btn1EnableButton", 1);
        key_.SetDword(L"Btn1EnableAction", 0);
        key_.SetString(L"Btn1Program", L"C:\\General\\A.exe");
        key_.SetString(L"Btn1Explanation", L"General A");
    }
    void Open() {
        dialog_ = std::make_unique<ProgramsDialog>(*program_, &agentFiles_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    void Close(int ending) {
        Click(ending);
        EXPECT_FALSE(IsWindow(window_));
        dialog_.reset();
    }
    // The drop-down's entries as it shows them.
    std::vector<std::wstring> Choices() const {
        std::vector<std::wstring> texts;
        HWND choice = GetDlgItem(window_, IDC_PROGRAMS);
        const int count = static_cast<int>(SendMessageW(choice, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            wchar_t text[300] = L"";
            COMBOBOXEXITEMW item = {};
            item.mask = CBEIF_TEXT;
            item.iItem = i;
            item.pszText = text;
            item.cchTextMax = 300;
            SendMessageW(choice, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
            texts.push_back(text);
        }
        return texts;
    }
    // Chooses entry `i` of the drop-down as a user does: the selection, then its notification.
    void Choose(int i) {
        HWND choice = GetDlgItem(window_, IDC_PROGRAMS);
        SendMessageW(choice, CB_SETCURSEL, i, 0);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_PROGRAMS, CBN_SELCHANGE), reinterpret_cast<LPARAM>(choice));
    }
    // OK, whose save fails: one message box says so.
    void ExpectOkSaysTheSaveFailed() {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDOK);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, TextFor(L"MSG_SAVE_FAILED"));
    }
    bool Enabled(int id) const { return IsWindowEnabled(GetDlgItem(window_, id)) != FALSE; }
    // Shown in the dialog (which the test never shows itself).
    bool Visible(int id) const { return (GetWindowLongW(GetDlgItem(window_, id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Checked(int id) const { return IsDlgButtonChecked(window_, id) == BST_CHECKED; }
    std::map<std::wstring, settingstest::RegistryValue> Slides() const {
        return ReadAllValues(programsKey_ + L"\\Slides.exe");
    }

    settings::AgentFiles agentFiles_;
};

const int kOwn[] = {IDC_OWN1, IDC_OWN2, IDC_OWN3, IDC_OWN4, IDC_OWN5};

// The whole way: a program added, two buttons of their own (one starts another program, one does nothing),
// one left as for all programs; OK writes exactly that; the next opening shows it; Remove deletes it.
TEST_F(ProgramButtons, AProgramsOwnButtonsAreAddedSavedShownAgainAndRemoved) {
    Open();
    EXPECT_EQ(Choices(), std::vector<std::wstring>{TextFor(L"IDS_ALL_PROGRAMS")});
    EXPECT_FALSE(Enabled(IDC_REMOVE_PROGRAM)) << "all programs cannot be removed";
    for (int own : kOwn) {
        EXPECT_FALSE(Visible(own)) << own;
    }
    dialog_->addedPath = L"C:\\Apps\\Slides.exe";
    Click(IDC_ADD_PROGRAM);
    EXPECT_EQ(Choices(), (std::vector<std::wstring>{TextFor(L"IDS_ALL_PROGRAMS"), L"Slides.exe"}));
    EXPECT_EQ(dialog_->GetShownProgram(), L"Slides.exe");
    EXPECT_TRUE(Enabled(IDC_REMOVE_PROGRAM));
    // Every row follows all programs: greyed, saying so, with the general setting's text.
    for (int index = 0; index < kButtonCount; ++index) {
        SCOPED_TRACE(index + 1);
        const ButtonRow& row = kButtonRows[index];
        EXPECT_TRUE(Visible(kOwn[index]));
        EXPECT_FALSE(Checked(kOwn[index]));
        EXPECT_FALSE(Enabled(row.CheckId));
        EXPECT_FALSE(Enabled(row.ButtonId));
        EXPECT_FALSE(Enabled(row.ExplanationLabelId));
        EXPECT_EQ(Text(row.ExplanationLabelId).rfind(TextFor(L"IDS_AS_FOR_ALL_PROGRAMS") + L" ", 0), 0u)
            << testing::PrintToString(Text(row.ExplanationLabelId));
    }
    EXPECT_EQ(Text(kButtonRows[0].ExplanationLabelId), TextFor(L"IDS_AS_FOR_ALL_PROGRAMS") + L" General A");

    // Button 1: its own setting, which starts program B.
    Click(IDC_OWN1);
    EXPECT_TRUE(Enabled(kButtonRows[0].ButtonId));
    EXPECT_EQ(Text(kButtonRows[0].ExplanationLabelId), L"General A") << "an own setting starts as the general one";
    dialog_->edit = [](int, ButtonConfig& record) {
        lstrcpynW(record.Program, L"C:\\Slides\\B.exe", kTextChars);
        lstrcpynW(record.Explanation, L"Slides B", kTextChars);
    };
    Click(kButtonRows[0].ButtonId);
    EXPECT_EQ(dialog_->edited, std::vector<int>{1});
    EXPECT_EQ(Text(kButtonRows[0].ExplanationLabelId), L"Slides B");
    // Button 3: its own setting, switched off there.
    Click(IDC_OWN3);
    Click(kButtonRows[2].CheckId);
    EXPECT_FALSE(Checked(kButtonRows[2].CheckId));
    EXPECT_FALSE(Enabled(kButtonRows[2].ButtonId));
    // The general rows are untouched meanwhile.
    Choose(0);
    EXPECT_EQ(Text(kButtonRows[0].ExplanationLabelId), L"General A");
    EXPECT_TRUE(Enabled(kButtonRows[2].CheckId));
    EXPECT_TRUE(Slides().empty()) << "nothing is written before OK";
    Close(IDOK);

    auto values = Slides();
    EXPECT_EQ(values.at(L"Btn1EnableButton").AsDword(), 1u);
    EXPECT_EQ(values.at(L"Btn1EnableAction").AsDword(), 0u);
    EXPECT_EQ(values.at(L"Btn1Program").AsString(), L"C:\\Slides\\B.exe");
    EXPECT_EQ(values.at(L"Btn1Explanation").AsString(), L"Slides B");
    EXPECT_EQ(values.at(L"Btn3EnableButton").AsDword(), 0u);
    for (const auto& [name, value] : values) {
        EXPECT_TRUE(name.rfind(L"Btn1", 0) == 0 || name.rfind(L"Btn3", 0) == 0) << testing::PrintToString(name);
        EXPECT_NE(name, L"Btn1ViewStyle") << "the view style is the same in every program";
    }
    EXPECT_EQ(ReadAllValues(key_.SubKey()).at(L"Btn1Program").AsString(), L"C:\\General\\A.exe");

    // Opened again: the program is offered and its rows are as saved.
    Open();
    ASSERT_EQ(Choices(), (std::vector<std::wstring>{TextFor(L"IDS_ALL_PROGRAMS"), L"Slides.exe"}));
    Choose(1);
    EXPECT_TRUE(Checked(IDC_OWN1));
    EXPECT_FALSE(Checked(IDC_OWN2));
    EXPECT_TRUE(Checked(IDC_OWN3));
    EXPECT_EQ(Text(kButtonRows[0].ExplanationLabelId), L"Slides B");
    EXPECT_FALSE(Checked(kButtonRows[2].CheckId));
    EXPECT_TRUE(Enabled(kButtonRows[2].CheckId));
    // Remove asks first: a No keeps it.
    {
        MessageBoxAnswer answer(window_, IDCANCEL);
        Click(IDC_REMOVE_PROGRAM);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_NE(answer.text.find(L"Slides.exe"), std::wstring::npos);
        EXPECT_NE(answer.text.find(TextFor(L"MSG_REMOVE_PROGRAM")), std::wstring::npos);
    }
    EXPECT_EQ(dialog_->GetShownProgram(), L"Slides.exe");
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_REMOVE_PROGRAM);
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_EQ(dialog_->GetShownProgram(), L"");
    EXPECT_EQ(Choices(), std::vector<std::wstring>{TextFor(L"IDS_ALL_PROGRAMS")});
    EXPECT_FALSE(Slides().empty()) << "removed only once OK is clicked";
    Close(IDOK);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (programsKey_ + L"\\Slides.exe").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

// Choosing a program shows its buttons and changes nothing: a value written by hand that the dialog cannot
// show (a scan code beyond 16 bits, which it would write as unset) stays exactly as it is unless the user
// changes that button; a change of another button leaves it too.
TEST_F(ProgramButtons, ChoosingAProgramChangesNoneOfItsValuesUntilTheUserChangesThatButton) {
    const std::wstring slides = programsKey_ + L"\\Slides.exe";
    // What the user does after choosing the program: a click on a control (an id) or, negative, a choice
    // of the drop-down's entry -1 - n.
    const int kChooseAll = -1;
    const int kChooseSlides = -2;
    const struct {
        const char* what;
        std::vector<int> steps;
        bool button1Kept;
    } cases[] = {
        {"nothing changed", {}, true},
        {"chosen again after all programs", {kChooseAll, kChooseSlides}, true},
        {"button 1's assignment cancelled", {kButtonRows[0].ButtonId}, true},
        {"only button 2 given its own setting", {IDC_OWN2}, true},
        {"button 1 switched off and on again", {kButtonRows[0].CheckId, kButtonRows[0].CheckId}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_CURRENT_USER, slides.c_str());
        testsupport::SetKeyDword(slides, L"Btn1EnableButton", 1);
        testsupport::SetKeyDword(slides, L"Btn1EnableAction", 1);
        testsupport::SetKeyDword(slides, L"Btn1ScanCode", 0x10041);
        const auto before = Slides();
        Open();
        ASSERT_TRUE(dialog_->ShowProgram(L"Slides.exe"));
        EXPECT_TRUE(Checked(IDC_OWN1));
        EXPECT_TRUE(Checked(kButtonRows[0].CheckId));
        for (int step : c.steps) {
            if (step < 0) {
                Choose(-1 - step);
            } else {
                Click(step);
            }
        }
        Close(IDOK);
        auto after = Slides();
        for (auto value = after.begin(); value != after.end();) {
            value = value->first.rfind(L"Btn2", 0) == 0 ? after.erase(value) : std::next(value);
        }
        if (c.button1Kept) {
            EXPECT_EQ(after, before);
        } else {
            EXPECT_NE(after.at(L"Btn1ScanCode").AsDword(), 0x10041u) << "a button the user changed is written whole";
            EXPECT_EQ(after.at(L"Btn1EnableButton").AsDword(), 1u);
        }
    }
}

// Cancel drops every change of every program: one added, one changed, one removed.
TEST_F(ProgramButtons, CancelDropsEveryProgramsChanges) {
    testsupport::SetKeyDword(programsKey_ + L"\\Slides.exe", L"Btn2EnableButton", 0);
    testsupport::SetKeyDword(programsKey_ + L"\\Mail.exe", L"Btn4EnableButton", 0);
    const auto before = ReadAllValues(programsKey_ + L"\\Slides.exe");
    Open();
    ASSERT_TRUE(dialog_->ShowProgram(L"slides.EXE")) << "names compare without case";
    Click(IDC_OWN2);  // back to the general setting
    Click(IDC_OWN5);
    ASSERT_TRUE(dialog_->ShowProgram(L"Mail.exe"));
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_REMOVE_PROGRAM);
    }
    dialog_->addedPath = L"C:\\Apps\\Notes.exe";
    Click(IDC_ADD_PROGRAM);
    Click(IDC_OWN1);
    Close(IDCANCEL);
    EXPECT_EQ(ReadAllValues(programsKey_ + L"\\Slides.exe"), before);
    EXPECT_EQ(ReadAllValues(programsKey_ + L"\\Mail.exe").size(), 1u);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (programsKey_ + L"\\Notes.exe").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
}

// A program's key that cannot be written: OK says so and stays open with the changes; no key is changed
// or made, the one added beside it neither.
TEST_F(ProgramButtons, ASaveThatCannotWriteAProgramSaysSoAndKeepsTheDialogOpen) {
    const std::wstring slides = programsKey_ + L"\\Slides.exe";
    testsupport::SetKeyDword(slides, L"Btn2EnableButton", 0);
    const auto before = ReadAllValues(slides);
    settingstest::ReadOnlyKey readOnly(slides);
    ASSERT_TRUE(readOnly.Applied());
    Open();
    dialog_->addedPath = L"C:\\Apps\\Notes.exe";
    Click(IDC_ADD_PROGRAM);
    Click(IDC_OWN1);
    ASSERT_TRUE(dialog_->ShowProgram(L"Slides.exe"));
    Click(IDC_OWN1);
    ExpectOkSaysTheSaveFailed();
    ASSERT_TRUE(IsWindow(window_));
    EXPECT_EQ(dialog_->GetShownProgram(), L"Slides.exe");
    EXPECT_TRUE(Checked(IDC_OWN1));
    EXPECT_EQ(ReadAllValues(slides), before);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (programsKey_ + L"\\Notes.exe").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    Close(IDCANCEL);
}

// The add program dialog as the program shows it, its file dialog answered by the test.
class TestAddProgramDialog : public settings::CAddProgramDialog {
public:
    using CAddProgramDialog::CAddProgramDialog;
    std::wstring browsed;       // the file chosen by browsing; empty: cancelled
    DWORD browseFailure = 0;    // the file dialog fails with this error
    int browses = 0;

protected:
    bool RunFileDialog(OPENFILENAMEW& choice, DWORD& error) override {
        ++browses;
        error = browseFailure;
        if (browseFailure || browsed.empty()) {
            return false;
        }
        lstrcpynW(choice.lpstrFile, browsed.c_str(), static_cast<int>(choice.nMaxFile));
        return true;
    }
};

class AddProgram : public settingstest::MainDialogFixture<TestAddProgramDialog> {
protected:
    void Open() {
        dialog_ = std::make_unique<TestAddProgramDialog>(*program_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_ADD_PROGRAM, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    // The list's row of `fileName`, or -1.
    int RowOf(const std::wstring& fileName) const {
        HWND list = GetDlgItem(window_, IDC_ADD_PROGRAM_LIST);
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            wchar_t text[300] = L"";
            ListView_GetItemText(list, i, 0, text, 300);
            if (lstrcmpiW(text, fileName.c_str()) == 0) {
                return i;
            }
        }
        return -1;
    }
};

// A program that shows a window is offered by its file name, with its window's title; OK takes it
// with its path, and OK is offered only with a program selected.
TEST_F(AddProgram, OffersTheProgramsThatShowAWindowAndTakesTheOneSelected) {
    testsupport::FrontProgram slides(folder_.MakeDir(L"Apps"), L"Slides.exe");
    ASSERT_NE(slides.Window(), nullptr);
    Open();
    EXPECT_EQ(Text(IDC_ADD_PROGRAM_LIST_LABEL), TextFor(L"IDS_ADD_PROGRAM_LIST_LABEL"));
    const int row = RowOf(L"Slides.exe");
    ASSERT_GE(row, 0);
    HWND list = GetDlgItem(window_, IDC_ADD_PROGRAM_LIST);
    wchar_t title[300] = L"";
    ListView_GetItemText(list, row, 1, title, 300);
    EXPECT_STREQ(title, L"Front window");
    EXPECT_EQ(RowOf(L"settings_dialog_tests.exe"), -1) << "this program's own windows are not offered";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, IDOK))) << "nothing selected yet";
    ListView_SetItemState(list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(window_, IDOK)));
    Click(IDOK);
    EXPECT_EQ(dialog_->GetResult(), IDOK);
    EXPECT_EQ(dialog_->GetChosenName(), L"Slides.exe");
    EXPECT_EQ(lstrcmpiW(dialog_->GetChosenPath().c_str(), slides.Path().c_str()), 0)
        << testing::PrintToString(dialog_->GetChosenPath());
}

// Browse...: a chosen program file ends the dialog with it; a cancel keeps the dialog; a file dialog that
// fails says so.
TEST_F(AddProgram, BrowsingChoosesAProgramFile) {
    const struct {
        const char* name;
        std::wstring browsed;
        DWORD failure;
        bool ends;
        bool message;
    } cases[] = {
        {"chosen", L"C:\\Program Files\\Mail\\MAIL.EXE", 0, true, false},
        {"cancelled", L"", 0, false, false},
        {"failed", L"", 0x3003 /* FNERR_BUFFERTOOSMALL */, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        dialog_->browsed = c.browsed;
        dialog_->browseFailure = c.failure;
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_ADD_PROGRAM_BROWSE);
        EXPECT_EQ(dialog_->browses, 1);
        EXPECT_EQ(answer.shown, c.message ? 1 : 0);
        EXPECT_EQ(IsWindow(window_) == FALSE, c.ends);
        if (c.ends) {
            EXPECT_EQ(dialog_->GetResult(), IDOK);
            EXPECT_EQ(dialog_->GetChosenName(), L"MAIL.EXE");
            EXPECT_EQ(dialog_->GetChosenPath(), c.browsed);
        } else {
            Click(IDCANCEL);
            EXPECT_EQ(dialog_->GetResult(), 0);
            EXPECT_EQ(dialog_->GetChosenName(), L"");
        }
        dialog_.reset();
    }
}

// The working copies alone, over a private programs key.
class ProgramCopiesTest : public testing::Test {
protected:
    testsupport::TempDir folder_;
    CTextMgr texts_{folder_.File(L"ShortcutButton.ini").c_str()};
    testsupport::TestRegistryKey key_;
    std::wstring programsKey_ = key_.SubKey() + L"\\Programs";
    CButtonStore store_{texts_, key_.SubKey().c_str()};
};

TEST_F(ProgramCopiesTest, ARecordReadsAsTheAgentReadsTheKeyAndAFollowingButtonLeavesNoValue) {
    const std::wstring slides = programsKey_ + L"\\Slides.exe";
    testsupport::SetKeyDword(slides, L"Btn2EnableButton", 1);
    testsupport::SetKeyString(slides, L"Btn2Program", L"C:\\B.exe");
    testsupport::SetKeyString(slides, L"Btn3Program", L"C:\\Orphan.exe");  // no EnableButton: follows
    testsupport::SetKeyDword(slides, L"Btn4EnableButton", 7);  // written by hand: the dialog cannot show it
    settings::CProgramCopies copies;
    ASSERT_TRUE(copies.Load(store_, programsKey_.c_str()));
    ButtonConfig general = {};
    general.ViewStyle = 2;
    EXPECT_TRUE(copies.IsOwn(L"SLIDES.EXE", 2));
    EXPECT_FALSE(copies.IsOwn(L"Slides.exe", 3));
    const ButtonConfig two = copies.RecordOf(L"Slides.exe", 2, general);
    EXPECT_EQ(two.EnableButton, 1);
    EXPECT_EQ(two.EnableAction, kUnsetNumber) << "a missing number is unset";
    EXPECT_EQ(two.ScanCode, kUnsetNumber);
    EXPECT_STREQ(two.Program, L"C:\\B.exe");
    EXPECT_STREQ(two.CmdLine, L"");
    EXPECT_EQ(two.ViewStyle, 2);
    // Nothing changed: nothing is written, the orphan stays.
    EXPECT_EQ(copies.Save(store_, programsKey_.c_str()), transfer::Result::Done);
    EXPECT_EQ(ReadAllValues(slides).size(), 4u);
    // Button 2 follows again: every value of button 2 goes; the values of buttons 3 and 4, which nobody
    // changed, stay (also the one out of the dialog's range).
    copies.SetRecord(L"Slides.exe", 2, nullptr);
    EXPECT_FALSE(copies.IsOwn(L"Slides.exe", 2));
    EXPECT_EQ(copies.Save(store_, programsKey_.c_str()), transfer::Result::Done);
    const auto values = ReadAllValues(slides);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values.at(L"Btn3Program").AsString(), L"C:\\Orphan.exe");
    EXPECT_EQ(values.at(L"Btn4EnableButton").AsDword(), 7u);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, slides.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS)
        << "the program stays, without buttons of its own";
    RegCloseKey(key);
}

// A program's own button covers all three gestures: a set gesture with all its values, a blank one with
// its EnableButton as 0 alone (not set in that program, whatever the settings key sets); saved, read back
// by a new load as it was given, and as the agent reads the key. A gesture the key does not own follows
// the general record; following again takes every gesture's values.
TEST_F(ProgramCopiesTest, AProgramsButtonWithAllThreeGesturesIsSavedAndReadBack) {
    const std::wstring slides = programsKey_ + L"\\Slides.exe";
    testsupport::SetKeyString(slides, L"Btn2DoubleProgram", L"C:\\Stale.exe");  // goes with the new setting
    settings::CProgramCopies copies;
    ASSERT_TRUE(copies.Load(store_, programsKey_.c_str()));
    ButtonConfig own = {};
    own.EnableButton = 1;
    own.EnableAction = 1;
    own.ScanCode = 34;
    own.Long.EnableButton = 1;
    own.Long.EnableAction = 0;
    lstrcpynW(own.Long.Program, L"C:\\Held.exe", kTextChars);
    lstrcpynW(own.Long.CmdLine, L"--held", kTextChars);
    lstrcpynW(own.Long.CurrentDir, L"C:\\HeldDir", kTextChars);
    lstrcpynW(own.Long.Explanation, L"Held", kTextChars);
    own.Long.ScanCode = 9;                       // beside a combination: stored as 0
    lstrcpynW(own.Long.Keys, L"Ctrl+C", kTextChars);
    own.Long.IfRunning = StoredNumber(WhenRunning::ShowOrMinimise);
    copies.SetRecord(L"Slides.exe", 2, &own);    // Double blank
    EXPECT_TRUE(copies.IsOwn(L"Slides.exe", 2, Gesture::Long));
    EXPECT_TRUE(copies.IsOwn(L"Slides.exe", 2, Gesture::Double)) << "owned, as not set";
    ASSERT_EQ(copies.Save(store_, programsKey_.c_str()), transfer::Result::Done);

    const auto values = ReadAllValues(slides);
    EXPECT_EQ(values.size(), 9u + 9u + 1u) << "the press's values but the view style, the held gesture's, and "
                                              "the double gesture's EnableButton";
    EXPECT_EQ(values.at(L"Btn2IfRunning").AsDword(), 0u);
    EXPECT_EQ(values.at(L"Btn2LongIfRunning").AsDword(), 2u);
    EXPECT_EQ(values.at(L"Btn2LongProgram").AsString(), L"C:\\Held.exe");
    EXPECT_EQ(values.at(L"Btn2LongCurrentDir").AsString(), L"C:\\HeldDir");
    EXPECT_EQ(values.at(L"Btn2LongKeys").AsString(), L"Ctrl+C");
    EXPECT_EQ(values.at(L"Btn2LongScanCode").AsDword(), 0u);
    EXPECT_EQ(values.at(L"Btn2DoubleEnableButton").AsDword(), 0u);
    EXPECT_EQ(values.count(L"Btn2DoubleProgram"), 0u);
    ButtonActionSettings held;
    ASSERT_TRUE(ReadProgramGestureAction(programsKey_.c_str(), L"slides.exe", 2, Gesture::Long, held));
    EXPECT_STREQ(held.Program, L"C:\\Held.exe");
    key_.SetDword(L"Btn2DoubleEnableButton", 1);
    EXPECT_FALSE(ReadSetGestures(store_, programsKey_.c_str(), L"Slides.exe", 2).Has(Gesture::Double))
        << "the program's 0 wins over the settings key";

    settings::CProgramCopies reopened;
    ASSERT_TRUE(reopened.Load(store_, programsKey_.c_str()));
    ButtonConfig general = {};
    general.ViewStyle = 1;
    const ButtonConfig back = reopened.RecordOf(L"Slides.exe", 2, general);
    EXPECT_EQ(back.EnableButton, 1);
    EXPECT_EQ(back.ScanCode, 34);
    EXPECT_EQ(back.Long.EnableButton, 1);
    EXPECT_EQ(back.Long.EnableAction, 0);
    EXPECT_STREQ(back.Long.Program, L"C:\\Held.exe");
    EXPECT_STREQ(back.Long.CmdLine, L"--held");
    EXPECT_STREQ(back.Long.CurrentDir, L"C:\\HeldDir");
    EXPECT_STREQ(back.Long.Keys, L"Ctrl+C");
    EXPECT_EQ(back.Long.IfRunning, 2);
    EXPECT_EQ(back.Double.EnableButton, 0);
    EXPECT_EQ(back.Double.EnableAction, kUnsetNumber) << "owned, read as the agent reads a missing number";
    EXPECT_STREQ(back.Double.Program, L"");
    // Given back unchanged, the key stays as it is.
    reopened.SetRecord(L"Slides.exe", 2, &back);
    ASSERT_EQ(reopened.Save(store_, programsKey_.c_str()), transfer::Result::Done);
    EXPECT_EQ(ReadAllValues(slides), values);
    // What the export shows holds every gesture's values.
    const std::vector<transfer::ProgramValues> shown = reopened.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].values.text[transfer::ValueIndex(2, Gesture::Long, ButtonValue::Program)], L"C:\\Held.exe");
    EXPECT_TRUE(shown[0].values.present[transfer::ValueIndex(2, Gesture::Double, ButtonValue::EnableButton)]);

    // A gesture that a key does not own (written by hand) follows the general record.
    testsupport::SetKeyDword(programsKey_ + L"\\Other.exe", L"Btn1EnableButton", 1);
    testsupport::SetKeyString(programsKey_ + L"\\Other.exe", L"Btn1LongProgram", L"C:\\NotActedOn.exe");
    ASSERT_TRUE(reopened.Load(store_, programsKey_.c_str()));
    ButtonConfig withGestures = general;
    withGestures.Long = own.Long;
    const ButtonConfig other = reopened.RecordOf(L"Other.exe", 1, withGestures);
    EXPECT_FALSE(reopened.IsOwn(L"Other.exe", 1, Gesture::Long));
    EXPECT_STREQ(other.Long.Program, L"C:\\Held.exe") << "the general one, as the agent acts on it";

    // Following again: no value of any gesture of the button is left.
    reopened.SetRecord(L"Slides.exe", 2, nullptr);
    ASSERT_EQ(reopened.Save(store_, programsKey_.c_str()), transfer::Result::Done);
    EXPECT_TRUE(ReadAllValues(slides).empty());
}

TEST_F(ProgramCopiesTest, AddingChecksTheNameAndTheLimitAndAnImportBringsBackARemovedProgram) {
    settings::CProgramCopies copies;
    ASSERT_TRUE(copies.Load(store_, programsKey_.c_str()));
    for (const wchar_t* bad : {L"", L"a\\b.exe", L"a/b.exe"}) {
        EXPECT_FALSE(copies.Add(bad)) << testing::PrintToString(std::wstring(bad));
    }
    for (int i = 0; i < kMaxProgramKeys; ++i) {
        ASSERT_TRUE(copies.Add(L"P" + std::to_wstring(i) + L".exe"));
    }
    EXPECT_FALSE(copies.Add(L"OneMore.exe"));
    EXPECT_TRUE(copies.Add(L"p7.EXE")) << "one that is there is no new one";
    copies.Remove(L"P7.exe");
    EXPECT_FALSE(copies.Has(L"P7.exe"));
    EXPECT_TRUE(copies.Add(L"OneMore.exe")) << "a removal makes room";
    // An import naming the removed program brings it back with the file's values only, beyond the limit
    // too; the save then refuses to write rather than drop a program unseen.
    transfer::ProgramValues imported{L"P7.exe", transfer::Values()};
    const int enable = transfer::ValueIndex(1, ButtonValue::EnableButton);
    imported.values.present[enable] = true;
    imported.values.number[enable] = 0;
    copies.Merge({imported});
    EXPECT_TRUE(copies.Has(L"P7.exe"));
    EXPECT_TRUE(copies.IsOwn(L"P7.exe", 1));
    EXPECT_EQ(copies.Names().size(), static_cast<size_t>(kMaxProgramKeys) + 1);
    EXPECT_EQ(copies.Save(store_, programsKey_.c_str()), transfer::Result::TooManyPrograms);
    EXPECT_TRUE(ReadAllValues(programsKey_).empty());
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, programsKey_.c_str(), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND)
        << "nothing written";
    copies.Remove(L"P8.exe");
    EXPECT_EQ(copies.Save(store_, programsKey_.c_str()), transfer::Result::Done);
    EXPECT_EQ(testsupport::ReadAllValues(programsKey_ + L"\\P7.exe").at(L"Btn1EnableButton").AsDword(), 0u);
}

// More than 100 programs' keys, put there by hand: the copies take none rather than some, and a save that
// would write a program is refused whole, the settings key's values with it; without programs it writes.
TEST_F(ProgramCopiesTest, MoreThanAHundredStoredProgramsAreNeitherTakenNorWrittenTo) {
    for (int i = 0; i <= kMaxProgramKeys; ++i) {
        testsupport::SetKeyDword(programsKey_ + testsupport::Format(L"\\p%03d.exe", i), L"Btn1EnableButton", 0);
    }
    settings::CProgramCopies copies;
    EXPECT_FALSE(copies.Load(store_, programsKey_.c_str()));
    EXPECT_TRUE(copies.Names().empty());
    transfer::Snapshot general;
    general.present[transfer::kSoundModeIndex] = true;
    general.number[transfer::kSoundModeIndex] = 1;
    EXPECT_EQ(copies.Save(store_, programsKey_.c_str(), general), transfer::Result::Done);
    EXPECT_EQ(ReadAllValues(key_.SubKey()).at(L"SoundModeSet").AsDword(), 1u);
    // An import's program, here where none could be read.
    transfer::ProgramValues imported{L"p000.exe", transfer::Values()};
    const int enable = transfer::ValueIndex(2, ButtonValue::EnableButton);
    imported.values.present[enable] = true;
    imported.values.number[enable] = 1;
    copies.Merge({imported});
    general.number[transfer::kSoundModeIndex] = 0;
    EXPECT_EQ(copies.Save(store_, programsKey_.c_str(), general), transfer::Result::TooManyStoredPrograms);
    EXPECT_EQ(ReadAllValues(key_.SubKey()).at(L"SoundModeSet").AsDword(), 1u) << "nothing written";
    EXPECT_EQ(ReadAllValues(programsKey_ + L"\\p000.exe").size(), 1u) << "nothing written";
}

// OK writes the general settings and the programs' in one write: a program's key that cannot be written
// leaves the settings key exactly as it was, as the message's "Cancel to close without saving" says.
TEST_F(ProgramButtons, ASaveThatCannotWriteAProgramLeavesTheGeneralSettingsAsTheyWere) {
    const std::wstring slides = programsKey_ + L"\\Slides.exe";
    testsupport::SetKeyDword(slides, L"Btn2EnableButton", 0);
    key_.SetDword(L"SoundModeSet", 0);
    const auto slidesBefore = ReadAllValues(slides);
    settingstest::ReadOnlyKey readOnly(slides);
    ASSERT_TRUE(readOnly.Applied());
    Open();
    // What the opening seeded is the state to keep.
    const auto before = Registry();
    Click(IDC_CHECK1);
    Click(IDC_CHECK_SOUND_MODE_SET);
    ASSERT_TRUE(dialog_->ShowProgram(L"Slides.exe"));
    Click(IDC_OWN1);
    ExpectOkSaysTheSaveFailed();
    ASSERT_TRUE(IsWindow(window_));
    EXPECT_EQ(Registry(), before) << "the general settings were written before the program's failed";
    EXPECT_EQ(ReadAllValues(slides), slidesBefore);
    Close(IDCANCEL);
}

// The programs key holds more than 100 programs' keys (put there by hand): the dialog offers no program
// rather than some, so that none is dropped unseen, and OK saves the general settings, leaving every
// program's key as it is.
TEST_F(ProgramButtons, MoreThanAHundredStoredProgramsGreyTheChoiceAndOkLeavesThemAsTheyAre) {
    for (int i = 0; i <= kMaxProgramKeys; ++i) {
        testsupport::SetKeyDword(programsKey_ + testsupport::Format(L"\\p%03d.exe", i), L"Btn1EnableButton", 1);
    }
    key_.SetDword(L"SoundModeSet", 0);
    const auto first = ReadAllValues(programsKey_ + L"\\p000.exe");
    const auto last = ReadAllValues(programsKey_ + L"\\p100.exe");
    Open();
    EXPECT_FALSE(Enabled(IDC_PROGRAMS));
    EXPECT_FALSE(Enabled(IDC_ADD_PROGRAM));
    // Nor does its export leave them out: it writes no file and says why.
    const std::wstring exported = folder_.File(L"exported.reg");
    {
        MessageBoxAnswer answer(window_, IDOK);
        EXPECT_EQ(dialog_->ExportSettingsTo(exported.c_str()), transfer::Result::TooManyStoredPrograms);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.text, TextFor(L"MSG_TRANSFER_TOO_MANY_STORED_PROGRAMS"));
    }
    EXPECT_FALSE(testsupport::FileExists(exported));
    Click(IDC_CHECK_SOUND_MODE_SET);
    Close(IDOK);
    EXPECT_EQ(key_.Get(L"SoundModeSet").AsDword(), 1u);
    EXPECT_EQ(ReadAllValues(programsKey_ + L"\\p000.exe"), first);
    EXPECT_EQ(ReadAllValues(programsKey_ + L"\\p100.exe"), last);
}

// An import in the dialog that brings a 101st program: OK says why it cannot save, writes nothing, not
// the general settings either, and stays open.
TEST_F(ProgramButtons, AnOkThatWouldMakeMoreThanAHundredProgramsSaysSoAndWritesNothing) {
    for (int i = 0; i < kMaxProgramKeys; ++i) {
        testsupport::SetKeyDword(programsKey_ + testsupport::Format(L"\\p%03d.exe", i), L"Btn1EnableButton", 0);
    }
    key_.SetDword(L"SoundModeSet", 0);
    transfer::Snapshot file;
    transfer::ProgramValues added{L"OneMore.exe", transfer::Values()};
    const int enable = transfer::ValueIndex(3, ButtonValue::EnableButton);
    added.values.present[enable] = true;
    added.values.number[enable] = 0;
    file.programs.push_back(added);
    const std::wstring path = folder_.File(L"more.reg");
    ASSERT_EQ(transfer::WriteScript(path.c_str(), file), transfer::Result::Done);
    Open();
    const auto before = Registry();
    ASSERT_TRUE(dialog_->ImportSettingsFrom(path.c_str()));
    Click(IDC_CHECK_SOUND_MODE_SET);
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDOK);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_NE(answer.text.find(TextFor(L"MSG_TRANSFER_TOO_MANY_PROGRAMS")), std::wstring::npos) << answer.text;
    }
    ASSERT_TRUE(IsWindow(window_));
    EXPECT_EQ(Registry(), before);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (programsKey_ + L"\\OneMore.exe").c_str(), 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    Close(IDCANCEL);
}

}  // namespace
