#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "CcThreadGroup.h"
#include "GlowSystem.h"

// The external monitors' road. DDC/CI answers slowly (tens of milliseconds a call, seconds for a monitor
// that hangs), so each physical monitor is stepped on a thread of its own, all of them started before the
// panel is stepped, and the road waits for them only up to a bound: a held button's next repeat must find
// GlowAdjust's mutex free again.
namespace glow {

inline constexpr DWORD kMonitorBoundMs = 1000;

// A monitor that answered and took its new level (or was at it already).
struct MonitorOutcome {
    size_t screen = 0;   // as given to Step
    DWORD percent = 0;   // its new level in percent of its own range
};

class MonitorRoad {
public:
    explicit MonitorRoad(const GlowSystem& system) : m_system(system) {}
    MonitorRoad(const MonitorRoad&) = delete;
    MonitorRoad& operator=(const MonitorRoad&) = delete;
    // A monitor still at work is left to its thread, which holds what it uses.
    ~MonitorRoad() = default;

    // Starts the steps of every physical monitor of `monitor`, its outcomes tagged with `screen`. A monitor
    // whose thread cannot start is not stepped.
    void Step(size_t screen, HMONITOR monitor, BrightnessAction action, DWORD stepPercent);
    // Waits until every monitor is done or `boundMs` has passed, destroys the monitors that are done and
    // gives their outcomes in the order they were started. A monitor still at work is neither destroyed
    // nor reported.
    std::vector<MonitorOutcome> Finish(DWORD boundMs);

private:
    struct Monitor;

    const GlowSystem& m_system;
    CcThreadGroup m_threads;
    std::vector<std::shared_ptr<Monitor>> m_monitors;
};

}  // namespace glow
