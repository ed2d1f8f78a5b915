#pragma once
// What GlowAdjust's process tests with external monitors share: the brightness values in the suite's
// settings key, and a stand-in of the agent (its mutex and a window of its class) that records the level
// notes GlowAdjust posts to it.
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "AgentFacts.h"
#include "BrightnessLevel.h"
#include "BrightnessSettings.h"
#include "ButtonRecords.h"
#include "CcHandles.h"

namespace glowtest {

// The three brightness values in the suite's settings key: gone before and after, whatever a test left.
class BrightnessValues {
public:
    BrightnessValues() { Remove(); }
    ~BrightnessValues() { Remove(); }
    BrightnessValues(const BrightnessValues&) = delete;
    BrightnessValues& operator=(const BrightnessValues&) = delete;

    void Set(const wchar_t* name, DWORD type, const void* data, DWORD bytes) const {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void SetDword(const wchar_t* name, DWORD value) const { Set(name, REG_DWORD, &value, sizeof value); }
    void Write(DWORD screens, DWORD step, DWORD show) const {
        SetDword(kBrightnessScreensValue, screens);
        SetDword(kBrightnessStepValue, step);
        SetDword(kShowBrightnessLevelValue, show);
    }

private:
    static void Remove() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kButtonSettingsKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            for (const wchar_t* name : {kBrightnessScreensValue, kBrightnessStepValue, kShowBrightnessLevelValue}) {
                RegDeleteValueW(key, name);
            }
            RegCloseKey(key);
        }
    }
};

// What the agent shows GlowAdjust: its mutex and a hidden window of its class, which records the level
// notes it is sent.
class AgentStandIn {
public:
    AgentStandIn(bool mutex, bool window) : m_message(RegisterWindowMessageW(kBrightnessLevelMessage)) {
        if (mutex) {
            m_mutex.Reset(CreateMutexW(nullptr, FALSE, agentfacts::kMutexName));
            EXPECT_TRUE(m_mutex.IsValid());
            EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a real agent runs";
        }
        if (window) {
            WNDCLASSW windowClass = {};
            windowClass.lpfnWndProc = Receive;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = agentfacts::kWindowClassName;
            RegisterClassW(&windowClass);
            m_window = CreateWindowExW(0, agentfacts::kWindowClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                       windowClass.hInstance, nullptr);
            EXPECT_NE(m_window, nullptr);
            s_receiver = this;
        }
    }
    ~AgentStandIn() {
        if (m_window) {
            DestroyWindow(m_window);
            UnregisterClassW(agentfacts::kWindowClassName, GetModuleHandleW(nullptr));
            s_receiver = nullptr;
        }
    }
    AgentStandIn(const AgentStandIn&) = delete;
    AgentStandIn& operator=(const AgentStandIn&) = delete;

    // The notes received so far, after dispatching what is queued: the tool has ended, so all it posted
    // is in the queue or already received.
    std::vector<BrightnessLevelNote> Notes() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageW(&message);
        }
        return m_notes;
    }

private:
    static LRESULT CALLBACK Receive(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (s_receiver && message == s_receiver->m_message) {
            BrightnessLevelNote note;
            // A refused note (a level above 100) is recorded as such: 255.
            if (!ReadBrightnessLevelNote(wParam, lParam, note)) {
                note.percent = 255;
            }
            s_receiver->m_notes.push_back(note);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    static inline AgentStandIn* s_receiver = nullptr;
    UINT m_message;
    CcScopedHandle m_mutex;
    HWND m_window = nullptr;
    std::vector<BrightnessLevelNote> m_notes;
};

}  // namespace glowtest
