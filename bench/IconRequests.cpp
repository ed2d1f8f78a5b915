// The floor of the assignment dialog's benchmark: the shell icon request that the catalogue makes for
// an entry (its system icon index) and the two icons taken out of the system's lists at that index, for
// the files of the common and the user's Start Menu as the catalogue lists them (at most 2022), or for
// the first `count` of them, and nothing else. Prints the milliseconds of the requests alone; the
// listing before them is not timed, and one request on another file first warms the shell as an
// earlier request would have.
//
//   IconRequests [count]
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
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

HIMAGELIST g_large = nullptr;
HIMAGELIST g_small = nullptr;

void Request(const wchar_t* path) {
    SHFILEINFOW info = {};
    if (SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX)) {
        CcIcon large(ImageList_GetIcon(g_large, info.iIcon, ILD_NORMAL));
        CcIcon small(ImageList_GetIcon(g_small, info.iIcon, ILD_NORMAL));
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::vector<std::wstring> files;
    wchar_t path[MAX_PATH];
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_STARTMENU, FALSE)) {
        ListFiles(path, files);
    }
    if (SHGetSpecialFolderPathW(nullptr, path, CSIDL_STARTMENU, FALSE)) {
        ListFiles(path, files);
    }
    if (argc > 1) {
        const size_t count = static_cast<size_t>(_wtoi(argv[1]));
        files.resize(count < files.size() ? count : files.size());
    }
    GetWindowsDirectoryW(path, MAX_PATH);
    SHFILEINFOW info = {};
    g_large = reinterpret_cast<HIMAGELIST>(SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX));
    g_small = reinterpret_cast<HIMAGELIST>(
        SHGetFileInfoW(path, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
    Request((std::wstring(path) + L"\\win.ini").c_str());

    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    for (const std::wstring& file : files) {
        Request(file.c_str());
    }
    QueryPerformanceCounter(&end);
    std::printf("%.1f\n", static_cast<double>(end.QuadPart - begin.QuadPart) * 1000.0 /
                              static_cast<double>(frequency.QuadPart));
    return 0;
}
