#pragma once

#include <windows.h>

#include <cstddef>
#include <string>
#include <vector>

// A key combination as a button stores it ("Btn%dKeys") and KeyPulse reads it from its command line:
// names joined by "+", case-insensitive, blanks around the names ignored; up to four modifiers out of
// Ctrl, Shift, Alt and Win (each at most once), then exactly one key. A modifier named alone is a key of
// its own ("Win"). The canonical text lists the modifiers in the order Ctrl, Shift, Alt, Win and spells
// every name as the list of keys does ("win + shift + s" is "Shift+Win+S").
namespace keys {

enum Modifier : unsigned {
    kCtrl = 1,
    kShift = 2,
    kAlt = 4,
    kWin = 8,
};

inline constexpr size_t kMaxCombinationChars = 259;

struct KeyCombination {
    unsigned modifiers = 0;  // Modifier bits
    BYTE virtualKey = 0;     // the key pressed after the modifiers
};

// True when `text` is a combination; `combination` (may be null) then holds it.
bool ParseKeyCombination(const wchar_t* text, KeyCombination* combination);
// The canonical text; empty when it would be no combination (a key not in the list, or a modifier as
// the key after modifiers).
std::wstring FormatKeyCombination(const KeyCombination& combination);
// The canonical text of `text`, or empty when it is no combination.
std::wstring CanonicalKeyCombination(const wchar_t* text);

// The keys a combination may end with after modifiers, in the order a list shows them: A-Z, 0-9, F1-F24,
// then the named keys in the order of the list of names.
std::vector<BYTE> CombinationKeys();
// The key of the list that a pressed key is: itself, or for the numeric pad's digits, plus and minus the
// main keys' (the pad's Enter is VK_RETURN already). 0 for a key not in the list, modifiers among them.
BYTE CombinationKeyOfPressedKey(BYTE virtualKey);

// The virtual key a modifier is sent as: the left one of the pair.
BYTE ModifierKey(Modifier modifier);
// Keys whose events carry the extended-key flag (those with the 0xE0 scan-code prefix).
bool IsExtendedKey(BYTE virtualKey);

// The key events of a combination, in the order they are sent: the modifiers down in the order Ctrl,
// Shift, Alt, Win, the key down and up, the modifiers up in the reverse order.
inline constexpr size_t kMaxCombinationEvents = 10;
struct KeyEvent {
    BYTE virtualKey;
    bool up;
};
size_t ListKeyEvents(const KeyCombination& combination, KeyEvent (&events)[kMaxCombinationEvents]);

}  // namespace keys
