// The advanced settings dialog: opened by the assignment dialog's Advanced button as the program opens it
// (modally) and acted on while it runs; and alone, for its folder check and its folder picker.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "AdvancedDialog.h"
#include "AssignmentDialogFixture.h"
#include "SettingsTestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settingstest::AssignmentDialogTest;
using settingstest::MessageBoxAnswer;
using settingstest::OwnedDialogWatcher;
using settingstest::TextFor;

std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[1024] = L"";
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

class AdvancedTest : public AssignmentDialogTest {
protected:
    AdvancedTest() {
        tool_ = folder_.File(L"Tool.exe");
        testsupport::WriteUtf16File(tool_, L"");
        workFolder_ = folder_.File(L"Work Folder");
        otherFolder_ = folder_.File(L"Other Folder");
        CreateDirectoryW(workFolder_.c_str(), nullptr);
        CreateDirectoryW(otherFolder_.c_str(), nullptr);
    }
    // What the advanced dialog showed when it opened.
    struct Seen {
        std::wstring caption, commandLine, folder, commandLineLabel, folderLabel, browse, ok, cancel;
        LRESULT commandLineLimit = 0, folderLimit = 0;
    };
    // Opens the advanced dialog through the Advanced button; once it is up, its command line becomes
    // `typed`, its folder `folder` (when given), and the button `close` ends it.
    Seen RunAdvanced(const std::wstring& typed, int close, const std::optional<std::wstring>& folder = {}) {
        Seen seen;
        OwnedDialogWatcher watcher(window_, [&](HWND advanced) {
            wchar_t caption[256] = L"";
            GetWindowTextW(advanced, caption, 256);
            seen.caption = caption;
            seen.commandLine = TextOf(advanced, IDC_ADVANCED_CMDLINE);
            seen.folder = TextOf(advanced, IDC_ADVANCED_CURRENT_DIR);
            seen.commandLineLabel = TextOf(advanced, IDC_ADVANCED_CMDLINE_LABEL);
            seen.browse = TextOf(advanced, IDC_ADVANCED_BROWSE);
            seen.ok = TextOf(advanced, IDOK);
            seen.cancel = TextOf(advanced, IDCANCEL);
            // The folder's label has no id: the static just before its field.
            seen.folderLabel = testsupport::WindowTextOf(GetWindow(GetDlgItem(advanced, IDC_ADVANCED_CURRENT_DIR), GW_HWNDPREV));
            seen.commandLineLimit = SendDlgItemMessageW(advanced, IDC_ADVANCED_CMDLINE, EM_GETLIMITTEXT, 0, 0);
            seen.folderLimit = SendDlgItemMessageW(advanced, IDC_ADVANCED_CURRENT_DIR, EM_GETLIMITTEXT, 0, 0);
            SetDlgItemTextW(advanced, IDC_ADVANCED_CMDLINE, typed.c_str());
            if (folder) {
                SetDlgItemTextW(advanced, IDC_ADVANCED_CURRENT_DIR, folder->c_str());
            }
            PostMessageW(GetDlgItem(advanced, close), BM_CLICK, 0, 0);
        });
        EXPECT_TRUE(Visible(IDC_ASSIGNMENT_ADVANCED)) << "the assignment dialog offers its Advanced button";
        EXPECT_TRUE(Enabled(IDC_ASSIGNMENT_ADVANCED));
        Click(IDC_ASSIGNMENT_ADVANCED);
        EXPECT_EQ(watcher.Seen(), 1) << "the advanced dialog opened once, owned by the assignment dialog";
        return seen;
    }
    std::wstring tool_, workFolder_, otherFolder_;
};

TEST_F(AdvancedTest, ShowsTheCommandLineAndTheFolderAndOkGivesBothBackForTheAssignmentsOk) {
    SetRecord(1, 1, 0, tool_, L"-a", L"Runs the tool", 1000, 0, workFolder_);
    Open(1);
    const std::wstring before = Text(IDC_ASSIGNMENT_CMDLINE);
    ASSERT_EQ(before, Quoted(tool_) + L" -a");
    const Seen seen = RunAdvanced(Quoted(tool_) + L" --edited", IDOK, otherFolder_);
    EXPECT_EQ(seen.caption, TextFor(L"IDD_BTNXXDLG_AS"));
    EXPECT_EQ(seen.commandLineLabel, TextFor(L"IDS_ASDLG_CMDLINE"));
    EXPECT_EQ(seen.folderLabel, TextFor(L"IDS_ASDLG_CURRENT_DIR"));
    EXPECT_EQ(seen.browse, TextFor(L"IDB_ASDLG_BROWSE"));
    EXPECT_EQ(seen.ok, TextFor(L"IDOK"));
    EXPECT_EQ(seen.cancel, TextFor(L"IDCANCEL"));
    EXPECT_EQ(seen.commandLine, before);
    EXPECT_EQ(seen.folder, workFolder_);
    // A record's whole command line: the quoted program, a blank, the arguments.
    EXPECT_EQ(seen.commandLineLimit, 2 * 259 + 3);
    EXPECT_EQ(seen.folderLimit, 259);

    // The edited command line is back in the assignment dialog; its explanation is not rebuilt.
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(tool_) + L" --edited");
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Runs the tool");
    // Nothing reaches the working copy before the assignment dialog's OK, which checks and stores both.
    EXPECT_STREQ(Record(1).CurrentDir, workFolder_.c_str());
    Click(IDOK);
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(Record(1).Program, tool_);
    EXPECT_STREQ(Record(1).CmdLine, L"--edited");
    EXPECT_STREQ(Record(1).CurrentDir, otherFolder_.c_str());
}

TEST_F(AdvancedTest, ALongCommandLineGoesThereAndBackWhole) {
    const std::wstring arguments = L"--b " + std::wstring(255, L'z');
    SetRecord(2, 1, 0, tool_, arguments, L"Long", 1000, 0, workFolder_);
    Open(2);
    const std::wstring before = Text(IDC_ASSIGNMENT_CMDLINE);
    ASSERT_EQ(before, Quoted(tool_) + L" " + arguments);
    const Seen seen = RunAdvanced(before, IDOK);
    EXPECT_EQ(seen.commandLine, before);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), before);
    Click(IDOK);
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(Record(2).CmdLine, arguments);
    EXPECT_STREQ(Record(2).CurrentDir, workFolder_.c_str());
}

TEST_F(AdvancedTest, AnEmptyFolderShowsEmptyAndStaysEmptySoThatTheDefaultApplies) {
    SetRecord(1, 1, 0, tool_, L"-a", L"Runs the tool", 1000, 0, L"");
    Open(1);
    const Seen seen = RunAdvanced(Quoted(tool_) + L" -a", IDOK);
    EXPECT_EQ(seen.folder, L"");
    Click(IDOK);
    ASSERT_FALSE(IsOpen());
    EXPECT_STREQ(Record(1).CurrentDir, L"");
}

TEST_F(AdvancedTest, CancelInEitherDialogChangesNothing) {
    SetRecord(1, 1, 0, tool_, L"-a", L"Runs the tool", 1000, 0, workFolder_);
    const ButtonConfig original = Record(1);
    Open(1);
    const std::wstring before = Text(IDC_ASSIGNMENT_CMDLINE);
    // Cancel in the advanced dialog: neither the command line nor the folder is taken.
    RunAdvanced(L"anything else", IDCANCEL, otherFolder_);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), before);
    EXPECT_TRUE(IsOpen());
    // OK there, then Cancel in the assignment dialog: the working copy stays as it was.
    RunAdvanced(before, IDOK, otherFolder_);
    Click(IDCANCEL);
    ASSERT_FALSE(IsOpen());
    EXPECT_STREQ(Record(1).CurrentDir, original.CurrentDir);
    EXPECT_STREQ(Record(1).CmdLine, original.CmdLine);
    // A second opening shows the folder of the working copy, not the one given up.
    Open(1);
    EXPECT_EQ(RunAdvanced(before, IDCANCEL).folder, workFolder_);
}

// The advanced dialog made alone, with its folder picker replaced where a test says so.
class PickerSeam : public settings::CAdvancedDialog {
public:
    using CAdvancedDialog::CAdvancedDialog;
    std::function<bool(std::wstring&, bool&)> choose;
    std::wstring asked;
    int asks = 0;

protected:
    bool ChooseFolder(std::wstring& folder, bool& failed) override {
        ++asks;
        asked = folder;
        return choose ? choose(folder, failed) : CAdvancedDialog::ChooseFolder(folder, failed);
    }
};

class AdvancedAlone : public testing::Test {
protected:
    AdvancedAlone() {
        settingsPath_ = folder_.File(L"ShortcutButton.ini");
        testsupport::WriteUtf16File(settingsPath_, settingstest::SettingsFileText(1));
        texts_ = std::make_unique<CTextMgr>(settingsPath_.c_str());
        program_ = std::make_unique<settings::CSettingsProgram>(GetModuleHandleW(nullptr), *texts_,
                                                                settingsPath_.c_str(), key_.SubKey().c_str());
        existing_ = folder_.File(L"Existing");
        CreateDirectoryW(existing_.c_str(), nullptr);
    }
    ~AdvancedAlone() override {
        if (window_ && IsWindow(window_)) {
            DestroyWindow(window_);
        }
    }
    HWND Open(const std::wstring& folder) {
        dialog_ = std::make_unique<PickerSeam>(*program_, L"\"C:\\Tools\\Tool.exe\"", folder);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_ADVANCED, nullptr);
        EXPECT_NE(window_, nullptr);
        return window_;
    }
    void Press(int id) { SendMessageW(window_, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window_, id))); }
    std::wstring Field() const { return TextOf(window_, IDC_ADVANCED_CURRENT_DIR); }

    testsupport::TempDir folder_;
    testsupport::TestRegistryKey key_;
    std::wstring settingsPath_, existing_;
    std::unique_ptr<CTextMgr> texts_;
    std::unique_ptr<settings::CSettingsProgram> program_;
    std::unique_ptr<PickerSeam> dialog_;
    HWND window_ = nullptr;
};

TEST_F(AdvancedAlone, OkTakesAnEmptyFieldOrAnExistingFolderByItsFullPathAndRefusesEveryOtherWithAMessage) {
    const std::wstring file = folder_.File(L"a file.txt");
    testsupport::WriteUtf16File(file, L"");
    const struct {
        const char* name;
        std::wstring typed;
        bool taken;
    } cases[] = {
        {"an existing folder", existing_, true},
        {"an existing folder with a trailing backslash", existing_ + L"\\", true},
        {"empty: the language's default", L"", true},
        {"a folder that does not exist", folder_.File(L"Gone"), false},
        {"a file, not a folder", file, false},
        {"a relative folder", L"Existing", false},
        {"the current folder, relative", L".", false},
        {"a line break after the folder", existing_ + L"\r\n", false},
        {"longer than a stored text", L"C:\\" + std::wstring(300, L'x'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(L"C:\\Sentinel Folder");
        SetDlgItemTextW(window_, IDC_ADVANCED_CURRENT_DIR, c.typed.c_str());
        MessageBoxAnswer answer(window_, IDOK);
        Press(IDOK);
        if (c.taken) {
            EXPECT_EQ(answer.shown, 0);
            EXPECT_FALSE(IsWindow(window_));
            EXPECT_EQ(dialog_->GetResult(), IDOK);
            EXPECT_EQ(dialog_->GetCurrentDir(), c.typed);
        } else {
            EXPECT_EQ(answer.shown, 1);
            EXPECT_EQ(answer.text, TextFor(L"MSG_NO_FOLDER"));
            EXPECT_TRUE(IsWindow(window_)) << "the dialog stays for another folder";
            EXPECT_EQ(GetFocus(), GetDlgItem(window_, IDC_ADVANCED_CURRENT_DIR));
            EXPECT_EQ(dialog_->GetCurrentDir(), L"C:\\Sentinel Folder") << "nothing taken";
            DestroyWindow(window_);
        }
    }
}

TEST_F(AdvancedAlone, BrowsePutsThePickedFolderIntoTheFieldAndACancelOrAFailureLeavesIt) {
    const struct {
        const char* name;
        bool picked;
        bool failed;
        int messages;
    } cases[] = {
        {"a folder picked", true, false, 0},
        {"cancelled", false, false, 0},
        {"the picker could not be shown", false, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(existing_);
        dialog_->choose = [&](std::wstring& folder, bool& failed) {
            failed = c.failed;
            if (c.picked) {
                folder = L"D:\\Picked";
            }
            return c.picked;
        };
        MessageBoxAnswer answer(window_, IDOK);
        Press(IDC_ADVANCED_BROWSE);
        EXPECT_EQ(dialog_->asks, 1);
        EXPECT_EQ(dialog_->asked, existing_) << "the picker starts at the field's folder";
        EXPECT_EQ(Field(), c.picked ? L"D:\\Picked" : existing_);
        EXPECT_EQ(answer.shown, c.messages);
        if (c.messages) {
            EXPECT_EQ(answer.text, TextFor(L"MSG_FILE_DIALOG_FAILED"));
        }
        EXPECT_EQ(dialog_->GetCurrentDir(), existing_) << "nothing taken before OK";
        DestroyWindow(window_);
    }
}

TEST_F(AdvancedAlone, TheRealPickerOpensOverTheDialogWithItsTitleAndItsCancelLeavesTheField) {
    Open(existing_);
    ShowWindow(window_, SW_SHOW);
    std::wstring title;
    OwnedDialogWatcher watcher(window_, [&](HWND picker) {
        title = testsupport::WindowTextOf(picker);
        PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    });
    Press(IDC_ADVANCED_BROWSE);
    EXPECT_EQ(watcher.Seen(), 1) << "a picker owned by the dialog";
    EXPECT_EQ(title, TextFor(L"IDS_ASDLG_BROWSE_TITLE"));
    EXPECT_EQ(Field(), existing_);
    EXPECT_TRUE(IsWindow(window_));
}

}  // namespace
