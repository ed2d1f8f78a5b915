// The flat Start Menu catalogue, against Start Menus built in the prefix's real Start Menu folders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StartMenu.h"
#include "StartMenuFixture.h"
#include "StartMenuLayouts.h"
#include "TestSupport.h"

namespace {

using testsupport::StartMenuFixture;

// The catalogue of the tests in this file, as the settings program owns one.
CStartMenuCatalogue& Catalogue() {
    static CStartMenuCatalogue catalogue;
    return catalogue;
}

// Forgets what an earlier scan in this process left.
void EmptyCatalogue() { Catalogue().ClearCatalogue(); }
int ScanStartMenuEntries() { return Catalogue().ScanStartMenuEntries(); }
int ScanEntryFolder(const wchar_t* folder, const wchar_t* pattern) { return Catalogue().ScanEntryFolder(folder, pattern); }
int AddCatalogueEntry(const wchar_t* path) { return Catalogue().AddCatalogueEntry(path); }
int BeginStartMenuScan() { return Catalogue().BeginStartMenuScan(); }

std::vector<std::wstring> CataloguePaths() {
    std::vector<std::wstring> paths;
    for (unsigned i = 0; i < Catalogue().GetCount(); ++i) {
        paths.push_back(Catalogue().GetEntry(i).Path.Get());
    }
    return paths;
}

// What the catalogue must hold for `folder`, worked out from the folder listing itself: the folder's own
// files in listing order, without system files and hidden read-only ones, then each subfolder's in turn.
void ExpectedEntries(const std::wstring& folder, std::vector<std::wstring>& out) {
    WIN32_FIND_DATAW found;
    std::vector<std::wstring> subfolders;
    HANDLE listing = FindFirstFileW((folder + L"\\*.*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring name = found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        if (name == L"." || name == L"..") {
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            subfolders.push_back(folder + L"\\" + name);
            continue;
        }
        const bool hiddenReadOnly =
            (attributes & FILE_ATTRIBUTE_HIDDEN) && (attributes & FILE_ATTRIBUTE_READONLY);
        if (!(attributes & FILE_ATTRIBUTE_SYSTEM) && !hiddenReadOnly) {
            out.push_back(folder + L"\\" + name);
        }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    for (const std::wstring& subfolder : subfolders) {
        ExpectedEntries(subfolder, out);
    }
}

bool Contains(const std::vector<std::wstring>& paths, const std::wstring& path) {
    for (const std::wstring& each : paths) {
        if (each == path) {
            return true;
        }
    }
    return false;
}

TEST(StartMenuCatalogue, ListsTheCommonStartMenuFirstWithTheAttributeFilters) {
    StartMenuFixture menus;
    const std::wstring& common = menus.Common();
    const std::wstring& user = menus.User();
    menus.MakeFolder(common, L"Programs\\Office");
    menus.MakeFolder(common, L"Programs\\Hidden Tools");
    SetFileAttributesW((common + L"\\Programs\\Hidden Tools").c_str(), FILE_ATTRIBUTE_HIDDEN);
    menus.MakeFolder(common, L"Programs\\System Tools");
    SetFileAttributesW((common + L"\\Programs\\System Tools").c_str(), FILE_ATTRIBUTE_SYSTEM);
    const std::wstring plain = menus.MakeFile(common, L"Programs\\Office\\Writer.lnk");
    const std::wstring hidden = menus.MakeFile(common, L"Programs\\Office\\Hidden.lnk", FILE_ATTRIBUTE_HIDDEN);
    const std::wstring readOnly = menus.MakeFile(common, L"Programs\\Office\\Locked.lnk", FILE_ATTRIBUTE_READONLY);
    const std::wstring hiddenReadOnly = menus.MakeFile(common, L"Programs\\Office\\Ghost.lnk",
                                                       FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    const std::wstring system = menus.MakeFile(common, L"Programs\\Office\\desktop.ini", FILE_ATTRIBUTE_SYSTEM);
    const std::wstring inHiddenFolder = menus.MakeFile(common, L"Programs\\Hidden Tools\\Probe.lnk");
    const std::wstring inSystemFolder = menus.MakeFile(common, L"Programs\\System Tools\\Scan.lnk");
    const std::wstring commonTop = menus.MakeFile(common, L"Top.lnk");
    menus.MakeFolder(user, L"Programs\\Games");
    const std::wstring userGame = menus.MakeFile(user, L"Programs\\Games\\Chess.lnk");
    const std::wstring userTop = menus.MakeFile(user, L"Notes.txt");

    EmptyCatalogue();
    EXPECT_EQ(ScanStartMenuEntries(), 1);
    const std::vector<std::wstring> paths = CataloguePaths();

    std::vector<std::wstring> expected;
    ExpectedEntries(common, expected);
    ExpectedEntries(user, expected);
    EXPECT_EQ(paths, expected);

    // The filters, one by one.
    EXPECT_TRUE(Contains(paths, plain));
    EXPECT_TRUE(Contains(paths, hidden)) << "a hidden file that is not read-only is listed";
    EXPECT_TRUE(Contains(paths, readOnly));
    EXPECT_FALSE(Contains(paths, hiddenReadOnly));
    EXPECT_FALSE(Contains(paths, system));
    EXPECT_TRUE(Contains(paths, inHiddenFolder)) << "hidden folders are entered";
    EXPECT_TRUE(Contains(paths, inSystemFolder)) << "system folders are entered";
    EXPECT_FALSE(Contains(paths, common + L"\\Programs")) << "folders are never entries";
    ASSERT_EQ(paths.size(), 8u);
    // The common Start Menu's entries come first, a folder's own files before its subfolders' files.
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(paths[i].compare(0, common.size(), common), 0) << i;
    }
    EXPECT_EQ(paths[0], commonTop);
    EXPECT_EQ(paths[6], userTop);
    EXPECT_EQ(paths[7], userGame);
    for (unsigned i = 0; i < Catalogue().GetCount(); ++i) {
        EXPECT_EQ(Catalogue().GetEntry(i).DisplayName.Get(), nullptr) << "display names come with the views";
    }
}

TEST(StartMenuCatalogue, StopsAt2022EntriesWithTheCommonOnesFirst) {
    StartMenuFixture menus;
    menus.MakeFolder(menus.Common(), L"Programs\\Many");
    menus.MakeFiles(menus.Common() + L"\\Programs\\Many", L"Common", 2000);
    menus.MakeFolder(menus.User(), L"Programs");
    menus.MakeFiles(menus.User() + L"\\Programs", L"User", 100);

    EmptyCatalogue();
    ScanStartMenuEntries();
    ASSERT_EQ(Catalogue().GetCount(), 2022u);
    const std::wstring commonMany = menus.Common() + L"\\Programs\\Many\\Common";
    const std::wstring userPrograms = menus.User() + L"\\Programs\\User";
    for (unsigned i = 0; i < 2022; ++i) {
        const std::wstring path = Catalogue().GetEntry(i).Path.Get();
        const std::wstring& prefix = i < 2000 ? commonMany : userPrograms;
        ASSERT_EQ(path.compare(0, prefix.size(), prefix), 0) << i << ": " << testing::PrintToString(path);
    }
    // The two spare slots stay empty.
    EXPECT_EQ(Catalogue().GetEntry(2022).Path.Get(), nullptr);
    EXPECT_EQ(Catalogue().GetEntry(2023).Path.Get(), nullptr);
}

// ScanEntryFolder on its own, on a temporary folder: the limit is tested after the attribute filter.
class ScanEntryFolderLimit : public testing::Test {
protected:
    void SetUp() override {
        EmptyCatalogue();
        files_.MakeFiles(folder_.Path(), L"File", 2022);
    }
    testsupport::TempDir folder_;
    // Files in the temporary folder; the real Start Menus are not touched by these tests.
    struct Maker {
        void MakeFiles(const std::wstring& root, const std::wstring& prefix, int count) const {
            for (int i = 0; i < count; ++i) {
                MakeFile(root, prefix + std::to_wstring(i), FILE_ATTRIBUTE_NORMAL);
            }
        }
        void MakeFile(const std::wstring& root, const std::wstring& name, DWORD attributes) const {
            const std::wstring full = root + L"\\" + name;
            HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
            ASSERT_NE(file, INVALID_HANDLE_VALUE);
            CloseHandle(file);
            SetFileAttributesW(full.c_str(), attributes);
        }
    } files_;
};

TEST_F(ScanEntryFolderLimit, ExactlyTheLimitScansCompletely) {
    // A hidden read-only file is filtered out before the limit is looked at.
    files_.MakeFile(folder_.Path(), L"Ghost", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(ScanEntryFolder(folder_.Path().c_str(), L"*.*"), 1);
    EXPECT_EQ(Catalogue().GetCount(), 2022u);
}

TEST_F(ScanEntryFolderLimit, OneMoreQualifyingEntryStopsTheScan) {
    files_.MakeFile(folder_.Path(), L"Visible but hidden", FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(ScanEntryFolder(folder_.Path().c_str(), L"*.*"), 0);
    EXPECT_EQ(Catalogue().GetCount(), 2022u);
}

TEST(StartMenuCatalogue, AScanBegunAheadIsWaitedForAndNotRepeated) {
    StartMenuFixture menus;
    menus.MakeFolder(menus.Common(), L"Programs");
    menus.MakeFiles(menus.Common() + L"\\Programs", L"Early", 300);
    std::vector<std::wstring> expected;
    ExpectedEntries(menus.Common(), expected);
    ExpectedEntries(menus.User(), expected);

    EmptyCatalogue();
    EXPECT_EQ(BeginStartMenuScan(), 1);
    // A second begin while one is pending starts nothing more.
    EXPECT_EQ(BeginStartMenuScan(), 1);
    EXPECT_EQ(ScanStartMenuEntries(), 1);
    // Every entry once: the wait took the scan begun ahead and started no other.
    EXPECT_EQ(CataloguePaths(), expected);
    ASSERT_EQ(Catalogue().GetCount(), 300u);

    // With nothing pending, the next call scans again by itself.
    EmptyCatalogue();
    ScanStartMenuEntries();
    EXPECT_EQ(CataloguePaths(), expected);
}

TEST(StartMenuCatalogue, EmptyStartMenusGiveAnEmptyCatalogue) {
    StartMenuFixture menus;
    menus.MakeFolder(menus.Common(), L"Programs\\Empty");
    for (int i = 0; i < 3; ++i) {
        AddCatalogueEntry(L"C:\\left\\from before.lnk");  // the scan appends, so start empty
    }
    EmptyCatalogue();
    ScanStartMenuEntries();
    EXPECT_EQ(Catalogue().GetCount(), 0u);
}

TEST(StartMenuCatalogue, AFolderThatCannotBeListedCountsAsScanned) {
    EmptyCatalogue();
    EXPECT_EQ(ScanEntryFolder(L"C:\\no such folder\\anywhere", L"*.*"), 1);
    EXPECT_EQ(Catalogue().GetCount(), 0u);
}

TEST(StartMenuCatalogue, AddCatalogueEntryCopiesThePathAndRefusesPastTheLimit) {
    EmptyCatalogue();
    wchar_t path[] = L"C:\\Start\\Tool.lnk";
    EXPECT_EQ(AddCatalogueEntry(path), 1);
    path[3] = L'X';
    ASSERT_EQ(Catalogue().GetCount(), 1u);
    EXPECT_STREQ(Catalogue().GetEntry(0).Path.Get(), L"C:\\Start\\Tool.lnk");
    while (Catalogue().GetCount() < kCatalogueLimit) {
        ASSERT_EQ(AddCatalogueEntry(L"C:\\Start\\More.lnk"), 1);
    }
    EXPECT_EQ(AddCatalogueEntry(L"C:\\one too many"), 0);
    EXPECT_EQ(Catalogue().GetCount(), kCatalogueLimit);
    EXPECT_EQ(Catalogue().GetEntry(kCatalogueLimit).Path.Get(), nullptr);
    EmptyCatalogue();
}

}  // namespace

TEST(StartMenuCatalogue, AFolderLinkedToItsOwnStartMenuIsNotEnteredAndTheDepthIsBounded) {
    StartMenuFixture menus;
    settingstest::LoopAndDepth layout(menus);
    ASSERT_TRUE(layout.link->Made());

    EmptyCatalogue();
    ScanStartMenuEntries();  // without the bound and the link test this never ends
    const std::vector<std::wstring> paths = CataloguePaths();
    size_t plainSeen = 0;
    for (const std::wstring& path : paths) {
        plainSeen += path == layout.plain ? 1 : 0;
        EXPECT_EQ(path.find(L"\\Loop\\"), std::wstring::npos) << "listed through the link: "
                                                                 << testing::PrintToString(path);
    }
    EXPECT_EQ(plainSeen, 1u);
    for (size_t k = 1; k <= layout.levels.size(); ++k) {
        const bool listed = static_cast<int>(k) < kStartMenuDepthLimit;
        EXPECT_EQ(Contains(paths, layout.levels[k - 1]), listed) << "level " << k;
    }
}
