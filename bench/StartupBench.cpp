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

#include "BenchSupport.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const std::wstring folder = bench::OwnFolder();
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
        if (bench::TimeOneRun(subject.program, subject.arguments) < 0) {
            std::fprintf(stderr, "startup_bench: cannot start %s\n", subject.label);
            return 1;
        }
    }
    for (int round = 0; round < rounds; ++round) {
        for (Subject& subject : subjects) {
            subject.times.push_back(bench::TimeOneRun(subject.program, subject.arguments));
        }
    }
    std::printf("rounds: %d\n", rounds);
    for (const Subject& subject : subjects) {
        std::printf("%-36s start to exit: median %6.1f ms\n", subject.label, bench::Median(subject.times));
    }
    const double keyPulse = bench::Median(subjects[2].times);
    std::printf("ratio KeyPulse / do-nothing program: %.2f (goal: at most 1.10)\n", keyPulse / bench::Median(subjects[0].times));
    std::printf("ratio KeyPulse / do-nothing program loading user32: %.2f\n", keyPulse / bench::Median(subjects[1].times));
    return 0;
}
