#include "Dialog.h"

CDialog::~CDialog() {
    // A modeless dialog still open when its object goes must not call back into the object.
    if (m_window && !m_modal && IsWindow(m_window)) {
        SetWindowLongPtrW(m_window, DWLP_USER, 0);
        DestroyWindow(m_window);
    }
}

INT_PTR CDialog::RunModal(HINSTANCE module, int templateId, HWND owner) {
    m_module = module;
    m_modal = true;
    m_result = 0;
    return DialogBoxParamW(module, MAKEINTRESOURCEW(templateId), owner, DialogProc, reinterpret_cast<LPARAM>(this));
}

HWND CDialog::Create(HINSTANCE module, int templateId, HWND owner) {
    m_module = module;
    m_modal = false;
    m_result = 0;
    return CreateDialogParamW(module, MAKEINTRESOURCEW(templateId), owner, DialogProc, reinterpret_cast<LPARAM>(this));
}

CDialog* CDialog::FromWindow(HWND window) {
    return window ? reinterpret_cast<CDialog*>(GetWindowLongPtrW(window, DWLP_USER)) : nullptr;
}

void ShowKeyboardCues(HWND dialog) {
    // Focus rectangles and mnemonic underlines from the start, whatever the last input was: each dialog
    // is meant to be worked with the keyboard alone. Sent now for the dialog as it is, and posted once
    // more, because a modal dialog's manager sets the state from the last input (UIS_INITIALIZE) after
    // WM_INITDIALOG, when the last input was the mouse.
    const WPARAM show = MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL);
    SendMessageW(dialog, WM_CHANGEUISTATE, show, 0);
    PostMessageW(dialog, WM_CHANGEUISTATE, show, 0);
}

BOOL CDialog::OnCommand(int id, int, HWND) {
    switch (id) {
    case IDOK:
        OnOk();
        return TRUE;
    case IDCANCEL:
        OnCancel();
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CDialog::OnNotify(int, NMHDR*) { return FALSE; }

BOOL CDialog::OnMessage(UINT, WPARAM, LPARAM) { return FALSE; }

void CDialog::OnDpiChanged(UINT, const RECT& suggested) {
    SetWindowPos(m_window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CDialog::End(INT_PTR result) {
    m_result = result;
    if (m_modal) {
        EndDialog(m_window, result);
    } else {
        DestroyWindow(m_window);
    }
}

INT_PTR CALLBACK CDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->m_window = window;
        const BOOL result = dialog->OnInitDialog();
        if (IsWindow(window)) {
            ShowKeyboardCues(window);
        }
        return result;
    }
    dialog = FromWindow(window);
    // Messages before WM_INITDIALOG (WM_SETFONT, WM_NCCREATE and the like) have no object yet.
    if (!dialog) {
        return FALSE;
    }
    switch (message) {
    case WM_COMMAND:
        return dialog->OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        return dialog->OnNotify(header ? static_cast<int>(header->idFrom) : 0, header);
    }
    case WM_DESTROY:
        dialog->OnDestroy();
        return TRUE;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        if (suggested) {
            dialog->OnDpiChanged(HIWORD(wParam), *suggested);
            PostMessageW(window, kDpiChangeSettledMessage, HIWORD(wParam), 0);
        }
        // Not handled as far as the dialog manager is concerned: under per-monitor v2 it scales the
        // template's controls and font in its own handling of this message.
        return FALSE;
    }
    case kDpiChangeSettledMessage:
        dialog->OnDpiChangeSettled(static_cast<UINT>(wParam));
        return TRUE;
    case WM_NCDESTROY:
        SetWindowLongPtrW(window, DWLP_USER, 0);
        dialog->m_window = nullptr;
        return FALSE;
    default:
        return dialog->OnMessage(message, wParam, lParam);
    }
}
