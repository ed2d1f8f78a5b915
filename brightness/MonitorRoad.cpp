#include "MonitorRoad.h"

#include <atomic>

#include "BrightnessLevel.h"

namespace glow {

// One physical monitor, shared by the road and its thread. The thread writes the outcome, then `done`;
// the road reads the outcome only after it has seen `done`.
struct MonitorRoad::Monitor {
    HANDLE handle = nullptr;
    size_t screen = 0;
    bool answered = false;
    DWORD percent = 0;
    std::atomic<bool> done{false};
};

void MonitorRoad::Step(size_t screen, HMONITOR monitor, BrightnessAction action, DWORD stepPercent) {
    for (HANDLE handle : m_system.physicalMonitors(monitor)) {
        auto shared = std::make_shared<Monitor>();
        shared->handle = handle;
        shared->screen = screen;
        m_monitors.push_back(shared);
        // The thread takes its own copies of the two calls: it may outlive the road and the system's owner.
        const bool started = m_threads.Start(
            [shared, get = m_system.getBrightness, set = m_system.setBrightness, action, stepPercent] {
                MonitorLevels levels;
                // A monitor that does not answer, or reports no usable range, is left alone.
                if (get(shared->handle, levels) && levels.minimum <= levels.maximum) {
                    const DWORD next = NextMonitorLevel(action, levels, stepPercent);
                    if (next == levels.current || set(shared->handle, next)) {
                        shared->answered = true;
                        shared->percent = PercentOfRange(levels.minimum, next, levels.maximum);
                    }
                }
                shared->done.store(true, std::memory_order_release);
            });
        if (!started) {
            shared->done.store(true, std::memory_order_release);
        }
    }
}

std::vector<MonitorOutcome> MonitorRoad::Finish(DWORD boundMs) {
    m_threads.WaitForAll(boundMs);
    std::vector<MonitorOutcome> outcomes;
    for (const auto& monitor : m_monitors) {
        if (!monitor->done.load(std::memory_order_acquire)) {
            continue;
        }
        if (monitor->answered) {
            outcomes.push_back({monitor->screen, monitor->percent});
        }
        m_system.destroyMonitor(monitor->handle);
    }
    m_monitors.clear();
    return outcomes;
}

}  // namespace glow
