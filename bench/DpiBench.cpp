// The settings program's start to the first paint of its main dialog at 200 % (192 DPI) against the same
// at 100 % (96 DPI), in one run: rounds alternate between the two scales so that drift in the machine
// hits both alike. A Wine process reads the scale ("LogPixels") as it starts, so the prefix is set before
// each start and put back at 96 at the end. Prints figures and their ratio; asserts nothing.
//
//   dpi_bench [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "CcHandles.h"
#include "TestSupport.h"

namespace {

// Painted: the dialog is visible and neither it nor its device picture (control 999) has anything left
// to paint.
bool Painted(HWND dialog) {
    HWND picture = GetDlgItem(dialog, 999);
    return IsWindowVisible(dialog) && !GetUpdateRect(dialog, nullptr, FALSE) && picture &&
           !GetUpdateRect(picture, nullptr, FALSE);
}

// Milliseconds from CreateProcess until the main dialog has been painted; then closes it. -1 on failure.
double TimeToFirstPaint(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    CcProcessInformation process;
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        process.Receive())) {
        return -1.0;
    }
    HWND dialog = nullptr;
    bool painted = false;
    while (!painted) {
        if (WaitForSingleObject(process.Process(), 1) == WAIT_OBJECT_0) {
            break;
        }
        if (!dialog) {
            dialog = testsupport::FindVisibleDialog(process.ProcessId());
        }
        painted = dialog && Painted(dialog);
    }
    QueryPerformanceCounter(&end);
    if (dialog) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    WaitForSingleObject(process.Process(), 30000);
    return painted ? bench::Milliseconds(begin, end) : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(4, atoi(argv[1])) : 10;
    const std::wstring program = testsupport::ModuleDirectory() + L"..\\bin\\SentrelBtnCtrlGuiDlg.exe";
    std::vector<double> at96;
    std::vector<double> at192;
    // One start of each first: a fresh prefix's first window costs seconds that belong to neither.
    for (DWORD dpi : {96u, 192u}) {
        testsupport::SetPrefixDpi(dpi);
        TimeToFirstPaint(program);
    }
    // Each round starts the program at both scales back to back, the order turning with the round.
    bench::PairedRatio ratio;
    bool scaleSet = true;
    const int maxRounds = 5 * rounds;
    const int ran = bench::RunPairedRounds(rounds, maxRounds, {&ratio}, [&](int round) {
        double times[2] = {-1.0, -1.0};
        for (int i = 0; i < 2 && scaleSet; ++i) {
            const int which = round % 2 ? 1 - i : i;
            const DWORD dpi = which ? 192u : 96u;
            if (!testsupport::SetPrefixDpi(dpi)) {
                scaleSet = false;
                break;
            }
            times[which] = TimeToFirstPaint(program);
            if (times[which] < 0) {
                printf("round %d at %lu DPI: the main dialog was not painted\n", round, static_cast<unsigned long>(dpi));
                continue;
            }
            (which ? at192 : at96).push_back(times[which]);
        }
        ratio.Add(times[1], times[0]);
    });
    testsupport::SetPrefixDpi(96);
    if (!scaleSet) {
        printf("the prefix's scale cannot be set\n");
        return 1;
    }
    const double median96 = bench::Median(at96);
    const double median192 = bench::Median(at192);
    printf("start to the main dialog's first paint, %d rounds (at least %d, at most %d):\n", ran, rounds, maxRounds);
    printf("  at  96 DPI (100 %%): %8.1f ms (%zu runs)\n", median96, at96.size());
    printf("  at 192 DPI (200 %%): %8.1f ms (%zu runs)\n", median192, at192.size());
    if (ratio.Rounds() > 0) {
        printf("  ratio 192 / 96: %s (goal: at most 1.1)\n", ratio.Describe().c_str());
    }
    return 0;
}
