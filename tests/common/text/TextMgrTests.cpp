#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "TextKeys.h"
#include "TextMgr.h"

using testsupport::TempDir;

namespace {

constexpr LANGID kJapanese = 0x0411;
constexpr LANGID kEnglishUs = 0x0409;
constexpr LANGID kFrench = 0x040C;
constexpr wchar_t kUntouched[] = L"(untouched)";

// A program folder with a Language.ini and language folders, as installed.
class LanguageFolders : public testing::Test {
protected:
    void WriteIndex(const std::wstring& folderSection) {
        testsupport::WriteUtf16File(m_temp.File(L"Language.ini"), L"[Folder]\r\n" + folderSection);
    }
    std::wstring AddLanguage(const std::wstring& folder) {
        m_temp.MakeDir(folder);
        const std::wstring file = m_temp.File(folder + L"\\ShortcutButton.ini");
        testsupport::WriteUtf16File(file, L"[NVWSGUI]\r\nIDOK=OK\r\n");
        return file;
    }
    std::wstring ProgramFolder() const { return m_temp.Path() + L"\\"; }

    // Runs the choice with `out` preset to a sentinel; returns what `out` holds afterwards.
    std::wstring Find(LANGID language, int expectedResult) const {
        wchar_t out[kTextChars];
        wcscpy(out, kUntouched);
        EXPECT_EQ(FindLanguageFileFor(language, ProgramFolder().c_str(), out), expectedResult);
        return out;
    }

    TempDir m_temp;
};

TEST_F(LanguageFolders, UsesTheSystemLanguagesFolder) {
    WriteIndex(L"0x0411=Japanese\r\nDefault=English\r\n");
    const std::wstring japanese = AddLanguage(L"Japanese");
    AddLanguage(L"English");
    EXPECT_EQ(Find(kJapanese, 1), japanese);
}

TEST_F(LanguageFolders, FallsBackToTheDefaultFolder) {
    WriteIndex(L"0x0411=Japanese\r\nDefault=English\r\n");
    const std::wstring english = AddLanguage(L"English");
    EXPECT_EQ(Find(kJapanese, 1), english) << "the Japanese entry names a folder without the file";
    EXPECT_EQ(Find(kFrench, 1), english) << "no entry for the language";

    m_temp.MakeDir(L"Japanese\\ShortcutButton.ini");
    EXPECT_EQ(Find(kJapanese, 1), english) << "a directory in place of the file counts as missing";
}

TEST_F(LanguageFolders, TheDefaultLanguagesFileIsTheFallbackOfEveryLanguage) {
    WriteIndex(L"0x0411=Japanese\r\nDefault=English\r\n");
    AddLanguage(L"Japanese");
    const std::wstring english = AddLanguage(L"English");
    wchar_t out[kTextChars];
    wcscpy(out, kUntouched);
    EXPECT_EQ(FindDefaultLanguageFileFor(ProgramFolder().c_str(), out), 1);
    EXPECT_EQ(std::wstring(out), english);

    WriteIndex(L"0x0411=Japanese\r\n");
    wcscpy(out, kUntouched);
    EXPECT_EQ(FindDefaultLanguageFileFor(ProgramFolder().c_str(), out), 0) << "no Default entry";
    EXPECT_STREQ(out, kUntouched);
}

TEST_F(LanguageFolders, FindsNothingWithoutAUsableFile) {
    static const struct {
        const char* what;
        const wchar_t* index;  // null: no Language.ini at all
        const wchar_t* directoryInsteadOfFile;
    } cases[] = {
        {"no Language.ini", nullptr, nullptr},
        {"no Default entry", L"0x0411=Japanese\r\n", nullptr},
        {"an empty Default entry", L"Default=\r\n", nullptr},
        {"Default folder without the file", L"Default=English\r\n", nullptr},
        {"Default file is a directory", L"Default=English\r\n", L"English\\ShortcutButton.ini"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir folder;
        if (c.index) {
            testsupport::WriteUtf16File(folder.File(L"Language.ini"), std::wstring(L"[Folder]\r\n") + c.index);
        }
        if (c.directoryInsteadOfFile) {
            folder.MakeDir(c.directoryInsteadOfFile);
        }
        wchar_t out[kTextChars];
        wcscpy(out, kUntouched);
        EXPECT_EQ(FindLanguageFileFor(kJapanese, (folder.Path() + L"\\").c_str(), out), 0);
        EXPECT_STREQ(out, kUntouched);
    }
}

TEST_F(LanguageFolders, LooksTheLanguageUpAsFourLowerCaseHexDigits) {
    WriteIndex(L"0x409=Short\r\n0x0409=UsEnglish\r\n0x040c=French\r\nDefault=Fallback\r\n");
    const std::wstring usEnglish = AddLanguage(L"UsEnglish");
    const std::wstring french = AddLanguage(L"French");
    AddLanguage(L"Short");
    AddLanguage(L"Fallback");
    EXPECT_EQ(Find(kEnglishUs, 1), usEnglish);
    EXPECT_EQ(Find(kFrench, 1), french);
}

TEST(MakeModulePath, JoinsTheProgramFolderAndTheName) {
    wchar_t out[kTextChars];
    ASSERT_EQ(MakeModulePath(out, L"Language.ini"), 1);
    EXPECT_EQ(std::wstring(out), testsupport::ModuleDirectory() + L"Language.ini");
    ASSERT_EQ(MakeModulePath(out, L""), 1);
    EXPECT_EQ(std::wstring(out), testsupport::ModuleDirectory());
}

TEST(MakeModulePath, RefusesAPathThatWouldNotFit) {
    wchar_t out[kTextChars];
    const std::wstring folder = testsupport::ModuleDirectory();
    const std::wstring fitting(kTextChars - 1 - folder.size(), L'n');
    ASSERT_EQ(MakeModulePath(out, fitting.c_str()), 1);
    EXPECT_EQ(wcslen(out), static_cast<size_t>(kTextChars - 1));

    const std::wstring tooLong = fitting + L"n";
    EXPECT_EQ(MakeModulePath(out, tooLong.c_str()), 0);
    EXPECT_STREQ(out, L"") << "no cut path that could name another file";
}

TEST(IndexedKey, WritesTheNumberAfterTheName) {
    const std::wstring longName(60, L'N');
    const struct {
        const wchar_t* name;
        int number;
        std::wstring key;
    } cases[] = {
        {L"IDB_BUTTON", 3, L"IDB_BUTTON3"},
        {L"MY_KBEVENT_STR", 0, L"MY_KBEVENT_STR0"},
        {L"MY_KBEVENT_VALUE", 29, L"MY_KBEVENT_VALUE29"},
        {L"MY_KBEVENT_EXP", -1, L"MY_KBEVENT_EXP-1"},
        {L"K", INT_MIN, L"K-2147483648"},
        {L"K", INT_MAX, L"K2147483647"},
        // The name's own percent signs are characters like any other.
        {L"%s%n%d", 7, L"%s%n%d7"},
        {longName.c_str(), 123, std::wstring(textkey::IndexedKey::kNameChars, L'N') + L"123"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(std::wstring(textkey::IndexedKey(c.name, c.number).text), c.key);
    }
}

TEST(JoinText, JoinsTwoTextsOrNothingAtAll) {
    const std::wstring first(200, L'a');
    const struct {
        std::wstring first, second;
        int result;
        std::wstring expected;
    } cases[] = {
        {L"C:\\Tools\\", L"KeyPulse.exe", 1, L"C:\\Tools\\KeyPulse.exe"},
        {L"", L"", 1, L""},
        {first, std::wstring(kTextChars - 1 - first.size(), L'b'), 1,
         first + std::wstring(kTextChars - 1 - first.size(), L'b')},
        {first, std::wstring(kTextChars - first.size(), L'b'), 0, L""},
    };
    for (const auto& c : cases) {
        wchar_t out[kTextChars] = L"sentinel";
        EXPECT_EQ(JoinText(out, c.first.c_str(), c.second.c_str()), c.result);
        EXPECT_EQ(std::wstring(out), c.expected);
    }
}

// A settings file written for the text manager tests.
class TextMgrTest : public testing::Test {
protected:
    void SetUp() override {
        m_file = m_temp.File(L"ShortcutButton.ini");
        testsupport::WriteUtf16File(
            m_file,
            L"[NVWSGUI]\r\n"
            L"IDOK=OK\r\n"
            L"IDCANCEL=Cancel\r\n"
            L"Japanese=\u30dc\u30bf\u30f3\u8a2d\u5b9a\r\n"
            L"Exactly259=" + std::wstring(259, L'a') + L"\r\n"
            L"Long300=" + std::wstring(259, L'b') + std::wstring(41, L'c') + L"\r\n"
            L"[IDB_BUTTON1]\r\nProgram=GlowAdjust.exe\r\n"
            L"[IDB_BUTTON2]\r\nProgram=KeyPulse.exe\r\n");
    }

    // Writes one more key into section NVWSGUI (the file stays UTF-16).
    void SetValue(const wchar_t* key, const wchar_t* value) {
        ASSERT_TRUE(WritePrivateProfileStringW(textkey::kDefaultSection, key, value, m_file.c_str()));
    }

    TempDir m_temp;
    std::wstring m_file;
};

TEST_F(TextMgrTest, LooksTextsUpInTheDefaultSection) {
    CTextMgr texts(m_file.c_str());
    EXPECT_STREQ(texts.GetSection(), L"NVWSGUI");
    EXPECT_STREQ(texts.GetFilePath(), m_file.c_str());
    EXPECT_STREQ(texts.GetText(L"IDOK"), L"OK");
    EXPECT_STREQ(texts.GetText(L"Japanese"), L"\u30dc\u30bf\u30f3\u8a2d\u5b9a");
    EXPECT_STREQ(texts.GetText(L"Program"), L"") << "a key of another section";
    EXPECT_STREQ(texts.GetText(L"NoSuchKey"), L"");
}

TEST_F(TextMgrTest, WithoutAFileEveryTextIsEmpty) {
    for (const std::wstring& path : {std::wstring(), m_temp.File(L"missing.ini")}) {
        SCOPED_TRACE(testing::Message() << "path \"" << path << "\"");
        CTextMgr texts(path.c_str());
        EXPECT_STREQ(texts.GetText(L"IDOK"), L"");
        texts.SetSection(L"IDB_BUTTON1");
        EXPECT_STREQ(texts.GetText(L"Program"), L"");
    }
}

TEST_F(TextMgrTest, TurnsEscapedLineBreaksIntoCarriageReturnLineFeed) {
    static const struct {
        const wchar_t* stored;
        const wchar_t* expected;
    } cases[] = {
        {L"one\\r\\ntwo", L"one\r\ntwo"},
        {L"one\\ntwo", L"one\\ntwo"},
        {L"one\\rtwo", L"one\\rtwo"},
        {L"one\\r\\n\\r\\ntwo", L"one\r\n\r\ntwo"},
        {L"one\\r\\r\\ntwo", L"one\\r\r\ntwo"},
        {L"\\r\\n", L"\r\n"},
        {L"end\\r\\n", L"end\r\n"},
        {L"end\\r\\", L"end\\r\\"},
        {L"case\\R\\N", L"case\\R\\N"},
        {L"a\\r\\nb\\r\\nc", L"a\r\nb\r\nc"},
    };
    CTextMgr texts(m_file.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored \"" << c.stored << "\"");
        SetValue(L"Escaped", c.stored);
        EXPECT_STREQ(texts.GetText(L"Escaped"), c.expected);
    }
}

TEST_F(TextMgrTest, CutsTextsAt259Characters) {
    CTextMgr texts(m_file.c_str());
    EXPECT_EQ(std::wstring(texts.GetText(L"Exactly259")), std::wstring(259, L'a'));
    EXPECT_EQ(std::wstring(texts.GetText(L"Long300")), std::wstring(259, L'b'));
}

TEST_F(TextMgrTest, EachLookupReusesTheOneResultBuffer) {
    CTextMgr texts(m_file.c_str());
    const wchar_t* first = texts.GetText(L"IDOK");
    const wchar_t* second = texts.GetText(L"IDCANCEL");
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, L"Cancel");
    texts.GetText(L"NoSuchKey");
    EXPECT_STREQ(first, L"") << "a missing key empties the buffer";
}

TEST_F(TextMgrTest, ButtonSectionsAreLeftForTheDefaultSectionAgain) {
    CTextMgr texts(m_file.c_str());
    wchar_t program[kTextChars];
    EXPECT_EQ(texts.CopySectionText(L"IDB_BUTTON2", L"Program", program, kTextChars), 12u);
    EXPECT_STREQ(program, L"KeyPulse.exe");
    EXPECT_STREQ(texts.GetSection(), L"NVWSGUI");
    {
        CTextMgr::SectionScope button(texts, L"IDB_BUTTON1");
        EXPECT_STREQ(texts.GetSection(), L"IDB_BUTTON1");
        EXPECT_STREQ(texts.GetText(L"Program"), L"GlowAdjust.exe");
    }
    EXPECT_STREQ(texts.GetSection(), L"NVWSGUI");
    EXPECT_STREQ(texts.GetText(L"IDOK"), L"OK");

    texts.SetSection(L"IDB_BUTTON1");
    EXPECT_STREQ(texts.GetText(L"Program"), L"GlowAdjust.exe");
    texts.SetSection(L"NVWSGUI");
    EXPECT_STREQ(texts.GetText(L"Program"), L"");
}

TEST_F(TextMgrTest, CopyTextCutsToTheCallersBuffer) {
    CTextMgr texts(m_file.c_str());
    wchar_t small[4];
    EXPECT_EQ(texts.CopyText(L"IDCANCEL", small, 4), 3u);
    EXPECT_STREQ(small, L"Can");
    EXPECT_EQ(texts.CopyText(L"IDCANCEL", small, 0), 0u);
}

// The string lookups give what the buffer lookups give, in the current or a given section, and leave the
// default section current again.
TEST_F(TextMgrTest, TheStringLookupsGiveTheWholeTextOfTheirSection) {
    CTextMgr texts(m_file.c_str());
    EXPECT_EQ(texts.Text(L"IDCANCEL"), L"Cancel");
    EXPECT_EQ(texts.Text(L"NoSuchKey"), L"");
    EXPECT_EQ(texts.Text(L"Exactly259"), std::wstring(259, L'a'));
    EXPECT_EQ(texts.SectionText(L"IDB_BUTTON2", L"Program"), L"KeyPulse.exe");
    EXPECT_STREQ(texts.GetSection(), L"NVWSGUI");
    EXPECT_EQ(texts.Text(L"Program"), L"") << "the button's section was left";
    const std::wstring first = texts.Text(L"IDOK");
    texts.GetText(L"NoSuchKey");
    EXPECT_EQ(first, L"OK") << "a string keeps its text when the result buffer is reused";
}

// A language file of the first format: each key of a format after it falls back to the text that served
// its control before, else to the default language's file; the keys every file has do not.
TEST_F(TextMgrTest, ALanguageFileOfTheFirstFormatGetsTheOtherFormatsTextsFromTheDefaultLanguage) {
    SetValue(L"IDB_BUTTON2", L"Taste &2");
    SetValue(L"IDB_ASSIGN_BUTTON3", L"");  // left empty by a translator: as good as missing
    const std::wstring defaults = m_temp.File(L"default.ini");
    testsupport::WriteUtf16File(defaults,
                                L"[NVWSGUI]\r\n"
                                L"IDB_ASSIGN_BUTTON1=Assign &1\r\n"
                                L"IDB_ASSIGN_BUTTON3=Assign &3\r\n"
                                L"MSG_SAVE_FAILED=Not saved.\\r\\nTry again.\r\n"
                                L"IDS_AGENT_RUNNING=Running\r\n"
                                L"IDOK=Default OK\r\n"
                                L"IDD_DIALOG1=Default caption\r\n"
                                L"[IDB_BUTTON1]\r\nIDS_AGENT_RUNNING=in a button section\r\n");
    const struct {
        const wchar_t* section;
        const wchar_t* key;
        const wchar_t* expected;
        const char* why;
    } cases[] = {
        {L"NVWSGUI", L"IDB_ASSIGN_BUTTON2", L"Taste &2", "the text that served the control before, in this language"},
        {L"NVWSGUI", L"IDB_ASSIGN_BUTTON1", L"Assign &1", "no older text in the file: the default language"},
        {L"NVWSGUI", L"IDB_ASSIGN_BUTTON3", L"Assign &3", "an empty text of a format after the first counts as missing"},
        {L"NVWSGUI", L"idb_assign_button1", L"Assign &1", "keys compare without case"},
        {L"NVWSGUI", L"MSG_SAVE_FAILED", L"Not saved.\r\nTry again.", "line breaks resolved in the fallback's text"},
        {L"NVWSGUI", L"IDS_AGENT_NOT_RUNNING", L"", "in neither file"},
        {L"NVWSGUI", L"IDOK", L"OK", "a key of the chosen file is its own"},
        {L"NVWSGUI", L"IDD_DIALOG1", L"", "a key every file has: no fallback"},
        {L"IDB_BUTTON1", L"IDS_AGENT_RUNNING", L"", "only the interface section has keys of formats after the first"},
    };
    CTextMgr texts(m_file.c_str(), defaults.c_str());
    CTextMgr withoutFallback(m_file.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(c.key)) << ": " << c.why);
        CTextMgr::SectionScope scope(texts, c.section);
        EXPECT_EQ(std::wstring(texts.GetText(c.key)), c.expected);
        CTextMgr::SectionScope other(withoutFallback, c.section);
        const std::wstring alone = withoutFallback.GetText(c.key);
        EXPECT_TRUE(alone.empty() || alone == c.expected) << "without a fallback file only the chosen file counts";
    }
    EXPECT_STREQ(withoutFallback.GetText(L"IDB_ASSIGN_BUTTON2"), L"Taste &2");
    EXPECT_STREQ(withoutFallback.GetText(L"IDB_ASSIGN_BUTTON1"), L"");
    // Every key with a stand-in names a key of the interface section, and its stand-in too.
    for (const textkey::StandInText& entry : textkey::kStandInTexts) {
        const auto known = [](const wchar_t* key) {
            for (const wchar_t* interfaceKey : textkey::kInterfaceKeys) {
                if (wcscmp(interfaceKey, key) == 0) return true;
            }
            return false;
        };
        EXPECT_TRUE(known(entry.key)) << testing::PrintToString(std::wstring(entry.key));
        EXPECT_TRUE(!entry.standIn || known(entry.standIn));
    }
}

// The format column: kInterfaceKeyFormats lists kInterfaceKeys in their order; every format up to the
// shipped one brought a key, and none after it did (a format named but not shipped); a stand-in is of
// a format before its key's, so that a file without the key has it, and a key of the first format,
// which every file has, needs none.
TEST(TextKeyFormats, EachFormatUpToTheShippedOneBringsKeysAndStandInsComeBeforeTheirKeys) {
    ASSERT_EQ(std::size(textkey::kInterfaceKeyFormats), std::size(textkey::kInterfaceKeys));
    for (size_t at = 0; at < std::size(textkey::kInterfaceKeys); ++at) {
        EXPECT_STREQ(textkey::kInterfaceKeyFormats[at].key, textkey::kInterfaceKeys[at]);
    }
    const auto formatOf = [](const wchar_t* key) {
        for (const textkey::InterfaceKey& row : textkey::kInterfaceKeyFormats) {
            if (wcscmp(row.key, key) == 0) return static_cast<int>(row.format);
        }
        return -1;
    };
    const int shipped = static_cast<int>(textkey::kShippedFormat);
    for (int format = 0; format <= shipped; ++format) {
        bool brought = false;
        for (const textkey::InterfaceKey& row : textkey::kInterfaceKeyFormats) {
            brought = brought || static_cast<int>(row.format) == format;
        }
        EXPECT_TRUE(brought) << "format " << format << " brings no key";
    }
    for (const textkey::InterfaceKey& row : textkey::kInterfaceKeyFormats) {
        EXPECT_LE(static_cast<int>(row.format), shipped) << testing::PrintToString(std::wstring(row.key));
    }
    for (const textkey::StandInText& entry : textkey::kStandInTexts) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(entry.key)));
        EXPECT_GT(formatOf(entry.key), static_cast<int>(textkey::Format::First));
        EXPECT_GE(formatOf(entry.standIn), 0);
        EXPECT_LT(formatOf(entry.standIn), formatOf(entry.key));
    }
}

// Threads share one instance as the agent's action threads do: some read button defaults from their
// sections while others read interface texts. No thread may see another's section or result.
TEST_F(TextMgrTest, ThreadsSharingOneInstanceSeeOnlyTheirOwnLookups) {
    CTextMgr texts(m_file.c_str());
    constexpr int kRounds = 300;
    std::vector<std::wstring> failures[4];
    auto buttonReader = [&](const wchar_t* section, const wchar_t* expected, std::vector<std::wstring>& failed) {
        wchar_t text[kTextChars];
        for (int round = 0; round < kRounds; ++round) {
            texts.CopySectionText(section, L"Program", text, kTextChars);
            if (wcscmp(text, expected) != 0) {
                failed.push_back(text);
            }
        }
    };
    auto interfaceReader = [&](const wchar_t* key, const wchar_t* expected, std::vector<std::wstring>& failed) {
        wchar_t text[kTextChars];
        for (int round = 0; round < kRounds; ++round) {
            texts.CopyText(key, text, kTextChars);
            if (wcscmp(text, expected) != 0) {
                failed.push_back(text);
            }
        }
    };
    std::thread threads[] = {
        std::thread(buttonReader, L"IDB_BUTTON1", L"GlowAdjust.exe", std::ref(failures[0])),
        std::thread(buttonReader, L"IDB_BUTTON2", L"KeyPulse.exe", std::ref(failures[1])),
        std::thread(interfaceReader, L"IDOK", L"OK", std::ref(failures[2])),
        std::thread(interfaceReader, L"IDCANCEL", L"Cancel", std::ref(failures[3])),
    };
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const auto& failed : failures) {
        EXPECT_TRUE(failed.empty()) << failed.size() << " lookups saw another thread's text, first: \""
                                    << (failed.empty() ? L"" : failed.front()) << "\"";
    }
    EXPECT_STREQ(texts.GetSection(), L"NVWSGUI");
}

}  // namespace
