// Shows or sets the state of the simulated panel driver.
//   SentrelPanelTool show
//   SentrelPanelTool set LEVEL,LEVEL,... MAINS [BATTERY [POLICY]]
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "PanelSim.h"

namespace {

// Opens the simulated panel device, sends it one control request and turns the outcome into the
// exit code: 0 for success, 1 when the device cannot be opened or the request fails, 2 for bad
// arguments. A read fills a SIM_PANEL_STATE that is then printed; a set builds one from the
// arguments and sends it whole. A call without arguments gets the usage text before the device is
// opened, other bad arguments only after it.
HANDLE OpenPanel() {
    return CreateFileW(SIM_PANEL_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// A set passes the state as the input buffer only; any other code passes it as the output buffer
// only, so `state` is filled just on a read.
bool Exchange(HANDLE panel, DWORD code, SIM_PANEL_STATE& state) {
    DWORD returned = 0;
    const bool set = code == IOCTL_SIM_PANEL_SET_STATE;
    return DeviceIoControl(panel, code, set ? &state : nullptr, set ? sizeof state : 0, set ? nullptr : &state,
                           set ? 0 : sizeof state, &returned, nullptr) != FALSE;
}

void Show(const SIM_PANEL_STATE& state) {
    std::printf("levels:");
    for (unsigned long i = 0; i < state.levelCount; ++i) {
        std::printf(" %u", state.levels[i]);
    }
    std::printf("\nmains level %u, battery level %u, policy %u\n", state.acLevel, state.dcLevel, state.policy);
}

int Usage() {
    std::fprintf(stderr, "usage: SentrelPanelTool show | set LEVEL,LEVEL,... MAINS [BATTERY [POLICY]]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        return Usage();
    }
    HANDLE panel = OpenPanel();
    if (panel == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "SentrelPanelTool: the simulated panel driver is not running (error %lu)\n",
                     GetLastError());
        return 1;
    }
    SIM_PANEL_STATE state = {};
    int result = 0;
    if (wcscmp(argv[1], L"show") == 0 && argc == 2) {
        result = 1;
        if (Exchange(panel, IOCTL_SIM_PANEL_GET_STATE, state)) {
            Show(state);
            result = 0;
        }
    } else if (wcscmp(argv[1], L"set") == 0 && argc >= 4 && argc <= 6) {
        // wcstoul leaves `end` at the first character it did not use: for "20,60,100" a comma
        // twice, then the terminator. Any other character there skips to the end of the text and
        // so ends the list.
        for (wchar_t* at = argv[2]; *at && state.levelCount < SIM_PANEL_MAX_LEVELS;) {
            wchar_t* end = nullptr;
            state.levels[state.levelCount++] = static_cast<unsigned char>(wcstoul(at, &end, 10));
            at = *end == L',' ? end + 1 : end + wcslen(end);
        }
        state.acLevel = static_cast<unsigned char>(wcstoul(argv[3], nullptr, 10));
        // With `set 20,60 1` the battery level becomes 1 as well, and the policy 3.
        state.dcLevel = argc > 4 ? static_cast<unsigned char>(wcstoul(argv[4], nullptr, 10)) : state.acLevel;
        state.policy = argc > 5 ? static_cast<unsigned char>(wcstoul(argv[5], nullptr, 10)) : 3;
        result = Exchange(panel, IOCTL_SIM_PANEL_SET_STATE, state) ? 0 : 1;
    } else {
        result = Usage();
    }
    CloseHandle(panel);
    return result;
}
