#pragma once

#include <windows.h>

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
