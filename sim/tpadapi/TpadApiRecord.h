#pragma once

// The shared record in which every copy of the stand-in "TpadApi.dll" notes its loads and unloads, so
// that a test sees from outside whether a process (the agent) holds the library. The library writes it
// from DllMain; tests read it through testsupport::TpadApiMonitor (tests/support/TpadApiMonitor.h).
//
// Three named objects in the session's namespace:
//   - a file mapping of the page file holding one TpadApiRecord (zero when first created);
//   - a mutex that every writer and reader holds while it touches the record;
//   - a manual-reset event that a writer sets after every change. A reader waits with the pattern
//     "reset the event, read the record, if the state is not there yet wait on the event" (never a sleep);
//     a change made between the reset and the read is seen by the read, one made after it sets the event.
//
// The mapping lives only while some process holds it: the library holds it while it is loaded, the
// monitor while it exists. A test therefore creates its monitor before anything loads the library.
#include <windows.h>

#include <cstdint>

namespace tpadsim {

inline constexpr wchar_t kRecordMappingName[] = L"Local\\SentrelSim.TpadApi.Record";
inline constexpr wchar_t kRecordMutexName[] = L"Local\\SentrelSim.TpadApi.RecordLock";
inline constexpr wchar_t kRecordChangedEventName[] = L"Local\\SentrelSim.TpadApi.RecordChanged";

// Longest path kept, terminator included; longer paths are cut (and still terminated).
inline constexpr size_t kRecordPathChars = 1024;

enum class TpadVariant : uint32_t {
    Complete = 0,    // exports SetRTPOutputMode, GetRTPOutputMode and GetRTPButtonData
    Incomplete = 1,  // lacks GetRTPButtonData: the agent must refuse it
};

enum class TpadEvent : uint32_t {
    None = 0,
    Load = 1,    // DLL_PROCESS_ATTACH
    Unload = 2,  // DLL_PROCESS_DETACH
};

// Output modes that SetRTPOutputMode accepts; anything else is refused.
enum TpadOutputMode : uint32_t {
    kTpadOutputPointer = 0,  // the panel acts as a pointing device (the mode after loading)
    kTpadOutputButtons = 1,  // button reports only
    kTpadOutputBoth = 2,
};

struct TpadApiRecord {
    // Counts over every process since the mapping was created (or a monitor cleared it).
    uint32_t changes;        // increases by 1 with every load and unload
    int32_t loads;           // DLL_PROCESS_ATTACH seen
    int32_t unloads;         // DLL_PROCESS_DETACH seen, for FreeLibrary and for a process ending alike
    int32_t unloadsAtExit;   // the part of `unloads` where the process ended with the library still loaded
                             // (no FreeLibrary). A process killed with TerminateProcess leaves no trace.

    // The last change.
    TpadEvent lastEvent;
    TpadVariant lastVariant;         // the variant that made it
    uint32_t lastProcessId;          // the process that loaded or unloaded
    wchar_t lastLoaderPath[kRecordPathChars];   // full path of that process's program
    wchar_t lastLibraryPath[kRecordPathChars];  // full path of the library file itself (USBTab or USBRTP)

    // What GetRTPButtonData reports in every process: bit (n - 1) set while button n is down.
    // Only tests write it (TpadApiMonitor::SetButtonData).
    uint32_t buttonData;
};

// The three exports, as the stand-in defines them. Every function returns 1 on success, 0 on failure
// (with the last error set to ERROR_INVALID_PARAMETER).
//   SetRTPOutputMode(mode): one of TpadOutputMode; kept per process while the library stays loaded.
//   GetRTPOutputMode(&mode): the mode last set in this process.
//   GetRTPButtonData(&bits): TpadApiRecord::buttonData, 0 when there is no record.
using SetRTPOutputModeFunction = int(WINAPI*)(uint32_t mode);
using GetRTPOutputModeFunction = int(WINAPI*)(uint32_t* mode);
using GetRTPButtonDataFunction = int(WINAPI*)(uint32_t* buttons);

}  // namespace tpadsim
