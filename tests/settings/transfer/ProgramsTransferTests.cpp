// The programs' own keys in the export and import: their export and import, the all-or-nothing write
// across every key, and the limit of a hundred programs' keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransferTestSupport.h"

using namespace transfertest;

namespace {

// `count` programs' keys "<prefix>000.exe" ... below `programsKey`, each with one value of its own.
void MakeProgramKeys(const std::wstring& programsKey, int count, const wchar_t* prefix = L"p") {
    for (int i = 0; i < count; ++i) {
        testsupport::SetKeyDword(programsKey + L"\\" + prefix + Format(L"%03d.exe", i), L"Btn1EnableButton", 0);
    }
}

transfer::ProgramValues ProgramWithButton1(const std::wstring& name,
                                           transfer::ProgramValues::Write write = transfer::ProgramValues::Write::Merge) {
    transfer::ProgramValues program{name, transfer::Values()};
    program.write = write;
    if (write != transfer::ProgramValues::Write::Remove) {
        program.values.present[transfer::ValueIndex(1, ButtonValue::EnableButton)] = true;
        program.values.number[transfer::ValueIndex(1, ButtonValue::EnableButton)] = 1;
    }
    return program;
}

TEST_F(TransferPrograms, ExportThenImportGivesTheSameProgramsKeys) {
    CButtonStore source(m_texts, m_key.SubKey().c_str());
    transfer::Snapshot written = FullSnapshot();
    written.programs = TwoPrograms();
    ASSERT_EQ(transfer::WriteToStore(source, written, nullptr, m_programsKey.c_str()), Result::Done);
    // What an import would refuse is left out of the export.
    SetProgramValue(L"POWERPNT.EXE", L"SoundModeSet", L"1");
    SetProgramValue(L"POWERPNT.EXE", L"Btn4Program", std::wstring(300, L'x'));
    transfer::Snapshot exported;
    ASSERT_EQ(transfer::FromStore(source, exported, m_programsKey.c_str()), Result::Done);
    ASSERT_EQ(exported.programs.size(), 2u);
    TestRegistryKey target;
    const std::wstring targetPrograms = target.SubKey() + L"\\Programs";
    CButtonStore targetStore(m_texts, target.SubKey().c_str());
    ImportThroughFile(exported, targetStore, targetPrograms);
    if (HasFatalFailure()) return;
    ProgramsTree expected = ReadProgramsTree(m_programsKey);
    expected.keys[L"POWERPNT.EXE"].erase(L"SoundModeSet");
    expected.keys[L"POWERPNT.EXE"].erase(L"Btn4Program");
    const ProgramsTree got = ReadProgramsTree(targetPrograms);
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(got.keys.count(L"notepad.exe"), 1u) << "the key without values is made too";
    EXPECT_EQ(got.keys.at(L"POWERPNT.EXE").size(), 11u);
}

TEST_F(TransferPrograms, AWriteThatFailsInAnyKeyLeavesEveryKeyAsItWasAndRemovesTheKeysItMade) {
    m_key.SetDword(L"Btn1EnableButton", 0);
    m_key.SetString(L"Btn1Program", L"C:\\Before.exe");
    transfer::Snapshot snapshot = FullSnapshot();
    snapshot.programs = TwoPrograms();
    transfer::ProgramValues existing;
    existing.name = L"Existing.exe";
    existing.values.present[transfer::ValueIndex(1, ButtonValue::Program)] = true;
    existing.values.text[transfer::ValueIndex(1, ButtonValue::Program)] = L"C:\\After.exe";
    snapshot.programs.push_back(existing);
    for (bool programsKeyExists : {false, true}) {
        if (programsKeyExists) {
            SetProgramValue(L"Existing.exe", L"Btn1Program", L"C:\\Before.exe");
        }
        // Every known value of the settings key, the programs key's creation when it is missing, 11 values of
        // POWERPNT.EXE, notepad.exe's creation, 1 value of Existing.exe.
        const int total = transfer::kValueCount + (programsKeyExists ? 0 : 1) + 11 + 1 + 1;
        const auto settingsBefore = testsupport::ReadAllValues(m_key.SubKey());
        const ProgramsTree programsBefore = ReadProgramsTree(m_programsKey);
        for (int failAt : {0, transfer::kValueCount - 1, transfer::kValueCount, transfer::kValueCount + 1,
                           transfer::kValueCount + 5, total - 2, total - 1}) {
            SCOPED_TRACE(testing::Message() << "programs key " << programsKeyExists << ", failing at " << failAt);
            FailingStore store(m_texts, m_key.SubKey().c_str(), failAt);
            EXPECT_EQ(transfer::WriteToStore(store, snapshot, nullptr, m_programsKey.c_str()),
                      Result::RegistryWriteFailed);
            EXPECT_EQ(testsupport::ReadAllValues(m_key.SubKey()), settingsBefore);
            EXPECT_TRUE(ReadProgramsTree(m_programsKey) == programsBefore) << "a key made or a value left";
        }
        FailingStore store(m_texts, m_key.SubKey().c_str(), total);
        EXPECT_EQ(transfer::WriteToStore(store, snapshot, nullptr, m_programsKey.c_str()), Result::Done);
        EXPECT_EQ(store.writes, total) << "every write counted";
        const ProgramsTree after = ReadProgramsTree(m_programsKey);
        EXPECT_EQ(after.keys.size(), 3u);
        EXPECT_EQ(after.keys.at(L"Existing.exe").at(L"Btn1Program").AsString(), L"C:\\After.exe");
        RegDeleteTreeW(HKEY_CURRENT_USER, m_programsKey.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, m_programsKey.c_str());
    }
}

// The settings program's writes: a whole key loses the known values its copy lacks (of the buttons it
// names), a removed key loses its values and then itself (one holding something else stays, without
// them); a failure later on puts every removed value back, the removed keys with them.
TEST_F(TransferPrograms, AWholeWriteAndARemovalTakeWhatTheCopyLacksAndAFailureBringsItBack) {
    SetProgramValue(L"Whole.exe", L"Btn1Program", L"C:\\Old1.exe");
    SetProgramValue(L"Whole.exe", L"Btn2Program", L"C:\\Old2.exe");
    SetProgramValue(L"Gone.exe", L"Btn3Program", L"C:\\Gone.exe");
    SetProgramValue(L"Kept.exe", L"Btn1Program", L"C:\\Kept.exe");
    SetProgramValue(L"Kept.exe", L"Note", L"not ours");
    SetProgramValue(L"Part.exe", L"Btn1Program", L"C:\\Untouched.exe");
    SetProgramValue(L"Part.exe", L"Btn2Program", L"C:\\Changed.exe");
    using Write = transfer::ProgramValues::Write;
    transfer::Snapshot snapshot;
    transfer::ProgramValues whole{L"Whole.exe", transfer::Values()};
    whole.write = Write::Whole;
    whole.values.present[transfer::ValueIndex(2, ButtonValue::Program)] = true;
    whole.values.text[transfer::ValueIndex(2, ButtonValue::Program)] = L"C:\\New2.exe";
    transfer::ProgramValues gone{L"Gone.exe", transfer::Values()};
    gone.write = Write::Remove;
    transfer::ProgramValues kept{L"kept.EXE", transfer::Values()};
    kept.write = Write::Remove;
    transfer::ProgramValues added{L"New.exe", transfer::Values()};
    added.values.present[transfer::ValueIndex(1, ButtonValue::EnableButton)] = true;
    added.values.number[transfer::ValueIndex(1, ButtonValue::EnableButton)] = 1;
    // Whole for button 2 only: button 1's value stays though the copy lacks it.
    transfer::ProgramValues part{L"Part.exe", transfer::Values()};
    part.write = Write::Whole;
    part.wholeButtons = 1u << 1;
    snapshot.programs = {whole, gone, kept, part, added};

    const ProgramsTree before = ReadProgramsTree(m_programsKey);
    // Two writes (Whole.exe's Btn2Program, New.exe's Btn1EnableButton); the removals are no writes.
    for (int failAt : {0, 1}) {
        SCOPED_TRACE(failAt);
        FailingStore store(m_texts, m_key.SubKey().c_str(), failAt);
        EXPECT_EQ(transfer::WriteToStore(store, snapshot, nullptr, m_programsKey.c_str()), Result::RegistryWriteFailed);
        EXPECT_TRUE(ReadProgramsTree(m_programsKey) == before) << "a value or a key not put back";
    }
    FailingStore store(m_texts, m_key.SubKey().c_str(), 2);
    ASSERT_EQ(transfer::WriteToStore(store, snapshot, nullptr, m_programsKey.c_str()), Result::Done);
    const ProgramsTree after = ReadProgramsTree(m_programsKey);
    ASSERT_EQ(after.keys.count(L"Whole.exe"), 1u);
    ASSERT_EQ(after.keys.at(L"Whole.exe").size(), 1u);
    EXPECT_EQ(after.keys.at(L"Whole.exe").at(L"Btn2Program").AsString(), L"C:\\New2.exe");
    EXPECT_EQ(after.keys.count(L"Gone.exe"), 0u);
    ASSERT_EQ(after.keys.count(L"Kept.exe"), 1u);
    ASSERT_EQ(after.keys.at(L"Kept.exe").size(), 1u);
    EXPECT_EQ(after.keys.at(L"Kept.exe").count(L"Note"), 1u);
    EXPECT_EQ(after.keys.at(L"New.exe").at(L"Btn1EnableButton").AsDword(), 1u);
    ASSERT_EQ(after.keys.at(L"Part.exe").size(), 1u);
    EXPECT_EQ(after.keys.at(L"Part.exe").at(L"Btn1Program").AsString(), L"C:\\Untouched.exe");
}

TEST_F(TransferPrograms, ProgramsKeysAreRefusedWithoutAPlaceForThemAndWhenTheyBreakTheRules) {
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    transfer::Snapshot snapshot;
    snapshot.programs = TwoPrograms();
    EXPECT_EQ(transfer::WriteToStore(store, snapshot), Result::OtherKey) << "no programs key given";
    const struct {
        const char* what;
        std::wstring name;
        int index;
        Result expected;
    } cases[] = {
        {"a path for a name", L"C:\\a.exe", -1, Result::OtherKey},
        {"an empty name", L"", -1, Result::OtherKey},
        {"the sound", L"a.exe", transfer::kSoundModeIndex, Result::UnknownValue},
        {"a view style", L"a.exe", transfer::ValueIndex(2, ButtonValue::ViewStyle), Result::UnknownValue},
        {"the same program twice", L"powerpnt.exe", -1, Result::Malformed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        transfer::Snapshot bad;
        bad.programs = TwoPrograms();
        transfer::ProgramValues program;
        program.name = c.name;
        if (c.index >= 0) {
            program.values.present[c.index] = true;
        }
        bad.programs.push_back(program);
        EXPECT_EQ(transfer::WriteToStore(store, bad, nullptr, m_programsKey.c_str()), c.expected);
        EXPECT_FALSE(ReadProgramsTree(m_programsKey).exists) << "nothing written";
    }
}

// The store holds at most 100 programs' keys: a write that would leave more, counting those stored, is
// refused with nothing written; one that finds more stored already (put there by hand) too. Keys whose
// names are no programs' do not count.
TEST_F(TransferPrograms, AWriteThatWouldLeaveMoreThanAHundredProgramsKeysIsRefusedWithNothingWritten) {
    using Write = transfer::ProgramValues::Write;
    const struct {
        const char* what;
        int stored;
        int otherNames;  // keys with a slash in their names beside them
        std::vector<transfer::ProgramValues> written;
        Result expected;
    } cases[] = {
        {"99 stored, one added", 99, 0, {ProgramWithButton1(L"New.exe")}, Result::Done},
        {"100 stored, one of them changed", 100, 0, {ProgramWithButton1(L"P050.EXE")}, Result::Done},
        {"100 stored beside other names, one changed", 100, 3, {ProgramWithButton1(L"p000.exe")}, Result::Done},
        {"100 stored, one added", 100, 0, {ProgramWithButton1(L"New.exe")}, Result::TooManyPrograms},
        {"100 stored, one removed and one added", 100, 0,
         {ProgramWithButton1(L"p007.exe", Write::Remove), ProgramWithButton1(L"New.exe")}, Result::Done},
        {"100 stored, a missing one removed and one added", 100, 0,
         {ProgramWithButton1(L"Missing.exe", Write::Remove), ProgramWithButton1(L"New.exe")},
         Result::TooManyPrograms},
        {"50 stored, 51 added", 50, 0, {}, Result::TooManyPrograms},
        {"101 stored, one of them changed", 101, 0, {ProgramWithButton1(L"p000.exe")},
         Result::TooManyStoredPrograms},
        {"101 stored, one removed", 101, 0, {ProgramWithButton1(L"p000.exe", Write::Remove)},
         Result::TooManyStoredPrograms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeW(HKEY_CURRENT_USER, m_programsKey.c_str());
        MakeProgramKeys(m_programsKey, c.stored);
        for (int i = 0; i < c.otherNames; ++i) {
            testsupport::SetKeyDword(m_programsKey + Format(L"\\a/%d.exe", i), L"Btn1EnableButton", 0);
        }
        transfer::Snapshot snapshot;
        snapshot.present[transfer::kSoundModeIndex] = true;
        snapshot.number[transfer::kSoundModeIndex] = 1;
        snapshot.programs = c.written;
        if (snapshot.programs.empty()) {
            for (int i = 0; i < 51; ++i) {
                snapshot.programs.push_back(ProgramWithButton1(Format(L"new%03d.exe", i)));
            }
        }
        const auto settingsBefore = testsupport::ReadAllValues(m_key.SubKey());
        const ProgramsTree before = ReadProgramsTree(m_programsKey);
        CButtonStore store(m_texts, m_key.SubKey().c_str());
        transfer::Problem problem;
        EXPECT_EQ(transfer::WriteToStore(store, snapshot, &problem, m_programsKey.c_str()), c.expected);
        if (c.expected == Result::Done) {
            EXPECT_EQ(m_key.Get(L"SoundModeSet").AsDword(), 1u);
            EXPECT_FALSE(ReadProgramsTree(m_programsKey) == before);
        } else {
            EXPECT_EQ(testsupport::ReadAllValues(m_key.SubKey()), settingsBefore) << "nothing written";
            EXPECT_TRUE(ReadProgramsTree(m_programsKey) == before) << "nothing written";
        }
    }
    // With more than 100 stored, a write of the settings key alone makes no program's key.
    RegDeleteTreeW(HKEY_CURRENT_USER, m_programsKey.c_str());
    MakeProgramKeys(m_programsKey, 101);
    transfer::Snapshot settingsOnly;
    settingsOnly.present[transfer::kSoundModeIndex] = true;
    settingsOnly.number[transfer::kSoundModeIndex] = 0;
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    EXPECT_EQ(transfer::WriteToStore(store, settingsOnly, nullptr, m_programsKey.c_str()), Result::Done);
    EXPECT_EQ(m_key.Get(L"SoundModeSet").AsDword(), 0u);
}

// An export takes every program's key or, when more than 100 are stored, none: it fails rather than
// leave some out. Keys whose names are no programs' are passed over and do not count.
TEST_F(TransferPrograms, AnExportTakesEveryProgramsKeyOrFailsWhenMoreThanAHundredAreStored) {
    m_key.SetDword(L"SoundModeSet", 1);
    CButtonStore store(m_texts, m_key.SubKey().c_str());
    const struct {
        int stored;
        int otherNames;
        Result expected;
    } cases[] = {
        {100, 0, Result::Done},
        {100, 4, Result::Done},
        {101, 0, Result::TooManyStoredPrograms},
        {130, 4, Result::TooManyStoredPrograms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stored << " stored, " << c.otherNames << " other names");
        RegDeleteTreeW(HKEY_CURRENT_USER, m_programsKey.c_str());
        // The other names first in the registry's order, where they once used up the listing's places.
        for (int i = 0; i < c.otherNames; ++i) {
            testsupport::SetKeyDword(m_programsKey + Format(L"\\a/%d.exe", i), L"Btn1EnableButton", 0);
        }
        MakeProgramKeys(m_programsKey, c.stored);
        transfer::Snapshot exported;
        EXPECT_EQ(transfer::FromStore(store, exported, m_programsKey.c_str()), c.expected);
        if (c.expected == Result::Done) {
            ASSERT_EQ(exported.programs.size(), static_cast<size_t>(c.stored));
            EXPECT_EQ(exported.programs.back().name, Format(L"p%03d.exe", c.stored - 1));
        } else {
            EXPECT_EQ(exported.Count(), 0);
            EXPECT_TRUE(exported.programs.empty());
        }
    }
}

// A key that never had a combination (written before them) stays so: an import of its export into an
// empty key gives exactly its values back, no empty "Btn<n>Keys" beside them, in a program's key too.
TEST_F(TransferPrograms, AKeyWithoutCombinationsComesBackFromItsExportWithoutAnyKeysValue) {
    for (int button = 1; button <= kButtonCount; ++button) {
        const auto name = [&](const wchar_t* suffix) { return Format(L"Btn%d", button) + suffix; };
        m_key.SetDword(name(L"EnableButton").c_str(), 1);
        m_key.SetDword(name(L"EnableAction").c_str(), 1);
        m_key.SetDword(name(L"ScanCode").c_str(), 0x20 + button);
        m_key.SetString(name(L"Program").c_str(), L"");
        m_key.SetString(name(L"Explanation").c_str(), Format(L"Key %d", button));
    }
    m_key.SetDword(L"SoundModeSet", 1);
    testsupport::SetKeyDword(m_programsKey + L"\\Slides.exe", L"Btn2EnableButton", 1);
    testsupport::SetKeyDword(m_programsKey + L"\\Slides.exe", L"Btn2EnableAction", 1);
    testsupport::SetKeyDword(m_programsKey + L"\\Slides.exe", L"Btn2ScanCode", 0x22);
    CButtonStore source(m_texts, m_key.SubKey().c_str());
    transfer::Snapshot exported;
    ASSERT_EQ(transfer::FromStore(source, exported, m_programsKey.c_str()), Result::Done);
    TestRegistryKey target;
    const std::wstring targetPrograms = target.SubKey() + L"\\Programs";
    CButtonStore targetStore(m_texts, target.SubKey().c_str());
    ImportThroughFile(exported, targetStore, targetPrograms);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ReadProgramsTree(targetPrograms) == ReadProgramsTree(m_programsKey));
    // And exported again, the file is the same.
    transfer::Snapshot again;
    ASSERT_EQ(transfer::FromStore(targetStore, again, targetPrograms.c_str()), Result::Done);
    EXPECT_EQ(transfer::Serialize(again), transfer::Serialize(exported));
}

}  // namespace
