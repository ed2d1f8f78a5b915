#include <windows.h>

#include "KeyPulse.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) { return keypulse::Run(instance, arguments); }
