// The floor of the agent bench's "show it" figures: a minimal program that, when told (a posted message,
// as the agent is told of a press), brings a given window to the front with SetForegroundWindow, restoring
// it first if it is minimised (SetForegroundWindow alone activates a minimised window without showing it).
// Its message window goes into the bench's shared state (ShownWindowState.h).
#include <windows.h>

#include "CcHandles.h"
#include "ShownWindowState.h"

namespace {

LRESULT CALLBACK SetterProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == shownwindow::kBringToFrontMessage) {
        HWND target = reinterpret_cast<HWND>(wParam);
        if (IsIconic(target)) {
            ShowWindow(target, SW_RESTORE);
        }
        SetForegroundWindow(target);
        return 0;
    }
    if (message == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const shownwindow::OpenedState shared;
    if (!shared.Get()) {
        return 1;
    }
    shownwindow::State* state = shared.Get();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = SetterProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = shownwindow::kSetterClass;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                  nullptr);
    if (!window) {
        return 2;
    }
    InterlockedExchange64(&state->setterWindow, shownwindow::ValueOf(window));
    SetEvent(shared.Changed());
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    InterlockedExchange64(&state->setterWindow, 0);
    DestroyWindow(window);
    return 0;
}
