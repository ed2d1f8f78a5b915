// The settings export and import against a private registry key: each hostile file refused with nothing
// changed, the export's read of the key, and the all-or-nothing write through the store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransferTestSupport.h"

using namespace transfertest;

namespace {

// A file written before combinations sets a button's key and knows nothing of a combination: the key
// is what it means, so such a button gets no combination. A file that names both keeps both.
TEST_F(TransferStore, AFileThatSetsAButtonsKeyWithoutItsCombinationClearsTheCombination) {
    m_key.SetString(L"Btn1Keys", L"Ctrl+C");
    m_key.SetString(L"Btn2Keys", L"Ctrl+V");
    m_key.SetString(L"Btn3Keys", L"Ctrl+Z");
    const std::vector<BYTE> bytes = Utf16(kHead + L"\"Btn1ScanCode\"=dword:00000021\r\n"
                                                  L"\"Btn2ScanCode\"=dword:00000022\r\n"
                                                  L"\"Btn2Keys\"=\"Alt+F4\"\r\n"
                                                  L"\"Btn3Program\"=\"C:\\\\a.exe\"\r\n");
    transfer::Snapshot read;
    ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::Done);
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    ASSERT_EQ(transfer::WriteToStore(store, read), Result::Done);
    EXPECT_FALSE(m_key.Get(L"Btn1Keys").exists) << "no combination is no value, as OK leaves it";
    EXPECT_EQ(m_key.Get(L"Btn1ScanCode").AsDword(), 0x21u);
    EXPECT_EQ(m_key.Get(L"Btn2Keys").AsString(), L"Alt+F4");
    EXPECT_EQ(m_key.Get(L"Btn3Keys").AsString(), L"Ctrl+Z") << "a file without the button's key leaves it";
}

// A file's number is taken as the agent reads it once stored, its low 16 bits, and written so; the range is
// checked on those bits.
TEST_F(TransferStore, AFilesNumberIsTakenAsTheAgentReadsIt) {
    const struct {
        const char* what;
        const wchar_t* name;
        const wchar_t* digits;
        Result expected;
        DWORD written;
    } cases[] = {
        {"a scan code above 16 bits", L"Btn4ScanCode", L"00010000", Result::Done, 0},
        {"a scan code's high bits", L"Btn4ScanCode", L"00010041", Result::Done, 0x41},
        {"enable with high bits", L"Btn1EnableButton", L"00010001", Result::Done, 1},
        {"sound with high bits", L"SoundModeSet", L"ffff0001", Result::Done, 1},
        {"action whose low bits are out of range", L"Btn2EnableAction", L"00000002", Result::BadValue, 0},
        {"view style whose low bits are out of range", L"Btn3ViewStyle", L"00010003", Result::BadValue, 0},
        {"show a running program", L"Btn1IfRunning", L"00000001", Result::Done, 1},
        {"held: show or minimise", L"Btn2LongIfRunning", L"00000002", Result::Done, 2},
        {"twice: start again, with high bits", L"Btn5DoubleIfRunning", L"00020000", Result::Done, 0},
        {"a running program's choice out of range", L"Btn1IfRunning", L"00000003", Result::BadValue, 0},
        {"a held choice out of range", L"Btn4LongIfRunning", L"0000ffff", Result::BadValue, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRegistryKey key;
        const std::vector<BYTE> bytes = Utf16(kHead + L"\"" + c.name + L"\"=dword:" + c.digits + L"\r\n");
        transfer::Snapshot read;
        ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), c.expected);
        if (c.expected != Result::Done) {
            continue;
        }
        CButtonStore store(m_texts, key.SubKey().c_str());
        ASSERT_EQ(transfer::WriteToStore(store, read), Result::Done);
        EXPECT_EQ(key.Get(c.name).AsDword(), c.written);
    }
}

TEST_F(TransferStore, EachHostileFileLeavesTheKeyAsItWas) {
    // A key with values of its own, one of a wrong type and one unknown.
    m_key.SetDword(L"Btn1EnableButton", 0);
    m_key.SetString(L"Btn1Program", L"C:\\Before.exe");
    m_key.SetString(L"Btn2EnableButton", L"1");
    m_key.SetDword(L"Unrelated", 7);
    // A held gesture and a timing of the user's own.
    m_key.SetDword(L"Btn1LongEnableButton", 1);
    m_key.SetString(L"Btn1LongProgram", L"C:\\Held.exe");
    m_key.SetDword(L"LongPressTime", 800);
    // And brightness settings.
    m_key.SetDword(L"BrightnessScreens", 1);
    m_key.SetDword(L"BrightnessStep", 20);
    const auto before = testsupport::ReadAllValues(m_key.SubKey());
    testsupport::TempDir folder;
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    for (const Hostile& file : HostileFiles()) {
        SCOPED_TRACE(file.what);
        const std::wstring path = folder.File(L"hostile.reg");
        HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        if (!file.bytes.empty()) {
            WriteFile(handle, file.bytes.data(), static_cast<DWORD>(file.bytes.size()), &written, nullptr);
        }
        CloseHandle(handle);
        transfer::Snapshot read;
        EXPECT_EQ(transfer::ReadScript(path.c_str(), read), file.expected);
        if (read.Count() > 0) {
            transfer::WriteToStore(store, read);
        }
        EXPECT_EQ(testsupport::ReadAllValues(m_key.SubKey()), before);
    }
}

TEST_F(TransferStore, RefusesMissingFilesFoldersAndFilesOfManyMegabytes) {
    testsupport::TempDir folder;
    transfer::Snapshot read;
    EXPECT_EQ(transfer::ReadScript(folder.File(L"missing.reg").c_str(), read), Result::FileNotFound);
    EXPECT_EQ(transfer::ReadScript(folder.Path().c_str(), read), Result::FileNotFound);
    EXPECT_EQ(transfer::ReadScript(L"", read), Result::FileNotFound);
    EXPECT_EQ(transfer::ReadScript(L"CON", read), Result::FileNotFound);

    // A valid beginning followed by megabytes of comments: refused by its size, before it is read.
    const std::wstring path = folder.File(L"big.reg");
    std::vector<BYTE> bytes = Utf16(kHead + L"\"Btn1EnableButton\"=dword:00000001\r\n");
    const std::vector<BYTE> comment = Utf16(L";" + std::wstring(1000, L'x') + L"\r\n", false);
    while (bytes.size() <= transfer::kMaxFileBytes) {
        bytes.insert(bytes.end(), comment.begin(), comment.end());
    }
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(handle);
    EXPECT_EQ(transfer::ReadScript(path.c_str(), read), Result::FileTooLarge);
    EXPECT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::FileTooLarge);
}

TEST_F(TransferStore, ExportThenImportIntoAnEmptyKeyGivesTheSameValues) {
    // The source: every value written as the store writes it.
    CButtonStore source(m_texts, m_key.SubKey().c_str());
    const transfer::Snapshot full = FullSnapshot();
    ASSERT_EQ(transfer::WriteToStore(source, full), Result::Done);
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"settings.reg");
    transfer::Snapshot exported;
    ASSERT_EQ(transfer::FromStore(source, exported), Result::Done);
    ExpectSameSnapshot(full, exported);
    ASSERT_EQ(transfer::WriteScript(path.c_str(), exported), Result::Done);

    TestRegistryKey target;
    CButtonStore targetStore(m_texts, target.SubKey().c_str());
    transfer::Snapshot read;
    ASSERT_EQ(transfer::ReadScript(path.c_str(), read), Result::Done);
    ASSERT_EQ(transfer::WriteToStore(targetStore, read), Result::Done);
    EXPECT_EQ(testsupport::ReadAllValues(target.SubKey()), testsupport::ReadAllValues(m_key.SubKey()));
    EXPECT_EQ(testsupport::ReadAllValues(target.SubKey()).size(), static_cast<size_t>(transfer::kValueCount));
}

TEST_F(TransferStore, TheExportReadsTheKeyWithoutChangingItAndLeavesOutWhatAnImportWouldRefuse) {
    m_key.SetDword(L"Btn1EnableButton", 1);
    m_key.SetDword(L"Btn1EnableAction", 9);           // out of range
    m_key.SetString(L"Btn1ScanCode", L"1");           // a text where a number belongs
    m_key.SetString(L"Btn1Program", std::wstring(300, L'x'));  // too long
    m_key.SetString(L"Btn2Program", L"%WINDIR%\\a.exe", REG_EXPAND_SZ);
    m_key.SetString(L"Btn3Keys", L"Ctrl+Hyper");     // no combination
    m_key.SetDword(L"Unrelated", 3);
    const auto before = testsupport::ReadAllValues(m_key.SubKey());
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    transfer::Snapshot exported;
    ASSERT_EQ(transfer::FromStore(store, exported), Result::Done);
    EXPECT_EQ(exported.Count(), 2);
    EXPECT_TRUE(exported.present[transfer::ValueIndex(1, ButtonValue::EnableButton)]);
    EXPECT_EQ(exported.text[transfer::ValueIndex(2, ButtonValue::Program)], L"%WINDIR%\\a.exe");
    EXPECT_EQ(testsupport::ReadAllValues(m_key.SubKey()), before) << "nothing seeded or marked";

    TestRegistryKey empty;
    CButtonStore emptyStore(m_texts, empty.SubKey().c_str());
    EXPECT_EQ(transfer::FromStore(emptyStore, exported), Result::NoSettings);
}

TEST_F(TransferStore, AValueLargerThanAnySettingIsNeverReadWhole) {
    constexpr DWORD kMax = CButtonStore::kMaxStoredValueBytes;
    const std::vector<BYTE> largest(kMax, 'x');
    const std::vector<BYTE> tooLarge(kMax + 2, 'x');
    m_key.SetRaw(L"Btn1Explanation", REG_BINARY, largest.data(), kMax);
    m_key.SetRaw(L"Btn1Program", REG_SZ, tooLarge.data(), kMax + 2);
    m_key.SetDword(L"Btn1EnableButton", 1);
    CButtonStore store(m_texts, m_key.SubKey().c_str());

    StoredValue read;
    read.exists = true;  // sentinel
    EXPECT_EQ(store.ReadStoredValue(L"Btn1Program", read), CButtonStore::StoredRead::TooLarge);
    EXPECT_FALSE(read.exists);
    EXPECT_TRUE(read.data.empty());
    EXPECT_EQ(store.ReadStoredValue(L"Btn1Explanation", read), CButtonStore::StoredRead::Read);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read.data, largest) << "the largest value allowed is read whole";

    // The export leaves it out as it leaves out every value an import would refuse.
    transfer::Snapshot exported;
    ASSERT_EQ(transfer::FromStore(store, exported), Result::Done);
    EXPECT_FALSE(exported.present[transfer::ValueIndex(1, ButtonValue::Program)]);
    EXPECT_TRUE(exported.present[transfer::ValueIndex(1, ButtonValue::EnableButton)]);

    // An import that would replace it could not put it back after a failed write: nothing is written.
    const auto before = testsupport::ReadAllValues(m_key.SubKey());
    transfer::Problem problem;
    EXPECT_EQ(transfer::WriteToStore(store, FullSnapshot(), &problem), Result::ReadFailed);
    EXPECT_EQ(problem.value, L"Btn1Program");
    EXPECT_EQ(testsupport::ReadAllValues(m_key.SubKey()), before);
}

TEST_F(TransferStore, AWriteThatFailsHalfWayLeavesTheKeyAsItWas) {
    // Before: some values of the import exist (one of a wrong type), others do not.
    m_key.SetDword(L"Btn1EnableButton", 0);
    m_key.SetString(L"Btn1Program", L"C:\\Before.exe");
    m_key.SetString(L"Btn1ScanCode", L"1");
    m_key.SetDword(L"Unrelated", 7);
    const auto before = testsupport::ReadAllValues(m_key.SubKey());
    const transfer::Snapshot full = FullSnapshot();
    for (int failAt : {0, 1, 2, 5, 20, transfer::kValueCount - 1}) {
        SCOPED_TRACE(failAt);
        FailingStore store(m_texts, m_key.SubKey().c_str(), failAt);
        transfer::Problem problem;
        EXPECT_EQ(transfer::WriteToStore(store, full, &problem), Result::RegistryWriteFailed);
        EXPECT_EQ(store.writes, failAt + 1) << "no write after the failed one";
        EXPECT_EQ(store.restores, failAt + 1) << "every value touched is put back";
        EXPECT_FALSE(problem.value.empty());
        EXPECT_EQ(testsupport::ReadAllValues(m_key.SubKey()), before);
    }
    FailingStore broken(m_texts, m_key.SubKey().c_str(), 3);
    broken.failRestores = true;
    EXPECT_EQ(transfer::WriteToStore(broken, full), Result::RestoreFailed);
}

TEST_F(TransferStore, AnUncheckedSnapshotIsRefusedWholeBeforeAnyWrite) {
    transfer::Snapshot snapshot = FullSnapshot();
    snapshot.number[transfer::ValueIndex(5, ButtonValue::ViewStyle)] = 7;
    FailingStore store(m_texts, m_key.SubKey().c_str(), 1000);
    EXPECT_EQ(transfer::WriteToStore(store, snapshot), Result::BadValue);
    EXPECT_EQ(store.writes, 0);
    EXPECT_TRUE(testsupport::ReadAllValues(m_key.SubKey()).empty());
}

// OK's values for the settings key, written in the all-or-nothing write, leave the key exactly as the
// store's own save of the same records does: the same values, the combination canonical with ScanCode 0,
// an empty combination removed, texts cut to 259 characters, values an import would refuse written as
// they are, and the working folder of the buttons set in the dialog only.
TEST_F(TransferStore, OksValuesWriteWhatTheStoresSaveWrites) {
    const auto record = [](int enable, int action, const wchar_t* program, const wchar_t* keys, int scanCode) {
        ButtonConfig config = {};
        config.EnableButton = enable;
        config.EnableAction = action;
        wcscpy(config.Program, program);
        wcscpy(config.Explanation, L"Explained");
        wcscpy(config.CmdLine, L"--x \"y\"");
        wcscpy(config.CurrentDir, L"C:\\Dialog");
        wcscpy(config.Keys, keys);
        config.ScanCode = scanCode;
        config.ViewStyle = 1;
        return config;
    };
    const struct {
        const char* what;
        ButtonConfig config;
        bool folderSet;
    } cases[] = {
        {"a program", record(1, 0, L"C:\\Apps\\Tool.exe", L"", 0), false},
        {"a program with its folder", record(1, 0, L"C:\\Apps\\Tool.exe", L"", 0), true},
        {"a single key", record(1, 1, L"", L"", 0x41), false},
        {"a combination written loosely", record(1, 1, L"", L"alt + f4", 0x41), false},
        {"no combination", record(1, 1, L"", L"Ctrl+Hyper", 0x42), false},
        {"numbers out of the dialog's range", record(7, -1, L"", L"", 255), false},
        {"a program with a hidden character", record(1, 0, L"C:\\gpj.\u202Eexe", L"", 0), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRegistryKey saved;
        TestRegistryKey written;
        for (const TestRegistryKey* key : {&saved, &written}) {
            key->SetString(L"Btn1CurrentDir", L"C:\\Stored");
            key->SetString(L"Btn1Keys", L"Ctrl+C");
            key->SetString(L"Btn1Unrelated", L"stays");
        }
        ButtonConfig records[kButtonCount];
        for (ButtonConfig& each : records) {
            each = record(0, 0, L"", L"", 0);
        }
        records[0] = c.config;
        records[0].Program[kTextChars - 1] = L'\0';
        CButtonStore savingStore(m_texts, saved.SubKey().c_str());
        ASSERT_TRUE(savingStore.SaveButtonConfigs(records, 1));
        if (c.folderSet) {
            ASSERT_TRUE(savingStore.WriteButtonString(L"Btn1CurrentDir", records[0].CurrentDir));
        }
        transfer::Snapshot snapshot;
        transfer::FromSavedRecords(records, 1, c.folderSet ? 1u : 0u, snapshot);
        CButtonStore writingStore(m_texts, written.SubKey().c_str());
        ASSERT_EQ(transfer::WriteToStore(writingStore, snapshot, nullptr, nullptr,
                                         transfer::SettingsValues::AsTheDialogHoldsThem),
                  Result::Done);
        EXPECT_EQ(testsupport::ReadAllValues(written.SubKey()), testsupport::ReadAllValues(saved.SubKey()));
    }
    // A text as long as a record holds, unterminated in its array.
    ButtonConfig records[kButtonCount] = {};
    wmemset(records[2].Program, L'x', kTextChars);
    transfer::Snapshot snapshot;
    transfer::FromSavedRecords(records, 0, 0, snapshot);
    EXPECT_EQ(snapshot.text[transfer::ValueIndex(3, ButtonValue::Program)], std::wstring(kTextChars - 1, L'x'));
}

// The brightness settings are global values of the settings key: exported when the key holds them in
// their ranges (each on its own, all 32 bits compared), written by an import as REG_DWORDs, and a file
// written before them (none of them in it) imports and leaves those of the key as they were.
TEST_F(TransferStore, TheBrightnessSettingsAreExportedImportedAndLeftByAFileWithoutThem) {
    const struct {
        const char* what;
        DWORD screens, step, level;  // stored; 0xFFFFFFFF: none
        bool screensOut, stepOut, levelOut;  // in the export
    } stored[] = {
        {"all three", 2, 50, 0, true, true, true},
        {"the lowest", 0, 1, 1, true, true, true},
        {"only the step", 0xFFFFFFFFu, 15, 0xFFFFFFFFu, false, true, false},
        {"out of range: left out", 3, 51, 2, false, false, false},
        {"above 16 bits: left out", 0x10001, 0x1000A, 0x10001, false, false, false},
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(c.what);
        testsupport::TestRegistryKey key;
        key.SetDword(L"Btn1EnableButton", 1);
        const wchar_t* const names[] = {L"BrightnessScreens", L"BrightnessStep", L"ShowBrightnessLevel"};
        const DWORD values[] = {c.screens, c.step, c.level};
        const bool out[] = {c.screensOut, c.stepOut, c.levelOut};
        const int indexes[] = {transfer::kBrightnessScreensIndex, transfer::kBrightnessStepIndex,
                               transfer::kShowBrightnessLevelIndex};
        for (int v = 0; v < 3; ++v) {
            if (values[v] != 0xFFFFFFFFu) {
                key.SetDword(names[v], values[v]);
            }
        }
        CButtonStore store(m_texts, key.SubKey().c_str());
        transfer::Snapshot exported;
        ASSERT_EQ(transfer::FromStore(store, exported), Result::Done);
        for (int v = 0; v < 3; ++v) {
            EXPECT_EQ(exported.present[indexes[v]], out[v]) << v;
            if (out[v]) {
                EXPECT_EQ(exported.number[indexes[v]], values[v]) << v;
            }
        }
        // Through a file into an empty key: the same values, as REG_DWORDs.
        testsupport::TempDir folder;
        const std::wstring path = folder.File(L"brightness.reg");
        ASSERT_EQ(transfer::WriteScript(path.c_str(), exported), Result::Done);
        transfer::Snapshot read;
        ASSERT_EQ(transfer::ReadScript(path.c_str(), read), Result::Done);
        testsupport::TestRegistryKey target;
        CButtonStore targetStore(m_texts, target.SubKey().c_str());
        ASSERT_EQ(transfer::WriteToStore(targetStore, read), Result::Done);
        for (int v = 0; v < 3; ++v) {
            const auto written = target.Get(names[v]);
            EXPECT_EQ(written.exists, out[v]) << v;
            if (out[v]) {
                EXPECT_EQ(written.type, static_cast<DWORD>(REG_DWORD)) << v;
                EXPECT_EQ(written.AsDword(), values[v]) << v;
            }
        }
    }

    // A file of the buttons alone, as written before the brightness settings, over a key that has them.
    m_key.SetDword(L"BrightnessScreens", 2);
    m_key.SetDword(L"BrightnessStep", 30);
    m_key.SetDword(L"ShowBrightnessLevel", 0);
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    const std::vector<BYTE> file = Utf16(kHead + L"\"Btn1EnableButton\"=dword:00000001\r\n"
                                                 L"\"SoundModeSet\"=dword:00000000\r\n\"LongPressTime\"=dword:00000320\r\n");
    transfer::Snapshot older;
    ASSERT_EQ(transfer::Parse(file.data(), file.size(), older), Result::Done);
    ASSERT_EQ(transfer::WriteToStore(store, older), Result::Done);
    EXPECT_EQ(m_key.Get(L"SoundModeSet").AsDword(), 0u) << "the file was imported";
    EXPECT_EQ(m_key.Get(L"BrightnessScreens").AsDword(), 2u);
    EXPECT_EQ(m_key.Get(L"BrightnessStep").AsDword(), 30u);
    EXPECT_EQ(m_key.Get(L"ShowBrightnessLevel").AsDword(), 0u);
}

}  // namespace
