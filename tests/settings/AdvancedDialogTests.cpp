// The advanced settings dialog, opened by the assignment dialog's hidden button as the program would
// open it (modally), and acted on while it runs.
#include <gtest/gtest.h>

#include <string>

#include "ButtonDialogFixture.h"
#include "SettingsTestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settingstest::ButtonDialogTest;
using settingstest::OwnedDialogWatcher;
using settingstest::TextFor;

// The buffer starts empty, so a control that is missing yields an empty string rather than
// garbage. At most 1023 characters come back; the longest text the command line field lets a user
// type, 521, fits.
std::wstring TextOf(HWND dialog, int id) {
    wchar_t text[1024] = L"";
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
}

class AdvancedTest : public ButtonDialogTest {
protected:
    AdvancedTest() {
        tool_ = folder_.File(L"Tool.exe");
        testsupport::WriteUtf16File(tool_, L"");
    }
    // What the advanced dialog showed when it opened.
    struct Seen {
        std::wstring caption, commandLine, folder, commandLineLabel, folderLabel, ok, cancel;
        LRESULT commandLineLimit = 0, folderLimit = 0;
    };
    // Opens the advanced dialog through the hidden button; `act` runs on it once it is up, then the
    // button `close` ends it.
    Seen RunAdvanced(const std::wstring& typed, int close) {
        Seen seen;
        OwnedDialogWatcher watcher(window_, [&](HWND advanced) {
            wchar_t caption[256] = L"";
            GetWindowTextW(advanced, caption, 256);
            seen.caption = caption;
            seen.commandLine = TextOf(advanced, IDC_ASDLG_CMDLINE);
            seen.folder = TextOf(advanced, IDC_ASDLG_CURRENT_DIR);
            seen.commandLineLabel = TextOf(advanced, IDC_ASDLG_CMDLINE_LABEL);
            seen.ok = TextOf(advanced, IDOK);
            seen.cancel = TextOf(advanced, IDCANCEL);
            for (HWND child = GetWindow(advanced, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                if (GetDlgCtrlID(child) == -1 || GetDlgCtrlID(child) == 0xFFFF) {
                    wchar_t text[256] = L"";
                    GetWindowTextW(child, text, 256);
                    seen.folderLabel = text;
                }
            }
            seen.commandLineLimit = SendDlgItemMessageW(advanced, IDC_ASDLG_CMDLINE, EM_GETLIMITTEXT, 0, 0);
            seen.folderLimit = SendDlgItemMessageW(advanced, IDC_ASDLG_CURRENT_DIR, EM_GETLIMITTEXT, 0, 0);
            SetDlgItemTextW(advanced, IDC_ASDLG_CMDLINE, typed.c_str());
            PostMessageW(GetDlgItem(advanced, close), BM_CLICK, 0, 0);
        });
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_BTNXXDLG_ADVANCED, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(IDC_BTNXXDLG_ADVANCED)));
        EXPECT_EQ(watcher.Seen(), 1) << "the advanced dialog opened once, owned by the assignment dialog";
        return seen;
    }
    std::wstring tool_;
};

TEST_F(AdvancedTest, ShowsTheCommandLineAndTheButtonsFolderAndOkGivesTheEditBack) {
    SetRecord(1, 1, 0, tool_, L"-a", L"Runs the tool", 1000, 0, L"D:\\Button Folder");
    Open(1);
    const std::wstring before = Text(IDC_BTNXXDLG_CMDLINE);
    ASSERT_EQ(before, Quoted(tool_) + L" -a");
    const Seen seen = RunAdvanced(Quoted(tool_) + L" --edited", IDOK);
    EXPECT_EQ(seen.caption, TextFor(L"IDD_BTNXXDLG_AS"));
    EXPECT_EQ(seen.commandLineLabel, TextFor(L"IDS_ASDLG_CMDLINE"));
    EXPECT_EQ(seen.folderLabel, TextFor(L"IDS_ASDLG_CURRENT_DIR"));
    EXPECT_EQ(seen.ok, TextFor(L"IDOK"));
    EXPECT_EQ(seen.cancel, TextFor(L"IDCANCEL"));
    EXPECT_EQ(seen.commandLine, before);
    EXPECT_EQ(seen.folder, L"D:\\Button Folder");
    // A record's whole command line: the quoted program, a blank, the arguments.
    EXPECT_EQ(seen.commandLineLimit, 2 * 259 + 3);
    EXPECT_EQ(seen.folderLimit, 259);

    // The edited command line is back in the assignment dialog; its explanation is not rebuilt.
    EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), Quoted(tool_) + L" --edited");
    EXPECT_EQ(Text(IDC_BTNXXDLG_EXPLANATION), L"Runs the tool");
    // The assignment dialog's OK checks and stores it; the folder is only shown.
    Click(IDOK);
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(Record(1).Program, tool_);
    EXPECT_STREQ(Record(1).CmdLine, L"--edited");
    EXPECT_STREQ(Record(1).CurrentDir, L"D:\\Button Folder");
}

TEST_F(AdvancedTest, ALongCommandLineGoesThereAndBackWhole) {
    const std::wstring arguments = L"--b " + std::wstring(255, L'z');
    SetRecord(2, 1, 0, tool_, arguments, L"Long", 1000, 0, L"D:\\Folder");
    Open(2);
    const std::wstring before = Text(IDC_BTNXXDLG_CMDLINE);
    ASSERT_EQ(before, Quoted(tool_) + L" " + arguments);
    const Seen seen = RunAdvanced(before, IDOK);
    EXPECT_EQ(seen.commandLine, before);
    EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), before);
    Click(IDOK);
    ASSERT_FALSE(IsOpen());
    EXPECT_EQ(Record(2).CmdLine, arguments);
}

TEST_F(AdvancedTest, CancelLeavesTheCommandLineAndAnEmptyFolderShowsTheCurrentOne) {
    SetRecord(1, 1, 0, tool_, L"-a", L"Runs the tool", 1000, 0, L"");
    Open(1);
    const std::wstring before = Text(IDC_BTNXXDLG_CMDLINE);
    const Seen seen = RunAdvanced(L"anything else", IDCANCEL);
    wchar_t current[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(seen.folder, current);
    EXPECT_EQ(Text(IDC_BTNXXDLG_CMDLINE), before);
    EXPECT_TRUE(IsOpen());
}

}  // namespace
