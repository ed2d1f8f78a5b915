// The working settings on their own: what the main dialog's OK writes, and what an import makes of them,
// over a private settings key.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "SettingsTestSupport.h"
#include "TestSupport.h"
#include "WorkingSettings.h"

namespace {

using settings::CWorkingSettings;

class WorkingSettings : public testing::Test {
protected:
    void SetUp() override {
        settingsPath_ = folder_.File(L"ShortcutButton.ini");
        testsupport::WriteUtf16File(settingsPath_, settingstest::SettingsFileText(0));
        texts_ = std::make_unique<CTextMgr>(settingsPath_.c_str());
        store_ = std::make_unique<CButtonStore>(*texts_, key_.SubKey().c_str());
    }
    std::wstring Value(int button, const wchar_t* name) const {
        return key_.Get(testsupport::Format(L"Btn%d%ls", button, name).c_str()).AsString();
    }

    testsupport::TempDir folder_;
    testsupport::TestRegistryKey key_;
    std::wstring programsKey_ = key_.SubKey() + L"\\Programs";
    std::wstring settingsPath_;
    std::unique_ptr<CTextMgr> texts_;
    std::unique_ptr<CButtonStore> store_;
};

// The stored working folder stays unless the folder was set here: by the assignment dialog (marked) or by
// an import that holds one; an import without one leaves the flag as it was.
TEST_F(WorkingSettings, SaveWritesTheFolderOnlyOfTheButtonsWhoseFolderWasSet) {
    const struct {
        const char* what;
        bool marked;         // MarkFolderChanged, as after the advanced dialog
        bool importedFolder; // an import that sets the folder
        const wchar_t* saved;
    } cases[] = {
        {"untouched", false, false, L"C:\\Stored"},
        {"set in the dialog", true, false, L"C:\\Working"},
        {"imported", false, true, L"C:\\Imported"},
        {"set, then an import without a folder", true, false, L"C:\\Working"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int button = 1; button <= kButtonCount; ++button) {
            key_.SetString(testsupport::Format(L"Btn%dProgram", button).c_str(), L"C:\\Tool.exe");
            key_.SetString(testsupport::Format(L"Btn%dCurrentDir", button).c_str(), L"C:\\Stored");
        }
        CWorkingSettings working;
        ASSERT_TRUE(working.Load(*store_, programsKey_.c_str()));
        lstrcpynW(working.Record(2).CurrentDir, L"C:\\Working", kTextChars);
        if (c.marked) {
            working.MarkFolderChanged(2);
        }
        transfer::Snapshot file;
        if (c.importedFolder) {
            const int index = transfer::ValueIndex(3, ButtonValue::CurrentDir);
            file.present[index] = true;
            file.text[index] = L"C:\\Imported";
        }
        working = working.WithImport(file);
        ASSERT_EQ(working.Save(*store_, programsKey_.c_str()), transfer::Result::Done);
        EXPECT_EQ(Value(3, L"CurrentDir"), c.saved);
        for (int button : {1, 2, 4, 5}) {
            EXPECT_EQ(Value(button, L"CurrentDir"), L"C:\\Stored") << button;
        }
    }
}

// An import takes the file's values, sound switch included, and keeps every value the file does not hold.
TEST_F(WorkingSettings, AnImportTakesTheFilesValuesAndKeepsTheRest) {
    key_.SetDword(L"SoundModeSet", 1);
    key_.SetString(L"Btn1Program", L"C:\\Before.exe");
    key_.SetString(L"Btn2Program", L"C:\\Kept.exe");
    CWorkingSettings working;
    ASSERT_TRUE(working.Load(*store_, programsKey_.c_str()));
    transfer::Snapshot file;
    file.present[transfer::kSoundModeIndex] = true;
    file.number[transfer::kSoundModeIndex] = 0;
    const int program = transfer::ValueIndex(1, ButtonValue::Program);
    file.present[program] = true;
    file.text[program] = L"C:\\After.exe";
    const CWorkingSettings imported = working.WithImport(file);
    EXPECT_STREQ(imported.Record(0).Program, L"C:\\After.exe");
    EXPECT_STREQ(imported.Record(1).Program, L"C:\\Kept.exe");
    EXPECT_FALSE(imported.SoundOn());
    EXPECT_FALSE(imported.FolderChanged(0)) << "the file sets no folder";
}

// The sound switch is on only for exactly 1, and OK writes 1 or 0 whatever was stored.
TEST_F(WorkingSettings, TheSoundIsOnOnlyForExactlyOneAndIsSavedAsOneOrZero) {
    const struct {
        DWORD stored;
        bool on;
    } cases[] = {{1, true}, {0, false}, {2, false}, {0xFFFFFFFFu, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        key_.SetDword(L"SoundModeSet", c.stored);
        CWorkingSettings working;
        working.Load(*store_, programsKey_.c_str());
        EXPECT_EQ(working.SoundOn(), c.on);
        ASSERT_EQ(working.Save(*store_, programsKey_.c_str()), transfer::Result::Done);
        EXPECT_EQ(key_.Get(L"SoundModeSet").AsDword(), c.on ? 1u : 0u);
    }
}

// The timings reach the key only when they were set here (the timing dialog) or imported: the key of a
// user who never sets them holds none. The export takes those the key holds as usable values and those
// set here.
TEST_F(WorkingSettings, TheTimingsAreWrittenOnlyWhenSetHereAndExportedWhenStoredOrSet) {
    const DWORD none = 0;
    const struct {
        const char* what;
        DWORD storedLong;  // 0: none stored
        bool set;          // SetTimings({900, 450})
        DWORD importedDouble;  // 0: the file holds none
        DWORD savedLong;   // 0: none in the key after OK
        DWORD savedDouble;
        DWORD exportedLong;  // 0: not in the export
    } cases[] = {
        {"never set", none, false, none, none, none, none},
        {"stored and kept", 800, false, none, 800, none, 800},
        {"stored unusable: kept as stored, not exported", 5000, false, none, 5000, none, none},
        {"set here", none, true, none, 900, 450, 900},
        {"set over a stored one", 800, true, none, 900, 450, 900},
        {"imported alone", none, false, 2500, none, 2500, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key_.SubKey().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegDeleteValueW(key, L"LongPressTime");
        RegDeleteValueW(key, L"DoublePressTime");
        RegCloseKey(key);
        if (c.storedLong) {
            key_.SetDword(L"LongPressTime", c.storedLong);
        }
        CWorkingSettings working;
        ASSERT_TRUE(working.Load(*store_, programsKey_.c_str()));
        EXPECT_EQ(working.Timings().longPressMs, IsGestureTime(c.storedLong) ? c.storedLong : kDefaultLongPressMs);
        if (c.set) {
            working.SetTimings(GestureTimings{900, 450});
        }
        if (c.importedDouble) {
            transfer::Snapshot file;
            file.present[transfer::kDoublePressTimeIndex] = true;
            file.number[transfer::kDoublePressTimeIndex] = c.importedDouble;
            working = working.WithImport(file);
            EXPECT_EQ(working.Timings().doublePressMs, c.importedDouble);
        }
        transfer::Snapshot exported;
        working.ToSnapshot(exported);
        EXPECT_EQ(exported.present[transfer::kLongPressTimeIndex], c.exportedLong != 0);
        if (c.exportedLong) {
            EXPECT_EQ(exported.number[transfer::kLongPressTimeIndex], c.exportedLong);
        }
        ASSERT_EQ(working.Save(*store_, programsKey_.c_str()), transfer::Result::Done);
        EXPECT_EQ(key_.Get(L"LongPressTime").exists, c.savedLong != 0);
        EXPECT_EQ(key_.Get(L"DoublePressTime").exists, c.savedDouble != 0);
        if (c.savedLong) {
            EXPECT_EQ(key_.Get(L"LongPressTime").AsDword(), c.savedLong);
        }
        if (c.savedDouble) {
            EXPECT_EQ(key_.Get(L"DoublePressTime").AsDword(), c.savedDouble);
        }
    }
}

// Each gesture's working folder is written only when it was set here or imported, each on its own.
TEST_F(WorkingSettings, EachGesturesFolderIsWrittenOnlyWhenItWasSetHere) {
    for (const wchar_t* gesture : {L"", L"Long", L"Double"}) {
        key_.SetDword(testsupport::Format(L"Btn2%lsEnableButton", gesture).c_str(), 1);
        key_.SetString(testsupport::Format(L"Btn2%lsProgram", gesture).c_str(), L"C:\\Tool.exe");
        key_.SetString(testsupport::Format(L"Btn2%lsCurrentDir", gesture).c_str(), L"C:\\Stored");
    }
    CWorkingSettings working;
    ASSERT_TRUE(working.Load(*store_, programsKey_.c_str()));
    for (Gesture gesture : kGestures) {
        lstrcpynW(GestureOf(working.Record(1), gesture).CurrentDir, L"C:\\Working", kTextChars);
    }
    working.MarkFolderChanged(1, Gesture::Long);
    transfer::Snapshot file;
    const int imported = transfer::ValueIndex(2, Gesture::Double, ButtonValue::CurrentDir);
    file.present[imported] = true;
    file.text[imported] = L"C:\\Imported";
    working = working.WithImport(file);
    EXPECT_TRUE(working.FolderChanged(1, Gesture::Double));
    EXPECT_FALSE(working.FolderChanged(1, Gesture::Press));
    ASSERT_EQ(working.Save(*store_, programsKey_.c_str()), transfer::Result::Done);
    EXPECT_EQ(Value(2, L"CurrentDir"), L"C:\\Stored");
    EXPECT_EQ(Value(2, L"LongCurrentDir"), L"C:\\Working");
    EXPECT_EQ(Value(2, L"DoubleCurrentDir"), L"C:\\Imported");
}

// Records with gestures and timings, saved by OK and loaded again, are what was saved; exported to a
// file and imported into another user's key, OK there leaves that key as this one.
TEST_F(WorkingSettings, GesturesAndTimingsGoThroughOkAFileAndAnImportUnchanged) {
    CWorkingSettings working;
    ASSERT_TRUE(working.Load(*store_, programsKey_.c_str()));
    ButtonConfig& one = working.Record(0);
    one.Long.EnableButton = 1;
    one.Long.EnableAction = 1;
    lstrcpynW(one.Long.Keys, L"Ctrl+C", kTextChars);
    one.Long.ScanCode = 0;
    lstrcpynW(one.Long.Explanation, L"Copy", kTextChars);
    ButtonConfig& four = working.Record(3);
    four.Double.EnableButton = 1;
    four.Double.EnableAction = 0;
    lstrcpynW(four.Double.Program, L"C:\\Windows\\notepad.exe", kTextChars);
    lstrcpynW(four.Double.CmdLine, L"\"C:\\a b.txt\"", kTextChars);
    lstrcpynW(four.Double.CurrentDir, L"C:\\Windows", kTextChars);
    working.MarkFolderChanged(3, Gesture::Double);
    working.SetTimings(GestureTimings{1000, 250});
    ASSERT_EQ(working.Save(*store_, programsKey_.c_str()), transfer::Result::Done);

    CWorkingSettings reopened;
    ASSERT_TRUE(reopened.Load(*store_, programsKey_.c_str()));
    for (int index = 0; index < kButtonCount; ++index) {
        SCOPED_TRACE(index);
        for (Gesture gesture : {Gesture::Long, Gesture::Double}) {
            EXPECT_EQ(memcmp(&GestureOf(reopened.Record(index), gesture), &GestureOf(working.Record(index), gesture),
                             sizeof(GestureConfig)),
                      0);
        }
    }
    EXPECT_EQ(reopened.Timings().longPressMs, 1000u);
    EXPECT_EQ(reopened.Timings().doublePressMs, 250u);

    transfer::Snapshot exported;
    reopened.ToSnapshot(exported);
    const std::wstring path = folder_.File(L"gestures.reg");
    ASSERT_EQ(transfer::WriteScript(path.c_str(), exported), transfer::Result::Done);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::ReadScript(path.c_str(), read), transfer::Result::Done);

    testsupport::TestRegistryKey other;
    CButtonStore otherStore(*texts_, other.SubKey().c_str());
    const std::wstring otherPrograms = other.SubKey() + L"\\Programs";
    CWorkingSettings there;
    ASSERT_TRUE(there.Load(otherStore, otherPrograms.c_str()));
    there = there.WithImport(read);
    ASSERT_EQ(there.Save(otherStore, otherPrograms.c_str()), transfer::Result::Done);
    EXPECT_EQ(testsupport::ReadAllValues(other.SubKey()), testsupport::ReadAllValues(key_.SubKey()));
}

// The brightness settings, as the timings: read with each unusable one as its default, written only
// when set here (the brightness dialog) or imported, each imported one on its own; exported when the key
// held it usable or it was set here.
TEST_F(WorkingSettings, TheBrightnessSettingsAreWrittenOnlyWhenSetHereAndExportedWhenStoredOrSet) {
    const wchar_t* const names[] = {kBrightnessScreensValue, kBrightnessStepValue, kShowBrightnessLevelValue};
    const int indexes[] = {transfer::kBrightnessScreensIndex, transfer::kBrightnessStepIndex,
                           transfer::kShowBrightnessLevelIndex};
    constexpr DWORD kNone = 0xFFFFFFFFu;  // no value (stored, imported, saved or exported)
    const struct {
        const char* what;
        DWORD stored[3];    // what the key holds before, kNone: nothing
        bool set;           // SetBrightness({PointerScreen, 35, false})
        DWORD imported[3];  // what the file holds, kNone: nothing
        DWORD read[3];      // the working settings after Load
        DWORD saved[3];     // the key after OK
        DWORD exported[3];  // the export after it all
    } cases[] = {
        {"never set", {kNone, kNone, kNone}, false, {kNone, kNone, kNone}, {0, 10, 1}, {kNone, kNone, kNone},
         {kNone, kNone, kNone}},
        {"stored and kept", {1, 20, 0}, false, {kNone, kNone, kNone}, {1, 20, 0}, {1, 20, 0}, {1, 20, 0}},
        {"stored out of range: kept as stored, read as the defaults, not exported", {3, 51, 2}, false,
         {kNone, kNone, kNone}, {0, 10, 1}, {3, 51, 2}, {kNone, kNone, kNone}},
        {"stored above 16 bits", {0x10001, 0x1000A, 0x10000}, false, {kNone, kNone, kNone}, {0, 10, 1},
         {0x10001, 0x1000A, 0x10000}, {kNone, kNone, kNone}},
        {"set here", {kNone, kNone, kNone}, true, {kNone, kNone, kNone}, {0, 10, 1}, {2, 35, 0}, {2, 35, 0}},
        {"set over stored ones", {1, 20, 1}, true, {kNone, kNone, kNone}, {1, 20, 1}, {2, 35, 0}, {2, 35, 0}},
        {"one imported alone", {kNone, kNone, kNone}, false, {kNone, 45, kNone}, {0, 10, 1}, {kNone, 45, kNone},
         {kNone, 45, kNone}},
        {"imported over set ones", {kNone, kNone, kNone}, true, {1, kNone, 1}, {0, 10, 1}, {1, 35, 1}, {1, 35, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int value = 0; value < 3; ++value) {
            RegDeleteKeyValueW(HKEY_CURRENT_USER, key_.SubKey().c_str(), names[value]);
            if (c.stored[value] != kNone) {
                key_.SetDword(names[value], c.stored[value]);
            }
        }
        CWorkingSettings working;
        ASSERT_TRUE(working.Load(*store_, programsKey_.c_str()));
        EXPECT_EQ(static_cast<DWORD>(working.Brightness().screens), c.read[0]);
        EXPECT_EQ(working.Brightness().stepPercent, c.read[1]);
        EXPECT_EQ(working.Brightness().showLevel ? 1u : 0u, c.read[2]);
        if (c.set) {
            BrightnessSettings chosen;
            chosen.screens = BrightnessScreens::PointerScreen;
            chosen.stepPercent = 35;
            chosen.showLevel = false;
            working.SetBrightness(chosen);
        }
        transfer::Snapshot file;
        for (int value = 0; value < 3; ++value) {
            if (c.imported[value] != kNone) {
                file.present[indexes[value]] = true;
                file.number[indexes[value]] = c.imported[value];
            }
        }
        working = working.WithImport(file);
        transfer::Snapshot exported;
        working.ToSnapshot(exported);
        ASSERT_EQ(working.Save(*store_, programsKey_.c_str()), transfer::Result::Done);
        for (int value = 0; value < 3; ++value) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(names[value])));
            const auto saved = key_.Get(names[value]);
            EXPECT_EQ(saved.exists, c.saved[value] != kNone);
            if (saved.exists && c.saved[value] != kNone) {
                EXPECT_EQ(saved.type, static_cast<DWORD>(REG_DWORD));
                EXPECT_EQ(saved.AsDword(), c.saved[value]);
            }
            EXPECT_EQ(exported.present[indexes[value]], c.exported[value] != kNone);
            if (exported.present[indexes[value]] && c.exported[value] != kNone) {
                EXPECT_EQ(exported.number[indexes[value]], c.exported[value]);
            }
        }
    }
}

// The brightness settings set here go through OK, a file and an import into another user's key, and
// read back as they were set.
TEST_F(WorkingSettings, TheBrightnessSettingsGoThroughOkAFileAndAnImportUnchanged) {
    CWorkingSettings working;
    ASSERT_TRUE(working.Load(*store_, programsKey_.c_str()));
    BrightnessSettings chosen;
    chosen.screens = BrightnessScreens::PanelAndMonitors;
    chosen.stepPercent = 1;
    chosen.showLevel = false;
    working.SetBrightness(chosen);
    ASSERT_EQ(working.Save(*store_, programsKey_.c_str()), transfer::Result::Done);

    CWorkingSettings reopened;
    ASSERT_TRUE(reopened.Load(*store_, programsKey_.c_str()));
    EXPECT_EQ(reopened.Brightness().screens, BrightnessScreens::PanelAndMonitors);
    EXPECT_EQ(reopened.Brightness().stepPercent, 1u);
    EXPECT_FALSE(reopened.Brightness().showLevel);

    transfer::Snapshot exported;
    reopened.ToSnapshot(exported);
    const std::wstring path = folder_.File(L"brightness.reg");
    ASSERT_EQ(transfer::WriteScript(path.c_str(), exported), transfer::Result::Done);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::ReadScript(path.c_str(), read), transfer::Result::Done);

    testsupport::TestRegistryKey other;
    CButtonStore otherStore(*texts_, other.SubKey().c_str());
    const std::wstring otherPrograms = other.SubKey() + L"\\Programs";
    CWorkingSettings there;
    ASSERT_TRUE(there.Load(otherStore, otherPrograms.c_str()));
    there = there.WithImport(read);
    EXPECT_EQ(there.Brightness().screens, BrightnessScreens::PanelAndMonitors);
    EXPECT_EQ(there.Brightness().stepPercent, 1u);
    EXPECT_FALSE(there.Brightness().showLevel);
    ASSERT_EQ(there.Save(otherStore, otherPrograms.c_str()), transfer::Result::Done);
    EXPECT_EQ(testsupport::ReadAllValues(other.SubKey()), testsupport::ReadAllValues(key_.SubKey()));
}

}  // namespace
