// The held and double gestures and the timings in the export and import: their indexes and names, what
// the dialog's OK writes of them (as the store's own save writes them), and the programs' keys with
// gestures through a file and back.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <set>
#include <string>

#include "ButtonRules.h"
#include "ButtonStore.h"
#include "SettingsTransfer.h"
#include "TestSupport.h"
#include "TransferTestSupport.h"

namespace {

using namespace transfertest;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring NameOf(int index) {
    wchar_t name[kTextChars];
    transfer::ValueName(index, name);
    return name;
}

TEST(GestureTransfer, EveryValueOfEveryGestureHasOneIndexNamedAsTheStoreNamesIt) {
    std::set<int> seen;
    for (int button = 1; button <= kButtonCount; ++button) {
        int previous = -1;
        for (Gesture gesture : kGestures) {
            for (int v = 0; v < kButtonValueCount; ++v) {
                const ButtonValue value = static_cast<ButtonValue>(v);
                const int index = transfer::ValueIndex(button, gesture, value);
                wchar_t stored[kTextChars];
                const int named = GestureValueName(button, gesture, value, stored);
                SCOPED_TRACE(testing::Message() << button << " " << static_cast<int>(gesture) << " " << v);
                if (!GestureHasValue(gesture, value)) {
                    EXPECT_EQ(index, -1) << "no such value";
                    EXPECT_EQ(named, 0);
                    continue;
                }
                ASSERT_GE(index, 0);
                ASSERT_LT(index, transfer::kSoundModeIndex);
                EXPECT_TRUE(seen.insert(index).second) << "one index per value";
                // The export writes a button's values in the indexes' order: the press's rows, then the
                // held gesture's, then the double's, each in the rows' order.
                EXPECT_GT(index, previous);
                previous = index;
                EXPECT_EQ(transfer::ButtonOfIndex(index), button);
                EXPECT_EQ(transfer::GestureOfIndex(index), gesture);
                EXPECT_EQ(transfer::ValueOfIndex(index), value);
                EXPECT_EQ(NameOf(index), std::wstring(stored));
                EXPECT_EQ(transfer::FindValue(stored, wcslen(stored)), index);
                std::wstring upper = stored;
                CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
                EXPECT_EQ(transfer::FindValue(upper.c_str(), upper.size()), index) << "without regard to case";
                const SettingInfo& row = RowOf(gesture, value);
                EXPECT_EQ(transfer::RuleOf(index).kind, row.kind);
                EXPECT_EQ(transfer::IsProgramValue(index), row.inProgramKey);
            }
        }
        EXPECT_EQ(transfer::ButtonOfIndex(previous + 1), button == kButtonCount ? 0 : button + 1) << "blocks follow";
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(transfer::kSoundModeIndex)) << "every button index is a value";

    const struct {
        int index;
        const wchar_t* name;
        const SettingInfo* row;
    } globals[] = {
        {transfer::kSoundModeIndex, L"SoundModeSet", &kSoundModeRow},
        {transfer::kLongPressTimeIndex, L"LongPressTime", &kLongPressTimeRow},
        {transfer::kDoublePressTimeIndex, L"DoublePressTime", &kDoublePressTimeRow},
        {transfer::kBrightnessScreensIndex, L"BrightnessScreens", &kBrightnessScreensRow},
        {transfer::kBrightnessStepIndex, L"BrightnessStep", &kBrightnessStepRow},
        {transfer::kShowBrightnessLevelIndex, L"ShowBrightnessLevel", &kShowBrightnessLevelRow},
    };
    EXPECT_EQ(transfer::kValueCount, transfer::kSoundModeIndex + 6);
    for (const auto& global : globals) {
        SCOPED_TRACE(Narrow(global.name));
        EXPECT_EQ(NameOf(global.index), global.name);
        EXPECT_EQ(transfer::FindValue(global.name, wcslen(global.name)), global.index);
        EXPECT_EQ(transfer::ButtonOfIndex(global.index), 0);
        EXPECT_FALSE(transfer::IsProgramValue(global.index)) << "global, never in a program's key";
        EXPECT_EQ(transfer::RuleOf(global.index).minimum, global.row->minimum);
        EXPECT_EQ(transfer::RuleOf(global.index).maximum, global.row->maximum);
    }
    const std::wstring held = L"Btn1LongViewStyle";
    EXPECT_EQ(transfer::FindValue(held.c_str(), held.size()), -1) << "the view style is the press's alone";
}

// A gesture's record as the assignment dialog would leave it.
GestureConfig Action(int enable, int action, const wchar_t* program, const wchar_t* folder, int scanCode,
                     const wchar_t* keys) {
    GestureConfig gesture = {};
    gesture.EnableButton = enable;
    gesture.EnableAction = action;
    lstrcpynW(gesture.Program, program, kTextChars);
    lstrcpynW(gesture.CmdLine, program[0] ? L"--gesture" : L"", kTextChars);
    lstrcpynW(gesture.Explanation, program[0] ? L"Does it" : L"", kTextChars);
    lstrcpynW(gesture.CurrentDir, folder, kTextChars);
    gesture.ScanCode = scanCode;
    lstrcpynW(gesture.Keys, keys, kTextChars);
    return gesture;
}

// What OK writes of each gesture is what the store's own save writes: a blank gesture's values go, a set
// one's are written whole with its combination in canonical form and ScanCode 0 beside it; the working
// folder of a gesture only when it was set in the dialog.
TEST_F(TransferStore, OkWritesEveryGestureAsTheStoreSavesIt) {
    const GestureConfig blank = {};
    const struct {
        const char* what;
        GestureConfig held;
        GestureConfig twice;
        unsigned folders;  // GestureBit of button 1
    } cases[] = {
        {"both blank over stored ones", blank, blank, 0},
        {"held starts a program, twice sends a combination", Action(1, 0, L"C:\\Held.exe", L"C:\\HeldDir", 7, L""),
         Action(1, 1, L"", L"", 33, L"ctrl + c"), 0},
        {"held without a combination removes its stored one", Action(1, 1, L"", L"", 34, L""), blank, 0},
        {"held off but not blank is written whole", Action(0, 0, L"C:\\Off.exe", L"", 0, L""), blank, 0},
        {"the held gesture's folder set here", Action(1, 0, L"C:\\Held.exe", L"C:\\HeldDir", 0, L""),
         Action(1, 0, L"C:\\Twice.exe", L"C:\\TwiceDir", 0, L""), GestureBit(1, Gesture::Long)},
        {"the double gesture's folder set here, the press's too",
         Action(1, 0, L"C:\\Held.exe", L"C:\\HeldDir", 0, L""), Action(1, 0, L"C:\\Twice.exe", L"C:\\TwiceDir", 0, L""),
         GestureBit(1, Gesture::Double) | GestureBit(1, Gesture::Press)},
        {"a blank gesture goes with its folder, even one set here", blank, blank,
         GestureBit(1, Gesture::Long) | GestureBit(1, Gesture::Double)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRegistryKey saved;
        TestRegistryKey written;
        for (const TestRegistryKey* key : {&saved, &written}) {
            key->SetDword(L"Btn1LongEnableButton", 1);
            key->SetString(L"Btn1LongProgram", L"C:\\Stored.exe");
            key->SetString(L"Btn1LongCurrentDir", L"C:\\StoredHeld");
            key->SetString(L"Btn1LongKeys", L"Alt+F4");
            key->SetString(L"Btn1DoubleCurrentDir", L"C:\\StoredTwice");
            key->SetString(L"Btn1CurrentDir", L"C:\\StoredPress");
            key->SetString(L"Btn1DoubleUnrelated", L"stays");
        }
        ButtonConfig records[kButtonCount] = {};
        static_cast<GestureConfig&>(records[0]) = Action(1, 0, L"C:\\Press.exe", L"C:\\PressDir", 0, L"");
        records[0].Long = c.held;
        records[0].Double = c.twice;
        CButtonStore savingStore(m_texts, saved.SubKey().c_str());
        ASSERT_TRUE(savingStore.SaveButtonConfigs(records, 1));
        // The store leaves every working folder as stored; the dialog writes those set in it.
        for (Gesture gesture : kGestures) {
            const GestureConfig& action = GestureOf(records[0], gesture);
            if ((c.folders & GestureBit(1, gesture)) != 0 && (gesture == Gesture::Press || !IsBlankGesture(action))) {
                wchar_t name[kTextChars];
                GestureValueName(1, gesture, ButtonValue::CurrentDir, name);
                ASSERT_TRUE(savingStore.WriteButtonString(name, action.CurrentDir));
            }
        }
        transfer::Snapshot snapshot;
        transfer::FromSavedRecords(records, 1, c.folders, snapshot);
        CButtonStore writingStore(m_texts, written.SubKey().c_str());
        ASSERT_EQ(transfer::WriteToStore(writingStore, snapshot, nullptr, nullptr,
                                         transfer::SettingsValues::AsTheDialogHoldsThem),
                  Result::Done);
        EXPECT_EQ(testsupport::ReadAllValues(written.SubKey()), testsupport::ReadAllValues(saved.SubKey()));
        EXPECT_FALSE(written.Get(L"LongPressTime").exists) << "no timing unless one was set";
        EXPECT_EQ(written.Get(L"Btn1DoubleUnrelated").AsString(), L"stays");
    }
}

// A program's key with gestures of its own comes back from a file as it was exported, value for value,
// and the agent reads each gesture of it as before.
TEST_F(TransferPrograms, AProgramsGesturesGoThroughAFileAndBack) {
    const std::wstring key = m_programsKey + L"\\POWERPNT.EXE";
    testsupport::SetKeyDword(key, L"Btn2EnableButton", 1);
    testsupport::SetKeyDword(key, L"Btn2EnableAction", 1);
    testsupport::SetKeyDword(key, L"Btn2ScanCode", 34);
    testsupport::SetKeyDword(key, L"Btn2LongEnableButton", 1);
    testsupport::SetKeyDword(key, L"Btn2LongEnableAction", 0);
    testsupport::SetKeyString(key, L"Btn2LongProgram", L"C:\\Tools\\Held \u00e4.exe");
    testsupport::SetKeyString(key, L"Btn2LongCmdLine", L"--all \"x y\"");
    testsupport::SetKeyString(key, L"Btn2LongCurrentDir", L"C:\\Tools");
    testsupport::SetKeyDword(key, L"Btn2DoubleEnableButton", 0);
    testsupport::SetKeyDword(key, L"Btn4DoubleEnableButton", 1);
    testsupport::SetKeyDword(key, L"Btn4DoubleEnableAction", 1);
    testsupport::SetKeyString(key, L"Btn4DoubleKeys", L"Ctrl+Z");
    testsupport::SetKeyDword(key, L"Btn4DoubleScanCode", 0);
    m_key.SetDword(L"LongPressTime", 1200);
    m_key.SetDword(L"Btn1DoubleEnableButton", 1);
    m_key.SetString(L"Btn1DoubleProgram", L"C:\\Twice.exe");
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    transfer::Snapshot exported;
    ASSERT_EQ(transfer::FromStore(store, exported, m_programsKey.c_str()), Result::Done);
    EXPECT_EQ(exported.Count(), 3);
    EXPECT_EQ(exported.number[transfer::kLongPressTimeIndex], 1200u);
    ASSERT_EQ(exported.programs.size(), 1u);
    EXPECT_EQ(exported.programs[0].values.Count(), 13);

    TestRegistryKey target;
    TestRegistryKey targetParent;
    const std::wstring targetPrograms = targetParent.SubKey() + L"\\Programs";
    CButtonStore targetStore(m_texts, target.SubKey().c_str());
    testsupport::TempDir folder;
    const std::wstring path = folder.File(L"gestures.reg");
    ASSERT_EQ(transfer::WriteScript(path.c_str(), exported), Result::Done);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::ReadScript(path.c_str(), read), Result::Done);
    ASSERT_EQ(transfer::WriteToStore(targetStore, read, nullptr, targetPrograms.c_str()), Result::Done);
    EXPECT_EQ(testsupport::ReadAllValues(target.SubKey()), testsupport::ReadAllValues(m_key.SubKey()));
    EXPECT_TRUE(ReadProgramsTree(targetPrograms) == ReadProgramsTree(m_programsKey));

    ButtonActionSettings held;
    ASSERT_TRUE(ReadProgramGestureAction(targetPrograms.c_str(), L"powerpnt.exe", 2, Gesture::Long, held));
    EXPECT_STREQ(held.Program, L"C:\\Tools\\Held \u00e4.exe");
    EXPECT_STREQ(held.CurrentDir, L"C:\\Tools");
    const SetGestures set = ReadSetGestures(targetStore, targetPrograms.c_str(), L"POWERPNT.EXE", 2);
    EXPECT_TRUE(set.Has(Gesture::Long));
    EXPECT_FALSE(set.Has(Gesture::Double)) << "the program's own 0";
    EXPECT_TRUE(ReadSetGestures(targetStore, targetPrograms.c_str(), L"POWERPNT.EXE", 1).Has(Gesture::Double))
        << "the settings key's, which the program does not own";
}

}  // namespace
