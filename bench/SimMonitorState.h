// The simulated DDC/CI monitors' state, which the dxva2 stand-in (sim/monitor-config) reads at each call:
// HKCU\Software\SentrelSim\Monitors, one subkey per physical monitor, "1", "2", ... in order.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "CcHandles.h"

namespace simstate {

inline constexpr wchar_t kMonitorsKey[] = L"Software\\SentrelSim\\Monitors";

struct Monitor {
    std::wstring display;  // the GDI device name of the screen it is on ("\\.\DISPLAY1")
    DWORD minimum;
    DWORD maximum;
    DWORD level;
    DWORD callMs;  // each Get/SetMonitorBrightness call takes this long
    bool answers;  // false: refuses DDC/CI, Get and Set fail
};

inline void Clear() { RegDeleteTreeW(HKEY_CURRENT_USER, kMonitorsKey); }

// The key written afresh: these monitors, none other, none with a Set counted yet. False when a value
// could not be written.
inline bool Configure(const std::vector<Monitor>& monitors) {
    Clear();
    bool written = true;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const std::wstring name = std::wstring(kMonitorsKey) + L"\\" + std::to_wstring(i + 1);
        CcRegKey key;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.Receive(),
                            nullptr) != ERROR_SUCCESS) {
            return false;
        }
        const Monitor& monitor = monitors[i];
        const auto number = [&](const wchar_t* value, DWORD data) {
            written = written && RegSetValueExW(key.Get(), value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                                                sizeof data) == ERROR_SUCCESS;
        };
        written = written && RegSetValueExW(key.Get(), L"Display", 0, REG_SZ,
                                            reinterpret_cast<const BYTE*>(monitor.display.c_str()),
                                            static_cast<DWORD>((monitor.display.size() + 1) * sizeof(wchar_t))) ==
                                 ERROR_SUCCESS;
        number(L"Minimum", monitor.minimum);
        number(L"Maximum", monitor.maximum);
        number(L"Level", monitor.level);
        number(L"CallMs", monitor.callMs);
        number(L"Answers", monitor.answers ? 1 : 0);
        number(L"Sets", 0);
    }
    return written;
}

// A number of monitor `n` (from 1); 0xFFFFFFFF when it is not there.
inline DWORD Value(int n, const wchar_t* name) {
    const std::wstring subKey = std::wstring(kMonitorsKey) + L"\\" + std::to_wstring(n);
    DWORD value = 0, bytes = sizeof value, type = REG_NONE;
    if (RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), name, RRF_RT_REG_DWORD, &type, &value, &bytes) !=
        ERROR_SUCCESS) {
        return 0xFFFFFFFF;
    }
    return value;
}
inline DWORD Level(int n) { return Value(n, L"Level"); }
inline DWORD Sets(int n) { return Value(n, L"Sets"); }

// Clears the state when it goes, so that no other program of the prefix meets the bench's monitors.
class MonitorsScope {
public:
    MonitorsScope() = default;
    ~MonitorsScope() { Clear(); }
    MonitorsScope(const MonitorsScope&) = delete;
    MonitorsScope& operator=(const MonitorsScope&) = delete;
};

}  // namespace simstate
