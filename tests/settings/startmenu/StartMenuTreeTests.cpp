// The Start Menu tree catalogue, filling a real tree view from Start Menus built in the prefix.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "CcHandles.h"
#include "StartMenu.h"
#include "StartMenuFixture.h"
#include "StartMenuLayouts.h"
#include "TestSupport.h"

namespace {

using testsupport::StartMenuFixture;

constexpr int kTreeId = 101;

// A hidden top-level window with the tree view as its child, counting the fill's progress messages.
class TreeHost {
public:
    TreeHost() {
        INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = HostProc;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"SentrelTreeTestHost";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"tree host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 600,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
        tree_ = CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES, 0, 0, 380,
                                560, window_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTreeId)),
                                windowClass.hInstance, nullptr);
        EXPECT_NE(tree_, nullptr);
        s_progress = 0;
    }
    ~TreeHost() { DestroyWindow(window_); }
    TreeHost(const TreeHost&) = delete;
    TreeHost& operator=(const TreeHost&) = delete;

    HWND Window() const { return window_; }
    HWND Tree() const { return tree_; }
    static int Progress() { return s_progress; }

private:
    static LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kStartMenuProgressMessage) {
            ++s_progress;
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    static int s_progress;
    // The thread's apartment, as the settings program's entry makes it.
    CcComInit com_;
    HWND window_ = nullptr;
    HWND tree_ = nullptr;
};
int TreeHost::s_progress = 0;

std::wstring ItemText(HWND tree, HTREEITEM item) {
    wchar_t text[600] = L"";
    TVITEMW data = {};
    data.mask = TVIF_HANDLE | TVIF_TEXT;
    data.hItem = item;
    data.pszText = text;
    data.cchTextMax = 600;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    return text;
}

// The tree as text: one line per item, indented by two blanks per level, in the control's order.
void Describe(HWND tree, HTREEITEM first, int level, std::wstring& out) {
    for (HTREEITEM item = first; item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        out += std::wstring(2 * level, L' ') + ItemText(tree, item) + L"\n";
        Describe(tree,
                 reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))),
                 level + 1, out);
    }
}

std::wstring DescribeTree(HWND tree) {
    std::wstring out;
    Describe(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), 0, out);
    return out;
}

// Every level of the tree in alphabetical order, as the control compares.
void ExpectSortedLevels(HWND tree, HTREEITEM first) {
    std::wstring previous;
    for (HTREEITEM item = first; item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        const std::wstring text = ItemText(tree, item);
        EXPECT_LE(lstrcmpiW(previous.c_str(), text.c_str()), 0) << testing::PrintToString(previous) << " before "
                                                                 << testing::PrintToString(text);
        previous = text;
        ExpectSortedLevels(
            tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))));
    }
}

const CStartMenuData* RecordByPath(const CStartMenu& menu, const std::wstring& path) {
    const auto& entries = menu.GetEntries();
    for (int i = 0; i < entries.GetSize(); ++i) {
        if (path == entries.ElementAt(i).Path) {
            return &entries.ElementAt(i);
        }
    }
    return nullptr;
}

void Select(HWND tree, HTREEITEM item) {
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
}

// The user's and the common Start Menu of these tests. File names carry no extension, so their display
// names are their file names.
class StartMenuTree : public testing::Test {
protected:
    void SetUp() override {
        const std::wstring& user = menus_.User();
        const std::wstring& common = menus_.Common();
        menus_.MakeFolder(user, L"Apps");
        editor_ = menus_.MakeFile(user, L"Apps\\Editor");
        viewer_ = menus_.MakeFile(user, L"Apps\\Viewer");
        menus_.MakeFolder(user, L"Games");
        menus_.MakeFile(user, L"Games\\Chess");
        gamesZeta_ = menus_.MakeFile(user, L"Games\\Zeta");
        zeta_ = menus_.MakeFile(user, L"Zeta");
        menus_.MakeFile(user, L"alpha");
        menus_.MakeFile(user, L"Secret", FILE_ATTRIBUTE_HIDDEN);
        notes_ = menus_.MakeFile(user, L"Notes.txt");
        menus_.MakeFolder(common, L"apps");  // the user's "Apps", whatever the case
        commonViewer_ = menus_.MakeFile(common, L"apps\\Viewer");
        calc_ = menus_.MakeFile(common, L"apps\\Calc");
        menus_.MakeFile(common, L"Beta");
        menus_.MakeFolder(common, L"Tools");
        menus_.MakeFile(common, L"Tools\\Disk");
        menus_.MakeFile(common, L"Zeta");
        menus_.MakeFile(common, L"Tools\\Hidden", FILE_ATTRIBUTE_HIDDEN);
    }

    HTREEITEM Find(CStartMenu& menu, const std::wstring& path) {
        HTREEITEM item = nullptr;
        EXPECT_EQ(menu.FindItemByPath(path.c_str(), &item), 1) << testing::PrintToString(path);
        return item;
    }

    StartMenuFixture menus_;
    TreeHost host_;
    std::wstring editor_, viewer_, gamesZeta_, zeta_, notes_, commonViewer_, calc_;
};

TEST_F(StartMenuTree, MergesTheCommonStartMenuIntoTheUsersSortedAtEveryLevel) {
    CStartMenu menu;
    EXPECT_EQ(menu.Attach(host_.Window(), kTreeId), 1);
    EXPECT_NE(SendMessageW(host_.Tree(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0) << "the system's small icons";

    std::wstring notes = ItemText(host_.Tree(), Find(menu, notes_));
    EXPECT_TRUE(notes == L"Notes.txt" || notes == L"Notes") << testing::PrintToString(notes);
    const std::wstring expected = L"alpha\n"
                                  L"Apps\n"
                                  L"  Calc\n"
                                  L"  Editor\n"
                                  L"  Viewer\n"
                                  L"Beta\n"
                                  L"Games\n"
                                  L"  Chess\n"
                                  L"  Zeta\n" +
                                  notes +
                                  L"\n"
                                  L"Tools\n"
                                  L"  Disk\n"
                                  L"Zeta\n";
    EXPECT_EQ(DescribeTree(host_.Tree()), expected);
    ExpectSortedLevels(host_.Tree(), reinterpret_cast<HTREEITEM>(SendMessageW(host_.Tree(), TVM_GETNEXTITEM, TVGN_ROOT, 0)));

    // One record per tree item, indices unique and equal to the items' parameters.
    const auto& entries = menu.GetEntries();
    EXPECT_EQ(entries.GetSize(), static_cast<int>(SendMessageW(host_.Tree(), TVM_GETCOUNT, 0, 0)));
    for (int i = 0; i < entries.GetSize(); ++i) {
        const CStartMenuData& record = entries.ElementAt(i);
        TVITEMW item = {};
        item.mask = TVIF_HANDLE | TVIF_PARAM;
        item.hItem = record.Item;
        ASSERT_TRUE(SendMessageW(host_.Tree(), TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_EQ(item.lParam, record.Index);
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(entries.ElementAt(j).Index, record.Index);
        }
    }
    // Duplicates are the user's files; the merged folder is the user's; the common one's files hang below it.
    EXPECT_EQ(RecordByPath(menu, commonViewer_), nullptr);
    EXPECT_EQ(RecordByPath(menu, menus_.Common() + L"\\Zeta"), nullptr);
    EXPECT_EQ(RecordByPath(menu, menus_.Common() + L"\\apps"), nullptr);
    const CStartMenuData* calc = RecordByPath(menu, calc_);
    const CStartMenuData* apps = RecordByPath(menu, menus_.User() + L"\\Apps");
    ASSERT_NE(calc, nullptr);
    ASSERT_NE(apps, nullptr);
    EXPECT_EQ(calc->ParentItem, apps->Item);
    EXPECT_TRUE(apps->Attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(RecordByPath(menu, menus_.User() + L"\\alpha")->ParentItem, TVI_ROOT);
    // Every listed entry is signalled, reused folders and left-out duplicates included (hidden ones are
    // not listed): 9 of the user's, 7 of the common Start Menu.
    EXPECT_EQ(TreeHost::Progress(), 16);
    EXPECT_EQ(entries.GetSize(), 13);
}

TEST_F(StartMenuTree, SelectionQueriesAnswerFromTheSelectedItemsRecord) {
    CStartMenu menu;
    menu.Attach(host_.Window(), kTreeId);
    wchar_t text[MAX_PATH] = L"untouched";
    EXPECT_EQ(menu.GetSelectedAttributes(), 0xFFFFFFFFu) << "nothing selected yet";
    EXPECT_EQ(menu.GetSelectedPath(text), 0);
    EXPECT_STREQ(text, L"untouched");

    Select(host_.Tree(), Find(menu, gamesZeta_));
    EXPECT_EQ(menu.GetSelectedPath(text), 1);
    EXPECT_EQ(std::wstring(text), gamesZeta_) << "the Zeta under Games, not the one at the top";
    EXPECT_EQ(menu.GetSelectedName(text), 1);
    EXPECT_STREQ(text, L"Zeta");
    EXPECT_FALSE(menu.GetSelectedAttributes() & FILE_ATTRIBUTE_DIRECTORY);

    Select(host_.Tree(), Find(menu, menus_.Common() + L"\\Tools"));
    EXPECT_TRUE(menu.GetSelectedAttributes() & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(menu.GetSelectedName(text), 1);
    EXPECT_STREQ(text, L"Tools");
}

TEST_F(StartMenuTree, LookupsByPathAndFileTitleAreCaseSensitive) {
    CStartMenu menu;
    menu.Attach(host_.Window(), kTreeId);
    HTREEITEM item = nullptr;
    ASSERT_EQ(menu.FindItemByPath(calc_.c_str(), &item), 1);
    EXPECT_EQ(ItemText(host_.Tree(), item), L"Calc");

    std::wstring otherCase = calc_;
    otherCase.back() = L'C';  // ...\apps\CalC
    HTREEITEM untouched = reinterpret_cast<HTREEITEM>(0x1234);
    item = untouched;
    EXPECT_EQ(menu.FindItemByPath(otherCase.c_str(), &item), 0);
    EXPECT_EQ(item, untouched);
    EXPECT_EQ(menu.FindItemByPath(nullptr, &item), 0);

    EXPECT_EQ(menu.FindItemByFileTitle(L"Notes", &item), 1) << "the title leaves the extension out";
    EXPECT_EQ(item, Find(menu, notes_));
    EXPECT_EQ(menu.FindItemByFileTitle(L"Editor", &item), 1);
    EXPECT_EQ(item, Find(menu, editor_));
    EXPECT_EQ(menu.FindItemByFileTitle(L"Games", &item), 1) << "folders take part";
    item = untouched;
    EXPECT_EQ(menu.FindItemByFileTitle(L"editor", &item), 0);
    EXPECT_EQ(menu.FindItemByFileTitle(L"Notes.txt", &item), 0);
    EXPECT_EQ(item, untouched);
    // The first record wins: the top-level Zeta was listed before or after Games\Zeta, whichever the
    // listing gave first, and both are the user's.
    EXPECT_EQ(menu.FindItemByFileTitle(L"Zeta", &item), 1);
    EXPECT_TRUE(item == Find(menu, zeta_) || item == Find(menu, gamesZeta_));
}

TEST_F(StartMenuTree, AfterCancelAndClearEveryQueryFailsThoughTheRecordsRemain) {
    CStartMenu menu;
    menu.Attach(host_.Window(), kTreeId);
    Select(host_.Tree(), Find(menu, editor_));
    const int records = menu.GetEntries().GetSize();

    EXPECT_NE(menu.CancelAndClear(), 0);
    EXPECT_EQ(SendMessageW(host_.Tree(), TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(menu.GetEntries().GetSize(), records);
    wchar_t text[MAX_PATH];
    HTREEITEM item = nullptr;
    EXPECT_EQ(menu.GetSelectedAttributes(), 0xFFFFFFFFu);
    EXPECT_EQ(menu.GetSelectedPath(text), 0);
    EXPECT_EQ(menu.GetSelectedName(text), 0);
    EXPECT_EQ(menu.FindItemByPath(editor_.c_str(), &item), 0);
    EXPECT_EQ(menu.FindItemByFileTitle(L"Editor", &item), 0);
    EXPECT_EQ(menu.InsertItem(TVI_ROOT, 0, 0, L"late"), nullptr);

    menu.ClearRecords();
    EXPECT_EQ(menu.GetEntries().GetSize(), 0);
    EXPECT_EQ(menu.IsCancelled(), 0);
}

// The parameter of a tree item (its record's index).
LPARAM ParameterOf(HWND tree, HTREEITEM item) {
    TVITEMW data = {};
    data.mask = TVIF_HANDLE | TVIF_PARAM;
    data.hItem = item;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&data));
    return data.lParam;
}

// Opens every folder as a user would, the tree's owner passing each TVN_ITEMEXPANDING on to the menu.
void OpenEveryFolder(CStartMenu& menu, HWND tree, HTREEITEM first) {
    for (HTREEITEM item = first; item;
         item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
        if (menu.ExpandItem(item)) {
            SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
            OpenEveryFolder(menu, tree,
                            reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                     reinterpret_cast<LPARAM>(item))));
        }
    }
}

TEST_F(StartMenuTree, OnDemandTheFirstLevelComesFirstAndEachFolderWhenOpenedToTheSameTree) {
    CStartMenu menu;
    EXPECT_EQ(menu.AttachOnDemand(host_.Window(), kTreeId), 1);
    EXPECT_NE(SendMessageW(host_.Tree(), TVM_GETIMAGELIST, TVSIL_NORMAL, 0), 0) << "the system's small icons";
    HWND tree = host_.Tree();
    const std::wstring notes = ItemText(tree, Find(menu, notes_));
    const std::wstring firstLevel = L"alpha\nApps\nBeta\nGames\n" + notes + L"\nTools\nZeta\n";
    EXPECT_EQ(DescribeTree(tree), firstLevel) << "only the first level is listed, merged and sorted";
    // Each folder holds something: its button shows; a file has none.
    for (const std::wstring& folder : {menus_.User() + L"\\Apps", menus_.User() + L"\\Games", menus_.Common() + L"\\Tools"}) {
        EXPECT_TRUE(menu.HasChildren(ParameterOf(tree, Find(menu, folder)))) << testing::PrintToString(folder);
    }
    EXPECT_FALSE(menu.HasChildren(ParameterOf(tree, Find(menu, zeta_))));
    bool folder = true;
    EXPECT_EQ(std::wstring(menu.GetPathOfParameter(ParameterOf(tree, Find(menu, zeta_)), &folder)), zeta_);
    EXPECT_FALSE(folder);

    OpenEveryFolder(menu, tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    EXPECT_EQ(DescribeTree(tree), L"alpha\nApps\n  Calc\n  Editor\n  Viewer\nBeta\nGames\n  Chess\n  Zeta\n" + notes +
                                      L"\nTools\n  Disk\nZeta\n");
    ExpectSortedLevels(tree, reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)));
    EXPECT_EQ(RecordByPath(menu, commonViewer_), nullptr) << "the user's Viewer is the one shown";
    const CStartMenuData* calc = RecordByPath(menu, calc_);
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->ParentItem, RecordByPath(menu, menus_.User() + L"\\Apps")->Item);
    EXPECT_EQ(menu.GetEntries().GetSize(), static_cast<int>(SendMessageW(tree, TVM_GETCOUNT, 0, 0)));
}

TEST_F(StartMenuTree, OnDemandLookupsOpenOnlyTheFoldersTheyNeed) {
    CStartMenu menu;
    menu.AttachOnDemand(host_.Window(), kTreeId);
    HWND tree = host_.Tree();
    HTREEITEM item = nullptr;
    ASSERT_EQ(menu.FindItemByPath(calc_.c_str(), &item), 1) << "a common file in a merged folder";
    EXPECT_EQ(ItemText(tree, item), L"Calc");
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 7 + 3) << "the first level and Apps";
    EXPECT_EQ(menu.FindItemByPath(commonViewer_.c_str(), &item), 0) << "left out for the user's Viewer";
    EXPECT_EQ(menu.FindItemByPath((menus_.User() + L"\\Apps\\Nothing").c_str(), &item), 0);

    ASSERT_EQ(menu.FindItemByFileTitle(L"Disk", &item), 1) << "in a folder not opened yet";
    EXPECT_EQ(ItemText(tree, item), L"Disk");
    EXPECT_EQ(menu.FindItemByFileTitle(L"disk", &item), 0);
    EXPECT_EQ(menu.FindItemByFileTitle(L"Nowhere", &item), 0) << "every folder looked at";
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 13);
    Select(tree, Find(menu, gamesZeta_));
    wchar_t text[MAX_PATH] = L"";
    EXPECT_EQ(menu.GetSelectedPath(text), 1);
    EXPECT_EQ(std::wstring(text), gamesZeta_);
}

TEST(StartMenuTreeEdges, OnDemandAFolderWithNothingShownHasNoButton) {
    StartMenuFixture menus;
    menus.MakeFolder(menus.User(), L"Empty");
    menus.MakeFolder(menus.User(), L"OnlyHidden");
    menus.MakeFile(menus.User(), L"OnlyHidden\\Secret", FILE_ATTRIBUTE_HIDDEN);
    menus.MakeFolder(menus.Common(), L"Full");
    menus.MakeFile(menus.Common(), L"Full\\Tool");
    menus.MakeFolder(menus.User(), L"full");  // empty, but the common one merged into it is not
    TreeHost host;
    CStartMenu menu;
    menu.AttachOnDemand(host.Window(), kTreeId);
    const struct {
        const wchar_t* name;
        bool children;
    } cases[] = {{L"Empty", false}, {L"OnlyHidden", false}, {L"full", true}};
    for (const auto& c : cases) {
        const CStartMenuData* record = RecordByPath(menu, menus.User() + L"\\" + c.name);
        ASSERT_NE(record, nullptr) << testing::PrintToString(c.name);
        EXPECT_EQ(menu.HasChildren(record->Index), c.children) << testing::PrintToString(c.name);
        // Opened, the answer stays what was found.
        menu.ExpandItem(record->Item);
        EXPECT_EQ(menu.HasChildren(record->Index), c.children) << testing::PrintToString(c.name);
    }
}

TEST(StartMenuTreeEdges, AFolderLinkedToItsOwnStartMenuIsLeftOutAndTheDepthIsBounded) {
    StartMenuFixture menus;
    settingstest::LoopAndDepth layout(menus);
    ASSERT_TRUE(layout.link->Made());
    TreeHost host;
    CStartMenu menu;
    menu.Attach(host.Window(), kTreeId);  // without the bound and the link test this never ends
    EXPECT_NE(RecordByPath(menu, layout.plain), nullptr);
    EXPECT_EQ(RecordByPath(menu, layout.programs + L"\\Loop"), nullptr) << "the link is not in the tree";
    for (size_t k = 1; k <= layout.levels.size(); ++k) {
        const bool listed = static_cast<int>(k) < kStartMenuDepthLimit;
        EXPECT_EQ(RecordByPath(menu, layout.levels[k - 1]) != nullptr, listed) << "level " << k;
    }
}

TEST(StartMenuTreeEdges, TheTreeStopsAtTheCataloguesLimit) {
    StartMenuFixture menus;
    menus.MakeFolder(menus.User(), L"Programs\\Many");
    menus.MakeFiles(menus.User() + L"\\Programs\\Many", L"Tool", static_cast<int>(kCatalogueLimit) + 20);
    TreeHost host;
    CStartMenu menu;
    menu.Attach(host.Window(), kTreeId);
    EXPECT_EQ(menu.GetEntries().GetSize(), static_cast<int>(kCatalogueLimit));
    EXPECT_EQ(SendMessageW(host.Tree(), TVM_GETCOUNT, 0, 0), static_cast<LRESULT>(kCatalogueLimit));
}

TEST(StartMenuTreeEdges, EmptyStartMenusGiveAnEmptyTree) {
    StartMenuFixture menus;
    TreeHost host;
    CStartMenu menu;
    menu.Attach(host.Window(), kTreeId);
    EXPECT_EQ(SendMessageW(host.Tree(), TVM_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(menu.GetEntries().GetSize(), 0);
}

TEST(StartMenuTreeEdges, WithoutTheUsersStartMenuNothingIsFilled) {
    StartMenuFixture menus(/*withUserStartMenu=*/false);
    menus.MakeFile(menus.Common(), L"Shared");
    TreeHost host;
    CStartMenu menu;
    menu.Attach(host.Window(), kTreeId);
    int counter = 0;
    EXPECT_EQ(menu.Fill(&counter), 0);
    EXPECT_EQ(SendMessageW(host.Tree(), TVM_GETCOUNT, 0, 0), 0);
}

TEST(StartMenuTreeEdges, TwoSameNamedEntriesUnderDifferentParentsAreBothShown) {
    StartMenuFixture menus;
    menus.MakeFolder(menus.User(), L"One");
    menus.MakeFolder(menus.Common(), L"Two");
    const std::wstring first = menus.MakeFile(menus.User(), L"One\\Same");
    const std::wstring second = menus.MakeFile(menus.Common(), L"Two\\Same");
    TreeHost host;
    CStartMenu menu;
    menu.Attach(host.Window(), kTreeId);
    EXPECT_EQ(DescribeTree(host.Tree()), L"One\n  Same\nTwo\n  Same\n");
    EXPECT_NE(RecordByPath(menu, first), nullptr);
    EXPECT_NE(RecordByPath(menu, second), nullptr);
}

TEST(StartMenuTreeEdges, ScanFolderRefusesAnEmptyFolderAndSkipsOneThatCannotBeListed) {
    TreeHost host;
    CStartMenu menu;
    int counter = 0;
    EXPECT_EQ(menu.ScanFolder(L"", &counter, TVI_ROOT, 0), 0);
    EXPECT_EQ(menu.ScanFolder(nullptr, &counter, TVI_ROOT, 0), 0);
    EXPECT_EQ(menu.ScanFolder(L"C:\\no such folder", &counter, TVI_ROOT, 0), 1);
    EXPECT_EQ(counter, 0);
}

TEST(StartMenuData, StartsWithItsInitialValues) {
    const CStartMenuData data;
    EXPECT_EQ(data.Index, 0);
    EXPECT_EQ(data.Attributes, 0xFFFFFFFFu);
    EXPECT_EQ(data.Path[0], L'\0');
    EXPECT_EQ(data.Path[kStartMenuTextChars - 1], L'\0');
    EXPECT_EQ(data.Name[0], L'\0');
    EXPECT_EQ(data.Item, nullptr);
    EXPECT_EQ(data.ParentItem, nullptr);
}

}  // namespace
