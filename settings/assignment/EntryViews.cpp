// The assignment dialog's two entry views: the list of the flat catalogue (icons or report) and the
// Start Menu tree, created and filled when the dialog starts.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <cwchar>
#include <utility>

#include "AssignmentDialog.h"
#include "ButtonRules.h"
#include "CcHandles.h"
#include "Dpi.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

// "List view window" and "tree view window": the controls' own names.
const wchar_t kEntryListName[] = L"\u30ea\u30b9\u30c8\u30d3\u30e5\u30fc\u30a6\u30a3\u30f3\u30c9\u30a6";
const wchar_t kEntryTreeName[] = L"\u30c4\u30ea\u30fc\u30d3\u30e5\u30fc\u30a6\u30a3\u30f3\u30c9\u30a6";

namespace {

constexpr DWORD kListStyle = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
// The list holds no items: it asks the dialog for what it draws.
constexpr DWORD kListDataStyle = LVS_OWNERDATA;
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

int CAssignmentDialog::GetEntryImage(int index) const {
    return index >= 0 && static_cast<size_t>(index) < m_entryImages.size() ? m_entryImages[index] : I_IMAGENONE;
}

void CAssignmentDialog::ShowReportStyle() {
    // The report's one column, named by the language file.
    std::wstring title = m_program.GetTexts().Text(textkey::kListViewColumnName);
    LVCOLUMNW column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = kNameColumnFormat;
    column.cx = kNameColumnWidth;
    column.pszText = &title[0];
    column.iSubItem = 0;
    HWND list = GetItem(IDC_ENTRY_LIST);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    SetWindowLongPtrW(list, GWL_STYLE, GetWindowLongPtrW(list, GWL_STYLE) | LVS_REPORT);
}

int CAssignmentDialog::CreateEntryList() {
    HWND list = CreateWindowExW(0, WC_LISTVIEWW, kEntryListName, kListStyle | kListDataStyle, 0, 0, 0, 0, GetWindow(),
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_ENTRY_LIST)), GetModule(), nullptr);
    if (!list) {
        return 0;
    }
    if (HasButton() && IsViewStyle(m_record.ViewStyle, ViewStyle::Report)) {
        ShowReportStyle();
    }
    return 1;
}

int CAssignmentDialog::LoadEntryIcons(unsigned from, unsigned to) {
    if (!m_largeImages || !m_smallImages) {
        return 0;
    }
    to = to < m_listedEntries ? to : m_listedEntries;
    for (unsigned i = from; i < to; ++i) {
        ShowEntryIcon(i);
    }
    return 1;
}

void CAssignmentDialog::ShowEntryIcon(unsigned index) {
    const CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    if (index >= m_listedEntries || m_iconShown[index] || !catalogue.IsIconSettled(index)) {
        return;
    }
    if (m_rescaledImages) {
        // The lists were made again at another scale: this icon from the system at that size too.
        ReplaceWithSystemIcon(index);
    } else {
        m_program.GetCatalogue().CopyIcons(m_largeImages, m_smallImages, index, index + 1);
    }
    // Each entry at its own position in both lists; a file gone before its icons has no image.
    m_entryImages[index] = catalogue.HasNoIcons(index) ? I_IMAGENONE : static_cast<int>(index);
    m_iconShown[index] = 1;
    ++m_iconsShown;
    // Only its own item is drawn again.
    SendDlgItemMessageW(GetWindow(), IDC_ENTRY_LIST, LVM_REDRAWITEMS, index, index);
}

void CAssignmentDialog::ShowArrivedTreeIcons() {
    const CStartMenu* menu = m_state.StartMenu.get();
    HWND tree = GetItem(IDC_ENTRY_TREE);
    for (auto at = m_treeItemsWaiting.begin(); menu && at != m_treeItemsWaiting.end();) {
        bool folder = false;
        const wchar_t* path = menu->GetPathOfParameter(at->second, &folder);
        if (path && m_program.GetCatalogue().GetTreeImage(path) == -1) {
            ++at;
            continue;
        }
        // TVM_GETITEMRECT takes the item in the rectangle's first bytes.
        RECT item = {};
        static_assert(sizeof(RECT) >= sizeof(HTREEITEM), "an item fits into a rectangle");
        memcpy(&item, &at->first, sizeof(HTREEITEM));
        if (SendMessageW(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&item))) {
            InvalidateRect(tree, &item, FALSE);
        }
        at = m_treeItemsWaiting.erase(at);
    }
}

BOOL CAssignmentDialog::OnMessage(UINT message, WPARAM, LPARAM) {
    if (m_destroying) {
        return FALSE;
    }
    switch (message) {
    case kShowSelectionMessage:
        OnShowSelection();
        return TRUE;
    case kCatalogueIconsMessage:
        OnIconsArrived();
        return TRUE;
    default:
        return FALSE;
    }
}

void CAssignmentDialog::OnShowSelection() {
    HWND list = GetItem(IDC_ENTRY_LIST);
    const LRESULT selected = SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
    if (selected >= 0 && IsWindowVisible(list)) {
        // Wine lays an owner-data icon view out at its first paint, and scrolls only after it.
        UpdateWindow(list);
        SendMessageW(list, LVM_ENSUREVISIBLE, static_cast<WPARAM>(selected), FALSE);
    }
}

void CAssignmentDialog::OnIconsArrived() {
    // A slice of at most kSliceMilliseconds at a time, so that a long run of arrivals never holds up
    // the dialog's input: the rest follows through the queue, behind whatever input came meanwhile.
    constexpr DWORD kSliceMilliseconds = 25;
    CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    catalogue.IconsTaken(GetWindow());
    catalogue.TakeArrivals(&m_arrivalPosition, &m_arrivals);
    const DWORD start = GetTickCount();
    size_t taken = 0;
    while (taken < m_arrivals.size() && GetTickCount() - start < kSliceMilliseconds) {
        ShowEntryIcon(m_arrivals[taken++]);
    }
    m_arrivals.erase(m_arrivals.begin(), m_arrivals.begin() + static_cast<std::ptrdiff_t>(taken));
    ShowArrivedTreeIcons();
    if (!m_arrivals.empty()) {
        PostMessageW(GetWindow(), kCatalogueIconsMessage, 0, 0);
    }
}

void CAssignmentDialog::OnListDisplayInfo(NMLVDISPINFOW* info) {
    const int item = info->item.iItem;
    if (item < 0 || static_cast<unsigned>(item) >= m_listedEntries) {
        return;
    }
    CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    const auto index = static_cast<unsigned>(item);
    if ((info->item.mask & LVIF_TEXT) && info->item.pszText && info->item.cchTextMax > 0) {
        lstrcpynW(info->item.pszText, catalogue.NameOf(index), info->item.cchTextMax);
    }
    if (info->item.mask & LVIF_IMAGE) {
        info->item.iImage = GetEntryImage(item);
        // What the list draws has its icons loaded first.
        if (!m_iconShown[index]) {
            catalogue.WantIcon(index);
        }
    }
}

int CAssignmentDialog::OnListFindItem(const NMLVFINDITEMW* find) const {
    // Typing in the list: the next item from the start whose name begins with the typed text.
    const LVFINDINFOW& wanted = find->lvfi;
    if (!(wanted.flags & (LVFI_STRING | LVFI_PARTIAL)) || !wanted.psz || m_listedEntries == 0) {
        return -1;
    }
    const int length = lstrlenW(wanted.psz);
    const CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    const unsigned start = find->iStart >= 0 && static_cast<unsigned>(find->iStart) < m_listedEntries
                               ? static_cast<unsigned>(find->iStart) : 0;
    for (unsigned step = 0; step < m_listedEntries; ++step) {
        const unsigned index = (start + step) % m_listedEntries;
        const wchar_t* name = catalogue.NameOf(index);
        const int nameLength = lstrlenW(name);
        const bool partial = (wanted.flags & LVFI_PARTIAL) != 0;
        if ((partial ? nameLength >= length : nameLength == length) &&
            CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, name, length, wanted.psz, length) == CSTR_EQUAL) {
            return static_cast<int>(index);
        }
    }
    return -1;
}

void CAssignmentDialog::OnTreeDisplayInfo(NMTVDISPINFOW* info) {
    CStartMenu* menu = m_state.StartMenu.get();
    if (menu && (info->item.mask & TVIF_CHILDREN)) {
        info->item.cChildren = menu->HasChildren(info->item.lParam) ? 1 : 0;
    }
    if (!menu || !(info->item.mask & (TVIF_IMAGE | TVIF_SELECTEDIMAGE))) {
        return;
    }
    bool folder = false;
    const wchar_t* path = menu->GetPathOfParameter(info->item.lParam, &folder);
    if (!path) {
        return;
    }
    CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    int image = catalogue.GetTreeImage(path);
    if (image == -1) {
        // Not loaded yet: asked for ahead of the rest, a kind's placeholder meanwhile.
        catalogue.WantTreeIcon(path);
        m_treeItemsWaiting.emplace(info->item.hItem, info->item.lParam);
    }
    if (image < 0) {
        image = folder ? m_treeFolderImage : m_treeFileImage;
    }
    KeepTreeImage(image);
    info->item.iImage = image;
    info->item.iSelectedImage = image;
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

void CAssignmentDialog::ReplaceWithSystemIcon(unsigned index) {
    const int image = m_program.GetCatalogue().GetSystemImage(index);
    if (image < 0) {
        return;
    }
    for (HIMAGELIST list : {m_largeImages, m_smallImages}) {
        int width = 0;
        int height = 0;
        ImageList_GetIconSize(list, &width, &height);
        HIMAGELIST source = SystemImagesOfAtLeast(width);
        CcIcon icon(source ? ImageList_GetIcon(source, image, ILD_NORMAL) : nullptr);
        if (icon) {
            ImageList_ReplaceIcon(list, static_cast<int>(index), icon.Get());
        }
    }
}

void CAssignmentDialog::KeepTreeImage(int image) {
    // After a change of scale the tree draws from a copy of the system's icons made then: an icon the
    // system got later is added to it first.
    if (!m_treeImages || image < ImageList_GetImageCount(m_treeImages.Get())) {
        return;
    }
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(m_treeImages.Get(), &width, &height);
    HIMAGELIST source = SystemImagesOfAtLeast(width);
    const int from = ImageList_GetImageCount(m_treeImages.Get());
    ImageList_SetImageCount(m_treeImages.Get(), static_cast<UINT>(image) + 1);
    for (int i = from; source && i <= image; ++i) {
        CcIcon icon(ImageList_GetIcon(source, i, ILD_NORMAL));
        if (icon) {
            ImageList_ReplaceIcon(m_treeImages.Get(), i, icon.Get());
        }
    }
}

void CAssignmentDialog::OnDpiChanged(UINT dpi, const RECT& suggested) {
    CDialog::OnDpiChanged(dpi, suggested);
    HWND dialog = GetWindow();
    HWND list = GetItem(IDC_ENTRY_LIST);
    HWND tree = GetItem(IDC_ENTRY_TREE);
    if (list && m_largeImages) {
        // Every entry's icon from the shell at the new sizes: none of them is an enlarged one.
        const CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
        const int count = static_cast<int>(m_listedEntries);
        std::vector<char> settled(m_listedEntries, 0);
        auto entryImage = [&](int i) {
            const auto index = static_cast<unsigned>(i);
            const int image = catalogue.GetSystemImage(index);
            settled[index] = image >= 0 || catalogue.HasNoIcons(index);
            return image;
        };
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
            // Icons arriving from now on come from the system at the new sizes too.
            m_rescaledImages = true;
            for (unsigned i = 0; i < m_listedEntries; ++i) {
                if (settled[i] && !m_iconShown[i]) {
                    m_iconShown[i] = 1;
                    m_entryImages[i] = catalogue.HasNoIcons(i) ? I_IMAGENONE : static_cast<int>(i);
                    ++m_iconsShown;
                }
            }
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
    PlaceEntryView(m_state.CurrentViewStyle == ViewStyle::Tree ? IDC_ENTRY_TREE : IDC_ENTRY_LIST);
    InvalidateRect(dialog, nullptr, TRUE);
}

int CAssignmentDialog::CreateEntryViews() {
    HWND dialog = GetWindow();
    CStartMenuCatalogue& catalogue = m_program.GetCatalogue();
    // The listing was made when the program started; the loading goes on in the background while the
    // views show what they draw: names are worked out as items are drawn, icons asked for first.
    catalogue.StartLoading();
    if (!CreateEntryList()) {
        return 0;
    }
    HWND tree = CreateWindowExW(0, WC_TREEVIEWW, kEntryTreeName, kTreeStyle, 0, 0, 0, 0, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_ENTRY_TREE)), GetModule(), nullptr);
    if (!tree) {
        return 0;
    }
    // The placeholders of the tree's icons until the loading has them: a folder's, a document's.
    SHFILEINFOW kind = {};
    if (SHGetFileInfoW(L"folder", FILE_ATTRIBUTE_DIRECTORY, &kind, sizeof kind,
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES)) {
        m_treeFolderImage = kind.iIcon;
    }
    if (SHGetFileInfoW(L"file", FILE_ATTRIBUTE_NORMAL, &kind, sizeof kind,
                       SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_USEFILEATTRIBUTES)) {
        m_treeFileImage = kind.iIcon;
    }
    if (m_state.StartMenu) {
        m_state.StartMenu->AttachOnDemand(dialog, IDC_ENTRY_TREE);
    }

    // Files dropped on the command-line field arrive at its window procedure.
    HWND field = GetItem(IDC_ASSIGNMENT_CMDLINE);
    DragAcceptFiles(field, TRUE);
    m_state.CommandLineSubclassed =
        SetWindowSubclass(field, CommandLineFieldProc, kCommandLineSubclass, reinterpret_cast<DWORD_PTR>(this)) != FALSE;

    // The catalogue's image lists as they are now, copied: an image per entry, at its position, the
    // icons not yet loaded as placeholders that ShowEntryIcon replaces as they arrive.
    HWND list = GetItem(IDC_ENTRY_LIST);
    const unsigned count = catalogue.GetCount();
    m_listedEntries = count;
    m_entryImages.assign(count, 0);
    m_iconShown.assign(count, 0);
    m_iconsShown = 0;
    m_arrivals.clear();
    std::vector<char> settled;
    unsigned loaded = 0;
    CcImageList large;
    CcImageList small;
    if (catalogue.CopyImageLists(large, small, &loaded, &m_arrivalPosition, &settled)) {
        for (unsigned i = 0; i < count && i < settled.size(); ++i) {
            if (settled[i]) {
                m_iconShown[i] = 1;
                ++m_iconsShown;
                m_entryImages[i] = catalogue.HasNoIcons(i) ? I_IMAGENONE : static_cast<int>(i);
            }
        }
    } else {
        const UINT dpi = WindowDpi(dialog);
        large.Reset(ImageList_Create(MetricForDpi(SM_CXICON, dpi), MetricForDpi(SM_CYICON, dpi), ILC_COLOR24,
                                     kImageListSize, kImageListGrowth));
        small.Reset(ImageList_Create(MetricForDpi(SM_CXSMICON, dpi), MetricForDpi(SM_CYSMICON, dpi), ILC_COLOR24,
                                     kImageListSize, kImageListGrowth));
        // Nothing will arrive.
        m_iconShown.assign(count, 1);
        m_iconsShown = count;
    }
    for (unsigned i = 0; i < count; ++i) {
        if (!m_iconShown[i]) {
            m_entryImages[i] = static_cast<int>(i);
        }
    }
    // The list view destroys the lists it holds when it goes: from here on they are borrowed.
    m_largeImages = large.Get();
    m_smallImages = small.Get();
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_NORMAL, reinterpret_cast<LPARAM>(large.Release()));
    SendMessageW(list, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(small.Release()));
    catalogue.Subscribe(dialog);
    m_subscribed = true;
    // What arrived between the copy and the subscription.
    PostMessageW(dialog, kCatalogueIconsMessage, 0, 0);

    // The list holds no items of its own: it asks for what it draws (LVN_GETDISPINFO).
    SendMessageW(list, LVM_SETITEMCOUNT, count, LVSICF_NOINVALIDATEALL);
    SendDlgItemMessageW(dialog, IDC_ASSIGNMENT_EXPLANATION, EM_LIMITTEXT, kTextChars - 1, 0);
    LoadRecord();
    // Wine's owner-data icon view scrolls to an item only once it has been drawn: the selection is
    // brought into view again when the dialog shows.
    PostMessageW(dialog, kShowSelectionMessage, 0, 0);
    return 1;
}

}  // namespace settings
