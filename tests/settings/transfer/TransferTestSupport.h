/*
 * Supplies the data, stores and checks that the export and import tests run on. Valid settings
 * start as a snapshot, pass through a registry script and a store, and are then compared value by
 * value or as raw registry contents. Faulty input is a table that pairs a whole file, as bytes,
 * with the exact Result its reading should give. Failures while writing come from a store that
 * refuses writes after a chosen count, and the stores it hands out for other keys share the
 * counters of the first one. The fixtures work on test keys, with the programs' keys below a
 * separate one, so the settings and the programs can be checked apart.
 */
#pragma once

// What the tests of the export and import share: files as bytes, full snapshots, the hostile files, the
// programs' keys as a tree, and the fixtures over private registry keys.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ButtonStore.h"
#include "SettingsTransfer.h"
#include "TestSupport.h"

namespace transfertest {

using testsupport::Format;
using testsupport::TestRegistryKey;
using transfer::Result;

// Each character becomes two bytes, which is the whole of UTF-16 here because wchar_t is 16 bits
// on Windows. Passing false for `bom` gives the same text without its mark, which HostileFiles
// uses as a file to be refused.
inline std::vector<BYTE> Utf16(const std::wstring& text, bool bom = true) {
    std::vector<BYTE> bytes;
    if (bom) {
        // The mark FF FE announces little-endian order, so it has to agree with the order in which
        // the loop below writes the bytes.
        bytes = {0xFF, 0xFE};
    }
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>(c >> 8));
    }
    return bytes;
}

// Holds the closing bracket but no line break. HostileFiles relies on the bracket being the last
// character: it cuts it off to append "\Sub]" and so name a key below this one.
const std::wstring kKeyLine =
    L"[HKEY_CURRENT_USER\\Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Settings]";
// Ends just after the key's line, so a value line can be appended directly. It is built from
// kKeyLine during initialization and therefore has to stay below it in the file.
const std::wstring kHead = L"Windows Registry Editor Version 5.00\r\n\r\n" + kKeyLine + L"\r\n";
// The programs key's line without its closing bracket: a program's key line is this, "\\<name>]".
const std::wstring kProgramsLine =
    L"[HKEY_CURRENT_USER\\Software\\Norvane\\SentrelBtnCtrl\\Component\\ShortcutButton\\Programs";
// The name goes in exactly as given, with no escaping or check, so that tests can also build lines
// for names such as "a.exe\Sub" or a full path.
inline std::wstring ProgramLine(const std::wstring& name) { return kProgramsLine + L"\\" + name + L"]\r\n"; }

// A snapshot with every value, every gesture's of every button, the timings and the brightness
// settings (each other than its default), the texts holding what
// needs escaping; each gesture's texts and numbers differ from the others'.
inline transfer::Snapshot FullSnapshot() {
    // Fills the settings' own values only; the snapshot's list of programs is left as it is
    // constructed.
    transfer::Snapshot snapshot;
    for (int button = 1; button <= kButtonCount; ++button) {
        for (Gesture gesture : kGestures) {
            // The gesture's number shifts the values so that a mix-up between gestures shows. The
            // scan code is 1000 + button + 10 * g, for example 1012 for button 2 with g = 1, which
            // stays distinct as long as there are fewer than ten buttons.
            const int g = static_cast<int>(gesture);
            const std::wstring part = GestureNamePart(gesture);
            // Number and text are both stored whatever the value's kind is, the unused one as 0 or
            // an empty text. Only the one that fits the kind is compared in ExpectSameSnapshot.
            const auto set = [&](ButtonValue value, DWORD number, const std::wstring& text) {
                // Not every combination of button, gesture and value has an index. A negative
                // result must be caught before it is used to address the arrays below.
                const int index = transfer::ValueIndex(button, gesture, value);
                if (index < 0) return;  // a held or double gesture's view style
                // Presence is a flag of its own, so a switch of 0 or an empty folder still counts
                // as a stored value and has to survive the round trip.
                snapshot.present[index] = true;
                snapshot.number[index] = number;
                snapshot.text[index] = text;
            };
            set(ButtonValue::EnableButton, (button + g) % 2, L"");
            set(ButtonValue::EnableAction, (button + g) % 2, L"");
            set(ButtonValue::Program, 0, Format(L"C:\\Program Files\\Tool %d%ls\\\"quoted\".exe", button, part.c_str()));
            set(ButtonValue::CmdLine, 0, Format(L"--x \"a b\" \\\\server\\share %d%ls", button, part.c_str()));
            set(ButtonValue::ScanCode, 1000 + button + 10 * g, L"");
            set(ButtonValue::Explanation, 0,
                button == 3 ? L"Two\r\nlines \u00e4\u65e5" + part : Format(L"Explains %d%ls", button, part.c_str()));
            set(ButtonValue::CurrentDir, 0, button == 5 ? L"" : Format(L"C:\\Work %d%ls\\", button, part.c_str()));
            set(ButtonValue::ViewStyle, button % 3, L"");
            // Picked by (button - 1 + g) % 6, so button 1 with g = 0 gets "Shift+Win+S" and button
            // 4 with g = 0 gets "alt + f4", whose lower case and spaces are to be kept as typed.
            // The empty entries stand for a key combination that is present but blank.
            const wchar_t* const combinations[] = {L"Shift+Win+S", L"", L"Ctrl+C", L"alt + f4", L"", L"Ctrl+V"};
            set(ButtonValue::Keys, 0, combinations[(button - 1 + g) % 6]);
            set(ButtonValue::IfRunning, static_cast<DWORD>((button + g) % 3), L"");
        }
    }
    snapshot.present[transfer::kSoundModeIndex] = true;
    snapshot.number[transfer::kSoundModeIndex] = 1;
    snapshot.present[transfer::kLongPressTimeIndex] = true;
    // The lowest time accepted: HostileFiles expects 149 for this same value to be refused.
    snapshot.number[transfer::kLongPressTimeIndex] = 150;
    snapshot.present[transfer::kDoublePressTimeIndex] = true;
    // The highest time accepted, as 3001 is refused in HostileFiles. Together with the held time
    // this covers both ends of a range.
    snapshot.number[transfer::kDoublePressTimeIndex] = 3000;
    snapshot.present[transfer::kBrightnessScreensIndex] = true;
    // The largest choice that is accepted; HostileFiles expects 3 to be refused.
    snapshot.number[transfer::kBrightnessScreensIndex] = 2;
    snapshot.present[transfer::kBrightnessStepIndex] = true;
    // The top of the step's range, since 51 is refused in HostileFiles.
    snapshot.number[transfer::kBrightnessStepIndex] = 50;
    snapshot.present[transfer::kShowBrightnessLevelIndex] = true;
    // A 0 that is marked as present, so losing the value on the way shows as a difference in
    // presence and not as an equal 0.
    snapshot.number[transfer::kShowBrightnessLevelIndex] = 0;
    return snapshot;
}

// Reports every difference and does not stop at the first, because the checks are EXPECT and not
// ASSERT. It covers the settings' values by index; the programs in the two snapshots are not
// compared, so a test that needs them has to do so itself.
inline void ExpectSameSnapshot(const transfer::Snapshot& a, const transfer::Snapshot& b) {
    wchar_t name[kTextChars];
    for (int index = 0; index < transfer::kValueCount; ++index) {
        // The name only serves the trace, so that a failure names the registry value and not a
        // bare index.
        transfer::ValueName(index, name);
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(name)));
        EXPECT_EQ(a.present[index], b.present[index]);
        // When just one side has the value, the line above has already reported it. The contents
        // are compared only when both sides have it, as an absent value's number and text carry no
        // meaning.
        if (a.present[index] && b.present[index]) {
            // Looks at one field by kind, because the other one need not survive a trip through a
            // file.
            if (transfer::RuleOf(index).kind == transfer::Kind::Number) {
                EXPECT_EQ(a.number[index], b.number[index]);
            } else {
                EXPECT_EQ(a.text[index], b.text[index]);
            }
        }
    }
}

// Gives a test a settings file in a temporary folder, the text manager opened on it and a registry
// key for the store. The store itself is left to the test, so that it can be a CButtonStore or a
// FailingStore.
class TransferStore : public testing::Test {
protected:
    TransferStore() {
        // Runs after the members are built, so the file does not exist yet while m_texts is being
        // constructed with its path.
        testsupport::WriteUtf16File(m_settingsPath, L"[NVWSGUI]\r\nSoundModeSet=1\r\n");
    }
    // The order of these members matters: the path is made from the folder and the text manager
    // from the path. They are destroyed in reverse, so the folder outlives the text manager.
    testsupport::TempDir m_folder;
    std::wstring m_settingsPath = m_folder.File(L"ShortcutButton.ini");
    CTextMgr m_texts{m_settingsPath.c_str()};
    TestRegistryKey m_key;
};

// A store whose writes fail from the `failAt`-th on (0-based), as a key that stops taking writes would.
// The stores it makes for other keys (a program's) count with it: the writes of all keys are one series.
class FailingStore : public CButtonStore {
public:
    // Without a `root` the store is its own root and holds the counters. The text manager and the
    // root are kept as a reference and a plain pointer, so both must outlive this store and the
    // stores made from it.
    FailingStore(CTextMgr& texts, const wchar_t* subKey, int failAt, FailingStore* root = nullptr)
        : CButtonStore(texts, subKey), m_texts(texts), m_failAt(failAt), m_root(root ? root : this) {}
    // Allowed comes first, so a refused write is still counted but does not reach the base class,
    // and the registry stays as it was.
    bool WriteButtonDword(const wchar_t* name, DWORD value) override {
        return Allowed() && CButtonStore::WriteButtonDword(name, value);
    }
    bool WriteButtonString(const wchar_t* name, const wchar_t* text) override {
        return Allowed() && CButtonStore::WriteButtonString(name, text);
    }
    // Creating a key takes a place in the same series as the value writes. A `failAt` can
    // therefore fall on a creation, and 0 refuses the first call of either sort.
    bool CreateKey() override { return Allowed() && CButtonStore::CreateKey(); }
    // Restoring is not limited by `failAt`, so putting old values back can still succeed after the
    // writes have begun to fail. Only failRestores on the root makes it fail, and the attempt is
    // counted either way.
    bool RestoreStoredValue(const wchar_t* name, const StoredValue& value) override {
        ++m_root->restores;
        return !m_root->failRestores && CButtonStore::RestoreStoredValue(name, value);
    }
    // Passes on m_root and not `this`, so a store made by a made store still counts with the first
    // one. The limit goes along unchanged.
    std::unique_ptr<CButtonStore> StoreFor(const wchar_t* subKey) override {
        return std::make_unique<FailingStore>(m_texts, subKey, m_failAt, m_root);
    }
    // These three are read and changed through m_root, so a test has to look at and set them on
    // the store it created itself. Setting failRestores on a store from StoreFor has no effect.
    int writes = 0;
    int restores = 0;
    bool failRestores = false;

private:
    // Compares the count before raising it. With `failAt` 2 the calls see 0, 1 and 2, so the first
    // two pass and the third is refused. The count also rises on a refusal, so later calls are
    // refused too.
    bool Allowed() { return m_root->writes++ < m_failAt; }
    CTextMgr& m_texts;
    int m_failAt;
    FailingStore* m_root;
};

// `what` names the case for a failure message, `bytes` is the complete file with its mark where it
// has one, and `expected` is the precise reason for the refusal, not just that there is one.
struct Hostile {
    const char* what;
    std::vector<BYTE> bytes;
    Result expected;
};

// Most cases change one thing in an otherwise valid script, so that the expected Result can only
// come from that fault. When adding a case, keep the rest of the file valid, or another Result may
// be reported first.
inline std::vector<Hostile> HostileFiles() {
    // A value line that is valid by itself. It is put beside a fault to show that one good value
    // does not save the file, and repeated where a duplicate is wanted.
    const std::wstring good = L"\"Btn1EnableButton\"=dword:00000001\r\n";
    // Has 260 characters before any terminator. It is used for press, held and program values
    // alike, each expected to give BadValue.
    const std::wstring longText(260, L'x');
    // The first six entries must keep their places: those at 2, 4 and 5 have no bytes yet and are
    // filled by position near the end of this function. Left empty they would be the same file as
    // entry 0, which expects FileEmpty and not NotRegistryScript. New cases belong after them.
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
    // The held and double gestures' values and the timings, with the press values' rules; the timings
    // are checked on all 32 bits.
    const std::vector<Hostile> gestures = {
        {"a held gesture's switch as text", Utf16(kHead + L"\"Btn1LongEnableButton\"=\"1\"\r\n"), Result::WrongType},
        {"a double gesture's program as a number", Utf16(kHead + L"\"Btn2DoubleProgram\"=dword:00000001\r\n"),
         Result::WrongType},
        {"a double gesture's action out of range", Utf16(kHead + L"\"Btn2DoubleEnableAction\"=dword:00000002\r\n"),
         Result::BadValue},
        {"a held gesture's switch above 16 bits out of range",
         Utf16(kHead + L"\"Btn5LongEnableButton\"=dword:00010002\r\n"), Result::BadValue},
        {"a held gesture's command line of 260 characters",
         Utf16(kHead + L"\"Btn3LongCmdLine\"=\"" + longText + L"\"\r\n"), Result::BadValue},
        {"a right-to-left override in a held gesture's program in a program's key",
         Utf16(kHead + ProgramLine(L"a.exe") + L"\"Btn1LongProgram\"=\"C:\\\\gpj.\u202Eexe\"\r\n"), Result::BadValue},
        {"a line break in a double gesture's folder",
         Utf16(kHead + L"\"Btn4DoubleCurrentDir\"=hex(1):43,00,3a,00,0a,00,78,00,00,00\r\n"), Result::BadValue},
        {"a double gesture's key combination with two keys", Utf16(kHead + L"\"Btn4DoubleKeys\"=\"Ctrl+C+V\"\r\n"),
         Result::BadKeyCombination},
        {"a held gesture's key combination in a program's key",
         Utf16(kHead + ProgramLine(L"a.exe") + L"\"Btn2LongKeys\"=\"Ctrl+Hyper\"\r\n"), Result::BadKeyCombination},
        {"a held gesture's view style", Utf16(kHead + L"\"Btn1LongViewStyle\"=dword:00000001\r\n"), Result::UnknownValue},
        {"a gesture of another name", Utf16(kHead + L"\"Btn1TripleEnableButton\"=dword:00000001\r\n"),
         Result::UnknownValue},
        {"a held time of 0", Utf16(kHead + L"\"LongPressTime\"=dword:00000000\r\n"), Result::BadValue},
        {"a held time of 149", Utf16(kHead + L"\"LongPressTime\"=dword:00000095\r\n"), Result::BadValue},
        {"a double time of 3001", Utf16(kHead + L"\"DoublePressTime\"=dword:00000bb9\r\n"), Result::BadValue},
        {"a held time of every bit", Utf16(kHead + L"\"LongPressTime\"=dword:ffffffff\r\n"), Result::BadValue},
        {"a double time with high bits over 300", Utf16(kHead + L"\"DoublePressTime\"=dword:0001012c\r\n"),
         Result::BadValue},
        {"a held time as text", Utf16(kHead + L"\"LongPressTime\"=\"600\"\r\n"), Result::WrongType},
        {"a double time as hex(1)", Utf16(kHead + L"\"DoublePressTime\"=hex(1):33,00,30,00,30,00,00,00\r\n"),
         Result::WrongType},
        {"a held time in a program's key", Utf16(kHead + ProgramLine(L"a.exe") + L"\"LongPressTime\"=dword:00000258\r\n"),
         Result::UnknownValue},
        {"a held gesture's value twice", Utf16(kHead + L"\"Btn1LongProgram\"=\"a\"\r\n\"BTN1LONGPROGRAM\"=\"b\"\r\n"),
         Result::DuplicateValue},
        // The brightness settings: their whole 32 bits in their ranges, as the settings read them.
        {"screens 3", Utf16(kHead + L"\"BrightnessScreens\"=dword:00000003\r\n"), Result::BadValue},
        {"screens with high bits over 1", Utf16(kHead + L"\"BrightnessScreens\"=dword:00010001\r\n"), Result::BadValue},
        {"a step of 0", Utf16(kHead + L"\"BrightnessStep\"=dword:00000000\r\n"), Result::BadValue},
        {"a step of 51", Utf16(kHead + L"\"BrightnessStep\"=dword:00000033\r\n"), Result::BadValue},
        {"a step of every bit", Utf16(kHead + L"\"BrightnessStep\"=dword:ffffffff\r\n"), Result::BadValue},
        {"a step with high bits over 10", Utf16(kHead + L"\"BrightnessStep\"=dword:0001000a\r\n"), Result::BadValue},
        {"the level shown 2", Utf16(kHead + L"\"ShowBrightnessLevel\"=dword:00000002\r\n"), Result::BadValue},
        {"a step as text", Utf16(kHead + L"\"BrightnessStep\"=\"10\"\r\n"), Result::WrongType},
        {"screens as hex(1)", Utf16(kHead + L"\"BrightnessScreens\"=hex(1):31,00,00,00\r\n"), Result::WrongType},
        {"the level shown as bytes", Utf16(kHead + L"\"ShowBrightnessLevel\"=hex:01,00,00,00\r\n"), Result::WrongType},
        {"a step in a program's key", Utf16(kHead + ProgramLine(L"a.exe") + L"\"BrightnessStep\"=dword:0000000a\r\n"),
         Result::UnknownValue},
        {"screens twice", Utf16(kHead + L"\"BrightnessScreens\"=dword:00000001\r\n\"brightnessscreens\"=dword:00000002\r\n"),
         Result::DuplicateValue},
    };
    // Appended at the end, so the positions filled in further down stay the same.
    files.insert(files.end(), gestures.begin(), gestures.end());
    // One program's key more than are read.
    std::wstring many = kHead + good;
    // The `<=` makes one key more than the limit: with a limit of 100, i runs from 0 to 100 and
    // gives p000.exe to p100.exe. The names have to differ, because a program's key that appears
    // twice is refused as Malformed and would hide the count.
    for (int i = 0; i <= kMaxProgramKeys; ++i) {
        many += ProgramLine(Format(L"p%03d.exe", i)) + good;
    }
    // The count in the label is fixed text and does not follow kMaxProgramKeys.
    files.push_back({"101 programs' keys", Utf16(many), Result::TooManyPrograms});
    // The registry's limit for a key's name is 255 characters: a longer one is no program's name.
    files.push_back({"a program's key of 256 characters",
                     Utf16(kHead + good + ProgramLine(std::wstring(252, L'a') + L".exe") + good), Result::OtherKey});
    // The NUL stands in the line that continues the hex bytes, not in a quoted text. The string is
    // built with an explicit length because a plain literal would be cut at the NUL and the file
    // would no longer contain one.
    files.push_back({"a NUL in a hex(1) text's continued line",
                     Utf16(kHead + L"\"Btn1Explanation\"=hex(1):41,00,\\\r\n" + std::wstring(L"  42,\0,00,00\r\n", 15)),
                     Result::EmbeddedNul});
    // Starts with the UTF-8 mark EF BB BF and carries the right header, so only the encoding is at
    // fault. The escape \xBF ends where it should because the W after it is not a hexadecimal
    // digit.
    const std::string utf8 = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n";
    // Entry 2 is the one labelled "UTF-8".
    files[2].bytes.assign(utf8.begin(), utf8.end());
    // The mark FE FF announces the opposite byte order, and the loop follows it with the high byte
    // first: L'W' (0x0057) becomes 00 57. The text is that of a valid file, so the refusal rests
    // on the byte order alone.
    std::vector<BYTE> bigEndian = {0xFE, 0xFF};
    for (wchar_t c : kHead + good) {
        bigEndian.push_back(static_cast<BYTE>(c >> 8));
        bigEndian.push_back(static_cast<BYTE>(c & 0xFF));
    }
    files[4].bytes = bigEndian;
    // A complete valid file, to which the next line adds a single byte. The mark and the
    // characters take two bytes each, so the size becomes odd and the last character is only half
    // there.
    files[5].bytes = Utf16(kHead + good);
    files[5].bytes.push_back(0x41);
    return files;
}

// Every program's key below `programsKey` with its values; a missing programs key reads as nothing, and
// its existence is told apart.
struct ProgramsTree {
    // Tells a programs key that exists without any program from one that is missing; both have an
    // empty `keys`.
    bool exists = false;
    // Program name to value name to value. The names compare by exact case, although the registry
    // itself ignores case, so a key written again in another case makes two trees differ.
    std::map<std::wstring, std::map<std::wstring, TestRegistryKey::Value>> keys;
    bool operator==(const ProgramsTree& other) const { return exists == other.exists && keys == other.keys; }
};

// Meant for taking the state before and after an operation and comparing the two with ==. It only
// reads, so taking it does not create a missing programs key.
inline ProgramsTree ReadProgramsTree(const std::wstring& programsKey) {
    ProgramsTree tree;
    HKEY key = nullptr;
    // A failure to open for whatever reason gives the empty tree with `exists` false, not only a
    // missing key.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, programsKey.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &key) != ERROR_SUCCESS) {
        return tree;
    }
    tree.exists = true;
    // Leaves room for the registry's longest key name, 255 characters, and its terminator.
    wchar_t name[300];
    for (DWORD index = 0;; ++index) {
        // Must be set again on each turn, because RegEnumKeyExW overwrites it with the length it
        // found. After "a.exe" it would be 5, and the longer "notepad.exe" would then fail for
        // lack of room and end the loop early.
        DWORD length = 300;
        // The end of the list and an error both stop the loop, and the keys read so far are
        // returned.
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
            break;
        }
        // Takes the values directly in the program's key; keys further below it are not part of
        // the tree.
        tree.keys[name] = testsupport::ReadAllValues(programsKey + L"\\" + name);
    }
    RegCloseKey(key);
    return tree;
}

// Two programs' own settings as a file would bring them: one with two buttons of its own (one of them
// doing nothing), one named without any.
inline std::vector<transfer::ProgramValues> TwoPrograms() {
    std::vector<transfer::ProgramValues> programs(2);
    // Button 1 is on with an action, button 2 has nothing but a switch of 0, and button 3 is on
    // with its action at 0 although its program is filled in. The 0 of button 2 is present, so it
    // must not be treated like a button without values.
    programs[0].name = L"POWERPNT.EXE";
    const auto set = [&](transfer::Values& values, int button, ButtonValue value, DWORD number,
                         const std::wstring& text) {
        // Uses the form of ValueIndex without a gesture. The index is not checked here as it is in
        // FullSnapshot, so pass only a button and value that have one.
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
    // No value is marked present, so what an import does with a program that has a name and
    // nothing else can be tested.
    programs[1].name = L"notepad.exe";
    return programs;
}

// Adds the programs' side to the store fixture. The settings stay in the inherited m_key and the
// programs live below another key, which lets a test compare either without the other.
class TransferPrograms : public TransferStore {
protected:
    // Only builds the path; the Programs key is not created. A test therefore starts without it,
    // and ReadProgramsTree gives `exists` false until something writes there.
    TransferPrograms() { m_programsKey = m_programs.SubKey() + L"\\Programs"; }
    void SetProgramValue(const std::wstring& program, const wchar_t* name, const std::wstring& text) {
        HKEY key = nullptr;
        // Creates the missing keys along the path, the Programs key included. A failed ASSERT
        // leaves this helper only, so the calling test goes on unless it checks for a fatal
        // failure.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (m_programsKey + L"\\" + program).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminator: "abc" is stored as (3 + 1) * 2 = 8
        // bytes. The write goes straight to the registry, past the store and its rules.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    // `exported` written to a file, read back and imported through `targetStore` (its programs key
    // `targetPrograms`): the target's settings key then holds what this fixture's key holds.
    void ImportThroughFile(const transfer::Snapshot& exported, CButtonStore& targetStore,
                           const std::wstring& targetPrograms) {
        // Belongs to this call alone, so the script file does not mix with the fixture's own
        // folder.
        testsupport::TempDir folder;
        const std::wstring path = folder.File(L"settings.reg");
        // Each step needs the one before it, hence ASSERT: without a written file there is nothing
        // to read, and without a snapshot nothing to import.
        ASSERT_EQ(transfer::WriteScript(path.c_str(), exported), Result::Done);
        transfer::Snapshot read;
        ASSERT_EQ(transfer::ReadScript(path.c_str(), read), Result::Done);
        ASSERT_EQ(transfer::WriteToStore(targetStore, read, nullptr, targetPrograms.c_str()), Result::Done);
        // Compares the raw values of the two settings keys, so `exported` has to come from this
        // fixture's key for them to match. The programs' keys are not looked at here and are left
        // to the caller.
        EXPECT_EQ(testsupport::ReadAllValues(targetStore.GetSubKey()), testsupport::ReadAllValues(m_key.SubKey()));
    }
    // The programs key lives below a test key of its own, deleted with it.
    TestRegistryKey m_programs;
    std::wstring m_programsKey;
};

}  // namespace transfertest
