#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The simulated external monitors of the prefix: the state that the monitor configuration stand-in
// (<build>/sim/monitor-config/dxva2.dll, installed by wine-harness start as the system's dxva2.dll) answers
// from, HKCU\Software\SentrelSim\Monitors (sim/monitor-config/MonitorSim.h). Tests that set it take the
// "panel" lock, as every test of the brightness tool does.
namespace simmonitors {

inline constexpr const wchar_t* kDisplay1 = L"\\\\.\\DISPLAY1";
inline constexpr const wchar_t* kDisplay2 = L"\\\\.\\DISPLAY2";

// One simulated physical monitor: the screen it is on (its GDI device name), its brightness range and
// level, how long each brightness call takes, and whether it answers DDC/CI (0: every Get and Set fails).
struct SimMonitor {
    std::wstring display;
    DWORD minimum = 0;
    DWORD maximum = 100;
    DWORD level = 50;
    DWORD callMs = 40;
    DWORD answers = 1;
};

// Writes the monitors afresh, numbered 1, 2, ... in the order given (what was there is deleted), each
// with "Sets" 0. Fails the test when it cannot.
void Configure(const std::vector<SimMonitor>& monitors);
// Deletes the whole state: every screen then has only its own monitor that refuses DDC/CI.
void Clear();

// Monitor n's (1-based) current "Level" and its count of SetMonitorBrightness calls ("Sets"); kNoValue
// (and a test failure) when the value is missing.
inline constexpr DWORD kNoValue = 0xFFFFFFFF;
DWORD Level(int n);
DWORD Sets(int n);

// Clears the state when it goes; the constructor with monitors configures them.
class SimMonitorsScope {
public:
    SimMonitorsScope() = default;
    explicit SimMonitorsScope(const std::vector<SimMonitor>& monitors) { Configure(monitors); }
    ~SimMonitorsScope() { Clear(); }
    SimMonitorsScope(const SimMonitorsScope&) = delete;
    SimMonitorsScope& operator=(const SimMonitorsScope&) = delete;
};

// Holds every GetMonitorBrightness and SetMonitorBrightness call of monitor n (1-based) before its bus
// time, until Open() or the end of the gate (the stand-in's test gate, MonitorSim.h), in any process of the
// prefix: a test sees a call in progress, or one that never ends in time, without timing anything.
class MonitorCallGate {
public:
    explicit MonitorCallGate(int n);
    ~MonitorCallGate();  // lets every held call and every later one through
    MonitorCallGate(const MonitorCallGate&) = delete;
    MonitorCallGate& operator=(const MonitorCallGate&) = delete;

    // True when a call arrived at the gate since the last arrival waited for, within the time.
    bool WaitForArrival(DWORD timeoutMs);
    void Open();

private:
    HANDLE m_gate = nullptr;
    HANDLE m_arrived = nullptr;
};

}  // namespace simmonitors
