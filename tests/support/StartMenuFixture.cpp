/*
 * Moves the common and the user's Start Menu folders aside for a test, lets the test fill
 * replacements, and moves the originals back at the end. The saved name also marks a run that was
 * cut short, so the next run keeps that original. Trees are deleted without walking into links,
 * which would empty their targets. Where Wine lacks a Windows way, Unix programs do the work, and
 * the file system is polled until their effect shows.
 */
#include "StartMenuFixture.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <winioctl.h>

#include <cstring>
#include <cwchar>
#include <string>

#include "TestSupport.h"

namespace testsupport {

namespace {
// Appended to the folder's own path, so the original stays in the same parent folder and moving it
// is a plain rename.
constexpr wchar_t kSavedSuffix[] = L".sentrel-saved";

// The mount-point form of REPARSE_DATA_BUFFER (the SDK keeps it in the driver headers).
struct MountPointData {
    // The first three fields are an 8-byte header that ReparseDataLength leaves out. The name
    // offsets and lengths are in bytes, the offsets counted from PathBuffer.
    DWORD ReparseTag;
    WORD ReparseDataLength;
    WORD Reserved;
    WORD SubstituteNameOffset;
    WORD SubstituteNameLength;
    WORD PrintNameOffset;
    WORD PrintNameLength;
    // A target of n characters needs 2n + 6 here: a prefix of four, the target twice and two
    // terminators. Up to 261 characters fit, and callers must stay within that.
    wchar_t PathBuffer[2 * MAX_PATH + 8];
};

bool IsReparsePoint(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    // A junction is set on an empty folder. Creating it here fails when the name is taken, so an
    // existing folder is neither turned into a link nor removed by the cleanup below.
    if (!CreateDirectoryW(link.c_str(), nullptr)) {
        return false;
    }
    // Opening a folder needs the backup flag; the other flag opens the folder itself and not what
    // a link leads to.
    HANDLE folder = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    bool made = false;
    if (folder != INVALID_HANDLE_VALUE) {
        // "\\?" "?\\" in two pieces: together the three characters would read as a trigraph.
        const std::wstring substitute = std::wstring(L"\\?") + L"?\\" + target;
        MountPointData data = {};
        data.ReparseTag = IO_REPARSE_TAG_MOUNT_POINT;
        // For the target C:\a the substitute has 8 characters: its length is 16 bytes, the print
        // name starts at 18 and has 8, the data length is 8 + 18 + 8 + 2 = 36, and 44 bytes go to
        // the driver.
        data.SubstituteNameLength = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
        data.PrintNameOffset = static_cast<WORD>((substitute.size() + 1) * sizeof(wchar_t));
        data.PrintNameLength = static_cast<WORD>(target.size() * sizeof(wchar_t));
        memcpy(data.PathBuffer, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
        memcpy(data.PathBuffer + substitute.size() + 1, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
        data.ReparseDataLength = static_cast<WORD>(8 + data.PrintNameOffset + data.PrintNameLength + sizeof(wchar_t));
        DWORD bytes = 0;
        made = DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data, 8 + data.ReparseDataLength, nullptr, 0, &bytes,
                               nullptr) != FALSE;
        CloseHandle(folder);
    }
    if (!made) {
        // Takes the plain folder away again, which frees the name for the caller's other way of
        // making the link.
        RemoveDirectoryW(link.c_str());
    }
    return made;
}

// Wine's path of a Windows path on the Unix side; empty outside Wine.
std::wstring UnixPath(const std::wstring& path) {
    using ToUnix = char* (*)(const wchar_t*);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
    if (!unix) {
        return L"";
    }
    std::wstring wide;
    for (const char* at = unix; *at; ++at) {
        wide.push_back(static_cast<unsigned char>(*at));  // the prefix's paths are ASCII
    }
    // Wine allocates the string on the process heap and leaves freeing it to the caller.
    HeapFree(GetProcessHeap(), 0, unix);
    return wide;
}

// Waits until `done` says so, looking again every few milliseconds, at most 10 seconds: the Unix
// program's end cannot be seen, only what it did.
template <typename Done>
bool WaitUntil(Done done) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    // The condition is asked before the clock, so one that already holds returns without a sleep.
    while (!done()) {
        if (GetTickCount64() > deadline) {
            return false;
        }
        Sleep(5);
    }
    return true;
}

}  // namespace

FolderLink::FolderLink(const std::wstring& link, const std::wstring& target) : m_link(link) {
    if (MakeJunction(link, target)) {
        return;
    }
    // Wine makes no junctions; a symbolic link made on the Unix side is listed as one.
    const std::wstring unixTarget = UnixPath(target);
    const std::wstring unixLink = UnixPath(link);
    if (unixTarget.empty() || unixLink.empty()) {
        ADD_FAILURE() << "neither a junction nor a Unix link can be made";
        return;
    }
    EXPECT_TRUE(StartUnixProgram(L"/bin/ln -s \"" + unixTarget + L"\" \"" + unixLink + L"\""));
    EXPECT_TRUE(WaitUntil([&] { return IsReparsePoint(link); })) << "the link did not appear";
}

FolderLink::~FolderLink() { Remove(m_link); }

bool FolderLink::Made() const { return IsReparsePoint(m_link); }

void FolderLink::Remove(const std::wstring& link) {
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    // A junction goes with RemoveDirectoryW; Wine leaves a Unix link where it is.
    RemoveDirectoryW(link.c_str());
    // Only a second look tells whether the link has gone; if it has, no Unix program is needed.
    if (GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    const std::wstring unixLink = UnixPath(link);
    if (!unixLink.empty() && StartUnixProgram(L"/bin/rm -f \"" + unixLink + L"\"")) {
        EXPECT_TRUE(WaitUntil([&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; }))
            << "the link was not removed";
    }
}

// Works from the bottom up, because RemoveDirectoryW takes only empty folders. A path that does
// not exist is passed over without an error.
void RemoveFolderTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE listing = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (listing != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring full = path + L"\\" + name;
            // DeleteFileW refuses read-only files, so the attributes are cleared first. The checks
            // below use those from the listing, which this does not change.
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            // Has to come before the folder check: a junction has both attributes, and descending
            // into it would delete the files of its target.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
                FolderLink::Remove(full);
            } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolderTree(full);
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(listing, &found));
        // The open listing would keep the folder from going away, so it is closed before the
        // removal.
        FindClose(listing);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

void StartMenuFixture::Replace(Folder& folder, int csidl, bool create) {
    wchar_t path[MAX_PATH];
    // The last argument creates a missing folder, so there is one to move aside. A failed
    // assertion leaves only this function, with `moved` still false, and Restore then touches
    // nothing.
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE)) << "no Start Menu folder " << csidl;
    folder.path = path;
    if (!folder.path.empty() && folder.path.back() == L'\\') {
        // With a trailing backslash the suffix would name an entry inside the folder instead of
        // one beside it.
        folder.path.pop_back();
    }
    folder.saved = folder.path + kSavedSuffix;
    // Left from a run that did not finish: the saved folder is the original.
    if (GetFileAttributesW(folder.saved.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // What stands at the original path is then that run's replacement and can go.
        RemoveFolderTree(folder.path);
    } else {
        ASSERT_TRUE(MoveFileW(folder.path.c_str(), folder.saved.c_str()))
            << "cannot move the Start Menu aside, error " << GetLastError();
    }
    // Set as soon as the original is under its saved name, and before the replacement is made, so
    // that it is put back even if that fails.
    folder.moved = true;
    if (create) {
        ASSERT_TRUE(CreateDirectoryW(folder.path.c_str(), nullptr)) << "error " << GetLastError();
    }
}

void StartMenuFixture::Restore(Folder& folder) {
    if (!folder.moved) {
        return;
    }
    // MoveFileW does not replace an existing folder, so the test's one must be gone first.
    RemoveFolderTree(folder.path);
    EXPECT_TRUE(MoveFileW(folder.saved.c_str(), folder.path.c_str()))
        << "cannot put the Start Menu back, error " << GetLastError();
}

StartMenuFixture::StartMenuFixture(bool withUserStartMenu) {
    Replace(m_common, CSIDL_COMMON_STARTMENU, true);
    // Without a user Start Menu the original is still moved aside, so the folder is missing during
    // the test.
    Replace(m_user, CSIDL_STARTMENU, withUserStartMenu);
}

StartMenuFixture::~StartMenuFixture() {
    Restore(m_user);
    Restore(m_common);
}

std::wstring StartMenuFixture::MakeFolder(const std::wstring& root, const std::wstring& relative) const {
    const std::wstring full = root + L"\\" + relative;
    // Makes one level at a time below `root`, which must exist: for a\b first a, then a\b, where
    // `at` is npos and substr takes the whole path. Levels already there fail harmlessly, and the
    // check after the loop decides.
    for (size_t at = root.size() + 1; at != std::wstring::npos;) {
        at = full.find(L'\\', at + 1);
        CreateDirectoryW(full.substr(0, at).c_str(), nullptr);
    }
    EXPECT_NE(GetFileAttributesW(full.c_str()), INVALID_FILE_ATTRIBUTES) << "cannot create a Start Menu folder";
    return full;
}

std::wstring StartMenuFixture::MakeFile(const std::wstring& root, const std::wstring& relative,
                                        DWORD attributes) const {
    const std::wstring full = root + L"\\" + relative;
    // CREATE_NEW fails for a name that exists, so making the same file twice fails the test.
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot create a Start Menu file, error " << GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (attributes != FILE_ATTRIBUTE_NORMAL) {
        EXPECT_TRUE(SetFileAttributesW(full.c_str(), attributes));
        // Reads the attributes back, since a file system may accept the call and still not store
        // them.
        EXPECT_EQ(GetFileAttributesW(full.c_str()) & attributes, attributes) << "the prefix keeps no attributes";
    }
    return full;
}

void StartMenuFixture::MakeFiles(const std::wstring& root, const std::wstring& prefix, int count) const {
    for (int i = 0; i < count; ++i) {
        wchar_t name[32];
        // Four digits with leading zeros: a count of 3 gives 0000 to 0002, and up to 10000 files
        // the order by name is the order by number.
        swprintf(name, 32, L"%04d", i);
        const std::wstring full = root + L"\\" + prefix + name;
        HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create a Start Menu file, error " << GetLastError();
        CloseHandle(file);
    }
}

void StartMenuFixture::MakeEmptyFolders(const std::wstring& root, int count) const {
    if (count <= 0) {
        return;
    }
    // Folders are named from 0, so a count of 3 makes 0, 1 and 2, and 2 is the one waited for.
    const std::wstring last = root + L"\\" + std::to_wstring(count - 1);
    const std::wstring unixRoot = UnixPath(root);
    if (!unixRoot.empty() &&
        StartUnixProgram(L"/bin/sh -c \"cd '" + unixRoot + L"' && seq 0 " + std::to_wstring(count - 1) +
                         L" | xargs mkdir\"")) {
        // xargs makes them in order: the last one is there when all are.
        const bool made = WaitUntil([&] { return GetFileAttributesW(last.c_str()) != INVALID_FILE_ATTRIBUTES; });
        // Once the Unix program runs, a timeout fails the test and does not fall through to the
        // loop, which would collide with folders already made.
        ASSERT_TRUE(made) << "the Unix side made no folders";
        return;
    }
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(CreateDirectoryW((root + L"\\" + std::to_wstring(i)).c_str(), nullptr)) << GetLastError();
    }
}

void StartMenuFixture::RemoveLargeFolder(const std::wstring& root) const {
    const std::wstring unixRoot = UnixPath(root);
    if (!unixRoot.empty() && StartUnixProgram(L"/bin/rm -rf \"" + unixRoot + L"\"") &&
        WaitUntil([&] { return GetFileAttributesW(root.c_str()) == INVALID_FILE_ATTRIBUTES; })) {
        return;
    }
    // Reached outside Wine, and also when the Unix removal did not start or did not finish in
    // time; it then deletes whatever is left.
    RemoveFolderTree(root);
}

}  // namespace testsupport
