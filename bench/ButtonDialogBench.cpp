// Opening the button assignment dialog over a Start Menu of 2100 files (a catalogue of 2022 entries:
// two shell icon requests each, and a tree of every file), against the bare cost of those icon requests
// in a minimal program (IconRequests.exe, which times only its requests).
//
// A user opens the dialog once in a freshly started settings program, so every figure comes from a
// fresh process: this program started again as "--open" (creation of the dialog to its first paint,
// after the catalogue scan that the main dialog would have made) or "--tree" (the Start Menu tree's
// fill alone, the part of the opening besides the list). Rounds alternate the three. Prints figures;
// asserts nothing.
//
//   button_dialog_bench [rounds [files]]     files: how many in the common Start Menu (2000)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ButtonDialog.h"
#include "SettingsProgram.h"
#include "StartMenu.h"
#include "StartMenuFixture.h"
#include "TestSupport.h"
#include "TextMgr.h"
#include "resource.h"
#include "BenchSupport.h"

namespace {

// --open: creation to first paint of the assignment dialog of button 1, in this fresh process.
int OpenOnce() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    ScanStartMenuPrograms();
    if (g_programCatalogue.count == 0) {
        return 1;
    }
    // The shipped texts, a settings key of the bench's own, button 1 starting a program of the list.
    wchar_t settingsPath[kTextChars] = L"";
    FindLanguageFileFor(GetSystemDefaultLangID(), testsupport::SuiteBinPath(L"").c_str(), settingsPath);
    CTextMgr texts(settingsPath);
    testsupport::TestRegistryKey key;
    settings::CSettingsProgram program(GetModuleHandleW(nullptr), texts, settingsPath, key.SubKey().c_str());
    ButtonConfig& record = program.Records[0];
    record.EnableButton = 1;
    record.EnableAction = 0;
    lstrcpynW(record.Program, g_programCatalogue.entries[g_programCatalogue.count / 2].Path, kTextChars);
    record.ViewStyle = 0;
    program.CurrentButton = 1;

    settings::CButtonDialog dialog(program);
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    HWND window = dialog.Create(GetModuleHandleW(nullptr), IDD_BTNXXDLG, nullptr);
    if (!window) {
        return 1;
    }
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    QueryPerformanceCounter(&end);
    std::printf("%.1f\n", bench::Milliseconds(begin, end));
    SendMessageW(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
}

// --tree: the Start Menu tree's fill alone, on a bare tree view, in this fresh process.
int FillTreeOnce() {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_TREEVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    HWND host = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 400, 600, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExW(0, WC_TREEVIEWW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 600, host,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_PROGRAM_TREE)), nullptr, nullptr);
    LARGE_INTEGER begin, end;
    QueryPerformanceCounter(&begin);
    CStartMenu menu;
    menu.Attach(host, IDC_PROGRAM_TREE);
    QueryPerformanceCounter(&end);
    std::printf("%.1f\n", bench::Milliseconds(begin, end));
    menu.CancelAndClear();
    DestroyWindow(host);
    return 0;
}

// The figure that a program run prints; -1 when it failed.
double Run(const std::wstring& program, const std::wstring& arguments) {
    const testsupport::ProgramRun run = testsupport::RunProgramWithOutput(program, arguments, 600000);
    return run.finished && run.exitCode == 0 ? atof(run.output.c_str()) : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--open") == 0) {
        return OpenOnce();
    }
    if (argc > 1 && std::strcmp(argv[1], "--tree") == 0) {
        return FillTreeOnce();
    }
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const int commonFiles = argc > 2 ? std::max(1, atoi(argv[2])) : 2000;
    const std::wstring self = testsupport::ModuleDirectory() + L"button_dialog_bench.exe";
    const std::wstring requests = testsupport::ModuleDirectory() + L"IconRequests.exe";

    // The settings program's Start Menu benchmark fixture: 2000 files in the common Start Menu, 100 in
    // the user's; the catalogue stops at 2022.
    testsupport::StartMenuFixture menus;
    const std::wstring common = menus.MakeFolder(menus.Common(), L"Programs\\Many");
    menus.MakeFiles(common, L"Tool", commonFiles);
    const std::wstring user = menus.MakeFolder(menus.User(), L"Programs");
    menus.MakeFiles(user, L"Mine", 100);
    ScanStartMenuPrograms();
    const unsigned entries = g_programCatalogue.count;
    ClearProgramCatalogue();

    // One unmeasured run of each warms the file cache and Wine's loader.
    if (Run(requests, L"") < 0 || Run(self, L"--open") < 0 || Run(self, L"--tree") < 0) {
        std::fprintf(stderr, "button_dialog_bench: cannot run IconRequests.exe or open the dialog\n");
        return 1;
    }
    std::vector<double> requestTimes, dialogTimes, treeTimes;
    for (int round = 0; round < rounds; ++round) {
        requestTimes.push_back(Run(requests, L""));
        dialogTimes.push_back(Run(self, L"--open"));
        treeTimes.push_back(Run(self, L"--tree"));
    }
    const double floor = bench::Median(requestTimes);
    const double dialog = bench::Median(dialogTimes);
    const double tree = bench::Median(treeTimes);
    std::printf("rounds: %d, catalogue entries: %u (two icon requests each), each figure in a fresh process\n",
                rounds, entries);
    std::printf("%-50s median %9.1f ms (%.2f ms a request)\n", "icon requests alone (IconRequests.exe)", floor,
                floor / (2.0 * entries));
    std::printf("%-50s median %9.1f ms\n", "assignment dialog, creation to first paint", dialog);
    std::printf("%-50s median %9.1f ms\n", "the Start Menu tree's fill alone", tree);
    std::printf("ratio dialog / icon requests: %.2f (goal: at most 1.2); without the tree's fill: %.2f\n",
                dialog / floor, (dialog - tree) / floor);
    return 0;
}
