// Start-to-exit time of "KeyPulse.exe 65" against a do-nothing program built the same way, all started
// from here under the same Wine. A second floor, a do-nothing program that loads user32, shows how much
// of the difference is the system's price for any program that sends a key stroke. Runs alternate so
// that drift in the machine hits all alike.
//
//   startup_bench [rounds [most rounds]]
// Each ratio is the median of the rounds' own ratios (see bench::PairedRatio); rounds go on past the
// first number until every ratio has settled or the second number is reached.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"

int main(int argc, char** argv) {
    const int minRounds = argc > 1 ? std::max(4, atoi(argv[1])) : 40;
    const int maxRounds = argc > 2 ? std::max(minRounds, atoi(argv[2])) : 5 * minRounds;
    const std::wstring folder = bench::OwnFolder();
    bench::StartSubject subjects[] = {
        {"do-nothing program", folder + L"IdleProgram.exe", L"", {}},
        {"do-nothing program loading user32", folder + L"IdleUser32Program.exe", L"", {}},
        {"KeyPulse.exe 65", folder + L"..\\bin\\KeyPulse.exe", L"65", {}},
    };
    // One unmeasured start of each warms the file cache and Wine's loader.
    for (const bench::StartSubject& subject : subjects) {
        if (bench::TimeOneRun(subject.program, subject.arguments) < 0) {
            std::fprintf(stderr, "startup_bench: cannot start %s\n", subject.label);
            return 1;
        }
    }
    bench::PairedRatio overIdle;
    bench::PairedRatio overUser32;
    bench::RunStartRounds(subjects, minRounds, maxRounds, overIdle, overUser32, [] {});
    std::printf("ratio KeyPulse / do-nothing program: %s (goal: at most 1.10)\n", overIdle.Describe().c_str());
    std::printf("ratio KeyPulse / do-nothing program loading user32: %s\n", overUser32.Describe().c_str());
    return 0;
}
