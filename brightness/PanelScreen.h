#pragma once

#include <string>
#include <vector>

#include "GlowSystem.h"

namespace glow {

// Which of `screens` shows the built-in panel: the first screen whose device name is one of
// `internalDisplays` (the sources of internal display paths, in path order), else the primary screen,
// else the first. -1 for no screens.
int PanelScreenIndex(const std::vector<ScreenInfo>& screens, const std::vector<std::wstring>& internalDisplays);

// The centre of a screen's rectangle: a point that lies on it.
POINT ScreenCentre(const RECT& rect);

}  // namespace glow
