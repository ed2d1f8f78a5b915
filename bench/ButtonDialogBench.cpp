// The assignment dialog over a Start Menu of 2100 files (a catalogue of 2022 entries), each figure in a
// fresh process as a user opens the dialog after starting the settings program, whose catalogue is
// scanned and loaded in the background from its start:
//
//   --open   creation of the dialog to its first paint, once the catalogue has its names (the click);
//   --bare   the same for a bare dialog of the same template with no views filled (the floor);
//   --icons  from the program's start to every icon in place in a dialog opened as soon as it can be,
//            and the longest time the dialog took to answer a message sent every 20 ms meanwhile;
//
// against IconRequests.exe, which times only the two shell icon requests per entry that the dialog
// once made itself. Rounds alternate the runs. Prints figures; asserts nothing.
//
//   button_dialog_bench [rounds [files]]     files: how many in the common Start Menu (2000)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ButtonDialog.h"
#include "CcHandles.h"
#include "SettingsProgram.h"
#include "StartMenu.h"
#include "StartMenuFixture.h"
#include "TestSupport.h"
#include "TextMgr.h"
#include "resource.h"
#include "BenchSupport.h"

namespace {

// The program as it runs: the shipped texts, a settings key of the bench's own, button 1 starting a
// program of the list, and the catalogue's scan begun at once.
struct Program {
    Program() {
        wchar_t path[kTextChars] = L"";
        FindLanguageFileFor(GetSystemDefaultLangID(), testsupport::SuiteBinPath(L"").c_str(), path);
        lstrcpynW(settingsPath, path, kTextChars);
        texts = std::make_unique<CTextMgr>(settingsPath);
        program = std::make_unique<settings::CSettingsProgram>(GetModuleHandleW(nullptr), *texts, settingsPath,
                                                               key.SubKey().c_str());
        program->GetCatalogue().BeginStartMenuScan();
    }
    // Waits for the names, as a user's click comes after them; false for an empty Start Menu.
    bool ReadyForClick() {
        CProgramCatalogue& catalogue = program->GetCatalogue();
        catalogue.WaitForNames();
        if (catalogue.GetCount() == 0) {
            return false;
        }
        ButtonConfig& record = program->Records[0];
        record.EnableButton = 1;
        record.EnableAction = 0;
        lstrcpynW(record.Program, catalogue.GetEntry(catalogue.GetCount() / 2).Path, kTextChars);
        record.ViewStyle = 0;
        return true;
    }
    wchar_t settingsPath[kTextChars];
    std::unique_ptr<CTextMgr> texts;
    testsupport::TestRegistryKey key;
    std::unique_ptr<settings::CSettingsProgram> program;
};

INT_PTR CALLBACK BareProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void InitControls() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
}

// --open and --bare: creation to first paint, after the catalogue's names are in.
int OpenOnce(bool bare) {
    InitControls();
    Program program;
    if (!program.ReadyForClick()) {
        return 1;
    }
    settings::CButtonDialog dialog(*program.program, 1, program.program->Records[0]);
    const LONGLONG begin = bench::CounterNow();
    HWND window = bare ? CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_BTNXXDLG), nullptr, BareProc, 0)
                       : dialog.Create(GetModuleHandleW(nullptr), IDD_BTNXXDLG, nullptr);
    if (!window) {
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    const LONGLONG end = bench::CounterNow();
    std::printf("%.1f\n", bench::Milliseconds(begin, end));
    if (bare) {
        DestroyWindow(window);
    } else {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    }
    return 0;
}

// Sends the dialog a message every 20 ms and keeps the longest time it took to answer.
struct Prober {
    HWND window = nullptr;
    std::atomic<bool> stop{false};
    double longest = 0.0;
    static DWORD WINAPI Run(void* self) {
        auto* prober = static_cast<Prober*>(self);
        while (!prober->stop) {
            const LONGLONG begin = bench::CounterNow();
            DWORD_PTR result = 0;
            SendMessageTimeoutW(prober->window, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &result);
            prober->longest = std::max(prober->longest, bench::Milliseconds(begin, bench::CounterNow()));
            Sleep(20);
        }
        return 0;
    }
};

// --icons: the program's start to all icons in place in the open dialog, and the longest stall.
int IconsOnce() {
    const LONGLONG start = bench::CounterNow();
    InitControls();
    Program program;
    if (!program.ReadyForClick()) {
        return 1;
    }
    settings::CButtonDialog dialog(*program.program, 1, program.program->Records[0]);
    HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_BTNXXDLG, nullptr);
    if (!window) {
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    Prober prober;
    prober.window = window;
    CcScopedHandle probeThread(CreateThread(nullptr, 0, Prober::Run, &prober, 0, nullptr));
    HANDLE probe = probeThread.Get();
    const unsigned count = program.program->GetCatalogue().GetCount();
    while (dialog.GetIconsShown() < count) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    const LONGLONG end = bench::CounterNow();
    prober.stop = true;
    while (MsgWaitForMultipleObjects(1, &probe, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }
    std::printf("%.1f %.1f\n", bench::Milliseconds(start, end), prober.longest);
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
}

// The figures that a program run prints; empty when it failed.
std::vector<double> Run(const std::wstring& program, const std::wstring& arguments) {
    const testsupport::ProgramRun run = testsupport::RunProgramWithOutput(program, arguments, 600000);
    std::vector<double> figures;
    if (run.finished && run.exitCode == 0) {
        const char* at = run.output.c_str();
        char* next = nullptr;
        for (double value = std::strtod(at, &next); next != at; value = std::strtod(at, &next)) {
            figures.push_back(value);
            at = next;
        }
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--open") == 0) {
        return OpenOnce(false);
    }
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        return OpenOnce(true);
    }
    if (argc > 1 && std::strcmp(argv[1], "--icons") == 0) {
        return IconsOnce();
    }
    const int rounds = argc > 1 ? std::max(4, atoi(argv[1])) : 8;
    const int commonFiles = argc > 2 ? std::max(1, atoi(argv[2])) : 2000;
    const int maxRounds = argc > 3 ? std::max(rounds, atoi(argv[3])) : 2 * rounds;
    const std::wstring self = testsupport::ModuleDirectory() + L"button_dialog_bench.exe";
    const std::wstring requests = testsupport::ModuleDirectory() + L"IconRequests.exe";

    // The settings program's Start Menu benchmark fixture: 2000 files in the common Start Menu, 100 in
    // the user's; the catalogue stops at 2022.
    testsupport::StartMenuFixture menus;
    const std::wstring common = menus.MakeFolder(menus.Common(), L"Programs\\Many");
    menus.MakeFiles(common, L"Tool", commonFiles);
    const std::wstring user = menus.MakeFolder(menus.User(), L"Programs");
    menus.MakeFiles(user, L"Mine", 100);
    unsigned entries = 0;
    {
        CProgramCatalogue catalogue;
        catalogue.ScanStartMenuPrograms();
        entries = catalogue.GetCount();
    }

    // One unmeasured run of each warms the file cache and Wine's loader.
    if (Run(requests, L"").empty() || Run(self, L"--open").empty() || Run(self, L"--bare").empty() ||
        Run(self, L"--icons").size() != 2) {
        std::fprintf(stderr, "button_dialog_bench: cannot run IconRequests.exe or open the dialog\n");
        return 1;
    }
    // Each ratio pairs the figures of one round; the order of the runs turns with the round.
    std::vector<double> requestTimes, openTimes, bareTimes, iconTimes, stalls;
    bench::PairedRatio openOverBare;
    bench::PairedRatio iconsOverRequests;
    const int ran = bench::RunPairedRounds(rounds, maxRounds, {&openOverBare, &iconsOverRequests}, [&](int round) {
        const auto take = [](std::vector<double> figures, size_t at) { return figures.size() > at ? figures[at] : -1.0; };
        double request = 0.0, open = 0.0, bare = 0.0;
        std::vector<double> icons;
        if (round % 2 == 0) {
            request = take(Run(requests, L""), 0);
            open = take(Run(self, L"--open"), 0);
            bare = take(Run(self, L"--bare"), 0);
            icons = Run(self, L"--icons");
        } else {
            icons = Run(self, L"--icons");
            bare = take(Run(self, L"--bare"), 0);
            open = take(Run(self, L"--open"), 0);
            request = take(Run(requests, L""), 0);
        }
        requestTimes.push_back(request);
        openTimes.push_back(open);
        bareTimes.push_back(bare);
        iconTimes.push_back(take(icons, 0));
        stalls.push_back(take(icons, 1));
        openOverBare.Add(open, bare);
        iconsOverRequests.Add(take(icons, 0), request);
    });
    const double floor = bench::Median(requestTimes);
    const double open = bench::Median(openTimes);
    const double bare = bench::Median(bareTimes);
    const double icons = bench::Median(iconTimes);
    const double stall = *std::max_element(stalls.begin(), stalls.end());
    std::printf("rounds: %d (at least %d, at most %d), catalogue entries: %u, each figure in a fresh process\n", ran,
                rounds, maxRounds, entries);
    std::printf("%-58s median %9.1f ms (%.2f ms a request)\n", "icon requests alone (IconRequests.exe)", floor,
                floor / (2.0 * entries));
    std::printf("%-58s median %9.1f ms\n", "assignment dialog, click to first paint", open);
    std::printf("%-58s median %9.1f ms\n", "bare dialog of the same template, creation to first paint", bare);
    std::printf("%-58s median %9.1f ms\n", "all icons in place, from the program's start", icons);
    std::printf("%-58s max    %9.1f ms\n", "longest the dialog did not answer while icons arrived", stall);
    std::printf("ratio dialog / bare dialog: %s (goal: at most 1.2)\n", openOverBare.Describe().c_str());
    std::printf("ratio all icons / icon requests: %s (goal: at most 1.1)\n", iconsOverRequests.Describe().c_str());
    std::printf("longest unanswered stretch: %.1f ms (goal: at most 100 ms)\n", stall);
    return 0;
}
