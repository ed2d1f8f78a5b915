#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

// Replaces the prefix's common and user Start Menus by empty folders for as long as it exists, and puts
// the original ones back when it goes. Tests and benchmarks then build the Start Menu they need. Both
// folders are global to the prefix: users take the "startmenu" resource lock.
//
// A run that died with the originals still moved aside is repaired by the next fixture.
class StartMenuFixture {
public:
    // `withUserStartMenu` false leaves the user's Start Menu missing altogether.
    explicit StartMenuFixture(bool withUserStartMenu = true);
    ~StartMenuFixture();
    StartMenuFixture(const StartMenuFixture&) = delete;
    StartMenuFixture& operator=(const StartMenuFixture&) = delete;

    // Full paths without a trailing backslash.
    const std::wstring& Common() const { return m_common.path; }
    const std::wstring& User() const { return m_user.path; }

    // Creates folder `relative` (and its parents) below `root`; its full path.
    std::wstring MakeFolder(const std::wstring& root, const std::wstring& relative) const;
    // Creates an empty file below `root` and then gives it `attributes` (FILE_ATTRIBUTE_HIDDEN and so on);
    // its full path.
    std::wstring MakeFile(const std::wstring& root, const std::wstring& relative,
                          DWORD attributes = FILE_ATTRIBUTE_NORMAL) const;
    // `count` files named prefix0000 ... below `root` (a folder that exists).
    void MakeFiles(const std::wstring& root, const std::wstring& prefix, int count) const;
    // `count` empty folders named 0, 1, ... below `root` (a folder that exists). Under Wine one Unix
    // program makes them: tens of thousands of CreateDirectoryW calls take over a minute.
    void MakeEmptyFolders(const std::wstring& root, int count) const;
    // Removes `root` with everything below it, under Wine by one Unix program (see MakeEmptyFolders).
    void RemoveLargeFolder(const std::wstring& root) const;

private:
    struct Folder {
        std::wstring path;
        std::wstring saved;  // where the original waits
        bool moved = false;
    };
    static void Replace(Folder& folder, int csidl, bool create);
    static void Restore(Folder& folder);

    Folder m_common;
    Folder m_user;
};

// A folder `link` that leads to the folder `target` for as long as it exists: a junction where the
// system makes one, else (Wine) a symbolic link made from the Unix side, which Wine lists as a folder
// with FILE_ATTRIBUTE_REPARSE_POINT. The link goes with the object; the target stays.
class FolderLink {
public:
    FolderLink(const std::wstring& link, const std::wstring& target);
    ~FolderLink();
    FolderLink(const FolderLink&) = delete;
    FolderLink& operator=(const FolderLink&) = delete;

    // True once the link is listed as a reparse point.
    bool Made() const;
    // Removes a link of either kind (not what it leads to), and waits until it is gone.
    static void Remove(const std::wstring& link);

private:
    std::wstring m_link;
};

// Deletes a folder with everything in it (read-only, hidden and system entries too). A junction or link
// inside is removed, never entered.
void RemoveFolderTree(const std::wstring& path);

}  // namespace testsupport
