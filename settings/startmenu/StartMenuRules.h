#pragma once

#include <windows.h>

// What the Start Menu's scans enter and show, shared by the catalogue's listing and the tree.

// Both scans list a Start Menu's folder and its subfolders down to this many levels below it.
inline constexpr int kStartMenuDepthLimit = 16;

inline bool IsDotName(const wchar_t* name) { return lstrcmpiW(name, L".") == 0 || lstrcmpiW(name, L"..") == 0; }

// A junction or symbolic link may lead back to a folder above it, and a chain of them makes the listing
// endless: such folders are never entered, and nothing below kStartMenuDepthLimit levels is listed.
inline bool IsFolderToEnter(DWORD attributes, int depth) {
    return !(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && depth < kStartMenuDepthLimit;
}

// What the tree shows of a folder `depth` levels below the Start Menu: no hidden entries, no dot names,
// and folders only where they may be entered.
inline bool IsShownInTree(const WIN32_FIND_DATAW& found, int depth) {
    const DWORD attributes = found.dwFileAttributes;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return !(attributes & FILE_ATTRIBUTE_HIDDEN) && !(folder && IsDotName(found.cFileName)) &&
           !(folder && !IsFolderToEnter(attributes, depth));
}
