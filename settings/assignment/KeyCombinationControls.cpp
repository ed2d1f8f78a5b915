#include "KeyCombinationControls.h"

#include <commctrl.h>

#include "AssignmentLayout.h"
#include "KeyCombination.h"
#include "RunTimeControls.h"
#include "TextKeys.h"
#include "resource.h"

namespace settings {

namespace {

constexpr UINT_PTR kPressFieldSubclass = 2;

constexpr DWORD kLabel = SS_LEFT | SS_CENTERIMAGE;
constexpr DWORD kCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
// Where each control goes, in dialog units: in the area of the entry views, labels on the left, below the
// assignment dialog's gesture row.
constexpr int kRow = assignmentlayout::kGestureRowHeight;
const RunTimeControl kControls[] = {
    {IDC_KEYS_CTRL, L"Button", kCheck | WS_GROUP, 112, 86 + kRow, 50, 10, textkey::kKeysCtrl},
    {IDC_KEYS_SHIFT, L"Button", kCheck, 164, 86 + kRow, 50, 10, textkey::kKeysShift},
    {IDC_KEYS_ALT, L"Button", kCheck, 216, 86 + kRow, 50, 10, textkey::kKeysAlt},
    {IDC_KEYS_WIN, L"Button", kCheck, 268, 86 + kRow, 50, 10, textkey::kKeysWin},
    {IDC_KEYS_KEY_LABEL, L"Static", kLabel | WS_GROUP, 18, 102 + kRow, 90, 12, textkey::kKeysKeyLabel},
    {IDC_KEYS_KEY_LIST, L"ComboBox", CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP | WS_TABSTOP, 112, 102 + kRow, 150, 120, nullptr},
    {IDC_KEYS_PRESS_LABEL, L"Static", kLabel | WS_GROUP, 18, 120 + kRow, 90, 12, textkey::kKeysPressLabel},
    {IDC_KEYS_PRESS, L"Edit", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_GROUP | WS_TABSTOP, 112, 120 + kRow, 150,
     12, nullptr},
    {IDC_KEYS_SHOWN_LABEL, L"Static", kLabel | WS_GROUP, 18, 138 + kRow, 90, 12, textkey::kKeysShownLabel},
    {IDC_KEYS_SHOWN, L"Edit", ES_LEFT | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_GROUP | WS_TABSTOP, 112, 138 + kRow, 206,
     12, nullptr},
};

struct ModifierBox {
    int id;
    keys::Modifier modifier;
};
const ModifierBox kModifierBoxes[] = {
    {IDC_KEYS_CTRL, keys::kCtrl},
    {IDC_KEYS_SHIFT, keys::kShift},
    {IDC_KEYS_ALT, keys::kAlt},
    {IDC_KEYS_WIN, keys::kWin},
};

}  // namespace

void CKeyCombinationControls::Create(HWND dialog, HINSTANCE module, CSettingsProgram& program) {
    m_dialog = dialog;
    for (const RunTimeControl& control : kControls) {
        CreateRunTimeControl(dialog, module, program, control, false);
    }
    HWND list = GetDlgItem(dialog, IDC_KEYS_KEY_LIST);
    const std::wstring noKey = program.GetTexts().Text(textkey::kKeysNoKey);
    SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(noKey.c_str()));
    m_keys = keys::CombinationKeys();
    for (BYTE key : m_keys) {
        const std::wstring name = keys::FormatKeyCombination({0, key});
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendMessageW(list, CB_SETCURSEL, 0, 0);
    HWND field = GetDlgItem(dialog, IDC_KEYS_PRESS);
    if (field && SetWindowSubclass(field, PressFieldProc, kPressFieldSubclass, reinterpret_cast<DWORD_PTR>(this))) {
        m_subclassed = true;
    }
    ShowStoredText();
}

void CKeyCombinationControls::Place() {
    if (!m_dialog) {
        return;
    }
    for (const RunTimeControl& control : kControls) {
        PlaceRunTimeControl(m_dialog, control);
    }
}

void CKeyCombinationControls::Show(bool shown) {
    m_shown = shown;
    for (const RunTimeControl& control : kControls) {
        ShowWindow(GetDlgItem(m_dialog, control.id), shown ? SW_SHOWNA : SW_HIDE);
    }
}

bool CKeyCombinationControls::SetText(const wchar_t* text) {
    keys::KeyCombination combination;
    const bool valid = keys::ParseKeyCombination(text, &combination);
    unsigned modifiers = valid ? combination.modifiers : 0;
    int item = 0;
    if (valid) {
        // A modifier alone is its box and no key.
        for (const ModifierBox& box : kModifierBoxes) {
            if (combination.virtualKey == keys::ModifierKey(box.modifier)) {
                modifiers = box.modifier;
            }
        }
        for (size_t index = 0; index < m_keys.size(); ++index) {
            if (m_keys[index] == combination.virtualKey) {
                item = static_cast<int>(index) + 1;
            }
        }
    }
    for (const ModifierBox& box : kModifierBoxes) {
        CheckDlgButton(m_dialog, box.id, (modifiers & box.modifier) ? BST_CHECKED : BST_UNCHECKED);
    }
    SendDlgItemMessageW(m_dialog, IDC_KEYS_KEY_LIST, CB_SETCURSEL, static_cast<WPARAM>(item), 0);
    ShowStoredText();
    return valid;
}

std::wstring CKeyCombinationControls::GetText() const {
    unsigned modifiers = 0;
    for (const ModifierBox& box : kModifierBoxes) {
        if (IsDlgButtonChecked(m_dialog, box.id) == BST_CHECKED) {
            modifiers |= box.modifier;
        }
    }
    const LRESULT item = SendDlgItemMessageW(m_dialog, IDC_KEYS_KEY_LIST, CB_GETCURSEL, 0, 0);
    if (item >= 1 && static_cast<size_t>(item) <= m_keys.size()) {
        return keys::FormatKeyCombination({modifiers, m_keys[static_cast<size_t>(item) - 1]});
    }
    // No key: one modifier is a key of its own.
    for (const ModifierBox& box : kModifierBoxes) {
        if (modifiers == static_cast<unsigned>(box.modifier)) {
            return keys::FormatKeyCombination({0, keys::ModifierKey(box.modifier)});
        }
    }
    return std::wstring();
}

bool CKeyCombinationControls::TakePressedKey(BYTE virtualKey, unsigned modifiers) {
    const BYTE key = keys::CombinationKeyOfPressedKey(virtualKey);
    if (!key) {
        return false;
    }
    const std::wstring text = keys::FormatKeyCombination({modifiers, key});
    SetText(text.c_str());
    SetDlgItemTextW(m_dialog, IDC_KEYS_PRESS, text.c_str());
    return true;
}

bool CKeyCombinationControls::OnCommand(int id, int code) {
    switch (id) {
    case IDC_KEYS_CTRL:
    case IDC_KEYS_SHIFT:
    case IDC_KEYS_ALT:
    case IDC_KEYS_WIN:
        if (code == BN_CLICKED) {
            ShowStoredText();
        }
        return true;
    case IDC_KEYS_KEY_LIST:
        if (code == CBN_SELCHANGE) {
            ShowStoredText();
        }
        return true;
    case IDC_KEYS_KEY_LABEL:
    case IDC_KEYS_PRESS_LABEL:
    case IDC_KEYS_PRESS:
    case IDC_KEYS_SHOWN_LABEL:
    case IDC_KEYS_SHOWN:
        return true;
    default:
        return false;
    }
}

void CKeyCombinationControls::Destroy() {
    if (m_subclassed) {
        RemoveWindowSubclass(GetDlgItem(m_dialog, IDC_KEYS_PRESS), PressFieldProc, kPressFieldSubclass);
        m_subclassed = false;
    }
}

void CKeyCombinationControls::ShowStoredText() {
    SetDlgItemTextW(m_dialog, IDC_KEYS_SHOWN, GetText().c_str());
}

unsigned CKeyCombinationControls::HeldModifiers() {
    unsigned modifiers = 0;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= keys::kCtrl;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= keys::kShift;
    if (GetKeyState(VK_MENU) < 0) modifiers |= keys::kAlt;
    if (GetKeyState(VK_LWIN) < 0 || GetKeyState(VK_RWIN) < 0) modifiers |= keys::kWin;
    return modifiers;
}

LRESULT CKeyCombinationControls::OnPressFieldDialogCode(HWND field, WPARAM wParam, LPARAM lParam) {
    // Every key but Tab is the field's, Enter and Esc too: pressed here they are the key to send, not
    // OK or Cancel. Tab still leaves the field.
    const auto* key = reinterpret_cast<const MSG*>(lParam);
    if (key && key->message == WM_KEYDOWN && key->wParam == VK_TAB) {
        return DefSubclassProc(field, WM_GETDLGCODE, wParam, lParam);
    }
    return DLGC_WANTALLKEYS | DLGC_WANTCHARS;
}

void CKeyCombinationControls::OnPressFieldKeyDown(HWND field, WPARAM virtualKey) {
    TakePressedKey(static_cast<BYTE>(virtualKey), HeldModifiers());
    // The dialog's loop has translated the key already: its character would type, or with Alt be a
    // mnemonic of another control.
    MSG character;
    while (PeekMessageW(&character, field, WM_CHAR, WM_DEADCHAR, PM_REMOVE) ||
           PeekMessageW(&character, field, WM_SYSCHAR, WM_SYSDEADCHAR, PM_REMOVE)) {
    }
}

LRESULT CALLBACK CKeyCombinationControls::PressFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                                         UINT_PTR, DWORD_PTR data) {
    auto* self = reinterpret_cast<CKeyCombinationControls*>(data);
    switch (message) {
    case WM_GETDLGCODE:
        return OnPressFieldDialogCode(field, wParam, lParam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        self->OnPressFieldKeyDown(field, wParam);
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return 0;
    default:
        return DefSubclassProc(field, message, wParam, lParam);
    }
}

}  // namespace settings
