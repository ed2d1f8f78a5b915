#pragma once

#include <windows.h>

#include <string>

namespace testsupport {

// Another program's window in the front: the front_window double copied as `fileName` into `folder` and
// started, for as long as the object lives. Window() is its window once it came to the front (null when
// it did not within 15 s, which fails the test).
class FrontProgram {
public:
    FrontProgram(const std::wstring& folder, const std::wstring& fileName);
    ~FrontProgram();
    FrontProgram(const FrontProgram&) = delete;
    FrontProgram& operator=(const FrontProgram&) = delete;

    HWND Window() const { return m_window; }
    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
    HANDLE m_process = nullptr;
    HWND m_window = nullptr;
};

}  // namespace testsupport
