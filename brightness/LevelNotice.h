#pragma once

#include <vector>

#include "BrightnessLevel.h"
#include "GlowSystem.h"

namespace glow {

// Posts each note to the agent's window as kBrightnessLevelMessage, for the agent to show the level on
// that screen. Nothing when the agent's window is not found or the message cannot be registered. The
// caller has asked agentRunning and opened the screens' library.
void PostLevelNotes(const GlowSystem& system, const std::vector<BrightnessLevelNote>& notes);

}  // namespace glow
