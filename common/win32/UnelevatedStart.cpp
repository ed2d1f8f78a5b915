#include "UnelevatedStart.h"

#include <exdisp.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

#include "CcHandles.h"

namespace elevation {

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

// The elevation type of `token`; false when it cannot be read.
bool ReadElevationType(HANDLE token, TOKEN_ELEVATION_TYPE* type) {
    DWORD size = 0;
    return GetTokenInformation(token, TokenElevationType, type, sizeof *type, &size) != 0;
}

}  // namespace

TOKEN_ELEVATION_TYPE ProcessElevationType() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return TokenElevationTypeFull;
    }
    CcScopedHandle owned(token);
    TOKEN_ELEVATION_TYPE type = TokenElevationTypeFull;
    return ReadElevationType(token, &type) ? type : TokenElevationTypeFull;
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

bool DesktopShellElevationType(TOKEN_ELEVATION_TYPE* type) {
    // The shell's own desktop window (GetShellWindow's, in the shell's process). Wine's desktop process
    // (explorer.exe /desktop) registers none; there the desktop window itself belongs to it. Without a
    // shell on Windows the desktop window is the system's, whose token is no split one. Asked without
    // COM, which would leave a thread of its own in the process.
    HWND window = GetShellWindow();
    if (!window) {
        window = GetDesktopWindow();
    }
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId) || !processId) {
        return false;
    }
    CcScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    HANDLE token = nullptr;
    if (!process || !OpenProcessToken(process.Get(), TOKEN_QUERY, &token)) {
        return false;
    }
    CcScopedHandle owned(token);
    return ReadElevationType(token, type);
}

bool StartThroughDesktopShell(const wchar_t* program, const wchar_t* folder, const wchar_t* arguments) {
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
    CcBstr parameters(arguments ? arguments : L"");
    VARIANT none;
    VariantInit(&none);
    VARIANT parametersArgument;
    VariantInit(&parametersArgument);
    if (arguments && arguments[0]) {
        if (!parameters) {
            return false;
        }
        parametersArgument.vt = VT_BSTR;
        parametersArgument.bstrVal = parameters.Get();  // borrowed: `parameters` frees it
    }
    VARIANT directoryArgument;
    VariantInit(&directoryArgument);
    if (folder && folder[0] && directory) {
        directoryArgument.vt = VT_BSTR;
        directoryArgument.bstrVal = directory.Get();  // borrowed: `directory` frees it
    }
    // The default verb: the program by its full path, as CreateProcess would.
    return SUCCEEDED(shell->ShellExecute(file.Get(), parametersArgument, directoryArgument, none, none));
}

}  // namespace elevation
