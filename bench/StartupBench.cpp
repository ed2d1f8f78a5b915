// Start-to-exit time of "KeyPulse.exe 65" against a do-nothing program built the same way, both
// started from here under the same Wine. Runs alternate so that drift in the machine hits both alike.
//
//   startup_bench [rounds]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

// Milliseconds from CreateProcess to the end of the process; negative when it could not start.
double TimeOneRun(const std::wstring& program, const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, begin, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&begin);
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return -1.0;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    QueryPerformanceCounter(&end);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<double>(end.QuadPart - begin.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const std::wstring folder = OwnFolder();
    const std::wstring idle = folder + L"IdleProgram.exe";
    const std::wstring keyPulse = folder + L"..\\bin\\KeyPulse.exe";

    // One unmeasured start of each warms the file cache and Wine's loader.
    if (TimeOneRun(idle, L"") < 0 || TimeOneRun(keyPulse, L"65") < 0) {
        std::fprintf(stderr, "startup_bench: cannot start the programs\n");
        return 1;
    }
    std::vector<double> idleTimes, keyPulseTimes;
    for (int round = 0; round < rounds; ++round) {
        idleTimes.push_back(TimeOneRun(idle, L""));
        keyPulseTimes.push_back(TimeOneRun(keyPulse, L"65"));
    }
    const double idleMedian = Median(idleTimes);
    const double keyPulseMedian = Median(keyPulseTimes);
    std::printf("rounds: %d\n", rounds);
    std::printf("do-nothing program, start to exit: median %.1f ms\n", idleMedian);
    std::printf("KeyPulse.exe 65, start to exit:    median %.1f ms\n", keyPulseMedian);
    std::printf("ratio KeyPulse / do-nothing: %.2f (goal: at most 1.10)\n", keyPulseMedian / idleMedian);
    return 0;
}
