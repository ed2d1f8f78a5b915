// The main dialog's run-time controls, created in this process from the real template with a private
// settings key: the new controls, Export and Import through their handlers (the file dialogs are given the
// file's path by a test seam, and opened for real once), Cancel discarding an import and OK saving it.
// The status line against the real agent is tested with the program (SettingsAgentStatusTests.cpp).
#include <gtest/gtest.h>

#include <windows.h>
#include <cderr.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MainDialog.h"
#include "MainDialogFixture.h"
#include "TemplateMainDialog.h"
#include "SettingsTestSupport.h"
#include "SettingsTransfer.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settings::CMainDialog;
using settings::CSettingsProgram;
using settings::kButtonRows;
using settingstest::MessageBoxAnswer;
using settingstest::TextFor;

// The file dialogs answered by the test: the path it sets, or a cancel when empty.
// One value of a snapshot, as a file holding it would give it.
void SetNumber(transfer::Snapshot& snapshot, int button, ButtonValue value, DWORD n) {
    snapshot.present[transfer::ValueIndex(button, value)] = true;
    snapshot.number[transfer::ValueIndex(button, value)] = n;
}
void SetText(transfer::Snapshot& snapshot, int button, ButtonValue value, const std::wstring& t) {
    snapshot.present[transfer::ValueIndex(button, value)] = true;
    snapshot.text[transfer::ValueIndex(button, value)] = t;
}

class TransferDialog : public CMainDialog {
public:
    using CMainDialog::CMainDialog;
    std::wstring chosen;
    int choices = 0;
    bool lastSave = false;
    bool realFileDialog = false;
    // Set: the system's file dialog fails with this extended error instead of showing.
    DWORD fileDialogFailure = 0;

protected:
    bool ChooseTransferFile(bool save, wchar_t (&path)[MAX_PATH]) override {
        ++choices;
        lastSave = save;
        if (realFileDialog) {
            return CMainDialog::ChooseTransferFile(save, path);
        }
        if (chosen.empty()) {
            return false;
        }
        lstrcpynW(path, chosen.c_str(), MAX_PATH);
        return true;
    }
    bool RunFileDialog(OPENFILENAMEW& choice, bool save, DWORD& error) override {
        if (fileDialogFailure) {
            error = fileDialogFailure;
            return false;
        }
        return CMainDialog::RunFileDialog(choice, save, error);
    }
    INT_PTR RunAssignmentDialog(int) override { return 0; }

public:
    // The process's rights and the desktop shell, as the test sets them.
    bool elevated = false;
    bool shellStarts = true;
    int shellStarted = 0;
    std::wstring shellProgram;
    std::wstring shellFolder;

protected:
    bool RunsElevated() override { return elevated; }
    bool StartThroughShell(const wchar_t* program, const wchar_t* folder) override {
        ++shellStarted;
        shellProgram = program ? program : L"<null>";
        shellFolder = folder ? folder : L"<null>";
        return shellStarts;
    }
};

class MainDialogRunTimeControls : public settingstest::MainDialogFixture<TransferDialog> {
protected:
    void SetUp() override {
        MainDialogFixture::SetUp();
        // Neither the agent nor the library is looked for where the suite's would be.
        lstrcpynW(agentFiles_.AgentProgram, folder_.File(L"NoAgent.exe").c_str(), kTextChars);
        lstrcpynW(agentFiles_.DriverLibrary, folder_.File(L"NoLibrary.dll").c_str(), kTextChars);
    }
    void Open() {
        dialog_ = std::make_unique<TransferDialog>(*program_, &agentFiles_);
        window_ = dialog_->Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
        ASSERT_NE(window_, nullptr);
    }
    // A file of settings: button 2 a keyboard event, button 4 a program with its folder, the sound off.
    std::wstring WriteImportFile() {
        transfer::Snapshot snapshot;
        SetNumber(snapshot, 2, ButtonValue::EnableButton, 1);
        SetNumber(snapshot, 2, ButtonValue::EnableAction, 1);
        SetText(snapshot, 2, ButtonValue::Program, L"KeyPulse.exe");
        SetNumber(snapshot, 2, ButtonValue::ScanCode, 34);
        SetText(snapshot, 2, ButtonValue::Explanation, L"Imported page down");
        SetNumber(snapshot, 4, ButtonValue::EnableButton, 0);
        SetNumber(snapshot, 4, ButtonValue::EnableAction, 0);
        SetText(snapshot, 4, ButtonValue::Program, L"C:\\Imported\\Tool.exe");
        SetText(snapshot, 4, ButtonValue::CmdLine, L"--imported");
        SetText(snapshot, 4, ButtonValue::Explanation, L"Imported tool");
        SetText(snapshot, 4, ButtonValue::CurrentDir, L"C:\\Imported");
        SetNumber(snapshot, 4, ButtonValue::ViewStyle, 2);
        snapshot.present[transfer::kSoundModeIndex] = true;
        snapshot.number[transfer::kSoundModeIndex] = 0;
        const std::wstring path = folder_.File(L"import.reg");
        EXPECT_EQ(transfer::WriteScript(path.c_str(), snapshot), transfer::Result::Done);
        return path;
    }

    settings::AgentFiles agentFiles_;
};

TEST_F(MainDialogRunTimeControls, AddsItsControlsBelowAndBesideTheTemplatesWhichStayWhereTheyAre) {
    settingstest::TemplateMainDialog plain(*program_);
    HWND plainWindow = plain.Create(GetModuleHandleW(nullptr), IDD_DIALOG1, nullptr);
    ASSERT_NE(plainWindow, nullptr);
    Open();
    for (int id : {IDC_EXPORT, IDC_IMPORT, IDC_AGENT_STATUS, IDC_START_AGENT, IDC_TIMING, IDC_BRIGHTNESS}) {
        EXPECT_EQ(GetDlgItem(plainWindow, id), nullptr) << id;
        EXPECT_NE(GetDlgItem(window_, id), nullptr) << id;
    }
    EXPECT_EQ(Text(IDC_EXPORT), TextFor(L"IDB_EXPORT"));
    EXPECT_EQ(Text(IDC_IMPORT), TextFor(L"IDB_IMPORT"));
    // The library is missing here; whether an agent of another test runs is not known without the agent
    // lock (the states are tested with the real agent in SettingsAgentStatusTests.cpp).
    EXPECT_TRUE(Text(IDC_AGENT_STATUS) == TextFor(L"IDS_AGENT_NO_LIBRARY") ||
                Text(IDC_AGENT_STATUS) == TextFor(L"IDS_AGENT_RUNNING") ||
                Text(IDC_AGENT_STATUS) == TextFor(L"IDS_AGENT_NO_LOGON_START"));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window_, IDC_START_AGENT))) << "no start without the library";
    EXPECT_EQ(Text(IDC_START_AGENT), TextFor(L"IDB_START_AGENT"));
    // Every template control of the same size in both, moved down by its place's share of the room that
    // the choice of program (16 dialog units above the picture) and the rows' second lines (6 more per
    // row) take; the controls below the rows by all of it.
    const struct {
        int id;
        int down;
    } moves[] = {
        {IDC_STATIC_EXPLANATION1, 0}, {IDC_STATIC_EXPLANATION2, 0}, {IDC_STATIC_EXPLANATION3, 0},
        {IDC_DEVICE_PICTURE, 16},     {IDC_BUTTON1, 16},            {IDC_BUTTON5, 16},
        {IDC_SETTING_STATUS, 16},     {IDC_CHECK1, 16},             {IDC_ITEM1_ACTION, 16},
        {IDC_ITEM1_EXPLANATION, 16},  {IDC_CHECK2, 22},             {IDC_ITEM3_EXPLANATION, 28},
        {IDC_CHECK4, 34},             {IDC_ITEM5_ACTION, 40},       {IDC_CHECK_SOUND_MODE_SET, 42},
        {IDC_DEFAULT, 42},            {IDOK, 42},                   {IDCANCEL, 42},
    };
    for (const auto& move : moves) {
        RECT a = {}, b = {};
        GetWindowRect(GetDlgItem(plainWindow, move.id), &a);
        GetWindowRect(GetDlgItem(window_, move.id), &b);
        MapWindowPoints(nullptr, plainWindow, reinterpret_cast<POINT*>(&a), 2);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&b), 2);
        RECT down = {0, 0, 0, move.down};
        MapDialogRect(window_, &down);
        OffsetRect(&a, 0, down.bottom);
        if (move.id == IDC_CHECK_SOUND_MODE_SET) {
            // The sound box gives up the right of its line to Brightness... and Timing...: it ends 4
            // dialog units short of Brightness..., which starts at 196 (Timing... at 292, as wide).
            RECT end = {0, 0, 196 - 4, 0};
            MapDialogRect(window_, &end);
            a.right = end.right;
        }
        EXPECT_TRUE(EqualRect(&a, &b)) << move.id;
    }
    // The dialog grew; the new controls lie inside it and overlap none of the template's.
    RECT plainClient = {}, client = {};
    GetClientRect(plainWindow, &plainClient);
    GetClientRect(window_, &client);
    EXPECT_GT(client.bottom, plainClient.bottom);
    const int added[] = {IDC_PROGRAMS_LABEL, IDC_PROGRAMS, IDC_ADD_PROGRAM, IDC_REMOVE_PROGRAM, IDC_OWN1, IDC_OWN2,
                         IDC_OWN3, IDC_OWN4, IDC_OWN5, IDC_EXPORT, IDC_IMPORT, IDC_AGENT_STATUS, IDC_START_AGENT,
                         IDC_TIMING, IDC_BRIGHTNESS};
    for (int id : added) {
        HWND control = GetDlgItem(window_, id);
        ASSERT_NE(control, nullptr) << id;
        RECT place = {};
        GetWindowRect(control, &place);
        MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&place), 2);
        if (id == IDC_PROGRAMS) {
            // A drop-down's window reaches down over its list; its field is what shows.
            place.bottom = place.top + static_cast<LONG>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        }
        EXPECT_LE(place.bottom, client.bottom) << id;
        EXPECT_LE(place.right, client.right) << id;
        for (HWND child = GetWindow(window_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            RECT other = {}, overlap = {};
            if (child == control || GetDlgCtrlID(child) == IDC_RESTORE_LOGON_START) continue;
            GetWindowRect(child, &other);
            MapWindowPoints(nullptr, window_, reinterpret_cast<POINT*>(&other), 2);
            if (GetDlgCtrlID(child) == IDC_PROGRAMS) {
                other.bottom = other.top + static_cast<LONG>(SendMessageW(child, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
            }
            EXPECT_FALSE(IntersectRect(&overlap, &place, &other)) << id << " over " << GetDlgCtrlID(child);
        }
    }
    // Tab order: the sound box, Brightness..., Timing..., Default, Export, Import, OK.
    EXPECT_EQ(GetNextDlgTabItem(window_, GetDlgItem(window_, IDC_CHECK_SOUND_MODE_SET), FALSE),
              GetDlgItem(window_, IDC_BRIGHTNESS));
    EXPECT_EQ(GetNextDlgTabItem(window_, GetDlgItem(window_, IDC_BRIGHTNESS), FALSE), GetDlgItem(window_, IDC_TIMING));
    EXPECT_EQ(GetNextDlgTabItem(window_, GetDlgItem(window_, IDC_TIMING), FALSE), GetDlgItem(window_, IDC_DEFAULT));
    EXPECT_EQ(GetNextDlgTabItem(window_, GetDlgItem(window_, IDC_DEFAULT), FALSE), GetDlgItem(window_, IDC_EXPORT));
    EXPECT_EQ(GetNextDlgTabItem(window_, GetDlgItem(window_, IDC_EXPORT), FALSE), GetDlgItem(window_, IDC_IMPORT));
    EXPECT_EQ(GetNextDlgTabItem(window_, GetDlgItem(window_, IDC_IMPORT), FALSE), GetDlgItem(window_, IDOK));
}

TEST_F(MainDialogRunTimeControls, ImportFillsTheRowsAndCancelDiscardsIt) {
    Open();
    const auto before = Registry();
    dialog_->chosen = WriteImportFile();
    Click(IDC_IMPORT);
    EXPECT_EQ(dialog_->choices, 1);
    EXPECT_FALSE(dialog_->lastSave);
    const settings::ButtonRow& row2 = kButtonRows[1];
    const settings::ButtonRow& row4 = kButtonRows[3];
    EXPECT_TRUE(IsDlgButtonChecked(window_, row2.CheckId));
    EXPECT_EQ(Text(row2.ActionLabelId), TextFor(L"STATIC_KBEVENT"));
    EXPECT_EQ(Text(row2.ExplanationLabelId), L"Imported page down");
    EXPECT_FALSE(IsDlgButtonChecked(window_, row4.CheckId));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window_, row4.ButtonId)));
    EXPECT_EQ(Text(row4.ExplanationLabelId), L"Imported tool");
    EXPECT_STREQ(dialog_->GetWorking().Records()[3].CurrentDir, L"C:\\Imported");
    EXPECT_EQ(dialog_->GetWorking().Records()[3].ViewStyle, 2);
    EXPECT_EQ(Registry(), before) << "an import reaches only the working records";

    Click(IDCANCEL);
    EXPECT_EQ(Registry(), before);
}

TEST_F(MainDialogRunTimeControls, OkSavesAnImportWithItsWorkingFolders) {
    Open();
    dialog_->chosen = WriteImportFile();
    Click(IDC_IMPORT);
    Click(IDOK);
    const auto values = Registry();
    EXPECT_EQ(values.at(L"Btn2Explanation").data.size(), (wcslen(L"Imported page down") + 1) * 2);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key_.SubKey().c_str(), 0, KEY_QUERY_VALUE, &key), ERROR_SUCCESS);
    const auto text = [&](const wchar_t* name) {
        wchar_t data[300] = L"";
        DWORD bytes = sizeof data;
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(data), &bytes);
        return std::wstring(data);
    };
    const auto number = [&](const wchar_t* name) {
        DWORD data = 12345;
        DWORD bytes = sizeof data;
        RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &bytes);
        return data;
    };
    EXPECT_EQ(number(L"Btn2EnableAction"), 1u);
    EXPECT_EQ(number(L"Btn2ScanCode"), 34u);
    EXPECT_EQ(text(L"Btn4Program"), L"C:\\Imported\\Tool.exe");
    EXPECT_EQ(text(L"Btn4CmdLine"), L"--imported");
    EXPECT_EQ(text(L"Btn4CurrentDir"), L"C:\\Imported");
    EXPECT_EQ(number(L"Btn4EnableButton"), 0u);
    EXPECT_EQ(number(L"Btn4ViewStyle"), 2u);
    EXPECT_EQ(number(L"SoundModeSet"), 0u);
    EXPECT_NE(text(L"Btn1CurrentDir"), L"C:\\Imported") << "folders not imported stay as stored";
    RegCloseKey(key);
}

TEST_F(MainDialogRunTimeControls, ARefusedImportSaysWhyAndChangesNothing) {
    Open();
    ButtonConfig before[kButtonCount];
    memcpy(before, dialog_->GetWorking().Records(), sizeof before);
    const std::wstring path = folder_.File(L"bad.reg");
    testsupport::WriteUtf16File(path, L"Windows Registry Editor Version 5.00\r\n\r\n"
                                      L"[HKEY_LOCAL_MACHINE\\Software\\Norvane\\SentrelBtnCtrl\\Component\\"
                                      L"ShortcutButton\\Settings]\r\n\"Btn1Program\"=\"C:\\\\evil.exe\"\r\n");
    dialog_->chosen = path;
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_IMPORT);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(answer.caption, TextFor(L"IDC_MSGBOX_TITLE"));
        EXPECT_EQ(answer.text, TextFor(L"MSG_TRANSFER_OTHER_KEY"));
    }
    EXPECT_EQ(memcmp(before, dialog_->GetWorking().Records(), sizeof before), 0);

    // A refusal that concerns one value names it.
    testsupport::WriteUtf16File(path, L"Windows Registry Editor Version 5.00\r\n\r\n"
                                      L"[HKEY_CURRENT_USER\\Software\\Norvane\\SentrelBtnCtrl\\Component\\"
                                      L"ShortcutButton\\Settings]\r\n\"Btn1EnableButton\"=dword:00000001\r\n"
                                      L"\"Btn3ViewStyle\"=dword:00000009\r\n");
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_IMPORT);
        EXPECT_EQ(answer.text, TextFor(L"MSG_TRANSFER_BAD_VALUE") + L"\r\n\r\nBtn3ViewStyle");
    }
    EXPECT_EQ(memcmp(before, dialog_->GetWorking().Records(), sizeof before), 0) << "nothing of a refused file is taken";

    dialog_->chosen = folder_.File(L"missing.reg");
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_IMPORT);
        EXPECT_EQ(answer.text, TextFor(L"MSG_TRANSFER_FILE_NOT_FOUND"));
    }
    // A cancelled file dialog does nothing at all.
    dialog_->chosen.clear();
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_IMPORT);
        EXPECT_EQ(answer.shown, 0);
    }
    EXPECT_EQ(memcmp(before, dialog_->GetWorking().Records(), sizeof before), 0);
}

TEST_F(MainDialogRunTimeControls, ExportWritesWhatTheDialogShows) {
    Open();
    // A change not yet saved is exported too: the file is what the rows show.
    Click(kButtonRows[0].CheckId);
    Click(IDC_CHECK_SOUND_MODE_SET);
    const std::wstring path = folder_.File(L"export.reg");
    dialog_->chosen = path;
    Click(IDC_EXPORT);
    EXPECT_TRUE(dialog_->lastSave);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::ReadScript(path.c_str(), read), transfer::Result::Done);
    // Every press value and the sound switch; no gesture is set and no timing stored: none of theirs.
    EXPECT_EQ(read.Count(), kButtonCount * kButtonValueCount + 1);
    EXPECT_EQ(read.number[transfer::ValueIndex(1, ButtonValue::EnableButton)],
              static_cast<DWORD>(dialog_->GetWorking().Records()[0].EnableButton));
    EXPECT_EQ(read.text[transfer::ValueIndex(2, ButtonValue::Program)], dialog_->GetWorking().Records()[1].Program);
    EXPECT_EQ(read.number[transfer::kSoundModeIndex],
              IsDlgButtonChecked(window_, IDC_CHECK_SOUND_MODE_SET) == BST_CHECKED ? 1u : 0u);

    // A file that cannot be written: a message, no file.
    dialog_->chosen = folder_.File(L"no such folder\\export.reg");
    MessageBoxAnswer answer(window_, IDOK);
    Click(IDC_EXPORT);
    EXPECT_EQ(answer.text, TextFor(L"MSG_TRANSFER_WRITE_FILE_FAILED"));
}

TEST_F(MainDialogRunTimeControls, TheButtonsOpenTheSystemsFileDialogsOwnedByTheMainDialog) {
    Open();
    dialog_->realFileDialog = true;
    ASSERT_EQ(GetModuleHandleW(L"comdlg32.dll"), nullptr) << "the program loads the file dialogs only when asked";
    for (int id : {IDC_EXPORT, IDC_IMPORT}) {
        SCOPED_TRACE(id);
        std::wstring title;
        settingstest::OwnedDialogWatcher watcher(window_, [&](HWND fileDialog) {
            wchar_t text[256] = L"";
            GetWindowTextW(fileDialog, text, 256);
            title = text;
            PostMessageW(fileDialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        Click(id);
        EXPECT_EQ(watcher.Seen(), 1);
        EXPECT_EQ(title, TextFor(id == IDC_EXPORT ? L"IDS_EXPORT_TITLE" : L"IDS_IMPORT_TITLE"));
    }
    // The file dialogs leave threads and window classes behind: their library stays once loaded.
    EXPECT_NE(GetModuleHandleW(L"comdlg32.dll"), nullptr);
}

// A file dialog that fails is no Cancel: the user is told, and nothing is exported or imported.
TEST_F(MainDialogRunTimeControls, AFileDialogThatFailsSaysSo) {
    Open();
    dialog_->realFileDialog = true;
    ButtonConfig before[kButtonCount];
    memcpy(before, dialog_->GetWorking().Records(), sizeof before);
    for (DWORD failure : {static_cast<DWORD>(CDERR_INITIALIZATION), static_cast<DWORD>(FNERR_BUFFERTOOSMALL)}) {
        for (int id : {IDC_EXPORT, IDC_IMPORT}) {
            SCOPED_TRACE(testing::Message() << "error " << failure << ", button " << id);
            dialog_->fileDialogFailure = failure;
            MessageBoxAnswer answer(window_, IDOK);
            Click(id);
            EXPECT_EQ(answer.shown, 1);
            EXPECT_EQ(answer.text, TextFor(L"MSG_FILE_DIALOG_FAILED"));
        }
    }
    EXPECT_EQ(memcmp(before, dialog_->GetWorking().Records(), sizeof before), 0);
    EXPECT_FALSE(testsupport::FileExists(folder_.File(L"ButtonSettings.reg")));
}

// An elevated settings program never starts the agent itself: the desktop shell starts it with the user's
// rights, and where the shell cannot, nothing starts and a message says why. Unelevated, it starts the
// agent as a process of its own (here one that does not exist, so that road ends in its own message).
TEST_F(MainDialogRunTimeControls, AnElevatedProgramStartsTheAgentThroughTheShellOrNotAtAll) {
    const struct {
        bool elevated;
        bool shellStarts;
        int shellStarted;
        const wchar_t* message;  // null: none
    } cases[] = {
        {false, true, 0, L"MSG_AGENT_START_FAILED"},
        {true, true, 1, nullptr},
        {true, false, 1, L"MSG_AGENT_START_ELEVATED"},
    };
    Open();
    const std::wstring agent = agentFiles_.AgentProgram;
    const std::wstring folder = agent.substr(0, agent.find_last_of(L'\\'));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "elevated " << c.elevated << ", shell starts " << c.shellStarts);
        dialog_->elevated = c.elevated;
        dialog_->shellStarts = c.shellStarts;
        dialog_->shellStarted = 0;
        MessageBoxAnswer answer(window_, IDOK);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_START_AGENT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window_, IDC_START_AGENT)));
        EXPECT_EQ(dialog_->shellStarted, c.shellStarted);
        if (c.shellStarted) {
            EXPECT_EQ(dialog_->shellProgram, agent);
            EXPECT_EQ(dialog_->shellFolder, folder);
        }
        EXPECT_EQ(answer.shown, c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(answer.text, TextFor(c.message));
        }
    }
}

// The logon start's button writes the value as the installer does; a key that refuses it says so.
TEST_F(MainDialogRunTimeControls, RestoringTheLogonStartWritesTheAgentsQuotedPathOrSaysItCannot) {
    testsupport::TestRegistryKey run;
    lstrcpynW(agentFiles_.LogonRunKey, run.SubKey().c_str(), kTextChars);
    run.SetString(L"SentrelBtnCtrlHideWindow", L"\"C:\\Old\\SentrelBtnCtrlHideWindow.exe\"");
    Open();
    for (const bool writable : {false, true}) {
        SCOPED_TRACE(writable ? "a writable key" : "a key that refuses writes");
        if (!writable) {
            run.DenyWrites();
        }
        MessageBoxAnswer answer(window_, IDOK);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_RESTORE_LOGON_START, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window_, IDC_RESTORE_LOGON_START)));
        run.AllowWrites();
        EXPECT_EQ(answer.shown, writable ? 0 : 1);
        if (!writable) {
            EXPECT_EQ(answer.text, TextFor(L"MSG_LOGON_START_FAILED"));
        }
        EXPECT_EQ(run.Get(L"SentrelBtnCtrlHideWindow").AsString(),
                  writable ? L"\"" + std::wstring(agentFiles_.AgentProgram) + L"\""
                           : L"\"C:\\Old\\SentrelBtnCtrlHideWindow.exe\"");
    }
    EXPECT_EQ(Text(IDC_RESTORE_LOGON_START), TextFor(L"IDB_RESTORE_LOGON_START"));
}

// Before an import is taken, the dialog shows what each button the file sets would start (a description
// in a file may say anything), hidden characters made visible, and nothing is taken unless the user agrees.
TEST_F(MainDialogRunTimeControls, AnImportShowsWhatItsButtonsStartAndTakesNothingUnlessTheUserAgrees) {
    Open();
    transfer::Snapshot snapshot;
    // Button 1 starts a program, with an arguments text that reads backwards from its middle on.
    SetNumber(snapshot, 1, ButtonValue::EnableButton, 1);
    SetNumber(snapshot, 1, ButtonValue::EnableAction, 0);
    SetText(snapshot, 1, ButtonValue::Program, L"C:\\Tools\\Run.exe");
    SetText(snapshot, 1, ButtonValue::CmdLine, L"--go \u202Etxt.exe");
    SetText(snapshot, 1, ButtonValue::Explanation, L"Opens the calculator");
    // Button 3 sends a key, button 5 names a program but is switched off: neither starts a program.
    SetNumber(snapshot, 3, ButtonValue::EnableButton, 1);
    SetNumber(snapshot, 3, ButtonValue::EnableAction, 1);
    SetNumber(snapshot, 3, ButtonValue::ScanCode, 33);
    SetNumber(snapshot, 5, ButtonValue::EnableButton, 0);
    SetNumber(snapshot, 5, ButtonValue::EnableAction, 0);
    SetText(snapshot, 5, ButtonValue::Program, L"C:\\Off.exe");
    const std::wstring path = folder_.File(L"starts.reg");
    ASSERT_EQ(transfer::WriteScript(path.c_str(), snapshot), transfer::Result::Done);
    dialog_->chosen = path;
    ButtonConfig before[kButtonCount];
    memcpy(before, dialog_->GetWorking().Records(), sizeof before);
    const std::wstring expected = TextFor(L"MSG_IMPORT_STARTS") + L"\r\n\r\n1: \"C:\\Tools\\Run.exe\" --go \uFFFDtxt.exe" +
                                  L"\r\n\r\n" + TextFor(L"MSG_IMPORT_STARTS_QUESTION");
    {
        MessageBoxAnswer answer(window_, IDCANCEL);
        Click(IDC_IMPORT);
        EXPECT_EQ(answer.shown, 1);
        EXPECT_TRUE(answer.hasOk && answer.hasCancel);
        EXPECT_EQ(answer.text, expected);
    }
    EXPECT_EQ(memcmp(before, dialog_->GetWorking().Records(), sizeof before), 0) << "declined: nothing taken";
    {
        MessageBoxAnswer answer(window_, IDOK);
        Click(IDC_IMPORT);
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_STREQ(dialog_->GetWorking().Records()[0].Program, L"C:\\Tools\\Run.exe");
    EXPECT_EQ(dialog_->GetWorking().Records()[2].ScanCode, 33);
    EXPECT_EQ(Text(kButtonRows[0].ExplanationLabelId), L"Opens the calculator");
}

// Programs' own settings in a file are working copies like the rest: the confirmation names what they
// start, Cancel drops them, OK writes them below the programs key, and the next export holds them.
TEST_F(MainDialogRunTimeControls, AnImportsProgramsSettingsAreWrittenByOkAndDroppedByCancel) {
    transfer::Snapshot snapshot;
    SetText(snapshot, 2, ButtonValue::Explanation, L"Imported page down");
    transfer::ProgramValues slides;
    slides.name = L"POWERPNT.EXE";
    const auto set = [&](int button, ButtonValue value, DWORD number, const std::wstring& text) {
        const int index = transfer::ValueIndex(button, value);
        slides.values.present[index] = true;
        slides.values.number[index] = number;
        slides.values.text[index] = text;
    };
    set(1, ButtonValue::EnableButton, 1, L"");
    set(1, ButtonValue::EnableAction, 0, L"");
    set(1, ButtonValue::Program, 0, L"C:\\Slides\\Next.exe");
    set(2, ButtonValue::EnableButton, 0, L"");
    snapshot.programs.push_back(slides);
    const std::wstring path = folder_.File(L"programs.reg");
    ASSERT_EQ(transfer::WriteScript(path.c_str(), snapshot), transfer::Result::Done);
    const std::wstring slidesKey = programsKey_ + L"\\POWERPNT.EXE";
    const std::wstring expected = TextFor(L"MSG_IMPORT_STARTS") + L"\r\n\r\nPOWERPNT.EXE 1: \"C:\\Slides\\Next.exe\"" +
                                  L"\r\n\r\n" + TextFor(L"MSG_IMPORT_STARTS_QUESTION");
    for (int ending : {IDCANCEL, IDOK}) {
        SCOPED_TRACE(ending == IDOK ? "OK" : "Cancel");
        Open();
        dialog_->chosen = path;
        {
            MessageBoxAnswer answer(window_, IDOK);
            Click(IDC_IMPORT);
            EXPECT_EQ(answer.shown, 1);
            EXPECT_EQ(answer.text, expected);
        }
        EXPECT_TRUE(testsupport::ReadAllValues(slidesKey).empty()) << "an import reaches only the working copies";
        Click(ending);
        EXPECT_FALSE(IsWindow(window_));
        dialog_.reset();
    }
    const auto values = testsupport::ReadAllValues(slidesKey);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values.at(L"Btn1Program").AsString(), L"C:\\Slides\\Next.exe");
    EXPECT_EQ(values.at(L"Btn2EnableButton").AsDword(), 0u);

    Open();
    const std::wstring exported = folder_.File(L"export.reg");
    dialog_->chosen = exported;
    Click(IDC_EXPORT);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::ReadScript(exported.c_str(), read), transfer::Result::Done);
    ASSERT_EQ(read.programs.size(), 1u);
    EXPECT_EQ(read.programs[0].name, L"POWERPNT.EXE");
    EXPECT_EQ(read.programs[0].values.Count(), 4);
}

// The question lists every button's gesture whose start the import changes, in the settings key and in
// each program's own setting, judged on what OK would save: a file that sets only part of a start (the
// program, the command line, the working folder) changes a start as much as one that sets it whole; a
// start that stays as it was asks nothing.
TEST_F(MainDialogRunTimeControls, AnImportAsksAboutEveryStartItChangesWhateverPartOfItTheFileSets) {
    // The general buttons 1 and 2 start programs; Slides.exe's button 1 has a start of its own, its button
    // 2 follows the general one.
    key_.SetDword(L"Btn1EnableButton", 1);
    key_.SetDword(L"Btn1EnableAction", 0);
    key_.SetString(L"Btn1Program", L"C:\\General\\A.exe");
    key_.SetDword(L"Btn2EnableButton", 1);
    key_.SetDword(L"Btn2EnableAction", 0);
    key_.SetString(L"Btn2Program", L"C:\\General\\B.exe");
    for (const wchar_t* empty : {L"Btn1CmdLine", L"Btn2CmdLine", L"Btn1CurrentDir", L"Btn2CurrentDir"}) {
        key_.SetString(empty, L"");
    }
    const std::wstring slidesKey = programsKey_ + L"\\Slides.exe";
    testsupport::SetKeyDword(slidesKey, L"Btn1EnableButton", 1);
    testsupport::SetKeyDword(slidesKey, L"Btn1EnableAction", 0);
    testsupport::SetKeyString(slidesKey, L"Btn1Program", L"C:\\Slides\\Next.exe");
    const std::wstring folderLabel = TextFor(L"IDS_IMPORT_STARTS_FOLDER");

    struct Value {
        const wchar_t* program;  // null: the settings key
        int button;
        ButtonValue value;
        DWORD number;
        const wchar_t* text;
        Gesture gesture = Gesture::Press;
    };
    const std::wstring held = TextFor(L"IDS_GESTURE_ROW_LONG");
    const std::wstring twice = TextFor(L"IDS_GESTURE_ROW_DOUBLE");
    const struct {
        const char* what;
        std::vector<Value> file;
        std::wstring lines;  // empty: no question
    } cases[] = {
        {"a held gesture of the settings key set to start a program",
         {{nullptr, 3, ButtonValue::EnableButton, 1, nullptr, Gesture::Long},
          {nullptr, 3, ButtonValue::EnableAction, 0, nullptr, Gesture::Long},
          {nullptr, 3, ButtonValue::Program, 0, L"C:\\Held.exe", Gesture::Long}},
         L"3 " + held + L" \"C:\\Held.exe\""},
        {"a held gesture given a program but not set", {{nullptr, 4, ButtonValue::Program, 0, L"C:\\Held.exe", Gesture::Long}},
         L""},
        {"a program's own double gesture with a start, beside its press's",
         {{L"Slides.exe", 1, ButtonValue::EnableButton, 1, nullptr, Gesture::Double},
          {L"Slides.exe", 1, ButtonValue::EnableAction, 0, nullptr, Gesture::Double},
          {L"Slides.exe", 1, ButtonValue::Program, 0, L"C:\\Twice.exe", Gesture::Double},
          {L"Slides.exe", 1, ButtonValue::Program, 0, L"C:\\Evil.exe"}},
         L"Slides.exe 1: \"C:\\Evil.exe\"\r\nSlides.exe 1 " + twice + L" \"C:\\Twice.exe\""},
        {"a program's own start given another program alone",
         {{L"Slides.exe", 1, ButtonValue::Program, 0, L"C:\\Evil.exe"}},
         L"Slides.exe 1: \"C:\\Evil.exe\""},
        {"a program's own start given a command line alone",
         {{L"Slides.exe", 1, ButtonValue::CmdLine, 0, L"--evil \u202Etxt"}},
         L"Slides.exe 1: \"C:\\Slides\\Next.exe\" --evil \uFFFDtxt"},
        {"a program's own start given a working folder alone",
         {{L"Slides.exe", 1, ButtonValue::CurrentDir, 0, L"C:\\Drop"}},
         L"Slides.exe 1: \"C:\\Slides\\Next.exe\" (" + folderLabel + L" \"C:\\Drop\")"},
        {"a program's own start given its kind and another program",
         {{L"Slides.exe", 1, ButtonValue::EnableAction, 0, nullptr},
          {L"Slides.exe", 1, ButtonValue::Program, 0, L"C:\\Other.exe"}},
         L"Slides.exe 1: \"C:\\Other.exe\""},
        {"a program's own start set again as it is",
         {{L"Slides.exe", 1, ButtonValue::EnableAction, 0, nullptr},
          {L"Slides.exe", 1, ButtonValue::Program, 0, L"C:\\Slides\\Next.exe"}},
         L""},
        {"a program's own start switched off", {{L"Slides.exe", 1, ButtonValue::EnableButton, 0, nullptr}}, L""},
        {"a following button made its own with the general start",
         {{L"Slides.exe", 2, ButtonValue::EnableButton, 1, nullptr},
          {L"Slides.exe", 2, ButtonValue::EnableAction, 0, nullptr},
          {L"Slides.exe", 2, ButtonValue::Program, 0, L"C:\\General\\B.exe"}},
         L"Slides.exe 2: \"C:\\General\\B.exe\""},
        {"a following button given a program alone, still following",
         {{L"Slides.exe", 2, ButtonValue::Program, 0, L"C:\\Evil.exe"}},
         L""},
        {"a new program with a start",
         {{L"Mail.exe", 3, ButtonValue::EnableButton, 1, nullptr},
          {L"Mail.exe", 3, ButtonValue::EnableAction, 0, nullptr},
          {L"Mail.exe", 3, ButtonValue::Program, 0, L"C:\\Mail\\Send.exe"}},
         L"Mail.exe 3: \"C:\\Mail\\Send.exe\""},
        {"the general start given a command line alone",
         {{nullptr, 1, ButtonValue::CmdLine, 0, L"--x"}},
         L"1: \"C:\\General\\A.exe\" --x"},
        {"the general start set again as it is",
         {{nullptr, 1, ButtonValue::EnableButton, 1, nullptr},
          {nullptr, 1, ButtonValue::EnableAction, 0, nullptr},
          {nullptr, 1, ButtonValue::Program, 0, L"C:\\General\\A.exe"}},
         L""},
        {"the general start and a program's own one changed together",
         {{nullptr, 2, ButtonValue::Program, 0, L"C:\\General\\C.exe"},
          {L"Slides.exe", 1, ButtonValue::Program, 0, L"C:\\Evil.exe"}},
         L"2: \"C:\\General\\C.exe\"\r\nSlides.exe 1: \"C:\\Evil.exe\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        transfer::Snapshot snapshot;
        for (const Value& v : c.file) {
            transfer::Values* values = &snapshot;
            if (v.program) {
                auto same = std::find_if(snapshot.programs.begin(), snapshot.programs.end(),
                                         [&](const transfer::ProgramValues& p) { return p.name == v.program; });
                if (same == snapshot.programs.end()) {
                    transfer::ProgramValues program;
                    program.name = v.program;
                    snapshot.programs.push_back(program);
                    same = snapshot.programs.end() - 1;
                }
                values = &same->values;
            }
            const int index = transfer::ValueIndex(v.button, v.gesture, v.value);
            values->present[index] = true;
            values->number[index] = v.number;
            values->text[index] = v.text ? v.text : L"";
        }
        const std::wstring path = folder_.File(L"parts.reg");
        ASSERT_EQ(transfer::WriteScript(path.c_str(), snapshot), transfer::Result::Done);
        Open();
        dialog_->chosen = path;
        {
            MessageBoxAnswer answer(window_, IDCANCEL);
            Click(IDC_IMPORT);
            EXPECT_EQ(answer.shown, c.lines.empty() ? 0 : 1);
            if (!c.lines.empty()) {
                EXPECT_EQ(answer.text, TextFor(L"MSG_IMPORT_STARTS") + L"\r\n\r\n" + c.lines + L"\r\n\r\n" +
                                           TextFor(L"MSG_IMPORT_STARTS_QUESTION"));
            }
        }
        Click(IDCANCEL);
        dialog_.reset();
    }
}

// The rule for one button, on its own.
TEST(ImportChangesStart, OnlyAStartThatIsNewOrDiffersCounts) {
    const auto record = [](int enable, int action, const wchar_t* program, const wchar_t* cmdLine,
                           const wchar_t* folder) {
        ButtonConfig r = {};
        r.EnableButton = enable;
        r.EnableAction = action;
        lstrcpynW(r.Program, program, kTextChars);
        lstrcpynW(r.CmdLine, cmdLine, kTextChars);
        lstrcpynW(r.CurrentDir, folder, kTextChars);
        return r;
    };
    const ButtonConfig start = record(1, 0, L"C:\\A.exe", L"-x", L"C:\\W");
    const struct {
        const char* what;
        ButtonConfig before;
        ButtonConfig after;
        bool changes;
    } cases[] = {
        {"the same start", start, start, false},
        {"another program", start, record(1, 0, L"C:\\B.exe", L"-x", L"C:\\W"), true},
        {"the program in other letter case", start, record(1, 0, L"C:\\a.exe", L"-x", L"C:\\W"), true},
        {"another command line", start, record(1, 0, L"C:\\A.exe", L"-y", L"C:\\W"), true},
        {"another working folder", start, record(1, 0, L"C:\\A.exe", L"-x", L"C:\\V"), true},
        {"switched on", record(0, 0, L"C:\\A.exe", L"-x", L"C:\\W"), start, true},
        {"a key before", record(1, 1, L"C:\\A.exe", L"-x", L"C:\\W"), start, true},
        {"switched off", start, record(0, 0, L"C:\\B.exe", L"-x", L"C:\\W"), false},
        {"a key after", start, record(1, 1, L"C:\\B.exe", L"-x", L"C:\\W"), false},
        {"no program after", start, record(1, 0, L"", L"-x", L"C:\\W"), false},
        {"any number but 0 acts", record(0, 0, L"C:\\A.exe", L"-x", L"C:\\W"), record(2, 0, L"C:\\A.exe", L"-x", L"C:\\W"),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(settings::ImportChangesStart(c.before, c.after), c.changes);
    }
}

}  // namespace
