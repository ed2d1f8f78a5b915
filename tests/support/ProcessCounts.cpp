/*
 * Takes thread data from Toolhelp snapshots and handle data from the system's own handle table,
 * keeping just what belongs to the given process. Each result is a picture of one moment, since
 * the process runs on while it is looked at. A failure shows as -1 or an empty container. Handle
 * lists taken before and after some work can be compared, and threads can be matched to modules by
 * their start addresses.
 */
#include "ProcessCounts.h"

#include <tlhelp32.h>
#include <winternl.h>

#include <algorithm>
#include <vector>

namespace testsupport {

namespace {

// SystemHandleInformation and its entries, which winternl.h leaves out.
constexpr ULONG kSystemHandleInformation = 16;

// The system fills in this layout, so the order and size of the fields must stay. In a 64-bit
// build the pointer lies at offset 8 and an entry takes 24 bytes.
struct HandleEntry {
    USHORT processId;
    USHORT creatorBackTraceIndex;
    UCHAR objectType;
    UCHAR flags;
    USHORT handle;
    PVOID object;
    ACCESS_MASK access;
};

// Only the first entry is declared; the other `count` - 1 follow it directly in the buffer, past
// the end of this struct.
struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};

using QuerySystemInformation = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);

}  // namespace

long CountProcessThreads(DWORD processId) {
    // A thread snapshot covers the whole system whatever process id is passed, hence the owner
    // check in the loop.
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return -1;
    }
    long count = 0;
    THREADENTRY32 entry = {};
    // Thread32First fails unless the size is filled in.
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) {
            ++count;
        }
    }
    CloseHandle(snapshot);
    return count;
}

std::map<unsigned, unsigned> ListProcessHandles(DWORD processId) {
    std::map<unsigned, unsigned> handles;
    const auto query = reinterpret_cast<QuerySystemInformation>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) {
        return handles;
    }
    // Begins with 1 MiB and at least doubles after each failed query, so the eighth and last
    // attempt has 128 MiB or more.
    std::vector<unsigned char> buffer(1 << 20);
    for (int attempt = 0; attempt < 8; ++attempt) {
        ULONG needed = 0;
        const NTSTATUS status =
            query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        // Negative NTSTATUS values are errors; zero and above mean the table is in the buffer.
        if (status >= 0) {
            const auto* table = reinterpret_cast<const HandleTable*>(buffer.data());
            for (ULONG i = 0; i < table->count; ++i) {
                // The table keeps process ids in 16 bits.
                if (table->entries[i].processId == static_cast<USHORT>(processId)) {
                    handles[table->entries[i].handle] = table->entries[i].objectType;
                }
            }
            return handles;
        }
        // The table can grow between two calls, so the size asked for gets some room on top.
        buffer.resize(std::max<size_t>(buffer.size() * 2, needed + 4096));
    }
    return handles;
}

long CountProcessHandles(DWORD processId) {
    const std::map<unsigned, unsigned> handles = ListProcessHandles(processId);
    // An empty map also stands for a table that could not be read, so it is reported as -1 and not
    // as a count of zero.
    return handles.empty() ? -1 : static_cast<long>(handles.size());
}

std::string DescribeNewHandles(const std::map<unsigned, unsigned>& before, const std::map<unsigned, unsigned>& after) {
    std::string text;
    for (const auto& [handle, type] : after) {
        const auto old = before.find(handle);
        // The system gives a closed handle's number out again, so a known number with another type
        // is new as well. With 4:7 before and 4:9, 8:7 after, the text is "4:9 8:7".
        if (old == before.end() || old->second != type) {
            text += (text.empty() ? "" : " ") + std::to_string(handle) + ":" + std::to_string(type);
        }
    }
    return text;
}

long WaitForThreadCountAtMost(DWORD processId, long threads, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        const long count = CountProcessThreads(processId);
        // The count comes before the clock, so even a timeout of 0 returns a count just taken.
        if (count <= threads || GetTickCount64() >= deadline) {
            return count;
        }
        Sleep(5);
    }
}

std::set<DWORD> ListProcessThreads(DWORD processId) {
    std::set<DWORD> threads;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) {
        return threads;
    }
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == processId) {
            threads.insert(entry.th32ThreadID);
        }
    }
    CloseHandle(snapshot);
    return threads;
}

}  // namespace testsupport

namespace testsupport {

std::map<DWORD, std::wstring> ListProcessThreadModules(DWORD processId) {
    struct Module {
        ULONG_PTR base;
        ULONG_PTR end;
        std::wstring name;
    };
    // The address range of each module, the end being the first address past it. When the snapshot
    // fails the list stays empty, and so does every thread's module name.
    std::vector<Module> modules;
    HANDLE moduleSnapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (moduleSnapshot != INVALID_HANDLE_VALUE) {
        MODULEENTRY32W module = {};
        module.dwSize = sizeof module;
        for (BOOL more = Module32FirstW(moduleSnapshot, &module); more; more = Module32NextW(moduleSnapshot, &module)) {
            const auto base = reinterpret_cast<ULONG_PTR>(module.modBaseAddr);
            modules.push_back(Module{base, base + module.modBaseSize, module.szModule});
        }
        CloseHandle(moduleSnapshot);
    }
    // The address a thread started at (ThreadQuerySetWin32StartAddress), which winternl.h leaves out.
    constexpr ULONG kThreadQuerySetWin32StartAddress = 9;
    using QueryThread = NTSTATUS(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<QueryThread>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationThread")));
    std::map<DWORD, std::wstring> threads;
    for (DWORD threadId : ListProcessThreads(processId)) {
        // Makes the entry before anything can fail: a thread that has ended since the listing, or
        // cannot be opened, stays in the result with an empty name.
        std::wstring& where = threads[threadId];
        HANDLE thread = OpenThread(THREAD_QUERY_INFORMATION, FALSE, threadId);
        if (!thread) {
            continue;
        }
        ULONG_PTR start = 0;
        if (query && query(thread, kThreadQuerySetWin32StartAddress, &start, sizeof start, nullptr) == 0) {
            for (const Module& module : modules) {
                // A module at 0x10000 of size 0x2000 holds 0x11FFF but not 0x12000, which may be
                // the start of the next one.
                if (start >= module.base && start < module.end) {
                    where = module.name;
                }
            }
        }
        CloseHandle(thread);
    }
    return threads;
}

}  // namespace testsupport
