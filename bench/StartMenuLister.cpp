// The floor of the settings program's start-up benchmark: a program that only lists the common and the
// user's Start Menu as the settings program's catalogue scan does (files first, then subfolders, the same
// attribute filter, at most 2022 entries), and ends.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

unsigned g_count = 0;
constexpr unsigned kLimit = 2022;

bool ListFolder(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW((folder + L"\\*.*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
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
            FindClose(listing);
            return false;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            ++g_count;
        }
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
    listing = FindFirstFileW((folder + L"\\*.*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE) {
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
    } while (FindNextFileW(listing, &found));
    FindClose(listing);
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
