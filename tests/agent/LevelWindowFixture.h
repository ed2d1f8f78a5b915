#pragma once

// The agent's level windows as the level tests see them: the note GlowAdjust posts for a screen, the
// windows of the level class in this process, a window's paint read back, and the fixture that posts
// notes to an agent on the test's thread.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "AgentTestFixture.h"
#include "BrightnessLevel.h"
#include "LevelWindow.h"

namespace leveltest {

using agenttest::AgentTest;


inline double NowMs() {
    LARGE_INTEGER frequency, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

inline RECT WorkAreaOf(HMONITOR monitor) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    return info.rcWork;
}

inline HMONITOR PrimaryMonitor() { return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY); }

// The note GlowAdjust posts for `percent` on the screen `monitor`: the centre of its rectangle.
inline LPARAM PointOn(HMONITOR monitor) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(monitor, &info);
    BrightnessLevelNote note;
    note.point = {(info.rcMonitor.left + info.rcMonitor.right) / 2, (info.rcMonitor.top + info.rcMonitor.bottom) / 2};
    return BrightnessLevelLParam(note);
}

// Every window of the level class that this process has, shown or not.
inline std::vector<HWND> LevelWindows() {
    std::vector<HWND> windows;
    for (HWND window = FindWindowExW(nullptr, nullptr, agent::kLevelWindowClassName, nullptr); window;
         window = FindWindowExW(nullptr, window, agent::kLevelWindowClassName, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == GetCurrentProcessId()) {
            windows.push_back(window);
        }
    }
    return windows;
}

inline std::vector<HWND> VisibleLevelWindows() {
    std::vector<HWND> visible;
    for (HWND window : LevelWindows()) {
        if (IsWindowVisible(window)) {
            visible.push_back(window);
        }
    }
    return visible;
}

// The window's client area as it paints it, read back pixel by pixel.
class PaintedWindow {
public:
    explicit PaintedWindow(HWND window) {
        RECT client = {};
        GetClientRect(window, &client);
        m_width = client.right;
        m_height = client.bottom;
        CcWindowDC screen(nullptr);
        m_dc = CcMemoryDC(screen.Get());
        m_bitmap.Reset(CreateCompatibleBitmap(screen.Get(), m_width, m_height));
        m_select.emplace(m_dc.Get(), m_bitmap.Get());
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(m_dc.Get()), PRF_CLIENT);
    }
    COLORREF At(int x, int y) const { return GetPixel(m_dc.Get(), x, y); }

private:
    int m_width = 0;
    int m_height = 0;
    CcMemoryDC m_dc;
    CcBitmapHandle m_bitmap;
    std::optional<CcSelectObject> m_select;
};

inline bool g_highContrast = false;
inline UINT g_dpi = 96;
inline bool ChosenHighContrast() { return g_highContrast; }
inline UINT ChosenDpi(HMONITOR) { return g_dpi; }

class LevelWindowTest : public AgentTest {
protected:
    LevelWindowTest() {
        g_highContrast = false;
        g_dpi = 96;
    }
    ~LevelWindowTest() override {
        if (m_front) {
            DestroyWindow(m_front);
        }
    }

    // The agent, its level windows asking this fixture for high contrast and the DPI.
    void StartWithChosenScreen() {
        m_levelPlatform.highContrastOn = ChosenHighContrast;
        m_levelPlatform.monitorDpi = ChosenDpi;
        StartAgent();
    }

    // Posts the note and handles it, as the agent's loop would: the window lives on this thread.
    void PostLevel(WPARAM level, LPARAM point) {
        ASSERT_TRUE(PostMessageW(m_window, agent::BrightnessLevelMessage, level, point));
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    // Pumps this thread's messages (the level window's timer among them) until `window` is hidden;
    // the moment it was seen hidden, or a negative number when it stayed past the bound.
    static double WaitUntilHidden(HWND window, DWORD boundMs) {
        const double deadline = NowMs() + boundMs;
        while (IsWindowVisible(window)) {
            if (NowMs() >= deadline) {
                return -1;
            }
            testsupport::PumpUntilSignalled(nullptr, 5);
        }
        return NowMs();
    }

    // A window of the test's own in the front, with the keyboard focus.
    void MakeFrontWindow() {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"SentrelTestLevelFront";
        RegisterClassW(&windowClass);
        m_front = CreateWindowExW(0, windowClass.lpszClassName, L"Front", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100,
                                  400, 300, nullptr, nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(m_front, nullptr);
        const ULONGLONG deadline = GetTickCount64() + 15000;
        while (GetForegroundWindow() != m_front && GetTickCount64() < deadline) {
            SetForegroundWindow(m_front);
            testsupport::PumpUntilSignalled(nullptr, 20);
        }
        ASSERT_EQ(GetForegroundWindow(), m_front);
        SetFocus(m_front);
        ASSERT_EQ(GetFocus(), m_front);
    }

    HWND m_front = nullptr;
};

}  // namespace leveltest
