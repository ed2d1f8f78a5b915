#include <windows.h>

#include "SettingsProgram.h"
#include "SystemLibrary.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    RestrictLibrarySearchToSystemFolder();
    return settings::RunSettingsProgram(instance);
}
