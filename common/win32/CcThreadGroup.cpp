#include "CcThreadGroup.h"

#include <new>

CcThreadGroup::CcThreadGroup() : m_shared(std::make_shared<Shared>()) {
    m_shared->ended.Reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
}

bool CcThreadGroup::Start(std::function<void()> body) {
    if (!m_shared->ended) {
        return false;  // without the event no end could be waited for
    }
    auto* launch = new (std::nothrow) Launch{m_shared, std::move(body)};
    if (!launch) {
        return false;
    }
    const LONG live = ++m_shared->live;
    for (LONG peak = m_shared->peak; live > peak && !m_shared->peak.compare_exchange_weak(peak, live);) {
    }
    // The group counts its threads instead of holding them: the handle is closed at once.
    const CcScopedHandle thread(CreateThread(nullptr, 0, ThreadMain, launch, 0, nullptr));
    if (!thread) {
        --m_shared->live;
        delete launch;
        return false;
    }
    return true;
}

DWORD WINAPI CcThreadGroup::ThreadMain(void* parameter) {
    Launch* launch = static_cast<Launch*>(parameter);
    launch->body();
    // What the body held goes first, while the starter still counts this thread as running.
    launch->body = nullptr;
    const std::shared_ptr<Shared> shared = std::move(launch->shared);
    delete launch;
    --shared->live;
    SetEvent(shared->ended.Get());
    return 0;
}

bool CcThreadGroup::WaitForAll(DWORD timeoutMs) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Reset before looking: a thread that ends in between sets the event again.
        ResetEvent(m_shared->ended.Get());
        if (m_shared->live == 0) {
            return true;
        }
        DWORD wait = INFINITE;
        if (timeoutMs != INFINITE) {
            const ULONGLONG now = GetTickCount64();
            if (now >= deadline) {
                return false;
            }
            wait = static_cast<DWORD>(deadline - now);
        }
        WaitForSingleObject(m_shared->ended.Get(), wait);
    }
}
