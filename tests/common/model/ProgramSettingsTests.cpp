// The programs' own settings: which names make a program key, and which keys a listing takes.
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "ProgramSettings.h"
#include "TestSupport.h"

namespace {

// A key's access list for as long as it lives, then everyone's full access again (so that the test key
// can be deleted).
class KeyAccess {
public:
    KeyAccess(const std::wstring& subKey, const wchar_t* sddl) : m_subKey(subKey) { m_applied = Set(sddl); }
    ~KeyAccess() { Set(L"D:P(A;;KA;;;WD)"); }
    KeyAccess(const KeyAccess&) = delete;
    KeyAccess& operator=(const KeyAccess&) = delete;
    bool Applied() const { return m_applied; }

private:
    bool Set(const wchar_t* sddl) const {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, m_subKey.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) {
            return false;
        }
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        bool set = false;
        if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
            set = RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor) == ERROR_SUCCESS;
            LocalFree(descriptor);
        }
        RegCloseKey(key);
        return set;
    }
    std::wstring m_subKey;
    bool m_applied = false;
};

// 255 characters is the registry's limit for a key's name: a longer one is no name, not a failed write.
TEST(ProgramKeyName, IsAFileNameOfOneTo255CharactersWithoutASlashOrAControlCharacter) {
    const struct {
        std::wstring name;
        bool valid;
    } cases[] = {
        {L"notepad.exe", true},
        {L"POWERPNT.EXE", true},
        {L"no extension", true},
        {std::wstring(255, L'a'), true},
        {std::wstring(256, L'a'), false},
        {std::wstring(259, L'a'), false},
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
        EXPECT_EQ(ProgramKeyPath(L"Software\\Programs", c.name.c_str()).empty(), !c.valid);
    }
    EXPECT_FALSE(IsProgramKeyName(nullptr));
    EXPECT_EQ(ProgramKeyPath(L"Software\\Programs", L"a.exe"), L"Software\\Programs\\a.exe");
}

TEST(ProgramKeyName, FileNameOfPathIsWhatFollowsTheLastSlash) {
    EXPECT_EQ(FileNameOfPath(L"C:\\Program Files\\Office\\POWERPNT.EXE"), L"POWERPNT.EXE");
    EXPECT_EQ(FileNameOfPath(L"C:/tools/a.exe"), L"a.exe");
    EXPECT_EQ(FileNameOfPath(L"alone.exe"), L"alone.exe");
    EXPECT_EQ(FileNameOfPath(L"C:\\folder\\"), L"");
    EXPECT_EQ(FileNameOfPath(nullptr), L"");
}

// The store holds at most 100 program keys. A listing takes them all or, when there are more (put there by
// hand), fails rather than leave some out; a key whose name is no program's name is passed over and does
// not count, wherever the registry lists it.
TEST(ProgramKeyList, TakesEveryProgramKeyUpToTheLimitPassesOverOtherNamesAndFailsBeyondIt) {
    const struct {
        const char* what;
        int programs;       // "p000.exe" ...
        int otherNames;     // "a/0.exe" ..., listed before the programs' (the registry lists by name)
        ProgramKeyListing expected;
    } cases[] = {
        {"none", 0, 0, ProgramKeyListing::Listed},
        {"one beside other names", 1, 3, ProgramKeyListing::Listed},
        {"99 after 5 other names", 99, 5, ProgramKeyListing::Listed},
        {"100 after 20 other names", 100, 20, ProgramKeyListing::Listed},
        {"101", 101, 0, ProgramKeyListing::TooMany},
        {"120 after other names", 120, 2, ProgramKeyListing::TooMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TestRegistryKey programs;
        std::vector<std::wstring> names{L"left from before"};
        EXPECT_EQ(ListProgramKeys(programs.SubKey().c_str(), names), ProgramKeyListing::Listed)
            << "the test key holds no key yet";
        EXPECT_TRUE(names.empty());
        const auto make = [&](const std::wstring& name) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (programs.SubKey() + L"\\" + name).c_str(), 0, nullptr, 0,
                                      KEY_SET_VALUE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        };
        std::vector<std::wstring> expected;
        for (int i = 0; i < c.otherNames; ++i) {
            make(i % 2 ? testsupport::Format(L"a/%d.exe", i) : testsupport::Format(L"A\tb%d.exe", i));
        }
        for (int i = 0; i < c.programs; ++i) {
            expected.push_back(testsupport::Format(L"p%03d.exe", i));
            make(expected.back());
        }
        names = {L"left from before"};
        EXPECT_EQ(ListProgramKeys(programs.SubKey().c_str(), names), c.expected);
        if (c.expected == ProgramKeyListing::Listed) {
            EXPECT_EQ(names, expected);
        } else {
            EXPECT_TRUE(names.empty()) << "none rather than some";
        }
    }
}

TEST(ProgramKeyList, AMissingProgramsKeyHasNoneAndOneThatCannotBeListedFails) {
    testsupport::TestRegistryKey parent;
    std::vector<std::wstring> names{L"left from before"};
    EXPECT_EQ(ListProgramKeys((parent.SubKey() + L"\\Missing").c_str(), names), ProgramKeyListing::Listed);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(ListProgramKeys(nullptr, names), ProgramKeyListing::Listed);
    // Readable by nobody: it is there, but what is in it is unknown.
    HKEY key = nullptr;
    const std::wstring closed = parent.SubKey() + L"\\Closed";
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (closed + L"\\a.exe").c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    {
        const KeyAccess nobodyReads(closed, L"D:P(A;;WD;;;WD)");
        ASSERT_TRUE(nobodyReads.Applied());
        names = {L"left from before"};
        EXPECT_EQ(ListProgramKeys(closed.c_str(), names), ProgramKeyListing::Failed);
        EXPECT_TRUE(names.empty());
    }
}

}  // namespace
