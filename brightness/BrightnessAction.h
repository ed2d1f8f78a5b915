#pragma once

// One brightness step that GlowAdjust performs, named by its command word. The numbers are the tool's
// own and only ever compared.
enum class BrightnessAction : int {
    Up = 1024,      // "BRIGHTNESS_UP": one supported level brighter
    Down = 1025,    // "BRIGHTNESS_DOWN": one supported level darker
    Max = 1026,     // "BRIGHTNESS_MAX": the last supported level
    Middle = 1027,  // "BRIGHTNESS_MIDDLE": the level in the middle of the supported list
    Off = 1028,     // "BRIGHTNESS_OFF": accepted; leaves the brightness as it is
};
