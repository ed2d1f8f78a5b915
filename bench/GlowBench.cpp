// Start-to-exit time of "GlowAdjust.exe BRIGHTNESS_UP" against the simulated panel, next to a do-nothing
// program built the same way, all started from here under the same Wine. The panel is put back to the
// same level before every run (outside the timing), so each run takes the whole road: language file,
// panel device, three requests. The agent's auto-repeat starts the tool every "TimeUntilThirdMessage"
// milliseconds; a start that overlaps a running one is dropped. Runs alternate so that drift in the
// machine hits all alike.
//
//   glow_bench [rounds [most rounds]]
// Each ratio is the median of the rounds' own ratios (see bench::PairedRatio).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "PanelSim.h"
#include "BenchSupport.h"

namespace {

// Eleven levels, the panel at 50: BRIGHTNESS_UP has a step to take.
bool ResetPanel(HANDLE panel) {
    SIM_PANEL_STATE state = {};
    state.levelCount = 11;
    for (unsigned long i = 0; i < state.levelCount; ++i) {
        state.levels[i] = static_cast<unsigned char>(i * 10);
    }
    state.policy = 3;
    state.acLevel = state.dcLevel = 50;
    DWORD returned = 0;
    return DeviceIoControl(panel, IOCTL_SIM_PANEL_SET_STATE, &state, sizeof state, nullptr, 0, &returned, nullptr) !=
           FALSE;
}

bool PanelStepped(HANDLE panel) {
    SIM_PANEL_STATE state = {};
    DWORD returned = 0;
    return DeviceIoControl(panel, IOCTL_SIM_PANEL_GET_STATE, nullptr, 0, &state, sizeof state, &returned, nullptr) &&
           state.acLevel == 60;
}

}  // namespace

int main(int argc, char** argv) {
    const int minRounds = argc > 1 ? std::max(4, atoi(argv[1])) : 40;
    const int maxRounds = argc > 2 ? std::max(minRounds, atoi(argv[2])) : 5 * minRounds;
    HANDLE panel = CreateFileW(SIM_PANEL_DEVICE_PATH, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (panel == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "glow_bench: the simulated panel driver is not running\n");
        return 1;
    }
    const std::wstring folder = bench::OwnFolder();
    bench::StartSubject subjects[] = {
        {"do-nothing program", folder + L"IdleProgram.exe", L"", {}},
        {"do-nothing program loading user32", folder + L"IdleUser32Program.exe", L"", {}},
        {"GlowAdjust.exe BRIGHTNESS_UP", folder + L"..\\bin\\GlowAdjust.exe", L"BRIGHTNESS_UP", {}},
    };
    // One unmeasured start of each warms the file cache and Wine's loader.
    for (const bench::StartSubject& subject : subjects) {
        if (!ResetPanel(panel) || bench::TimeOneRun(subject.program, subject.arguments) < 0) {
            std::fprintf(stderr, "glow_bench: cannot start %s\n", subject.label);
            return 1;
        }
        // Only the tool itself steps the panel.
        if (&subject == &subjects[2] && !PanelStepped(panel)) {
            std::fprintf(stderr, "glow_bench: %s did not step the panel\n", subject.label);
            return 1;
        }
    }
    bench::PairedRatio overIdle;
    bench::PairedRatio overUser32;
    bench::RunStartRounds(subjects, minRounds, maxRounds, overIdle, overUser32, [&] { ResetPanel(panel); });
    CloseHandle(panel);
    std::printf("ratio GlowAdjust BRIGHTNESS_UP / do-nothing program: %s (goal: at most 1.15)\n",
                overIdle.Describe().c_str());
    std::printf("ratio GlowAdjust BRIGHTNESS_UP / do-nothing program loading user32: %s\n",
                overUser32.Describe().c_str());
    return 0;
}
