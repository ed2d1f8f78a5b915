/*
 * Narrows the library search before glow::Run, which can load further libraries.
 */
#include <windows.h>

#include "GlowAdjust.h"
#include "SystemLibrary.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    RestrictLibrarySearchToSystemFolder();
    return glow::Run(arguments);
}
