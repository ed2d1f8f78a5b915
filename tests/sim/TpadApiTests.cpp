// The stand-in "TpadApi.dll": its exports, the record of its loads and unloads, and putting it where the
// agent looks for it. Shares the "agent" lock: the record and the Program Files folders are global.
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "TpadApiMonitor.h"

using testsupport::TpadApiInstall;
using testsupport::TpadApiMonitor;
using testsupport::TpadFolder;
using tpadsim::TpadApiRecord;
using tpadsim::TpadEvent;
using tpadsim::TpadVariant;

namespace {

std::wstring FullPath(const std::wstring& path) {
    wchar_t full[MAX_PATH];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
    EXPECT_TRUE(length > 0 && length < MAX_PATH);
    return full;
}

// The path of the running test program, which the record should name as the loader when the
// library is loaded in this process.
std::wstring OwnProgram() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::wstring(path, length);
}

// Ignores case, as Windows file names do. Two spellings of one file, such as a relative and a full
// path, still count as different.
bool SamePath(const std::wstring& a, const std::wstring& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

const char* VariantName(TpadVariant variant) { return variant == TpadVariant::Complete ? "complete" : "incomplete"; }

// Follows one library through its whole reference count: 1 after the first load, 2 after the
// second, then 1 and 0. Only the first and last steps may change the record, so changes goes from
// 0 to 1 and ends at 2. The monitor is made anew in each round, which is why the second variant
// starts from zero too.
TEST(TpadApiLibrary, RecordsItsLoadAndUnloadInThisProcess) {
    for (TpadVariant variant : {TpadVariant::Complete, TpadVariant::Incomplete}) {
        SCOPED_TRACE(VariantName(variant));
        TpadApiMonitor monitor;
        EXPECT_EQ(monitor.Read().changes, 0u) << "a new monitor starts from zero";
        const std::wstring library = FullPath(TpadApiInstall::BuiltLibrary(variant));

        HMODULE module = LoadLibraryW(library.c_str());
        ASSERT_NE(module, nullptr) << "error " << GetLastError();
        TpadApiRecord record = monitor.Read();
        EXPECT_EQ(record.loads, 1) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.unloads, 0);
        EXPECT_EQ(record.changes, 1u);
        EXPECT_EQ(record.lastEvent, TpadEvent::Load);
        EXPECT_EQ(record.lastVariant, variant);
        EXPECT_EQ(record.lastProcessId, GetCurrentProcessId());
        EXPECT_TRUE(SamePath(record.lastLoaderPath, OwnProgram())) << TpadApiMonitor::Describe(record);
        EXPECT_TRUE(SamePath(record.lastLibraryPath, library)) << TpadApiMonitor::Describe(record);

        // A second load of the same library in the same process only counts a reference.
        HMODULE again = LoadLibraryW(library.c_str());
        EXPECT_EQ(again, module);
        // Balances the second LoadLibraryW. Without it the FreeLibrary below would leave a
        // reference, and no unload would be recorded.
        FreeLibrary(again);
        EXPECT_EQ(monitor.Read().changes, 1u);

        FreeLibrary(module);
        record = monitor.Read();
        EXPECT_EQ(record.loads, 1);
        EXPECT_EQ(record.unloads, 1) << TpadApiMonitor::Describe(record);
        EXPECT_EQ(record.unloadsAtExit, 0) << "FreeLibrary is not the end of a process";
        EXPECT_EQ(record.changes, 2u);
        EXPECT_EQ(record.lastEvent, TpadEvent::Unload);
        EXPECT_EQ(record.lastVariant, variant);
        EXPECT_EQ(record.lastProcessId, GetCurrentProcessId());
    }
}

TEST(TpadApiLibrary, TheIncompleteVariantLacksGetRTPButtonData) {
    // Both variants must have the two output mode exports, so a caller that looks only for those
    // cannot tell them apart. GetRTPButtonData is the difference.
    static const struct {
        TpadVariant variant;
        bool hasButtonData;
    } cases[] = {{TpadVariant::Complete, true}, {TpadVariant::Incomplete, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(VariantName(c.variant));
        HMODULE module = LoadLibraryW(TpadApiInstall::BuiltLibrary(c.variant).c_str());
        ASSERT_NE(module, nullptr);
        EXPECT_NE(GetProcAddress(module, "SetRTPOutputMode"), nullptr);
        EXPECT_NE(GetProcAddress(module, "GetRTPOutputMode"), nullptr);
        EXPECT_EQ(GetProcAddress(module, "GetRTPButtonData") != nullptr, c.hasButtonData);
        FreeLibrary(module);
    }
}

// GetProcAddress returns an untyped function pointer, and the caller names the real signature. A
// missing export gives null, so check before calling. The pointer is good only while the module
// stays loaded.
template <typename Function>
Function Export(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

TEST(TpadApiLibrary, KeepsTheOutputModeAndReportsTheButtonData) {
    TpadApiMonitor monitor;
    const std::wstring library = TpadApiInstall::BuiltLibrary(TpadVariant::Complete);
    // The first round ends with the mode set to kTpadOutputButtons. The second finds the pointer
    // mode again only if the mode goes away with the unload, so FreeLibrary has to drop the last
    // reference each time.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first load" : "loaded again");
        HMODULE module = LoadLibraryW(library.c_str());
        ASSERT_NE(module, nullptr);
        const auto setMode = Export<tpadsim::SetRTPOutputModeFunction>(module, "SetRTPOutputMode");
        const auto getMode = Export<tpadsim::GetRTPOutputModeFunction>(module, "GetRTPOutputMode");
        const auto getButtons = Export<tpadsim::GetRTPButtonDataFunction>(module, "GetRTPButtonData");
        ASSERT_TRUE(setMode && getMode && getButtons);

        // A value that is none of the expected modes, so a call that reports success without
        // writing is noticed.
        uint32_t mode = 99;
        EXPECT_EQ(getMode(&mode), 1);
        EXPECT_EQ(mode, tpadsim::kTpadOutputPointer) << "each load starts in the pointer mode";
        // The list ends on a mode other than the starting one. After the refused call below, an
        // unchanged mode can thus be told from one reset to the pointer mode.
        for (uint32_t wanted : {tpadsim::kTpadOutputButtons, tpadsim::kTpadOutputBoth, tpadsim::kTpadOutputPointer,
                                tpadsim::kTpadOutputButtons}) {
            EXPECT_EQ(setMode(wanted), 1);
            EXPECT_EQ(getMode(&mode), 1);
            EXPECT_EQ(mode, wanted);
        }
        // Clears what an earlier call may have left, so that the error read below comes from
        // setMode.
        SetLastError(0);
        EXPECT_EQ(setMode(3), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(getMode(&mode), 1);
        EXPECT_EQ(mode, tpadsim::kTpadOutputButtons) << "a refused mode changes nothing";
        EXPECT_EQ(getMode(nullptr), 0);

        uint32_t buttons = 99;
        // From no bit to the low five bits together. 0x15 is 10101 in binary, so bits 0, 2 and 4
        // are set and their neighbours are clear, which would show a shifted or merged value.
        for (uint32_t bits : {0x00u, 0x01u, 0x15u, 0x1Fu}) {
            monitor.SetButtonData(bits);
            EXPECT_EQ(getButtons(&buttons), 1);
            EXPECT_EQ(buttons, bits);
        }
        // A null pointer is refused with 0, as getMode refuses it above.
        EXPECT_EQ(getButtons(nullptr), 0);
        FreeLibrary(module);
    }
}

TEST(TpadApiLibrary, AProcessEndingWithItLoadedCountsAsAnUnloadAtExit) {
    TpadApiMonitor monitor;
    const std::wstring library = FullPath(TpadApiInstall::BuiltLibrary(TpadVariant::Complete));
    const std::wstring loader = FullPath(testsupport::TestDoublePath(L"load_and_exit.exe"));
    // The helper gets the library's path as its argument and ends without freeing it. It has to be
    // another process, since this one must live on to read the record.
    const testsupport::ProgramRun run = testsupport::RunProgram(loader, library);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0u) << "the library did not load";

    TpadApiRecord record;
    // The record is written by the other process, so the test waits up to ten seconds for it
    // instead of reading once.
    EXPECT_TRUE(monitor.WaitForUnloads(1, 10000, &record)) << TpadApiMonitor::Describe(record);
    EXPECT_EQ(record.loads, 1);
    // An unload at exit counts in both fields: unloads is the total and unloadsAtExit the part of
    // it that came with the end of a process.
    EXPECT_EQ(record.unloads, 1);
    EXPECT_EQ(record.unloadsAtExit, 1);
    EXPECT_EQ(record.lastEvent, TpadEvent::Unload);
    EXPECT_NE(record.lastProcessId, GetCurrentProcessId());
    EXPECT_TRUE(SamePath(record.lastLoaderPath, loader)) << TpadApiMonitor::Describe(record);
    EXPECT_TRUE(SamePath(record.lastLibraryPath, library)) << TpadApiMonitor::Describe(record);
}

TEST(TpadApiInstallation, PutsTheLibraryWhereTheAgentLooksAndTakesItAway) {
    wchar_t programFiles[MAX_PATH];
    const DWORD length = ExpandEnvironmentStringsW(L"%ProgramFiles%", programFiles, MAX_PATH);
    // The length returned here includes the terminating null, so MAX_PATH itself still fits.
    // GetFullPathNameW in FullPath leaves the null out when it succeeds, hence the stricter
    // comparison there.
    ASSERT_TRUE(length > 0 && length <= MAX_PATH);
    const std::wstring nvc = std::wstring(programFiles) + L"\\NVC";
    ASSERT_TRUE(TpadApiInstall::RemoveAll()) << "a library from elsewhere is loaded";
    // Looked up after RemoveAll and before the first installation, so it shows the state each case
    // has to return to. If the folder was there already, its presence afterwards proves nothing
    // and the check below is skipped.
    const bool nvcWasThere = GetFileAttributesW(nvc.c_str()) != INVALID_FILE_ATTRIBUTES;

    static const struct {
        TpadVariant variant;
        TpadFolder folder;
        const wchar_t* path;
    } cases[] = {
        {TpadVariant::Complete, TpadFolder::USBTab, L"\\NVC\\RTP\\USBTab\\TpadApi.dll"},
        {TpadVariant::Incomplete, TpadFolder::USBTab, L"\\NVC\\RTP\\USBTab\\TpadApi.dll"},
        {TpadVariant::Complete, TpadFolder::USBRTP, L"\\NVC\\RTP\\USBRTP\\TpadApi.dll"},
        {TpadVariant::Incomplete, TpadFolder::USBRTP, L"\\NVC\\RTP\\USBRTP\\TpadApi.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << VariantName(c.variant) << " in "
                                        << (c.folder == TpadFolder::USBTab ? "USBTab" : "USBRTP"));
        const std::wstring expected = std::wstring(programFiles) + c.path;
        EXPECT_TRUE(SamePath(TpadApiInstall::LibraryPath(c.folder), expected));
        {
            // The inner block sets the lifetime: the destructor at its end takes the library away,
            // and the checks after it rely on that. Installing needs the right to write under
            // Program Files.
            TpadApiInstall install(c.variant, c.folder);
            EXPECT_TRUE(SamePath(install.Path(), expected));
            ASSERT_TRUE(testsupport::FileExists(expected));
            // Both variants are installed under the same name, so only the content tells which one
            // was copied.
            EXPECT_EQ(testsupport::ReadFileBytes(expected),
                      testsupport::ReadFileBytes(TpadApiInstall::BuiltLibrary(c.variant)));
            const TpadFolder other = c.folder == TpadFolder::USBTab ? TpadFolder::USBRTP : TpadFolder::USBTab;
            EXPECT_FALSE(testsupport::FileExists(TpadApiInstall::LibraryPath(other)));
        }
        EXPECT_FALSE(testsupport::FileExists(expected));
        if (!nvcWasThere) {
            EXPECT_EQ(GetFileAttributesW(nvc.c_str()), INVALID_FILE_ATTRIBUTES) << "the folders it made stay";
        }
    }
}

TEST(TpadApiInstallation, BothFoldersAtOnceAreTwoLibraries) {
    // Declared first and so destroyed last: the monitor covers the whole time in which the two
    // libraries are in place.
    TpadApiMonitor monitor;
    TpadApiInstall tab(TpadVariant::Complete, TpadFolder::USBTab);
    TpadApiInstall rtp(TpadVariant::Incomplete, TpadFolder::USBRTP);
    static const struct {
        TpadFolder folder;
        TpadVariant variant;
    } cases[] = {{TpadFolder::USBTab, TpadVariant::Complete}, {TpadFolder::USBRTP, TpadVariant::Incomplete}};
    for (const auto& c : cases) {
        const std::wstring path = TpadApiInstall::LibraryPath(c.folder);
        // The full path picks the folder. The bare file name is the same in both and could not say
        // which library is meant.
        HMODULE module = LoadLibraryW(path.c_str());
        ASSERT_NE(module, nullptr);
        const TpadApiRecord record = monitor.Read();
        EXPECT_EQ(record.lastVariant, c.variant);
        EXPECT_TRUE(SamePath(record.lastLibraryPath, path)) << TpadApiMonitor::Describe(record);
        FreeLibrary(module);
    }
    // One load and one unload for each folder, added up over the loop because the monitor is not
    // renewed in it.
    EXPECT_EQ(monitor.Read().loads, 2);
    EXPECT_EQ(monitor.Read().unloads, 2);
}

TEST(TpadApiInstallation, RemoveAllTakesAwayALeftOverLibrary) {
    {
        TpadApiInstall leftOver(TpadVariant::Complete, TpadFolder::USBRTP);
        // Removes the file while leftOver still exists, so the destructor at the end of the block
        // runs with its library already gone.
        ASSERT_TRUE(TpadApiInstall::RemoveAll());
        EXPECT_FALSE(testsupport::FileExists(TpadApiInstall::LibraryPath(TpadFolder::USBRTP)));
    }
    EXPECT_TRUE(TpadApiInstall::RemoveAll()) << "nothing there is no failure";
}

}  // namespace
