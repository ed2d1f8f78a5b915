// CNVK02E3 in this test process: the hotkey utility's library found through HKLM "SOFTWARE\Norvane\NVK02E3",
// loaded and asked, with stand-ins (sim/hotkey-utility) that answer what each test chooses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlowTestSupport.h"
#include "PlatformDriver.h"

using glowtest::UtilityAnswers;

namespace {

// The key is removed when m_key is constructed, so a test starts without a location. A CNVK02E3
// local to a test is destroyed before these members, which unloads the library before m_temp goes;
// Windows does not delete a loaded library's file.
class HotkeyUtility : public testing::Test {
protected:
    void SetUp() override { m_folder = m_temp.MakeDir(L"Hotkey Utility"); }

    // Always copies into m_folder, while `folderValue` is only what the registry says, so a test
    // can spell the folder differently. Copying over a library that is still loaded fails, so a
    // test that installs the same name again must release it first.
    std::wstring Install(const wchar_t* standIn, const std::wstring& name, const UtilityAnswers& answers,
                         const std::wstring& folderValue) {
        const std::wstring library = m_folder + L"\\" + name;
        testsupport::CopyFileOrFail(glowtest::SimPath(L"hotkey-utility\\") + standIn, library);
        glowtest::WriteUtilityAnswers(library, answers);
        m_key.SetString(L"InstPath", folderValue);
        m_key.SetString(L"DllName", name);
        return library;
    }
    std::wstring Install(const UtilityAnswers& answers, const wchar_t* standIn = L"HotkeyUtilitySim.dll") {
        return Install(standIn, L"Utility.dll", answers, m_folder);
    }

    // GetModuleHandleW takes no reference, so asking does not keep the library loaded.
    static bool IsLoaded(const std::wstring& library) { return GetModuleHandleW(library.c_str()) != nullptr; }

    glowtest::UtilityKey m_key;
    testsupport::TempDir m_temp;
    std::wstring m_folder;
};

TEST_F(HotkeyUtility, MissingKeyMeansNoLocation) {
    CNVK02E3 utility;
    EXPECT_EQ(utility.LoadUtility(), 0);
    EXPECT_EQ(utility.GetStatus(), CNVK02E3::kStatusNoLocation);
    EXPECT_EQ(utility.GetLibrary(), nullptr);
    EXPECT_EQ(utility.GetSupportFlag(), 0u);
}

TEST_F(HotkeyUtility, EmptyOrOverlongLocationMeansNoLocation) {
    static const struct {
        const char* what;
        std::wstring folder, file;
        bool setFolder, setFile;
    } cases[] = {
        {"both values empty", L"", L"", true, true},
        {"both values missing", L"", L"", false, false},
        {"521 characters", L"C:\\" + std::wstring(508, L'd'), L"Utility.dll", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same registry key as m_key. Making this object wipes it, so values set in the
        // previous round cannot reach this one.
        glowtest::UtilityKey key;
        // The key exists, with or without its values.
        key.SetString(L"Other", L"x");
        // Skipping the call leaves the value absent, which is a different case from a value that
        // holds an empty string.
        if (c.setFolder) {
            key.SetString(L"InstPath", c.folder);
        }
        if (c.setFile) {
            key.SetString(L"DllName", c.file);
        }
        CNVK02E3 utility;
        EXPECT_EQ(utility.LoadUtility(), 0);
        EXPECT_EQ(utility.GetStatus(), CNVK02E3::kStatusNoLocation);
    }
}

TEST_F(HotkeyUtility, JoinsFolderAndFileWithOneBackslash) {
    static const struct {
        const wchar_t* folder;
        const wchar_t* file;
        const wchar_t* path;
    } cases[] = {
        {L"C:\\Utility", L"Hotkey.dll", L"C:\\Utility\\Hotkey.dll"},
        {L"C:\\Utility\\", L"Hotkey.dll", L"C:\\Utility\\Hotkey.dll"},
        {L"", L"Hotkey.dll", L"Hotkey.dll"},
        {L"C:\\Utility", L"", L"C:\\Utility\\"},
    };
    // Both values are overwritten in each round. The last case shows that an empty file name still
    // gets the separator, whereas an empty folder gets none.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.folder << "\" + \"" << c.file << "\"");
        m_key.SetString(L"InstPath", c.folder);
        m_key.SetString(L"DllName", c.file);
        EXPECT_STREQ(ReadUtilityPath().GetString(), c.path);
    }
    // 520 characters in all is still a location.
    m_key.SetString(L"InstPath", L"C:\\" + std::wstring(505, L'd') + L"\\");
    m_key.SetString(L"DllName", L"Utility.dll");
    // The folder has 3 + 505 + 1 = 509 characters and the file name 11, together 520. The folder's
    // own trailing backslash means that none is added.
    EXPECT_EQ(ReadUtilityPath().GetLength(), 520);
}

TEST_F(HotkeyUtility, LoadsFromTheFolderWithOrWithoutTrailingBackslash) {
    for (const std::wstring& folderValue : {m_folder, m_folder + L"\\"}) {
        SCOPED_TRACE(testing::Message() << "InstPath ends with '" << folderValue.back() << "'");
        const std::wstring library = Install(L"HotkeyUtilitySim.dll", L"Utility.dll", UtilityAnswers(), folderValue);
        CNVK02E3 utility;
        EXPECT_EQ(utility.LoadUtility(), 1);
        EXPECT_EQ(utility.GetSupportFlag(), 1u);
        EXPECT_EQ(utility.GetLibrary(), GetModuleHandleW(library.c_str()));
        utility.ReleaseLibrary();
        EXPECT_FALSE(IsLoaded(library));
    }
}

// 0x310 and 0x311 sit on either side of the limit. kStatusUndetermined also goes with success
// here, so the status alone does not tell a good load from a failed query; the return value does.
TEST_F(HotkeyUtility, VersionBelow0x311IsTooOld) {
    static const struct {
        DWORD version;
        int result;
        LONG status;
    } cases[] = {
        {0x310, 0, CNVK02E3::kStatusTooOld},
        {0, 0, CNVK02E3::kStatusTooOld},
        {0x311, 1, CNVK02E3::kStatusUndetermined},
        {0x400, 1, CNVK02E3::kStatusUndetermined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version 0x" << std::hex << c.version);
        UtilityAnswers answers;
        answers.version = c.version;
        const std::wstring library = Install(answers);
        // Each round uses the same library path, so an old log would spoil the count of calls
        // below. In the first round there is nothing to delete.
        DeleteFileW((library + L".log").c_str());
        {
            // The inner scope ends the object's life before the log is read, so the release by the
            // destructor can be checked and the file is free for the next round.
            CNVK02E3 utility;
            EXPECT_EQ(utility.LoadUtility(), c.result);
            EXPECT_EQ(utility.GetStatus(), c.status);
            EXPECT_EQ(IsLoaded(library), c.result == 1) << "a utility that is too old is released at once";
        }
        EXPECT_FALSE(IsLoaded(library)) << "the destructor releases the library";
        const std::vector<std::string> calls = glowtest::ReadLogLines(library + L".log");
        // Fatal, because calls[0] is read next.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0], "GetVersionInfo 0") << "the value is set to 0 before the call";
        EXPECT_EQ(calls.size(), c.result == 1 ? 2u : 1u) << "the LED query comes only after a good version";
    }
}

// 0x3FFF sets every bit below the tested one and 0x8000 just the next one above, so neither a
// comparison by size nor a test for nonzero would pass. LoadUtility returns 1 in all four cases:
// it reports that the queries were answered, and GetSupportFlag what the answer was.
TEST_F(HotkeyUtility, LedBit0x4000MeansBrightnessSupport) {
    static const struct {
        DWORD ledInfo;
        DWORD flag;
        LONG status;
        bool staysLoaded;
    } cases[] = {
        {0x4000, 1, CNVK02E3::kStatusUndetermined, true},
        {0xFFFFFFFF, 1, CNVK02E3::kStatusUndetermined, true},
        {0x3FFF, 0, CNVK02E3::kStatusNoBrightness, false},
        {0x8000, 0, CNVK02E3::kStatusNoBrightness, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "LED information 0x" << std::hex << c.ledInfo);
        UtilityAnswers answers;
        answers.ledInfo = c.ledInfo;
        const std::wstring library = Install(answers);
        DeleteFileW((library + L".log").c_str());
        CNVK02E3 utility;
        EXPECT_EQ(utility.LoadUtility(), 1) << "both answers arrived";
        EXPECT_EQ(utility.GetSupportFlag(), c.flag);
        EXPECT_EQ(utility.GetStatus(), c.status);
        EXPECT_EQ(IsLoaded(library), c.staysLoaded);
        EXPECT_EQ(glowtest::ReadLogLines(library + L".log"),
                  (std::vector<std::string>{"GetVersionInfo 0", "GetLEDInfo 0"}));
        // In the last two cases the library is already gone, so this also runs with nothing
        // loaded.
        utility.ReleaseLibrary();
    }
}

// A query result of 0 means success, so 1 stands for a refusal. A missing export and a refused
// query end alike, with the library released and the status undetermined, unlike the too-old and
// no-brightness answers, which have a status of their own.
TEST_F(HotkeyUtility, FailedOrMissingQueriesReleaseTheLibraryAndSayNothing) {
    static const struct {
        const wchar_t* standIn;
        int versionResult, ledResult;
    } cases[] = {
        {L"HotkeyUtilitySimNoVersion.dll", 0, 0},
        {L"HotkeyUtilitySimNoLed.dll", 0, 0},
        {L"HotkeyUtilitySim.dll", 1, 0},
        {L"HotkeyUtilitySim.dll", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.standIn << ", results " << c.versionResult << ", " << c.ledResult);
        UtilityAnswers answers;
        answers.versionResult = c.versionResult;
        answers.ledResult = c.ledResult;
        const std::wstring library = Install(answers, c.standIn);
        CNVK02E3 utility;
        EXPECT_EQ(utility.LoadUtility(), 0);
        EXPECT_EQ(utility.GetStatus(), CNVK02E3::kStatusUndetermined);
        EXPECT_EQ(utility.GetLibrary(), nullptr);
        EXPECT_FALSE(IsLoaded(library));
    }
}

// An absent file leaves the status undetermined; kStatusLoadFailed is for a file that exists but
// cannot be loaded, as in the next test.
TEST_F(HotkeyUtility, MissingFileLoadsNothing) {
    m_key.SetString(L"InstPath", m_folder);
    m_key.SetString(L"DllName", L"Absent.dll");
    CNVK02E3 utility;
    EXPECT_EQ(utility.LoadUtility(), 0);
    EXPECT_EQ(utility.GetStatus(), CNVK02E3::kStatusUndetermined);
}

TEST_F(HotkeyUtility, FileThatIsNoLibraryFailsToLoad) {
    m_key.SetString(L"InstPath", m_folder);
    m_key.SetString(L"DllName", L"Broken.dll");
    // The file is plain text under a library's name, so it is found and then refused by the
    // loader.
    testsupport::WriteUtf16File(m_folder + L"\\Broken.dll", L"not a library");
    CNVK02E3 utility;
    EXPECT_EQ(utility.LoadUtility(), 0);
    EXPECT_EQ(utility.GetStatus(), CNVK02E3::kStatusLoadFailed);
}

// The current directory is set so that a load relative to it would succeed. The expected failure
// therefore shows that the current directory was not used, not that the file was missing.
TEST_F(HotkeyUtility, LocationWithoutFullFolderIsNeverTheCurrentDirectory) {
    // The library lies in the current directory, under a bare name and in a relative folder.
    const std::wstring library = Install(UtilityAnswers());
    wchar_t previous[MAX_PATH];
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, previous), 0u);
    ASSERT_TRUE(SetCurrentDirectoryW(m_temp.Path().c_str()));
    for (const wchar_t* folderValue : {L"", L"Hotkey Utility", L".\\Hotkey Utility"}) {
        SCOPED_TRACE(testing::Message() << "InstPath \"" << folderValue << "\"");
        // Replaces just the folder; DllName is still "Utility.dll" from Install.
        m_key.SetString(L"InstPath", folderValue);
        // An empty folder leaves the bare file name as the path, so a copy must lie directly in
        // the current directory for this round.
        if (!*folderValue) {
            testsupport::CopyFileOrFail(library, m_temp.File(L"Utility.dll"));
        }
        CNVK02E3 utility;
        EXPECT_EQ(utility.LoadUtility(), 0);
        EXPECT_EQ(utility.GetStatus(), CNVK02E3::kStatusLoadFailed);
        EXPECT_EQ(utility.GetLibrary(), nullptr);
    }
    // The current directory belongs to the whole process, and Windows does not remove a folder
    // that is in use as one, so it must be put back before m_temp is destroyed.
    SetCurrentDirectoryW(previous);
}

// The second call returns 0 although a library is loaded, so that 0 does not mean that the utility
// is unusable. The first handle and the support answer stay as they were.
TEST_F(HotkeyUtility, LoadingTwiceKeepsTheFirstLibrary) {
    const std::wstring library = Install(UtilityAnswers());
    CNVK02E3 utility;
    ASSERT_EQ(utility.LoadUtility(), 1);
    const HMODULE first = utility.GetLibrary();
    EXPECT_EQ(utility.LoadUtility(), 0) << "already loaded";
    EXPECT_EQ(utility.GetLibrary(), first);
    EXPECT_EQ(utility.IsSupported(), 1u);
}

// IsSupported is called without LoadUtility before it, and the library is loaded afterwards.
TEST_F(HotkeyUtility, IsSupportedLoadsWhenNeeded) {
    Install(UtilityAnswers());
    CNVK02E3 supported;
    EXPECT_EQ(supported.IsSupported(), 1u);
    EXPECT_NE(supported.GetLibrary(), nullptr);

    UtilityAnswers old;
    old.version = 0x200;
    Install(L"HotkeyUtilitySimNoLed.dll", L"Old.dll", old, m_folder);
    CNVK02E3 tooOld;
    EXPECT_EQ(tooOld.IsSupported(), 0u);
}

}  // namespace
