#include "ProgramCatalogue.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <atomic>
#include <cwchar>
#include <mutex>
#include <new>
#include <string>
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

// Waits for `handle` on a window's thread: messages sent to the thread's windows meanwhile are answered,
// so another program asking one of them something is not held up.
void WaitAnsweringSentMessages(HANDLE handle) {
    for (;;) {
        const DWORD result = MsgWaitForMultipleObjects(1, &handle, FALSE, INFINITE, QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1) {
            return;  // signalled, or a wait that cannot be made
        }
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

// An entry's icons: not asked for yet, in the image lists, or none to be had.
enum IconState : unsigned char { kIconPending = 0, kIconLoaded = 1, kIconNone = 2 };

}  // namespace

void CatalogueText::Set(const wchar_t* text) {
    const size_t length = wcslen(text);
    auto* copy = new (std::nothrow) wchar_t[length + 1];
    if (!copy) {
        throw CcExceptionMemory();
    }
    wmemcpy(copy, text, length + 1);
    m_text.reset(copy);
}

struct CProgramCatalogue::Shared {
    // Guards the image lists (a device context is used by one thread at a time: Wine refuses a call
    // on a DC that another thread is in), the subscribers, the requests, the arrivals and the tree's
    // icons.
    std::mutex lock;
    CcImageList large;
    CcImageList small;
    // Per entry: its IconState, published with release after its image and system index are in place.
    std::atomic<unsigned char> iconState[kCatalogueSlots] = {};
    int systemImage[kCatalogueSlots] = {};
    std::atomic<unsigned> iconsLoaded{0};
    // Entries [0, named) have their loaded names.
    std::atomic<unsigned> named{0};
    std::vector<unsigned> arrivals;
    // What the views asked for, the latest last; an entry is asked for once.
    std::vector<unsigned> wantedEntries;
    char entryWanted[kCatalogueSlots] = {};
    std::vector<std::wstring> wantedPaths;
    std::unordered_map<std::wstring, int> treeImages;
    struct Subscriber {
        HWND window;
        bool posted;
    };
    std::vector<Subscriber> subscribers;
    std::atomic<bool> stop{false};
    // Set with `stop`, for the waits that a flag cannot end.
    CcScopedHandle stopped{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // Set when a view asks for an icon.
    CcScopedHandle wanted{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    CcScopedHandle gates[kCataloguePhases];
    CcScopedHandle stepGate;
    int stepPhase = -1;
    unsigned step = 0;
    CcScopedHandle stepHeld{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle begun[kCataloguePhases] = {
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        CcScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
    CcScopedHandle listed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle listsMade{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle namesDone{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    CcScopedHandle iconsDone{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    // The system's image lists that the icons come from (never destroyed: they are the system's).
    HIMAGELIST systemLarge = nullptr;
    HIMAGELIST systemSmall = nullptr;
    bool list = false;
    bool load = false;
};

CProgramCatalogue::CProgramCatalogue() : m_shared(new Shared) {}

CProgramCatalogue::~CProgramCatalogue() {
    ClearProgramCatalogue();
}

DWORD WINAPI CProgramCatalogue::ScanThread(void* self) {
    auto* catalogue = static_cast<CProgramCatalogue*>(self);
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

int CProgramCatalogue::HoldPhaseAt(CataloguePhase phase, HANDLE gate) {
    CcScopedHandle& held = m_shared->gates[static_cast<int>(phase)];
    HANDLE copy = nullptr;
    if (gate && !DuplicateHandle(GetCurrentProcess(), gate, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0)) {
        return 0;
    }
    held.Reset(copy);
    return 1;
}

HANDLE CProgramCatalogue::GetPhaseBegun(CataloguePhase phase) const {
    return m_shared->begun[static_cast<int>(phase)].Get();
}

bool CProgramCatalogue::PassGate(CataloguePhase phase) const {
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

int CProgramCatalogue::HoldStepAt(CataloguePhase phase, unsigned step, HANDLE gate) {
    HANDLE copy = nullptr;
    if (gate && !DuplicateHandle(GetCurrentProcess(), gate, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0)) {
        return 0;
    }
    m_shared->stepGate.Reset(copy);
    m_shared->stepPhase = static_cast<int>(phase);
    m_shared->step = step;
    ResetEvent(m_shared->stepHeld.Get());
    return 1;
}

HANDLE CProgramCatalogue::GetStepHeld() const { return m_shared->stepHeld.Get(); }

size_t CProgramCatalogue::GetTreeIconCount() const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->treeImages.size();
}

bool CProgramCatalogue::PassStep(CataloguePhase phase, unsigned step) {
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

bool CProgramCatalogue::IsStopping() const { return m_shared->stop.load(std::memory_order_relaxed); }

int CProgramCatalogue::StartThread(bool list, bool load) {
    // The listing thread ends before a loading thread starts: one scan thread at a time.
    if (m_thread) {
        WaitAnsweringSentMessages(m_thread.Get());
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
            SetEvent(m_shared->listsMade.Get());
            SetEvent(m_shared->namesDone.Get());
            SetEvent(m_shared->iconsDone.Get());
        }
        return 0;
    }
    return 1;
}

void CProgramCatalogue::StopScan() { StopThread(); }

void CProgramCatalogue::StopThread() {
    if (!m_thread) {
        return;
    }
    // Every phase looks at the flag between two requests, and every wait of the thread ends with the
    // event: the thread is gone after the request it is in.
    m_shared->stop = true;
    SetEvent(m_shared->stopped.Get());
    WaitAnsweringSentMessages(m_thread.Get());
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
    WaitAnsweringSentMessages(m_shared->listed.Get());
    return 1;
}

void CProgramCatalogue::StartLoading() {
    ScanStartMenuPrograms();
    if (!m_loadStarted) {
        StartThread(false, true);
    }
}

int CProgramCatalogue::WaitForNames() {
    StartLoading();
    WaitAnsweringSentMessages(m_shared->namesDone.Get());
    return 1;
}

const wchar_t* CProgramCatalogue::NameOf(unsigned index) const {
    if (index >= m_count) {
        return L"";
    }
    if (index < m_shared->named.load(std::memory_order_acquire) && m_entries[index].DisplayName) {
        return m_entries[index].DisplayName;
    }
    if (m_asked.size() < m_count) {
        m_asked.resize(m_count, 0);
        m_askedTexts.resize(m_count);
    }
    if (!m_asked[index]) {
        m_askedTexts[index] = m_askedNames.NameOf(m_entries[index].Path.Get(), false);
        m_asked[index] = 1;
    }
    return m_askedTexts[index].c_str();
}

unsigned CProgramCatalogue::GetIconsLoaded() const { return m_shared->iconsLoaded.load(std::memory_order_acquire); }

bool CProgramCatalogue::IsIconSettled(unsigned index) const {
    return index < kCatalogueSlots && m_shared->iconState[index].load(std::memory_order_acquire) != kIconPending;
}

bool CProgramCatalogue::HasNoIcons(unsigned index) const {
    return index < kCatalogueSlots && m_shared->iconState[index].load(std::memory_order_acquire) == kIconNone;
}

int CProgramCatalogue::GetSystemImage(unsigned index) const {
    if (index >= m_count || m_shared->iconState[index].load(std::memory_order_acquire) != kIconLoaded) {
        return -1;
    }
    return m_shared->systemImage[index];
}

bool CProgramCatalogue::WaitForIcons(DWORD milliseconds) const {
    return m_loadStarted && WaitForSingleObject(m_shared->iconsDone.Get(), milliseconds) == WAIT_OBJECT_0;
}

void CProgramCatalogue::WantIcon(unsigned index) {
    if (index >= m_count || IsIconSettled(index)) {
        return;
    }
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->entryWanted[index]) {
            return;
        }
        m_shared->entryWanted[index] = 1;
        m_shared->wantedEntries.push_back(index);
    }
    SetEvent(m_shared->wanted.Get());
}

void CProgramCatalogue::TakeArrivals(size_t* position, std::vector<unsigned>* arrived) const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    const std::vector<unsigned>& arrivals = m_shared->arrivals;
    for (size_t at = *position; at < arrivals.size(); ++at) {
        arrived->push_back(arrivals[at]);
    }
    *position = arrivals.size();
}

int CProgramCatalogue::GetTreeImage(const wchar_t* path) const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    const auto known = m_shared->treeImages.find(path);
    return known == m_shared->treeImages.end() ? -1 : known->second;
}

void CProgramCatalogue::WantTreeIcon(const wchar_t* path) {
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->treeImages.count(path)) {
            return;
        }
        m_shared->wantedPaths.emplace_back(path);
    }
    SetEvent(m_shared->wanted.Get());
}

void CProgramCatalogue::ListStartMenus() {
    wchar_t path[MAX_PATH];
    // The common Start Menu first: its entries come before the user's.
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE)) {
        ScanProgramFolder(path, L"*.*");
    }
    if (!IsStopping() && SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        ScanProgramFolder(path, L"*.*");
    }
}

void CProgramCatalogue::Load() {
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

void CProgramCatalogue::LoadNames() {
    for (unsigned i = 0; i < m_count; ++i) {
        if (!PassStep(CataloguePhase::Names, i) || !ServeWanted()) {
            return;
        }
        const std::wstring name = m_loadNames.NameOf(m_entries[i].Path.Get(), false);
        m_entries[i].DisplayName.Set(name.c_str());
        m_shared->named.store(i + 1, std::memory_order_release);
    }
}

void CProgramCatalogue::LoadIcons() {
    for (unsigned i = 0; i < m_count; ++i) {
        if (!PassStep(CataloguePhase::Icons, i) || !ServeWanted()) {
            return;
        }
        if (LoadEntryIcons(i)) {
            NotifySubscribers();
        }
    }
}

bool CProgramCatalogue::LoadEntryIcons(unsigned index) {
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

void CProgramCatalogue::LoadTreeIcon(const std::wstring& path) {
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

void CProgramCatalogue::LoadTreeIcons() {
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

bool CProgramCatalogue::ServeWanted() {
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

int CProgramCatalogue::CopyImageLists(CcImageList& large, CcImageList& small, unsigned* loaded,
                                      size_t* arrivalPosition, std::vector<char>* settled) {
    large.Reset();
    small.Reset();
    *loaded = 0;
    if (!m_loadStarted) {
        return 0;
    }
    // The lists are made first thing in the loading, in a few milliseconds; a stopped scan makes none.
    const HANDLE waits[] = {m_shared->listsMade.Get(), m_shared->stopped.Get()};
    WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    std::lock_guard<std::mutex> guard(m_shared->lock);
    CcImageList largeCopy(m_shared->large ? ImageList_Duplicate(m_shared->large.Get()) : nullptr);
    CcImageList smallCopy(m_shared->small ? ImageList_Duplicate(m_shared->small.Get()) : nullptr);
    *loaded = GetIconsLoaded();
    if (arrivalPosition) {
        *arrivalPosition = m_shared->arrivals.size();
    }
    if (settled) {
        settled->assign(m_count, 0);
        for (unsigned i = 0; i < m_count; ++i) {
            (*settled)[i] = m_shared->iconState[i].load(std::memory_order_acquire) != kIconPending;
        }
    }
    if (!largeCopy || !smallCopy) {
        return 0;
    }
    large = std::move(largeCopy);
    small = std::move(smallCopy);
    return 1;
}

void CProgramCatalogue::CopyIcons(HIMAGELIST large, HIMAGELIST small, unsigned from, unsigned to) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    for (unsigned i = from; i < to && i < m_count; ++i) {
        if (m_shared->iconState[i].load(std::memory_order_acquire) != kIconLoaded) {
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
    entry.DisplayName.Reset();
    entry.Path.Set(path);
    ++m_count;
    return 1;
}

void CProgramCatalogue::ClearProgramCatalogue() {
    StopThread();
    Shared& shared = *m_shared;
    {
        std::lock_guard<std::mutex> guard(shared.lock);
        shared.large.Reset();
        shared.small.Reset();
        shared.arrivals.clear();
        shared.wantedEntries.clear();
        shared.wantedPaths.clear();
        shared.treeImages.clear();
        for (unsigned i = 0; i < kCatalogueSlots; ++i) {
            shared.iconState[i].store(kIconPending, std::memory_order_relaxed);
            shared.entryWanted[i] = 0;
        }
    }
    shared.iconsLoaded = 0;
    shared.named = 0;
    shared.stop = false;
    for (HANDLE event : {shared.stopped.Get(), shared.listed.Get(), shared.listsMade.Get(), shared.namesDone.Get(),
                         shared.iconsDone.Get(), shared.wanted.Get()}) {
        ResetEvent(event);
    }
    for (const CcScopedHandle& event : shared.begun) {
        ResetEvent(event.Get());
    }
    for (unsigned i = 0; i < m_count; ++i) {
        m_entries[i].DisplayName.Reset();
        m_entries[i].Path.Reset();
    }
    m_asked.clear();
    m_askedTexts.clear();
    m_listStarted = m_loadStarted = false;
    m_count = 0;
    m_scanned = 0;
}
