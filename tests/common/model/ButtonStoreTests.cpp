// The button settings store against a private registry key and a settings file of the test's own.
#include <gtest/gtest.h>

#include <process.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "ButtonStore.h"
#include "TestSupport.h"
#include "TextKeys.h"

using testsupport::Format;
using testsupport::TestRegistryKey;

namespace {

// Each button's defaults differ, so a default taken from the wrong section shows.
std::wstring SettingsFileText() {
    // The general section comes first and holds the sound switch; then each button has a section
    // of its own. Button 3, for example, gets EnableAction=1, Program3.exe and ScanCode=103.
    std::wstring text = L"[NVWSGUI]\r\nSoundModeSet=1\r\n";
    for (int button = 1; button <= kButtonCount; ++button) {
        // The explanation holds a backslash and a letter for each line-break character, since a
        // real break would end the entry. DefaultExplanation below expects the real characters, so
        // the tests also cover that conversion.
        text += Format(L"[IDB_BUTTON%d]\r\nEnableButton=1\r\nEnableAction=%d\r\nProgram=Program%d.exe\r\n"
                       L"CmdLine=-arg %d\r\nCurrentDir=C:\\Dir%d\r\nScanCode=%d\r\nExplanation=Explains %d\\r\\nmore\r\n",
                       button, button % 2, button, button, button, 100 + button, button);
    }
    return text;
}

// These helpers repeat what SettingsFileText writes for a button, so the two must be changed
// together.
std::wstring DefaultProgram(int button) { return Format(L"Program%d.exe", button); }
std::wstring DefaultCmdLine(int button) { return Format(L"-arg %d", button); }
std::wstring DefaultCurrentDir(int button) { return Format(L"C:\\Dir%d", button); }
std::wstring DefaultExplanation(int button) { return Format(L"Explains %d\r\nmore", button); }
// The results run from 101 to 105 and thus stay clear of 255, the number that marks a value as
// unset.
DWORD DefaultScanCode(int button) { return 100 + button; }
DWORD DefaultAction(int button) { return button % 2; }

// Forms the registry name independently of ButtonValueName, so the checks do not lean on the code
// under test: button 3 and Program give Btn3Program.
std::wstring Name(int button, const wchar_t* suffix) { return Format(L"Btn%d%ls", button, suffix); }

// The bytes are in the order they have in memory, which is how the registry keeps a REG_DWORD, so
// the result can be stored and compared as raw data.
std::vector<unsigned char> Dword(DWORD value) {
    const auto* begin = reinterpret_cast<const unsigned char*>(&value);
    return std::vector<unsigned char>(begin, begin + sizeof value);
}
// The terminator is included, as a stored text should have it. A text of one character therefore
// takes 4 bytes, as many as a number, and several cases below depend on that.
std::vector<unsigned char> Text(const std::wstring& value) {
    const auto* begin = reinterpret_cast<const unsigned char*>(value.c_str());
    return std::vector<unsigned char>(begin, begin + (value.size() + 1) * sizeof(wchar_t));
}

class ButtonStoreTest : public testing::Test {
protected:
    ButtonStoreTest() {
        // The members are built before this body runs, so the text manager already has the path
        // when the file is written. The defaults are found only because the file is there by the
        // time a test first asks for one.
        testsupport::WriteUtf16File(m_settingsPath, SettingsFileText());
    }

    // Existence, type and content are checked apart, so a failure shows whether a value is
    // missing, has the wrong kind or merely holds another number.
    void ExpectDword(const std::wstring& name, DWORD expected) {
        const TestRegistryKey::Value value = m_key.Get(name.c_str());
        EXPECT_TRUE(value.exists) << testing::PrintToString(name);
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD)) << testing::PrintToString(name);
        EXPECT_EQ(value.AsDword(), expected) << testing::PrintToString(name);
    }
    void ExpectText(const std::wstring& name, const std::wstring& expected) {
        const TestRegistryKey::Value value = m_key.Get(name.c_str());
        EXPECT_TRUE(value.exists) << testing::PrintToString(name);
        EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ)) << testing::PrintToString(name);
        EXPECT_EQ(value.AsString(), expected) << testing::PrintToString(name);
    }
    // ViewStyle and the sound switch are left out, because whether they are seeded depends on the
    // flags given to SeedButtonSettings. Tests that care check them separately.
    void ExpectDefaultsStored(int button) {
        ExpectDword(Name(button, L"EnableButton"), 1);
        ExpectDword(Name(button, L"EnableAction"), DefaultAction(button));
        ExpectText(Name(button, L"Program"), DefaultProgram(button));
        ExpectText(Name(button, L"CmdLine"), DefaultCmdLine(button));
        ExpectDword(Name(button, L"ScanCode"), DefaultScanCode(button));
        ExpectText(Name(button, L"Explanation"), DefaultExplanation(button));
        ExpectText(Name(button, L"CurrentDir"), DefaultCurrentDir(button));
    }

    // The order of these members matters: the path is made from the folder, the text manager takes
    // the path, and the store takes the text manager and the key's name. They are built in this
    // order and destroyed in reverse, so the store goes before what it was given.
    testsupport::TempDir m_temp;
    std::wstring m_settingsPath = m_temp.File(L"ShortcutButton.ini");
    CTextMgr m_texts{m_settingsPath.c_str()};
    TestRegistryKey m_key;
    CButtonStore m_store{m_texts, m_key.SubKey().c_str()};
};

TEST(ButtonValueNames, AreFormedFromTheButtonNumber) {
    wchar_t name[kTextChars];
    EXPECT_EQ(ButtonValueName(1, ButtonValue::EnableButton, name), 1);
    EXPECT_STREQ(name, L"Btn1EnableButton");
    EXPECT_EQ(ButtonValueName(5, ButtonValue::CurrentDir, name), 1);
    EXPECT_STREQ(name, L"Btn5CurrentDir");
    EXPECT_EQ(ButtonValueName(3, ButtonValue::ViewStyle, name), 1);
    EXPECT_STREQ(name, L"Btn3ViewStyle");
    // The numbers just outside 1 to 5 are refused, and the name is emptied instead of keeping its
    // old content. A caller that ignores the result then holds an empty name, which the store's
    // writes refuse.
    for (int outside : {0, 6, -1}) {
        wcscpy(name, L"sentinel");
        EXPECT_EQ(ButtonValueName(outside, ButtonValue::Program, name), 0);
        EXPECT_STREQ(name, L"");
    }
}

TEST(SettingNumbers, AreReadLikeWcstolInBaseTen) {
    // Reading stops at the first character that is no decimal digit, so 12abc gives 12 and 0x41
    // gives 0. Numbers too large for an int stop at its limits instead of wrapping round. The
    // smallest int is written as a subtraction because 2147483648 itself does not fit into an int.
    static const struct {
        const wchar_t* text;
        int expected;
    } cases[] = {{L"1", 1},       {L"  42", 42},   {L"-7", -7},       {L"+8", 8},
                 {L"12abc", 12},  {L"abc", 0},     {L"", 0},          {L"0x41", 0},
                 {L"1000", 1000}, {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSettingNumber(c.text), c.expected) << testing::PrintToString(std::wstring(c.text));
    }
    // Null reads like an empty text, so a missing setting needs no check before the call.
    EXPECT_EQ(ParseSettingNumber(nullptr), 0);
}

TEST_F(ButtonStoreTest, ReadsOfMissingValuesLeaveUnsetMarkers) {
    int number = 7;
    // A read of a missing value succeeds and also writes: it stores the marker, 255 or Err, and
    // returns that. The presets 7 and "sentinel" prove that the output was really set.
    // ReadButtonAction, tested further down, stores no markers.
    EXPECT_TRUE(m_store.ReadButtonDword(L"Btn1ScanCode", number));
    EXPECT_EQ(number, 255);
    ExpectDword(L"Btn1ScanCode", 255);

    wchar_t text[kTextChars] = L"sentinel";
    EXPECT_TRUE(m_store.ReadButtonString(L"Btn1Program", text));
    EXPECT_STREQ(text, L"Err");
    ExpectText(L"Btn1Program", L"Err");
}

// How a stored value reads, what the read leaves stored, and what seeding makes of it.
TEST_F(ButtonStoreTest, ReadsAndHealsValuesOfEveryShape) {
    // A registry value as raw type and bytes, so that wrong kinds and lengths can be stored and
    // the result compared byte for byte.
    struct Raw {
        DWORD type;
        std::vector<unsigned char> bytes;
    };
    const auto text = [](const std::wstring& value, DWORD type = REG_SZ) {
        const auto* begin = reinterpret_cast<const unsigned char*>(value.c_str());
        return Raw{type, std::vector<unsigned char>(begin, begin + (value.size() + 1) * sizeof(wchar_t))};
    };
    const auto dword = [](DWORD value) {
        const auto* begin = reinterpret_cast<const unsigned char*>(&value);
        return Raw{REG_DWORD, std::vector<unsigned char>(begin, begin + sizeof value)};
    };
    // More characters than the store takes; the longest text that still fits has 259.
    const std::wstring longText(300, L'x');
    static const wchar_t kMulti[] = L"first\0second\0";
    // sizeof counts the literal's own terminator as well, which gives the list the second closing
    // null that REG_MULTI_SZ requires.
    const Raw multi{REG_MULTI_SZ, std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(kMulti),
                                                             reinterpret_cast<const unsigned char*>(kMulti) +
                                                                 sizeof kMulti)};
    // Each case follows one value through two steps. The read replaces a value of the wrong kind
    // with the marker only when its data does not fit: text 10 takes 6 bytes and becomes 255,
    // while text 1 takes 4 bytes and stays stored although it too reads as 255. Seeding then
    // replaces whatever reads as unset. Thus 0x100FF reads as 255 and becomes 101, but 0x10041
    // reads as 65 and keeps its high bits in the registry.
    const struct {
        const char* what;
        const wchar_t* name;
        Raw stored;
        int readNumber;             // for number values
        const wchar_t* readText;    // for text values (null: a number value)
        Raw afterRead;
        Raw afterSeed;
    } cases[] = {
        {"a stored number", L"Btn1EnableButton", dword(0), 0, nullptr, dword(0), dword(0)},
        {"number 255 is unset", L"Btn1EnableButton", dword(255), 255, nullptr, dword(255), dword(1)},
        {"high bits are dropped", L"Btn1ScanCode", dword(0x10041), 0x41, nullptr, dword(0x10041), dword(0x10041)},
        {"low bits 255 read as unset", L"Btn1ScanCode", dword(0x100FF), 255, nullptr, dword(0x100FF),
         dword(DefaultScanCode(1))},
        {"a long text where a number belongs", L"Btn1EnableButton", text(L"10"), 255, nullptr, dword(255), dword(1)},
        {"a 4-byte text where a number belongs", L"Btn1EnableButton", text(L"1"), 255, nullptr, text(L"1"), dword(1)},
        {"a stored text", L"Btn1Program", text(L"C:\\Tools\\a.exe"), 0, L"C:\\Tools\\a.exe",
         text(L"C:\\Tools\\a.exe"), text(L"C:\\Tools\\a.exe")},
        {"an empty text is a value", L"Btn1CmdLine", text(L""), 0, L"", text(L""), text(L"")},
        {"Err is unset", L"Btn1Program", text(L"Err"), 0, L"Err", text(L"Err"), text(DefaultProgram(1))},
        {"err in lower case is a value", L"Btn1Program", text(L"err"), 0, L"err", text(L"err"), text(L"err")},
        {"a number where a text belongs", L"Btn1Program", dword(5), 0, L"Err", text(L"Err"), text(DefaultProgram(1))},
        {"expandable text is not expanded", L"Btn1CurrentDir", text(L"%TEMP%\\x", REG_EXPAND_SZ), 0, L"%TEMP%\\x",
         text(L"%TEMP%\\x", REG_EXPAND_SZ), text(L"%TEMP%\\x", REG_EXPAND_SZ)},
        {"multi-string gives its first string", L"Btn1CmdLine", multi, 0, L"first", multi, multi},
        {"a text too long for the store reads empty", L"Btn1Program", text(longText), 0, L"", text(longText),
         text(longText)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A key and a store for each case keep the shapes apart. The text manager is shared, so
        // the defaults still come from the fixture's file.
        TestRegistryKey key;
        CButtonStore store(m_texts, key.SubKey().c_str());
        key.SetRaw(c.name, c.stored.type, c.stored.bytes.data(), static_cast<DWORD>(c.stored.bytes.size()));
        // A null readText marks a number case. The presets "sentinel" and -1 are results that no
        // case expects, so an output left alone fails.
        if (c.readText) {
            wchar_t read[kTextChars] = L"sentinel";
            EXPECT_TRUE(store.ReadButtonString(c.name, read));
            EXPECT_STREQ(read, c.readText);
        } else {
            int read = -1;
            EXPECT_TRUE(store.ReadButtonDword(c.name, read));
            EXPECT_EQ(read, c.readNumber);
        }
        // The stored form is compared and not the value as read, because a read may change the
        // registry and may also return less than is stored.
        TestRegistryKey::Value value = key.Get(c.name);
        EXPECT_EQ(value.type, c.afterRead.type);
        EXPECT_EQ(value.data, c.afterRead.bytes);

        // The seeding works on what the read left behind, as it does when a program reads a button
        // and then seeds it.
        store.SeedButtonSettings(1, true, true);
        value = key.Get(c.name);
        EXPECT_EQ(value.type, c.afterSeed.type);
        EXPECT_EQ(value.data, c.afterSeed.bytes);
    }
}

// Button 1 set completely, the sound off.
void StoreCompleteButton(const TestRegistryKey& key) {
    // Btn1Keys and Btn1ViewStyle are left out on purpose: neither is needed for ReadButtonAction
    // to call the button complete.
    key.SetDword(L"Btn1EnableButton", 1);
    key.SetDword(L"Btn1EnableAction", 0);
    key.SetString(L"Btn1Program", L"C:\\Tools\\a.exe");
    key.SetString(L"Btn1CmdLine", L"-x");
    key.SetDword(L"Btn1ScanCode", 65);
    key.SetString(L"Btn1Explanation", L"mine");
    key.SetString(L"Btn1CurrentDir", L"C:\\Work");
    // The sound switch is shared by all buttons and has no button number, yet the read of one
    // button's action needs it as well.
    key.SetDword(L"SoundModeSet", 0);
}

// The agent's one read per action: each shape of a stored value reads as the single reads return it,
// the read writes nothing, and whatever is unset makes the agent seed.
TEST_F(ButtonStoreTest, TheActionReadSeesEveryShapeAsTheSingleReadsDoAndWritesNothing) {
    using Read = CButtonStore::ActionRead;
    using Field = std::wstring (*)(const ButtonActionSettings&);
    // Each of these turns one field into text, so that numbers and texts fit into the same table.
    // They capture nothing, which lets them convert to the plain function pointer type Field.
    const Field enableButton = [](const ButtonActionSettings& s) { return std::to_wstring(s.EnableButton); };
    const Field scanCode = [](const ButtonActionSettings& s) { return std::to_wstring(s.ScanCode); };
    const Field soundMode = [](const ButtonActionSettings& s) { return std::to_wstring(s.SoundMode); };
    const Field program = [](const ButtonActionSettings& s) { return std::wstring(s.Program); };
    const Field cmdLine = [](const ButtonActionSettings& s) { return std::wstring(s.CmdLine); };
    const Field explanation = [](const ButtonActionSettings& s) { return std::wstring(s.Explanation); };
    const Field currentDir = [](const ButtonActionSettings& s) { return std::wstring(s.CurrentDir); };
    const Field keys = [](const ButtonActionSettings& s) { return std::wstring(s.Keys); };
    const std::wstring huge(2 << 20, L'h');  // a corrupted value of 4 MB
    static const wchar_t kMulti[] = L"first\0second\0";
    // The rest of the button is complete, so the named value alone decides the result. The limit
    // lies between 259 and 260 characters, since the terminator needs a place too. A text that is
    // too long reads as empty but still counts as set: seeding leaves it in the registry and does
    // not replace it with a default.
    const struct {
        const char* what;
        const wchar_t* name;
        DWORD type;  // REG_NONE: the value is deleted
        std::vector<unsigned char> bytes;
        Field field;
        std::wstring read;
        Read result;
        std::wstring afterSeeding;  // the field once the agent's load has seeded
    } cases[] = {
        {"everything set", L"Btn1EnableButton", REG_DWORD, Dword(1), enableButton, L"1", Read::Complete, L"1"},
        {"a missing number", L"Btn1EnableButton", REG_NONE, {}, enableButton, L"255", Read::NeedsSeeding, L"1"},
        {"number 255", L"Btn1ScanCode", REG_DWORD, Dword(255), scanCode, L"255", Read::NeedsSeeding, L"101"},
        {"a long text where a number belongs", L"Btn1EnableButton", REG_SZ, Text(L"10"), enableButton, L"255",
         Read::NeedsSeeding, L"1"},
        {"a 4-byte text where a number belongs", L"Btn1ScanCode", REG_SZ, Text(L"1"), scanCode, L"255",
         Read::NeedsSeeding, L"101"},
        {"high bits dropped", L"Btn1ScanCode", REG_DWORD, Dword(0x10041), scanCode, L"65", Read::Complete, L"65"},
        {"low bits 255", L"Btn1ScanCode", REG_DWORD, Dword(0x100FF), scanCode, L"255", Read::NeedsSeeding, L"101"},
        {"a missing text", L"Btn1Program", REG_NONE, {}, program, L"Err", Read::NeedsSeeding, L"Program1.exe"},
        {"Err", L"Btn1Program", REG_SZ, Text(L"Err"), program, L"Err", Read::NeedsSeeding, L"Program1.exe"},
        {"a number where a text belongs", L"Btn1CmdLine", REG_DWORD, Dword(5), cmdLine, L"Err", Read::NeedsSeeding,
         L"-arg 1"},
        {"an empty text is a value", L"Btn1CurrentDir", REG_SZ, Text(L""), currentDir, L"", Read::Complete, L""},
        {"259 characters fit", L"Btn1Program", REG_SZ, Text(std::wstring(259, L'p')), program,
         std::wstring(259, L'p'), Read::Complete, std::wstring(259, L'p')},
        {"260 characters do not", L"Btn1Program", REG_SZ, Text(std::wstring(260, L'p')), program, L"",
         Read::Complete, L""},
        {"a multi-megabyte text reads empty", L"Btn1Program", REG_SZ, Text(huge), program, L"", Read::Complete,
         L""},
        {"multi-string", L"Btn1CmdLine", REG_MULTI_SZ,
         std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(kMulti),
                                    reinterpret_cast<const unsigned char*>(kMulti) + sizeof kMulti),
         cmdLine, L"first", Read::Complete, L"first"},
        {"expandable text", L"Btn1CurrentDir", REG_EXPAND_SZ, Text(L"%TEMP%"), currentDir, L"%TEMP%",
         Read::Complete, L"%TEMP%"},
        {"a missing explanation", L"Btn1Explanation", REG_NONE, {}, explanation, L"Err", Read::NeedsSeeding,
         L"Explains 1\r\nmore"},
        {"a missing sound switch", L"SoundModeSet", REG_NONE, {}, soundMode, L"255", Read::NeedsSeeding, L"1"},
        {"sound switch 2 is a value", L"SoundModeSet", REG_DWORD, Dword(2), soundMode, L"2", Read::Complete, L"2"},
        // A combination is read as it is stored; its absence is no gap to seed.
        {"a combination", L"Btn1Keys", REG_SZ, Text(L"ctrl + c"), keys, L"ctrl + c", Read::Complete, L"ctrl + c"},
        {"no combination", L"Btn1Keys", REG_NONE, {}, keys, L"", Read::Complete, L""},
        {"a number where a combination belongs", L"Btn1Keys", REG_DWORD, Dword(1), keys, L"", Read::Complete, L""},
        {"a combination too long to be one", L"Btn1Keys", REG_SZ, Text(std::wstring(260, L'c')), keys, L"",
         Read::Complete, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestRegistryKey key;
        // The button is completed first and then spoiled in one place, so NeedsSeeding can have
        // only one cause.
        StoreCompleteButton(key);
        if (c.type == REG_NONE) {
            HKEY handle = nullptr;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.SubKey().c_str(), 0, KEY_SET_VALUE, &handle),
                      ERROR_SUCCESS);
            // For "no combination" there is nothing to delete, since StoreCompleteButton never
            // stored one, so the result of this call is not checked.
            RegDeleteValueW(handle, c.name);
            RegCloseKey(handle);
        } else {
            key.SetRaw(c.name, c.type, c.bytes.data(), static_cast<DWORD>(c.bytes.size()));
        }
        CButtonStore store(m_texts, key.SubKey().c_str());
        // A picture of the whole key, not just of the named value, so that a write to any other
        // value is noticed too.
        const auto before = testsupport::ReadAllValues(key.SubKey());
        ButtonActionSettings settings;
        EXPECT_EQ(store.ReadButtonAction(1, settings), c.result);
        EXPECT_EQ(c.field(settings), c.read);
        EXPECT_TRUE(testsupport::ReadAllValues(key.SubKey()) == before) << "the read wrote to the key";

        ButtonActionSettings loaded;
        // LoadButtonAction reads first, seeds only if something is unset, and returns what is
        // stored after that. The missing program therefore reads as Err above and as Program1.exe
        // here.
        EXPECT_TRUE(store.LoadButtonAction(1, loaded));
        EXPECT_EQ(c.field(loaded), c.afterSeeding);
        // A complete button must go through the load without a single write, so the earlier
        // picture of the key still has to match.
        if (c.result == Read::Complete) {
            EXPECT_TRUE(testsupport::ReadAllValues(key.SubKey()) == before) << "a complete button was seeded";
        }
        // One seeding must be enough. If a marker survived it, every later action would seed the
        // button again.
        EXPECT_EQ(store.ReadButtonAction(1, settings), Read::Complete) << "seeding left a value unset";
    }
}

TEST_F(ButtonStoreTest, TheActionLoadNeedsNoWriteAccessUnlessSomethingIsUnset) {
    StoreCompleteButton(m_key);
    m_key.SetDword(L"Btn2EnableButton", 1);  // button 2 has nothing else
    // The values are stored before this line, since the key takes no more writes afterwards.
    m_key.DenyWrites();
    ButtonActionSettings settings;
    // Button 1 is complete, so the load never reaches the seeding and the missing right does not
    // matter.
    EXPECT_TRUE(m_store.LoadButtonAction(1, settings));
    EXPECT_STREQ(settings.Program, L"C:\\Tools\\a.exe");
    EXPECT_STREQ(settings.CmdLine, L"-x");
    EXPECT_STREQ(settings.CurrentDir, L"C:\\Work");
    EXPECT_EQ(settings.EnableAction, 0);
    EXPECT_EQ(settings.SoundMode, 0);
    // Seeding cannot store anything here: what is unset stays at its marker.
    ButtonActionSettings unset;
    // The result tells that the key could be read, not that the button is complete. The caller
    // gets true together with the markers and has to recognise them in the fields.
    EXPECT_TRUE(m_store.LoadButtonAction(2, unset));
    EXPECT_EQ(unset.EnableButton, 1);
    EXPECT_EQ(unset.EnableAction, kUnsetNumber);
    EXPECT_STREQ(unset.Program, kUnsetText);
    EXPECT_STREQ(unset.CurrentDir, kUnsetText);
    // The marker in the record comes from the read alone; nothing was stored for the missing
    // value.
    EXPECT_FALSE(m_key.Get(L"Btn2Program").exists);
}

TEST_F(ButtonStoreTest, TheActionLoadSeedsAnEmptyKey) {
    TestRegistryKey empty;
    CButtonStore store(m_texts, empty.SubKey().c_str());
    ButtonActionSettings settings;
    // Nothing has been stored under this name yet, so the plain read finds no key to open and does
    // not create one. The load that follows creates it by seeding and succeeds.
    EXPECT_EQ(store.ReadButtonAction(3, settings), CButtonStore::ActionRead::KeyNotOpened);
    EXPECT_TRUE(store.LoadButtonAction(3, settings));
    EXPECT_EQ(settings.EnableButton, 1);
    EXPECT_EQ(settings.EnableAction, static_cast<int>(DefaultAction(3)));
    EXPECT_EQ(std::wstring(settings.Program), DefaultProgram(3));
    EXPECT_EQ(std::wstring(settings.CmdLine), DefaultCmdLine(3));
    EXPECT_EQ(settings.ScanCode, static_cast<int>(DefaultScanCode(3)));
    EXPECT_EQ(std::wstring(settings.CurrentDir), DefaultCurrentDir(3));
    EXPECT_EQ(settings.SoundMode, 1);
    EXPECT_FALSE(empty.Get(L"Btn3ViewStyle").exists) << "ViewStyle is the settings program's";
}

TEST_F(ButtonStoreTest, FirstSeedingWritesEveryDefault) {
    // The second argument adds ViewStyle, the third the shared sound switch. Here only the first
    // of them is wanted, so SoundModeSet must still be missing afterwards.
    m_store.SeedButtonSettings(2, true, false);
    ExpectDefaultsStored(2);
    ExpectDword(L"Btn2ViewStyle", 0);
    EXPECT_FALSE(m_key.Get(L"SoundModeSet").exists);
    EXPECT_FALSE(m_key.Get(L"Btn1Program").exists) << "another button was touched";

    // The agent's flavour seeds the sound switch and leaves ViewStyle alone.
    m_store.SeedButtonSettings(3, false, true);
    ExpectDefaultsStored(3);
    EXPECT_FALSE(m_key.Get(L"Btn3ViewStyle").exists);
    ExpectDword(L"SoundModeSet", 1);
}

TEST_F(ButtonStoreTest, SeedingKeepsValuesThatAreSet) {
    // Zero and an empty text are choices of the user and not gaps. Each value here differs from
    // the default of button 1, so a value overwritten by seeding shows.
    m_key.SetDword(L"Btn1EnableButton", 0);
    m_key.SetDword(L"Btn1EnableAction", 0);
    m_key.SetString(L"Btn1Program", L"C:\\Mine.exe");
    m_key.SetString(L"Btn1CmdLine", L"");
    m_key.SetDword(L"Btn1ScanCode", 65);
    m_key.SetString(L"Btn1Explanation", L"mine");
    m_key.SetString(L"Btn1CurrentDir", L"");
    m_key.SetDword(L"Btn1ViewStyle", 2);
    m_key.SetDword(L"SoundModeSet", 0);
    m_store.SeedButtonSettings(1, true, true);
    ExpectDword(L"Btn1EnableButton", 0);
    ExpectDword(L"Btn1EnableAction", 0);
    ExpectText(L"Btn1Program", L"C:\\Mine.exe");
    ExpectText(L"Btn1CmdLine", L"");
    ExpectDword(L"Btn1ScanCode", 65);
    ExpectText(L"Btn1Explanation", L"mine");
    ExpectText(L"Btn1CurrentDir", L"");
    ExpectDword(L"Btn1ViewStyle", 2);
    ExpectDword(L"SoundModeSet", 0);
}

TEST_F(ButtonStoreTest, WithoutASettingsFileButtonsAreSeededDisabled) {
    CTextMgr noFile(L"");
    CButtonStore store(noFile, m_key.SubKey().c_str());
    // Without defaults to read, numbers are seeded as 0 and texts as empty. Those count as set
    // values and not as markers, so a later seeding would not replace them even if it had a
    // settings file.
    store.SeedButtonSettings(1, true, true);
    ExpectDword(L"Btn1EnableButton", 0);
    ExpectDword(L"Btn1EnableAction", 0);
    ExpectText(L"Btn1Program", L"");
    ExpectDword(L"Btn1ScanCode", 0);
    ExpectDword(L"SoundModeSet", 0);
}

TEST_F(ButtonStoreTest, AKeyThatCannotBeOpenedLeavesEverythingAsItWas) {
    // A key name component longer than 255 characters can never be created.
    const std::wstring unusable = m_key.SubKey() + L"\\" + std::wstring(300, L'k');
    CButtonStore store(m_texts, unusable.c_str());
    // Unlike a missing value, a key that cannot be opened makes the read fail and leaves the
    // output as it was; no marker is returned.
    int number = 42;
    EXPECT_FALSE(store.ReadButtonDword(L"Btn1ScanCode", number));
    EXPECT_EQ(number, 42);
    wchar_t text[kTextChars] = L"kept";
    EXPECT_FALSE(store.ReadButtonString(L"Btn1Program", text));
    EXPECT_STREQ(text, L"kept");
    EXPECT_FALSE(store.WriteButtonDword(L"Btn1ScanCode", 1));
    EXPECT_FALSE(store.WriteButtonString(L"Btn1Program", L"x"));
    // Seeding has no result to report a failure with. The test only shows that it returns and,
    // further down, that nothing was stored.
    store.SeedButtonSettings(1, true, true);

    // LoadButtonConfigs has no result either, and its two kinds of field behave differently on
    // failure: the old scan code 77 stays, but the old program text is cleared.
    ButtonConfig configs[kButtonCount] = {};
    configs[0].ScanCode = 77;
    wcscpy(configs[0].Program, L"stale");
    store.LoadButtonConfigs(configs);
    EXPECT_EQ(configs[0].ScanCode, 77) << "a number whose read fails keeps its field";
    EXPECT_STREQ(configs[0].Program, L"") << "a text whose read fails becomes empty";
    EXPECT_FALSE(store.SaveButtonConfigs(configs, 1));
    // The unusable name lies below this key, so a value that landed in the parent instead would be
    // found here.
    EXPECT_FALSE(m_key.Get(L"Btn1ScanCode").exists);

    ButtonActionSettings settings;
    // Here the whole record stays as it was, texts included, in contrast to LoadButtonConfigs
    // above. The false result is the only sign that the fields are old.
    wcscpy(settings.Program, L"kept");
    settings.ScanCode = 77;
    EXPECT_EQ(store.ReadButtonAction(1, settings), CButtonStore::ActionRead::KeyNotOpened);
    EXPECT_FALSE(store.LoadButtonAction(1, settings));
    EXPECT_STREQ(settings.Program, L"kept");
    EXPECT_EQ(settings.ScanCode, 77);
}

TEST_F(ButtonStoreTest, WritesRefuseAnEmptyName) {
    EXPECT_FALSE(m_store.WriteButtonDword(L"", 1));
    EXPECT_FALSE(m_store.WriteButtonString(L"", L"x"));
    EXPECT_FALSE(m_store.WriteButtonDword(nullptr, 1));
    // In the registry an empty name means the key's unnamed default value, so a write that was not
    // refused would have created that one.
    EXPECT_FALSE(m_key.Get(L"").exists);
    // All 32 bits are stored as given; it is the read that drops the high ones. The text with
    // percent signs below shows that a value is never used as a format.
    EXPECT_TRUE(m_store.WriteButtonDword(L"Btn1ScanCode", 0x12345678));
    ExpectDword(L"Btn1ScanCode", 0x12345678);
    EXPECT_TRUE(m_store.WriteButtonString(L"Btn1CmdLine", L"%s %n"));
    ExpectText(L"Btn1CmdLine", L"%s %n");
}

TEST_F(ButtonStoreTest, ButtonDefaultsComeFromTheButtonsSectionAndTheSectionIsRestored) {
    wchar_t text[kTextChars];
    m_store.GetButtonDefault(4, textkey::kProgram, text);
    EXPECT_EQ(std::wstring(text), DefaultProgram(4));
    // A button's default is looked up by switching the text manager to that button's section. The
    // manager is shared, so the section must be put back, or later lookups of general texts would
    // search in the wrong place.
    EXPECT_STREQ(m_texts.GetSection(), L"NVWSGUI");
    EXPECT_EQ(m_store.GetButtonDefaultNumber(5, textkey::kScanCode), 105);
    // A button number out of range and an unknown key both give an empty text, and the output is
    // cleared either way.
    m_store.GetButtonDefault(6, textkey::kProgram, text);
    EXPECT_STREQ(text, L"");
    m_store.GetButtonDefault(1, L"NoSuchKey", text);
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(m_store.GetSoundModeDefault(), 1);
}

TEST_F(ButtonStoreTest, LoadingOnAnEmptyKeySeedsAndReadsEveryButton) {
    ButtonConfig configs[kButtonCount];
    // The pattern fills each field with a value that no check accepts, so a field that the load
    // forgets to set is noticed.
    memset(configs, 0xCC, sizeof configs);
    // The load seeds each button with both extras, so ViewStyle becomes 0 and the sound switch 1,
    // and then it reads the records back. Keys is the exception: a missing combination reads as
    // empty and is not written.
    m_store.LoadButtonConfigs(configs);
    for (int button = 1; button <= kButtonCount; ++button) {
        SCOPED_TRACE(button);
        const ButtonConfig& config = configs[button - 1];
        EXPECT_EQ(config.EnableButton, 1);
        EXPECT_EQ(config.EnableAction, static_cast<int>(DefaultAction(button)));
        EXPECT_EQ(std::wstring(config.Program), DefaultProgram(button));
        EXPECT_EQ(std::wstring(config.CmdLine), DefaultCmdLine(button));
        EXPECT_EQ(std::wstring(config.Explanation), DefaultExplanation(button));
        EXPECT_EQ(std::wstring(config.CurrentDir), DefaultCurrentDir(button));
        EXPECT_EQ(config.ScanCode, static_cast<int>(DefaultScanCode(button)));
        EXPECT_EQ(config.ViewStyle, 0);
        EXPECT_STREQ(config.Keys, L"");
        ExpectDefaultsStored(button);
        EXPECT_FALSE(m_key.Get(Name(button, L"Keys").c_str()).exists) << "a missing combination was written";
    }
    ExpectDword(L"SoundModeSet", 1);
}

TEST_F(ButtonStoreTest, ACombinationIsSavedCanonicallyWithScanCodeZeroAndNoneRemovesTheValue) {
    // Buttons 2 and 3 start with a stored combination, so the save can be seen to remove one;
    // buttons 1, 4 and 5 start without.
    m_key.SetString(L"Btn2Keys", L"Ctrl+V");
    m_key.SetString(L"Btn3Keys", L"Alt+F4");
    ButtonConfig configs[kButtonCount];
    m_store.LoadButtonConfigs(configs);
    EXPECT_STREQ(configs[1].Keys, L"Ctrl+V");
    for (ButtonConfig& config : configs) {
        // All five records get the same scan code 65. A stored 0 can then only come from the rule
        // that a combination takes the place of the single key.
        config.EnableAction = 1;
        config.ScanCode = 65;
    }
    // One row for each button, in order. The saved form has fixed spelling, spacing and order of
    // modifiers, so " win + shift + s " becomes Shift+Win+S. A repeated modifier makes the text
    // invalid: it is handled like an empty one, which removes the old Alt+F4 of button 3 and keeps
    // its scan code of 65.
    const struct {
        const wchar_t* keys;      // the record's
        const wchar_t* stored;    // null: no value
        DWORD scanCode;
    } cases[] = {
        {L" win + shift + s ", L"Shift+Win+S", 0},  // button 1: canonical, and no lone key for older readers
        {L"", nullptr, 65},                         // button 2: the stored combination goes
        {L"Ctrl+Ctrl+C", nullptr, 65},              // button 3: no combination saves none
        {L"", nullptr, 65},                         // button 4: none before, none after
        {L"5", L"5", 0},                            // button 5: a lone key is a combination too
    };
    for (int button = 1; button <= kButtonCount; ++button) {
        wcscpy(configs[button - 1].Keys, cases[button - 1].keys);
    }
    EXPECT_TRUE(m_store.SaveButtonConfigs(configs, 1));
    ButtonConfig reloaded[kButtonCount];
    m_store.LoadButtonConfigs(reloaded);
    for (int button = 1; button <= kButtonCount; ++button) {
        SCOPED_TRACE(button);
        const auto& c = cases[button - 1];
        const TestRegistryKey::Value keys = m_key.Get(Name(button, L"Keys").c_str());
        // Existence is checked for both outcomes, because a removed combination must leave no
        // value at all, not an empty one.
        EXPECT_EQ(keys.exists, c.stored != nullptr);
        if (c.stored) {
            ExpectText(Name(button, L"Keys"), c.stored);
        }
        ExpectDword(Name(button, L"ScanCode"), c.scanCode);
        EXPECT_STREQ(reloaded[button - 1].Keys, c.stored ? c.stored : L"");
    }
}

TEST_F(ButtonStoreTest, SavingWritesEverythingButTheWorkingFolder) {
    ButtonConfig configs[kButtonCount];
    // Loading first seeds the key, so each button has a stored CurrentDir that the save could
    // overwrite.
    m_store.LoadButtonConfigs(configs);
    for (int button = 1; button <= kButtonCount; ++button) {
        ButtonConfig& config = configs[button - 1];
        config.EnableButton = 0;
        config.EnableAction = 1;
        // The program differs from button to button, so records saved under the wrong number show.
        // The percent signs in the next line would be damaged if the text served as a format.
        wcscpy(config.Program, Format(L"C:\\Saved %d.exe", button).c_str());
        wcscpy(config.CmdLine, L"%s%s%s");
        wcscpy(config.Explanation, L"saved");
        config.ScanCode = 1001;
        config.ViewStyle = 2;
        wcscpy(config.CurrentDir, L"C:\\NotSaved");
    }
    EXPECT_TRUE(m_store.SaveButtonConfigs(configs, 0));
    for (int button = 1; button <= kButtonCount; ++button) {
        SCOPED_TRACE(button);
        ExpectDword(Name(button, L"EnableButton"), 0);
        ExpectDword(Name(button, L"EnableAction"), 1);
        ExpectText(Name(button, L"Program"), Format(L"C:\\Saved %d.exe", button));
        ExpectText(Name(button, L"CmdLine"), L"%s%s%s");
        ExpectText(Name(button, L"Explanation"), L"saved");
        ExpectDword(Name(button, L"ScanCode"), 1001);
        ExpectDword(Name(button, L"ViewStyle"), 2);
        // The default from the seeding is still there although the record held another folder: the
        // save leaves CurrentDir out and reports no failure for it.
        ExpectText(Name(button, L"CurrentDir"), DefaultCurrentDir(button));
    }
    // The saved sound switch outlives the next load: it is set, so seeding leaves it.
    ExpectDword(L"SoundModeSet", 0);
    m_store.LoadButtonConfigs(configs);
    ExpectDword(L"SoundModeSet", 0);
}

TEST_F(ButtonStoreTest, RestoringDefaultsTouchesNoRegistryValueAndKeepsWhatItShould) {
    ButtonConfig configs[kButtonCount];
    for (ButtonConfig& config : configs) {
        config.EnableButton = 0;
        // Each field gets a value unlike its default, so it is visible afterwards whether the
        // field was replaced or kept.
        config.EnableAction = 7;
        wcscpy(config.Program, L"keep?");
        wcscpy(config.CmdLine, L"old");
        wcscpy(config.Explanation, L"old");
        config.ScanCode = 9;
        config.ViewStyle = 2;
        wcscpy(config.CurrentDir, L"C:\\Kept");
        wcscpy(config.Keys, L"Ctrl+C");
    }
    ButtonConfig oneButton[kButtonCount];
    // A second copy of the same records, taken before the first call changes them, for the restore
    // of a single button.
    memcpy(oneButton, configs, sizeof configs);

    // Only the records in memory change; storing them is left to a later save. ViewStyle and
    // CurrentDir are kept, while the combination is cleared because it would take precedence over
    // the restored scan code.
    m_store.LoadButtonDefaults(configs, CButtonStore::kAllButtons);
    for (int button = 1; button <= kButtonCount; ++button) {
        const ButtonConfig& config = configs[button - 1];
        EXPECT_EQ(config.EnableButton, 1);
        EXPECT_EQ(config.EnableAction, static_cast<int>(DefaultAction(button)));
        EXPECT_EQ(std::wstring(config.Program), DefaultProgram(button));
        EXPECT_EQ(std::wstring(config.CmdLine), DefaultCmdLine(button));
        EXPECT_EQ(config.ScanCode, static_cast<int>(DefaultScanCode(button)));
        EXPECT_EQ(std::wstring(config.Explanation), DefaultExplanation(button));
        EXPECT_EQ(config.ViewStyle, 2);
        EXPECT_STREQ(config.CurrentDir, L"C:\\Kept");
        EXPECT_STREQ(config.Keys, L"") << "a default key would go unsent behind the combination";
    }

    // Restoring one button differs from restoring all in one respect: the program path stays.
    // Button 3 is at index 2, and index 1 shows that its neighbour is not touched.
    m_store.LoadButtonDefaults(oneButton, 3);
    EXPECT_EQ(std::wstring(oneButton[2].CmdLine), DefaultCmdLine(3));
    EXPECT_EQ(oneButton[2].ScanCode, 103);
    EXPECT_STREQ(oneButton[2].Keys, L"");
    EXPECT_STREQ(oneButton[1].Keys, L"Ctrl+C");
    EXPECT_STREQ(oneButton[2].Program, L"keep?") << "one button's defaults leave its program";
    EXPECT_STREQ(oneButton[1].CmdLine, L"old") << "another button was changed";
    EXPECT_STREQ(m_texts.GetSection(), L"NVWSGUI");
    EXPECT_FALSE(m_key.Get(L"Btn1EnableButton").exists);
}

// Seeders on several threads (the agent's action threads, each for its own button) and a saver (the
// settings program) at once: every value read meanwhile has its own type and one of the values that
// somebody wrote, and each button ends with its own defaults or what was saved.
struct ConcurrentRun {
    // What one thread needs. The store is shared by all threads, while each has its own button
    // number.
    CButtonStore* store;
    int button;
};

// _beginthreadex requires this signature and calling convention. The argument points into the
// test's vector, which must not move or go away while the thread runs.
unsigned __stdcall SeedRepeatedly(void* argument) {
    auto* run = static_cast<ConcurrentRun*>(argument);
    // Only the first rounds can find something unset. The later ones mostly read, so they show
    // that seeding leaves alone what the saver has written meanwhile.
    for (int round = 0; round < 40; ++round) {
        run->store->SeedButtonSettings(run->button, false, true);
    }
    return 0;
}

TEST_F(ButtonStoreTest, ConcurrentSeedingAndSavingNeverMixValues) {
    ButtonConfig saved[kButtonCount];
    for (int button = 1; button <= kButtonCount; ++button) {
        ButtonConfig& config = saved[button - 1];
        config = ButtonConfig{};
        config.EnableButton = 1;
        config.EnableAction = 0;
        wcscpy(config.Program, Format(L"C:\\Saved%d.exe", button).c_str());
        wcscpy(config.Explanation, L"saved");
        // Scan codes 201 to 205 differ from the defaults 101 to 105 and from the marker 255, so a
        // value read during the race shows who wrote it.
        config.ScanCode = 200 + button;
    }
    std::vector<ConcurrentRun> runs;
    // All entries are added before the first thread starts. A vector that grows may move its
    // elements, and the threads hold pointers to them.
    for (int button = 1; button <= kButtonCount; ++button) {
        runs.push_back(ConcurrentRun{&m_store, button});
    }
    std::vector<HANDLE> threads;
    for (ConcurrentRun& run : runs) {
        // _beginthreadex returns the handle as an integer, and unlike with _beginthread the caller
        // has to close it.
        threads.push_back(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, SeedRepeatedly, &run, 0, nullptr)));
    }
    for (int round = 0; round < 20; ++round) {
        m_store.SaveButtonConfigs(saved, 0);
        // The reads run while the seeders are at work, so three results are right for each value:
        // the marker, the button's own default and the saved one. A default of another button or a
        // mixture of two texts is not.
        for (int button = 1; button <= kButtonCount; ++button) {
            wchar_t program[kTextChars] = L"";
            int scanCode = -1;
            m_store.ReadButtonString(Name(button, L"Program").c_str(), program);
            m_store.ReadButtonDword(Name(button, L"ScanCode").c_str(), scanCode);
            const std::wstring text = program;
            EXPECT_TRUE(text == L"Err" || text == DefaultProgram(button) ||
                        text == Format(L"C:\\Saved%d.exe", button))
                << "button " << button << " program " << testing::PrintToString(text);
            EXPECT_TRUE(scanCode == 255 || scanCode == static_cast<int>(DefaultScanCode(button)) ||
                        scanCode == 200 + button)
                << "button " << button << " scan code " << scanCode;
        }
    }
    // The threads use the runs vector and the store, which belong to this test, so it waits for
    // all of them before it goes on and closes their handles.
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 30000);
    for (HANDLE thread : threads) {
        CloseHandle(thread);
    }
    // Once everything is set, seeding changes nothing: the last save stands.
    EXPECT_TRUE(m_store.SaveButtonConfigs(saved, 0));
    // CurrentDir still has the default because a save never writes it; its value comes from
    // seeding. The other three must show the last save, although each button is seeded once more
    // here.
    for (int button = 1; button <= kButtonCount; ++button) {
        m_store.SeedButtonSettings(button, true, true);
        ExpectText(Name(button, L"Program"), Format(L"C:\\Saved%d.exe", button));
        ExpectDword(Name(button, L"ScanCode"), 200 + button);
        ExpectText(Name(button, L"Explanation"), L"saved");
        ExpectText(Name(button, L"CurrentDir"), DefaultCurrentDir(button));
    }
}

}  // namespace
