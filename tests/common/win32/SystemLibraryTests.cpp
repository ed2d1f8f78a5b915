// Libraries named without a folder come from the system folder (common/win32/SystemLibrary.h): the loader
// of the delayed imports, and the process-wide search that every program restricts as it starts.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "SystemLibrary.h"
#include "TestSupport.h"

namespace {

std::wstring ModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

std::wstring SystemFolder() {
    wchar_t folder[MAX_PATH] = L"";
    GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

bool IsIn(const std::wstring& path, const std::wstring& folder) {
    return path.size() > folder.size() && path[folder.size()] == L'\\' &&
           CompareStringOrdinal(path.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

TEST(SystemLibrary, ADelayedImportIsLoadedFromTheSystemFolder) {
    const HMODULE winmm = LoadSystemLibrary("winmm.dll");
    ASSERT_NE(winmm, nullptr);
    EXPECT_TRUE(IsIn(ModulePath(winmm), SystemFolder())) << testing::PrintToString(ModulePath(winmm));
    FreeLibrary(winmm);
    for (const char* refused : {"", "..\\winmm.dll", "C:\\windows\\system32\\winmm.dll", "sub/winmm.dll",
                                "C:winmm.dll", "no-such-library.dll"}) {
        SCOPED_TRACE(refused);
        EXPECT_EQ(LoadSystemLibrary(refused), nullptr);
    }
    EXPECT_EQ(LoadSystemLibrary(nullptr), nullptr);
}

// A library placed in the current directory under a name the program asks for without a folder: found
// by the default search, not once the search is restricted.
TEST(SystemLibrary, OnceRestrictedTheCurrentDirectoryIsNotSearched) {
    testsupport::TempDir folder;
    testsupport::CopyFileOrFail(testsupport::TestDoublePath(L"planted\\winmm.dll"), folder.File(L"cwdplanted.dll"));
    wchar_t before[MAX_PATH] = L"";
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(folder.Path().c_str()));
    const HMODULE planted = LoadLibraryW(L"cwdplanted.dll");
    EXPECT_NE(planted, nullptr) << "the default search takes the current directory";
    if (planted) FreeLibrary(planted);

    EXPECT_TRUE(RestrictLibrarySearchToSystemFolder());
    const HMODULE restricted = LoadLibraryW(L"cwdplanted.dll");
    EXPECT_EQ(restricted, nullptr);
    if (restricted) FreeLibrary(restricted);
    const HMODULE system = LoadLibraryW(L"winmm.dll");
    EXPECT_NE(system, nullptr) << "the system's own libraries are still found";
    if (system) FreeLibrary(system);
    SetCurrentDirectoryW(before);
}

}  // namespace
