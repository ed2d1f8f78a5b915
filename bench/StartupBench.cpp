// Start-to-exit time of "KeyPulse.exe 65" against a do-nothing program built the same way, all started
// from here under the same Wine. A second floor, a do-nothing program that loads user32, shows how much
// of the difference is the system's price for any program that sends a key stroke. Runs alternate so
// that drift in the machine hits all alike.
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
    struct Subject {
        const char* label;
        std::wstring program;
        const wchar_t* arguments;
        std::vector<double> times;
    } subjects[] = {
        {"do-nothing program", folder + L"IdleProgram.exe", L"", {}},
        {"do-nothing program loading user32", folder + L"IdleUser32Program.exe", L"", {}},
        {"KeyPulse.exe 65", folder + L"..\\bin\\KeyPulse.exe", L"65", {}},
    };
    // One unmeasured start of each warms the file cache and Wine's loader.
    for (const Subject& subject : subjects) {
        if (TimeOneRun(subject.program, subject.arguments) < 0) {
            std::fprintf(stderr, "startup_bench: cannot start %s\n", subject.label);
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (Subject& subject : subjects) {
            subject.times.push_back(TimeOneRun(subject.program, subject.arguments));
        }
    }
    std::printf("rounds: %d\n", rounds);
    for (const Subject& subject : subjects) {
        std::printf("%-36s start to exit: median %6.1f ms\n", subject.label, Median(subject.times));
    }
    const double keyPulse = Median(subjects[2].times);
    std::printf("ratio KeyPulse / do-nothing program: %.2f (goal: at most 1.10)\n", keyPulse / Median(subjects[0].times));
    std::printf("ratio KeyPulse / do-nothing program loading user32: %.2f\n", keyPulse / Median(subjects[1].times));
    return 0;
}
