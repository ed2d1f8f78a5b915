// The registry script of the export and import (settings/transfer/SettingsTransfer.h) as pure functions:
// what Serialize writes and Parse reads back, the table of hostile files each refused, the records'
// snapshots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TransferTestSupport.h"

using namespace transfertest;

namespace {

// The snapshot holds four values, and a value whose present flag is off gets no line. Numbers come
// out as eight lower-case hex digits: 1001 is 0x3e9, so dword:000003e9. In a quoted text each
// backslash and each quote gets a backslash before it.
TEST(SettingsTransfer, SerializesTheRegistryEditorsFormat) {
    transfer::Snapshot snapshot;
    snapshot.present[transfer::ValueIndex(1, ButtonValue::EnableButton)] = true;
    snapshot.number[transfer::ValueIndex(1, ButtonValue::EnableButton)] = 1;
    snapshot.present[transfer::ValueIndex(1, ButtonValue::ScanCode)] = true;
    snapshot.number[transfer::ValueIndex(1, ButtonValue::ScanCode)] = 1001;
    snapshot.present[transfer::ValueIndex(2, ButtonValue::Program)] = true;
    snapshot.text[transfer::ValueIndex(2, ButtonValue::Program)] = L"C:\\A \"B\"\\c.exe";
    // A line break cannot stand inside a quoted text, so this one is written as hex(1): the UTF-16
    // bytes, low byte first, with the closing null. Four characters and the null give ten bytes,
    // 61,00 for the "a" through 00,00 at the end.
    snapshot.present[transfer::ValueIndex(2, ButtonValue::Explanation)] = true;
    snapshot.text[transfer::ValueIndex(2, ButtonValue::Explanation)] = L"a\r\nb";
    const std::vector<BYTE> bytes = transfer::Serialize(snapshot);
    EXPECT_EQ(bytes, Utf16(kHead +
                           L"\"Btn1EnableButton\"=dword:00000001\r\n"
                           L"\"Btn1ScanCode\"=dword:000003e9\r\n"
                           L"\"Btn2Program\"=\"C:\\\\A \\\"B\\\"\\\\c.exe\"\r\n"
                           L"\"Btn2Explanation\"=hex(1):61,00,0d,00,0a,00,62,00,00,00\r\n"
                           L"\r\n"));
}

TEST(SettingsTransfer, ParsesWhatItSerializes) {
    const transfer::Snapshot written = FullSnapshot();
    const std::vector<BYTE> bytes = transfer::Serialize(written);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::Done);
    // Every known value has to come back, so a value dropped on the way shows in the count before
    // the two snapshots are compared.
    EXPECT_EQ(read.Count(), transfer::kValueCount);
    ExpectSameSnapshot(written, read);
}

TEST(SettingsTransfer, ReadsWhatTheRegistryEditorWrites) {
    // Names in another case, blanks, comments, a wrapped hex(1) text, upper-case hex digits, no last line.
    const std::wstring text = kHead +
                              L"; a comment\r\n"
                              L"\"btn1enablebutton\"=dword:00000001\r\n"
                              L"  \"Btn1ScanCode\" = dword:000003E8  \r\n"
                              L"\"Btn1Explanation\"=hex(1):41,00,0d,00,0a,00,\\\r\n"
                              L"  42,00,00,00\r\n"
                              L"\"SoundModeSet\"=dword:00000000";
    const std::vector<BYTE> bytes = Utf16(text);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::Done);
    // The text itself names four values: EnableButton, ScanCode, Explanation and SoundModeSet.
    EXPECT_EQ(read.Count(), 5);  // with the empty combination that ScanCode brings
    EXPECT_EQ(read.number[transfer::ValueIndex(1, ButtonValue::EnableButton)], 1u);
    EXPECT_EQ(read.number[transfer::ValueIndex(1, ButtonValue::ScanCode)], 1000u);
    // The backslash at the end of the line joins the next one to it, blanks skipped. The bytes
    // 41,00,0d,00,0a,00,42,00,00,00 are then four characters and a null, and the null is not part
    // of the text read.
    EXPECT_EQ(read.text[transfer::ValueIndex(1, ButtonValue::Explanation)], L"A\r\nB");
    // The file gives 0 here, so the flag is what tells a stored zero from a value that was not in
    // the file.
    EXPECT_TRUE(read.present[transfer::kSoundModeIndex]);
}

TEST(SettingsTransfer, RefusesEachHostileFile) {
    for (const Hostile& file : HostileFiles()) {
        SCOPED_TRACE(file.what);
        transfer::Snapshot read;
        read.present[0] = true;  // cleared on refusal
        EXPECT_EQ(transfer::Parse(file.bytes.data(), file.bytes.size(), read), file.expected);
        // The flag set before the call would make this 1 if a refusal left the caller's snapshot
        // alone, even for a file refused before its first value. The programs are checked apart
        // because Count covers only the settings key's own values.
        EXPECT_EQ(read.Count(), 0);
        EXPECT_TRUE(read.programs.empty());
    }
}

// The first value is good and the second gives a number where a text belongs, so the problem has
// to name the second one, a line further on. The whole file is refused for it.
TEST(SettingsTransfer, SaysWhereAFileWasRefused) {
    const std::vector<BYTE> bytes = Utf16(kHead + L"\"Btn1EnableButton\"=dword:00000001\r\n\"Btn2Program\"=dword:00000001\r\n");
    transfer::Snapshot read;
    transfer::Problem problem;
    EXPECT_EQ(transfer::Parse(bytes.data(), bytes.size(), read, &problem), Result::WrongType);
    EXPECT_EQ(problem.line, 5);
    EXPECT_EQ(problem.value, L"Btn2Program");
}

// A program or a folder may hold no character that hides what it is: control characters, bidirectional
// controls, half surrogate pairs. The other texts keep theirs (a description has line breaks).
TEST(SettingsTransfer, ProgramsAndFoldersRefuseHiddenCharactersAndOtherTextsKeepThem) {
    // Some characters are tried on both sides of the rule: U+202E is refused in a Program and kept
    // in a CmdLine, a tab is refused in a CurrentDir and kept in a CmdLine. Letters outside ASCII
    // pass, so the rule is about hidden characters and not about foreign ones.
    const struct {
        ButtonValue value;
        std::wstring text;
        Result expected;
    } cases[] = {
        {ButtonValue::Program, L"C:\\Program Files\\Z\u00fcrich\\\u65e5\u672c.exe", Result::Done},
        {ButtonValue::Program, L"C:\\Tools\\\xD83D\xDE00.exe", Result::Done},  // a whole pair
        {ButtonValue::Program, L"KeyPulse.exe", Result::Done},
        {ButtonValue::Program, L"C:\\gpj.\u202Eexe", Result::BadValue},
        {ButtonValue::Program, L"C:\\a\u200Fb.exe", Result::BadValue},
        {ButtonValue::Program, L"C:\\a\u061Cb.exe", Result::BadValue},
        {ButtonValue::Program, L"\u2067C:\\a.exe\u2069", Result::BadValue},
        {ButtonValue::Program, L"C:\\a.exe\x85", Result::BadValue},   // C1 next line
        {ButtonValue::Program, L"C:\\a\x7F.exe", Result::BadValue},   // delete
        {ButtonValue::Program, L"C:\\a.exe\xD83D", Result::BadValue},  // a high half at the end
        {ButtonValue::Program, L"C:\\\xDE00" L"a.exe", Result::BadValue},  // a low half alone
        {ButtonValue::Program, L"C:\\\xD83Dx.exe", Result::BadValue},  // a high half before another
        {ButtonValue::CurrentDir, L"C:\\Work\\", Result::Done},
        {ButtonValue::CurrentDir, L"C:\\Work\t", Result::BadValue},
        {ButtonValue::CurrentDir, L"C:\\Work\r\nD:\\", Result::BadValue},
        {ButtonValue::CmdLine, L"--a\tb \u202E", Result::Done},
        {ButtonValue::Explanation, L"Two\r\nlines \u200F", Result::Done},
    };
    for (const auto& c : cases) {
        // PrintToString writes unprintable characters as escapes, so a failure shows which one the
        // text held.
        SCOPED_TRACE(testing::PrintToString(c.text));
        // A new snapshot for each case holds just the value under test, and CheckValue is called
        // directly, so neither the escaping nor the parsing of a file plays a part.
        transfer::Snapshot snapshot;
        const int index = transfer::ValueIndex(3, c.value);
        snapshot.present[index] = true;
        snapshot.text[index] = c.text;
        EXPECT_EQ(transfer::CheckValue(index, snapshot), c.expected);
    }
}

TEST(SettingsTransfer, AcceptsTheLongestTextAndTheRangesEnds) {
    std::wstring escaped = kHead + L"\"Btn1Program\"=\"";
    // Each pass adds two characters to the file that stand for one backslash: 518 between the
    // quotes, 259 once read. A limit of 259 applied to the text before unescaping would refuse it.
    for (int i = 0; i < 259; ++i) escaped += L"\\\\";
    escaped += L"\"\r\n\"Btn1ScanCode\"=dword:0000ffff\r\n\"Btn1ViewStyle\"=dword:00000002\r\n";
    const std::vector<BYTE> bytes = Utf16(escaped);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::Done);
    EXPECT_EQ(read.text[transfer::ValueIndex(1, ButtonValue::Program)], std::wstring(259, L'\\'));
    EXPECT_EQ(read.number[transfer::ValueIndex(1, ButtonValue::ScanCode)], 65535u);
}

TEST(SettingsTransfer, RecordsGoToASnapshotAndBack) {
    ButtonConfig records[kButtonCount] = {};
    // Program, CurrentDir and ScanCode differ from record to record (33, 34, 35 and so on), so a
    // value that lands in the wrong record fails the comparison below.
    for (int index = 0; index < kButtonCount; ++index) {
        records[index].EnableButton = 1;
        records[index].EnableAction = index % 2;
        wcscpy(records[index].Program, Format(L"C:\\P%d.exe", index).c_str());
        wcscpy(records[index].CurrentDir, Format(L"C:\\D%d", index).c_str());
        records[index].ScanCode = 33 + index;
        records[index].ViewStyle = 2;
        wcscpy(records[index].Keys, index == 1 ? L"Ctrl+V" : L"");
    }
    records[4].EnableAction = -1;  // nothing the program would store: left out
    wcscpy(records[3].Keys, L"Ctrl+");  // nor is this
    transfer::Snapshot snapshot;
    transfer::FromRecords(records, 1, snapshot);
    // The press's values and the sound switch, less the two left out: blank held and double gestures
    // give none, and the records hold no timings.
    EXPECT_EQ(snapshot.Count(), kButtonCount * kButtonValueCount + 1 - 2);
    ButtonConfig copy[kButtonCount] = {};
    // Text put here beforehand tells a value left alone from one overwritten with a blank: the
    // snapshot has no Keys for record 3, so ToRecords must not touch it.
    wcscpy(copy[3].Keys, L"Before");
    // Starts unlike the 1 given to FromRecords, so the 1 expected below can only come from the
    // snapshot.
    int sound = 0;
    transfer::ToRecords(snapshot, copy, sound);
    EXPECT_EQ(sound, 1);
    for (int index = 0; index < kButtonCount; ++index) {
        EXPECT_STREQ(copy[index].Program, records[index].Program);
        EXPECT_STREQ(copy[index].CurrentDir, records[index].CurrentDir);
        EXPECT_EQ(copy[index].ScanCode, records[index].ScanCode);
        EXPECT_EQ(copy[index].ViewStyle, 2);
        EXPECT_STREQ(copy[index].Keys, index == 1 ? L"Ctrl+V" : index == 3 ? L"Before" : L"");
    }
    // The 0 is from the zeroed copy; the -1 in the record never reached the snapshot.
    EXPECT_EQ(copy[4].EnableAction, 0) << "left as it was";
}

TEST(SettingsTransfer, ParsesProgramsKeysAsItSerializesThem) {
    transfer::Snapshot snapshot = FullSnapshot();
    snapshot.programs = TwoPrograms();
    const std::vector<BYTE> bytes = transfer::Serialize(snapshot);
    // Skips the two bytes of the byte order mark and counts the rest in 16-bit units. The length
    // is passed because the bytes need not end in a null.
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(ProgramLine(L"POWERPNT.EXE") + L"\"Btn1EnableButton\"=dword:00000001\r\n"), std::wstring::npos);
    // The blank line straight after the key's line shows that it has no values, yet the key is
    // written, so that an import can make it.
    EXPECT_NE(text.find(ProgramLine(L"notepad.exe") + L"\r\n"), std::wstring::npos) << "a key without values";
    transfer::Snapshot read;
    ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::Done);
    ExpectSameSnapshot(snapshot, read);
    // Stops the test here on a wrong count, since the loop indexes both entries.
    ASSERT_EQ(read.programs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.programs[i].name, snapshot.programs[i].name);
        // ExpectSameSnapshot takes whole snapshots while a program holds only the Values part, so
        // each side is copied into the base part of an empty snapshot.
        transfer::Snapshot expected, got;
        static_cast<transfer::Values&>(expected) = snapshot.programs[i].values;
        static_cast<transfer::Values&>(got) = read.programs[i].values;
        ExpectSameSnapshot(expected, got);
    }
    // A file of programs' keys alone, the registry editor's line of the programs key before them.
    const std::vector<BYTE> programsOnly = Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n" + kProgramsLine +
                                                 L"]\r\n\r\n" + ProgramLine(L"a.exe") +
                                                 L"\"Btn2EnableButton\"=dword:00000000\r\n");
    // `read` still holds the full snapshot and two programs from the first parse. The counts of 0
    // and 1 below therefore also show that Parse replaces what it is given and does not add to it.
    ASSERT_EQ(transfer::Parse(programsOnly.data(), programsOnly.size(), read), Result::Done);
    EXPECT_EQ(read.Count(), 0);
    ASSERT_EQ(read.programs.size(), 1u);
    EXPECT_EQ(read.programs[0].values.Count(), 1);
}

}  // namespace
