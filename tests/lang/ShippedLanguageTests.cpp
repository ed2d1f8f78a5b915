// Checks the language files as the build installs them beside the programs (UTF-16 LE), read through the
// same INI functions that the programs use. Every check runs over each language folder that Language.ini
// names, so a new language is covered as soon as it is listed there.

#include "KeyCombination.h"
#include "TestSupport.h"
#include "TextKeys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cwctype>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::Format;
using testsupport::SuiteBinPath;

// What a read returns for a key that the file does not hold; no shipped text reads like this.
constexpr wchar_t kAbsent[] = L"<key absent>";
constexpr int kAbsentNumber = -7777;
// The programs read texts into 260 characters, terminator included.
constexpr size_t kTextCapacity = 259;
// Reads use a much larger buffer, so that an overlong value shows its real length.
constexpr DWORD kReadBuffer = 4096;
constexpr wchar_t kFolderSection[] = L"Folder";
constexpr wchar_t kDefaultFolderKey[] = L"Default";
constexpr wchar_t kKeyboardEventPrefix[] = L"MY_KBEVENT_";

std::wstring LanguageIndexPath() { return SuiteBinPath(L"Language.ini"); }

std::wstring SettingsFilePath(const std::wstring& folder) {
    return SuiteBinPath(folder + L"\\ShortcutButton.ini");
}

std::wstring Upper(std::wstring text) {
    for (wchar_t& c : text) {
        c = static_cast<wchar_t>(std::towupper(c));
    }
    return text;
}

// INI key and section names compare without regard to case.
bool SameName(const std::wstring& a, const std::wstring& b) { return Upper(a) == Upper(b); }

std::wstring ReadText(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    std::vector<wchar_t> buffer(kReadBuffer);
    DWORD length = GetPrivateProfileStringW(section.c_str(), key.c_str(), kAbsent, buffer.data(), kReadBuffer,
                                            file.c_str());
    return std::wstring(buffer.data(), length);
}

int ReadNumber(const std::wstring& file, const std::wstring& section, const std::wstring& key) {
    return static_cast<int>(GetPrivateProfileIntW(section.c_str(), key.c_str(), kAbsentNumber, file.c_str()));
}

// Splits a list of names, each ended by a 0 character, as the INI functions return them.
std::vector<std::wstring> SplitNames(const std::vector<wchar_t>& buffer, DWORD length) {
    std::vector<std::wstring> names;
    for (DWORD start = 0; start < length && buffer[start] != L'\0';) {
        std::wstring name(buffer.data() + start);
        start += static_cast<DWORD>(name.size()) + 1;
        names.push_back(name);
    }
    return names;
}

std::vector<std::wstring> KeyNames(const std::wstring& file, const std::wstring& section) {
    std::vector<wchar_t> buffer(65536);
    DWORD length = GetPrivateProfileStringW(section.c_str(), nullptr, L"", buffer.data(),
                                            static_cast<DWORD>(buffer.size()), file.c_str());
    return SplitNames(buffer, length);
}

std::vector<std::wstring> SectionNames(const std::wstring& file) {
    std::vector<wchar_t> buffer(65536);
    DWORD length = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(buffer.size()), file.c_str());
    return SplitNames(buffer, length);
}

bool Contains(const std::vector<std::wstring>& names, const std::wstring& name) {
    for (const std::wstring& candidate : names) {
        if (SameName(candidate, name)) {
            return true;
        }
    }
    return false;
}

std::vector<std::wstring> ButtonSections() {
    std::vector<std::wstring> sections;
    for (int button = 1; button <= textkey::kButtonCount; ++button) {
        sections.push_back(textkey::IndexedKey(textkey::kButtonSection, button).text);
    }
    return sections;
}

// The language folders that Language.ini names: the Default folder first, then the others, each once.
std::vector<std::wstring> LanguageFolders() {
    const std::wstring index = LanguageIndexPath();
    std::vector<std::wstring> folders;
    const std::wstring fallback = ReadText(index, kFolderSection, kDefaultFolderKey);
    if (fallback != kAbsent && !fallback.empty()) {
        folders.push_back(fallback);
    }
    for (const std::wstring& key : KeyNames(index, kFolderSection)) {
        const std::wstring folder = ReadText(index, kFolderSection, key);
        if (!folder.empty() && !Contains(folders, folder)) {
            folders.push_back(folder);
        }
    }
    return folders;
}

// Calls check(section, key, value) for every key of the text section and of the button sections.
template <typename Check>
void ForEachValue(const std::wstring& file, Check check) {
    std::vector<std::wstring> sections = ButtonSections();
    sections.insert(sections.begin(), textkey::kDefaultSection);
    for (const std::wstring& section : sections) {
        for (const std::wstring& key : KeyNames(file, section)) {
            check(section, key, ReadText(file, section, key));
        }
    }
}

struct KeyboardEvent {
    std::wstring name;
    std::wstring explanation;
    int value = 0;
    std::wstring keys;  // a combination's text as the file has it; kAbsent for none
};

// Reads the keyboard-event list the way the settings program fills its list: from index 0 up to the first
// index without a name. It reads on past the programs' limit so that an overlong list shows.
std::vector<KeyboardEvent> ReadKeyboardEvents(const std::wstring& file) {
    std::vector<KeyboardEvent> events;
    for (int index = 0; index < 10 * textkey::kKeyboardEventLimit; ++index) {
        KeyboardEvent entry;
        using textkey::IndexedKey;
        entry.name = ReadText(file, textkey::kDefaultSection, IndexedKey(textkey::kKeyboardEventName, index).text);
        if (entry.name == kAbsent || entry.name.empty()) {
            break;
        }
        entry.explanation =
            ReadText(file, textkey::kDefaultSection, IndexedKey(textkey::kKeyboardEventExplanation, index).text);
        entry.value = ReadNumber(file, textkey::kDefaultSection, IndexedKey(textkey::kKeyboardEventValue, index).text);
        entry.keys = ReadText(file, textkey::kDefaultSection, IndexedKey(textkey::kKeyboardEventKeys, index).text);
        events.push_back(entry);
    }
    return events;
}

// What each entry sends: its value, or its combination.
std::vector<std::wstring> ValuesOf(const std::vector<KeyboardEvent>& events) {
    std::vector<std::wstring> values;
    for (const KeyboardEvent& entry : events) {
        values.push_back(entry.keys != kAbsent ? entry.keys : std::to_wstring(entry.value));
    }
    return values;
}

bool IsLanguageIdKey(const std::wstring& key) {
    if (key.size() != 6 || key.compare(0, 2, L"0x") != 0) {
        return false;
    }
    for (size_t i = 2; i < key.size(); ++i) {
        const wchar_t c = key[i];
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(ShippedLanguages, IndexNamesAnInstalledFileForEveryLanguage) {
    const std::wstring index = LanguageIndexPath();
    ASSERT_TRUE(testsupport::FileExists(index)) << index;

    const std::wstring fallback = ReadText(index, kFolderSection, kDefaultFolderKey);
    ASSERT_NE(fallback, kAbsent) << "Language.ini names no Default folder";
    EXPECT_TRUE(testsupport::FileExists(SettingsFilePath(fallback))) << fallback;

    const std::vector<std::wstring> keys = KeyNames(index, kFolderSection);
    EXPECT_GT(keys.size(), 1u) << "Language.ini names no language besides the Default";
    for (const std::wstring& key : keys) {
        SCOPED_TRACE(key);
        // The programs look languages up by the identifier written as "0x%04x".
        if (!SameName(key, kDefaultFolderKey)) {
            EXPECT_TRUE(IsLanguageIdKey(key)) << "not 0x and four lower-case hexadecimal digits";
        }
        const std::wstring folder = ReadText(index, kFolderSection, key);
        EXPECT_TRUE(testsupport::FileExists(SettingsFilePath(folder))) << folder;
    }

    const struct {
        LANGID language;
        const wchar_t* folder;
    } kMainLanguages[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), L"English"},
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK), L"English"},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), L"Japanese"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), L"German"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_SWISS), L"German"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN_AUSTRIAN), L"German"},
    };
    for (const auto& expected : kMainLanguages) {
        const std::wstring key = Format(L"0x%04x", expected.language);
        EXPECT_EQ(ReadText(index, kFolderSection, key), expected.folder) << key;
    }
}

TEST(ShippedLanguages, FilesStartWithUtf16ByteOrderMark) {
    const std::vector<std::wstring> folders = LanguageFolders();
    ASSERT_FALSE(folders.empty());
    std::vector<std::wstring> files = {LanguageIndexPath()};
    for (const std::wstring& folder : folders) {
        files.push_back(SettingsFilePath(folder));
    }
    for (const std::wstring& file : files) {
        SCOPED_TRACE(file);
        const std::vector<unsigned char> bytes = testsupport::ReadFileBytes(file);
        ASSERT_GE(bytes.size(), 4u);
        EXPECT_EQ(bytes[0], 0xFF);
        EXPECT_EQ(bytes[1], 0xFE);
        // Exactly one mark: a second one would make the first line's name unreadable.
        EXPECT_FALSE(bytes[2] == 0xFF && bytes[3] == 0xFE);
        EXPECT_EQ(bytes.size() % 2, 0u) << "UTF-16 text has an even number of bytes";
    }
}

TEST(ShippedLanguages, TextsReadBackExactly) {
    // Non-ASCII texts survive the encoding, and quotes keep the blanks that join a heading around the button
    // number.
    const struct {
        const wchar_t* folder;
        const wchar_t* key;
        const wchar_t* text;
    } kExpected[] = {
        {L"Japanese", textkey::kMainDialogCaption, L"ショートカットボタンの設定"},
        {L"Japanese", textkey::kButtonDialogHeadingEnd, L"を押したときの動作を選択してください。"},
        {L"German", textkey::kButtonDialogHeadingStart, L"Wählen Sie, was beim Drücken von Taste "},
        {L"German", textkey::kButtonDialogHeadingEnd, L" geschehen soll."},
        {L"English", textkey::kButtonDialogHeadingStart, L"Choose what button "},
        {L"English", textkey::kButtonDialogHeadingEnd, L" does when you press it."},
        {L"English", textkey::kMsgNoPathFileExists,
         L"The program file cannot be found.\\r\\nPlease check the path and the file name."},
    };
    for (const auto& expected : kExpected) {
        SCOPED_TRACE(std::wstring(expected.folder) + L" " + expected.key);
        EXPECT_EQ(ReadText(SettingsFilePath(expected.folder), textkey::kDefaultSection, expected.key),
                  expected.text);
    }
}

TEST(ShippedLanguages, EveryLanguageDefinesEveryKey) {
    const std::vector<std::wstring> folders = LanguageFolders();
    ASSERT_FALSE(folders.empty());
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(folder);
        const std::wstring file = SettingsFilePath(folder);
        const std::vector<std::wstring> sections = SectionNames(file);
        EXPECT_TRUE(Contains(sections, textkey::kDefaultSection));

        for (const wchar_t* key : textkey::kInterfaceKeys) {
            EXPECT_NE(ReadText(file, textkey::kDefaultSection, key), kAbsent) << "missing " << key;
        }
        // No stray key: each one is looked up by some program, or belongs to the keyboard-event list.
        for (const std::wstring& key : KeyNames(file, textkey::kDefaultSection)) {
            bool known = Upper(key).compare(0, wcslen(kKeyboardEventPrefix), kKeyboardEventPrefix) == 0;
            for (const wchar_t* interfaceKey : textkey::kInterfaceKeys) {
                known = known || SameName(key, interfaceKey);
            }
            EXPECT_TRUE(known) << "unknown key " << key;
        }

        for (const std::wstring& section : ButtonSections()) {
            SCOPED_TRACE(section);
            EXPECT_TRUE(Contains(sections, section));
            for (const wchar_t* key : textkey::kButtonDefaultKeys) {
                EXPECT_NE(ReadText(file, section, key), kAbsent) << "missing " << key;
            }
            for (const std::wstring& key : KeyNames(file, section)) {
                bool known = false;
                for (const wchar_t* buttonKey : textkey::kButtonDefaultKeys) {
                    known = known || SameName(key, buttonKey);
                }
                EXPECT_TRUE(known) << "unknown key " << key;
            }
        }
    }
}

TEST(ShippedLanguages, KeyboardEventListIsCompleteAndAlikeInEveryLanguage) {
    const std::vector<std::wstring> folders = LanguageFolders();
    ASSERT_FALSE(folders.empty());
    const std::vector<std::wstring> reference = ValuesOf(ReadKeyboardEvents(SettingsFilePath(folders.front())));

    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(folder);
        const std::wstring file = SettingsFilePath(folder);
        const std::vector<KeyboardEvent> events = ReadKeyboardEvents(file);
        ASSERT_GE(events.size(), 2u);
        EXPECT_LE(events.size(), static_cast<size_t>(textkey::kKeyboardEventLimit));
        // The keyboard tool turns these two codes into the brightness tool's up and down.
        EXPECT_EQ(events[0].value, 1000);
        EXPECT_EQ(events[1].value, 1001);

        std::set<int> seen;
        std::set<std::wstring> combinations;
        for (size_t index = 0; index < events.size(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_NE(events[index].explanation, kAbsent);
            EXPECT_FALSE(events[index].explanation.empty());
            if (events[index].keys != kAbsent) {
                // A combination in its canonical text (the stored one), in place of a value.
                EXPECT_EQ(keys::CanonicalKeyCombination(events[index].keys.c_str()), events[index].keys);
                EXPECT_EQ(events[index].value, kAbsentNumber) << "a value and a combination";
                EXPECT_TRUE(combinations.insert(events[index].keys).second) << "combination twice";
                continue;
            }
            // 0 ends the dialog's search for a button's event; the missing-key default shows here as well.
            EXPECT_NE(events[index].value, 0);
            EXPECT_NE(events[index].value, kAbsentNumber);
            EXPECT_TRUE(seen.insert(events[index].value).second) << "value " << events[index].value << " twice";
        }
        EXPECT_GE(combinations.size(), 10u) << "the common shortcuts are offered";

        // Keys past the end of the list would never be shown: a gap in the numbering hides them.
        std::set<std::wstring> listed;
        for (size_t index = 0; index < events.size(); ++index) {
            for (const wchar_t* name : {textkey::kKeyboardEventName, textkey::kKeyboardEventExplanation,
                                        textkey::kKeyboardEventValue, textkey::kKeyboardEventKeys}) {
                listed.insert(Upper(textkey::IndexedKey(name, static_cast<int>(index)).text));
            }
        }
        for (const std::wstring& key : KeyNames(file, textkey::kDefaultSection)) {
            if (Upper(key).compare(0, wcslen(kKeyboardEventPrefix), kKeyboardEventPrefix) == 0) {
                EXPECT_EQ(listed.count(Upper(key)), 1u) << key << " lies outside the list";
            }
        }

        // A button's stored code selects its event by value, whatever language the settings program shows.
        EXPECT_EQ(ValuesOf(events), reference);
    }
}

TEST(ShippedLanguages, OnlyTheProgramStartFormatHasPercentSign) {
    const std::vector<std::wstring> folders = LanguageFolders();
    ASSERT_FALSE(folders.empty());
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(folder);
        const std::wstring file = SettingsFilePath(folder);
        const std::wstring format = ReadText(file, textkey::kDefaultSection, textkey::kMsgIsStarted);
        size_t percentSigns = 0;
        for (wchar_t c : format) {
            percentSigns += c == L'%' ? 1 : 0;
        }
        EXPECT_EQ(percentSigns, 1u) << format;
        EXPECT_NE(format.find(L"%s"), std::wstring::npos) << format;

        ForEachValue(file, [&](const std::wstring& section, const std::wstring& key, const std::wstring& value) {
            if (SameName(section, textkey::kDefaultSection) && SameName(key, textkey::kMsgIsStarted)) {
                return;
            }
            EXPECT_EQ(value.find(L'%'), std::wstring::npos) << section << " " << key << "=" << value;
        });
    }
}

TEST(ShippedLanguages, EveryValueFitsTheProgramsTextBuffers) {
    const std::vector<std::wstring> folders = LanguageFolders();
    ASSERT_FALSE(folders.empty());
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(folder);
        size_t values = 0;
        ForEachValue(SettingsFilePath(folder),
                     [&](const std::wstring& section, const std::wstring& key, const std::wstring& value) {
                         ++values;
                         EXPECT_LE(value.size(), kTextCapacity) << section << " " << key;
                         // A quote left at either end means a value's quoting went wrong.
                         EXPECT_FALSE(!value.empty() && (value.front() == L'"' || value.back() == L'"'))
                             << section << " " << key << "=" << value;
                     });
        EXPECT_GT(values, 0u) << "no values read";
    }
}

TEST(ShippedLanguages, FlagsAndDelaysReadAsNumbers) {
    // The agent and the brightness tool compare the two flags with the text "1"; the delays are read as
    // integers.
    const struct {
        const wchar_t* key;
        int value;
    } kExpected[] = {
        {textkey::kSoundModeSet, 1},
        {textkey::kSecondDisplayFlag, 0},
        {textkey::kTimeUntilSecondMessage, 500},
        {textkey::kTimeUntilThirdMessage, 150},
        {textkey::kNoaFlag, 0},
    };
    const std::vector<std::wstring> folders = LanguageFolders();
    ASSERT_FALSE(folders.empty());
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(folder);
        const std::wstring file = SettingsFilePath(folder);
        for (const auto& expected : kExpected) {
            EXPECT_EQ(ReadNumber(file, textkey::kDefaultSection, expected.key), expected.value) << expected.key;
            EXPECT_EQ(ReadText(file, textkey::kDefaultSection, expected.key), std::to_wstring(expected.value))
                << expected.key;
        }
    }
}

TEST(ShippedLanguages, ButtonDefaultsMatchTheKeyboardEventsInEveryLanguage) {
    const std::vector<std::wstring> folders = LanguageFolders();
    ASSERT_FALSE(folders.empty());
    const std::wstring referenceFile = SettingsFilePath(folders.front());
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(folder);
        const std::wstring file = SettingsFilePath(folder);
        const std::vector<KeyboardEvent> events = ReadKeyboardEvents(file);
        for (const std::wstring& section : ButtonSections()) {
            SCOPED_TRACE(section);
            const int enableButton = ReadNumber(file, section, textkey::kEnableButton);
            const int enableAction = ReadNumber(file, section, textkey::kEnableAction);
            EXPECT_TRUE(enableButton == 0 || enableButton == 1) << enableButton;
            EXPECT_TRUE(enableAction == 0 || enableAction == 1) << enableAction;
            EXPECT_FALSE(ReadText(file, section, textkey::kExplanation).empty());

            // Only the explanation is translated.
            for (const wchar_t* key : {textkey::kEnableButton, textkey::kEnableAction, textkey::kProgram,
                                       textkey::kCmdLine, textkey::kCurrentDir, textkey::kScanCode}) {
                EXPECT_EQ(ReadText(file, section, key), ReadText(referenceFile, section, key)) << key;
            }

            if (enableAction == 1) {
                // The assignment dialog finds the default's event by its code and shows its explanation.
                const int scanCode = ReadNumber(file, section, textkey::kScanCode);
                size_t match = events.size();
                for (size_t index = 0; index < events.size() && match == events.size(); ++index) {
                    match = events[index].value == scanCode ? index : match;
                }
                ASSERT_LT(match, events.size()) << "code " << scanCode << " is not in the keyboard-event list";
                EXPECT_EQ(ReadText(file, section, textkey::kExplanation), events[match].explanation);
            }
        }
    }
}
