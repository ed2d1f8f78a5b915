// The working settings on their own: what the main dialog's OK writes, and what an import makes of them,
// over a private settings key.
#include <gtest/gtest.h>

#include <windows.h>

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

}  // namespace
