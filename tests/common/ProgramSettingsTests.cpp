// The programs' own settings: which names make a program key, and which keys a listing takes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ProgramSettings.h"
#include "TestSupport.h"

namespace {

// The 259 and 260 character rows hold the length limit from both sides. The path, parent-folder
// and slash rows matter because a name becomes one component of a registry path, where a separator
// would lead to another key.
TEST(ProgramKeyName, IsAFileNameOfOneTo259CharactersWithoutASlashOrAControlCharacter) {
    const struct {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"notepad.exe", true},
        {L"POWERPNT.EXE", true},
        {L"no extension", true},
        {std::wstring(259, L'a'), true},
        {std::wstring(260, L'a'), false},
        {L"", false},
        {L"C:\\Windows\\notepad.exe", false},
        {L"..\\Settings", false},
        {L"a/b.exe", false},
        {L"two\r\nlines.exe", false},
        {std::wstring(L"tab\there.exe"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name.substr(0, 40)));
        EXPECT_EQ(IsProgramKeyName(c.name.c_str()), c.valid);
        // ProgramKeyPath has to agree with IsProgramKeyName row by row: a refused name gives an
        // empty path, so a caller can test the path alone.
        EXPECT_EQ(ProgramKeyPath(L"Software\\Programs", c.name.c_str()).empty(), !c.valid);
    }
    EXPECT_FALSE(IsProgramKeyName(nullptr));
    EXPECT_EQ(ProgramKeyPath(L"Software\\Programs", L"a.exe"), L"Software\\Programs\\a.exe");
}

TEST(ProgramKeyName, FileNameOfPathIsWhatFollowsTheLastSlash) {
    EXPECT_EQ(FileNameOfPath(L"C:\\Program Files\\Office\\POWERPNT.EXE"), L"POWERPNT.EXE");
    EXPECT_EQ(FileNameOfPath(L"C:/tools/a.exe"), L"a.exe");
    EXPECT_EQ(FileNameOfPath(L"alone.exe"), L"alone.exe");
    // Nothing follows the closing backslash, so the result is empty, which IsProgramKeyName
    // refuses as a name.
    EXPECT_EQ(FileNameOfPath(L"C:\\folder\\"), L"");
    EXPECT_EQ(FileNameOfPath(nullptr), L"");
}

TEST(ProgramKeyList, TakesTheFirstHundredKeysAndPassesOverNamesWithASlash) {
    testsupport::TestRegistryKey programs;
    EXPECT_TRUE(ListProgramKeys(programs.SubKey().c_str()).empty()) << "no programs key yet";
    const auto make = [&](const std::wstring& name) {
        HKEY key = nullptr;
        // A failed ASSERT leaves only this lambda, so the test itself would run on with the key
        // not made.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (programs.SubKey() + L"\\" + name).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    };
    make(L"a/b.exe");
    make(L"Editor.exe");
    std::vector<std::wstring> names = ListProgramKeys(programs.SubKey().c_str());
    EXPECT_EQ(names, std::vector<std::wstring>{L"Editor.exe"});
    for (int i = 0; i < 120; ++i) {
        make(testsupport::Format(L"p%03d.exe", i));
    }
    // The limit counts the keys looked at, not the names returned. Of the 122 keys, a/b.exe takes
    // one of the hundred places and is dropped, Editor.exe takes the second, and p000 to p097 take
    // the other 98, so 99 names come back.
    names = ListProgramKeys(programs.SubKey().c_str());
    // The registry lists its keys by name: "a/b.exe" and "Editor.exe" first, then p000 ... p097.
    ASSERT_EQ(names.size(), static_cast<size_t>(kMaxProgramKeys - 1));
    EXPECT_EQ(names.front(), L"Editor.exe");
    EXPECT_EQ(names.back(), L"p097.exe");
}

}  // namespace
