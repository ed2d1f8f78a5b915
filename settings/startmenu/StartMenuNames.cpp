#include "StartMenuNames.h"

#include <windows.h>
#include <shellapi.h>

namespace {

// The part of `path` after its last backslash.
size_t NameStart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? 0 : slash + 1;
}

// The shell never shows these extensions, whatever the user chose.
bool IsShortcutName(const std::wstring& name) {
    const size_t dot = name.find_last_of(L'.');
    if (dot == std::wstring::npos || dot == 0) {
        return false;
    }
    const wchar_t* extension = name.c_str() + dot;
    return lstrcmpiW(extension, L".lnk") == 0 || lstrcmpiW(extension, L".url") == 0;
}

}  // namespace

bool CStartMenuNames::HasDesktopIni(const std::wstring& folder) {
    const auto known = m_desktopIni.find(folder);
    if (known != m_desktopIni.end()) {
        return known->second;
    }
    const bool present = GetFileAttributesW((folder + L"\\desktop.ini").c_str()) != INVALID_FILE_ATTRIBUTES;
    m_desktopIni.emplace(folder, present);
    return present;
}

bool CStartMenuNames::NeedsShell(const std::wstring& path, bool folder) {
    const size_t start = NameStart(path);
    if (start < 2 || HasDesktopIni(path.substr(0, start - 1))) {
        return true;
    }
    if (folder) {
        return HasDesktopIni(path);
    }
    return !IsShortcutName(path.substr(start));
}

std::wstring CStartMenuNames::NameOf(const std::wstring& path, bool folder) {
    // A file gone has no name, as the shell gives none.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return std::wstring();
    }
    const std::wstring name = path.substr(NameStart(path));
    if (NeedsShell(path, folder)) {
        SHFILEINFOW info = {};
        if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_DISPLAYNAME) && info.szDisplayName[0]) {
            return info.szDisplayName;
        }
        return name;
    }
    return folder ? name : name.substr(0, name.find_last_of(L'.'));
}
