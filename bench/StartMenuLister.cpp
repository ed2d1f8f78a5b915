// The floor of the settings program's start-up benchmark: a program that only lists the common and the
// user's Start Menu as the settings program's catalogue scan does (files first, then subfolders, the same
// attribute filter, at most 2022 entries), and ends.
#include <windows.h>
#include <shlobj.h>

#include <string>

#include "CcHandles.h"

namespace {

unsigned g_count = 0;
constexpr unsigned kLimit = 2022;

bool ListFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    CcFindHandle listing(FindFirstFileW((folder + L"\\*.*").c_str(), &found));
    if (!listing) {
        return true;
    }
    do {
        const std::wstring name = found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        if (name == L"." || name == L".." || (attributes & FILE_ATTRIBUTE_SYSTEM) ||
            ((attributes & FILE_ATTRIBUTE_HIDDEN) && (attributes & FILE_ATTRIBUTE_READONLY))) {
            continue;
        }
        if (g_count == kLimit) {
            return false;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ++g_count;
        }
    } while (FindNextFileW(listing.Get(), &found));
    listing.Reset(FindFirstFileW((folder + L"\\*.*").c_str(), &found));
    if (!listing) {
        return true;
    }
    bool complete = true;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L".." &&
            !ListFolder(folder + L"\\" + name)) {
            complete = false;
            break;
        }
    } while (FindNextFileW(listing.Get(), &found));
    return complete;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t path[MAX_PATH];
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE)) {
        ListFolder(path);
    }
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        ListFolder(path);
    }
    return static_cast<int>(g_count);
}
