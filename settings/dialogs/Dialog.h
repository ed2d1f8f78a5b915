#pragma once

#include <windows.h>

#include <string>

// The whole text of a window or control, however long.
inline std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
    return text;
}

// Shows the focus rectangle and the mnemonics' underlines in `dialog` and its controls (every dialog of
// the program does so when it starts).
void ShowKeyboardCues(HWND dialog);

// Base of the settings program's dialogs. One static dialog procedure serves them all: it binds the
// object to its window at WM_INITDIALOG (the object's address travels as the creation parameter and is
// kept in DWLP_USER) and forwards each message to a small virtual handler.
//
// A dialog runs modally (RunModal, as the program does) or modeless (Create, for tests that drive the
// real dialog with messages from their own thread); End closes it the right way for either.
class CDialog {
public:
    CDialog() = default;
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;
    virtual ~CDialog();

    // Runs the dialog from template `templateId` of `module` to its end; the result given to End, or -1
    // when it could not be created.
    INT_PTR RunModal(HINSTANCE module, int templateId, HWND owner);
    // Creates the dialog modeless and returns its window (null on failure). End destroys it.
    HWND Create(HINSTANCE module, int templateId, HWND owner);

    HWND GetWindow() const { return m_window; }
    HWND GetItem(int id) const { return GetDlgItem(m_window, id); }
    // The result passed to End, also for a modeless dialog.
    INT_PTR GetResult() const { return m_result; }
    bool IsModal() const { return m_modal; }

    // The object bound to a dialog window by the shared procedure; null for any other window.
    static CDialog* FromWindow(HWND window);

protected:
    // Handlers. Each returns what the dialog procedure returns for its message.
    virtual BOOL OnInitDialog() { return TRUE; }
    // WM_COMMAND: control id, notification code, control window. Here: IDOK goes to OnOk, IDCANCEL
    // (also Esc and the close box) to OnCancel; a dialog's own handler passes on the ids it does not know.
    virtual BOOL OnCommand(int id, int code, HWND control);
    // OK and Cancel: by default the dialog ends with IDOK and with 0.
    virtual void OnOk() { End(IDOK); }
    virtual void OnCancel() { End(0); }
    virtual BOOL OnNotify(int id, NMHDR* header);
    // WM_DESTROY; the window is still valid here.
    virtual void OnDestroy() {}
    // WM_DPICHANGED: the window moved to a monitor of another scale (`dpi`). The window takes the
    // rectangle the system suggests; the system scales the template's controls and the dialog's font
    // (per-monitor v2), a dialog remakes what it made by itself. Wine sends it never: one scale for all
    // monitors.
    virtual void OnDpiChanged(UINT dpi, const RECT& suggested);
    // After the dialog manager's own handling of the same WM_DPICHANGED (posted from it): the template's
    // controls have their new sizes now, so what is made at a control's size is remade here.
    virtual void OnDpiChangeSettled(UINT) {}
    // Every other message. FALSE lets the dialog manager handle it.
    virtual BOOL OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Ends the dialog with `result`: EndDialog when modal, DestroyWindow when modeless.
    void End(INT_PTR result);

    HINSTANCE GetModule() const { return m_module; }

private:
    // Posted to itself by a dialog at WM_DPICHANGED; wParam is the new scale.
    static constexpr UINT kDpiChangeSettledMessage = WM_APP + 0x70;

    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HINSTANCE m_module = nullptr;
    HWND m_window = nullptr;
    INT_PTR m_result = 0;
    bool m_modal = false;
};
