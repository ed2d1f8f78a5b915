#pragma once
// A GlowSystem whose screens, monitors, panel and agent are the test's own, recording every call. Its
// state lives in a shared block that the functions hold: a monitor's thread the road has left at work
// may still call them after the test's object is gone.
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "GlowSystem.h"

namespace glowtest {

struct FakeMonitor {
    HANDLE handle = nullptr;
    DWORD minimum = 0;
    DWORD level = 0;
    DWORD maximum = 100;
    bool answers = true;   // false: GetMonitorBrightness fails
    bool takesSet = true;  // false: SetMonitorBrightness fails
};

struct FakePost {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD Percent() const { return static_cast<DWORD>(wParam); }
    LONG X() const { return static_cast<SHORT>(LOWORD(lParam)); }
    LONG Y() const { return static_cast<SHORT>(HIWORD(lParam)); }
};

class FakeGlowSystem {
public:
    static constexpr UINT kMessage = 0xC123;
    static HWND AgentWindow() { return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x4242)); }
    static HMONITOR Screen(int n) { return reinterpret_cast<HMONITOR>(static_cast<ULONG_PTR>(0x1000 + n)); }
    static HANDLE Handle(int n) { return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x2000 + n)); }

    struct State {
        std::mutex lock;
        // What the system shows.
        std::vector<glow::ScreenInfo> screens;
        std::vector<std::wstring> internalDisplays;
        HMONITOR pointer = nullptr;
        std::map<HMONITOR, std::vector<FakeMonitor>> monitors;
        glow::PanelLevel panel = {true, 60, 40};
        bool onBattery = false;
        bool agentRunning = true;
        HWND agentWindow = AgentWindow();
        UINT message = kMessage;
        bool user32 = true;
        bool monitorConfig = true;
        // Called on the monitor's thread before its Get answers (a gate or a block).
        std::function<void(HANDLE)> beforeGet;
        // Called on the monitor's thread after its Set was recorded.
        std::function<void(HANDLE)> afterSet;
        // What was asked.
        std::vector<std::string> calls;
        std::map<HANDLE, std::vector<DWORD>> sets;
        std::multiset<HANDLE> destroyed;
        std::vector<FakePost> posts;
        int panelSteps = 0;
        BrightnessAction panelAction = BrightnessAction::Off;

        FakeMonitor* Find(HANDLE handle) {
            for (auto& screen : monitors) {
                for (FakeMonitor& monitor : screen.second) {
                    if (monitor.handle == handle) {
                        return &monitor;
                    }
                }
            }
            return nullptr;
        }
        int Count(const std::string& call) {
            int n = 0;
            for (const std::string& c : calls) {
                n += c == call;
            }
            return n;
        }
    };

    FakeGlowSystem();

    // Screen n (1-based) at `rect`, its GDI name "\\.\DISPLAYn".
    void AddScreen(int n, RECT rect, bool primary, std::vector<FakeMonitor> monitors = {});

    State& Get() { return *m_state; }
    const glow::GlowSystem& System() const { return m_system; }

    // Copies under the lock, for reading while monitor threads may still run.
    std::vector<DWORD> SetsOf(HANDLE handle);
    bool Destroyed(HANDLE handle);
    std::vector<FakePost> Posts();
    int Count(const std::string& call);

private:
    std::shared_ptr<State> m_state;
    glow::GlowSystem m_system;
};

}  // namespace glowtest
