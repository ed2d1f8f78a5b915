#include "UnelevatedStart.h"

#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "CcHandles.h"

namespace settings {

bool ProcessRunsElevated() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return true;
    }
    CcScopedHandle owned(token);
    TOKEN_ELEVATION elevation = {};
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size)) {
        return true;
    }
    return elevation.TokenIsElevated != 0;
}

namespace {

// The desktop shell's automation object (Shell.Application) as the desktop window's own view gives it:
// its ShellExecute runs in the shell's process. The road is the shell's desktop folder view: the shell
// windows list finds the desktop, its browser gives the active view, whose background object answers
// for the application.
bool DesktopShellDispatch(CcComPtr<IShellDispatch2>& shell) {
    CcComPtr<IShellWindows> windows;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, __uuidof(IShellWindows),
                                windows.ReceiveVoid()))) {
        return false;
    }
    VARIANT empty;
    VariantInit(&empty);
    long desktopWindow = 0;
    CcComPtr<IDispatch> desktop;
    // S_FALSE: no desktop window is registered (no shell runs); the pointer stays null.
    if (windows->FindWindowSW(&empty, &empty, SWC_DESKTOP, &desktopWindow, SWFO_NEEDDISPATCH,
                              desktop.Receive()) != S_OK ||
        !desktop) {
        return false;
    }
    CcComPtr<IServiceProvider> services;
    CcComPtr<IShellBrowser> browser;
    CcComPtr<IShellView> view;
    CcComPtr<IDispatch> background;
    CcComPtr<IShellFolderViewDual> folderView;
    CcComPtr<IDispatch> application;
    return SUCCEEDED(desktop.As(services)) &&
           SUCCEEDED(services->QueryService(SID_STopLevelBrowser, __uuidof(IShellBrowser), browser.ReceiveVoid())) &&
           SUCCEEDED(browser->QueryActiveShellView(view.Receive())) && view &&
           SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, __uuidof(IDispatch), background.ReceiveVoid())) &&
           SUCCEEDED(background.As(folderView)) && SUCCEEDED(folderView->get_Application(application.Receive())) &&
           application && SUCCEEDED(application.As(shell));
}

}  // namespace

bool StartThroughDesktopShell(const wchar_t* program, const wchar_t* folder) {
    if (!program || !program[0]) {
        return false;
    }
    CcComInit com;
    if (!com.Succeeded()) {
        return false;
    }
    CcComPtr<IShellDispatch2> shell;
    if (!DesktopShellDispatch(shell)) {
        return false;
    }
    CcBstr file(program);
    CcBstr directory(folder ? folder : L"");
    if (!file) {
        return false;
    }
    VARIANT none;
    VariantInit(&none);
    VARIANT directoryArgument;
    VariantInit(&directoryArgument);
    if (folder && folder[0] && directory) {
        directoryArgument.vt = VT_BSTR;
        directoryArgument.bstrVal = directory.Get();  // borrowed: `directory` frees it
    }
    // No arguments and the default verb: the program by its full path, as CreateProcess would.
    return SUCCEEDED(shell->ShellExecute(file.Get(), none, directoryArgument, none, none));
}

}  // namespace settings
