#pragma once

#include <windows.h>

#include <string>

namespace settings {

// A whole number typed into a field: digits only (no sign, no blank, no other digit forms), leading
// zeros allowed, at most `maxDigits` digits after them, so that no value ever wraps or is cut. False for
// anything else, and `value` is then untouched.
inline bool ParseDigits(const std::wstring& text, size_t maxDigits, DWORD& value) {
    if (text.empty()) {
        return false;
    }
    // Leading zeros first, so that the count of the remaining digits bounds the value before any
    // arithmetic.
    size_t at = 0;
    while (at < text.size() && text[at] == L'0') {
        ++at;
    }
    DWORD parsed = 0;
    for (size_t digit = at; digit < text.size(); ++digit) {
        if (text[digit] < L'0' || text[digit] > L'9' || digit - at >= maxDigits) {
            return false;
        }
        parsed = parsed * 10 + static_cast<DWORD>(text[digit] - L'0');
    }
    value = parsed;
    return true;
}

}  // namespace settings
