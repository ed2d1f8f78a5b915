// The stand-in touch-panel library "TpadApi.dll". It only serves the agent's binding check and the tests:
// the three exports keep a little state, and every load and unload is noted in the shared record of
// TpadApiRecord.h. Built twice from this file; TPADAPI_INCOMPLETE leaves out GetRTPButtonData (the
// export list is in the .def file of each variant).
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <initializer_list>

#include "TpadApiRecord.h"

namespace {

using tpadsim::TpadApiRecord;
using tpadsim::TpadEvent;
using tpadsim::TpadVariant;

#ifdef TPADAPI_INCOMPLETE
constexpr TpadVariant kVariant = TpadVariant::Incomplete;
#else
constexpr TpadVariant kVariant = TpadVariant::Complete;
#endif

// Held from DLL_PROCESS_ATTACH to DLL_PROCESS_DETACH: holding the mapping keeps the record alive while
// the library is loaded anywhere.
HANDLE g_mapping = nullptr;
HANDLE g_lock = nullptr;
HANDLE g_changed = nullptr;
TpadApiRecord* g_record = nullptr;

std::atomic<uint32_t> g_outputMode{tpadsim::kTpadOutputPointer};

void OpenRecord() {
    g_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TpadApiRecord),
                                   tpadsim::kRecordMappingName);
    if (g_mapping) {
        g_record = static_cast<TpadApiRecord*>(MapViewOfFile(g_mapping, FILE_MAP_WRITE, 0, 0, sizeof(TpadApiRecord)));
    }
    g_lock = CreateMutexW(nullptr, FALSE, tpadsim::kRecordMutexName);
    g_changed = CreateEventW(nullptr, TRUE, FALSE, tpadsim::kRecordChangedEventName);
}

void CloseRecord() {
    if (g_record) {
        UnmapViewOfFile(g_record);
        g_record = nullptr;
    }
    for (HANDLE* handle : {&g_mapping, &g_lock, &g_changed}) {
        if (*handle) {
            CloseHandle(*handle);
            *handle = nullptr;
        }
    }
}

// Runs under the loader lock: only kernel32 calls, and the record lock is never held for long by anyone.
class RecordLock {
public:
    RecordLock() {
        // WAIT_ABANDONED: a process died while writing; the record is still usable. On a time-out the
        // change is written anyway rather than lost.
        if (g_lock) {
            const DWORD result = WaitForSingleObject(g_lock, 5000);
            m_held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        }
    }
    ~RecordLock() {
        if (m_held) {
            ReleaseMutex(g_lock);
        }
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    bool m_held = false;
};

void ModulePath(HMODULE module, wchar_t* text) {
    const DWORD length = GetModuleFileNameW(module, text, static_cast<DWORD>(tpadsim::kRecordPathChars));
    // Older systems leave a cut path unterminated.
    text[length < tpadsim::kRecordPathChars ? length : tpadsim::kRecordPathChars - 1] = L'\0';
}

void NoteChange(HMODULE self, TpadEvent event, bool atProcessExit) {
    if (!g_record) {
        return;
    }
    {
        RecordLock lock;
        ++g_record->changes;
        if (event == TpadEvent::Load) {
            ++g_record->loads;
        } else {
            ++g_record->unloads;
            if (atProcessExit) {
                ++g_record->unloadsAtExit;
            }
        }
        g_record->lastEvent = event;
        g_record->lastVariant = kVariant;
        g_record->lastProcessId = GetCurrentProcessId();
        ModulePath(nullptr, g_record->lastLoaderPath);
        ModulePath(self, g_record->lastLibraryPath);
    }
    if (g_changed) {
        SetEvent(g_changed);
    }
}

bool ValidOutputMode(uint32_t mode) {
    return mode == tpadsim::kTpadOutputPointer || mode == tpadsim::kTpadOutputButtons ||
           mode == tpadsim::kTpadOutputBoth;
}

int Refuse() {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
}

}  // namespace

extern "C" {

int WINAPI SetRTPOutputMode(uint32_t mode) {
    if (!ValidOutputMode(mode)) {
        return Refuse();
    }
    g_outputMode = mode;
    return 1;
}

int WINAPI GetRTPOutputMode(uint32_t* mode) {
    if (!mode) {
        return Refuse();
    }
    *mode = g_outputMode;
    return 1;
}

#ifndef TPADAPI_INCOMPLETE
int WINAPI GetRTPButtonData(uint32_t* buttons) {
    if (!buttons) {
        return Refuse();
    }
    *buttons = 0;
    if (g_record) {
        RecordLock lock;
        *buttons = g_record->buttonData;
    }
    return 1;
}
#endif

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        DisableThreadLibraryCalls(instance);
        OpenRecord();
        NoteChange(instance, TpadEvent::Load, false);
        break;
    case DLL_PROCESS_DETACH:
        // A non-null `reserved` means the process is ending with the library still loaded.
        NoteChange(instance, TpadEvent::Unload, reserved != nullptr);
        CloseRecord();
        break;
    default:
        break;
    }
    return TRUE;
}

}  // extern "C"
