// The real settings program's "/export FILE" and "/import FILE" switches, on the fixed settings key: exit
// codes, the one-line reason on standard error, no window, working while a dialog of another instance is
// open; and the exported file read by Wine's own "reg import".
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>

#include "ButtonStore.h"
#include "ProgramSettings.h"
#include "CcHandles.h"
#include "SettingsProgram.h"
#include "SettingsTestSupport.h"
#include "SettingsTransfer.h"
#include "TestSupport.h"
#include "TextKeys.h"
#include "TextMgr.h"

namespace {

using testsupport::Format;
using transfer::Result;

// Runs the built settings program as a child process and judges it from outside: its exit code,
// its output, the files it writes and the registry values it leaves. The usual path is to fill the
// settings key, take a copy of its values, run a switch and compare the key with the copy. The
// fixture empties the keys around each of its tests, since the program and the tests share the
// same fixed keys under HKEY_CURRENT_USER. The last test starts no process and checks the mutex
// decision alone.
std::wstring Program() { return testsupport::SuiteBinPath(L"SentrelBtnCtrlGuiDlg.exe"); }

// Whatever the current account holds under these keys is lost. The results are ignored, so a key
// that is not there is no failure.
void DeleteSettingsKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, kButtonSettingsKey);
    RegDeleteTreeW(HKEY_CURRENT_USER, kProgramSettingsKey);
    RegDeleteKeyW(HKEY_CURRENT_USER, kProgramSettingsKey);
}

// A value in program `program`'s own key.
void SetProgramValue(const std::wstring& program, const std::wstring& name, DWORD type, const void* data, DWORD bytes) {
    // Creates the program's key, and any parent it lacks, on the first value. A failed ASSERT_EQ
    // returns from this helper only, so the calling test goes on; tests that depend on the values
    // have to check them afterwards.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, ProgramKeyPath(kProgramSettingsKey, program.c_str()).c_str(), 0, nullptr,
                              0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // For a REG_SZ the caller's byte count has to include the terminating null, as in the
    // Btn1Program call below.
    RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes);
    RegCloseKey(key);
}

using settingstest::ProgramText;

std::string Utf8(const std::wstring& text) {
    // The first call only measures and the second one fills. The length is passed explicitly, so
    // no terminating null is counted and the string holds exactly the text's bytes. An empty text
    // gives 0 bytes and an empty string.
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], bytes, nullptr, nullptr);
    return out;
}

// Every known value, every gesture's and the timings, with texts that need escaping and one with a line
// break.
void StoreAllValues() {
    // The values differ by button and mostly by gesture, so that a value exported or imported
    // under the wrong name shows up in the comparison.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const auto dword = [&](const std::wstring& name, DWORD value) {
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    };
    const auto text = [&](const std::wstring& name, const std::wstring& value) {
        // The size is in bytes and counts the terminating null: an empty text is stored as 2
        // bytes, not as a value without data.
        RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    };
    for (int button = 1; button <= kButtonCount; ++button) {
        for (const wchar_t* gesture : {L"", L"Long", L"Double"}) {
            const std::wstring part = gesture;
            // The gesture stands between the button and the value's name: Btn2Program for the
            // press, Btn2LongProgram and Btn2DoubleProgram for the other two.
            const std::wstring btn = Format(L"Btn%d", button) + part;
            dword(btn + L"EnableButton", button % 2);
            dword(btn + L"EnableAction", button % 2);
            // For button 1 the stored text is C:\Program Files\Tool 1\"q".exe: a backslash
            // directly before a quote, where an error in escaping either of them would change the
            // text.
            text(btn + L"Program", Format(L"C:\\Program Files\\Tool %d\\\"q\".exe", button) + part);
            text(btn + L"CmdLine", Format(L"--x \"a b\" %d", button) + part);
            dword(btn + L"ScanCode", 1000 + button);
            text(btn + L"Explanation", button == 2 ? L"Two\r\nlines" : Format(L"Explains %d \u00e4", button) + part);
            // For the press the text ends in a backslash, which in the file comes right before the
            // closing quote and must not be taken as escaping it.
            text(btn + L"CurrentDir", Format(L"C:\\Work %d\\", button) + part);
            if (part.empty()) {
                dword(btn + L"ViewStyle", button % 3);  // the press's alone
            }
            // Button 3 has an empty text, which is still a value: it has to come back as present
            // and empty, not as missing.
            text(btn + L"Keys", button == 3 ? L"" : Format(L"Ctrl+Alt+F%d", button));
            // Stays within 0 to 2. The gesture names have 0, 4 and 6 characters, so button 1 gets
            // 1 for the press, 5 % 3 = 2 for Long and 7 % 3 = 1 for Double.
            dword(btn + L"IfRunning", static_cast<DWORD>((button + part.size()) % 3));
        }
    }
    dword(L"LongPressTime", 2999);
    dword(L"DoublePressTime", 151);
    dword(L"SoundModeSet", 1);
    dword(L"BrightnessScreens", 2);
    dword(L"BrightnessStep", 37);
    dword(L"ShowBrightnessLevel", 0);
    RegCloseKey(key);
}

class SettingsTransferProcess : public testing::Test {
protected:
    // Emptied before the test as well as after it, because a run that was broken off may have left
    // values behind. TearDown also runs after a failed ASSERT.
    void SetUp() override { DeleteSettingsKey(); }
    void TearDown() override { DeleteSettingsKey(); }
    testsupport::ProgramRun Run(const std::wstring& arguments) {
        return testsupport::RunProgramWithOutput(Program(), arguments, 30000);
    }
    // GoogleTest makes a new fixture object for each test, so each test has a folder object of its
    // own.
    testsupport::TempDir folder_;
};

// The key is emptied between the two runs, so the values compared at the end can only have come
// from the file.
TEST_F(SettingsTransferProcess, ExportThenImportIntoAnEmptyKeyGivesTheSameValues) {
    StoreAllValues();
    const auto stored = settingstest::ReadAllValues(kButtonSettingsKey);
    // Fails when the program learns a value that StoreAllValues does not write. Each button has 9
    // values for each of 3 gestures and one ViewStyle, 28 in all, and 6 values belong to no
    // button.
    ASSERT_EQ(stored.size(), static_cast<size_t>(transfer::kValueCount));
    // The space in the name makes the quotes around the argument necessary.
    const std::wstring file = folder_.File(L"My Settings.reg");

    const testsupport::ProgramRun exported = Run(L"/export \"" + file + L"\"");
    EXPECT_TRUE(exported.finished);
    EXPECT_EQ(exported.exitCode, 0u);
    EXPECT_EQ(exported.output, "");
    EXPECT_EQ(exported.processesStarted, 1u);
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored) << "the export changes nothing";
    const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(file);
    // An ASSERT, because the two bytes are indexed next. They are the byte order mark of UTF-16
    // little-endian.
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);

    DeleteSettingsKey();
    // Written in capitals here and in small letters in the other tests: the switch is recognised
    // in either form.
    const testsupport::ProgramRun imported = Run(L"/IMPORT \"" + file + L"\"");
    EXPECT_TRUE(imported.finished);
    EXPECT_EQ(imported.exitCode, 0u);
    EXPECT_EQ(imported.output, "");
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored);
}

// Two programs' own settings go out with the settings key and come back whole; a file with a program's
// key named by a path, or a key below another parent, changes nothing.
TEST_F(SettingsTransferProcess, ProgramsKeysGoThereAndBackAndHostileOnesChangeNothing) {
    StoreAllValues();
    const DWORD one = 1, zero = 0;
    const std::wstring slides = L"C:\\Tools\\Next Slide.exe";
    SetProgramValue(L"POWERPNT.EXE", L"Btn1EnableButton", REG_DWORD, &one, sizeof one);
    SetProgramValue(L"POWERPNT.EXE", L"Btn1EnableAction", REG_DWORD, &zero, sizeof zero);
    SetProgramValue(L"POWERPNT.EXE", L"Btn1Program", REG_SZ, slides.c_str(),
                    static_cast<DWORD>((slides.size() + 1) * sizeof(wchar_t)));
    SetProgramValue(L"notepad.exe", L"Btn2EnableButton", REG_DWORD, &zero, sizeof zero);
    const auto stored = settingstest::ReadAllValues(kButtonSettingsKey);
    const std::wstring slidesKey = ProgramKeyPath(kProgramSettingsKey, L"POWERPNT.EXE");
    const std::wstring notepadKey = ProgramKeyPath(kProgramSettingsKey, L"notepad.exe");
    const auto slidesValues = settingstest::ReadAllValues(slidesKey.c_str());
    const auto notepadValues = settingstest::ReadAllValues(notepadKey.c_str());
    // SetProgramValue cannot stop this test when it fails. Without this check, missing values
    // would equal missing values after the import and the test would pass on nothing.
    ASSERT_EQ(slidesValues.size(), 3u);
    const std::wstring file = folder_.File(L"with programs.reg");
    ASSERT_EQ(Run(L"/export \"" + file + L"\"").exitCode, 0u);

    DeleteSettingsKey();
    const testsupport::ProgramRun imported = Run(L"/import \"" + file + L"\"");
    EXPECT_EQ(imported.exitCode, 0u) << imported.output;
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored);
    EXPECT_EQ(settingstest::ReadAllValues(slidesKey.c_str()), slidesValues);
    EXPECT_EQ(settingstest::ReadAllValues(notepadKey.c_str()), notepadValues);

    const std::wstring header = L"Windows Registry Editor Version 5.00\r\n\r\n";
    // Ends in a backslash, so that each text below completes it with Settings or with the key that
    // must be refused.
    const std::wstring head = L"[HKEY_CURRENT_USER\\Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\";
    const std::wstring values = L"\"Btn1EnableButton\"=dword:00000000\r\n";
    // Both files begin with a valid Settings section that sets Btn1EnableButton to 0, where
    // StoreAllValues stored 1 % 2 = 1. An import that applied the good section before it met the
    // bad key would therefore differ from the stored values.
    const struct {
        const char* what;
        std::wstring text;
    } hostile[] = {
        {"a program's key with a path in its name", header + head + L"Settings]\r\n" + values + head +
                                                       L"Programs\\C:\\Windows\\notepad.exe]\r\n" + values},
        {"a key under another parent", header + head + L"Settings]\r\n" + values + head + L"Others\\notepad.exe]\r\n" + values},
    };
    for (const auto& c : hostile) {
        SCOPED_TRACE(c.what);
        const std::wstring path = folder_.File(L"hostile.reg");
        testsupport::WriteUtf16File(path, c.text);
        const testsupport::ProgramRun run = Run(L"/import \"" + path + L"\"");
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(Result::OtherKey));
        EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored);
        EXPECT_EQ(settingstest::ReadAllValues(slidesKey.c_str()), slidesValues);
        EXPECT_EQ(settingstest::ReadAllValues(notepadKey.c_str()), notepadValues);
    }
}

// The program's own import could share a misunderstanding of the format with its export, and a
// round trip would hide it. A separate reader of the same format shows that the escapes, the line
// break and the empty texts are written as others read them.
TEST_F(SettingsTransferProcess, WinesRegImportReadsTheExportedFileToTheSameValues) {
    StoreAllValues();
    const auto stored = settingstest::ReadAllValues(kButtonSettingsKey);
    const std::wstring file = folder_.File(L"exported.reg");
    ASSERT_EQ(Run(L"/export \"" + file + L"\"").exitCode, 0u);
    DeleteSettingsKey();
    wchar_t system[MAX_PATH] = L"";
    GetSystemDirectoryW(system, MAX_PATH);
    const testsupport::ProgramRun reg =
        testsupport::RunProgramWithOutput(std::wstring(system) + L"\\reg.exe", L"import \"" + file + L"\"", 30000);
    EXPECT_TRUE(reg.finished);
    EXPECT_EQ(reg.exitCode, 0u) << reg.output;
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored);
}

TEST_F(SettingsTransferProcess, EachFailureHasItsExitCodeAndOneLineOnStandardErrorAndChangesNothing) {
    StoreAllValues();
    const auto stored = settingstest::ReadAllValues(kButtonSettingsKey);
    // The path is the settings key's own and only the root differs, so the root has to be compared
    // too.
    const std::wstring otherKey = folder_.File(L"other.reg");
    testsupport::WriteUtf16File(otherKey, L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\"
                                          L"Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Settings]\r\n"
                                          L"\"Btn1Program\"=\"C:\\\\evil.exe\"\r\n");
    // The valid Btn1EnableButton stands before the text of 300 characters and differs from the
    // stored 1, so a write made before the whole file was checked would show.
    const std::wstring tooLong = folder_.File(L"long.reg");
    testsupport::WriteUtf16File(tooLong, L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\"
                                         L"Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Settings]\r\n"
                                         L"\"Btn1EnableButton\"=dword:00000000\r\n\"Btn1Program\"=\"" +
                                             std::wstring(300, L'x') + L"\"\r\n");
    // Built the same way: the scan code 0 is acceptable and differs from the stored 1001, and only
    // the combination after it is refused.
    const std::wstring noCombination = folder_.File(L"keys.reg");
    testsupport::WriteUtf16File(noCombination, L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\"
                                               L"Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\"
                                               L"Settings]\r\n\"Btn1ScanCode\"=dword:00000000\r\n"
                                               L"\"Btn1Keys\"=\"Ctrl+C & calc.exe\"\r\n");
    const std::wstring empty = folder_.File(L"empty.reg");
    testsupport::WriteUtf16File(empty, L"");
    // The suffix names the value at fault in brackets, for the two refusals that concern a single
    // value. The other reasons stand alone.
    const struct {
        std::wstring arguments;
        Result code;
        const wchar_t* key;
        const char* suffix;
    } cases[] = {
        {L"/import", Result::Usage, textkey::kMsgTransferUsage, ""},
        {L"/export", Result::Usage, textkey::kMsgTransferUsage, ""},
        {L"/import a.reg b.reg", Result::Usage, textkey::kMsgTransferUsage, ""},
        {L"/import \"" + folder_.File(L"missing.reg") + L"\"", Result::FileNotFound, textkey::kMsgTransferFileNotFound, ""},
        {L"/import \"" + otherKey + L"\"", Result::OtherKey, textkey::kMsgTransferOtherKey, ""},
        {L"/import \"" + tooLong + L"\"", Result::BadValue, textkey::kMsgTransferBadValue, " (Btn1Program)"},
        {L"/import \"" + noCombination + L"\"", Result::BadKeyCombination, textkey::kMsgTransferBadKeyCombination,
         " (Btn1Keys)"},
        {L"/import \"" + empty + L"\"", Result::NotRegistryScript, textkey::kMsgTransferNotRegistryScript, ""},
        {L"/export \"" + folder_.File(L"no folder\\x.reg") + L"\"", Result::WriteFileFailed,
         textkey::kMsgTransferWriteFileFailed, ""},
    };
    for (const auto& c : cases) {
        // Wide strings go through PrintToString, which makes them readable in the trace.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const testsupport::ProgramRun run = Run(c.arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(c.code));
        EXPECT_EQ(run.processesStarted, 1u);
        std::wstring text = ProgramText(c.key);
        // A message may be broken into lines for a message box, but standard error gets a single
        // line. Each character is replaced by itself, so a CR LF pair becomes two spaces, and the
        // program has to do the same for the comparison to hold.
        for (wchar_t& ch : text) {
            if (ch == L'\r' || ch == L'\n') ch = L' ';
        }
        // The whole output is compared, so a second line or a missing line end fails as well.
        EXPECT_EQ(run.output, Utf8(text) + c.suffix + "\r\n");
        EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored);
    }
    // An export of a key without settings.
    DeleteSettingsKey();
    // With nothing to export the run has to fail and leave no empty file behind.
    const testsupport::ProgramRun none = Run(L"/export \"" + folder_.File(L"none.reg") + L"\"");
    EXPECT_EQ(none.exitCode, static_cast<DWORD>(Result::NoSettings));
    EXPECT_FALSE(testsupport::FileExists(folder_.File(L"none.reg")));
}

// An open settings window would write its own copy back at OK: the export works while it is open, the
// import is refused with its own code and changes nothing, and once the window is closed it goes through.
TEST_F(SettingsTransferProcess, TheImportWaitsForAnOpenSettingsWindowToCloseAndTheExportDoesNot) {
    StoreAllValues();
    const auto stored = settingstest::ReadAllValues(kButtonSettingsKey);
    // The first instance, with its dialog.
    const std::wstring program = Program();
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(testsupport::CreateTestProcess(program.c_str(), commandLine, FALSE, 0, startup, process));
    CcScopedHandle processHandle(process.hProcess);
    CcScopedHandle threadHandle(process.hThread);
    const std::wstring caption = ProgramText(textkey::kMainDialogCaption);
    HWND dialog = nullptr;
    // The dialog appears some time after the process starts, so it is looked for repeatedly, for
    // up to 30 seconds. A window counts only once it is visible.
    const ULONGLONG deadline = GetTickCount64() + 30000;
    while (!dialog && GetTickCount64() < deadline) {
        for (HWND window : settingstest::FindDialogs(caption)) {
            if (IsWindowVisible(window)) dialog = window;
        }
        testsupport::PumpUntilSignalled(process.hProcess, 20);
    }
    ASSERT_NE(dialog, nullptr);

    const std::wstring file = folder_.File(L"while open.reg");
    const testsupport::ProgramRun exported = Run(L"/export \"" + file + L"\"");
    EXPECT_EQ(exported.exitCode, 0u);
    EXPECT_TRUE(testsupport::FileExists(file));

    // The key changes after the export, so that an import that went through would show.
    const wchar_t changedProgram[] = L"C:\\Changed.exe";
    // The sizeof of the array includes the terminating null, as a REG_SZ needs.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kButtonSettingsKey, L"Btn1Program", REG_SZ, changedProgram,
                              sizeof changedProgram),
              ERROR_SUCCESS);
    const auto changed = settingstest::ReadAllValues(kButtonSettingsKey);
    // Were the two equal, the check that nothing was imported would prove nothing.
    ASSERT_NE(changed, stored);
    const testsupport::ProgramRun refused = Run(L"/import \"" + file + L"\"");
    EXPECT_EQ(refused.exitCode, static_cast<DWORD>(Result::SettingsOpen));
    std::wstring reason = ProgramText(textkey::kMsgTransferSettingsOpen);
    ASSERT_FALSE(reason.empty());
    EXPECT_EQ(refused.output, Utf8(reason) + "\r\n");
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), changed) << "nothing imported";
    EXPECT_EQ(settingstest::FindDialogs(caption).size(), 1u) << "no second dialog";

    // Cancel rather than OK, which would write the dialog's copy over the changed value. The
    // message is only posted, so the process has to be waited for before the import can be
    // expected to go through.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    ASSERT_TRUE(testsupport::PumpUntilSignalled(process.hProcess, 30000));
    const testsupport::ProgramRun imported = Run(L"/import \"" + file + L"\"");
    EXPECT_EQ(imported.exitCode, 0u) << imported.output;
    // The file was written before Btn1Program was changed, so the import brings back the first
    // values, not the changed ones.
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored);
}

// The store holds at most 100 programs' keys: an import that would make more fails with its own code and
// writes nothing; an export that finds more (put there by hand) fails with its own, and writes no file
// rather than leave some out.
TEST_F(SettingsTransferProcess, BeyondAHundredProgramsKeysTheImportAndTheExportFailWithTheirOwnCodes) {
    StoreAllValues();
    const DWORD zero = 0;
    // Fills the store exactly to its limit, p000.exe to p099.exe, where an export still has to
    // succeed.
    for (int i = 0; i < kMaxProgramKeys; ++i) {
        SetProgramValue(Format(L"p%03d.exe", i), L"Btn1EnableButton", REG_DWORD, &zero, sizeof zero);
    }
    const auto stored = settingstest::ReadAllValues(kButtonSettingsKey);
    const std::wstring added = folder_.File(L"added.reg");
    // Adds one program to the full store. SoundModeSet is 0 in the file and 1 in the key, so
    // settings written before the programs were counted would show.
    testsupport::WriteUtf16File(added, L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\"
                                       L"Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Settings]\r\n"
                                       L"\"SoundModeSet\"=dword:00000000\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\"
                                       L"SentrelBtnCtrl\\Component\\ShortcutButton\\Programs\\OneMore.exe]\r\n"
                                       L"\"Btn1EnableButton\"=dword:00000000\r\n");
    const std::wstring all = folder_.File(L"all.reg");
    const testsupport::ProgramRun exported = Run(L"/export \"" + all + L"\"");
    EXPECT_EQ(exported.exitCode, 0u) << exported.output;
    transfer::Snapshot read;
    // The file is read in this process by the transfer code itself, to count the program keys that
    // went into it.
    ASSERT_EQ(transfer::ReadScript(all.c_str(), read), Result::Done);
    EXPECT_EQ(read.programs.size(), static_cast<size_t>(kMaxProgramKeys)) << "every program's key";

    // The expected line for a message, with line breaks turned into spaces as in the failure table
    // above.
    const auto lineOf = [](const wchar_t* key) {
        std::wstring text = ProgramText(key);
        for (wchar_t& ch : text) {
            if (ch == L'\r' || ch == L'\n') ch = L' ';
        }
        return Utf8(text) + "\r\n";
    };
    const testsupport::ProgramRun imported = Run(L"/import \"" + added + L"\"");
    EXPECT_EQ(imported.exitCode, static_cast<DWORD>(Result::TooManyPrograms));
    EXPECT_EQ(imported.output, lineOf(textkey::kMsgTransferTooManyPrograms));
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored) << "nothing written";
    EXPECT_TRUE(settingstest::ReadAllValues(ProgramKeyPath(kProgramSettingsKey, L"OneMore.exe").c_str()).empty());

    // A 101st put there by hand.
    SetProgramValue(L"p100.exe", L"Btn1EnableButton", REG_DWORD, &zero, sizeof zero);
    const std::wstring more = folder_.File(L"more.reg");
    const testsupport::ProgramRun refused = Run(L"/export \"" + more + L"\"");
    EXPECT_EQ(refused.exitCode, static_cast<DWORD>(Result::TooManyStoredPrograms));
    EXPECT_EQ(refused.output, lineOf(textkey::kMsgTransferTooManyStoredPrograms));
    EXPECT_FALSE(testsupport::FileExists(more));
    // This file names only the 100 programs already stored and would add none. It is refused all
    // the same, because the store itself is over the limit, and with the code for stored programs
    // rather than for those an import adds.
    const testsupport::ProgramRun intoMany = Run(L"/import \"" + all + L"\"");
    EXPECT_EQ(intoMany.exitCode, static_cast<DWORD>(Result::TooManyStoredPrograms));
    EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), stored) << "nothing written";
}

// The settings mutex as a settings program running as administrator leaves it for a normal one: there,
// but not to be opened (a security that grants nothing). A second start shows no dialog of its own and
// the import is refused, as when the mutex can be opened.
TEST_F(SettingsTransferProcess, AMutexThatCannotBeOpenedCountsAsAnOpenSettingsWindow) {
    StoreAllValues();
    const std::wstring file = folder_.File(L"denied.reg");
    // Exported before the mutex exists, while nothing stands in the program's way.
    ASSERT_EQ(Run(L"/export \"" + file + L"\"").exitCode, 0u);
    const wchar_t changedProgram[] = L"C:\\Changed.exe";
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kButtonSettingsKey, L"Btn1Program", REG_SZ, changedProgram,
                              sizeof changedProgram),
              ERROR_SUCCESS);
    const auto changed = settingstest::ReadAllValues(kButtonSettingsKey);

    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // "D:" is an access list that is present but has no entries, so it grants nothing to anyone.
    // Leaving the list out altogether would have the opposite effect and grant everything.
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:", SDDL_REVISION_1, &descriptor, nullptr));
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    // The creator gets a usable handle whatever the access list says; the list applies to later
    // openings. The name exists only while a handle to it is open, so this one has to stay open
    // through the runs below.
    CcScopedHandle held(CreateMutexW(&attributes, FALSE, settings::kSettingsMutexName));
    // The mutex keeps its own copy of the security, so the descriptor can go at once.
    LocalFree(descriptor);
    ASSERT_TRUE(held.IsValid()) << "error " << GetLastError();
    // What a normal settings program's own CreateMutexW then meets.
    SetLastError(ERROR_SUCCESS);
    // For a name that exists CreateMutexW asks for full access to the mutex, which is denied: no
    // handle and ERROR_ACCESS_DENIED. The asserts confirm that the situation is the intended one
    // before the program is run in it.
    CcScopedHandle opened(CreateMutexW(nullptr, FALSE, settings::kSettingsMutexName));
    ASSERT_FALSE(opened.IsValid());
    ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    const std::wstring caption = ProgramText(textkey::kMainDialogCaption);
    // A plain start ends quietly with success, whereas the import has to report that it did
    // nothing.
    const struct {
        std::wstring arguments;
        Result code;
        const wchar_t* key;  // the line on standard error; null: none
    } cases[] = {
        {L"", Result::Done, nullptr},
        {L"/import \"" + file + L"\"", Result::SettingsOpen, textkey::kMsgTransferSettingsOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        // A dialog of its own would keep the program running: it ends by itself.
        const testsupport::ProgramRun run = Run(c.arguments);
        EXPECT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, static_cast<DWORD>(c.code));
        EXPECT_EQ(run.processesStarted, 1u);
        EXPECT_EQ(run.output, c.key ? Utf8(ProgramText(c.key)) + "\r\n" : std::string());
        // No dialog at all is expected, not one as in the test with an open window: here the test
        // holds the mutex, and no settings window exists.
        EXPECT_TRUE(settingstest::FindDialogs(caption).empty());
        EXPECT_EQ(settingstest::ReadAllValues(kButtonSettingsKey), changed) << "nothing written";
    }
}

// The decision itself, for the errors CreateMutexW leaves.
TEST(SettingsWindowRuns, TheMutexThereOrNotToBeOpenedIsAnotherInstance) {
    // Only whether the handle is null matters here. The pseudo handle of the current process is
    // not null and needs no closing.
    HANDLE some = GetCurrentProcess();
    // ERROR_ALREADY_EXISTS comes with a valid handle, ERROR_ACCESS_DENIED with none, so neither
    // the handle nor the error decides alone. Any other failure, such as ERROR_INVALID_HANDLE when
    // the name belongs to another kind of object, does not count as a running instance.
    const struct {
        HANDLE mutex;
        DWORD error;
        bool runs;
    } cases[] = {
        {some, ERROR_SUCCESS, false},
        {some, ERROR_ALREADY_EXISTS, true},
        {nullptr, ERROR_ACCESS_DENIED, true},
        // A handle with a stale error is this program's own mutex.
        {some, ERROR_ACCESS_DENIED, false},
        {nullptr, ERROR_INVALID_HANDLE, false},
        {nullptr, ERROR_SUCCESS, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "handle " << (c.mutex != nullptr) << ", error " << c.error);
        EXPECT_EQ(settings::SettingsWindowRuns(c.mutex, c.error), c.runs);
    }
}

}  // namespace
