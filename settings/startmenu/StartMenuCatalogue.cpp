#include "StartMenuCatalogue.h"

#include <cwchar>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CatalogueShared.h"
#include "CcException.h"

using catalogue::kIconLoaded;
using catalogue::kIconNone;
using catalogue::kIconPending;

namespace {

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

CStartMenuCatalogue::CStartMenuCatalogue() : m_shared(new Shared) {}

CStartMenuCatalogue::~CStartMenuCatalogue() {
    ClearCatalogue();
}

int CStartMenuCatalogue::HoldPhaseAt(CataloguePhase phase, HANDLE gate) {
    CcScopedHandle& held = m_shared->gates[static_cast<int>(phase)];
    HANDLE copy = nullptr;
    if (gate && !DuplicateHandle(GetCurrentProcess(), gate, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0)) {
        return 0;
    }
    held.Reset(copy);
    return 1;
}

HANDLE CStartMenuCatalogue::GetPhaseBegun(CataloguePhase phase) const {
    return m_shared->begun[static_cast<int>(phase)].Get();
}

int CStartMenuCatalogue::HoldStepAt(CataloguePhase phase, unsigned step, HANDLE gate) {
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

HANDLE CStartMenuCatalogue::GetStepHeld() const { return m_shared->stepHeld.Get(); }

size_t CStartMenuCatalogue::GetTreeIconCount() const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    return m_shared->treeImages.size();
}

bool CStartMenuCatalogue::IsStopping() const { return m_shared->stop.load(std::memory_order_relaxed); }

int CStartMenuCatalogue::StartThread(bool list, bool load) {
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

void CStartMenuCatalogue::StopScan() { StopThread(); }

void CStartMenuCatalogue::StopThread() {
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

int CStartMenuCatalogue::BeginStartMenuScan() {
    if (m_listStarted) {
        return m_thread ? 1 : 0;
    }
    return StartThread(true, true);
}

int CStartMenuCatalogue::ScanStartMenuEntries() {
    if (!m_listStarted) {
        StartThread(true, false);
    }
    WaitAnsweringSentMessages(m_shared->listed.Get());
    return 1;
}

void CStartMenuCatalogue::StartLoading() {
    ScanStartMenuEntries();
    if (!m_loadStarted) {
        StartThread(false, true);
    }
}

int CStartMenuCatalogue::WaitForNames() {
    StartLoading();
    WaitAnsweringSentMessages(m_shared->namesDone.Get());
    return 1;
}

const wchar_t* CStartMenuCatalogue::NameOf(unsigned index) const {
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

unsigned CStartMenuCatalogue::GetIconsLoaded() const { return m_shared->iconsLoaded.load(std::memory_order_acquire); }

bool CStartMenuCatalogue::IsIconSettled(unsigned index) const {
    return index < kCatalogueSlots && m_shared->iconState[index].load(std::memory_order_acquire) != kIconPending;
}

bool CStartMenuCatalogue::HasNoIcons(unsigned index) const {
    return index < kCatalogueSlots && m_shared->iconState[index].load(std::memory_order_acquire) == kIconNone;
}

int CStartMenuCatalogue::GetSystemImage(unsigned index) const {
    if (index >= m_count || m_shared->iconState[index].load(std::memory_order_acquire) != kIconLoaded) {
        return -1;
    }
    return m_shared->systemImage[index];
}

bool CStartMenuCatalogue::WaitForIcons(DWORD milliseconds) const {
    return m_loadStarted && WaitForSingleObject(m_shared->iconsDone.Get(), milliseconds) == WAIT_OBJECT_0;
}

void CStartMenuCatalogue::WantIcon(unsigned index) {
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

void CStartMenuCatalogue::TakeArrivals(size_t* position, std::vector<unsigned>* arrived) const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    const std::vector<unsigned>& arrivals = m_shared->arrivals;
    for (size_t at = *position; at < arrivals.size(); ++at) {
        arrived->push_back(arrivals[at]);
    }
    *position = arrivals.size();
}

int CStartMenuCatalogue::GetTreeImage(const wchar_t* path) const {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    const auto known = m_shared->treeImages.find(path);
    return known == m_shared->treeImages.end() ? -1 : known->second;
}

void CStartMenuCatalogue::WantTreeIcon(const wchar_t* path) {
    {
        std::lock_guard<std::mutex> guard(m_shared->lock);
        if (m_shared->treeImages.count(path)) {
            return;
        }
        m_shared->wantedPaths.emplace_back(path);
    }
    SetEvent(m_shared->wanted.Get());
}

void CStartMenuCatalogue::Subscribe(HWND window) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    m_shared->subscribers.push_back({window, false});
}

void CStartMenuCatalogue::Unsubscribe(HWND window) {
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

void CStartMenuCatalogue::IconsTaken(HWND window) {
    std::lock_guard<std::mutex> guard(m_shared->lock);
    for (Shared::Subscriber& subscriber : m_shared->subscribers) {
        if (subscriber.window == window) {
            subscriber.posted = false;
        }
    }
}

int CStartMenuCatalogue::CopyImageLists(CcImageList& large, CcImageList& small, unsigned* loaded,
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

void CStartMenuCatalogue::CopyIcons(HIMAGELIST large, HIMAGELIST small, unsigned from, unsigned to) {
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

int CStartMenuCatalogue::AddCatalogueEntry(const wchar_t* path) {
    if (m_count >= kCatalogueLimit) {
        return 0;
    }
    CatalogueEntry& entry = m_entries[m_count];
    entry.DisplayName.Reset();
    entry.Path.Set(path);
    ++m_count;
    return 1;
}

void CStartMenuCatalogue::ClearCatalogue() {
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
