// Keeps Wine's desktop process alive for a whole test run. Wine starts "explorer.exe /desktop" when a
// process makes its first window and ends it soon after the last such process is gone; a desktop started
// from inside a test would be counted among the processes that the tested program started, and would
// outlive it. The harness starts this program once; it makes one window that is never shown, says
// "ready" on its standard output, and waits until the wineserver ends it.
#include <windows.h>

#include <cstdio>

int main() {
    HWND window = CreateWindowExW(0, L"STATIC", L"desktop keeper", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}
