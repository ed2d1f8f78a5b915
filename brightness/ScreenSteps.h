#pragma once

#include "BrightnessAction.h"
#include "BrightnessSettings.h"
#include "GlowSystem.h"
#include "MonitorRoad.h"

namespace glow {

// One brightness step on the screens the settings name, then the new levels to the agent:
// - Panel: the panel alone, as the tool always did;
// - PanelAndMonitors: the panel and every physical monitor of every screen;
// - PointerScreen: the monitors of the screen that holds the pointer, and the panel only when that is the
//   panel's screen.
// The monitors' threads start before the panel is stepped and are waited for up to `boundMs`. With
// settings.showLevel and the agent running, each screen that got a level gets one note: the panel's
// screen the panel's level (mains or battery as the power source is now), where the panel road gave
// none the level of that screen's first answering monitor, every other screen that of its first
// answering monitor. With Panel, neither library is loaded unless the level goes to the agent.
void StepScreens(const GlowSystem& system, BrightnessAction action, const BrightnessSettings& settings,
                 DWORD boundMs = kMonitorBoundMs);

}  // namespace glow
