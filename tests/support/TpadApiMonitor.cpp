/*
 * Two helpers let a test follow a library that other processes load. The monitor shares a record
 * with them through a named mapping, guarded by a named mutex, while a named event signals
 * changes. Its waits loop over reset, locked copy, predicate and pumped wait, so predicates run on
 * a private copy with the mutex free. The installer copies a chosen build of the library under
 * Program Files and undoes that on destruction. Failures are reported as test failures, not
 * thrown.
 */
#include "TpadApiMonitor.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <initializer_list>

#include "TestSupport.h"

namespace testsupport {

namespace {

// Holds the record's mutex for one read or write.
class RecordLock {
public:
    // An abandoned mutex still passes ownership to the waiter, so it counts as held and has to be
    // released. This keeps the record usable after a process ends in the middle of an access.
    explicit RecordLock(HANDLE lock) : m_lock(lock) {
        const DWORD result = WaitForSingleObject(m_lock, 5000);
        m_held = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        EXPECT_TRUE(m_held) << "the TpadApi record stays locked";
    }
    ~RecordLock() {
        if (m_held) {
            ReleaseMutex(m_lock);
        }
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    HANDLE m_lock;
    bool m_held = false;
};

// The text must be null-terminated, as the length is passed as -1. The returned length then
// includes the terminator: "C:\a" gives 5, of which 4 bytes are kept. A failed conversion gives 0
// and so an empty string.
std::string Narrow(const wchar_t* text) {
    char buffer[4 * tpadsim::kRecordPathChars];
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, sizeof buffer, nullptr, nullptr);
    return std::string(buffer, length > 0 ? length - 1 : 0);
}

}  // namespace

TpadApiMonitor::TpadApiMonitor() {
    m_mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(TpadApiRecord),
                                   tpadsim::kRecordMappingName);
    m_lock = CreateMutexW(nullptr, FALSE, tpadsim::kRecordMutexName);
    // Manual reset: the event stays set until WaitFor resets it, so a change signalled between two
    // waits is still seen.
    m_changed = CreateEventW(nullptr, TRUE, FALSE, tpadsim::kRecordChangedEventName);
    if (m_mapping) {
        m_record = static_cast<TpadApiRecord*>(MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, sizeof(TpadApiRecord)));
    }
    if (!m_record || !m_lock || !m_changed) {
        ADD_FAILURE() << "cannot open the TpadApi record, error " << GetLastError();
        return;
    }
    // The mapping may already exist with counts from earlier loads. Clearing it under the mutex
    // makes the counts start from zero for this monitor.
    RecordLock lock(m_lock);
    memset(m_record, 0, sizeof *m_record);
}

TpadApiMonitor::~TpadApiMonitor() {
    if (m_record) {
        UnmapViewOfFile(m_record);
    }
    for (HANDLE handle : {m_mapping, m_lock, m_changed}) {
        if (handle) {
            CloseHandle(handle);
        }
    }
}

TpadApiRecord TpadApiMonitor::Read() const {
    TpadApiRecord copy = {};
    if (m_record) {
        RecordLock lock(m_lock);
        memcpy(&copy, m_record, sizeof copy);
    }
    return copy;
}

// The predicate is tested before the clock, so a timeout of 0 still checks the record once, and a
// change arriving right at the deadline gets a last look.
bool TpadApiMonitor::WaitFor(const std::function<bool(const TpadApiRecord&)>& done, DWORD timeoutMs,
                             TpadApiRecord* last) const {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        // Reset before reading: a change after the read sets the event again, so none is missed.
        ResetEvent(m_changed);
        const TpadApiRecord record = Read();
        if (last) {
            *last = record;
        }
        if (done(record)) {
            return true;
        }
        const ULONGLONG now = GetTickCount64();
        // Past this check `now` is below the deadline, so the unsigned subtraction below cannot
        // wrap: with a deadline of 1500 and `now` at 1200, 300 ms remain.
        if (now >= deadline || !m_changed) {
            return false;
        }
        PumpUntilSignalled(m_changed, static_cast<DWORD>(deadline - now));
    }
}

bool TpadApiMonitor::WaitForLoads(int count, DWORD timeoutMs, TpadApiRecord* last) const {
    return WaitFor([count](const TpadApiRecord& record) { return record.loads >= count; }, timeoutMs, last);
}

bool TpadApiMonitor::WaitForUnloads(int count, DWORD timeoutMs, TpadApiRecord* last) const {
    return WaitFor([count](const TpadApiRecord& record) { return record.unloads >= count; }, timeoutMs, last);
}

// This does not set the change event, so it does not by itself wake a WaitFor. Buttons 1 and 3
// together are bits 0 and 2, the value 5.
void TpadApiMonitor::SetButtonData(uint32_t bits) const {
    if (m_record) {
        RecordLock lock(m_lock);
        m_record->buttonData = bits;
    }
}

std::string TpadApiMonitor::Describe(const TpadApiRecord& record) {
    std::string text = "loads " + std::to_string(record.loads) + ", unloads " + std::to_string(record.unloads) +
                       " (" + std::to_string(record.unloadsAtExit) + " at exit)";
    if (record.lastEvent == tpadsim::TpadEvent::None) {
        return text + ", nothing recorded";
    }
    return text + ", last " + (record.lastEvent == tpadsim::TpadEvent::Load ? "load" : "unload") + " of the " +
           (record.lastVariant == TpadVariant::Complete ? "complete" : "incomplete") + " library " +
           Narrow(record.lastLibraryPath) + " by process " + std::to_string(record.lastProcessId) + " " +
           Narrow(record.lastLoaderPath);
}

namespace {

const wchar_t* FolderName(TpadFolder folder) { return folder == TpadFolder::USBRTP ? L"USBRTP" : L"USBTab"; }

std::wstring ProgramFiles() {
    wchar_t path[MAX_PATH];
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_PROGRAM_FILES, TRUE)) {
        ADD_FAILURE() << "no Program Files folder";
        return std::wstring();
    }
    return path;
}

// A missing file or folder counts as success, since the caller only needs the file to be gone.
bool DeleteIfThere(const std::wstring& path) {
    if (DeleteFileW(path.c_str())) {
        return true;
    }
    return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::wstring TpadApiInstall::LibraryPath(TpadFolder folder) {
    return ProgramFiles() + L"\\NVC\\RTP\\" + FolderName(folder) + L"\\TpadApi.dll";
}

std::wstring TpadApiInstall::BuiltLibrary(TpadVariant variant) {
    return SimPath(variant == TpadVariant::Complete ? L"tpadapi\\complete\\TpadApi.dll"
                                                    : L"tpadapi\\incomplete\\TpadApi.dll");
}

bool TpadApiInstall::RemoveAll() {
    bool removed = true;
    for (TpadFolder folder : {TpadFolder::USBTab, TpadFolder::USBRTP}) {
        // The delete stands left of `&&` so that the second folder is still tried after the first
        // one fails.
        removed = DeleteIfThere(LibraryPath(folder)) && removed;
    }
    return removed;
}

TpadApiInstall::TpadApiInstall(TpadVariant variant, TpadFolder folder) : m_path(LibraryPath(folder)) {
    // Outermost first, because CreateDirectoryW makes only the last level of a path and needs its
    // parent to exist.
    const std::wstring parts[3] = {L"\\NVC", L"\\NVC\\RTP", std::wstring(L"\\NVC\\RTP\\") + FolderName(folder)};
    const std::wstring base = ProgramFiles();
    for (size_t i = 0; i < 3; ++i) {
        const std::wstring path = base + parts[i];
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            // Only folders made here are remembered. One that already existed leaves its slot
            // empty, and the destructor then leaves it alone.
            m_createdFolders[i] = path;
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            ADD_FAILURE() << "cannot create a folder for TpadApi.dll, error " << GetLastError();
        }
    }
    // FALSE lets the copy replace a library that is already there.
    if (!CopyFileW(BuiltLibrary(variant).c_str(), m_path.c_str(), FALSE)) {
        ADD_FAILURE() << "cannot install TpadApi.dll, error " << GetLastError()
                      << " (is a process from another test still holding it?)";
    }
}

TpadApiInstall::~TpadApiInstall() {
    EXPECT_TRUE(DeleteIfThere(m_path)) << "cannot remove the installed TpadApi.dll, error " << GetLastError()
                                       << ": a process still has it loaded";
    // Innermost first, because RemoveDirectoryW only removes empty folders. The index is signed so
    // that the loop can end below 0.
    for (int i = 2; i >= 0; --i) {
        if (!m_createdFolders[i].empty()) {
            RemoveDirectoryW(m_createdFolders[i].c_str());  // stays when something else was put there
        }
    }
}

}  // namespace testsupport
