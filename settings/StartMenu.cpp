#include "StartMenu.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cwchar>
#include <new>
#include <string>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CcException.h"
#include "CcHandles.h"
#include "CcString.h"

namespace {

// Draws `count` neutral images (the window colour) into `list` at once, one strip.
void AddPlaceholders(HIMAGELIST list, int count) {
    int width = 0;
    int height = 0;
    if (!list || count <= 0 || !ImageList_GetIconSize(list, &width, &height)) {
        return;
    }
    CcBitmapHandle strip;
    {
        const CcWindowDC screen(nullptr);
        strip.Reset(CreateCompatibleBitmap(screen.Get(), width * count, height));
    }
    CcMemoryDC dc;
    if (!strip || !dc) {
        return;
    }
    {
        CcSelectObject selected(dc.Get(), strip.Get());
        const RECT all = {0, 0, width * count, height};
        FillRect(dc.Get(), &all, GetSysColorBrush(COLOR_WINDOW));
    }
    ImageList_Add(list, strip.Get(), nullptr);
}

wchar_t* CopyText(const wchar_t* text);

// The entry's display name, as the shell gives it, percent signs and all.
void SetCatalogueName(const wchar_t* text, CatalogueEntry& entry) {
    wchar_t* copy = CopyText(text ? text : L"");
    delete[] entry.DisplayName;
    entry.DisplayName = copy;
}

bool IsDotName(const wchar_t* name) { return lstrcmpiW(name, L".") == 0 || lstrcmpiW(name, L"..") == 0; }

// A junction or symbolic link may lead back to a folder above it, and a chain of them makes the listing
// endless: such folders are never entered, and nothing below kStartMenuDepthLimit levels is listed.
bool IsFolderToEnter(DWORD attributes, int depth) {
    return !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < kStartMenuDepthLimit;
}

wchar_t* CopyText(const wchar_t* text) {
    const size_t length = wcslen(text);
    auto* copy = new (std::nothrow) wchar_t[length + 1];
    if (!copy) {
        throw CcExceptionMemory();
    }
    wmemcpy(copy, text, length + 1);
    return copy;
}

// `folder`, a backslash unless it ends in one, and `name`, into `out`; false when that does not fit.
bool JoinPath(const wchar_t* folder, const wchar_t* name, wchar_t (&out)[kStartMenuTextChars]) {
    const size_t folderLength = wcslen(folder);
    const bool separator = folderLength > 0 && folder[folderLength - 1] != L'\\';
    const size_t nameLength = wcslen(name);
    if (folderLength + (separator ? 1 : 0) + nameLength >= kStartMenuTextChars) {
        return false;
    }
    wmemcpy(out, folder, folderLength);
    size_t at = folderLength;
    if (separator) {
        out[at++] = L'\\';
    }
    wmemcpy(out + at, name, nameLength + 1);
    return true;
}

// The file title of `path` as the C runtime's path splitting gives it into a 256-character buffer: the
// part after the last '\', '/' or drive colon, up to its last dot. False when it would not fit.
bool SplitFileTitle(const wchar_t* path, wchar_t (&title)[256]) {
    const wchar_t* name = path;
    if (path[0] != L'\0' && path[1] == L':') {
        name = path + 2;
    }
    for (const wchar_t* at = name; *at; ++at) {
        if (*at == L'\\' || *at == L'/') {
            name = at + 1;
        }
    }
    const wchar_t* dot = wcsrchr(name, L'.');
    const size_t length = dot ? static_cast<size_t>(dot - name) : wcslen(name);
    if (length >= 256) {
        return false;
    }
    wmemcpy(title, name, length);
    title[length] = L'\0';
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The flat catalogue

struct CProgramCatalogue::Shared {
    // Guards the image lists (a device context is used by one thread at a time: Wine refuses a call
    // on a DC that another thread is in) and the subscribers.
    std::mutex lock;
    CcImageList large;
    CcImageList small;
    std::atomic<unsigned> iconsLoaded{0};
    std::vector<char> noIcons;  // written before the entry's iconsLoaded or the names event
    struct Subscriber {
        HWND window;
        bool posted;
    };
    std::vector<Subscriber> subscribers;
    std::atomic<bool> cancel{false};
    // Set with `cancel`, for the waits that a flag cannot end.
    CcScopedHandle stopped{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle gates[3];
    CcScopedHandle listed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle named{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle iconsDone{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    bool list = false;
    bool load = false;
};

CProgramCatalogue::CProgramCatalogue() : m_shared(new Shared), m_tree(new CStartMenu()) {}

CProgramCatalogue::~CProgramCatalogue() {
    ClearProgramCatalogue();
}

DWORD WINAPI CProgramCatalogue::ScanThread(void* self) {
    auto* catalogue = static_cast<CProgramCatalogue*>(self);
    // Shell links answer through COM: this thread has its own apartment.
    CcComInit com;
    if (catalogue->m_shared->list && catalogue->PassGate(CataloguePhase::Listing)) {
        catalogue->ListStartMenus();
    }
    SetEvent(catalogue->m_shared->listed.Get());
    if (catalogue->m_shared->load) {
        catalogue->Load();
    }
    return 0;
}

int CProgramCatalogue::HoldPhaseAt(CataloguePhase phase, HANDLE gate) {
    CcScopedHandle& held = m_shared->gates[static_cast<int>(phase)];
    HANDLE copy = nullptr;
    if (gate && !DuplicateHandle(GetCurrentProcess(), gate, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0)) {
        return 0;
    }
    held.Reset(copy);
    return 1;
}

bool CProgramCatalogue::PassGate(CataloguePhase phase) const {
    const HANDLE gate = m_shared->gates[static_cast<int>(phase)].Get();
    if (gate) {
        const HANDLE waits[] = {gate, m_shared->stopped.Get()};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
    return !m_shared->cancel;
}

int CProgramCatalogue::StartThread(bool list, bool load) {
    // The listing thread ends before a loading thread starts: one scan thread at a time.
    if (m_thread) {
        WaitForSingleObject(m_thread.Get(), INFINITE);
        m_thread.Reset();
    }
    m_shared->list = list;
    m_shared->load = load;
    m_listStarted = m_listStarted || list;
    m_loadStarted = m_loadStarted || load;
    m_thread.Reset(CreateThread(nullptr, 0, ScanThread, this, 0, nullptr));
    if (!m_thread) {
        // Nothing to wait for: the waits return at once with what there is.
        SetEvent(m_shared->listed.Get());
        if (load) {
            SetEvent(m_shared->named.Get());
            SetEvent(m_shared->iconsDone.Get());
        }
        return 0;
    }
    return 1;
}

void CProgramCatalogue::StopThread() {
    if (!m_thread) {
        return;
    }
    m_shared->cancel = true;
    SetEvent(m_shared->stopped.Get());
    m_tree->CancelAndClear();
    WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Reset();
}

int CProgramCatalogue::BeginStartMenuScan() {
    if (m_listStarted) {
        return m_thread ? 1 : 0;
    }
    return StartThread(true, true);
}

int CProgramCatalogue::ScanStartMenuPrograms() {
    if (!m_listStarted) {
        StartThread(true, false);
    }
    WaitForSingleObject(m_shared->listed.Get(), INFINITE);
    return 1;
}

int CProgramCatalogue::WaitForNames() {
    ScanStartMenuPrograms();
    if (!m_loadStarted) {
        StartThread(false, true);
    }
    WaitForSingleObject(m_shared->named.Get(), INFINITE);
    return 1;
}

unsigned CProgramCatalogue::GetIconsLoaded() const { return m_shared->iconsLoaded.load(std::memory_order_acquire); }

bool CProgramCatalogue::HasNoIcons(unsigned index) const {
    return index < m_shared->noIcons.size() && m_shared->noIcons[index] != 0;
}

bool CProgramCatalogue::WaitForIcons(DWORD milliseconds) const {
    return m_loadStarted && WaitForSingleObject(m_shared->iconsDone.Get(), milliseconds) == WAIT_OBJECT_0;
}

void CProgramCatalogue::ListStartMenus() {
    wchar_t path[MAX_PATH];
    // The common Start Menu first: its entries come before the user's.
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE)) {
        ScanProgramFolder(path, L"*.*");
    }
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        ScanProgramFolder(path, L"*.*");
    }
}

void CProgramCatalogue::Load() {
    // The image lists exist, all placeholders, before the names are announced: an assignment dialog may
    // copy them from then on.
    const int count = static_cast<int>(m_count);
    m_shared->noIcons.assign(m_count, 0);
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        // At the display scale's icon sizes, the sizes of the system's image lists that the icons come
        // from: 32 and 16 pixels at 100 %, 48 and 24 at 150 %. Fixed sizes would shrink or crop them.
        m_shared->large.Reset(ImageList_Create(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                               ILC_COLOR24, count > 0 ? count : 1, 10));
        m_shared->small.Reset(ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                               ILC_COLOR24, count > 0 ? count : 1, 10));
        for (HIMAGELIST list : {m_shared->large.Get(), m_shared->small.Get()}) {
            AddPlaceholders(list, count);
        }
    }
    if (PassGate(CataloguePhase::Names)) {
        LoadNamesAndTree();
    }
    SetEvent(m_shared->named.Get());
    if (PassGate(CataloguePhase::Icons)) {
        LoadIcons();
    }
    SetEvent(m_shared->iconsDone.Get());
}

void CProgramCatalogue::LoadNamesAndTree() {
    // The tree asks the shell for the name and the system icon index of every file and folder; the
    // catalogue's files are among them, so their names and icons come from the same answers. Only files
    // the tree leaves out (hidden ones, duplicates, those past its limit) are asked for again.
    m_tree->List();
    std::unordered_map<std::wstring, int> listed;
    const auto& records = m_tree->GetEntries();
    for (int i = 0; i < records.GetSize(); ++i) {
        if (!(records.ElementAt(i).Attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            listed.emplace(records.ElementAt(i).Path, i);
        }
    }
    m_images.assign(m_count, -1);
    for (unsigned i = 0; i < m_count && !m_shared->cancel; ++i) {
        CatalogueEntry& entry = m_entries[i];
        // A file gone since the listing gets neither a name nor icons.
        if (!PathFileExistsW(entry.Path)) {
            m_shared->noIcons[i] = 1;
            continue;
        }
        const auto known = listed.find(entry.Path);
        if (known != listed.end()) {
            SetCatalogueName(records.ElementAt(known->second).Name, entry);
            m_images[i] = m_tree->GetListedImage(known->second);
            continue;
        }
        SHFILEINFOW info = {};
        if (SHGetFileInfoW(entry.Path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME)) {
            SetCatalogueName(info.szDisplayName, entry);
            m_images[i] = info.iIcon;
        }
    }
}

void CProgramCatalogue::LoadIcons() {
    // Both sizes come out of the system's image lists at the index the shell gave: no further request.
    SHFILEINFOW info = {};
    wchar_t folder[MAX_PATH] = L"";
    GetWindowsDirectoryW(folder, MAX_PATH);
    auto systemLarge = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX));
    auto systemSmall = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    for (unsigned i = 0; i < m_count && !m_shared->cancel; ++i) {
        const int image = m_images[i];
        if (m_shared->noIcons[i] || image < 0) {
            m_shared->noIcons[i] = 1;
        } else {
            CcIcon large(systemLarge ? ImageList_GetIcon(systemLarge, image, ILD_NORMAL) : nullptr);
            CcIcon small(systemSmall ? ImageList_GetIcon(systemSmall, image, ILD_NORMAL) : nullptr);
            if (!large) {
                // The system list did not give it (another thread was drawing from it): ask for it.
                SHFILEINFOW asked = {};
                SHGetFileInfoW(m_entries[i].Path, 0, &asked, sizeof asked, SHGFI_ICON);
                large.Reset(asked.hIcon);
            }
            if (!large) {
                m_shared->noIcons[i] = 1;
            } else {
                std::lock_guard<std::mutex> guard(m_shared->lock);
                ImageList_ReplaceIcon(m_shared->large.Get(), static_cast<int>(i), large.Get());
                // Without a small icon the large one is drawn small: both lists have this entry's image.
                ImageList_ReplaceIcon(m_shared->small.Get(), static_cast<int>(i), small ? small.Get() : large.Get());
            }
        }
        m_shared->iconsLoaded.store(i + 1, std::memory_order_release);
        NotifySubscribers();
    }
}

void CProgramCatalogue::NotifySubscribers() {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    for (Shared::Subscriber& subscriber : m_shared->subscribers) {
        if (!subscriber.posted) {
            subscriber.posted = PostMessageW(subscriber.window, kCatalogueIconsMessage, 0, 0) != FALSE;
        }
    }
}

void CProgramCatalogue::Subscribe(HWND window) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->subscribers.push_back({window, false});
}

void CProgramCatalogue::Unsubscribe(HWND window) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    auto& subscribers = m_shared->subscribers;
    for (size_t i = 0; i < subscribers.size();) {
        if (subscribers[i].window == window) {
            subscribers.erase(subscribers.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

void CProgramCatalogue::IconsTaken(HWND window) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    for (Shared::Subscriber& subscriber : m_shared->subscribers) {
        if (subscriber.window == window) {
            subscriber.posted = false;
        }
    }
}

int CProgramCatalogue::CopyImageLists(HIMAGELIST* large, HIMAGELIST* small, unsigned* loaded) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    CcImageList largeCopy(m_shared->large ? ImageList_Duplicate(m_shared->large.Get()) : nullptr);
    CcImageList smallCopy(m_shared->small ? ImageList_Duplicate(m_shared->small.Get()) : nullptr);
    *loaded = GetIconsLoaded();
    *large = *small = nullptr;
    if (!largeCopy || !smallCopy) {
        return 0;
    }
    *large = largeCopy.Release();
    *small = smallCopy.Release();
    return 1;
}

void CProgramCatalogue::CopyIcons(HIMAGELIST large, HIMAGELIST small, unsigned from, unsigned to) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    for (unsigned i = from; i < to && i < m_count; ++i) {
        if (HasNoIcons(i)) {
            continue;
        }
        for (const auto& pair :
             {std::make_pair(m_shared->large.Get(), large), std::make_pair(m_shared->small.Get(), small)}) {
            CcIcon icon(ImageList_GetIcon(pair.first, static_cast<int>(i), ILD_NORMAL));
            if (icon) {
                ImageList_ReplaceIcon(pair.second, static_cast<int>(i), icon.Get());
            }
        }
    }
}

int CProgramCatalogue::ScanProgramFolder(const wchar_t* folder, const wchar_t* pattern, int depth) {
    CcStringPath path(folder);
    path.AddBackslash();
    path.Append(pattern);

    // First the folder's own files, in listing order.
    WIN32_FIND_DATAW found;
    {
        CcFindHandle listing(FindFirstFileW(path.GetString(), &found));
        if (listing) {
            do {
                if (IsDotName(found.cFileName)) {
                    continue;
                }
                const DWORD attributes = found.dwFileAttributes;
                if ((attributes & FILE_ATTRIBUTE_SYSTEM) ||
                    ((attributes & FILE_ATTRIBUTE_HIDDEN) && (attributes & FILE_ATTRIBUTE_READONLY))) {
                    continue;
                }
                path = path.GetDirectory();
                path.AddBackslash();
                path.Append(found.cFileName);
                // The limit is tested before the folder test: once the table is full, any further entry
                // that passed the filter ends the scan.
                if (m_count == kCatalogueLimit || m_shared->cancel) {
                    return 0;
                }
                if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    AddCatalogueEntry(path.GetString());
                }
            } while (FindNextFileW(listing.Get(), &found));
        }
    }

    // Then every subfolder, hidden and system ones included.
    path = path.GetDirectory();
    path.AddBackslash();
    path.Append(L"*.*");
    CcFindHandle listing(FindFirstFileW(path.GetString(), &found));
    if (!listing) {
        return 1;
    }
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || IsDotName(found.cFileName) ||
            !IsFolderToEnter(found.dwFileAttributes, depth)) {
            continue;
        }
        path = path.GetDirectory();
        path.AddBackslash();
        path.Append(found.cFileName);
        if (!ScanProgramFolder(path.GetString(), pattern, depth + 1)) {
            return 0;
        }
    } while (FindNextFileW(listing.Get(), &found));
    return 1;
}

int CProgramCatalogue::AddCatalogueEntry(const wchar_t* path) {
    if (m_count >= kCatalogueLimit) {
        return 0;
    }
    CatalogueEntry& entry = m_entries[m_count];
    // A slot left from an earlier scan still owns its texts.
    delete[] entry.DisplayName;
    delete[] entry.Path;
    entry.DisplayName = nullptr;
    entry.Path = nullptr;
    entry.Path = CopyText(path);
    ++m_count;
    return 1;
}

void CProgramCatalogue::ClearProgramCatalogue() {
    StopThread();
    m_shared->large.Reset();
    m_shared->small.Reset();
    m_shared->iconsLoaded = 0;
    m_shared->noIcons.clear();
    m_shared->cancel = false;
    for (HANDLE event : {m_shared->stopped.Get(), m_shared->listed.Get(), m_shared->named.Get(),
                         m_shared->iconsDone.Get()}) {
        ResetEvent(event);
    }
    m_tree->ClearRecords();
    m_images.clear();
    m_listStarted = m_loadStarted = false;
    m_count = 0;
}

// ---------------------------------------------------------------------------------------------------
// CStartMenu

CStartMenu::CStartMenu() { m_entries.SetGrowBy(0); }

CStartMenu::~CStartMenu() { ClearRecords(); }

int CStartMenu::Attach(HWND owner, int treeId) {
    m_owner = owner;
    m_tree = GetDlgItem(owner, treeId);
    // Any folder gives the system's small-icon image list; the temporary folder is always there.
    wchar_t folder[MAX_PATH] = L"";
    DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) {
        length = GetWindowsDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) {
            return 1;
        }
    }
    length = static_cast<DWORD>(wcslen(folder));
    if (length == 0) {
        return 1;
    }
    if (folder[length - 1] == L'\\') {
        folder[length - 1] = L'\0';
    }
    SHFILEINFOW info = {};
    auto images = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    if (images) {
        // The list is the system's: the tree uses it and never destroys it.
        SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
        int counter = 0;
        Fill(&counter);
    }
    return 1;
}

void CStartMenu::ClearRecords() {
    m_cancel = 0;
    m_entries.RemoveAll();
    m_mergeIndex.clear();
    m_listedImages.clear();
}

int CStartMenu::List() {
    ClearRecords();
    m_listing = true;
    m_owner = nullptr;
    m_tree = nullptr;
    wchar_t folder[MAX_PATH] = L"";
    GetWindowsDirectoryW(folder, MAX_PATH);
    SHFILEINFOW info = {};
    m_systemImages = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    int counter = 0;
    return Fill(&counter);
}

int CStartMenu::GetListedImage(int position) const {
    return position >= 0 && static_cast<size_t>(position) < m_listedImages.size() ? m_listedImages[position] : 0;
}

int CStartMenu::AttachListing(HWND owner, int treeId, const CStartMenu& listing) {
    ClearRecords();
    m_listing = false;
    m_owner = owner;
    m_tree = GetDlgItem(owner, treeId);
    m_systemImages = listing.m_systemImages;
    if (!m_tree) {
        return 1;
    }
    if (m_systemImages) {
        SendMessageW(m_tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(m_systemImages));
    }
    const auto& records = listing.GetEntries();
    const int count = records.GetSize();
    m_entries.SetSize(count);
    // Each record's children, each list in descending order of the names: the tree view sorts every
    // insertion itself (TVI_SORT, from the first sibling on), so an item smaller than all its siblings
    // so far is placed after one comparison instead of a walk along all of them.
    std::vector<std::vector<int>> children(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        m_entries.ElementAt(i) = records.ElementAt(i);
        const auto parent = reinterpret_cast<INT_PTR>(records.ElementAt(i).ParentItem);
        const size_t slot = records.ElementAt(i).ParentItem == TVI_ROOT ? 0 : static_cast<size_t>(parent);
        if (slot <= static_cast<size_t>(count)) {
            children[slot].push_back(i);
        }
    }
    for (auto& list : children) {
        std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
            return lstrcmpiW(records.ElementAt(a).Name, records.ElementAt(b).Name) > 0;
        });
    }
    std::vector<HTREEITEM> items(static_cast<size_t>(count) + 1, nullptr);
    items[0] = TVI_ROOT;
    // Parents before their children: a walk from the root with a stack of slots.
    std::vector<size_t> pending(1, 0);
    while (!pending.empty() && !m_cancel) {
        const size_t slot = pending.back();
        pending.pop_back();
        for (int child : children[slot]) {
            CStartMenuData& record = m_entries.ElementAt(child);
            const HTREEITEM item = InsertItem(items[slot], listing.GetListedImage(child), record.Index, record.Name);
            if (!item) {
                continue;  // its children stay out with it
            }
            items[static_cast<size_t>(child) + 1] = item;
            record.Item = item;
            record.ParentItem = items[slot];
            pending.push_back(static_cast<size_t>(child) + 1);
        }
    }
    // A record whose item could not be made keeps no token that would pass for an item.
    for (int i = 0; i < count; ++i) {
        if (!items[static_cast<size_t>(i) + 1]) {
            m_entries.ElementAt(i).Item = nullptr;
        }
    }
    return 1;
}

std::wstring CStartMenu::MergeKey(HTREEITEM parent, bool folder, const wchar_t* name) {
    // Same parent, same kind, and the name compared without regard to case: upper-cased here, and every
    // hit checked with lstrcmpiW as the comparison itself.
    std::wstring key = std::to_wstring(reinterpret_cast<UINT_PTR>(parent));
    key += folder ? L"|D|" : L"|F|";
    const size_t start = key.size();
    key += name;
    CharUpperBuffW(&key[start], static_cast<DWORD>(key.size() - start));
    return key;
}

int CStartMenu::FindMergeRecord(HTREEITEM parent, bool folder, const wchar_t* name) const {
    const auto range = m_mergeIndex.equal_range(MergeKey(parent, folder, name));
    // The first record in insertion order wins, as a search from the first record would find it.
    int found = -1;
    for (auto at = range.first; at != range.second; ++at) {
        if (lstrcmpiW(m_entries.ElementAt(at->second).Name, name) == 0 && (found < 0 || at->second < found)) {
            found = at->second;
        }
    }
    return found;
}

int CStartMenu::CancelAndClear() {
    m_cancel = 1;
    if (!m_tree) {
        return 0;
    }
    return static_cast<int>(SendMessageW(m_tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
}

const CStartMenuData* CStartMenu::FindSelectedRecord() {
    if (m_cancel || !m_tree) {
        return nullptr;
    }
    auto selected = reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    if (!selected) {
        return nullptr;
    }
    TVITEMW item = {};
    item.mask = TVIF_HANDLE | TVIF_PARAM;
    item.hItem = selected;
    if (!SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) {
        return nullptr;
    }
    // The parameter, not the item, identifies the record: two files of one name stay apart.
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CStartMenuData& record = m_entries.ElementAt(i);
        if (record.Index == static_cast<int>(item.lParam)) {
            return &record;
        }
    }
    return nullptr;
}

DWORD CStartMenu::GetSelectedAttributes() {
    const CStartMenuData* record = FindSelectedRecord();
    return record ? record->Attributes : 0xFFFFFFFF;
}

int CStartMenu::CopySelected(bool name, wchar_t* out) {
    const CStartMenuData* record = FindSelectedRecord();
    if (!record || !out) {
        return 0;
    }
    const wchar_t* text = name ? record->Name : record->Path;
    const size_t length = wcslen(text);
    // The callers' buffers hold MAX_PATH characters; a longer text is refused, not cut.
    if (length >= MAX_PATH) {
        return 0;
    }
    wmemcpy(out, text, length + 1);
    return 1;
}

int CStartMenu::GetSelectedPath(wchar_t* out) { return CopySelected(false, out); }

int CStartMenu::GetSelectedName(wchar_t* out) { return CopySelected(true, out); }

int CStartMenu::FindItemByPath(const wchar_t* path, HTREEITEM* item) {
    if (m_cancel || !m_tree || !path) {
        return 0;
    }
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CStartMenuData& record = m_entries.ElementAt(i);
        if (lstrcmpW(record.Path, path) == 0) {
            if (item) {
                *item = record.Item;
            }
            return 1;
        }
    }
    return 0;
}

int CStartMenu::FindItemByFileTitle(const wchar_t* title, HTREEITEM* item) {
    if (m_cancel || !m_tree || !title) {
        return 0;
    }
    for (int i = 0; i < m_entries.GetSize(); ++i) {
        const CStartMenuData& record = m_entries.ElementAt(i);
        wchar_t recordTitle[256];
        if (SplitFileTitle(record.Path, recordTitle) && lstrcmpW(recordTitle, title) == 0) {
            if (item) {
                *item = record.Item;
            }
            return 1;
        }
    }
    return 0;
}

HTREEITEM CStartMenu::InsertItem(HTREEITEM parent, int image, LPARAM parameter, const wchar_t* text) {
    if (m_cancel) {
        return nullptr;
    }
    if (m_listing) {
        // No tree yet: the token of the record about to be added, its position + 1.
        m_listedImages.push_back(image);
        return reinterpret_cast<HTREEITEM>(static_cast<INT_PTR>(m_entries.GetSize()) + 1);
    }
    if (!m_tree) {
        return nullptr;
    }
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_SORT;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_PARAM | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<wchar_t*>(text);
    insert.item.cchTextMax = static_cast<int>(wcslen(text));
    insert.item.iImage = image;
    insert.item.iSelectedImage = image;
    insert.item.lParam = parameter;
    return reinterpret_cast<HTREEITEM>(SendMessageW(m_tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

int CStartMenu::ScanFolder(const wchar_t* folder, int* counter, HTREEITEM parent, int merge) {
    if (!folder || !*folder || !counter) {
        return 0;
    }
    wchar_t pattern[kStartMenuTextChars];
    if (!JoinPath(folder, L"*.*", pattern) || m_cancel) {
        return 0;
    }
    WIN32_FIND_DATAW found;
    CcFindHandle listing(FindFirstFileW(pattern, &found));
    if (!listing) {
        return 1;  // a folder that cannot be listed counts as scanned
    }
    int result = 1;
    do {
        if (m_cancel && !IsWindow(m_owner)) {
            result = 0;
            break;
        }
        // A path too long for the record could not be opened by the dialog either: left out like a
        // file that has gone.
        wchar_t full[kStartMenuTextChars];
        if (!JoinPath(folder, found.cFileName, full) || GetFileAttributesW(full) == INVALID_FILE_ATTRIBUTES) {
            continue;
        }
        const DWORD attributes = found.dwFileAttributes;
        const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if ((attributes & FILE_ATTRIBUTE_HIDDEN) || (isFolder && IsDotName(found.cFileName)) ||
            (isFolder && !IsFolderToEnter(attributes, m_depth))) {
            continue;
        }
        SHFILEINFOW info = {};
        SHGetFileInfoW(full, 0, &info, sizeof info,
                       SHGFI_SYSICONINDEX | SHGFI_DISPLAYNAME | SHGFI_ATTRIBUTES | SHGFI_SMALLICON);
        const wchar_t* name = info.szDisplayName[0] ? info.szDisplayName : found.cFileName;

        HTREEITEM item = nullptr;
        const int known = merge ? FindMergeRecord(parent, isFolder, name) : -1;
        if (known >= 0) {
            // A folder of the same name is reused; a file of the same name is the user's copy.
            item = m_entries.ElementAt(known).Item;
        } else {
            // The tree is bounded as the catalogue is: past the limit the fill ends.
            if (m_entries.GetSize() >= static_cast<int>(kCatalogueLimit)) {
                result = 0;
                break;
            }
            item = InsertItem(parent, info.iIcon, *counter, name);
            if (!item) {
                result = 0;
                break;
            }
            CStartMenuData record;
            record.Index = *counter;
            record.Attributes = attributes;
            record.Item = item;
            record.ParentItem = parent;
            lstrcpynW(record.Name, name, kStartMenuTextChars);
            wmemcpy(record.Path, full, kStartMenuTextChars);
            m_mergeIndex.emplace(MergeKey(parent, isFolder, record.Name), m_entries.Add(record));
        }
        if (m_owner) {
            SendMessageW(m_owner, kStartMenuProgressMessage, 0, 0);
        }
        ++*counter;
        if (isFolder) {
            ++m_depth;
            const int scanned = ScanFolder(full, counter, item, merge);
            --m_depth;
            if (!scanned) {
                result = 0;
                break;
            }
        }
    } while (FindNextFileW(listing.Get(), &found));
    return result;
}

int CStartMenu::Fill(int* counter) {
    wchar_t folder[MAX_PATH];
    if (!SHGetSpecialFolderPathW(m_tree, folder, CSIDL_STARTMENU, FALSE)) {
        return 0;
    }
    if (!ScanFolder(folder, counter, TVI_ROOT, 0)) {
        return 0;
    }
    if (m_cancel) {
        return 0;
    }
    if (!SHGetSpecialFolderPathW(m_tree, folder, CSIDL_COMMON_STARTMENU, FALSE)) {
        return 1;
    }
    return ScanFolder(folder, counter, TVI_ROOT, 1) ? 1 : 0;
}
