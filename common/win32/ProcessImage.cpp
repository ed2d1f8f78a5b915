#include "ProcessImage.h"

#include <vector>

#include "CcHandles.h"

std::wstring ProcessImagePath(DWORD processId) {
    if (!processId) {
        return std::wstring();
    }
    CcScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        return std::wstring();
    }
    // The longest path the system gives, with its terminator.
    std::vector<wchar_t> path(32768);
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length) || length == 0) {
        return std::wstring();
    }
    return std::wstring(path.data(), length);
}
