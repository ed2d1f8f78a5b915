// The catalogue's background loading: stopped within any phase, never waited for by the assignment
// dialog, the visible icons first; and the names worked out without the shell.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "AssignmentDialogFixture.h"
#include "CcHandles.h"
#include "StartMenu.h"
#include "StartMenuFixture.h"
#include "StartMenuNames.h"
#include "TestSupport.h"
#include "resource.h"

namespace {

using testsupport::StartMenuFixture;

constexpr int kFiles = 60;
constexpr unsigned kHeldStep = 10;

// What a phase has done so far, as the catalogue shows it.
unsigned NamedEntries(const CStartMenuCatalogue& catalogue) {
    unsigned named = 0;
    for (unsigned i = 0; i < catalogue.GetCount(); ++i) {
        named += catalogue.GetEntry(i).DisplayName ? 1 : 0;
    }
    return named;
}

struct PhaseCase {
    const char* name;
    CataloguePhase phase;
    unsigned (*progress)(const CStartMenuCatalogue&);
};

const PhaseCase kPhases[] = {
    {"listing", CataloguePhase::Listing, [](const CStartMenuCatalogue& c) { return c.GetScanned(); }},
    {"names", CataloguePhase::Names, NamedEntries},
    {"icons", CataloguePhase::Icons, [](const CStartMenuCatalogue& c) { return c.GetIconsLoaded(); }},
    {"tree", CataloguePhase::Tree,
     [](const CStartMenuCatalogue& c) { return static_cast<unsigned>(c.GetTreeIconCount()); }},
};

// A Start Menu of kFiles files in a folder of the common Start Menu and a few in the user's.
class CatalogueLoading : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring many = menus_.MakeFolder(menus_.Common(), L"Programs\\Many");
        menus_.MakeFiles(many, L"Tool", kFiles);
        const std::wstring mine = menus_.MakeFolder(menus_.User(), L"Programs\\Mine");
        menus_.MakeFiles(mine, L"Mine", 5);
    }
    StartMenuFixture menus_;
};

TEST_F(CatalogueLoading, AStopWithinEachPhaseEndsTheScanAtOnceAndKeepsWhatItDid) {
    for (const PhaseCase& c : kPhases) {
        SCOPED_TRACE(c.name);
        CStartMenuCatalogue catalogue;
        CcScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(catalogue.HoldStepAt(c.phase, kHeldStep, gate.Get()));
        ASSERT_EQ(catalogue.BeginStartMenuScan(), 1);
        ASSERT_EQ(WaitForSingleObject(catalogue.GetStepHeld(), 60000), WAIT_OBJECT_0);
        const unsigned before = c.progress(catalogue);
        if (c.phase != CataloguePhase::Tree) {
            // The phase is within its steps: the step held is the next one. (The tree's count also
            // holds the entries' icons loaded before it.)
            EXPECT_EQ(before, kHeldStep);
        }

        // The gate stays shut: only the stop can end the wait, and nothing more is done after it.
        catalogue.StopScan();
        EXPECT_EQ(c.progress(catalogue), before);
        EXPECT_EQ(WaitForSingleObject(gate.Get(), 0), WAIT_TIMEOUT);
        catalogue.ClearCatalogue();
        EXPECT_EQ(catalogue.GetCount(), 0u);
    }
}

TEST_F(CatalogueLoading, ALaterPhaseNeverBeginsAfterAStop) {
    for (const PhaseCase& c : kPhases) {
        SCOPED_TRACE(c.name);
        CStartMenuCatalogue catalogue;
        CcScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(catalogue.HoldPhaseAt(c.phase, gate.Get()));
        catalogue.BeginStartMenuScan();
        if (c.phase != CataloguePhase::Listing) {
            catalogue.ScanStartMenuEntries();
        }
        catalogue.StopScan();
        for (const PhaseCase& later : kPhases) {
            if (static_cast<int>(later.phase) >= static_cast<int>(c.phase)) {
                EXPECT_EQ(WaitForSingleObject(catalogue.GetPhaseBegun(later.phase), 0), WAIT_TIMEOUT) << later.name;
            }
        }
    }
}

TEST(StartMenuNames, TheNamesWorkedOutAreTheShellsOwn) {
    testsupport::TempDir folder;
    const std::wstring plain = folder.Path() + L"\\plain";
    const std::wstring localised = folder.Path() + L"\\localised";
    CreateDirectoryW(plain.c_str(), nullptr);
    CreateDirectoryW(localised.c_str(), nullptr);
    // A folder with a desktop.ini may show other names: there the shell is always asked.
    testsupport::WriteUtf16File(localised + L"\\desktop.ini", L"[LocalizedFileNames]\r\nTool.lnk=Werkzeug\r\n");
    struct Case {
        std::wstring relative;
        bool folder;
        bool needsShell;
    };
    const Case cases[] = {
        {L"plain\\Tool.lnk", false, false},     {L"plain\\Site.url", false, false},
        {L"plain\\UPPER.LNK", false, false},    {L"plain\\Notes.txt", false, true},
        {L"plain\\Program.exe", false, true},   {L"plain\\NoExtension", false, true},
        {L"plain\\Folder", true, false},        {L"plain\\Folder.lnk", true, false},
        {L"localised\\Tool.lnk", false, true},  {L"localised\\Sub", true, true},
    };
    CStartMenuNames names;
    for (const Case& c : cases) {
        const std::wstring path = folder.Path() + L"\\" + c.relative;
        SCOPED_TRACE(testing::PrintToString(c.relative));
        if (c.folder) {
            ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
        } else {
            testsupport::WriteUtf16File(path, L"");
        }
        EXPECT_EQ(names.NeedsShell(path, c.folder), c.needsShell);
        SHFILEINFOW info = {};
        ASSERT_NE(SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME), 0u);
        EXPECT_EQ(names.NameOf(path, c.folder), info.szDisplayName);
    }
}

// The assignment dialog opened while the loading is held within a phase: it shows every text it draws
// at once, asks for its visible icons first, and closes at once.
class DialogDuringLoading : public settingstest::AssignmentDialogTest {
protected:
    DialogDuringLoading() {
        const std::wstring many = menus_.MakeFolder(menus_.Common(), L"Programs\\Many");
        menus_.MakeFiles(many, L"Tool", 300);
    }
};

TEST_F(DialogDuringLoading, OpensWithItsTextsAndClosesWithoutWaitingForAnyPhase) {
    const CataloguePhase phases[] = {CataloguePhase::Names, CataloguePhase::Icons, CataloguePhase::Tree};
    for (CataloguePhase phase : phases) {
        SCOPED_TRACE(static_cast<int>(phase));
        Catalogue().ClearCatalogue();
        CcScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        ASSERT_TRUE(Catalogue().HoldStepAt(phase, kHeldStep, gate.Get()));
        Catalogue().BeginStartMenuScan();
        ASSERT_EQ(WaitForSingleObject(Catalogue().GetStepHeld(), 60000), WAIT_OBJECT_0);
        const unsigned count = Catalogue().GetCount();
        ASSERT_EQ(count, 300u);

        SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
        Open(1);
        ShowWindow(window_, SW_SHOW);
        UpdateWindow(window_);
        HWND list = Item(IDC_ENTRY_LIST);
        EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(count));
        // Every item has its final text: the one the shell gives, with the loading held.
        for (unsigned i = 0; i < count; i += 37) {
            SHFILEINFOW info = {};
            SHGetFileInfoW(Catalogue().GetEntry(i).Path, 0, &info, sizeof info, SHGFI_DISPLAYNAME);
            EXPECT_EQ(ItemText(static_cast<int>(i)), info.szDisplayName) << i;
        }
        Close();
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(WaitForSingleObject(Catalogue().GetStepHeld(), 0), WAIT_OBJECT_0) << "still held";
        SetEvent(gate.Get());
        Catalogue().HoldStepAt(phase, 0, nullptr);
    }
    Catalogue().ClearCatalogue();
}

TEST_F(DialogDuringLoading, TheIconsOfTheItemsShownAreLoadedBeforeTheRest) {
    // The icons phase held at its first step: whatever arrives was asked for by the list.
    Catalogue().ClearCatalogue();
    CcScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(Catalogue().HoldStepAt(CataloguePhase::Icons, 0, gate.Get()));
    Catalogue().BeginStartMenuScan();
    ASSERT_EQ(WaitForSingleObject(Catalogue().GetStepHeld(), 60000), WAIT_OBJECT_0);
    // The last items shown: the report list scrolled to its end, where the button's program is.
    SetRecord(1, 1, 0, Catalogue().GetEntry(Catalogue().GetCount() - 1).Path.Get(), L"", L"", 1000, 1);
    Open(1);
    ShowWindow(window_, SW_SHOW);
    UpdateWindow(window_);
    HWND list = Item(IDC_ENTRY_LIST);
    RECT client = {};
    GetClientRect(list, &client);
    // Below the report's column header.
    RECT header = {};
    GetWindowRect(reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0)), &header);
    client.top += header.bottom - header.top;
    std::vector<unsigned> shown;
    for (unsigned i = 0; i < Catalogue().GetCount(); ++i) {
        RECT item = {};
        item.left = LVIR_BOUNDS;
        if (SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)) && item.bottom > client.top &&
            item.top < client.bottom) {
            shown.push_back(i);
        }
    }
    ASSERT_FALSE(shown.empty());
    ASSERT_GT(shown.front(), 100u) << "the list shows its end";
    const ULONGLONG deadline = GetTickCount64() + 60000;
    auto allShownSettled = [&] {
        for (unsigned i : shown) {
            if (!Catalogue().IsIconSettled(i)) {
                return false;
            }
        }
        return true;
    };
    while (!allShownSettled() && GetTickCount64() < deadline) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
    EXPECT_TRUE(allShownSettled());
    EXPECT_FALSE(Catalogue().IsIconSettled(0)) << "the first entries wait behind the gate";
    EXPECT_EQ(Catalogue().GetIconsLoaded(), static_cast<unsigned>(shown.size()));
    Close();
    SetEvent(gate.Get());
    Catalogue().HoldStepAt(CataloguePhase::Icons, 0, nullptr);
    Catalogue().ClearCatalogue();
}

}  // namespace

namespace {

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

TEST_F(DialogDuringLoading, TheButtonsProgramIsInViewAndTypingANameSelectsItsItem) {
    ScanCatalogue();
    const std::wstring program = menus_.Common() + L"\\Programs\\Many\\Tool0250";
    const int programIndex = CatalogueIndex(program);
    ASSERT_GE(programIndex, 0);
    SetRecord(1, 1, 0, program, L"", L"", 1000, 0);
    Open(1);
    ShowWindow(window_, SW_SHOW);
    PumpMessages();
    UpdateWindow(window_);
    HWND list = Item(IDC_ENTRY_LIST);
    RECT client = {};
    GetClientRect(list, &client);
    RECT item = {};
    item.left = LVIR_BOUNDS;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(programIndex), reinterpret_cast<LPARAM>(&item)));
    EXPECT_TRUE(item.top >= client.top && item.bottom <= client.bottom) << item.top << ".." << item.bottom;

    // The list holds no texts itself: typing asks the dialog for the item whose name begins so.
    const int wanted = CatalogueIndex(menus_.Common() + L"\\Programs\\Many\\Tool0042");
    ASSERT_GE(wanted, 0);
    SetFocus(list);
    for (const wchar_t* typed = L"tool0042"; *typed; ++typed) {
        SendMessageW(list, WM_CHAR, *typed, 1);
    }
    PumpMessages();
    EXPECT_EQ(SelectedItems(), std::vector<int>{wanted});
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(menus_.Common() + L"\\Programs\\Many\\Tool0042"));
    Close();
}

}  // namespace
