// A program with one window, which it brings to the front and keeps there until it is closed
// (WM_CLOSE): stands in for "the program the user works in" when the agent asks which one that is, and
// for a program that already runs when a button would start it. Copied under the file name a test needs
// ("Slides.exe"). Its command line may ask for other shapes of the same:
//   --owned        the visible window is owned by a hidden window of its own (a tool window's shape);
//   --owned-popup  an unowned main window, and in front of it a visible window that it owns (a dialog).
#include <windows.h>

#include <cwchar>

namespace {

LRESULT CALLBACK FrontWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int) {
    const bool owned = commandLine && wcsstr(commandLine, L"--owned") && !wcsstr(commandLine, L"--owned-popup");
    const bool ownedPopup = commandLine && wcsstr(commandLine, L"--owned-popup");
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = FrontWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"SentrelTestFrontWindow";
    RegisterClassW(&windowClass);
    HWND owner = nullptr;
    if (owned || ownedPopup) {
        owner = CreateWindowExW(0, windowClass.lpszClassName, L"Front window's owner", WS_OVERLAPPEDWINDOW, 40, 40,
                                360, 240, nullptr, nullptr, instance, nullptr);
        if (!owner) {
            return 1;
        }
        if (ownedPopup) {
            // Shown without coming to the front: only the owned window ever is the foreground window.
            ShowWindow(owner, SW_SHOWNA);
        }
    }
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Front window", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  60, 60, 320, 200, owner, nullptr, instance, nullptr);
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
