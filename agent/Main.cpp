/*
 * Restricts the library search before RunAgent, whose result becomes the exit code.
 */
#include <windows.h>

#include "Agent.h"
#include "SystemLibrary.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    RestrictLibrarySearchToSystemFolder();
    return agent::RunAgent(instance, GetCommandLineW());
}
