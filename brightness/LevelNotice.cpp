#include "LevelNotice.h"

namespace glow {

void PostLevelNotes(const GlowSystem& system, const std::vector<BrightnessLevelNote>& notes) {
    if (notes.empty()) {
        return;
    }
    const HWND agent = system.agentWindow();
    if (!agent) {
        return;
    }
    const UINT message = system.levelMessage();
    if (message == 0) {
        return;
    }
    for (const BrightnessLevelNote& note : notes) {
        system.post(agent, message, BrightnessLevelWParam(note), BrightnessLevelLParam(note));
    }
}

}  // namespace glow
