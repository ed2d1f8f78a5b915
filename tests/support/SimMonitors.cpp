/*
 * Keeps the simulated monitors in the current user's registry, one numbered subkey for each, and
 * lets a test read back what became of them. Configure replaces the whole set; Level and Sets read
 * the registry afresh on each call. MonitorCallGate works beside this through two named events for
 * a monitor number, one telling of an arrival and one serving as the gate. Registry errors become
 * test failures.
 */
#include "SimMonitors.h"

#include <gtest/gtest.h>

#include "MonitorSim.h"

namespace simmonitors {
namespace {

std::wstring MonitorKey(int n) {
    return std::wstring(monitorsim::kMonitorsKey) + L"\\" + std::to_wstring(n);
}

void SetDword(HKEY key, const wchar_t* name, DWORD value) {
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS)
        << "cannot write " << testing::PrintToString(std::wstring(name));
}

DWORD ReadMonitorDword(int n, const wchar_t* name) {
    DWORD value = 0;
    DWORD bytes = sizeof value;
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, MonitorKey(n).c_str(), name, RRF_RT_REG_DWORD, nullptr,
                                        &value, &bytes);
    // A value that is missing or not a REG_DWORD fails the test, and the caller gets kNoValue.
    if (status != ERROR_SUCCESS) {
        ADD_FAILURE() << "simulated monitor " << n << " has no value " << testing::PrintToString(std::wstring(name))
                      << " (error " << status << ")";
        return kNoValue;
    }
    return value;
}

}  // namespace

void Clear() {
    const LSTATUS status = RegDeleteTreeW(HKEY_CURRENT_USER, monitorsim::kMonitorsKey);
    // A key that is not there counts as cleared, so this works before anything was configured.
    EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) << "cannot delete the monitors' key: " << status;
}

void Configure(const std::vector<SimMonitor>& monitors) {
    // Without this, going from two monitors to one would leave the second one's subkey in place.
    Clear();
    for (size_t i = 0; i < monitors.size(); ++i) {
        const SimMonitor& monitor = monitors[i];
        HKEY key = nullptr;
        const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, MonitorKey(static_cast<int>(i + 1)).c_str(), 0,
                                               nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
        ASSERT_EQ(status, ERROR_SUCCESS) << "cannot make simulated monitor " << i + 1;
        // REG_SZ data is counted in bytes with the terminating null: a name of 12 characters takes
        // 13 * 2 = 26.
        const DWORD displayBytes = static_cast<DWORD>((monitor.display.size() + 1) * sizeof(wchar_t));
        EXPECT_EQ(RegSetValueExW(key, monitorsim::kDisplayValue, 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(monitor.display.c_str()), displayBytes),
                  ERROR_SUCCESS);
        SetDword(key, monitorsim::kMinimumValue, monitor.minimum);
        SetDword(key, monitorsim::kMaximumValue, monitor.maximum);
        SetDword(key, monitorsim::kLevelValue, monitor.level);
        SetDword(key, monitorsim::kCallMsValue, monitor.callMs);
        SetDword(key, monitorsim::kAnswersValue, monitor.answers);
        // Starts the count again, so Sets() tells of this configuration only.
        SetDword(key, monitorsim::kSetsValue, 0);
        RegCloseKey(key);
    }
}

DWORD Level(int n) {
    return ReadMonitorDword(n, monitorsim::kLevelValue);
}

DWORD Sets(int n) {
    return ReadMonitorDword(n, monitorsim::kSetsValue);
}

MonitorCallGate::MonitorCallGate(int n) {
    const std::wstring number = std::to_wstring(n);
    // The arrival first: a call that finds the gate finds its arrival signal too.
    m_arrived = CreateEventW(nullptr, FALSE, FALSE, (monitorsim::kCallArrivedPrefix + number).c_str());
    // Manual reset, so once opened the gate stays open for every waiter, while the arrival event
    // resets itself after one wait. An event that already exists is opened and not made new, which
    // only the last error tells.
    m_gate = CreateEventW(nullptr, TRUE, FALSE, (monitorsim::kCallGatePrefix + number).c_str());
    EXPECT_TRUE(m_arrived && m_gate && GetLastError() != ERROR_ALREADY_EXISTS)
        << "the gate of simulated monitor " << n << " cannot be made, or another is up";
}

MonitorCallGate::~MonitorCallGate() {
    // Opened before the handles are closed, so that a call still waiting at the gate is let go.
    Open();
    if (m_gate) {
        CloseHandle(m_gate);
    }
    if (m_arrived) {
        CloseHandle(m_arrived);
    }
}

bool MonitorCallGate::WaitForArrival(DWORD timeoutMs) {
    // A successful wait uses the signal up, so a second wait needs another arrival. False also
    // when the event could not be made.
    return m_arrived && WaitForSingleObject(m_arrived, timeoutMs) == WAIT_OBJECT_0;
}

void MonitorCallGate::Open() {
    if (m_gate) {
        SetEvent(m_gate);
    }
}

}  // namespace simmonitors
