// The assignment dialog's two program views: the list of the flat catalogue (icons or report) and the
// Start Menu tree, created and filled when the dialog starts.
#include <windows.h>
#include <shellapi.h>
#include <shlwapi.h>

#include <cwchar>
#include <new>

#include "ButtonDialog.h"
#include "CcException.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

// "List view window" and "tree view window": the controls' own names.
const wchar_t kProgramListName[] = L"\u30ea\u30b9\u30c8\u30d3\u30e5\u30fc\u30a6\u30a3\u30f3\u30c9\u30a6";
const wchar_t kProgramTreeName[] = L"\u30c4\u30ea\u30fc\u30d3\u30e5\u30fc\u30a6\u30a3\u30f3\u30c9\u30a6";

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
constexpr DWORD kTreeStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_HSCROLL | WS_TABSTOP | TVS_HASBUTTONS |
                             TVS_HASLINES | TVS_LINESATROOT | TVS_DISABLEDRAGDROP | TVS_SHOWSELALWAYS;
static_assert(kListStyle == 0x5081000C && kTreeStyle == 0x50910037, "the views' window styles");

// The report list's one column.
constexpr int kNameColumnFormat = 4;  // no justification bits: left-aligned
constexpr int kNameColumnWidth = 400;

// Image lists of 500 images that grow by 10; a larger catalogue gets lists of its own size at once, as
// each growth by 10 copies the whole list (at 2022 entries that was a third of the time spent adding
// the icons).
constexpr int kImageListSize = 500;
constexpr int kImageListGrowth = 10;

}  // namespace

int SetEntryDisplayName(const wchar_t* text, CatalogueEntry& entry) {
    const wchar_t* source = text ? text : L"";
    const size_t length = wcslen(source);
    auto* copy = new (std::nothrow) wchar_t[length + 1];
    if (!copy) {
        throw CcExceptionMemory();
    }
    wmemcpy(copy, source, length + 1);
    delete[] entry.DisplayName;
    entry.DisplayName = copy;
    return 1;
}

int CButtonDialog::GetEntryImage(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_entryImages.size() ? m_entryImages[index] : I_IMAGENONE;
}

void CButtonDialog::InsertNameColumn(const wchar_t* title) {
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kNameColumnFormat;
    column.cx = kNameColumnWidth;
    column.pszText = const_cast<wchar_t*>(title);
    column.iSubItem = 0;
    SendDlgItemMessageW(GetWindow(), IDC_PROGRAM_LIST, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
}

int CButtonDialog::CreateProgramListView(int index) {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, kProgramListName, kListStyle, 0, 0, 0, 0, GetWindow(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRAM_LIST)), GetModule(), nullptr);
    if (!list) {
        return 0;
    }
    if (index >= 0 && index < kButtonCount && m_program.Records[index].ViewStyle == kViewReport) {
        wchar_t title[kUiTextChars];
        m_program.CopyText(textkey::kListViewColumnName, title, kUiTextChars);
        InsertNameColumn(title);
        SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_REPORT);
    }
    return 1;
}

int CButtonDialog::LoadEntryIcons(const wchar_t* path, int index) {
    if (!PathFileExistsW(path)) {
        return 0;
    }
    if (!m_largeImages) {
        return 0;
    }
    SHFILEINFOW large = {};
    int largeImage = -1;
    if (SHGetFileInfoW(path, 0, &large, sizeof large, SHGFI_ICON | SHGFI_DISPLAYNAME) && large.hIcon) {
        largeImage = ImageList_ReplaceIcon(m_largeImages, -1, large.hIcon);
        // The display name as the shell gives it, percent signs and all.
        if (index >= 0 && static_cast<unsigned>(index) < g_programCatalogue.count) {
            SetEntryDisplayName(large.szDisplayName, g_programCatalogue.entries[index]);
        }
    }
    if (!m_smallImages) {
        if (large.hIcon) {
            DestroyIcon(large.hIcon);
        }
        return 0;
    }
    SHFILEINFOW small = {};
    int smallImage = -1;
    if (SHGetFileInfoW(path, 0, &small, sizeof small, SHGFI_ICON | SHGFI_SMALLICON) && small.hIcon) {
        smallImage = ImageList_ReplaceIcon(m_smallImages, -1, small.hIcon);
        DestroyIcon(small.hIcon);
    }
    // An item has one image position for both lists: each entry adds to both lists or to neither, so
    // that one missing icon does not shift the images of every entry after it.
    if (largeImage >= 0 && smallImage < 0) {
        smallImage = ImageList_ReplaceIcon(m_smallImages, -1, large.hIcon);  // scaled to the small size
    } else if (largeImage < 0 && smallImage >= 0) {
        ImageList_Remove(m_smallImages, smallImage);
        smallImage = -1;
    }
    if (large.hIcon) {
        DestroyIcon(large.hIcon);
    }
    if (index >= 0 && static_cast<size_t>(index) < m_entryImages.size()) {
        m_entryImages[index] = largeImage >= 0 && largeImage == smallImage ? largeImage : I_IMAGENONE;
    }
    return 1;
}

int CButtonDialog::CreateProgramViews() {
    HWND dialog = GetWindow();
    if (!CreateProgramListView(m_program.CurrentButton - 1)) {
        return 0;
    }
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, kProgramTreeName, kTreeStyle, 0, 0, 0, 0, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRAM_TREE)), GetModule(), nullptr);
    if (!tree) {
        return 0;
    }
    if (m_state.StartMenu) {
        m_state.StartMenu->Attach(dialog, IDC_PROGRAM_TREE);
    }

    // Files dropped on the command-line field arrive at its window procedure.
    HWND field = GetItem(IDC_BTNXXDLG_CMDLINE);
    DragAcceptFiles(field, TRUE);
    m_state.PreviousCommandLineProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(field, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CommandLineFieldProc)));

    HWND list = GetItem(IDC_PROGRAM_LIST);
    const unsigned count = g_programCatalogue.count;
    const int initialSize = count > static_cast<unsigned>(kImageListSize) ? static_cast<int>(count) : kImageListSize;
    m_largeImages = ImageList_Create(32, 32, ILC_COLOR24, initialSize, kImageListGrowth);
    m_smallImages = ImageList_Create(16, 16, ILC_COLOR24, initialSize, kImageListGrowth);
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(m_largeImages));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_smallImages));

    m_entryImages.assign(count, I_IMAGENONE);
    for (unsigned i = 0; i < count; ++i) {
        LoadEntryIcons(g_programCatalogue.entries[i].Path, static_cast<int>(i));
    }
    // The list is not drawn while it fills: every insertion would otherwise arrange and invalidate it.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, count, 0);
    for (unsigned i = 0; i < count; ++i) {
        const CatalogueEntry& entry = g_programCatalogue.entries[i];
        LVITEMW item = {};
        item.mask = LVIF_TEXT | LVIF_IMAGE;
        item.iItem = static_cast<int>(i);
        item.iSubItem = 0;
        item.pszText = const_cast<wchar_t*>(entry.DisplayName ? entry.DisplayName : L"");
        item.iImage = m_entryImages[i];
        if (SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)) == -1) {
            SendMessageW(list, WM_SETREDRAW, TRUE, 0);
            return 0;
        }
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    SendDlgItemMessageW(dialog, IDC_BTNXXDLG_EXPLANATION, EM_LIMITTEXT, kTextChars - 1, 0);
    LoadButtonDialog(m_program.CurrentButton - 1);
    return 1;
}

}  // namespace settings
