#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "SettingsProgram.h"

namespace settings {

// The controls of the assignment dialog that set any key combination: the four modifiers as check boxes
// (so that Win is set without pressing it, which opens the Start menu), the key from a list or pressed
// into a field, and the text that will be stored, each with a label before it for the keyboard and for
// screen readers. Made at run time in the place of the entry views, which they stand in for while the
// keyboard event "Other key combination..." is chosen.
class CKeyCombinationControls {
public:
    CKeyCombinationControls() = default;
    CKeyCombinationControls(const CKeyCombinationControls&) = delete;
    CKeyCombinationControls& operator=(const CKeyCombinationControls&) = delete;

    // Makes the controls, hidden, with their texts; the key list holds "no key" and then every key.
    void Create(HWND dialog, HINSTANCE module, CSettingsProgram& program);
    // Places them in the dialog's units with its font (again after a change of scale).
    void Place();
    void Show(bool shown);
    bool IsShown() const { return m_shown; }

    // Shows a combination: its modifiers checked, its key selected (a modifier alone: that modifier and
    // "no key"). False, with every box cleared and "no key", for a text that is no combination.
    bool SetText(const wchar_t* text);
    // The canonical text of what the controls show; empty when that is no combination (no key and not
    // exactly one modifier).
    std::wstring GetText() const;
    // Takes a key pressed into the field with the modifiers held (Modifier bits); a key not in the list
    // changes nothing. True when taken.
    bool TakePressedKey(BYTE virtualKey, unsigned modifiers);
    // A command of one of the controls: the shown text follows. False for another control's.
    bool OnCommand(int id, int code);
    // Lets go of the field before the dialog's windows go.
    void Destroy();

private:
    void ShowStoredText();
    // The modifiers held now (Modifier bits), Win for either Windows key.
    static unsigned HeldModifiers();
    // The press field's handlers: the keys it keeps from the dialog manager, a key pressed into it.
    static LRESULT OnPressFieldDialogCode(HWND field, WPARAM wParam, LPARAM lParam);
    void OnPressFieldKeyDown(HWND field, WPARAM virtualKey);
    static LRESULT CALLBACK PressFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                           DWORD_PTR data);

    HWND m_dialog = nullptr;
    std::vector<BYTE> m_keys;  // the list's keys after its "no key" entry
    bool m_shown = false;
    bool m_subclassed = false;
};

}  // namespace settings
