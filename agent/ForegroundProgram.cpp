#include "ForegroundProgram.h"

#include <cwchar>
#include <string>
#include <vector>

#include "CcHandles.h"
#include "ProgramSettings.h"

namespace agent {

ForegroundProgram FindForegroundProgram() {
    ForegroundProgram program;
    HWND window = GetForegroundWindow();
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId) || !processId) {
        return program;
    }
    CcScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process) {
        return program;
    }
    // An image path may be longer than MAX_PATH; its file name still has to be a key name.
    std::vector<wchar_t> path(32768);
    DWORD length = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, path.data(), &length) || length == 0) {
        return program;
    }
    const std::wstring fileName = FileNameOfPath(path.data());
    if (IsProgramKeyName(fileName.c_str())) {
        wcscpy(program.fileName, fileName.c_str());
    }
    return program;
}

}  // namespace agent
