// The settings export and import (settings/transfer/SettingsTransfer.h): the registry script they write,
// the table of hostile files each refused with nothing changed, and the all-or-nothing write through the
// store against a private registry key.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ButtonStore.h"
#include "SettingsTransfer.h"
#include "TestSupport.h"

using testsupport::Format;
using testsupport::TestRegistryKey;
using transfer::Result;

namespace {

std::vector<BYTE> Utf16(const std::wstring& text, bool bom = true) {
    std::vector<BYTE> bytes;
    if (bom) {
        bytes = {0xFF, 0xFE};
    }
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

const std::wstring kKeyLine =
    L"[HKEY_CURRENT_USER\\Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Settings]";
const std::wstring kHead = L"Windows Registry Editor Version 5.00\r\n\r\n" + kKeyLine + L"\r\n";
// The programs key's line without its closing bracket: a program's key line is this, "\\<name>]".
const std::wstring kProgramsLine =
    L"[HKEY_CURRENT_USER\\Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Programs";
std::wstring ProgramLine(const std::wstring& name) { return kProgramsLine + L"\\" + name + L"]\r\n"; }

// A snapshot with every value, the texts holding what needs escaping.
transfer::Snapshot FullSnapshot() {
    transfer::Snapshot snapshot;
    for (int button = 1; button <= kButtonCount; ++button) {
        const auto set = [&](ButtonValue value, DWORD number, const std::wstring& text) {
            const int index = transfer::ValueIndex(button, value);
            snapshot.present[index] = true;
            snapshot.number[index] = number;
            snapshot.text[index] = text;
        };
        set(ButtonValue::EnableButton, button % 2, L"");
        set(ButtonValue::EnableAction, button % 2, L"");
        set(ButtonValue::Program, 0, Format(L"C:\\Program Files\\Tool %d\\\"quoted\".exe", button));
        set(ButtonValue::CmdLine, 0, Format(L"--x \"a b\" \\\\server\\share %d", button));
        set(ButtonValue::ScanCode, 1000 + button, L"");
        set(ButtonValue::Explanation, 0, button == 3 ? L"Two\r\nlines \u00e4\u65e5" : Format(L"Explains %d", button));
        set(ButtonValue::CurrentDir, 0, button == 5 ? L"" : Format(L"C:\\Work %d\\", button));
        set(ButtonValue::ViewStyle, button % 3, L"");
        const wchar_t* const combinations[] = {L"Shift+Win+S", L"", L"Ctrl+C", L"alt + f4", L""};
        set(ButtonValue::Keys, 0, combinations[button - 1]);
    }
    snapshot.present[transfer::kSoundModeIndex] = true;
    snapshot.number[transfer::kSoundModeIndex] = 1;
    return snapshot;
}

void ExpectSameSnapshot(const transfer::Snapshot& a, const transfer::Snapshot& b) {
    wchar_t name[kTextChars];
    for (int index = 0; index < transfer::kValueCount; ++index) {
        transfer::ValueName(index, name);
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(name)));
        EXPECT_EQ(a.present[index], b.present[index]);
        if (a.present[index] && b.present[index]) {
            if (transfer::RuleOf(index).kind == transfer::Kind::Number) {
                EXPECT_EQ(a.number[index], b.number[index]);
            } else {
                EXPECT_EQ(a.text[index], b.text[index]);
            }
        }
    }
}

class TransferStore : public testing::Test {
protected:
    TransferStore() {
        testsupport::WriteUtf16File(m_settingsPath, L"[NVWSGUI]\r\nSoundModeSet=1\r\n");
    }
    testsupport::TempDir m_folder;
    std::wstring m_settingsPath = m_folder.File(L"ShortcutButton.ini");
    CTextMgr m_texts{m_settingsPath.c_str()};
    TestRegistryKey m_key;
};

// A store whose writes fail from the `failAt`-th on (0-based), as a key that stops taking writes would.
// The stores it makes for other keys (a program's) count with it: the writes of all keys are one series.
class FailingStore : public CButtonStore {
public:
    FailingStore(CTextMgr& texts, const wchar_t* subKey, int failAt, FailingStore* root = nullptr)
        : CButtonStore(texts, subKey), m_texts(texts), m_failAt(failAt), m_root(root ? root : this) {}
    bool WriteButtonDword(const wchar_t* name, DWORD value) override {
        return Allowed() && CButtonStore::WriteButtonDword(name, value);
    }
    bool WriteButtonString(const wchar_t* name, const wchar_t* text) override {
        return Allowed() && CButtonStore::WriteButtonString(name, text);
    }
    bool CreateKey() override { return Allowed() && CButtonStore::CreateKey(); }
    bool RestoreStoredValue(const wchar_t* name, const StoredValue& value) override {
        ++m_root->restores;
        return !m_root->failRestores && CButtonStore::RestoreStoredValue(name, value);
    }
    std::unique_ptr<CButtonStore> StoreFor(const wchar_t* subKey) override {
        return std::make_unique<FailingStore>(m_texts, subKey, m_failAt, m_root);
    }
    int writes = 0;
    int restores = 0;
    bool failRestores = false;

private:
    bool Allowed() { return m_root->writes++ < m_failAt; }
    CTextMgr& m_texts;
    int m_failAt;
    FailingStore* m_root;
};

TEST(SettingsTransfer, SerializesTheRegistryEditorsFormat) {
    transfer::Snapshot snapshot;
    snapshot.present[transfer::ValueIndex(1, ButtonValue::EnableButton)] = true;
    snapshot.number[transfer::ValueIndex(1, ButtonValue::EnableButton)] = 1;
    snapshot.present[transfer::ValueIndex(1, ButtonValue::ScanCode)] = true;
    snapshot.number[transfer::ValueIndex(1, ButtonValue::ScanCode)] = 1001;
    snapshot.present[transfer::ValueIndex(2, ButtonValue::Program)] = true;
    snapshot.text[transfer::ValueIndex(2, ButtonValue::Program)] = L"C:\\A \"B\"\\c.exe";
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
    EXPECT_EQ(read.Count(), 5);  // with the empty combination that ScanCode brings
    EXPECT_EQ(read.number[transfer::ValueIndex(1, ButtonValue::EnableButton)], 1u);
    EXPECT_EQ(read.number[transfer::ValueIndex(1, ButtonValue::ScanCode)], 1000u);
    EXPECT_EQ(read.text[transfer::ValueIndex(1, ButtonValue::Explanation)], L"A\r\nB");
    EXPECT_TRUE(read.present[transfer::kSoundModeIndex]);
}

struct Hostile {
    const char* what;
    std::vector<BYTE> bytes;
    Result expected;
};

std::vector<Hostile> HostileFiles() {
    const std::wstring good = L"\"Btn1EnableButton\"=dword:00000001\r\n";
    const std::wstring longText(260, L'x');
    std::vector<Hostile> files = {
        {"empty", {}, Result::FileEmpty},
        {"a byte-order mark only", {0xFF, 0xFE}, Result::NotRegistryScript},
        {"UTF-8", {}, Result::NotRegistryScript},
        {"UTF-16 without the mark", Utf16(kHead + good, false), Result::NotRegistryScript},
        {"UTF-16 big-endian", {}, Result::NotRegistryScript},
        {"odd length", {}, Result::NotRegistryScript},
        {"REGEDIT4", Utf16(L"REGEDIT4\r\n\r\n" + kKeyLine + L"\r\n" + good), Result::NotRegistryScript},
        {"another header", Utf16(L"Windows Registry Editor Version 4.00\r\n\r\n" + kKeyLine + L"\r\n" + good),
         Result::NotRegistryScript},
        {"a text file", Utf16(L"hello\r\n"), Result::NotRegistryScript},
        {"HKLM", Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Norvane\\"
                       L"SentrelBtnCtrl\\Component\\ShortcutButton\\Settings]\r\n" + good),
         Result::OtherKey},
        {"HKCU Run", Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\"
                           L"Windows\\CurrentVersion\\Run]\r\n\"x\"=\"calc.exe\"\r\n"),
         Result::OtherKey},
        {"a sub-key", Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n" + kKeyLine.substr(0, kKeyLine.size() - 1) +
                            L"\\Sub]\r\n" + good),
         Result::OtherKey},
        {"a second key", Utf16(kHead + good + L"[HKEY_CURRENT_USER\\Software\\Other]\r\n\"a\"=dword:00000001\r\n"),
         Result::OtherKey},
        {"HKCU abbreviated", Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n[HKCU\\Software\\Norvane\\"
                                   L"SentrelBtnCtrl\\Component\\ShortcutButton\\Settings]\r\n" + good),
         Result::OtherKey},
        {"key deletion", Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Norvane]\r\n"),
         Result::Malformed},
        {"value deletion", Utf16(kHead + L"\"Btn1Program\"=-\r\n"), Result::Malformed},
        {"a value before the key", Utf16(L"Windows Registry Editor Version 5.00\r\n" + good + kKeyLine + L"\r\n"),
         Result::Malformed},
        {"the key twice", Utf16(kHead + good + kKeyLine + L"\r\n"), Result::Malformed},
        {"unknown value", Utf16(kHead + L"\"Btn6EnableButton\"=dword:00000001\r\n"), Result::UnknownValue},
        {"unknown value among known", Utf16(kHead + good + L"\"Debugger\"=\"cmd.exe\"\r\n"), Result::UnknownValue},
        {"the default value", Utf16(kHead + L"@=\"x\"\r\n"), Result::UnknownValue},
        {"number as text", Utf16(kHead + L"\"Btn1EnableButton\"=\"1\"\r\n"), Result::WrongType},
        {"text as number", Utf16(kHead + L"\"Btn1Program\"=dword:00000001\r\n"), Result::WrongType},
        {"expandable text", Utf16(kHead + L"\"Btn1Program\"=hex(2):25,00,00,00\r\n"), Result::WrongType},
        {"binary", Utf16(kHead + L"\"Btn1EnableButton\"=hex:01,00,00,00\r\n"), Result::WrongType},
        {"qword", Utf16(kHead + L"\"Btn1ScanCode\"=hex(b):01,00,00,00,00,00,00,00\r\n"), Result::WrongType},
        {"hex(1) for a number", Utf16(kHead + L"\"SoundModeSet\"=hex(1):31,00,00,00\r\n"), Result::WrongType},
        {"enable out of range", Utf16(kHead + L"\"Btn1EnableButton\"=dword:00000002\r\n"), Result::BadValue},
        {"action out of range", Utf16(kHead + L"\"Btn2EnableAction\"=dword:ffffffff\r\n"), Result::BadValue},
        {"view style out of range", Utf16(kHead + L"\"Btn3ViewStyle\"=dword:00000003\r\n"), Result::BadValue},
        {"enable above 16 bits out of range", Utf16(kHead + L"\"Btn1EnableButton\"=dword:00010002\r\n"),
         Result::BadValue},
        {"sound out of range", Utf16(kHead + L"\"SoundModeSet\"=dword:00000005\r\n"), Result::BadValue},
        {"text of 260 characters", Utf16(kHead + L"\"Btn1Program\"=\"" + longText + L"\"\r\n"), Result::BadValue},
        {"a right-to-left override in a program",
         Utf16(kHead + L"\"Btn1Program\"=\"C:\\\\Users\\\\gpj.\u202Eexe\"\r\n"), Result::BadValue},
        {"a line break in a folder (hex(1))",
         Utf16(kHead + L"\"Btn2CurrentDir\"=hex(1):43,00,3a,00,0a,00,78,00,00,00\r\n"), Result::BadValue},
        {"no key combination", Utf16(kHead + L"\"Btn2Keys\"=\"Ctrl+Hyper\"\r\n"), Result::BadKeyCombination},
        {"a key combination with two keys", Utf16(kHead + good + L"\"Btn5Keys\"=\"Ctrl+C+V\"\r\n"),
         Result::BadKeyCombination},
        {"a key combination as a number", Utf16(kHead + L"\"Btn1Keys\"=dword:00000043\r\n"), Result::WrongType},
        {"dword of 7 digits", Utf16(kHead + L"\"Btn1EnableButton\"=dword:0000001\r\n"), Result::Malformed},
        {"dword with a sign", Utf16(kHead + L"\"Btn1EnableButton\"=dword:-0000001\r\n"), Result::Malformed},
        {"dword in decimal", Utf16(kHead + L"\"Btn1ScanCode\"=dword:1000\r\n"), Result::Malformed},
        {"unknown escape", Utf16(kHead + L"\"Btn1Program\"=\"C:\\temp\"\r\n"), Result::Malformed},
        {"unclosed text", Utf16(kHead + L"\"Btn1Program\"=\"C:\\\\temp\r\n"), Result::Malformed},
        {"text after the text", Utf16(kHead + L"\"Btn1Program\"=\"a\" \"b\"\r\n"), Result::Malformed},
        {"unclosed name", Utf16(kHead + L"\"Btn1Program=\"a\"\r\n"), Result::Malformed},
        {"no equals sign", Utf16(kHead + L"\"Btn1Program\" \"a\"\r\n"), Result::Malformed},
        {"a bare word", Utf16(kHead + L"Btn1Program=a\r\n"), Result::Malformed},
        {"odd hex(1) bytes", Utf16(kHead + L"\"Btn1Program\"=hex(1):41,00,42\r\n"), Result::Malformed},
        {"bad hex(1) digits", Utf16(kHead + L"\"Btn1Program\"=hex(1):4g,00\r\n"), Result::Malformed},
        {"hex(1) continued past the end", Utf16(kHead + L"\"Btn1Program\"=hex(1):41,00,\\"), Result::Malformed},
        {"NUL in the file", Utf16(kHead + std::wstring(L"\"Btn1Program\"=\"a\0b\"\r\n", 21)), Result::EmbeddedNul},
        {"NUL inside a hex(1) text", Utf16(kHead + L"\"Btn1Program\"=hex(1):41,00,00,00,42,00,00,00\r\n"),
         Result::EmbeddedNul},
        {"a value twice", Utf16(kHead + good + good), Result::DuplicateValue},
        {"a value twice in other case", Utf16(kHead + good + L"\"BTN1ENABLEBUTTON\"=dword:00000000\r\n"),
         Result::DuplicateValue},
        {"header only", Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n"), Result::NoSettings},
        {"the key without values", Utf16(kHead), Result::NoSettings},
        {"the programs key alone", Utf16(kHead + kProgramsLine + L"]\r\n"), Result::NoSettings},
        {"a program's key with a path for a name",
         Utf16(kHead + good + ProgramLine(L"C:\\Windows\\notepad.exe") + good), Result::OtherKey},
        {"a key below a program's key", Utf16(kHead + good + ProgramLine(L"a.exe\\Sub") + good), Result::OtherKey},
        {"a program's key with a slash", Utf16(kHead + good + ProgramLine(L"bin/a.exe") + good), Result::OtherKey},
        {"a program's key under another parent",
         Utf16(kHead + good + L"[HKEY_CURRENT_USER\\Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\"
                              L"Others\\a.exe]\r\n" + good),
         Result::OtherKey},
        {"a program's key in HKLM",
         Utf16(kHead + good + L"[HKEY_LOCAL_MACHINE\\Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\"
                              L"Programs\\a.exe]\r\n" + good),
         Result::OtherKey},
        {"a value of the programs key itself", Utf16(kHead + good + kProgramsLine + L"]\r\n" + good),
         Result::UnknownValue},
        {"the sound in a program's key",
         Utf16(kHead + good + ProgramLine(L"a.exe") + L"\"SoundModeSet\"=dword:00000001\r\n"), Result::UnknownValue},
        {"a view style in a program's key",
         Utf16(kHead + good + ProgramLine(L"a.exe") + L"\"Btn1ViewStyle\"=dword:00000001\r\n"), Result::UnknownValue},
        {"a program's key twice in another case",
         Utf16(kHead + good + ProgramLine(L"a.exe") + good + ProgramLine(L"A.EXE") + good), Result::Malformed},
        {"a value twice in a program's key", Utf16(kHead + ProgramLine(L"a.exe") + good + good), Result::DuplicateValue},
        {"a program of 260 characters in a program's key",
         Utf16(kHead + ProgramLine(L"a.exe") + L"\"Btn1Program\"=\"" + longText + L"\"\r\n"), Result::BadValue},
        {"a program's switch out of range",
         Utf16(kHead + ProgramLine(L"a.exe") + L"\"Btn1EnableButton\"=dword:00000002\r\n"), Result::BadValue},
    };
    // One program's key more than are read.
    std::wstring many = kHead + good;
    for (int i = 0; i <= kMaxProgramKeys; ++i) {
        many += ProgramLine(Format(L"p%03d.exe", i)) + good;
    }
    files.push_back({"101 programs' keys", Utf16(many), Result::TooManyPrograms});
    // The registry's limit for a key's name is 255 characters: a longer one is no program's name.
    files.push_back({"a program's key of 256 characters",
                     Utf16(kHead + good + ProgramLine(std::wstring(252, L'a') + L".exe") + good), Result::OtherKey});
    files.push_back({"a NUL in a hex(1) text's continued line",
                     Utf16(kHead + L"\"Btn1Explanation\"=hex(1):41,00,\\\r\n" + std::wstring(L"  42,\0,00,00\r\n", 15)),
                     Result::EmbeddedNul});
    const std::string utf8 = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n";
    files[2].bytes.assign(utf8.begin(), utf8.end());
    std::vector<BYTE> bigEndian = {0xFE, 0xFF};
    for (wchar_t c : kHead + good) {
        bigEndian.push_back(static_cast<BYTE>(c >> 8));
        bigEndian.push_back(static_cast<BYTE>(c & 0xFF));
    }
    files[4].bytes = bigEndian;
    files[5].bytes = Utf16(kHead + good);
    files[5].bytes.push_back(0x41);
    return files;
}

TEST(SettingsTransfer, RefusesEachHostileFile) {
    for (const Hostile& file : HostileFiles()) {
        SCOPED_TRACE(file.what);
        transfer::Snapshot read;
        read.present[0] = true;  // cleared on refusal
        EXPECT_EQ(transfer::Parse(file.bytes.data(), file.bytes.size(), read), file.expected);
        EXPECT_EQ(read.Count(), 0);
        EXPECT_TRUE(read.programs.empty());
    }
}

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
        SCOPED_TRACE(testing::PrintToString(c.text));
        transfer::Snapshot snapshot;
        const int index = transfer::ValueIndex(3, c.value);
        snapshot.present[index] = true;
        snapshot.text[index] = c.text;
        EXPECT_EQ(transfer::CheckValue(index, snapshot), c.expected);
    }
}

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

TEST(SettingsTransfer, AcceptsTheLongestTextAndTheRangesEnds) {
    std::wstring escaped = kHead + L"\"Btn1Program\"=\"";
    for (int i = 0; i < 259; ++i) escaped += L"\\\\";
    escaped += L"\"\r\n\"Btn1ScanCode\"=dword:0000ffff\r\n\"Btn1ViewStyle\"=dword:00000002\r\n";
    const std::vector<BYTE> bytes = Utf16(escaped);
    transfer::Snapshot read;
    ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::Done);
    EXPECT_EQ(read.text[transfer::ValueIndex(1, ButtonValue::Program)], std::wstring(259, L'\\'));
    EXPECT_EQ(read.number[transfer::ValueIndex(1, ButtonValue::ScanCode)], 65535u);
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

TEST(SettingsTransfer, RecordsGoToASnapshotAndBack) {
    ButtonConfig records[kButtonCount] = {};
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
    EXPECT_EQ(snapshot.Count(), transfer::kValueCount - 2);
    ButtonConfig copy[kButtonCount] = {};
    wcscpy(copy[3].Keys, L"Before");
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
    EXPECT_EQ(copy[4].EnableAction, 0) << "left as it was";
}

}  // namespace

namespace {

// Every program's key below `programsKey` with its values; a missing programs key reads as nothing, and
// its existence is told apart.
struct ProgramsTree {
    bool exists = false;
    std::map<std::wstring, std::map<std::wstring, TestRegistryKey::Value>> keys;
    bool operator==(const ProgramsTree& other) const { return exists == other.exists && keys == other.keys; }
};

ProgramsTree ReadProgramsTree(const std::wstring& programsKey) {
    ProgramsTree tree;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, programsKey.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) {
        return tree;
    }
    tree.exists = true;
    wchar_t name[300];
    for (DWORD index = 0;; ++index) {
        DWORD length = 300;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        tree.keys[name] = testsupport::ReadAllValues(programsKey + L"\\" + name);
    }
    RegCloseKey(key);
    return tree;
}

// Two programs' own settings as a file would bring them: one with two buttons of its own (one of them
// doing nothing), one named without any.
std::vector<transfer::ProgramValues> TwoPrograms() {
    std::vector<transfer::ProgramValues> programs(2);
    programs[0].name = L"POWERPNT.EXE";
    const auto set = [&](transfer::Values& values, int button, ButtonValue value, DWORD number,
                         const std::wstring& text) {
        const int index = transfer::ValueIndex(button, value);
        values.present[index] = true;
        values.number[index] = number;
        values.text[index] = text;
    };
    set(programs[0].values, 1, ButtonValue::EnableButton, 1, L"");
    set(programs[0].values, 1, ButtonValue::EnableAction, 1, L"");
    set(programs[0].values, 1, ButtonValue::ScanCode, 34, L"");
    set(programs[0].values, 1, ButtonValue::Keys, 0, L"");
    set(programs[0].values, 1, ButtonValue::Explanation, 0, L"Next slide \"quoted\"\r\nsecond line");
    set(programs[0].values, 2, ButtonValue::EnableButton, 0, L"");
    set(programs[0].values, 3, ButtonValue::EnableButton, 1, L"");
    set(programs[0].values, 3, ButtonValue::EnableAction, 0, L"");
    set(programs[0].values, 3, ButtonValue::Program, 0, L"C:\\Tools\\Mute \u00e4.exe");
    set(programs[0].values, 3, ButtonValue::CmdLine, 0, L"--all \"x y\"");
    set(programs[0].values, 3, ButtonValue::CurrentDir, 0, L"C:\\Tools");
    programs[1].name = L"notepad.exe";
    return programs;
}

}  // namespace

TEST(SettingsTransfer, ParsesProgramsKeysAsItSerializesThem) {
    transfer::Snapshot snapshot = FullSnapshot();
    snapshot.programs = TwoPrograms();
    const std::vector<BYTE> bytes = transfer::Serialize(snapshot);
    const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    EXPECT_NE(text.find(ProgramLine(L"POWERPNT.EXE") + L"\"Btn1EnableButton\"=dword:00000001\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(ProgramLine(L"notepad.exe") + L"\r\n"), std::wstring::npos) << "a key without values";
    transfer::Snapshot read;
    ASSERT_EQ(transfer::Parse(bytes.data(), bytes.size(), read), Result::Done);
    ExpectSameSnapshot(snapshot, read);
    ASSERT_EQ(read.programs.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(read.programs[i].name, snapshot.programs[i].name);
        transfer::Snapshot expected, got;
        static_cast<transfer::Values&>(expected) = snapshot.programs[i].values;
        static_cast<transfer::Values&>(got) = read.programs[i].values;
        ExpectSameSnapshot(expected, got);
    }
    // A file of programs' keys alone, the registry editor's line of the programs key before them.
    const std::vector<BYTE> programsOnly = Utf16(L"Windows Registry Editor Version 5.00\r\n\r\n" + kProgramsLine +
                                                 L"]\r\n\r\n" + ProgramLine(L"a.exe") +
                                                 L"\"Btn2EnableButton\"=dword:00000000\r\n");
    ASSERT_EQ(transfer::Parse(programsOnly.data(), programsOnly.size(), read), Result::Done);
    EXPECT_EQ(read.Count(), 0);
    ASSERT_EQ(read.programs.size(), 1u);
    EXPECT_EQ(read.programs[0].values.Count(), 1);
}

class TransferPrograms : public TransferStore {
protected:
    TransferPrograms() { m_programsKey = m_programs.SubKey() + L"\\Programs"; }
    void SetProgramValue(const std::wstring& program, const wchar_t* name, const std::wstring& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (m_programsKey + L"\\" + program).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // `exported` written to a file, read back and imported through `targetStore` (its programs key
    // `targetPrograms`): the target's settings key then holds what this fixture's key holds.
    void ImportThroughFile(const transfer::Snapshot& exported, CButtonStore& targetStore,
                           const std::wstring& targetPrograms) {
        testsupport::TempDir folder;
        const std::wstring path = folder.File(L"settings.reg");
        ASSERT_EQ(transfer::WriteScript(path.c_str(), exported), Result::Done);
        transfer::Snapshot read;
        ASSERT_EQ(transfer::ReadScript(path.c_str(), read), Result::Done);
        ASSERT_EQ(transfer::WriteToStore(targetStore, read, nullptr, targetPrograms.c_str()), Result::Done);
        EXPECT_EQ(testsupport::ReadAllValues(targetStore.GetSubKey()), testsupport::ReadAllValues(m_key.SubKey()));
    }
    // The programs key lives below a test key of its own, deleted with it.
    TestRegistryKey m_programs;
    std::wstring m_programsKey;
};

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
        // 46 values of the settings key, the programs key's creation when it is missing, 11 values of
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

}  // namespace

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
