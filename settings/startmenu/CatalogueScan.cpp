// The catalogue's scan thread: the listing of the Start Menus, then the loading of names, icons and the
// tree's icons, and the views' requests in between; the test gates it passes on its way.
#include "CatalogueShared.h"

#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <string>
#include <utility>
#include <vector>

#include "CcString.h"

using catalogue::IconState;
using catalogue::kIconLoaded;
using catalogue::kIconNone;
using catalogue::kIconPending;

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

}  // namespace

DWORD WINAPI CStartMenuCatalogue::ScanThread(void* self) {
    auto* catalogue = static_cast<CStartMenuCatalogue*>(self);
    // Shell links answer through COM: this thread has its own apartment, for all its phases.
    CcComInit com;
    Shared& shared = *catalogue->m_shared;
    if (shared.list && catalogue->PassGate(CataloguePhase::Listing)) {
        catalogue->ListStartMenus();
    }
    SetEvent(shared.listed.Get());
    if (shared.load) {
        catalogue->Load();
    }
    return 0;
}

bool CStartMenuCatalogue::PassGate(CataloguePhase phase) const {
    const HANDLE gate = m_shared->gates[static_cast<int>(phase)].Get();
    if (gate) {
        const HANDLE waits[] = {gate, m_shared->stopped.Get()};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
    if (IsStopping()) {
        return false;
    }
    SetEvent(m_shared->begun[static_cast<int>(phase)].Get());
    return true;
}

bool CStartMenuCatalogue::PassStep(CataloguePhase phase, unsigned step) {
    Shared& shared = *m_shared;
    if (shared.stepGate && shared.stepPhase == static_cast<int>(phase) && shared.step == step) {
        SetEvent(shared.stepHeld.Get());
        // Held, the phase's own steps wait; the views' requests are still answered.
        const HANDLE waits[] = {shared.stepGate.Get(), shared.stopped.Get(), shared.wanted.Get()};
        while (WaitForMultipleObjects(3, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 2 && ServeWanted()) {
        }
    }
    return !IsStopping();
}

void CStartMenuCatalogue::ListStartMenus() {
    wchar_t path[MAX_PATH];
    // The common Start Menu first: its entries come before the user's.
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE)) {
        ScanEntryFolder(path, L"*.*");
    }
    if (!IsStopping() && SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        ScanEntryFolder(path, L"*.*");
    }
}

void CStartMenuCatalogue::Load() {
    Shared& shared = *m_shared;
    // The image lists exist, all placeholders, before any icon arrives: an assignment dialog may copy
    // them from then on.
    const int count = static_cast<int>(m_count);
    // A scan stopped in its listing makes no lists: the stop returns without waiting for them.
    if (!IsStopping()) {
        std::lock_guard<std::mutex> guard(shared.lock);
        // At the display scale's icon sizes, the sizes of the system's image lists that the icons come
        // from: 32 and 16 pixels at 100 %, 48 and 24 at 150 %. Fixed sizes would shrink or crop them.
        shared.large.Reset(ImageList_Create(GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), ILC_COLOR24,
                                            count > 0 ? count : 1, 10));
        shared.small.Reset(ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON),
                                            ILC_COLOR24, count > 0 ? count : 1, 10));
        for (HIMAGELIST list : {shared.large.Get(), shared.small.Get()}) {
            AddPlaceholders(list, count);
        }
        // Any folder gives the system's lists; both sizes of an icon come out of them at the index the
        // shell gives, without a further request.
        wchar_t folder[MAX_PATH] = L"";
        GetWindowsDirectoryW(folder, MAX_PATH);
        SHFILEINFOW info = {};
        shared.systemLarge = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX));
        shared.systemSmall = reinterpret_cast<HIMAGELIST>(
            SHGetFileInfoW(folder, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    }
    SetEvent(shared.listsMade.Get());
    if (PassGate(CataloguePhase::Names)) {
        LoadNames();
    }
    SetEvent(shared.namesDone.Get());
    if (PassGate(CataloguePhase::Icons)) {
        LoadIcons();
    }
    SetEvent(shared.iconsDone.Get());
    if (PassGate(CataloguePhase::Tree)) {
        LoadTreeIcons();
    }
    // Then the views' requests, until the scan is stopped: a tree opened later asks for its folders.
    const HANDLE waits[] = {shared.stopped.Get(), shared.wanted.Get()};
    while (ServeWanted()) {
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
}

void CStartMenuCatalogue::LoadNames() {
    for (unsigned i = 0; i < m_count; ++i) {
        if (!PassStep(CataloguePhase::Names, i) || !ServeWanted()) {
            return;
        }
        const std::wstring name = m_loadNames.NameOf(m_entries[i].Path.Get(), false);
        m_entries[i].DisplayName.Set(name.c_str());
        m_shared->named.store(i + 1, std::memory_order_release);
    }
}

void CStartMenuCatalogue::LoadIcons() {
    for (unsigned i = 0; i < m_count; ++i) {
        if (!PassStep(CataloguePhase::Icons, i) || !ServeWanted()) {
            return;
        }
        if (LoadEntryIcons(i)) {
            NotifySubscribers();
        }
    }
}

bool CStartMenuCatalogue::LoadEntryIcons(unsigned index) {
    Shared& shared = *m_shared;
    if (index >= m_count || shared.iconState[index].load(std::memory_order_relaxed) != kIconPending) {
        return false;
    }
    const wchar_t* path = m_entries[index].Path;
    SHFILEINFOW info = {};
    // A file gone since the listing gets no icons.
    const bool found = PathFileExistsW(path) && SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX);
    CcIcon large(found && shared.systemLarge ? ImageList_GetIcon(shared.systemLarge, info.iIcon, ILD_NORMAL) : nullptr);
    CcIcon small(found && shared.systemSmall ? ImageList_GetIcon(shared.systemSmall, info.iIcon, ILD_NORMAL) : nullptr);
    if (found && !large) {
        // The system list did not give it (another thread was drawing from it): ask for it.
        SHFILEINFOW asked = {};
        SHGetFileInfoW(path, 0, &asked, sizeof asked, SHGFI_ICON);
        large.Reset(asked.hIcon);
    }
    std::lock_guard<std::mutex> guard(shared.lock);
    IconState state = kIconNone;
    if (large) {
        ImageList_ReplaceIcon(shared.large.Get(), static_cast<int>(index), large.Get());
        // Without a small icon the large one is drawn small: both lists have this entry's image.
        ImageList_ReplaceIcon(shared.small.Get(), static_cast<int>(index), small ? small.Get() : large.Get());
        shared.systemImage[index] = info.iIcon;
        shared.treeImages.emplace(path, info.iIcon);
        state = kIconLoaded;
    }
    shared.iconState[index].store(state, std::memory_order_release);
    shared.arrivals.push_back(index);
    shared.iconsLoaded.fetch_add(1, std::memory_order_acq_rel);
    return true;
}

void CStartMenuCatalogue::LoadTreeIcon(const std::wstring& path) {
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->treeImages.count(path)) {
            return;
        }
    }
    SHFILEINFOW info = {};
    const bool found = SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON) != 0;
    std::lock_guard<std::mutex> guard(m_shared->lock);
    // A file that gives no icon keeps the view's placeholder; it is not asked for again.
    m_shared->treeImages.emplace(path, found ? info.iIcon : -2);
}

void CStartMenuCatalogue::LoadTreeIcons() {
    // The tree's files and folders as the tree lists them (hidden ones left out), folders first so that
    // a tree opened level by level finds them, within the listing's budget.
    std::vector<std::wstring> pending;
    wchar_t path[MAX_PATH];
    for (int menu : {CSIDL_STARTMENU, CSIDL_COMMON_STARTMENU}) {
        if (SHGetSpecialFolderPathW(nullptr, path, menu, FALSE)) {
            pending.emplace_back(path);
        }
    }
    std::vector<int> depths(pending.size(), -1);
    unsigned looked = 0;
    bool announced = false;
    for (size_t next = 0; next < pending.size() && looked < kCatalogueScanBudget; ++next) {
        const std::wstring folder = pending[next];
        const int depth = depths[next];
        WIN32_FIND_DATAW found;
        CcFindHandle listing(FindFirstFileW((folder + L"\\*.*").c_str(), &found));
        if (!listing) {
            continue;
        }
        do {
            if (!ServeWanted()) {
                return;
            }
            const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
            if (!IsShownInTree(found, depth + 1)) {
                continue;
            }
            if (!PassStep(CataloguePhase::Tree, looked)) {
                return;
            }
            ++looked;
            const std::wstring full = folder + L"\\" + found.cFileName;
            LoadTreeIcon(full);
            announced = true;
            if (isFolder) {
                pending.push_back(full);
                depths.push_back(depth + 1);
            }
            if ((looked & 15) == 0) {
                NotifySubscribers();
                announced = false;
            }
        } while (looked < kCatalogueScanBudget && FindNextFileW(listing.Get(), &found));
    }
    if (announced) {
        NotifySubscribers();
    }
}

bool CStartMenuCatalogue::ServeWanted() {
    Shared& shared = *m_shared;
    for (;;) {
        if (IsStopping()) {
            return false;
        }
        unsigned entry = kCatalogueSlots;
        std::wstring path;
        {
            std::lock_guard<std::mutex> guard(shared.lock);
            if (!shared.wantedEntries.empty()) {
                entry = shared.wantedEntries.back();
                shared.wantedEntries.pop_back();
            } else if (!shared.wantedPaths.empty()) {
                path = std::move(shared.wantedPaths.back());
                shared.wantedPaths.pop_back();
            } else {
                return true;
            }
        }
        if (entry < kCatalogueSlots) {
            LoadEntryIcons(entry);
        } else {
            LoadTreeIcon(path);
        }
        NotifySubscribers();
    }
}

void CStartMenuCatalogue::NotifySubscribers() {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    for (Shared::Subscriber& subscriber : m_shared->subscribers) {
        if (!subscriber.posted) {
            subscriber.posted = PostMessageW(subscriber.window, kCatalogueIconsMessage, 0, 0) != FALSE;
        }
    }
}

int CStartMenuCatalogue::ScanEntryFolder(const wchar_t* folder, const wchar_t* pattern, int depth) {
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
                if (IsStopping()) {
                    return 0;
                }
                if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    // Every file looked at counts toward the budget, entry or not.
                    if (m_scanned == kCatalogueScanBudget || !PassStep(CataloguePhase::Listing, m_scanned)) {
                        return 0;
                    }
                    ++m_scanned;
                }
                if ((attributes & FILE_ATTRIBUTE_SYSTEM) ||
                    ((attributes & FILE_ATTRIBUTE_HIDDEN) && (attributes & FILE_ATTRIBUTE_READONLY))) {
                    continue;
                }
                path = path.GetDirectory();
                path.AddBackslash();
                path.Append(found.cFileName);
                // The limit is tested before the folder test: once the table is full, any further entry
                // that passed the filter ends the scan.
                if (m_count == kCatalogueLimit) {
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
        // Every folder entered counts toward the budget: empty ones too.
        if (m_scanned == kCatalogueScanBudget || !PassStep(CataloguePhase::Listing, m_scanned)) {
            return 0;
        }
        ++m_scanned;
        path = path.GetDirectory();
        path.AddBackslash();
        path.Append(found.cFileName);
        if (!ScanEntryFolder(path.GetString(), pattern, depth + 1)) {
            return 0;
        }
    } while (FindNextFileW(listing.Get(), &found));
    return 1;
}
