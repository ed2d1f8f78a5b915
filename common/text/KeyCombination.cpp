/*
 * Converts key combinations between text, a modifier mask with a virtual key, and the ordered key
 * events that play them. Parsing and formatting share two constant tables, kNamedKeys and
 * kModifiers, while letters, digits and function keys are computed from their codes. A text goes
 * through ParseKeyCombination into a KeyCombination, from which FormatKeyCombination writes the
 * canonical spelling and ListKeyEvents the presses and releases. The remaining functions answer
 * questions about single keys from the same tables. Nothing here keeps state between calls.
 */
#include "KeyCombination.h"

namespace keys {

namespace {

struct NamedKey {
    const wchar_t* name;
    BYTE virtualKey;
};

// The keys a combination may end with, but for A-Z, 0-9 and F1-F24, which are worked out.
constexpr NamedKey kNamedKeys[] = {
    {L"Space", VK_SPACE},
    {L"Enter", VK_RETURN},
    {L"Tab", VK_TAB},
    {L"Esc", VK_ESCAPE},
    {L"Backspace", VK_BACK},
    {L"Delete", VK_DELETE},
    {L"Insert", VK_INSERT},
    {L"Home", VK_HOME},
    {L"End", VK_END},
    {L"PageUp", VK_PRIOR},
    {L"PageDown", VK_NEXT},
    {L"Left", VK_LEFT},
    {L"Right", VK_RIGHT},
    {L"Up", VK_UP},
    {L"Down", VK_DOWN},
    {L"PrintScreen", VK_SNAPSHOT},
    {L"Pause", VK_PAUSE},
    {L"Plus", VK_OEM_PLUS},
    {L"Minus", VK_OEM_MINUS},
    {L"Comma", VK_OEM_COMMA},
    {L"Period", VK_OEM_PERIOD},
    {L"VolumeUp", VK_VOLUME_UP},
    {L"VolumeDown", VK_VOLUME_DOWN},
    {L"Mute", VK_VOLUME_MUTE},
    {L"PlayPause", VK_MEDIA_PLAY_PAUSE},
    {L"NextTrack", VK_MEDIA_NEXT_TRACK},
    {L"PrevTrack", VK_MEDIA_PREV_TRACK},
    {L"BrowserBack", VK_BROWSER_BACK},
    {L"BrowserForward", VK_BROWSER_FORWARD},
};

// Ties a modifier's name, its mask bit and the key sent for it. The array order below sets both
// the canonical text and the order of presses, so moving a row changes both.
struct NamedModifier {
    const wchar_t* name;
    Modifier modifier;
    BYTE virtualKey;
};

// In the canonical order.
constexpr NamedModifier kModifiers[] = {
    {L"Ctrl", kCtrl, VK_LCONTROL},
    {L"Shift", kShift, VK_LSHIFT},
    {L"Alt", kAlt, VK_LMENU},
    {L"Win", kWin, VK_LWIN},
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

wchar_t AsciiUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// Compares a name of the text (not terminated) with a name of the lists, ignoring ASCII case only: the
// names are ASCII, and a locale's case rules (the Turkish dotless i) must not make "TAB" another name.
bool SameName(const wchar_t* text, size_t length, const wchar_t* name) {
    size_t i = 0;
    for (; i < length && name[i]; ++i) {
        if (AsciiUpper(text[i]) != AsciiUpper(name[i])) {
            return false;
        }
    }
    // Both names must end together: "Page" matches the first four letters of "PageUp" but is
    // refused here because the listed name goes on.
    return i == length && !name[i];
}

const NamedModifier* FindModifier(const wchar_t* text, size_t length) {
    for (const NamedModifier& modifier : kModifiers) {
        if (SameName(text, length, modifier.name)) {
            return &modifier;
        }
    }
    return nullptr;
}

// The key a name stands for; 0 when none.
BYTE FindKey(const wchar_t* text, size_t length) {
    if (length == 1) {
        const wchar_t c = AsciiUpper(text[0]);
        if ((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9')) {
            return static_cast<BYTE>(c);  // the virtual keys of letters and digits are their upper-case codes
        }
    }
    // The first digit must be 1 to 9, so "F0" and "F01" are not function keys; they fall through
    // to the name list and find nothing there.
    if ((length == 2 || length == 3) && AsciiUpper(text[0]) == L'F' && text[1] >= L'1' && text[1] <= L'9') {
        int number = text[1] - L'0';
        if (length == 3) {
            if (text[2] < L'0' || text[2] > L'9') {
                return 0;
            }
            number = number * 10 + (text[2] - L'0');
        }
        // "F12" gives 12 and so VK_F1 + 11; "F25" gives 25 and is refused.
        return number <= 24 ? static_cast<BYTE>(VK_F1 + number - 1) : 0;
    }
    for (const NamedKey& key : kNamedKeys) {
        if (SameName(text, length, key.name)) {
            return key.virtualKey;
        }
    }
    return 0;
}

// The name of a key in the canonical spelling; empty when the key has none.
std::wstring KeyName(BYTE virtualKey) {
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        return std::wstring(1, static_cast<wchar_t>(virtualKey));
    }
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24) {
        return L"F" + std::to_wstring(virtualKey - VK_F1 + 1);
    }
    for (const NamedKey& key : kNamedKeys) {
        if (key.virtualKey == virtualKey) {
            return key.name;
        }
    }
    // Modifiers are known by their left key only, so VK_RCONTROL or the neutral VK_CONTROL has no
    // name. Callers that must not accept a modifier have to exclude it themselves.
    for (const NamedModifier& modifier : kModifiers) {
        if (modifier.virtualKey == virtualKey) {
            return modifier.name;
        }
    }
    return std::wstring();
}

}  // namespace

// Splits the text at each "+", trims blanks and looks the names up from left to right.
// "Ctrl+Shift+S" collects kCtrl, then kShift (mask 3), and ends with the key 'S'. The result is
// built in a local, so a refused text leaves `combination` untouched.
bool ParseKeyCombination(const wchar_t* text, KeyCombination* combination) {
    if (!text) {
        return false;
    }
    // Blanks count towards the limit. The scan stops at the 260th character, so a very long text
    // is not read to its end.
    size_t total = 0;
    while (text[total]) {
        if (++total > kMaxCombinationChars) {
            return false;
        }
    }
    KeyCombination parsed;
    const wchar_t* part = text;
    for (;;) {
        const wchar_t* end = part;
        while (*end && *end != L'+') {
            ++end;
        }
        // Taken before trimming: the name that ends at the terminator is the key, and one that
        // ends at "+" has to be a modifier.
        const bool last = !*end;
        const wchar_t* first = part;
        while (first < end && IsBlank(*first)) {
            ++first;
        }
        const wchar_t* after = end;
        while (after > first && IsBlank(after[-1])) {
            --after;
        }
        const size_t length = static_cast<size_t>(after - first);
        if (length == 0) {
            return false;  // "", "Ctrl+", "Ctrl++C": a name is missing
        }
        const NamedModifier* modifier = FindModifier(first, length);
        if (!last) {
            if (!modifier || (parsed.modifiers & modifier->modifier)) {
                return false;  // only modifiers come before the key, each once
            }
            parsed.modifiers |= modifier->modifier;
        } else if (modifier) {
            if (parsed.modifiers) {
                return false;  // a modifier is a key of its own only when named alone
            }
            parsed.virtualKey = modifier->virtualKey;
        } else {
            // A "+" always separates names, so the plus key can only be written as "Plus".
            parsed.virtualKey = FindKey(first, length);
            if (!parsed.virtualKey) {
                return false;
            }
        }
        if (last) {
            break;
        }
        part = end + 1;
    }
    if (combination) {
        *combination = parsed;
    }
    return true;
}

// Mask bits outside the four modifiers are ignored. The mask 9 (kCtrl and kWin) with 'E' gives
// "Ctrl+Win+E".
std::wstring FormatKeyCombination(const KeyCombination& combination) {
    const std::wstring key = KeyName(combination.virtualKey);
    if (key.empty() || (combination.modifiers && FindModifier(key.c_str(), key.size()))) {
        return std::wstring();  // no key in the list, or a modifier as the key after modifiers
    }
    std::wstring text;
    for (const NamedModifier& modifier : kModifiers) {
        if (combination.modifiers & modifier.modifier) {
            text += modifier.name;
            text += L'+';
        }
    }
    return text + key;
}

std::wstring CanonicalKeyCombination(const wchar_t* text) {
    KeyCombination combination;
    // Whatever parses can also be formatted, so an empty result means that the text itself was
    // refused.
    return ParseKeyCombination(text, &combination) ? FormatKeyCombination(combination) : std::wstring();
}

std::vector<BYTE> CombinationKeys() {
    std::vector<BYTE> list;
    // A BYTE counter ends these loops because the last codes, up to VK_F24 (0x87), lie below 255;
    // a range ending at 255 would wrap round and never finish.
    for (BYTE key = 'A'; key <= 'Z'; ++key) list.push_back(key);
    for (BYTE key = '0'; key <= '9'; ++key) list.push_back(key);
    for (BYTE key = VK_F1; key <= VK_F24; ++key) list.push_back(key);
    for (const NamedKey& key : kNamedKeys) list.push_back(key.virtualKey);
    return list;
}

BYTE CombinationKeyOfPressedKey(BYTE virtualKey) {
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        return static_cast<BYTE>('0' + (virtualKey - VK_NUMPAD0));
    }
    if (virtualKey == VK_ADD) return VK_OEM_PLUS;
    if (virtualKey == VK_SUBTRACT) return VK_OEM_MINUS;
    // KeyName also names the modifiers, so they have to be turned away before it is asked.
    for (const NamedModifier& modifier : kModifiers) {
        if (modifier.virtualKey == virtualKey) return 0;
    }
    const std::wstring name = KeyName(virtualKey);
    return name.empty() ? 0 : virtualKey;
}

// Compares the whole value, so a mask of several modifiers matches no row and gives 0.
BYTE ModifierKey(Modifier modifier) {
    for (const NamedModifier& named : kModifiers) {
        if (named.modifier == modifier) {
            return named.virtualKey;
        }
    }
    return 0;
}

// The navigation keys share their scan codes with the numeric pad, and the prefix tells them
// apart. VK_RETURN is left out because both Enter keys have that code and the main one has no
// prefix.
bool IsExtendedKey(BYTE virtualKey) {
    switch (virtualKey) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_SNAPSHOT:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_VOLUME_UP:
    case VK_VOLUME_DOWN:
    case VK_VOLUME_MUTE:
    case VK_MEDIA_PLAY_PAUSE:
    case VK_MEDIA_NEXT_TRACK:
    case VK_MEDIA_PREV_TRACK:
    case VK_MEDIA_STOP:
    case VK_BROWSER_BACK:
    case VK_BROWSER_FORWARD:
        return true;
    default:
        return false;
    }
}

// Four modifiers down, the key down and up, and four modifiers up make the ten events the array
// holds. Ctrl+S fills four: Ctrl down, S down, S up, Ctrl up. The return value tells how many
// entries are filled; the rest are left as they were.
size_t ListKeyEvents(const KeyCombination& combination, KeyEvent (&events)[kMaxCombinationEvents]) {
    size_t count = 0;
    for (const NamedModifier& modifier : kModifiers) {
        if (combination.modifiers & modifier.modifier) {
            events[count++] = KeyEvent{modifier.virtualKey, false};
        }
    }
    events[count++] = KeyEvent{combination.virtualKey, false};
    events[count++] = KeyEvent{combination.virtualKey, true};
    // The index is unsigned, so it is tested before it is decremented: the body sees 3, 2, 1, 0,
    // whereas a test for i >= 0 would never fail.
    for (size_t i = sizeof kModifiers / sizeof kModifiers[0]; i-- > 0;) {
        if (combination.modifiers & kModifiers[i].modifier) {
            events[count++] = KeyEvent{kModifiers[i].virtualKey, true};
        }
    }
    return count;
}

}  // namespace keys
