#include "AgentStatus.h"

#include <shlobj.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "AgentFacts.h"

namespace settings {

namespace {

// Reads a little-endian field at `offset` when it lies wholly inside the image.
template <typename T>
bool Field(const BYTE* image, size_t bytes, size_t offset, T& out) {
    if (offset > bytes || bytes - offset < sizeof(T)) {
        return false;
    }
    memcpy(&out, image + offset, sizeof(T));
    return true;
}

struct Section {
    DWORD virtualAddress;
    DWORD virtualSize;
    DWORD rawSize;
    DWORD rawOffset;
};

// The file offset of a relative virtual address, through the section that holds it in the file.
bool RvaToOffset(const std::vector<Section>& sections, DWORD rva, size_t& offset) {
    for (const Section& section : sections) {
        const DWORD extent = section.rawSize;  // only what the file holds can be read
        if (rva >= section.virtualAddress && rva - section.virtualAddress < extent) {
            offset = static_cast<size_t>(section.rawOffset) + (rva - section.virtualAddress);
            return true;
        }
    }
    return false;
}

// The zero-terminated name at `offset` equals `name`, all of it inside the image.
bool NameAt(const BYTE* image, size_t bytes, size_t offset, const char* name) {
    const size_t length = strlen(name);
    if (offset > bytes || bytes - offset < length + 1) {
        return false;
    }
    return memcmp(image + offset, name, length) == 0 && image[offset + length] == 0;
}

}  // namespace

bool ImageExportsAll(const BYTE* image, size_t bytes, const char* const* names, int count, WORD machine) {
    if (!image || !names || count < 0) {
        return false;
    }
    WORD magic = 0;
    LONG peOffset = 0;
    if (!Field(image, bytes, 0, magic) || magic != IMAGE_DOS_SIGNATURE ||
        !Field(image, bytes, offsetof(IMAGE_DOS_HEADER, e_lfanew), peOffset) || peOffset < 0) {
        return false;
    }
    const size_t pe = static_cast<size_t>(peOffset);
    DWORD signature = 0;
    IMAGE_FILE_HEADER header = {};
    if (!Field(image, bytes, pe, signature) || signature != IMAGE_NT_SIGNATURE ||
        !Field(image, bytes, pe + sizeof(DWORD), header)) {
        return false;
    }
    if (header.Machine != machine || !(header.Characteristics & IMAGE_FILE_DLL)) {
        return false;  // the agent could not load it
    }
    const size_t optional = pe + sizeof(DWORD) + sizeof(IMAGE_FILE_HEADER);
    WORD optionalMagic = 0;
    if (!Field(image, bytes, optional, optionalMagic)) {
        return false;
    }
    // The export directory: where it sits in the optional header depends on 32 or 64 bits.
    size_t directoryCountAt = 0;
    size_t directoriesAt = 0;
    if (optionalMagic == IMAGE_NT_OPTIONAL_HDR64_MAGIC) {
        directoryCountAt = optional + offsetof(IMAGE_OPTIONAL_HEADER64, NumberOfRvaAndSizes);
        directoriesAt = optional + offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory);
    } else if (optionalMagic == IMAGE_NT_OPTIONAL_HDR32_MAGIC) {
        directoryCountAt = optional + offsetof(IMAGE_OPTIONAL_HEADER32, NumberOfRvaAndSizes);
        directoriesAt = optional + offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory);
    } else {
        return false;
    }
    DWORD directoryCount = 0;
    IMAGE_DATA_DIRECTORY exportDirectory = {};
    if (!Field(image, bytes, directoryCountAt, directoryCount) || directoryCount <= IMAGE_DIRECTORY_ENTRY_EXPORT ||
        !Field(image, bytes, directoriesAt + IMAGE_DIRECTORY_ENTRY_EXPORT * sizeof(IMAGE_DATA_DIRECTORY),
               exportDirectory) ||
        exportDirectory.VirtualAddress == 0) {
        return false;
    }
    // The loader takes at most 96 sections; a count above that is a damaged or hostile header.
    if (header.NumberOfSections > kMaxImageSections) {
        return false;
    }
    const size_t sectionsAt = optional + header.SizeOfOptionalHeader;
    std::vector<Section> sections;
    for (WORD i = 0; i < header.NumberOfSections; ++i) {
        IMAGE_SECTION_HEADER entry = {};
        if (!Field(image, bytes, sectionsAt + i * sizeof(IMAGE_SECTION_HEADER), entry)) {
            return false;
        }
        sections.push_back({entry.VirtualAddress, entry.Misc.VirtualSize, entry.SizeOfRawData, entry.PointerToRawData});
    }
    size_t exportsAt = 0;
    IMAGE_EXPORT_DIRECTORY exports = {};
    if (!RvaToOffset(sections, exportDirectory.VirtualAddress, exportsAt) || !Field(image, bytes, exportsAt, exports)) {
        return false;
    }
    size_t namesAt = 0;
    if (exports.NumberOfNames > 0 && !RvaToOffset(sections, exports.AddressOfNames, namesAt)) {
        return false;
    }
    // Each wanted name among the exported names (a table of at most as many entries as the file holds,
    // and no more than names can be numbered: the search is bounded whatever the count says).
    if (exports.NumberOfNames > bytes / sizeof(DWORD) || exports.NumberOfNames > kMaxExportNames) {
        return false;
    }
    for (int wanted = 0; wanted < count; ++wanted) {
        bool found = false;
        for (DWORD i = 0; i < exports.NumberOfNames && !found; ++i) {
            DWORD nameRva = 0;
            size_t nameAt = 0;
            if (!Field(image, bytes, namesAt + i * sizeof(DWORD), nameRva)) {
                return false;
            }
            found = RvaToOffset(sections, nameRva, nameAt) && NameAt(image, bytes, nameAt, names[wanted]);
        }
        if (!found) {
            return false;
        }
    }
    return true;
}

WORD OwnMachine() {
    const BYTE* self = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(self);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(self + dos->e_lfanew);
    return nt->FileHeader.Machine;
}

namespace {

// The file a library check read: its answer holds while these stay the same.
struct CheckedFile {
    std::wstring path;
    BY_HANDLE_FILE_INFORMATION identity = {};
    bool complete = false;
};

bool SameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow && CompareFileTime(&a.ftLastWriteTime, &b.ftLastWriteTime) == 0;
}

}  // namespace

bool IsDriverLibraryComplete(const wchar_t* path) {
    if (!path || !path[0]) {
        return false;
    }
    // Read as data only: the library's code never runs in this process (LoadLibrary would run its entry).
    CcScopedHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION identity = {};
    if (!file || GetFileType(file.Get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.Get(), &identity)) {
        return false;
    }
    // The status line asks at every activation of the dialog: the same file gets the same answer without
    // being read again.
    static std::mutex lastLock;
    static CheckedFile last;
    {
        std::lock_guard<std::mutex> hold(lastLock);
        if (!last.path.empty() && lstrcmpiW(last.path.c_str(), path) == 0 && SameFile(last.identity, identity)) {
            return last.complete;
        }
    }
    const ULONGLONG size = (static_cast<ULONGLONG>(identity.nFileSizeHigh) << 32) | identity.nFileSizeLow;
    bool complete = false;
    if (size > 0 && size <= kMaxLibraryBytes) {
        // Mapped, not read: only the pages of the headers, the export table and the names are touched.
        // The file cannot shrink meanwhile: it is open without leave to write.
        CcScopedHandle mapping(CreateFileMappingW(file.Get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
        CcMappedView view(mapping ? MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 0) : nullptr);
        if (view) {
            complete = ImageExportsAll(view.Bytes(), static_cast<size_t>(size), agentfacts::kDriverExports,
                                       agentfacts::kDriverExportCount, OwnMachine());
        }
    }
    std::lock_guard<std::mutex> hold(lastLock);
    last.path = path;
    last.identity = identity;
    last.complete = complete;
    return complete;
}

bool AgentDriverLibraryPath(CTextMgr& texts, wchar_t (&out)[kTextChars]) {
    out[0] = L'\0';
    wchar_t programFiles[MAX_PATH];
    // As the agent asks (without a window; creating the folder if missing, as the agent does).
    if (!SHGetSpecialFolderPathW(nullptr, programFiles, CSIDL_PROGRAM_FILES, TRUE)) {
        return false;
    }
    return agentfacts::DriverLibraryPathIn(programFiles, texts, out) == 1;
}

HWND FindAgentWindow() { return FindWindowW(agentfacts::kWindowClassName, nullptr); }

AgentState AgentStateFor(bool agentRuns, bool logonStartInPlace, const wchar_t* libraryPath) {
    if (agentRuns) {
        return logonStartInPlace ? AgentState::Running : AgentState::NoLogonStart;
    }
    return IsDriverLibraryComplete(libraryPath) ? AgentState::NotRunning : AgentState::LibraryMissing;
}

// A WinEvent procedure gets no context pointer, only its hook, so the watch must be found by the hook.
// An out-of-context hook's procedure runs on the thread that set the hook, from its message loop; so the
// watches of each thread are a list of their own, linked through the watches themselves, and only its
// head is per thread. Nothing else touches it: no lock, and nothing left behind when the last watch goes.
namespace {
thread_local CAgentWatch* t_firstWatch = nullptr;
}  // namespace

CAgentWatch::~CAgentWatch() { Stop(); }

void CAgentWatch::LinkOnThread() {
    m_nextOnThread = t_firstWatch;
    t_firstWatch = this;
}

void CAgentWatch::UnlinkOnThread() {
    for (CAgentWatch** link = &t_firstWatch; *link; link = &(*link)->m_nextOnThread) {
        if (*link == this) {
            *link = m_nextOnThread;
            break;
        }
    }
    m_nextOnThread = nullptr;
}

bool CAgentWatch::Start(HWND window, UINT message) {
    Stop();
    m_window = window;
    m_message = message;
    m_post.Taken();
    m_hook.Reset(SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_CREATE, nullptr, &CAgentWatch::OnWinEvent, 0, 0,
                                 WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
    if (!m_hook) {
        return false;
    }
    LinkOnThread();
    return true;
}

void CAgentWatch::StopWait(CcThreadPoolWait& wait, CcScopedHandle& process) {
    // Waits for a callback that is running: after this, none can post any more.
    wait.Reset();
    process.Reset();
}

void CAgentWatch::Stop() {
    if (m_hook) {
        m_hook.Reset();
        UnlinkOnThread();
    }
    StopWait(m_agentWait, m_agentProcess);
    StopWait(m_startedWait, m_startedProcess);
    m_agentWindow = nullptr;
    m_window = nullptr;
}

void CAgentWatch::Notify() { m_post.Post(m_window, m_message); }

void CALLBACK CAgentWatch::OnWinEvent(HWINEVENTHOOK hook, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD) {
    if (object != OBJID_WINDOW || child != CHILDID_SELF || !window) {
        return;
    }
    wchar_t className[64] = L"";
    if (!GetClassNameW(window, className, 64) || lstrcmpW(className, agentfacts::kWindowClassName) != 0) {
        return;
    }
    for (CAgentWatch* watch = t_firstWatch; watch; watch = watch->m_nextOnThread) {
        if (watch->m_hook.Get() == hook) {
            watch->Notify();
            break;
        }
    }
}

void CALLBACK CAgentWatch::OnProcessEnded(void* context, BOOLEAN) { static_cast<CAgentWatch*>(context)->Notify(); }

bool CAgentWatch::Follow(HWND agentWindow) {
    // Armed afresh every time: a wait that has fired is spent, and the window may belong to a new agent.
    StopWait(m_agentWait, m_agentProcess);
    m_agentWindow = agentWindow;
    if (!agentWindow) {
        return false;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(agentWindow, &processId);
    m_agentProcess.Reset(processId ? OpenProcess(SYNCHRONIZE, FALSE, processId) : nullptr);
    if (!m_agentProcess) {
        // Cannot be followed (another user's agent): it runs; the state is asked again at the next event.
        return true;
    }
    if (WaitForSingleObject(m_agentProcess.Get(), 0) == WAIT_OBJECT_0) {
        // Ended already; its window goes with it in a moment.
        m_agentProcess.Reset();
        return false;
    }
    m_agentWait.Register(m_agentProcess.Get(), &CAgentWatch::OnProcessEnded, this, INFINITE, WT_EXECUTEONLYONCE);
    return true;
}

bool CAgentWatch::StartedProcessRuns() const {
    return m_startedProcess && WaitForSingleObject(m_startedProcess.Get(), 0) == WAIT_TIMEOUT;
}

void CAgentWatch::FollowStartedProcess(HANDLE process) {
    StopWait(m_startedWait, m_startedProcess);
    HANDLE copy = nullptr;
    if (!process ||
        !DuplicateHandle(GetCurrentProcess(), process, GetCurrentProcess(), &copy, SYNCHRONIZE, FALSE, 0)) {
        return;
    }
    m_startedProcess.Reset(copy);
    if (!m_startedWait.Register(m_startedProcess.Get(), &CAgentWatch::OnProcessEnded, this, INFINITE,
                                WT_EXECUTEONLYONCE)) {
        m_startedProcess.Reset();
    }
}

}  // namespace settings
