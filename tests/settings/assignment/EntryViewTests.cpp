// The assignment dialog's entry views: the list in icon and report style, the Start Menu tree,
// switching between them, and what choosing in them puts into the fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AssignmentDialogFixture.h"
#include "CcHandles.h"
#include "SettingsTestSupport.h"
#include "TextKeys.h"
#include "resource.h"

namespace {

using settingstest::AssignmentDialogTest;
using settingstest::ChoiceTest;
using settingstest::TextFor;

// Drives the open assignment dialog through its controls and compares what the views, the fields
// and the dialog's state say afterwards. A test first writes a record, since opening reads the
// program, the texts and the view style from it, then selects, clicks or types. One position ties
// the data together: list item, catalogue entry and image share the same index, while the tree is
// looked up by path. Names and icons load in the background, and the icons reach the dialog
// through messages, so tests that check late icons must let those messages run first.
TEST_F(ChoiceTest, TheViewsAreTheCatalogueAndTheStartMenuTree) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    HWND list = Item(IDC_ENTRY_LIST);
    HWND tree = Item(IDC_ENTRY_TREE);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(testsupport::ClassNameOf(list), L"SysListView32");
    EXPECT_EQ(testsupport::ClassNameOf(tree), L"SysTreeView32");
    EXPECT_EQ(testsupport::WindowTextOf(list), settings::kEntryListName);
    EXPECT_EQ(testsupport::WindowTextOf(tree), settings::kEntryTreeName);
    // As created, leaving out what the controls manage themselves (scroll bars), the group mark of the
    // tab order, and the visibility of the view not shown.
    const DWORD managed = WS_VSCROLL | WS_HSCROLL | WS_GROUP | WS_VISIBLE;
    // The list holds no items of its own (LVS_OWNERDATA): it asks the dialog for what it draws.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(list, GWL_STYLE)) & ~managed, (0x5081000Cu | LVS_OWNERDATA) & ~managed);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(tree, GWL_STYLE)) & ~managed, 0x50910037u & ~managed);
    EXPECT_TRUE(GetWindowLongW(list, GWL_STYLE) & WS_VISIBLE);
    // The border is left out of the comparison; any other extended style would fail.
    EXPECT_EQ(GetWindowLongW(list, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE, 0);

    // One item per catalogue entry, in catalogue order (the common Start Menu first), with the entry's
    // display name and its own icon in both image lists.
    const int count = static_cast<int>(Catalogue().GetCount());
    ASSERT_EQ(count, 6);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), count);
    for (int i = 0; i < count; ++i) {
        SHFILEINFOW info = {};
        // The expected name is asked of the shell for the same path, so the check follows the way
        // this system shows file names.
        SHGetFileInfoW(Catalogue().GetEntry(static_cast<unsigned>(i)).Path, 0, &info, sizeof info, SHGFI_DISPLAYNAME);
        EXPECT_EQ(DisplayName(i), info.szDisplayName) << i;
        EXPECT_EQ(ItemText(i), DisplayName(i)) << i;
        // The image index is the entry's position, which works only while both image lists keep
        // one place for each entry.
        EXPECT_EQ(ItemImage(i), i) << i;
    }
    EXPECT_EQ(CatalogueIndex(calc_), 0) << "the common Start Menu's own files first";
    HIMAGELIST large = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_NORMAL, 0));
    HIMAGELIST small = reinterpret_cast<HIMAGELIST>(SendMessageW(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
    // The control must draw from the dialog's own image lists, as icons that arrive later are put
    // there.
    EXPECT_EQ(large, dialog_->GetLargeImages());
    EXPECT_EQ(small, dialog_->GetSmallImages());
    EXPECT_EQ(ImageList_GetImageCount(large), count);
    EXPECT_EQ(ImageList_GetImageCount(small), count);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(large, &cx, &cy);
    EXPECT_EQ(cx, 32);
    EXPECT_EQ(cy, 32);
    ImageList_GetIconSize(small, &cx, &cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);

    // The tree: the user's folders with the common ones merged, "Same Name" once.
    EXPECT_NE(TreeItem(chess_), nullptr);
    EXPECT_NE(TreeItem(writer_), nullptr);
    EXPECT_NE(TreeItem(userSame_), nullptr);
    // Both menus hold a "Same Name". The merged tree keeps the user's file, while the list keeps
    // both as separate items.
    EXPECT_EQ(TreeItem(commonSame_), nullptr);
}

TEST_F(ChoiceTest, AFileGoneSinceTheScanHasNoImageAndShiftsNoOther) {
    // Entry 1 disappears between the main dialog's scan and the loading of names and icons. The loading
    // runs in the background, so the dialog may open before or after the icons are in: both orders.
    const std::wstring gone = Catalogue().GetEntry(1).Path.Get();
    // A comparison of the leading characters tells which of the two menus the file lies in; that
    // folder is needed to make the file again.
    const std::wstring& root = gone.compare(0, menus_.Common().size(), menus_.Common()) == 0 ? menus_.Common()
                                                                                              : menus_.User();
    const struct {
        const char* order;
        bool iconsBeforeOpening;
    } cases[] = {
        {"every icon loaded before the dialog opens", true},
        {"the dialog opens with the icons held back, then they arrive", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // The second round begins with the dialog of the first still open.
        Close();
        // The first round finds the file in place; the second has to restore what the first
        // deleted. The part after the root is taken from root.size() + 1, which steps over the
        // backslash.
        if (GetFileAttributesW(gone.c_str()) == INVALID_FILE_ATTRIBUTES) {
            ASSERT_EQ(menus_.MakeFile(root, gone.substr(root.size() + 1)), gone);
        }
        ScanCatalogue();
        // Position 1 must be this file again, or the round would delete one entry and check
        // another.
        ASSERT_EQ(std::wstring(Catalogue().GetEntry(1).Path.Get()), gone);
        // A manual-reset event that starts unset, so whoever waits on it stands still until
        // SetEvent, and stays free afterwards.
        CcScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        // With null the icons load freely. With the gate their phase waits, which makes the second
        // order certain instead of a matter of timing.
        ASSERT_TRUE(Catalogue().HoldPhaseAt(CataloguePhase::Icons, c.iconsBeforeOpening ? nullptr : gate.Get()));
        // Deleted after the scan, so the entry remains in the catalogue although its name and icon
        // can no longer be had.
        ASSERT_TRUE(DeleteFileW(gone.c_str()));
        if (c.iconsBeforeOpening) {
            Catalogue().WaitForNames();
            ASSERT_TRUE(Catalogue().WaitForIcons(60000));
        }
        SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
        Open(1);
        if (c.iconsBeforeOpening) {
            EXPECT_EQ(ItemImage(1), I_IMAGENONE) << "known as gone when the dialog copied the icons";
        } else {
            // No icon has been loaded although the dialog is open, so opening did not wait for
            // them.
            EXPECT_EQ(Catalogue().GetIconsLoaded(), 0u) << "the gate holds the icons back";
            SetEvent(gate.Get());
        }
        // Both rounds come to the same state here, so the checks below hold for either order.
        ASSERT_TRUE(TakeArrivedIcons());
        EXPECT_EQ(ItemText(1), L"") << "no display name for a file gone before its name was asked for";
        EXPECT_EQ(ItemImage(1), I_IMAGENONE);
        EXPECT_EQ(ItemImage(0), 0);
        // If the missing icon closed up its place, entry 2 would show image 1 and every later item
        // would be off by one.
        for (int i = 2; i < static_cast<int>(Catalogue().GetCount()); ++i) {
            EXPECT_EQ(ItemImage(i), i) << "each item shows its own entry's icon, at the entry's position";
        }
        // One index is used for the large and the small images, so both lists must be equally long
        // even with an icon missing.
        EXPECT_EQ(ImageList_GetImageCount(dialog_->GetLargeImages()),
                  ImageList_GetImageCount(dialog_->GetSmallImages()));
        // Choosing the nameless item changes nothing.
        const std::wstring before = Text(IDC_ASSIGNMENT_CMDLINE);
        SelectItem(1);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), before);
    }
    // The hold still refers to the last round's event, whose handle was closed with its scope;
    // null takes the hold away.
    Catalogue().HoldPhaseAt(CataloguePhase::Icons, nullptr);
}

// Opens the dialog once for each stored number and checks view, button caption and selection
// together. The caption names the style that the next click brings, not the current one: stored 0
// shows the report caption, 1 the tree caption and 2 the icon caption.
TEST_F(ChoiceTest, EachStoredStyleOpensItsView) {
    const std::wstring column = TextFor(L"IDS_LISTVIEW_COLUMN_NAME");
    const struct {
        int stored;
        bool tree;
        bool report;
        const wchar_t* nextCaptionKey;
        int current;
    } cases[] = {
        {0, false, false, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_REPORT", 0},
        {1, false, true, L"IDB_BTNXXDLG_CHG_TREEVIEWSTYLE", 1},
        {2, true, false, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_ICON", 2},
        // Any other value is the icon list, and the button names the report list as the next.
        {7, false, false, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_REPORT", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        SetRecord(1, 1, 0, writer_, L"", L"Writes", 1000, c.stored);
        Open(1);
        EXPECT_EQ(Visible(IDC_ENTRY_TREE), c.tree);
        EXPECT_EQ(Visible(IDC_ENTRY_LIST), !c.tree);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CHG_VIEWSTYLE), TextFor(c.nextCaptionKey));
        // A stored 7 is not carried along: the state holds 0 after opening, the style that is
        // really shown.
        EXPECT_EQ(StoredNumber(dialog_->GetState().CurrentViewStyle), c.current);
        HWND list = Item(IDC_ENTRY_LIST);
        // The list type is a value within the masked bits, and LVS_ICON is zero, so it has to be
        // compared after masking and not tested as a flag. With the tree shown, the hidden list
        // must not be in report style either.
        EXPECT_EQ((GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT, c.report);
        if (c.report) {
            wchar_t text[256] = L"";
            LVCOLUMNW data = {};
            // The mask picks the members the control fills in; the title is copied into the buffer
            // supplied here.
            data.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
            data.pszText = text;
            data.cchTextMax = 256;
            ASSERT_TRUE(SendMessageW(list, LVM_GETCOLUMNW, 0, reinterpret_cast<LPARAM>(&data)));
            EXPECT_EQ(text, column);
            EXPECT_EQ(data.cx, 400);
            EXPECT_EQ(data.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
        }
        // The stored program is selected in the view shown.
        if (c.tree) {
            EXPECT_EQ(TreeSelection(), TreeItem(writer_));
        } else {
            EXPECT_EQ(SelectedItems(), std::vector<int>{CatalogueIndex(writer_)});
        }
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(writer_));
        // Selecting the stored program while opening must not count as a choice by the user, which
        // would replace "Writes" with a composed text.
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Writes");
    }
}

TEST_F(ChoiceTest, TheVisibleViewFillsTheSpaceBetweenTheModeAndTheStyleButton) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    // Both rectangles are in screen coordinates, as is the view's below, so they can be compared
    // directly.
    RECT radio = {}, button = {};
    GetWindowRect(Item(IDC_ASSIGNMENT_RADIO_APP), &radio);
    GetWindowRect(Item(IDC_ASSIGNMENT_CHG_VIEWSTYLE), &button);
    // Three rounds with a click after each go through icon list, report list and tree.
    for (int round = 0; round < 3; ++round) {
        const int shown = dialog_->GetState().CurrentViewStyle == ViewStyle::Tree ? IDC_ENTRY_TREE : IDC_ENTRY_LIST;
        SCOPED_TRACE(shown);
        RECT view = {};
        GetWindowRect(Item(shown), &view);
        // The view is 4 pixels narrower than the button, and 3 lower than the gap above it: with
        // the radio button ending at 40 and the style button starting at 240, it is 197 high.
        EXPECT_EQ(view.right - view.left, button.right - button.left - 4);
        EXPECT_EQ(view.bottom - view.top, button.top - radio.bottom - 3);
        EXPECT_GT(view.top, radio.bottom);
        EXPECT_LT(view.bottom, button.top);
        // The left edges may differ by up to 4 pixels either way.
        EXPECT_LE(view.left, button.left + 4);
        EXPECT_GE(view.left, button.left - 4);
        Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    }
}

TEST_F(ChoiceTest, CyclingTheStylesKeepsBothFieldsAndSelectsTheProgramInEachView) {
    SetRecord(1, 1, 0, chess_, L"--fast", L"Plays chess", 1000, 0);
    Open(1);
    // Differs from the stored "Plays chess" and from any composed text, so a switch that reloads
    // or rebuilds the explanation shows.
    SetText(IDC_ASSIGNMENT_EXPLANATION, L"My own words");
    const std::wstring commandLine = Text(IDC_ASSIGNMENT_CMDLINE);
    // The arguments are part of the check: a switch that filled the field from the selected entry
    // would lose "--fast".
    ASSERT_EQ(commandLine, Quoted(chess_) + L" --fast");
    const struct {
        int style;
        const wchar_t* captionKey;
    } steps[] = {
        {1, L"IDB_BTNXXDLG_CHG_TREEVIEWSTYLE"},
        {2, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_ICON"},
        {0, L"IDB_BTNXXDLG_CHG_LISTVIEWSTYLE_REPORT"},
    };
    // The dialog opened with style 0, so the clicks bring 1, 2 and then 0 again.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.style);
        Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
        EXPECT_EQ(StoredNumber(dialog_->GetState().CurrentViewStyle), step.style);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CHG_VIEWSTYLE), TextFor(step.captionKey));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"My own words");
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), commandLine);
        HWND list = Item(IDC_ENTRY_LIST);
        EXPECT_EQ(Visible(IDC_ENTRY_TREE), step.style == 2);
        EXPECT_EQ(Visible(IDC_ENTRY_LIST), step.style != 2);
        if (step.style == 2) {
            // The selection has to be found anew in each view: by path in the tree, by catalogue
            // position in the list.
            EXPECT_EQ(TreeSelection(), TreeItem(chess_));
        } else {
            EXPECT_EQ((GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) == LVS_REPORT, step.style == 1);
            EXPECT_EQ(SelectedItems(), std::vector<int>{CatalogueIndex(chess_)});
        }
        EXPECT_STREQ(dialog_->GetState().SelectedPath, chess_.c_str());
    }
    // Report list again: exactly one column, however often it was made.
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    HWND header = reinterpret_cast<HWND>(SendMessageW(Item(IDC_ENTRY_LIST), LVM_GETHEADER, 0, 0));
    EXPECT_EQ(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0), 1);
}

TEST_F(ChoiceTest, AProgramTheCatalogueDoesNotKnowIsSelectedInNoView) {
    const std::wstring elsewhere = folder_.File(L"Elsewhere.exe");
    // The file exists but lies outside both menus, so it is unknown to the catalogue and not
    // missing.
    testsupport::WriteUtf16File(elsewhere, L"");
    SetRecord(1, 1, 0, elsewhere, L"", L"Runs it", 1000, 0);
    Open(1);
    EXPECT_TRUE(SelectedItems().empty());
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(elsewhere));
    // The order of the clicks from style 0: report list, tree, icon list.
    for (int style : {1, 2, 0}) {
        SCOPED_TRACE(style);
        Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
        // Asked in the tree round as well, where the hidden list must not hold a selection either.
        EXPECT_TRUE(SelectedItems().empty());
        if (style == 2) {
            EXPECT_EQ(TreeSelection(), nullptr);
        }
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(elsewhere));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"Runs it");
        // The switch leaves the focus on the button, so it can be pressed again from the keyboard.
        EXPECT_EQ(GetFocus(), Item(IDC_ASSIGNMENT_CHG_VIEWSTYLE));
    }
}

TEST_F(ChoiceTest, ChoosingInTheListFillsTheFieldsAndADoubleClickDoesTheSame) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    const int writer = CatalogueIndex(writer_);
    // Selecting is enough to fill both fields; no button or double click is needed.
    SelectItem(writer);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(writer_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Writer"));
    EXPECT_STREQ(dialog_->GetState().SelectedPath, writer_.c_str());
    // The state keeps a copy of the composed text beside the field, and both must agree.
    EXPECT_STREQ(dialog_->GetState().SavedExplanation, Explained(L"Writer").c_str());
    EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"Writer");

    // A double click on another item, as the list reports it.
    const int chess = CatalogueIndex(chess_);
    // The notification is built by hand while "Writer" is still selected. The fields can turn to
    // "Chess" only if the dialog goes by iItem and not by the selection.
    NMITEMACTIVATE activate = {};
    activate.hdr.hwndFrom = Item(IDC_ENTRY_LIST);
    activate.hdr.idFrom = IDC_ENTRY_LIST;
    activate.hdr.code = NM_DBLCLK;
    activate.iItem = chess;
    EXPECT_EQ(SendMessageW(window_, WM_NOTIFY, IDC_ENTRY_LIST, reinterpret_cast<LPARAM>(&activate)), 0);
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(chess_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Chess"));
    // A double click on no item changes nothing.
    activate.iItem = -1;
    SendMessageW(window_, WM_NOTIFY, IDC_ENTRY_LIST, reinterpret_cast<LPARAM>(&activate));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(chess_));
}

TEST_F(ChoiceTest, TwoEntriesOfOneNameEachChooseTheirOwnPath) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    const int common = CatalogueIndex(commonSame_);
    const int user = CatalogueIndex(userSame_);
    // The common menu is scanned first, so its file has the lower position, and a search by name
    // would find it for both items.
    ASSERT_LT(common, user);
    EXPECT_EQ(ItemText(common), ItemText(user));
    // The item is the entry at its position: the one chosen, not the first of its name.
    for (const auto& [item, path] : {std::make_pair(user, userSame_), std::make_pair(common, commonSame_)}) {
        // Emptied so that the path checked below can only come from this round's choice.
        SetText(IDC_ASSIGNMENT_CMDLINE, L"");
        SelectItem(item);
        EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(path)) << item;
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Same Name"));
    }
}

TEST_F(ChoiceTest, InTheTreeAProgramFillsTheFieldsAndAFolderChangesNothing) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 2);
    Open(1);
    ASSERT_TRUE(Visible(IDC_ENTRY_TREE));
    SelectTreeItem(TreeItem(chess_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(chess_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Chess"));
    EXPECT_STREQ(dialog_->GetState().SelectedPath, chess_.c_str());
    EXPECT_STREQ(dialog_->GetState().SelectedDisplayName, L"Chess");

    // A folder has no program to offer, so the fields and the path keep what "Chess" put there.
    SelectTreeItem(TreeItem(games_));
    // Makes sure the selection did move to the folder; otherwise unchanged fields would prove
    // nothing.
    ASSERT_EQ(TreeSelection(), TreeItem(games_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(chess_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), Explained(L"Chess"));
    EXPECT_STREQ(dialog_->GetState().SelectedPath, chess_.c_str());

    // The tree's "Same Name" is the user's file.
    SelectTreeItem(TreeItem(userSame_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), Quoted(userSame_));
}

TEST_F(ChoiceTest, TheExplanationCopiesTheLanguageTextLiterallyAroundTheName) {
    // The language text is replaced before the dialog opens. Of all its percent signs only the
    // first "%s" is a placeholder; passed to a printf function, the others would ask for arguments
    // nobody supplies.
    WriteSettings({{L"MSG_IS_STARTED", L"%n %x %% %d: %s and %s %p"}});
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    SelectItem(CatalogueIndex(writer_));
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"%n %x %% %d: Writer and %s %p");
    // A name with percent signs is a name, not a format either.
    SetText(IDC_ASSIGNMENT_CMDLINE, L"C:\\Tools\\100% %s sure.exe -x");
    // Sends the notice an edit field gives its parent after a change, so the explanation has been
    // rebuilt when this call returns.
    SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_ASSIGNMENT_CMDLINE, EN_CHANGE),
                 reinterpret_cast<LPARAM>(Item(IDC_ASSIGNMENT_CMDLINE)));
    // The "%s" within the name and the second one of the language text both stay as they are.
    EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), L"%n %x %% %d: 100% %s sure and %s %p");
}

TEST_F(ChoiceTest, EditingTheCommandLineRebuildsTheExplanationButMovesNoView) {
    SetRecord(1, 1, 0, writer_, L"", L"Writes", 1000, 0);
    Open(1);
    // Taken before any typing, as the list must go on showing "Writer" while the field names other
    // programs.
    const std::vector<int> selected = SelectedItems();
    const struct {
        const char* what;
        std::wstring typed;
        std::wstring explanation;
        std::wstring program;
    } cases[] = {
        {"a quoted path and arguments", L"\"C:\\Apps\\Mail Reader.exe\" -new", Explained(L"Mail Reader"),
         L"C:\\Apps\\Mail Reader.exe"},
        // Read as one token: named after the title of the whole text.
        {"an unquoted path with blanks", L"C:\\Program Files\\Viewer\\View.exe", Explained(L"View"),
         L"C:\\Program Files\\Viewer\\View.exe"},
        {"nothing", L"", L"", L""},
        {"a name without title", L"C:\\Apps\\", L"", L"C:\\Apps\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts in a text that each edit has to replace, even with an empty one: a command line
        // without a title gives no explanation, and the user's words do not remain.
        SetText(IDC_ASSIGNMENT_EXPLANATION, L"typed by the user");
        SetText(IDC_ASSIGNMENT_CMDLINE, c.typed);
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(IDC_ASSIGNMENT_CMDLINE, EN_CHANGE),
                     reinterpret_cast<LPARAM>(Item(IDC_ASSIGNMENT_CMDLINE)));
        EXPECT_EQ(Text(IDC_ASSIGNMENT_EXPLANATION), c.explanation);
        EXPECT_EQ(dialog_->GetState().SavedExplanation, c.explanation);
        // The state holds the bare path, without quotes and arguments. A path that ends in a
        // backslash is still taken, although it yields no name.
        EXPECT_EQ(dialog_->GetState().SelectedPath, c.program);
        EXPECT_EQ(SelectedItems(), selected);
    }
}

TEST_F(ChoiceTest, TheStyleLastUsedOpensTheNextTime) {
    SetRecord(2, 1, 0, chess_, L"", L"Plays", 1000, 0);
    Open(2);
    // Two clicks lead from the icon list over the report list to the tree.
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
    ASSERT_EQ(dialog_->GetState().CurrentViewStyle, ViewStyle::Tree);
    Click(IDOK);
    ASSERT_FALSE(IsOpen());
    // OK writes the style into the record, along with the program and its texts.
    EXPECT_EQ(Record(2).ViewStyle, 2);

    // Through the store as the main dialog's OK saves it, and the next run loads it.
    ASSERT_TRUE(program_->GetStore().SaveButtonConfigs(records_, 1));
    // Wipes the program and sets style 0, so the 2 and the "Chess" found below can only come from
    // the store.
    SetRecord(2, 1, 0, L"", L"", L"", 1000, 0);
    program_->GetStore().LoadButtonConfigs(records_);
    ASSERT_EQ(Record(2).ViewStyle, 2);
    Open(2);
    EXPECT_TRUE(Visible(IDC_ENTRY_TREE));
    EXPECT_FALSE(Visible(IDC_ENTRY_LIST));
    EXPECT_EQ(TreeSelection(), TreeItem(chess_));
    // On opening, the focus goes to the view that is shown, here the tree.
    EXPECT_EQ(GetFocus(), Item(IDC_ENTRY_TREE));
}

TEST_F(AssignmentDialogTest, AnEmptyCatalogueGivesEmptyViewsAndTheRecordIsStillLoaded) {
    // This test puts no files into the menus, so the scan finds none.
    ScanCatalogue();
    ASSERT_EQ(Catalogue().GetCount(), 0u);
    SetRecord(1, 1, 0, L"C:\\Apps\\Tool.exe", L"-x", L"Runs", 1000, 0);
    Open(1);
    EXPECT_EQ(SendMessageW(Item(IDC_ENTRY_LIST), LVM_GETITEMCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageW(Item(IDC_ENTRY_TREE), TVM_GETCOUNT, 0, 0), 0);
    // The fields are filled from the record alone and need no matching catalogue entry.
    EXPECT_EQ(Text(IDC_ASSIGNMENT_CMDLINE), L"\"C:\\Apps\\Tool.exe\" -x");
    EXPECT_TRUE(Checked(IDC_ASSIGNMENT_RADIO_APP));
}

TEST_F(ChoiceTest, ASecondOpeningRebuildsBothViews) {
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    SetRecord(2, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);
    // Remembered from the first opening; a larger number later would mean that items were added to
    // the old ones.
    const LRESULT treeCount = SendMessageW(Item(IDC_ENTRY_TREE), TVM_GETCOUNT, 0, 0);
    const std::wstring firstName = ItemText(0);
    Click(IDCANCEL);
    // Another record, but the same catalogue, so both views must come out as before.
    Open(2);
    EXPECT_EQ(SendMessageW(Item(IDC_ENTRY_TREE), TVM_GETCOUNT, 0, 0), treeCount);
    EXPECT_EQ(SendMessageW(Item(IDC_ENTRY_LIST), LVM_GETITEMCOUNT, 0, 0),
              static_cast<LRESULT>(Catalogue().GetCount()));
    EXPECT_EQ(ItemText(0), firstName);
    // The image lists must be made anew too: icons appended to the old ones would double the
    // count.
    EXPECT_EQ(ImageList_GetImageCount(dialog_->GetLargeImages()), static_cast<int>(Catalogue().GetCount()));
}

}  // namespace

namespace {

// The pixels of image `index` of `images`, drawn on white.
std::vector<DWORD> ImagePixels(HIMAGELIST images, int index) {
    int width = 0, height = 0;
    ImageList_GetIconSize(images, &width, &height);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for a bitmap whose top row comes first in memory.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    // With 32 bits a pixel is exactly one DWORD and rows need no padding, so width * height values
    // cover the picture.
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    CcBitmapHandle bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    CcMemoryDC dc;
    std::vector<DWORD> pixels;
    // The result is empty when the bitmap or the device context could not be made.
    if (!bitmap || !dc) {
        return pixels;
    }
    {
        // The inner block takes the bitmap out of the device context again before its pixels are
        // read.
        CcSelectObject selected(dc.Get(), bitmap.Get());
        const RECT all = {0, 0, width, height};
        // Icons have transparent parts. The same white below each makes equal icons give equal
        // pixels.
        FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ImageList_Draw(images, index, dc.Get(), 0, 0, ILD_NORMAL);
        // GDI may hold drawing calls back in a batch; they must be carried out before the bitmap's
        // memory is read directly.
        GdiFlush();
    }
    // Copied, because the memory belongs to the bitmap and is gone when this function returns.
    pixels.assign(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
    return pixels;
}

}  // namespace

// 2000 files of two kinds, taking turns, so that an icon at another entry's position shows.
TEST_F(AssignmentDialogTest, TheListShowsEveryTextAtOnceAndEachIconArrivesAtItsOwnEntry) {
    const std::wstring folder = menus_.MakeFolder(menus_.Common(), L"Programs\\Many");
    for (int i = 0; i < 2000; ++i) {
        // The numbers run from 1000 to 2999, all of four digits, so sorting by name keeps their
        // order. Even ones are .exe and odd ones .txt: "Tool1000.exe", "Tool1001.txt" and so on.
        const std::wstring name = L"Tool" + std::to_wstring(1000 + i) + (i % 2 ? L".txt" : L".exe");
        menus_.MakeFile(folder, name);
    }
    ScanCatalogue();
    const unsigned count = Catalogue().GetCount();
    ASSERT_EQ(count, 2000u);
    SetRecord(1, 1, 0, L"", L"", L"", 1000, 0);
    Open(1);

    // Every item and its text are there when the dialog shows.
    ASSERT_EQ(SendMessageW(Item(IDC_ENTRY_LIST), LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(count));
    for (unsigned i = 0; i < count; ++i) {
        // Asserted and not expected, so that a general failure stops at the first item instead of
        // reporting 2000.
        ASSERT_FALSE(DisplayName(static_cast<int>(i)).empty()) << i;
        ASSERT_EQ(ItemText(static_cast<int>(i)), DisplayName(static_cast<int>(i))) << i;
    }
    // The icons arrive through the dialog's messages; it takes input meanwhile.
    bool answeredWhileLoading = false;
    // A load that stalls ends the loop after four minutes and fails at the count below, instead of
    // hanging the test run.
    const ULONGLONG deadline = GetTickCount64() + 240000;
    while (dialog_->GetIconsShown() < count && GetTickCount64() < deadline) {
        // One click is enough, made while icons are still missing. The style must have changed
        // when the click returns, which shows that the dialog does not wait for the load.
        if (!answeredWhileLoading) {
            const ViewStyle style = dialog_->GetState().CurrentViewStyle;
            Click(IDC_ASSIGNMENT_CHG_VIEWSTYLE);
            EXPECT_NE(dialog_->GetState().CurrentViewStyle, style);
            answeredWhileLoading = true;
        }
        // Sleeps until a message arrives, but for one second at most, so that the deadline is
        // looked at even when nothing comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        MSG message;
        // The queue is emptied completely, since the wait above does not wake for messages that
        // were already there when the queue was last looked at.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
    }
    ASSERT_EQ(dialog_->GetIconsShown(), count);
    ASSERT_TRUE(Catalogue().WaitForIcons(60000)) << "the last icon is announced just before the load ends";

    // Each item's image is at its entry's position; entries of one kind show one picture, and the
    // two kinds show the pictures the system gives them.
    HIMAGELIST large = dialog_->GetLargeImages();
    HIMAGELIST small = dialog_->GetSmallImages();
    ASSERT_EQ(ImageList_GetImageCount(large), static_cast<int>(count));
    ASSERT_EQ(ImageList_GetImageCount(small), static_cast<int>(count));
    SHFILEINFOW exeInfo = {}, txtInfo = {};
    // With this flag the shell returns the system's own image list and puts the file's index into
    // iIcon. The list belongs to the system and must not be destroyed here.
    const auto systemImages = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(Catalogue().GetEntry(0).Path.Get(), 0, &exeInfo, sizeof exeInfo, SHGFI_SYSICONINDEX));
    SHGetFileInfoW(Catalogue().GetEntry(1).Path.Get(), 0, &txtInfo, sizeof txtInfo, SHGFI_SYSICONINDEX);
    // Where a system shows both kinds with one picture, the two must be equal in the dialog as
    // well, so the expectation is measured and not fixed.
    const bool kindsDiffer = ImagePixels(systemImages, exeInfo.iIcon) != ImagePixels(systemImages, txtInfo.iIcon);
    for (HIMAGELIST images : {large, small}) {
        // Entries 0 and 1 are the samples for the two kinds; every other entry is compared with
        // the one of its own extension.
        const std::vector<DWORD> exe = ImagePixels(images, 0);
        const std::vector<DWORD> txt = ImagePixels(images, 1);
        EXPECT_EQ(exe != txt, kindsDiffer);
        for (unsigned i = 0; i < count; ++i) {
            EXPECT_EQ(ItemImage(static_cast<int>(i)), static_cast<int>(i));
            const std::wstring path = Catalogue().GetEntry(i).Path.Get();
            const bool isExe = path.compare(path.size() - 4, 4, L".exe") == 0;
            // As neighbours are of different kinds, an icon that slipped by one place shows
            // wherever the two pictures differ.
            ASSERT_EQ(ImagePixels(images, static_cast<int>(i)), isExe ? exe : txt) << i;
        }
    }

    // A second opening finds every icon loaded.
    Close();
    Open(2);
    // No messages are run between opening and this check, so the icons must have been taken over
    // during the opening itself.
    EXPECT_EQ(dialog_->GetIconsShown(), count);
    // Entries 0 and 2 are both .exe files, so the lists made for this opening must show one
    // picture for them.
    EXPECT_EQ(ImagePixels(dialog_->GetLargeImages(), 2), ImagePixels(dialog_->GetLargeImages(), 0));
}
