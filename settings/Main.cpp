#include <windows.h>

#include "SettingsProgram.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return settings::RunSettingsProgram(instance); }
