#include "StartMenuFixture.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cwchar>

namespace testsupport {

namespace {
constexpr wchar_t kSavedSuffix[] = L".sentrel-saved";
}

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
            SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveFolderTree(full);
            } else {
                DeleteFileW(full.c_str());
            }
        } while (FindNextFileW(listing, &found));
        FindClose(listing);
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(path.c_str());
}

void StartMenuFixture::Replace(Folder& folder, int csidl, bool create) {
    wchar_t path[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, path, csidl, TRUE)) << "no Start Menu folder " << csidl;
    folder.path = path;
    if (!folder.path.empty() && folder.path.back() == L'\\') {
        folder.path.pop_back();
    }
    folder.saved = folder.path + kSavedSuffix;
    // Left from a run that did not finish: the saved folder is the original.
    if (GetFileAttributesW(folder.saved.c_str()) != INVALID_FILE_ATTRIBUTES) {
        RemoveFolderTree(folder.path);
    } else {
        ASSERT_TRUE(MoveFileW(folder.path.c_str(), folder.saved.c_str()))
            << "cannot move the Start Menu aside, error " << GetLastError();
    }
    folder.moved = true;
    if (create) {
        ASSERT_TRUE(CreateDirectoryW(folder.path.c_str(), nullptr)) << "error " << GetLastError();
    }
}

void StartMenuFixture::Restore(Folder& folder) {
    if (!folder.moved) {
        return;
    }
    RemoveFolderTree(folder.path);
    EXPECT_TRUE(MoveFileW(folder.saved.c_str(), folder.path.c_str()))
        << "cannot put the Start Menu back, error " << GetLastError();
}

StartMenuFixture::StartMenuFixture(bool withUserStartMenu) {
    Replace(m_common, CSIDL_COMMON_STARTMENU, true);
    Replace(m_user, CSIDL_STARTMENU, withUserStartMenu);
}

StartMenuFixture::~StartMenuFixture() {
    Restore(m_user);
    Restore(m_common);
}

std::wstring StartMenuFixture::MakeFolder(const std::wstring& root, const std::wstring& relative) const {
    const std::wstring full = root + L"\\" + relative;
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
    HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << "cannot create a Start Menu file, error " << GetLastError();
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
    }
    if (attributes != FILE_ATTRIBUTE_NORMAL) {
        EXPECT_TRUE(SetFileAttributesW(full.c_str(), attributes));
        EXPECT_EQ(GetFileAttributesW(full.c_str()) & attributes, attributes) << "the prefix keeps no attributes";
    }
    return full;
}

void StartMenuFixture::MakeFiles(const std::wstring& root, const std::wstring& prefix, int count) const {
    for (int i = 0; i < count; ++i) {
        wchar_t name[32];
        swprintf(name, 32, L"%04d", i);
        const std::wstring full = root + L"\\" + prefix + name;
        HANDLE file = CreateFileW(full.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << "cannot create a Start Menu file, error " << GetLastError();
        CloseHandle(file);
    }
}

}  // namespace testsupport
