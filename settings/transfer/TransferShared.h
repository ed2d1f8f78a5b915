#pragma once

#include <windows.h>

#include "SettingsTransfer.h"

// What the files of the export and import share among themselves; not for the rest of the program.
namespace transfer {

// Registry names compare without case, by the system's upper-casing.
inline bool EqualNoCase(const wchar_t* a, size_t aLength, const wchar_t* b, size_t bLength) {
    if (aLength != bLength) {
        return false;
    }
    if (aLength == 0) {
        return true;
    }
    return CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength), TRUE) == CSTR_EQUAL;
}

inline bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return EqualNoCase(a.c_str(), a.size(), b.c_str(), b.size());
}

// The row of a known value (0..kValueCount-1).
const SettingInfo& RowOfIndex(int index);

// Every present value of `values` passes CheckValue, and in a program's key (`programOnly`) is one that
// may be there; otherwise the first failure, with `at` naming the value.
Result CheckValues(const Values& values, bool programOnly, Problem& at);

}  // namespace transfer
