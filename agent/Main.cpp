#include <windows.h>

#include "Agent.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) { return agent::RunAgent(instance, GetCommandLineW()); }
