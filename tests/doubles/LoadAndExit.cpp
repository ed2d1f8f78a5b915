// Loads the library whose full path is its command line and ends without FreeLibrary, as a program
// does that leaves its libraries to the end of the process. Exit code 0 when the library loaded.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
    return LoadLibraryW(arguments) ? 0 : 1;
}
