#include <windows.h>

// Does nothing. Built twice: plain, and with USER32_FLOOR defined, when it also loads user32 as every
// program that sends a key stroke must.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR arguments, int) {
#ifdef USER32_FLOOR
    // Never true in the benchmark; the call only keeps user32 among the imports.
    if (arguments[0] == L'!') {
        MessageBeep(0);
    }
#else
    (void)arguments;
#endif
    return 0;
}
