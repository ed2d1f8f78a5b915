// A program with one window, which it brings to the front and keeps there until it is closed
// (WM_CLOSE): stands in for "the program the user works in" when the agent asks which one that is.
// Copied under the file name a test needs ("Slides.exe").
#include <windows.h>

namespace {

LRESULT CALLBACK FrontWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = FrontWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"SentrelTestFrontWindow";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Front window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  60, 60, 320, 200, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    SetForegroundWindow(window);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    return 0;
}
