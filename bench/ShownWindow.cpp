// The running program of the agent bench's "show it" figures (ShownWindowState.h): one window, which
// reports each time it comes to the front, until it is closed (WM_CLOSE). Copied under the name the
// bench assigns to a button.
#include <windows.h>

#include "CcHandles.h"
#include "ShownWindowState.h"

namespace {

shownwindow::State* g_state = nullptr;
HANDLE g_changed = nullptr;
bool g_active = false;
bool g_inFront = false;

// Called whenever activation or the minimised state may have changed: the front is both at once.
void NoteFront(HWND window) {
    const bool inFront = g_active && !IsIconic(window);
    if (inFront == g_inFront) {
        return;
    }
    g_inFront = inFront;
    if (inFront) {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        InterlockedExchange64(&g_state->frontAt, now.QuadPart);
        InterlockedIncrement(&g_state->fronts);
    }
    InterlockedExchange(&g_state->inFront, inFront ? 1 : 0);
    SetEvent(g_changed);
}

LRESULT CALLBACK ShownWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ACTIVATE:
        g_active = LOWORD(wParam) != WA_INACTIVE;
        NoteFront(window);
        break;
    case WM_SIZE:
        NoteFront(window);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    const shownwindow::OpenedState shared;
    if (!shared.Get()) {
        return 1;
    }
    g_state = shared.Get();
    g_changed = shared.Changed();
    // The first instance owns the mutex until it ends; a later start only says that it came.
    const CcScopedHandle first(CreateMutexW(nullptr, FALSE, L"Local\\SentrelBench.ShownWindow.First"));
    if (!first || GetLastError() == ERROR_ALREADY_EXISTS) {
        InterlockedIncrement(&g_state->laterStarts);
        SetEvent(g_changed);
        return 2;
    }
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ShownWindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = shownwindow::kWindowClass;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Shown program", WS_OVERLAPPEDWINDOW, 100, 100,
                                  400, 300, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 3;
    }
    InterlockedExchange64(&g_state->window, shownwindow::ValueOf(window));
    ShowWindow(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
    SetEvent(g_changed);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        DispatchMessageW(&message);
    }
    InterlockedExchange64(&g_state->window, 0);
    return 0;
}
