// A monitor configuration library of our own under the system's name "dxva2.dll": the physical monitors
// of a screen and their DDC/CI brightness, as the platform's library reports them, simulated from the
// prefix's registry (MonitorSim.h) so that the brightness tool can be tested without external monitors.
//
// A physical monitor handle is a number that only this library hands out, kept in a table: a handle that
// was never handed out, or was destroyed, is refused with ERROR_INVALID_HANDLE and never dereferenced.
// Each monitor's state is its own subkey, so one thread per monitor may work at once; the read, check
// and write of one monitor's values is guarded by a named mutex of that monitor, which holds across the
// processes of the prefix too.
#include <windows.h>

#include <physicalmonitorenumerationapi.h>
#include <highlevelmonitorconfigurationapi.h>

#include <cwchar>
#include <new>
#include <vector>

#include "CcHandles.h"
#include "MonitorSim.h"

namespace {

// The number of a configured monitor (its subkey "1", "2", ...); 0 is a screen's own refusing monitor.
using MonitorNumber = DWORD;
constexpr MonitorNumber kRefusingMonitor = 0;
// Far more than any test configures; ends the walk over the subkeys whatever the key holds.
constexpr MonitorNumber kMostMonitors = 256;
// A hostile CallMs must not hang a test for ever.
constexpr DWORD kLongestCallMs = 60000;

struct HandedOutMonitor {
    UINT_PTR handle;
    MonitorNumber number;
};

SRWLOCK g_tableLock = SRWLOCK_INIT;
std::vector<HandedOutMonitor> g_handedOut;
UINT_PTR g_lastSerial = 0;

// Handles look like no pointer of this process: a fixed high base and a serial number that never repeats.
constexpr UINT_PTR kHandleBase = 0x53D00000;

class TableLock {
public:
    TableLock() { AcquireSRWLockExclusive(&g_tableLock); }
    ~TableLock() { ReleaseSRWLockExclusive(&g_tableLock); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;
};

BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

void MonitorKeyPath(MonitorNumber number, wchar_t (&path)[96]) {
    swprintf(path, sizeof path / sizeof path[0], L"%ls\\%lu", monitorsim::kMonitorsKey,
             static_cast<unsigned long>(number));
}

bool OpenMonitorKey(MonitorNumber number, REGSAM access, CcRegKey& key) {
    wchar_t path[96];
    MonitorKeyPath(number, path);
    return RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, access, key.Receive()) == ERROR_SUCCESS;
}

DWORD ReadDword(HKEY key, const wchar_t* name, DWORD fallback) {
    DWORD type = REG_NONE;
    DWORD value = 0;
    DWORD bytes = sizeof value;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &bytes) != ERROR_SUCCESS ||
        type != REG_DWORD || bytes != sizeof value) {
        return fallback;
    }
    return value;
}

// The screen's device name ("\\.\DISPLAY1") of a configured monitor; false when it has none that fits.
bool ReadDisplay(HKEY key, wchar_t (&display)[CCHDEVICENAME]) {
    DWORD type = REG_NONE;
    DWORD bytes = sizeof display - sizeof display[0];
    if (RegQueryValueExW(key, monitorsim::kDisplayValue, nullptr, &type, reinterpret_cast<BYTE*>(display), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return false;
    }
    display[bytes / sizeof display[0]] = L'\0';
    return true;
}

// The physical monitors of a screen, in the order of their numbers.
bool MonitorsOfScreen(HMONITOR screen, std::vector<MonitorNumber>& numbers) {
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!screen || !GetMonitorInfoW(screen, &info)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    numbers.clear();
    for (MonitorNumber number = 1; number <= kMostMonitors; ++number) {
        CcRegKey key;
        if (!OpenMonitorKey(number, KEY_QUERY_VALUE, key)) {
            break;
        }
        wchar_t display[CCHDEVICENAME] = {};
        if (ReadDisplay(key.Get(), display) && CompareStringOrdinal(display, -1, info.szDevice, -1, TRUE) == CSTR_EQUAL) {
            numbers.push_back(number);
        }
    }
    if (numbers.empty()) {
        numbers.push_back(kRefusingMonitor);
    }
    return true;
}

bool LookUp(HANDLE handle, MonitorNumber& number) {
    const UINT_PTR value = reinterpret_cast<UINT_PTR>(handle);
    TableLock lock;
    for (const HandedOutMonitor& monitor : g_handedOut) {
        if (monitor.handle == value) {
            number = monitor.number;
            return true;
        }
    }
    return false;
}

bool Forget(HANDLE handle) {
    const UINT_PTR value = reinterpret_cast<UINT_PTR>(handle);
    TableLock lock;
    for (auto it = g_handedOut.begin(); it != g_handedOut.end(); ++it) {
        if (it->handle == value) {
            g_handedOut.erase(it);
            return true;
        }
    }
    return false;
}

void NumberedName(const wchar_t* prefix, MonitorNumber number, wchar_t (&name)[64]) {
    swprintf(name, sizeof name / sizeof name[0], L"%ls%lu", prefix, static_cast<unsigned long>(number));
}

// One monitor's values read, checked and written by one caller at a time, in any process of the prefix.
class MonitorStateLock {
public:
    explicit MonitorStateLock(MonitorNumber number) {
        wchar_t name[64];
        NumberedName(L"Local\\SentrelSimMonitor", number, name);
        m_mutex.Reset(CreateMutexW(nullptr, FALSE, name));
        // A holder that ended without releasing (a thread left at a process's end) leaves it abandoned:
        // the wait still takes it.
        m_held = m_mutex && WaitForSingleObject(m_mutex.Get(), INFINITE) != WAIT_FAILED;
    }
    ~MonitorStateLock() {
        if (m_held) {
            ReleaseMutex(m_mutex.Get());
        }
    }
    MonitorStateLock(const MonitorStateLock&) = delete;
    MonitorStateLock& operator=(const MonitorStateLock&) = delete;

private:
    CcScopedHandle m_mutex;
    bool m_held = false;
};

// A test's gate on this monitor's calls (MonitorSim.h): says that a call arrived, and waits until let through.
void WaitAtTestGate(MonitorNumber number) {
    wchar_t name[64];
    NumberedName(monitorsim::kCallGatePrefix, number, name);
    CcScopedHandle gate(OpenEventW(SYNCHRONIZE, FALSE, name));
    if (!gate) {
        return;
    }
    NumberedName(monitorsim::kCallArrivedPrefix, number, name);
    CcScopedHandle arrived(OpenEventW(EVENT_MODIFY_STATE, FALSE, name));
    if (arrived) {
        SetEvent(arrived.Get());
    }
    WaitForSingleObject(gate.Get(), monitorsim::kLongestGateMs);
}

// The time the monitor's bus takes for one request; this is the simulated hardware's own delay.
void TakeBusTime(MonitorNumber number) {
    if (number != kRefusingMonitor) {
        WaitAtTestGate(number);
    }
    DWORD callMs = monitorsim::kDefaultCallMs;
    CcRegKey key;
    if (number != kRefusingMonitor && OpenMonitorKey(number, KEY_QUERY_VALUE, key)) {
        callMs = ReadDword(key.Get(), monitorsim::kCallMsValue, monitorsim::kDefaultCallMs);
    }
    Sleep(callMs < kLongestCallMs ? callMs : kLongestCallMs);
}

bool Answers(HKEY key) {
    return ReadDword(key, monitorsim::kAnswersValue, 1) != 0;
}

}  // namespace

extern "C" {

_BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, LPDWORD pdwNumberOfPhysicalMonitors) {
    if (!pdwNumberOfPhysicalMonitors) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    try {
        std::vector<MonitorNumber> numbers;
        if (!MonitorsOfScreen(hMonitor, numbers)) {
            return FALSE;
        }
        *pdwNumberOfPhysicalMonitors = static_cast<DWORD>(numbers.size());
        return TRUE;
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

_BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, DWORD dwPhysicalMonitorArraySize,
                                             LPPHYSICAL_MONITOR pPhysicalMonitorArray) {
    if (!pPhysicalMonitorArray) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    try {
        std::vector<MonitorNumber> numbers;
        if (!MonitorsOfScreen(hMonitor, numbers)) {
            return FALSE;
        }
        if (dwPhysicalMonitorArraySize < numbers.size()) {
            return Fail(ERROR_INVALID_PARAMETER);
        }
        TableLock lock;
        g_handedOut.reserve(g_handedOut.size() + numbers.size());
        for (DWORD i = 0; i < dwPhysicalMonitorArraySize; ++i) {
            PHYSICAL_MONITOR& entry = pPhysicalMonitorArray[i];
            entry.hPhysicalMonitor = nullptr;
            entry.szPhysicalMonitorDescription[0] = L'\0';
            if (i >= numbers.size()) {
                continue;
            }
            const UINT_PTR handle = kHandleBase + (++g_lastSerial) * 4;
            g_handedOut.push_back(HandedOutMonitor{handle, numbers[i]});
            entry.hPhysicalMonitor = reinterpret_cast<HANDLE>(handle);
            if (numbers[i] == kRefusingMonitor) {
                swprintf(entry.szPhysicalMonitorDescription, PHYSICAL_MONITOR_DESCRIPTION_SIZE, L"%ls",
                         monitorsim::kRefusingMonitorDescription);
            } else {
                swprintf(entry.szPhysicalMonitorDescription, PHYSICAL_MONITOR_DESCRIPTION_SIZE, L"Simulated monitor %lu",
                         static_cast<unsigned long>(numbers[i]));
            }
        }
        return TRUE;
    } catch (const std::bad_alloc&) {
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

_BOOL WINAPI DestroyPhysicalMonitor(HANDLE hMonitor) {
    return Forget(hMonitor) ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

_BOOL WINAPI DestroyPhysicalMonitors(DWORD dwPhysicalMonitorArraySize, LPPHYSICAL_MONITOR pPhysicalMonitorArray) {
    if (!pPhysicalMonitorArray && dwPhysicalMonitorArraySize != 0) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    bool everyOne = true;
    for (DWORD i = 0; i < dwPhysicalMonitorArraySize; ++i) {
        everyOne = Forget(pPhysicalMonitorArray[i].hPhysicalMonitor) && everyOne;
    }
    return everyOne ? TRUE : Fail(ERROR_INVALID_HANDLE);
}

_BOOL WINAPI GetMonitorCapabilities(HANDLE hMonitor, LPDWORD pdwMonitorCapabilities,
                                    LPDWORD pdwSupportedColorTemperatures) {
    if (!pdwMonitorCapabilities || !pdwSupportedColorTemperatures) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    MonitorNumber number = kRefusingMonitor;
    if (!LookUp(hMonitor, number)) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    CcRegKey key;
    if (number == kRefusingMonitor || !OpenMonitorKey(number, KEY_QUERY_VALUE, key) || !Answers(key.Get())) {
        return Fail(monitorsim::kDdcciInvalidMessageCommand);
    }
    *pdwMonitorCapabilities = MC_CAPS_BRIGHTNESS;
    *pdwSupportedColorTemperatures = MC_SUPPORTED_COLOR_TEMPERATURE_NONE;
    return TRUE;
}

_BOOL WINAPI GetMonitorBrightness(HANDLE hMonitor, LPDWORD pdwMinimumBrightness, LPDWORD pdwCurrentBrightness,
                                  LPDWORD pdwMaximumBrightness) {
    if (!pdwMinimumBrightness || !pdwCurrentBrightness || !pdwMaximumBrightness) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    MonitorNumber number = kRefusingMonitor;
    if (!LookUp(hMonitor, number)) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    TakeBusTime(number);
    CcRegKey key;
    if (number == kRefusingMonitor || !OpenMonitorKey(number, KEY_QUERY_VALUE, key) || !Answers(key.Get())) {
        return Fail(monitorsim::kI2cErrorTransmittingData);
    }
    MonitorStateLock lock(number);
    *pdwMinimumBrightness = ReadDword(key.Get(), monitorsim::kMinimumValue, 0);
    *pdwCurrentBrightness = ReadDword(key.Get(), monitorsim::kLevelValue, 0);
    *pdwMaximumBrightness = ReadDword(key.Get(), monitorsim::kMaximumValue, 0);
    return TRUE;
}

_BOOL WINAPI SetMonitorBrightness(HANDLE hMonitor, DWORD dwNewBrightness) {
    MonitorNumber number = kRefusingMonitor;
    if (!LookUp(hMonitor, number)) {
        return Fail(ERROR_INVALID_HANDLE);
    }
    TakeBusTime(number);
    CcRegKey key;
    if (number == kRefusingMonitor || !OpenMonitorKey(number, KEY_QUERY_VALUE | KEY_SET_VALUE, key)) {
        return Fail(monitorsim::kI2cErrorTransmittingData);
    }
    MonitorStateLock lock(number);
    // Every call that reaches a configured monitor is counted, refused ones too: a test sees a caller
    // that tries a refusing monitor or a value out of its range.
    DWORD sets = ReadDword(key.Get(), monitorsim::kSetsValue, 0) + 1;
    RegSetValueExW(key.Get(), monitorsim::kSetsValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&sets), sizeof sets);
    if (!Answers(key.Get())) {
        return Fail(monitorsim::kI2cErrorTransmittingData);
    }
    const DWORD minimum = ReadDword(key.Get(), monitorsim::kMinimumValue, 0);
    const DWORD maximum = ReadDword(key.Get(), monitorsim::kMaximumValue, 0);
    if (dwNewBrightness < minimum || dwNewBrightness > maximum) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    if (RegSetValueExW(key.Get(), monitorsim::kLevelValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dwNewBrightness),
                       sizeof dwNewBrightness) != ERROR_SUCCESS) {
        return Fail(monitorsim::kI2cErrorTransmittingData);
    }
    return TRUE;
}

}  // extern "C"
