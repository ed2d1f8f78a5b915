#include "WholeFileWrite.h"

#include <string>

#include "CcHandles.h"

namespace {

// The full form of `path` and its folder, or false when it names no file in a folder.
bool SplitFullPath(const wchar_t* path, std::wstring& full, std::wstring& folder) {
    const DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) {
        return false;
    }
    full.assign(needed, L'\0');
    const DWORD length = GetFullPathNameW(path, needed, &full[0], nullptr);
    if (length == 0 || length >= needed) {
        return false;
    }
    full.resize(length);
    const size_t separator = full.find_last_of(L'\\');
    if (separator == std::wstring::npos || separator + 1 == full.size()) {
        return false;
    }
    folder = full.substr(0, separator + 1);
    return true;
}

// The target is a file or nothing yet, in a folder that exists.
bool IsReplaceable(const std::wstring& full) {
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    }
    return !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

}  // namespace

bool WriteWholeFile(const wchar_t* path, const FileContentWriter& write) {
    std::wstring full;
    std::wstring folder;
    if (!path || !path[0] || !write || !SplitFullPath(path, full, folder) || !IsReplaceable(full)) {
        return false;
    }
    // GetTempFileNameW creates the file under a name no other file has, so nothing is overwritten
    // and the name removed on a failure is certainly ours.
    wchar_t temporary[MAX_PATH] = L"";
    if (folder.size() >= MAX_PATH - 14 || !GetTempFileNameW(folder.c_str(), L"sbk", 0, temporary)) {
        return false;
    }
    bool written = false;
    {
        CcScopedHandle file(CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        written = file && write(file.Get()) && FlushFileBuffers(file.Get());
        // A write can still fail at the close.
        written = file.Reset() && written;
    }
    if (!written ||
        !MoveFileExW(temporary, full.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary);
        return false;
    }
    return true;
}

bool WriteWholeFile(const wchar_t* path, const void* bytes, size_t count) {
    if (count > MAXDWORD || (count > 0 && !bytes)) {
        return false;
    }
    return WriteWholeFile(path, [bytes, count](HANDLE file) {
        DWORD written = 0;
        return count == 0 ||
               (::WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count);
    });
}
