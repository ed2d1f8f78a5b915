#pragma once

// Watching the stand-in "TpadApi.dll" from outside the process that loads it (sim/tpadapi), and putting
// it where the agent looks for it. The tests that use these share the CTest resource lock "agent": the
// record and the Program Files folders are one per prefix.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "TpadApiRecord.h"

namespace testsupport {

using tpadsim::TpadApiRecord;
using tpadsim::TpadVariant;

// The shared load/unload record. Create the monitor before anything loads the library: the record only
// lives while a monitor or a loaded library holds it. Waits pump this thread's messages.
class TpadApiMonitor {
public:
    // Opens (or creates) the record, its lock and its event, and clears the record to zero.
    TpadApiMonitor();
    ~TpadApiMonitor();
    TpadApiMonitor(const TpadApiMonitor&) = delete;
    TpadApiMonitor& operator=(const TpadApiMonitor&) = delete;

    // A copy of the record as it is now.
    TpadApiRecord Read() const;

    // Waits until `done` holds for the record, or `timeoutMs` passes. True when it holds; `last`, if
    // given, gets the last record read (for the failure message).
    bool WaitFor(const std::function<bool(const TpadApiRecord&)>& done, DWORD timeoutMs,
                 TpadApiRecord* last = nullptr) const;
    // Waits until at least `count` loads (or unloads) have been recorded since the monitor was made.
    bool WaitForLoads(int count, DWORD timeoutMs, TpadApiRecord* last = nullptr) const;
    bool WaitForUnloads(int count, DWORD timeoutMs, TpadApiRecord* last = nullptr) const;

    // Sets what GetRTPButtonData reports in every process (bit n - 1 for button n).
    void SetButtonData(uint32_t bits) const;

    // "loads 1, unloads 0 (0 at exit), last load of complete variant by pid 42 <path> from <path>".
    static std::string Describe(const TpadApiRecord& record);

private:
    HANDLE m_mapping = nullptr;
    HANDLE m_lock = nullptr;
    HANDLE m_changed = nullptr;
    TpadApiRecord* m_record = nullptr;
};

// The two folders the agent looks in, below the Program Files folder: "NVC\RTP\USBTab" normally,
// "NVC\RTP\USBRTP" when its "SECOND_DISP_FLAG" is "1".
enum class TpadFolder { USBTab, USBRTP };

// Puts one variant of the stand-in as "<Program Files>\NVC\RTP\<folder>\TpadApi.dll" (creating the
// folders) and removes it, and the folders it created, when it goes. Destroy it only after every
// process that loaded the library has ended: a loaded library cannot be deleted (a failure is reported).
class TpadApiInstall {
public:
    TpadApiInstall(TpadVariant variant, TpadFolder folder);
    ~TpadApiInstall();
    TpadApiInstall(const TpadApiInstall&) = delete;
    TpadApiInstall& operator=(const TpadApiInstall&) = delete;

    // Full path of the installed library.
    const std::wstring& Path() const { return m_path; }

    // Where the agent looks for the library in `folder`.
    static std::wstring LibraryPath(TpadFolder folder);
    // The built library of a variant (<build>\sim\tpadapi\complete or incomplete).
    static std::wstring BuiltLibrary(TpadVariant variant);
    // Deletes a library left in either folder (by a test that crashed), so that the agent finds none.
    // True when neither folder holds one afterwards.
    static bool RemoveAll();

private:
    std::wstring m_path;
    std::wstring m_createdFolders[3];  // the folders this object created, outermost first
};

}  // namespace testsupport
