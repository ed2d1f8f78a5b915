#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// Another program's window in the front: the front_window double copied as `fileName` into `folder` (unless
// a copy is there already: a second instance of the same file) and started with `arguments`, for as long
// as the object lives. Window() is its window once it came to the front (null when it did not within
// 15 s, which fails the test).
class FrontProgram {
public:
    FrontProgram(const std::wstring& folder, const std::wstring& fileName, const std::wstring& arguments = L"");
    ~FrontProgram();
    FrontProgram(const FrontProgram&) = delete;
    FrontProgram& operator=(const FrontProgram&) = delete;

    HWND Window() const { return m_window; }
    const std::wstring& Path() const { return m_path; }
    DWORD ProcessId() const { return m_processId; }

private:
    std::wstring m_path;
    HANDLE m_process = nullptr;
    HWND m_window = nullptr;
    DWORD m_processId = 0;
};

}  // namespace testsupport
