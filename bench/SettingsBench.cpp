// Start of the settings program to its main dialog on the screen, with a Start Menu of more than 2022
// entries, against a do-nothing program that only lists the same folders (StartMenuLister.exe, start to
// exit) and against the same dialog template shown with no work at its start (BareDialog.exe, start to
// dialog shown: what Wine spends on a process's first window). Runs alternate so that drift in the
// machine hits all alike. Prints figures; asserts nothing.
//
//   settings_bench [rounds [other settings program]]
//
// With another settings program (another build's SentrelBtnCtrlGuiDlg.exe, by its Windows path, or
// SETTINGS_BENCH_OTHER) each round starts that one too, in the turning order, and the run prints both
// programs' own work and the median of the rounds' ratios of the two start times.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CcHandles.h"
#include "StartMenuFixture.h"
#include "TestSupport.h"
#include "BenchSupport.h"

namespace {

bool Start(const std::wstring& program, CcProcessInformation& process) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    return CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                          process.Receive()) != FALSE;
}

// Milliseconds from CreateProcess until the settings program's dialog is visible; then closes it.
double TimeToDialog(const std::wstring& program) {
    CcProcessInformation process;
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    if (!Start(program, process)) {
        return -1.0;
    }
    HWND dialog = nullptr;
    while (!dialog) {
        if (WaitForSingleObject(process.Process(), 1) == WAIT_OBJECT_0) {
            break;
        }
        dialog = testsupport::FindVisibleDialog(process.ProcessId());
    }
    QueryPerformanceCounter(&end);
    if (dialog) {
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    WaitForSingleObject(process.Process(), 30000);
    return dialog ? bench::Milliseconds(begin, end) : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(4, atoi(argv[1])) : 10;
    const std::wstring folder = testsupport::ModuleDirectory();
    const std::wstring settings = folder + L"..\\bin\\SentrelBtnCtrlGuiDlg.exe";
    const std::wstring lister = folder + L"StartMenuLister.exe";
    const std::wstring bare = folder + L"BareDialog.exe";
    std::wstring other;
    if (argc > 2) {
        other = std::wstring(argv[2], argv[2] + std::strlen(argv[2]));
    } else if (const char* named = std::getenv("SETTINGS_BENCH_OTHER")) {
        other = std::wstring(named, named + std::strlen(named));
    }

    // The prefix's Start Menus, replaced for the run: 2000 entries in the common one, 100 in the user's.
    testsupport::StartMenuFixture menus;
    const std::wstring common = menus.MakeFolder(menus.Common(), L"Programs\\Many");
    menus.MakeFiles(common, L"Tool", 2000);
    const std::wstring user = menus.MakeFolder(menus.User(), L"Programs");
    menus.MakeFiles(user, L"Mine", 100);

    DWORD listed = 0;
    // One unmeasured start of each warms the file cache and Wine's loader.
    if (bench::TimeOneRun(lister, L"", &listed) < 0 || TimeToDialog(settings) < 0 || TimeToDialog(bare) < 0 ||
        (!other.empty() && TimeToDialog(other) < 0)) {
        std::fprintf(stderr, "settings_bench: cannot start the programs\n");
        return 1;
    }
    // In each round they start back to back, the order turning with the round.
    std::vector<double> dialogTimes, listTimes, bareTimes, otherTimes, ownWork, otherOwnWork;
    bench::PairedRatio overList;
    bench::PairedRatio overOther;
    const int maxRounds = 5 * rounds;
    const int ran = bench::RunPairedRounds(rounds, maxRounds, {&overList, other.empty() ? &overList : &overOther},
                                           [&](int round) {
        double list = 0.0, dialog = 0.0, bareDialog = 0.0, otherDialog = 0.0;
        const bool withOther = !other.empty();
        switch (round % 4) {
        case 0:
            list = bench::TimeOneRun(lister, L"", &listed);
            dialog = TimeToDialog(settings);
            otherDialog = withOther ? TimeToDialog(other) : 0.0;
            bareDialog = TimeToDialog(bare);
            break;
        case 1:
            bareDialog = TimeToDialog(bare);
            otherDialog = withOther ? TimeToDialog(other) : 0.0;
            dialog = TimeToDialog(settings);
            list = bench::TimeOneRun(lister, L"", &listed);
            break;
        case 2:
            list = bench::TimeOneRun(lister, L"", &listed);
            otherDialog = withOther ? TimeToDialog(other) : 0.0;
            dialog = TimeToDialog(settings);
            bareDialog = TimeToDialog(bare);
            break;
        default:
            bareDialog = TimeToDialog(bare);
            dialog = TimeToDialog(settings);
            otherDialog = withOther ? TimeToDialog(other) : 0.0;
            list = bench::TimeOneRun(lister, L"", &listed);
            break;
        }
        listTimes.push_back(list);
        dialogTimes.push_back(dialog);
        bareTimes.push_back(bareDialog);
        ownWork.push_back(dialog - bareDialog);
        overList.Add(dialog, list);
        if (withOther) {
            otherTimes.push_back(otherDialog);
            otherOwnWork.push_back(otherDialog - bareDialog);
            overOther.Add(dialog, otherDialog);
        }
    });
    const double dialog = bench::Median(dialogTimes);
    const double list = bench::Median(listTimes);
    const double bareDialog = bench::Median(bareTimes);
    std::printf("rounds: %d (at least %d, at most %d), Start Menu entries listed: %lu\n", ran, rounds, maxRounds,
                static_cast<unsigned long>(listed));
    std::printf("%-44s median %7.1f ms\n", "listing program, start to exit", list);
    std::printf("%-44s median %7.1f ms\n", "settings program, start to dialog shown", dialog);
    std::printf("%-44s median %7.1f ms\n", "bare dialog (no work), start to dialog shown", bareDialog);
    std::printf("ratio settings / listing: %s; the dialog adds %.1f ms (goal: less than 150 ms)\n",
                overList.Describe().c_str(), dialog - list);
    std::printf("of which Wine's first window (bare dialog - listing): %.1f ms; the program's own work "
                "(settings - bare dialog): %.1f ms (median of the rounds' own: %.1f ms, IQR %.1f-%.1f)\n",
                bareDialog - list, dialog - bareDialog, bench::Median(ownWork), bench::Quantile(ownWork, 0.25),
                bench::Quantile(ownWork, 0.75));
    if (!other.empty()) {
        std::printf("%-44s median %7.1f ms\n", "other settings program, start to dialog shown", bench::Median(otherTimes));
        std::printf("its own work (other - bare dialog): median of the rounds' own %.1f ms (IQR %.1f-%.1f)\n",
                    bench::Median(otherOwnWork), bench::Quantile(otherOwnWork, 0.25), bench::Quantile(otherOwnWork, 0.75));
        std::printf("ratio settings / other: %s\n", overOther.Describe().c_str());
    }
    return 0;
}
