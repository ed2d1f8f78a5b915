/*
 * Starts a copied program, finds its window and ends the program again with the object. The
 * constructor polls the foreground window until it belongs to the new process; the destructor
 * posts a close to that window and waits for the process to end. A failed start or a missing
 * window is reported to the running test, and the handles left null tell the destructor which
 * steps to skip.
 */
#include "FrontProgram.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace testsupport {

namespace {

constexpr DWORD kWait = 15000;

}  // namespace

FrontProgram::FrontProgram(const std::wstring& folder, const std::wstring& fileName, const std::wstring& arguments)
    : m_path(folder + L"\\" + fileName) {
    if (!FileExists(m_path)) {
        CopyFileOrFail(TestDoublePath(L"front_window.exe"), m_path);
    }
    std::wstring commandLine = L"\"" + m_path + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateTestProcess(m_path.c_str(), commandLine, FALSE, 0, startup, process)) {
        ADD_FAILURE() << "cannot start " << testing::PrintToString(m_path);
        return;
    }
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_processId = process.dwProcessId;
    // Its window is in the front once the program has shown it.
    const ULONGLONG deadline = GetTickCount64() + kWait;
    while (!m_window && GetTickCount64() < deadline) {
        HWND front = GetForegroundWindow();
        DWORD owner = 0;
        // Compared by process id and not by file, because another instance of the same file may be
        // in front.
        if (front && GetWindowThreadProcessId(front, &owner) && owner == process.dwProcessId) {
            m_window = front;
        } else {
            PumpUntilSignalled(m_process, 20);
        }
    }
    EXPECT_NE(m_window, nullptr) << testing::PrintToString(fileName) << "'s window did not come to the front";
}

FrontProgram::~FrontProgram() {
    if (m_window) {
        PostMessageW(m_window, WM_CLOSE, 0, 0);
    }
    if (m_process) {
        // A program that does not close, or whose window was never found, holds the destructor up
        // for 15 s before it is ended by force.
        if (WaitForSingleObject(m_process, kWait) != WAIT_OBJECT_0) {
            TerminateProcess(m_process, 1);
        }
        CloseHandle(m_process);
    }
}

}  // namespace testsupport
