// The owners of CcHandles.h that hold more than a close call: each frees what it holds exactly once, a
// handle given up (Detach, a move) stays alive, and replacing a handle by itself frees nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <utility>
#include <vector>

#include "CcHandles.h"

namespace {

constexpr DWORD kWait = 10000;

// Whether a registry handle is still open: a query on a closed one fails with ERROR_INVALID_HANDLE.
bool KeyIsOpen(HKEY key) {
    DWORD subKeys = 0;
    return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr) == ERROR_SUCCESS;
}

HKEY OpenSoftwareKey() {
    HKEY key = nullptr;
    return RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key) == ERROR_SUCCESS ? key : nullptr;
}

TEST(CcRegKeyOwner, ClosesOnceAndLeavesAKeyGivenUpOpen) {
    struct Case {
        const char* name;
        bool detach;       // the key is given up before the owner goes
        bool moveAway;     // the key moves to a second owner, which goes later
        bool resetToSelf;  // Reset with the key it holds
    };
    const Case cases[] = {
        {"closed when the owner goes", false, false, false},
        {"given up by Detach", true, false, false},
        {"moved to another owner", false, true, false},
        {"reset to the key it holds", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HKEY raw = nullptr;
        HKEY detached = nullptr;
        {
            CcRegKey key;
            ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, key.Receive()), ERROR_SUCCESS);
            raw = key.Get();
            ASSERT_TRUE(KeyIsOpen(raw));
            if (c.detach) {
                detached = key.Detach();
                EXPECT_FALSE(key);
            }
            if (c.resetToSelf) {
                EXPECT_EQ(key.Reset(raw), 1);
                EXPECT_TRUE(KeyIsOpen(raw)) << "a key replaced by itself stays open";
            }
            if (c.moveAway) {
                CcRegKey other(std::move(key));
                EXPECT_FALSE(key);
                EXPECT_EQ(other.Get(), raw);
                CcRegKey last;
                last = std::move(other);
                EXPECT_FALSE(other);
                EXPECT_TRUE(KeyIsOpen(raw)) << "a move closes nothing";
                EXPECT_EQ(last.Get(), raw);
            }
        }
        if (c.detach) {
            EXPECT_TRUE(KeyIsOpen(detached)) << "a key given up stays open";
            EXPECT_EQ(RegCloseKey(detached), ERROR_SUCCESS);
        } else {
            EXPECT_FALSE(KeyIsOpen(raw)) << "the owner closed the key";
        }
    }
}

TEST(CcRegKeyOwner, ReceiveClosesTheKeyHeldAndResetReportsTheClose) {
    CcRegKey key(OpenSoftwareKey());
    ASSERT_TRUE(key);
    const HKEY first = key.Get();
    HKEY* slot = key.Receive();
    // Checked before the next open, which may well get the same handle value again.
    EXPECT_FALSE(KeyIsOpen(first)) << "Receive closed the key it held";
    EXPECT_FALSE(key);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, slot), ERROR_SUCCESS);
    const HKEY second = key.Get();
    ASSERT_TRUE(KeyIsOpen(second));
    EXPECT_EQ(key.Reset(), 1);
    EXPECT_FALSE(key);
    EXPECT_FALSE(KeyIsOpen(second));
    EXPECT_EQ(key.Reset(), 1) << "nothing held is a clean close";
}

// GetProcessHeaps counts the heaps of the process, so a heap's end can be seen without touching it.
DWORD HeapCount() { return GetProcessHeaps(0, nullptr); }

TEST(CcPrivateHeapOwner, DestroysItsHeapOnceAndNotOneGivenUp) {
    const DWORD before = HeapCount();
    {
        CcPrivateHeap heap(HeapCreate(0, 4096, 0));
        ASSERT_TRUE(heap);
        EXPECT_EQ(HeapCount(), before + 1);
        heap.Reset(heap.Get());
        EXPECT_EQ(HeapCount(), before + 1) << "a heap replaced by itself stays";
    }
    EXPECT_EQ(HeapCount(), before) << "the owner destroyed its heap";

    HANDLE given = nullptr;
    {
        CcPrivateHeap heap(HeapCreate(0, 4096, 0));
        ASSERT_TRUE(heap);
        given = heap.Detach();
        EXPECT_FALSE(heap);
    }
    EXPECT_EQ(HeapCount(), before + 1) << "a heap given up stays";
    EXPECT_TRUE(HeapDestroy(given));
    EXPECT_EQ(HeapCount(), before);
}

// The state of the page at `address`: MEM_COMMIT while it is in use, MEM_FREE once released.
DWORD PageState(const void* address) {
    MEMORY_BASIC_INFORMATION info = {};
    return VirtualQuery(address, &info, sizeof info) == sizeof info ? info.State : 0;
}

TEST(CcVirtualMemoryOwner, ReleasesItsPagesOnceAndNotOnesGivenUp) {
    void* pages = nullptr;
    {
        CcVirtualMemory memory(VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_TRUE(memory);
        pages = memory.Get();
        EXPECT_EQ(PageState(pages), static_cast<DWORD>(MEM_COMMIT));
        memory.Reset(pages);
        EXPECT_EQ(PageState(pages), static_cast<DWORD>(MEM_COMMIT)) << "pages replaced by themselves stay";
    }
    EXPECT_EQ(PageState(pages), static_cast<DWORD>(MEM_FREE));

    {
        CcVirtualMemory memory(VirtualAlloc(nullptr, 8192, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        ASSERT_TRUE(memory);
        pages = memory.Detach();
    }
    EXPECT_EQ(PageState(pages), static_cast<DWORD>(MEM_COMMIT)) << "pages given up stay";
    EXPECT_TRUE(VirtualFree(pages, 0, MEM_RELEASE));
}

TEST(CcMappedViewOwner, ResetUnmapsTheViewHeld) {
    CcScopedHandle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr));
    ASSERT_TRUE(mapping);
    CcMappedView view(MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_TRUE(view);
    void* const first = view.Get();
    void* const second = MapViewOfFile(mapping.Get(), FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(second, nullptr);
    view.Reset(second);
    EXPECT_EQ(PageState(first), static_cast<DWORD>(MEM_FREE)) << "the view replaced was unmapped";
    EXPECT_EQ(PageState(second), static_cast<DWORD>(MEM_COMMIT));
    view.Reset();
    EXPECT_FALSE(view);
    EXPECT_EQ(PageState(second), static_cast<DWORD>(MEM_FREE));
}

TEST(CcMemoryDCOwner, AnAdoptedContextIsDeletedOnceAndAMoveDeletesNothing) {
    EXPECT_FALSE(CcMemoryDC::Adopting(nullptr)) << "adopting nothing holds nothing";

    HDC raw = CreateCompatibleDC(nullptr);
    ASSERT_NE(raw, nullptr);
    {
        CcMemoryDC first = CcMemoryDC::Adopting(raw);
        EXPECT_EQ(first.Get(), raw);
        CcMemoryDC second(std::move(first));
        EXPECT_FALSE(first);
        EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_MEMDC)) << "a move deletes nothing";
        CcMemoryDC third = CcMemoryDC::Adopting(nullptr);
        third = std::move(second);
        EXPECT_FALSE(second);
        EXPECT_EQ(third.Get(), raw);
        EXPECT_EQ(GetObjectType(raw), static_cast<DWORD>(OBJ_MEMDC));
    }
    EXPECT_EQ(GetObjectType(raw), 0u) << "the last owner deleted the context";

    CcMemoryDC made;
    ASSERT_TRUE(made);
    const HDC madeDc = made.Get();
    made.Reset();
    EXPECT_FALSE(made);
    EXPECT_EQ(GetObjectType(madeDc), 0u);
}

void CALLBACK IgnoreWinEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}

HWINEVENTHOOK SetAnyHook() {
    return SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, &IgnoreWinEvent, 0, 0,
                           WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
}

TEST(CcWinEventHookOwner, UnhooksOnceAndKeepsAHookReplacedByItselfOrGivenUp) {
    {
        CcWinEventHook hook(SetAnyHook());
        ASSERT_TRUE(hook);
        const HWINEVENTHOOK kept = hook.Get();
        hook.Reset(kept);
        const HWINEVENTHOOK given = hook.Detach();
        EXPECT_FALSE(hook);
        ASSERT_EQ(given, kept);
        EXPECT_TRUE(UnhookWinEvent(given)) << "a hook replaced by itself and then given up is still set";
    }
    HWINEVENTHOOK raw = nullptr;
    {
        CcWinEventHook hook(SetAnyHook());
        ASSERT_TRUE(hook);
        raw = hook.Get();
        // Replaced by another: the first one goes at once.
        HWINEVENTHOOK second = SetAnyHook();
        ASSERT_NE(second, nullptr);
        hook.Reset(second);
        EXPECT_FALSE(UnhookWinEvent(raw)) << "the replaced hook was unhooked already";
        raw = second;
    }
    EXPECT_FALSE(UnhookWinEvent(raw)) << "the owner unhooked its hook";
}

struct WaitCounter {
    CcScopedHandle fired{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    LONG calls = 0;
    static void CALLBACK OnSignal(void* context, BOOLEAN) {
        auto* counter = static_cast<WaitCounter*>(context);
        InterlockedIncrement(&counter->calls);
        SetEvent(counter->fired.Get());
    }
};

TEST(CcThreadPoolWaitOwner, CallsBackForTheObjectAndResetLeavesNoCallbackRunning) {
    CcScopedHandle signal(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    ASSERT_TRUE(signal);
    WaitCounter counter;
    {
        CcThreadPoolWait wait;
        ASSERT_TRUE(wait.Register(signal.Get(), &WaitCounter::OnSignal, &counter, INFINITE, WT_EXECUTEONLYONCE));
        EXPECT_TRUE(wait);
        SetEvent(signal.Get());
        ASSERT_EQ(WaitForSingleObject(counter.fired.Get(), kWait), WAIT_OBJECT_0);
        // Reset waits for a callback that still runs, so the count read after it is the final one.
        wait.Reset();
        EXPECT_FALSE(wait);
        EXPECT_EQ(counter.calls, 1);
        wait.Reset();
        EXPECT_FALSE(wait) << "a second Reset has nothing to do";
    }
    EXPECT_EQ(counter.calls, 1);
}

TEST(CcCoTaskMemoryOwner, HoldsWhatAnOutParameterReceivedUntilReset) {
    CcCoTaskMemory<wchar_t> text;
    EXPECT_FALSE(text);
    wchar_t** slot = text.Receive();
    ASSERT_NE(slot, nullptr);
    *slot = static_cast<wchar_t*>(CoTaskMemAlloc(8 * sizeof(wchar_t)));
    ASSERT_TRUE(text);
    lstrcpyW(text.Get(), L"held");
    EXPECT_STREQ(text.Get(), L"held");
    text.Reset();
    EXPECT_FALSE(text);
}

}  // namespace
