// Timing helpers shared by the benchmarks: performance-counter milliseconds, medians, a program's
// start-to-exit time.
#pragma once

#include <windows.h>

#include "CcHandles.h"

#include <algorithm>
#include <string>
#include <vector>

namespace bench {

inline double CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}

inline LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

inline double Milliseconds(LONGLONG from, LONGLONG to) {
    return static_cast<double>(to - from) * 1000.0 / CounterFrequency();
}

inline double Milliseconds(const LARGE_INTEGER& begin, const LARGE_INTEGER& end) {
    return Milliseconds(begin.QuadPart, end.QuadPart);
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The folder of this program, with its trailing backslash.
inline std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

// Milliseconds from CreateProcess to the end of the process; negative when it could not start. The exit
// code goes to *exitCode when asked for.
inline double TimeOneRun(const std::wstring& program, const std::wstring& arguments, DWORD* exitCode = nullptr) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    CcProcessInformation process;
    const LONGLONG begin = CounterNow();
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        process.Receive())) {
        return -1.0;
    }
    WaitForSingleObject(process.Process(), INFINITE);
    const LONGLONG end = CounterNow();
    if (exitCode) {
        GetExitCodeProcess(process.Process(), exitCode);
    }
    return Milliseconds(begin, end);
}

}  // namespace bench
