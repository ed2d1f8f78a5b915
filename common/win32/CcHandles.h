#pragma once

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>
#include <oleauto.h>

// Small owners of system handles: each closes what it holds when it goes, copying is refused, and a
// handle that the code only borrows is never put into one.

// A kernel object handle (file, device, mutex, event, thread, process). Both null and
// INVALID_HANDLE_VALUE mean "none", since the creating functions disagree on which one they return.
class CcScopedHandle {
public:
    CcScopedHandle() = default;
    explicit CcScopedHandle(HANDLE handle) : m_handle(handle) {}
    CcScopedHandle(const CcScopedHandle&) = delete;
    CcScopedHandle& operator=(const CcScopedHandle&) = delete;
    ~CcScopedHandle() { Reset(); }

    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    explicit operator bool() const { return IsValid(); }

    // Closes the handle held, if any, and takes `handle`. 1 when nothing was held or it closed cleanly.
    int Reset(HANDLE handle = nullptr) {
        int result = 1;
        if (IsValid()) {
            result = CloseHandle(m_handle) ? 1 : 0;
        }
        m_handle = handle;
        return result;
    }
    // Gives the handle up without closing it.
    HANDLE Detach() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }

private:
    HANDLE m_handle = nullptr;
};

// A view of a file mapping (MapViewOfFile), unmapped when it goes.
class CcMappedView {
public:
    CcMappedView() = default;
    explicit CcMappedView(void* view) : m_view(view) {}
    CcMappedView(const CcMappedView&) = delete;
    CcMappedView& operator=(const CcMappedView&) = delete;
    ~CcMappedView() {
        Reset();
    }

    void* Get() const { return m_view; }
    const BYTE* Bytes() const { return static_cast<const BYTE*>(m_view); }
    void Reset(void* view = nullptr) {
        if (m_view && m_view != view) {
            UnmapViewOfFile(m_view);
        }
        m_view = view;
    }
    explicit operator bool() const { return m_view != nullptr; }

private:
    void* m_view = nullptr;
};

// A loaded library.
class CcScopedModule {
public:
    CcScopedModule() = default;
    explicit CcScopedModule(HMODULE module) : m_module(module) {}
    CcScopedModule(const CcScopedModule&) = delete;
    CcScopedModule& operator=(const CcScopedModule&) = delete;
    ~CcScopedModule() { Reset(); }

    HMODULE Get() const { return m_module; }
    explicit operator bool() const { return m_module != nullptr; }

    void Reset(HMODULE module = nullptr) {
        if (m_module) {
            FreeLibrary(m_module);
        }
        m_module = module;
    }
    HMODULE Detach() {
        HMODULE module = m_module;
        m_module = nullptr;
        return module;
    }

    // The address of an export, cast to the function type the caller names; null when it is missing.
    template <typename Function>
    Function GetProc(const char* name) const {
        if (!m_module) {
            return nullptr;
        }
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }

private:
    HMODULE m_module = nullptr;
};

// Loads a library that is named by its file name alone from the program's own folder or the system
// folder, never from the current directory or the folders of PATH, where anyone could place a file of
// that name. Null when it is in neither.
inline HMODULE LoadLibraryBesideProgram(const wchar_t* fileName) {
    return LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// COM on the calling thread for as long as the owner lives: CoUninitialize only when the
// initialisation succeeded (S_FALSE included, which still counts one more use).
class CcComInit {
public:
    explicit CcComInit(DWORD model = COINIT_APARTMENTTHREADED) : m_result(CoInitializeEx(nullptr, model)) {}
    CcComInit(const CcComInit&) = delete;
    CcComInit& operator=(const CcComInit&) = delete;
    ~CcComInit() {
        if (SUCCEEDED(m_result)) {
            CoUninitialize();
        }
    }
    HRESULT Result() const { return m_result; }
    bool Succeeded() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};

// A COM interface pointer: Release when it goes or is replaced.
template <typename Interface>
class CcComPtr {
public:
    CcComPtr() = default;
    CcComPtr(const CcComPtr&) = delete;
    CcComPtr& operator=(const CcComPtr&) = delete;
    ~CcComPtr() { Reset(); }

    Interface* Get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    void Reset() {
        if (m_pointer) {
            m_pointer->Release();
            m_pointer = nullptr;
        }
    }
    // For an out parameter; whatever was held is released first.
    Interface** Receive() {
        Reset();
        return &m_pointer;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    // QueryInterface into `other`.
    template <typename Other>
    HRESULT As(CcComPtr<Other>& other) const {
        return m_pointer ? m_pointer->QueryInterface(__uuidof(Other), other.ReceiveVoid()) : E_POINTER;
    }

private:
    Interface* m_pointer = nullptr;
};

// A BSTR made from a text: SysFreeString when it goes. Null when the text is null or memory ran out.
class CcBstr {
public:
    explicit CcBstr(const wchar_t* text) : m_text(text ? SysAllocString(text) : nullptr) {}
    CcBstr(const CcBstr&) = delete;
    CcBstr& operator=(const CcBstr&) = delete;
    ~CcBstr() { SysFreeString(m_text); }
    BSTR Get() const { return m_text; }
    explicit operator bool() const { return m_text != nullptr; }

private:
    BSTR m_text;
};

// A file listing of FindFirstFileW; INVALID_HANDLE_VALUE means none.
class CcFindHandle {
public:
    CcFindHandle() = default;
    explicit CcFindHandle(HANDLE handle) : m_handle(handle) {}
    CcFindHandle(const CcFindHandle&) = delete;
    CcFindHandle& operator=(const CcFindHandle&) = delete;
    ~CcFindHandle() { Reset(); }

    HANDLE Get() const { return m_handle; }
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    explicit operator bool() const { return IsValid(); }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (IsValid()) {
            FindClose(m_handle);
        }
        m_handle = handle;
    }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// An icon that this program made or was given to destroy (SHGetFileInfoW's, LoadImageW's without
// LR_SHARED); never a shared one.
class CcIcon {
public:
    CcIcon() = default;
    explicit CcIcon(HICON icon) : m_icon(icon) {}
    CcIcon(const CcIcon&) = delete;
    CcIcon& operator=(const CcIcon&) = delete;
    ~CcIcon() { Reset(); }

    HICON Get() const { return m_icon; }
    explicit operator bool() const { return m_icon != nullptr; }
    void Reset(HICON icon = nullptr) {
        if (m_icon) {
            DestroyIcon(m_icon);
        }
        m_icon = icon;
    }

private:
    HICON m_icon = nullptr;
};

// An image list this program made (ImageList_Create, ImageList_Duplicate) and has not handed to a
// control that destroys it; never one of the system's (SHGetFileInfoW's), which are borrowed.
class CcImageList {
public:
    CcImageList() = default;
    explicit CcImageList(HIMAGELIST list) : m_list(list) {}
    CcImageList(const CcImageList&) = delete;
    CcImageList& operator=(const CcImageList&) = delete;
    CcImageList(CcImageList&& other) noexcept : m_list(other.Release()) {}
    CcImageList& operator=(CcImageList&& other) noexcept {
        Reset(other.Release());
        return *this;
    }
    ~CcImageList() { Reset(); }

    HIMAGELIST Get() const { return m_list; }
    explicit operator bool() const { return m_list != nullptr; }
    void Reset(HIMAGELIST list = nullptr) {
        if (m_list && m_list != list) {
            ImageList_Destroy(m_list);
        }
        m_list = list;
    }
    // Gives the list up, to a control that destroys it or to another owner.
    HIMAGELIST Release() {
        HIMAGELIST list = m_list;
        m_list = nullptr;
        return list;
    }

private:
    HIMAGELIST m_list = nullptr;
};

// Memory a system function allocated for the caller with LocalAlloc (CommandLineToArgvW's list,
// FormatMessageW's FORMAT_MESSAGE_ALLOCATE_BUFFER text): LocalFree when it goes.
template <typename T>
class CcLocalMemory {
public:
    explicit CcLocalMemory(T* memory = nullptr) : m_memory(memory) {}
    CcLocalMemory(const CcLocalMemory&) = delete;
    CcLocalMemory& operator=(const CcLocalMemory&) = delete;
    ~CcLocalMemory() {
        if (m_memory) {
            LocalFree(m_memory);
        }
    }
    T* Get() const { return m_memory; }
    explicit operator bool() const { return m_memory != nullptr; }
    T& operator[](size_t index) const { return m_memory[index]; }

private:
    T* m_memory;
};

// The device context GetDC gives for a window (null: the screen), released with the same window.
class CcWindowDC {
public:
    explicit CcWindowDC(HWND window) : m_window(window), m_dc(GetDC(window)) {}
    CcWindowDC(const CcWindowDC&) = delete;
    CcWindowDC& operator=(const CcWindowDC&) = delete;
    ~CcWindowDC() {
        if (m_dc) {
            ReleaseDC(m_window, m_dc);
        }
    }
    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }

private:
    HWND m_window;
    HDC m_dc;
};

// A GDI object (bitmap, brush, pen, font, region) of this program. It must not be selected into a
// device context when it goes: a CcSelectObject made after it puts the old object back first.
template <typename Handle>
class CcGdiObject {
public:
    CcGdiObject() = default;
    explicit CcGdiObject(Handle object) : m_object(object) {}
    CcGdiObject(const CcGdiObject&) = delete;
    CcGdiObject& operator=(const CcGdiObject&) = delete;
    ~CcGdiObject() { Reset(); }

    Handle Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    void Reset(Handle object = nullptr) {
        if (m_object) {
            DeleteObject(m_object);
        }
        m_object = object;
    }
    Handle Detach() {
        Handle object = m_object;
        m_object = nullptr;
        return object;
    }

private:
    Handle m_object = nullptr;
};
using CcBitmapHandle = CcGdiObject<HBITMAP>;
using CcBrushHandle = CcGdiObject<HBRUSH>;
using CcPaletteHandle = CcGdiObject<HPALETTE>;

// A memory device context of this program (CreateCompatibleDC), deleted when it goes.
class CcMemoryDC {
public:
    // Makes a context compatible with `compatible` (null: the screen).
    explicit CcMemoryDC(HDC compatible = nullptr) : m_dc(CreateCompatibleDC(compatible)) {}
    // Holds `dc`, a memory context of this program made elsewhere, or nothing when it is null.
    static CcMemoryDC Adopting(HDC dc) { return CcMemoryDC(dc, Adopt{}); }
    CcMemoryDC(const CcMemoryDC&) = delete;
    CcMemoryDC& operator=(const CcMemoryDC&) = delete;
    CcMemoryDC(CcMemoryDC&& other) noexcept : m_dc(other.Detach()) {}
    CcMemoryDC& operator=(CcMemoryDC&& other) noexcept {
        if (this != &other) {
            Reset();
            m_dc = other.Detach();
        }
        return *this;
    }
    ~CcMemoryDC() { Reset(); }
    HDC Get() const { return m_dc; }
    explicit operator bool() const { return m_dc != nullptr; }
    // Deletes the context held, if any; afterwards it holds nothing.
    void Reset() {
        if (m_dc) {
            DeleteDC(m_dc);
            m_dc = nullptr;
        }
    }
    // Gives the context up without deleting it.
    HDC Detach() {
        HDC dc = m_dc;
        m_dc = nullptr;
        return dc;
    }

private:
    struct Adopt {};
    CcMemoryDC(HDC dc, Adopt) : m_dc(dc) {}

    HDC m_dc;
};

// Selects an object into a device context and puts the one it replaced back when it goes, so that the
// object can be deleted afterwards.
class CcSelectObject {
public:
    CcSelectObject(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(dc && object ? SelectObject(dc, object) : nullptr) {}
    CcSelectObject(const CcSelectObject&) = delete;
    CcSelectObject& operator=(const CcSelectObject&) = delete;
    ~CcSelectObject() {
        if (m_dc && m_previous && m_previous != HGDI_ERROR) {
            SelectObject(m_dc, m_previous);
        }
    }
    bool Selected() const { return m_previous != nullptr && m_previous != HGDI_ERROR; }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// An open registry key of this program (RegOpenKeyExW, RegCreateKeyExW); never a predefined root
// such as HKEY_CURRENT_USER, which is borrowed.
class CcRegKey {
public:
    CcRegKey() = default;
    explicit CcRegKey(HKEY key) : m_key(key) {}
    CcRegKey(const CcRegKey&) = delete;
    CcRegKey& operator=(const CcRegKey&) = delete;
    CcRegKey(CcRegKey&& other) noexcept : m_key(other.Detach()) {}
    CcRegKey& operator=(CcRegKey&& other) noexcept {
        if (this != &other) {
            Reset(other.Detach());
        }
        return *this;
    }
    ~CcRegKey() { Reset(); }

    HKEY Get() const { return m_key; }
    explicit operator bool() const { return m_key != nullptr; }
    // For an out parameter; whatever was held is closed first.
    HKEY* Receive() {
        Reset();
        return &m_key;
    }
    // Closes the key held, if any, and takes `key`. 1 when nothing was held or it closed cleanly.
    int Reset(HKEY key = nullptr) {
        int result = 1;
        if (m_key && m_key != key) {
            result = RegCloseKey(m_key) == ERROR_SUCCESS ? 1 : 0;
        }
        m_key = key;
        return result;
    }
    HKEY Detach() {
        HKEY key = m_key;
        m_key = nullptr;
        return key;
    }

private:
    HKEY m_key = nullptr;
};

// Memory a COM or shell function allocated for the caller (IShellItem::GetDisplayName's text,
// SHGetKnownFolderPath's path): CoTaskMemFree when it goes.
template <typename T>
class CcCoTaskMemory {
public:
    CcCoTaskMemory() = default;
    CcCoTaskMemory(const CcCoTaskMemory&) = delete;
    CcCoTaskMemory& operator=(const CcCoTaskMemory&) = delete;
    ~CcCoTaskMemory() { Reset(); }

    T* Get() const { return m_memory; }
    explicit operator bool() const { return m_memory != nullptr; }
    // For an out parameter; whatever was held is freed first.
    T** Receive() {
        Reset();
        return &m_memory;
    }
    void Reset() {
        CoTaskMemFree(m_memory);
        m_memory = nullptr;
    }

private:
    T* m_memory = nullptr;
};

// A wait of the thread pool (RegisterWaitForSingleObject). Unregistering blocks until a callback that is
// running has returned (UnregisterWaitEx with INVALID_HANDLE_VALUE), so that after Reset no callback of
// this wait runs any more and the object its context names may go. Never reset from inside its own
// callback: that wait would never end.
class CcThreadPoolWait {
public:
    CcThreadPoolWait() = default;
    CcThreadPoolWait(const CcThreadPoolWait&) = delete;
    CcThreadPoolWait& operator=(const CcThreadPoolWait&) = delete;
    ~CcThreadPoolWait() { Reset(); }

    explicit operator bool() const { return m_wait != nullptr; }
    HANDLE Get() const { return m_wait; }
    // Registers a wait for `object`, replacing the one held. False when it could not be registered.
    bool Register(HANDLE object, WAITORTIMERCALLBACK callback, void* context, ULONG milliseconds, ULONG flags) {
        Reset();
        HANDLE wait = nullptr;
        if (!RegisterWaitForSingleObject(&wait, object, callback, context, milliseconds, flags)) {
            return false;
        }
        m_wait = wait;
        return true;
    }
    void Reset() {
        if (m_wait) {
            UnregisterWaitEx(m_wait, INVALID_HANDLE_VALUE);
            m_wait = nullptr;
        }
    }

private:
    HANDLE m_wait = nullptr;
};

// A WinEvent hook of this program (SetWinEventHook), unhooked when it goes.
class CcWinEventHook {
public:
    CcWinEventHook() = default;
    explicit CcWinEventHook(HWINEVENTHOOK hook) : m_hook(hook) {}
    CcWinEventHook(const CcWinEventHook&) = delete;
    CcWinEventHook& operator=(const CcWinEventHook&) = delete;
    ~CcWinEventHook() { Reset(); }

    HWINEVENTHOOK Get() const { return m_hook; }
    explicit operator bool() const { return m_hook != nullptr; }
    void Reset(HWINEVENTHOOK hook = nullptr) {
        if (m_hook && m_hook != hook) {
            UnhookWinEvent(m_hook);
        }
        m_hook = hook;
    }
    HWINEVENTHOOK Detach() {
        HWINEVENTHOOK hook = m_hook;
        m_hook = nullptr;
        return hook;
    }

private:
    HWINEVENTHOOK m_hook = nullptr;
};

// A private heap (HeapCreate), destroyed with every block in it when it goes; never the process heap.
class CcPrivateHeap {
public:
    CcPrivateHeap() = default;
    explicit CcPrivateHeap(HANDLE heap) : m_heap(heap) {}
    CcPrivateHeap(const CcPrivateHeap&) = delete;
    CcPrivateHeap& operator=(const CcPrivateHeap&) = delete;
    ~CcPrivateHeap() { Reset(); }

    HANDLE Get() const { return m_heap; }
    explicit operator bool() const { return m_heap != nullptr; }
    void Reset(HANDLE heap = nullptr) {
        if (m_heap && m_heap != heap) {
            HeapDestroy(m_heap);
        }
        m_heap = heap;
    }
    HANDLE Detach() {
        HANDLE heap = m_heap;
        m_heap = nullptr;
        return heap;
    }

private:
    HANDLE m_heap = nullptr;
};

// Pages reserved and committed with VirtualAlloc, released whole when they go.
class CcVirtualMemory {
public:
    CcVirtualMemory() = default;
    explicit CcVirtualMemory(void* pages) : m_pages(pages) {}
    CcVirtualMemory(const CcVirtualMemory&) = delete;
    CcVirtualMemory& operator=(const CcVirtualMemory&) = delete;
    ~CcVirtualMemory() { Reset(); }

    void* Get() const { return m_pages; }
    explicit operator bool() const { return m_pages != nullptr; }
    void* Detach() {
        void* pages = m_pages;
        m_pages = nullptr;
        return pages;
    }
    void Reset(void* pages = nullptr) {
        if (m_pages && m_pages != pages) {
            VirtualFree(m_pages, 0, MEM_RELEASE);
        }
        m_pages = pages;
    }

private:
    void* m_pages = nullptr;
};

// What CreateProcessW fills in: both handles are closed when it goes.
class CcProcessInformation {
public:
    CcProcessInformation() = default;
    CcProcessInformation(const CcProcessInformation&) = delete;
    CcProcessInformation& operator=(const CcProcessInformation&) = delete;
    ~CcProcessInformation() { Reset(); }

    // For CreateProcessW's last argument; whatever was held is closed first.
    PROCESS_INFORMATION* Receive() {
        Reset();
        return &m_info;
    }
    HANDLE Process() const { return m_info.hProcess; }
    HANDLE Thread() const { return m_info.hThread; }
    DWORD ProcessId() const { return m_info.dwProcessId; }
    void Reset() {
        if (m_info.hThread) {
            CloseHandle(m_info.hThread);
        }
        if (m_info.hProcess) {
            CloseHandle(m_info.hProcess);
        }
        m_info = {};
    }

private:
    PROCESS_INFORMATION m_info = {};
};
