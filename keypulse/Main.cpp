/*
 * Restricts the library search before Run acts on the command line.
 */
#include <windows.h>

#include "KeyPulse.h"
#include "SystemLibrary.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
    RestrictLibrarySearchToSystemFolder();
    return keypulse::Run(instance, arguments);
}
