#include "RunningProcesses.h"

#include <algorithm>

#include "Dialog.h"
#include "ProcessImage.h"
#include "ProgramSettings.h"

namespace settings {

namespace {

bool SameName(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// A window the taskbar shows a button for.
bool ShowsOnTheDesktop(HWND window) {
    if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER) || GetWindowTextLengthW(window) == 0) {
        return false;
    }
    const LONG_PTR extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    return (extended & WS_EX_TOOLWINDOW) == 0 || (extended & WS_EX_APPWINDOW) != 0;
}

BOOL CALLBACK CollectWindow(HWND window, LPARAM list) {
    auto& programs = *reinterpret_cast<std::vector<RunningProcess>*>(list);
    DWORD processId = 0;
    if (!ShowsOnTheDesktop(window) || !GetWindowThreadProcessId(window, &processId) ||
        processId == GetCurrentProcessId()) {
        return TRUE;
    }
    std::wstring path = ProcessImagePath(processId);
    std::wstring fileName = path.empty() ? std::wstring() : FileNameOfPath(path.c_str());
    if (!IsProgramKeyName(fileName.c_str())) {
        return TRUE;
    }
    for (const RunningProcess& known : programs) {
        if (SameName(known.fileName, fileName)) {
            return TRUE;
        }
    }
    programs.push_back(RunningProcess{std::move(path), std::move(fileName), WindowText(window)});
    return TRUE;
}

}  // namespace

std::vector<RunningProcess> ListRunningProcesses() {
    std::vector<RunningProcess> programs;
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&programs));
    std::stable_sort(programs.begin(), programs.end(), [](const RunningProcess& a, const RunningProcess& b) {
        return CompareStringOrdinal(a.fileName.c_str(), static_cast<int>(a.fileName.size()), b.fileName.c_str(),
                                    static_cast<int>(b.fileName.size()), TRUE) == CSTR_LESS_THAN;
    });
    return programs;
}

}  // namespace settings
