// A floor of the settings program's start-up benchmark: shows the settings program's main dialog from
// its own template with nothing done at its start (no texts, records, picture or Start Menu), so that
// what Wine itself spends on the first window of a process with common controls 6 can be told apart
// from the program's own work. Cancel ends it.
#include <windows.h>

#include "resource.h"

namespace {

INT_PTR CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        EndDialog(window, 0);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_DIALOG1), nullptr, BareProc, 0);
    return 0;
}
