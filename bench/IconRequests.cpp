// The floor of the assignment dialog's benchmark: the two shell icon requests that the dialog makes for
// each catalogue entry (large icon with display name, small icon), for the files of the common and the
// user's Start Menu as the catalogue lists them (at most 2022), and nothing else. Prints the
// milliseconds of the requests alone; the listing before them is not timed, and one request on another
// file first warms the shell as an earlier dialog would have.
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CcHandles.h"

namespace {

constexpr size_t kLimit = 2022;

void ListFiles(const std::wstring& folder, std::vector<std::wstring>& files) {
    WIN32_FIND_DATAW found;
    std::vector<std::wstring> subfolders;
    CcFindHandle listing(FindFirstFileW((folder + L"\\*.*").c_str(), &found));
    if (!listing) {
        return;
    }
    do {
        const std::wstring name = found.cFileName;
        const DWORD attributes = found.dwFileAttributes;
        if (name == L"." || name == L".." || (attributes & FILE_ATTRIBUTE_SYSTEM) ||
            ((attributes & FILE_ATTRIBUTE_HIDDEN) && (attributes & FILE_ATTRIBUTE_READONLY))) {
            continue;
        }
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
            subfolders.push_back(folder + L"\\" + name);
        } else if (files.size() < kLimit) {
            files.push_back(folder + L"\\" + name);
        }
    } while (FindNextFileW(listing.Get(), &found));
    listing.Reset();
    for (const std::wstring& subfolder : subfolders) {
        ListFiles(subfolder, files);
    }
}

void Request(const wchar_t* path, UINT flags) {
    SHFILEINFOW info = {};
    if (SHGetFileInfoW(path, 0, &info, sizeof info, flags)) {
        CcIcon icon(info.hIcon);
    }
}

}  // namespace

int wmain() {
    std::vector<std::wstring> files;
    wchar_t path[MAX_PATH];
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE)) {
        ListFiles(path, files);
    }
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        ListFiles(path, files);
    }
    GetWindowsDirectoryW(path, MAX_PATH);
    Request((std::wstring(path) + L"\\win.ini").c_str(), SHGFI_ICON | SHGFI_DISPLAYNAME);
    Request((std::wstring(path) + L"\\win.ini").c_str(), SHGFI_ICON | SHGFI_SMALLICON);

    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    for (const std::wstring& file : files) {
        Request(file.c_str(), SHGFI_ICON | SHGFI_DISPLAYNAME);
        Request(file.c_str(), SHGFI_ICON | SHGFI_SMALLICON);
    }
    QueryPerformanceCounter(&end);
    std::printf("%.1f\n", static_cast<double>(end.QuadPart - begin.QuadPart) * 1000.0 /
                              static_cast<double>(frequency.QuadPart));
    return 0;
}
