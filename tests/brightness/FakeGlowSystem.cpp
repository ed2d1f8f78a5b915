#include "FakeGlowSystem.h"

namespace glowtest {

FakeGlowSystem::FakeGlowSystem() : m_state(std::make_shared<State>()) {
    auto state = m_state;
    auto record = [state](const char* call) {
        std::lock_guard<std::mutex> guard(state->lock);
        state->calls.push_back(call);
    };
    m_system.openScreens = [state, record] {
        record("openScreens");
        return state->user32;
    };
    m_system.screens = [state, record] {
        record("screens");
        return state->screens;
    };
    m_system.pointerScreen = [state, record] {
        record("pointerScreen");
        return state->pointer;
    };
    m_system.internalDisplays = [state, record] {
        record("internalDisplays");
        return state->internalDisplays;
    };
    m_system.openMonitorConfig = [state, record] {
        record("openMonitorConfig");
        return state->monitorConfig;
    };
    m_system.physicalMonitors = [state, record](HMONITOR screen) {
        record("physicalMonitors");
        std::vector<HANDLE> handles;
        std::lock_guard<std::mutex> guard(state->lock);
        for (const FakeMonitor& monitor : state->monitors[screen]) {
            handles.push_back(monitor.handle);
        }
        return handles;
    };
    m_system.getBrightness = [state](HANDLE handle, glow::MonitorLevels& levels) {
        std::function<void(HANDLE)> before;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            before = state->beforeGet;
        }
        if (before) {
            before(handle);
        }
        std::lock_guard<std::mutex> guard(state->lock);
        const FakeMonitor* monitor = state->Find(handle);
        if (!monitor || !monitor->answers) {
            return false;
        }
        levels.minimum = monitor->minimum;
        levels.current = monitor->level;
        levels.maximum = monitor->maximum;
        return true;
    };
    m_system.setBrightness = [state](HANDLE handle, DWORD level) {
        bool taken = false;
        std::function<void(HANDLE)> after;
        {
            std::lock_guard<std::mutex> guard(state->lock);
            state->sets[handle].push_back(level);
            FakeMonitor* monitor = state->Find(handle);
            if (monitor && monitor->takesSet) {
                monitor->level = level;
                taken = true;
            }
            after = state->afterSet;
        }
        if (after) {
            after(handle);
        }
        return taken;
    };
    m_system.destroyMonitor = [state](HANDLE handle) {
        std::lock_guard<std::mutex> guard(state->lock);
        state->destroyed.insert(handle);
    };
    m_system.stepPanel = [state, record](BrightnessAction action) {
        record("stepPanel");
        ++state->panelSteps;
        state->panelAction = action;
        return state->panel;
    };
    m_system.onBattery = [state, record] {
        record("onBattery");
        return state->onBattery;
    };
    m_system.agentRunning = [state, record] {
        record("agentRunning");
        return state->agentRunning;
    };
    m_system.agentWindow = [state, record] {
        record("agentWindow");
        return state->agentWindow;
    };
    m_system.levelMessage = [state, record] {
        record("levelMessage");
        return state->message;
    };
    m_system.post = [state, record](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        record("post");
        if (window == state->agentWindow) {
            std::lock_guard<std::mutex> guard(state->lock);
            state->posts.push_back({message, wParam, lParam});
        }
        return true;
    };
}

void FakeGlowSystem::AddScreen(int n, RECT rect, bool primary, std::vector<FakeMonitor> monitors) {
    glow::ScreenInfo screen;
    screen.monitor = Screen(n);
    screen.rect = rect;
    screen.device = L"\\\\.\\DISPLAY" + std::to_wstring(n);
    screen.primary = primary;
    m_state->screens.push_back(screen);
    m_state->monitors[Screen(n)] = std::move(monitors);
}

std::vector<DWORD> FakeGlowSystem::SetsOf(HANDLE handle) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->sets[handle];
}

bool FakeGlowSystem::Destroyed(HANDLE handle) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->destroyed.count(handle) != 0;
}

std::vector<FakePost> FakeGlowSystem::Posts() {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->posts;
}

int FakeGlowSystem::Count(const std::string& call) {
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->Count(call);
}

}  // namespace glowtest
