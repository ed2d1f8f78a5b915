#include <windows.h>

#include "GlowAdjust.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) { return glow::Run(arguments); }
