#include "ScreenSteps.h"

#include "LevelNotice.h"
#include "PanelScreen.h"

namespace glow {

namespace {

// The screens, and which of them the panel is on, read once user32 is there.
struct ScreenLayout {
    std::vector<ScreenInfo> screens;
    int panel = -1;
};

bool ReadLayout(const GlowSystem& system, ScreenLayout& layout) {
    if (!system.openScreens()) {
        return false;
    }
    layout.screens = system.screens();
    layout.panel = PanelScreenIndex(layout.screens, system.internalDisplays());
    return true;
}

int IndexOf(const std::vector<ScreenInfo>& screens, HMONITOR monitor) {
    for (size_t i = 0; i < screens.size(); ++i) {
        if (screens[i].monitor == monitor) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}  // namespace

void StepScreens(const GlowSystem& system, BrightnessAction action, const BrightnessSettings& settings,
                 DWORD boundMs) {
    ScreenLayout layout;
    bool haveLayout = false;
    bool stepPanel = true;
    std::vector<size_t> monitorScreens;
    if (settings.screens != BrightnessScreens::Panel && ReadLayout(system, layout)) {
        haveLayout = true;
        if (settings.screens == BrightnessScreens::PanelAndMonitors) {
            for (size_t i = 0; i < layout.screens.size(); ++i) {
                monitorScreens.push_back(i);
            }
        } else {
            // A pointer on no known screen counts as on the panel's.
            int pointer = IndexOf(layout.screens, system.pointerScreen());
            if (pointer < 0) {
                pointer = layout.panel;
            }
            if (pointer >= 0) {
                monitorScreens.push_back(static_cast<size_t>(pointer));
            }
            stepPanel = pointer == layout.panel;
        }
    }

    MonitorRoad road(system);
    if (!monitorScreens.empty() && system.openMonitorConfig()) {
        for (size_t screen : monitorScreens) {
            road.Step(screen, layout.screens[screen].monitor, action, settings.stepPercent);
        }
    }
    PanelLevel panel;
    if (stepPanel) {
        panel = system.stepPanel(action);
    }
    const std::vector<MonitorOutcome> monitors = road.Finish(boundMs);

    // The agent's mutex first: a start with no agent to tell loads no user32 for it.
    if (!settings.showLevel || !system.agentRunning()) {
        return;
    }
    if (!haveLayout && !ReadLayout(system, layout)) {
        return;
    }
    std::vector<BrightnessLevelNote> notes;
    for (size_t screen = 0; screen < layout.screens.size(); ++screen) {
        BrightnessLevelNote note;
        bool found = false;
        if (static_cast<int>(screen) == layout.panel && panel.known) {
            const BYTE level = system.onBattery() ? panel.dcLevel : panel.acLevel;
            if (level <= kMaxBrightnessPercent) {
                note.percent = level;
                found = true;
            }
        }
        for (size_t i = 0; !found && i < monitors.size(); ++i) {
            if (monitors[i].screen == screen) {
                note.percent = monitors[i].percent;
                found = true;
            }
        }
        if (found) {
            note.point = ScreenCentre(layout.screens[screen].rect);
            notes.push_back(note);
        }
    }
    PostLevelNotes(system, notes);
}

}  // namespace glow
