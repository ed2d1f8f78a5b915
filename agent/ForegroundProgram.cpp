#include "ForegroundProgram.h"

#include <cwchar>
#include <string>

#include "ProcessImage.h"
#include "ProgramSettings.h"

namespace agent {

ForegroundProgram FindForegroundProgram() {
    ForegroundProgram program;
    HWND window = GetForegroundWindow();
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId) || !processId) {
        return program;
    }
    // An image path may be longer than MAX_PATH; its file name still has to be a key name.
    const std::wstring path = ProcessImagePath(processId);
    const std::wstring fileName = path.empty() ? std::wstring() : FileNameOfPath(path.c_str());
    if (IsProgramKeyName(fileName.c_str())) {
        wcscpy(program.fileName, fileName.c_str());
    }
    return program;
}

}  // namespace agent
