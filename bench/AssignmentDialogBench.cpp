// The assignment dialog over a Start Menu of 2100 files (a catalogue of 2022 entries), each figure in a
// fresh process as a user opens the dialog: the settings program starts, its catalogue is scanned and
// loaded in the background from its start, the user reads the main dialog for 3 s and clicks.
//
//   --open   the click to the dialog's first paint with every visible item's text, then to every
//            visible icon in place and to every icon in place, and the longest time the dialog took to
//            answer a message sent every 20 ms from the click until the last icon (at least 5 s);
//   --bare   the click to the first paint of a bare dialog of the same template with no views filled;
//   --close  the catalogue's scan stopped within each phase of its loading: the stop's duration;
//
// against IconRequests.exe, which times only the shell icon requests the catalogue makes (for the
// visible entries, and for all). Then the click over 10 shortcuts, against which the click over 2000
// is held. Rounds alternate the runs. Prints figures; asserts nothing.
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

#include "AssignmentDialog.h"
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
    // The user reads the main dialog for 3 s (its thread answering what comes), then clicks; false for
    // an empty Start Menu.
    bool ReadyForClick() {
        CStartMenuCatalogue& catalogue = program->GetCatalogue();
        catalogue.ScanStartMenuEntries();
        PumpFor(3000);
        if (catalogue.GetCount() == 0) {
            return false;
        }
        record.EnableButton = 1;
        record.EnableAction = 0;
        lstrcpynW(record.Program, catalogue.GetEntry(catalogue.GetCount() / 2).Path, kTextChars);
        record.ViewStyle = 0;
        return true;
    }
    static void PumpFor(DWORD milliseconds) {
        const ULONGLONG end = GetTickCount64() + milliseconds;
        for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }
    // The thread's apartment, as the settings program's entry makes it.
    CcComInit com;
    wchar_t settingsPath[kTextChars];
    std::unique_ptr<CTextMgr> texts;
    testsupport::TestRegistryKey key;
    std::unique_ptr<settings::CSettingsProgram> program;
    // Button 1's working record, which the dialog edits.
    ButtonConfig record = {};
};

INT_PTR CALLBACK BareProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

void InitControls() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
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

// The list's items that the user sees: inside its client area, below a report's header.
std::vector<unsigned> VisibleItems(HWND list, unsigned count) {
    RECT client = {};
    GetClientRect(list, &client);
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    if (header && IsWindowVisible(header)) {
        RECT bar = {};
        GetWindowRect(header, &bar);
        client.top += bar.bottom - bar.top;
    }
    std::vector<unsigned> visible;
    for (unsigned i = 0; i < count; ++i) {
        RECT item = {};
        item.left = LVIR_BOUNDS;
        if (SendMessageW(list, LVM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item)) && item.bottom > client.top &&
            item.top < client.bottom && item.right > client.left && item.left < client.right) {
            visible.push_back(i);
        }
    }
    return visible;
}

// --bare: the click to a bare dialog's first paint.
int BareOnce() {
    InitControls();
    Program program;
    if (!program.ReadyForClick()) {
        std::fprintf(stderr, "no catalogue entries\n");
        return 1;
    }
    const LONGLONG begin = bench::CounterNow();
    HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_ASSIGNMENT), nullptr, BareProc, 0);
    if (!window) {
        std::fprintf(stderr, "no dialog: error %lu\n", GetLastError());
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    std::printf("%.1f\n", bench::Milliseconds(begin, bench::CounterNow()));
    DestroyWindow(window);
    return 0;
}

// --open: the click to the texts, the visible icons and all icons; the longest stall; the visible count.
int OpenOnce() {
    InitControls();
    Program program;
    if (!program.ReadyForClick()) {
        std::fprintf(stderr, "no catalogue entries\n");
        return 1;
    }
    settings::CAssignmentDialog dialog(*program.program, 1, program.record);
    const LONGLONG begin = bench::CounterNow();
    HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_ASSIGNMENT, nullptr);
    if (!window) {
        std::fprintf(stderr, "no dialog: error %lu\n", GetLastError());
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    const LONGLONG painted = bench::CounterNow();
    Prober prober;
    prober.window = window;
    CcScopedHandle probeThread(CreateThread(nullptr, 0, Prober::Run, &prober, 0, nullptr));
    HANDLE probe = probeThread.Get();

    // When each entry's icon was in place; which entries were visible is worked out at the end, as
    // asking the list for item rectangles meanwhile would hold up the very thread measured.
    const unsigned count = program.program->GetCatalogue().GetCount();
    std::vector<LONGLONG> shownAt(count, 0);
    unsigned shown = 0;
    const ULONGLONG probeUntil = GetTickCount64() + 5000;
    while (shown < count || GetTickCount64() < probeUntil) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        const LONGLONG now = bench::CounterNow();
        for (unsigned i = 0; i < count && shown < count; ++i) {
            if (!shownAt[i] && dialog.IsEntryIconShown(i)) {
                shownAt[i] = now;
                ++shown;
            }
        }
    }
    prober.stop = true;
    while (MsgWaitForMultipleObjects(1, &probe, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    }

    // The items the user sees (the view scrolled to the button's program) each had their text at the
    // first paint (the list asks for it as it draws): an empty one voids the figures.
    HWND list = GetDlgItem(window, IDC_ENTRY_LIST);
    const std::vector<unsigned> visible = VisibleItems(list, count);
    LONGLONG visibleIcons = painted;
    LONGLONG allIcons = painted;
    for (unsigned i = 0; i < count; ++i) {
        allIcons = std::max(allIcons, shownAt[i]);
    }
    for (unsigned i : visible) {
        wchar_t text[MAX_PATH] = L"";
        LVITEMW item = {};
        item.pszText = text;
        item.cchTextMax = MAX_PATH;
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
        if (!text[0]) {
            std::fprintf(stderr, "item %u has no text\n", i);
            return 1;
        }
        visibleIcons = std::max(visibleIcons, shownAt[i]);
    }
    std::printf("%.1f %.1f %.1f %.1f %zu\n", bench::Milliseconds(begin, painted),
                bench::Milliseconds(begin, visibleIcons), bench::Milliseconds(begin, allIcons), prober.longest,
                visible.size());
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
}

// --close: for each phase, a scan begun afresh, stopped once the phase has begun and done some work.
int CloseOnce() {
    const CataloguePhase phases[] = {CataloguePhase::Listing, CataloguePhase::Names, CataloguePhase::Icons,
                                     CataloguePhase::Tree};
    for (CataloguePhase phase : phases) {
        CStartMenuCatalogue catalogue;
        catalogue.BeginStartMenuScan();
        WaitForSingleObject(catalogue.GetPhaseBegun(phase), INFINITE);
        Sleep(phase == CataloguePhase::Listing ? 0 : 30);
        const LONGLONG begin = bench::CounterNow();
        catalogue.StopScan();
        std::printf("%.2f ", bench::Milliseconds(begin, bench::CounterNow()));
    }
    std::printf("\n");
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
        return OpenOnce();
    }
    if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) {
        return BareOnce();
    }
    if (argc > 1 && std::strcmp(argv[1], "--close") == 0) {
        return CloseOnce();
    }
    const int rounds = argc > 1 ? std::max(4, atoi(argv[1])) : 8;
    const int commonFiles = argc > 2 ? std::max(1, atoi(argv[2])) : 2000;
    const int maxRounds = argc > 3 ? std::max(rounds, atoi(argv[3])) : 2 * rounds;
    const std::wstring self = testsupport::ModuleDirectory() + L"button_dialog_bench.exe";
    const std::wstring requests = testsupport::ModuleDirectory() + L"IconRequests.exe";
    const auto take = [](const std::vector<double>& figures, size_t at) {
        return figures.size() > at ? figures[at] : -1.0;
    };

    unsigned entries = 0;
    std::vector<double> requestTimes, visibleRequestTimes, openTimes, bareTimes, visibleTimes, iconTimes, stalls;
    std::vector<double> closeTimes[kCataloguePhases];
    bench::PairedRatio openOverBare;
    bench::PairedRatio visibleOverFloor;
    bench::PairedRatio iconsOverFloor;
    int ran = 0;
    size_t visibleCount = 0;
    {
        // The settings program's Start Menu benchmark fixture: 2000 files in the common Start Menu, 100
        // in the user's; the catalogue stops at 2022.
        testsupport::StartMenuFixture menus;
        const std::wstring common = menus.MakeFolder(menus.Common(), L"Programs\\Many");
        menus.MakeFiles(common, L"Tool", commonFiles);
        const std::wstring user = menus.MakeFolder(menus.User(), L"Programs");
        menus.MakeFiles(user, L"Mine", 100);
        {
            CStartMenuCatalogue catalogue;
            catalogue.ScanStartMenuEntries();
            entries = catalogue.GetCount();
        }
        // One unmeasured run of each warms the file cache and Wine's loader; the open run tells how many
        // items the dialog shows.
        const std::vector<double> warm = Run(self, L"--open");
        const size_t requested = Run(requests, L"").size();
        const size_t bare = Run(self, L"--bare").size();
        if (requested != 1 || warm.size() != 5 || bare != 1) {
            std::fprintf(stderr, "button_dialog_bench: cannot run IconRequests.exe (%zu figures) or open the dialog "
                                 "(%zu and %zu figures)\n", requested, warm.size(), bare);
            return 1;
        }
        visibleCount = static_cast<size_t>(warm[4]);
        const std::wstring visibleArgument = std::to_wstring(visibleCount);
        // Each ratio pairs the figures of one round; the order of the runs turns with the round.
        ran = bench::RunPairedRounds(rounds, maxRounds, {&openOverBare, &visibleOverFloor}, [&](int round) {
            double request = 0.0, visibleRequest = 0.0, bare = 0.0;
            std::vector<double> open;
            if (round % 2 == 0) {
                request = take(Run(requests, L""), 0);
                visibleRequest = take(Run(requests, visibleArgument), 0);
                open = Run(self, L"--open");
                bare = take(Run(self, L"--bare"), 0);
            } else {
                bare = take(Run(self, L"--bare"), 0);
                open = Run(self, L"--open");
                visibleRequest = take(Run(requests, visibleArgument), 0);
                request = take(Run(requests, L""), 0);
            }
            requestTimes.push_back(request);
            visibleRequestTimes.push_back(visibleRequest);
            bareTimes.push_back(bare);
            openTimes.push_back(take(open, 0));
            visibleTimes.push_back(take(open, 1));
            iconTimes.push_back(take(open, 2));
            stalls.push_back(take(open, 3));
            openOverBare.Add(take(open, 0), bare);
            // The least a dialog can do: show itself, then make the requests for what it shows.
            visibleOverFloor.Add(take(open, 1), bare + visibleRequest);
            iconsOverFloor.Add(take(open, 2), bare + request);
        });
        for (int round = 0; round < rounds; ++round) {
            const std::vector<double> close = Run(self, L"--close");
            for (int phase = 0; phase < kCataloguePhases; ++phase) {
                closeTimes[phase].push_back(take(close, static_cast<size_t>(phase)));
            }
        }
    }
    // The same click over 10 shortcuts.
    std::vector<double> smallOpenTimes;
    {
        testsupport::StartMenuFixture menus;
        const std::wstring common = menus.MakeFolder(menus.Common(), L"Programs\\Few");
        menus.MakeFiles(common, L"Tool", 10);
        Run(self, L"--open");
        for (int round = 0; round < rounds; ++round) {
            smallOpenTimes.push_back(take(Run(self, L"--open"), 0));
        }
    }

    const double stall = *std::max_element(stalls.begin(), stalls.end());
    std::printf("rounds: %d (at least %d, at most %d), catalogue entries: %u, %zu of them visible, each figure in "
                "a fresh process, the click 3 s after the start\n",
                ran, rounds, maxRounds, entries, visibleCount);
    std::printf("%-62s median %9.1f ms\n", "icon requests alone, all entries (IconRequests.exe)",
                bench::Median(requestTimes));
    std::printf("%-62s median %9.1f ms\n", "icon requests alone, the visible entries", bench::Median(visibleRequestTimes));
    std::printf("%-62s median %9.1f ms\n", "bare dialog of the same template, click to first paint",
                bench::Median(bareTimes));
    std::printf("%-62s median %9.1f ms\n", "assignment dialog, click to first paint with its texts",
                bench::Median(openTimes));
    std::printf("%-62s median %9.1f ms\n", "the same over 10 shortcuts", bench::Median(smallOpenTimes));
    std::printf("%-62s median %9.1f ms\n", "assignment dialog, click to every visible icon in place",
                bench::Median(visibleTimes));
    std::printf("%-62s median %9.1f ms\n", "assignment dialog, click to every icon in place", bench::Median(iconTimes));
    std::printf("%-62s max    %9.1f ms\n", "longest the dialog did not answer (5 s and until all icons)", stall);
    const char* phaseNames[] = {"listing", "names", "icons", "tree"};
    for (int phase = 0; phase < kCataloguePhases; ++phase) {
        std::printf("stop within the %-7s phase: median %.2f ms, max %.2f ms\n", phaseNames[phase],
                    bench::Median(closeTimes[phase]),
                    *std::max_element(closeTimes[phase].begin(), closeTimes[phase].end()));
    }
    std::printf("ratio dialog / bare dialog: %s (goal: at most 1.2)\n", openOverBare.Describe().c_str());
    std::printf("ratio 2000 shortcuts / 10 shortcuts (medians): %.3f (goal: at most 1.5)\n",
                bench::Median(openTimes) / bench::Median(smallOpenTimes));
    std::printf("ratio visible icons / (bare dialog + their requests): %s (goal: at most 1.1)\n",
                visibleOverFloor.Describe().c_str());
    std::printf("ratio all icons / (bare dialog + all requests): %s (reported)\n", iconsOverFloor.Describe().c_str());
    std::printf("longest unanswered stretch: %.1f ms (goal: at most 100 ms)\n", stall);
    return 0;
}
