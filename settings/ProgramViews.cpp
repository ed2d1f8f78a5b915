// The assignment dialog's two program views: the list of the flat catalogue (icons or report) and the
// Start Menu tree, created and filled when the dialog starts.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <utility>

#include "ButtonDialog.h"
#include "CcHandles.h"
#include "Dpi.h"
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

// Image lists of 500 images that grow by 10, for a dialog without the catalogue's lists.
constexpr int kImageListSize = 500;
constexpr int kImageListGrowth = 10;

}  // namespace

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

int CButtonDialog::CreateProgramListView() {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, kProgramListName, kListStyle, 0, 0, 0, 0, GetWindow(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRAM_LIST)), GetModule(), nullptr);
    if (!list) {
        return 0;
    }
    if (HasButton() && m_record.ViewStyle == kViewReport) {
        wchar_t title[kUiTextChars];
        m_program.CopyText(textkey::kListViewColumnName, title, kUiTextChars);
        InsertNameColumn(title);
        SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_REPORT);
    }
    return 1;
}

int CButtonDialog::LoadEntryIcons(unsigned from, unsigned to) {
    if (!m_largeImages || !m_smallImages) {
        return 0;
    }
    const CProgramCatalogue& catalogue = m_program.GetCatalogue();
    to = to < m_listedEntries ? to : m_listedEntries;
    if (from >= to) {
        return 1;
    }
    m_program.GetCatalogue().CopyIcons(m_largeImages, m_smallImages, from, to);
    HWND list = GetItem(IDC_PROGRAM_LIST);
    for (unsigned i = from; i < to; ++i) {
        // Each entry at its own position in both lists; a file gone before its icons has no image.
        const int image = catalogue.HasNoIcons(i) ? I_IMAGENONE : static_cast<int>(i);
        m_entryImages[i] = image;
        if (image == I_IMAGENONE) {
            LVITEMW item = {};
            item.mask = LVIF_IMAGE;
            item.iItem = static_cast<int>(i);
            item.iImage = I_IMAGENONE;
            SendMessageW(list, LVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    }
    SendMessageW(list, LVM_REDRAWITEMS, from, to - 1);
    return 1;
}

BOOL CButtonDialog::OnMessage(UINT message, WPARAM, LPARAM) {
    if (message != kCatalogueIconsMessage || m_destroying) {
        return FALSE;
    }
    // A slice of at most kSliceMilliseconds at a time, so that a long run of arrivals never holds up
    // the dialog's input: the rest follows through the queue, behind whatever input came meanwhile.
    constexpr DWORD kSliceMilliseconds = 25;
    CProgramCatalogue& catalogue = m_program.GetCatalogue();
    catalogue.IconsTaken(GetWindow());
    const unsigned loaded = catalogue.GetIconsLoaded();
    const DWORD start = GetTickCount();
    while (m_iconsShown < loaded && GetTickCount() - start < kSliceMilliseconds) {
        const unsigned to = m_iconsShown + 4 < loaded ? m_iconsShown + 4 : loaded;
        LoadEntryIcons(m_iconsShown, to);
        m_iconsShown = to;
    }
    if (m_iconsShown < loaded) {
        PostMessageW(GetWindow(), kCatalogueIconsMessage, 0, 0);
    }
    return TRUE;
}

namespace {

// IImageList, which the shell's image lists are (and which may be used as an HIMAGELIST).
const IID kImageListInterface = {0x46eb5926, 0x582e, 0x4017, {0x9f, 0xdf, 0xe8, 0x99, 0x8d, 0xaa, 0x09, 0x50}};

// The smallest of the system's image lists whose icons are at least `size` pixels wide (the largest when
// none is): reduced to `size`, its icons stay sharp.
HIMAGELIST SystemImagesOfAtLeast(int size) {
    HIMAGELIST best = nullptr;
    int bestSize = 0;
    for (int kind : {SHIL_SMALL, SHIL_LARGE, SHIL_EXTRALARGE, SHIL_JUMBO}) {
        void* images = nullptr;
        if (FAILED(SHGetImageList(kind, kImageListInterface, &images)) || !images) {
            continue;
        }
        int width = 0;
        int height = 0;
        auto* list = static_cast<HIMAGELIST>(images);
        ImageList_GetIconSize(list, &width, &height);
        const bool fits = width >= size;
        const bool bestFits = bestSize >= size;
        if (!best || (fits && (!bestFits || width < bestSize)) || (!fits && !bestFits && width > bestSize)) {
            best = list;
            bestSize = width;
        }
    }
    return best;
}

// A list of `count` images of `size` pixels; image i is the system's icon `systemImage(i)` (none for -1).
template <typename SystemImage>
CcImageList SystemIconsAt(int size, int count, UINT flags, SystemImage systemImage) {
    CcImageList list(ImageList_Create(size, size, flags, count > 0 ? count : 1, 10));
    HIMAGELIST source = SystemImagesOfAtLeast(size);
    if (!list) {
        return list;
    }
    ImageList_SetImageCount(list.Get(), static_cast<UINT>(count));
    for (int i = 0; source && i < count; ++i) {
        const int image = systemImage(i);
        if (image < 0) {
            continue;
        }
        CcIcon icon(ImageList_GetIcon(source, image, ILD_NORMAL));
        if (icon) {
            ImageList_ReplaceIcon(list.Get(), i, icon.Get());
        }
    }
    return list;
}

}  // namespace

void CButtonDialog::OnDpiChanged(UINT dpi, const RECT& suggested) {
    CDialog::OnDpiChanged(dpi, suggested);
    HWND dialog = GetWindow();
    HWND list = GetItem(IDC_PROGRAM_LIST);
    HWND tree = GetItem(IDC_PROGRAM_TREE);
    if (list && m_largeImages) {
        // Every entry's icon from the shell at the new sizes: none of them is an enlarged one.
        const CProgramCatalogue& catalogue = m_program.GetCatalogue();
        const int count = static_cast<int>(m_listedEntries);
        auto entryImage = [&](int i) { return catalogue.GetSystemImage(static_cast<unsigned>(i)); };
        CcImageList large = SystemIconsAt(MetricForDpi(SM_CXICON, dpi), count, ILC_COLOR24, entryImage);
        CcImageList small = SystemIconsAt(MetricForDpi(SM_CXSMICON, dpi), count, ILC_COLOR24, entryImage);
        if (large && small) {
            m_largeImages = large.Get();
            m_smallImages = small.Get();
            // The list view gives back the lists it had; they are this dialog's to destroy now.
            CcImageList oldLarge(reinterpret_cast<HIMAGELIST>(
                SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large.Release()))));
            CcImageList oldSmall(reinterpret_cast<HIMAGELIST>(
                SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small.Release()))));
            // The icons still arriving from the catalogue come at the old size: these are complete.
            m_iconsShown = m_listedEntries;
        }
    }
    if (tree) {
        // The tree's items carry the system's indices: a copy of every system icon at the new size.
        void* systemSmall = nullptr;
        int systemCount = 0;
        if (SUCCEEDED(SHGetImageList(SHIL_SMALL, kImageListInterface, &systemSmall)) && systemSmall) {
            systemCount = ImageList_GetImageCount(static_cast<HIMAGELIST>(systemSmall));
        }
        CcImageList images = SystemIconsAt(MetricForDpi(SM_CXSMICON, dpi), systemCount, ILC_COLOR32 | ILC_MASK,
                                           [](int i) { return i; });
        if (images) {
            // The tree does not destroy its lists: the one it had before goes here.
            SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images.Get()));
            m_treeImages = std::move(images);
        }
    }
    KeepLabelOffField(dialog);
    PlaceProgramView(m_state.CurrentViewStyle == kViewTree ? IDC_PROGRAM_TREE : IDC_PROGRAM_LIST);
    InvalidateRect(dialog, nullptr, TRUE);
}

int CButtonDialog::CreateProgramViews() {
    HWND dialog = GetWindow();
    CProgramCatalogue& catalogue = m_program.GetCatalogue();
    // Names and the tree are loaded off this thread from the program's start; a dialog opened before
    // they are all in waits for them, since the program choice finds entries by their texts.
    catalogue.WaitForNames();
    if (!CreateProgramListView()) {
        return 0;
    }
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, kProgramTreeName, kTreeStyle, 0, 0, 0, 0, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRAM_TREE)), GetModule(), nullptr);
    if (!tree) {
        return 0;
    }
    if (m_state.StartMenu) {
        m_state.StartMenu->AttachListing(dialog, IDC_PROGRAM_TREE, catalogue.GetTreeListing());
    }

    // Files dropped on the command-line field arrive at its window procedure.
    HWND field = GetItem(IDC_BTNXXDLG_CMDLINE);
    DragAcceptFiles(field, TRUE);
    m_state.CommandLineSubclassed =
        SetWindowSubclass(field, CommandLineFieldProc, kCommandLineSubclass, reinterpret_cast<DWORD_PTR>(this)) != FALSE;

    // The catalogue's image lists as they are now, copied: an image per entry, at its position, the
    // icons not yet loaded as placeholders that LoadEntryIcons replaces as they arrive.
    HWND list = GetItem(IDC_PROGRAM_LIST);
    const unsigned count = catalogue.GetCount();
    m_listedEntries = count;
    unsigned loaded = 0;
    if (!catalogue.CopyImageLists(&m_largeImages, &m_smallImages, &loaded)) {
        const UINT dpi = WindowDpi(dialog);
        m_largeImages = ImageList_Create(MetricForDpi(SM_CXICON, dpi), MetricForDpi(SM_CYICON, dpi),
                                         ILC_COLOR24, kImageListSize, kImageListGrowth);
        m_smallImages = ImageList_Create(MetricForDpi(SM_CXSMICON, dpi),
                                         MetricForDpi(SM_CYSMICON, dpi), ILC_COLOR24, kImageListSize,
                                         kImageListGrowth);
        loaded = count;  // nothing will arrive
    }
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(m_largeImages));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(m_smallImages));
    m_iconsShown = loaded < count ? loaded : count;
    m_entryImages.assign(count, I_IMAGENONE);
    for (unsigned i = 0; i < count; ++i) {
        m_entryImages[i] = catalogue.HasNoIcons(i) && i < m_iconsShown ? I_IMAGENONE : static_cast<int>(i);
    }
    catalogue.Subscribe(dialog);
    m_subscribed = true;
    // What arrived between the copy and the subscription.
    PostMessageW(dialog, kCatalogueIconsMessage, 0, 0);

    // The list is not drawn while it fills: every insertion would otherwise arrange and invalidate it.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    SendMessageW(list, LVM_SETITEMCOUNT, count, 0);
    for (unsigned i = 0; i < count; ++i) {
        const CatalogueEntry& entry = catalogue.GetEntry(i);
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
    LoadButtonDialog();
    return 1;
}

}  // namespace settings
