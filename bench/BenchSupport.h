// Timing helpers shared by the benchmarks: performance-counter milliseconds, medians, a program's
// start-to-exit time.
#pragma once

#include <windows.h>

#include "CcHandles.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

inline double CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart);
}

inline LONGLONG CounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

inline double Milliseconds(LONGLONG from, LONGLONG to) {
    return static_cast<double>(to - from) * 1000.0 / CounterFrequency();
}

inline double Milliseconds(const LARGE_INTEGER& begin, const LARGE_INTEGER& end) {
    return Milliseconds(begin.QuadPart, end.QuadPart);
}

// The middle value (the mean of the two middle ones for an even count); 0 for none.
inline double Median(std::vector<double> values) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// The value below which `share` (0 to 1) of the values lie, interpolated between neighbours; 0 for none.
inline double Quantile(std::vector<double> values, double share) {
    if (values.empty()) {
        return 0.0;
    }
    std::sort(values.begin(), values.end());
    const double position = share * static_cast<double>(values.size() - 1);
    const size_t below = static_cast<size_t>(position);
    const size_t above = below + 1 < values.size() ? below + 1 : below;
    const double weight = position - static_cast<double>(below);
    return values[below] + (values[above] - values[below]) * weight;
}

// A ratio of a subject's time to its floor's, measured in rounds: each round times both back to back,
// so that whatever the machine does at that moment hits both, and the figure is the median of the
// rounds' own ratios. A ratio of two medians taken apart swings with whichever of Wine's two start-up
// modes (about 15 or 45 ms) each side happened to hit more often; paired rounds do not.
class PairedRatio {
public:
    // A round whose subject or floor failed (not positive) is left out.
    void Add(double subject, double floor) {
        if (subject > 0.0 && floor > 0.0) {
            m_ratios.push_back(subject / floor);
            m_subjects.push_back(subject);
            m_floors.push_back(floor);
        }
    }
    size_t Rounds() const { return m_ratios.size(); }
    double Median() const { return bench::Median(m_ratios); }
    double LowerQuartile() const { return Quantile(m_ratios, 0.25); }
    double UpperQuartile() const { return Quantile(m_ratios, 0.75); }
    // The medians of the two sides' own times, for the lines that show them.
    double SubjectMedian() const { return bench::Median(m_subjects); }
    double FloorMedian() const { return bench::Median(m_floors); }
    // The interquartile range lies within 5 % of the median on either side, over at least 8 rounds (the
    // quartiles of fewer say little).
    bool Settled() const {
        const double median = Median();
        return Rounds() >= 8 && LowerQuartile() >= median * 0.95 && UpperQuartile() <= median * 1.05;
    }
    // "1.023 (IQR 0.991-1.047, 40 rounds, settled)"; "settled" or "not settled at the cap".
    std::string Describe() const {
        char text[160];
        std::snprintf(text, sizeof text, "%.3f (IQR %.3f-%.3f, %zu rounds, %s)", Median(), LowerQuartile(),
                      UpperQuartile(), Rounds(), Settled() ? "settled" : "not settled at the round cap");
        return text;
    }

private:
    std::vector<double> m_ratios;
    std::vector<double> m_subjects;
    std::vector<double> m_floors;
};

// Runs `round(index)` at least `minRounds` times, then on until every ratio is Settled or `maxRounds`
// have run; the number of rounds run. A round alternates its order by the index's parity, so that
// neither side always goes first.
inline int RunPairedRounds(int minRounds, int maxRounds, std::initializer_list<const PairedRatio*> ratios,
                           const std::function<void(int)>& round) {
    int index = 0;
    for (; index < maxRounds; ++index) {
        if (index >= minRounds &&
            std::all_of(ratios.begin(), ratios.end(), [](const PairedRatio* ratio) { return ratio->Settled(); })) {
            break;
        }
        round(index);
    }
    return index;
}

// The folder of this program, with its trailing backslash.
inline std::wstring OwnFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring full(path, length);
    return full.substr(0, full.find_last_of(L'\\') + 1);
}

// Milliseconds from CreateProcess to the end of the process; negative when it could not start. The exit
// code goes to *exitCode when asked for.
inline double TimeOneRun(const std::wstring& program, const std::wstring& arguments, DWORD* exitCode = nullptr) {
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) {
        commandLine += L" " + arguments;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    CcProcessInformation process;
    const LONGLONG begin = CounterNow();
    if (!CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        process.Receive())) {
        return -1.0;
    }
    WaitForSingleObject(process.Process(), INFINITE);
    const LONGLONG end = CounterNow();
    if (exitCode) {
        GetExitCodeProcess(process.Process(), exitCode);
    }
    return Milliseconds(begin, end);
}

// A program timed from its start to its end, round after round.
struct StartSubject {
    const char* label;
    std::wstring program;
    const wchar_t* arguments;
    std::vector<double> times;
};

// Rounds of three starts back to back: a do-nothing floor, a floor that loads user32, and the program
// measured, forwards in even rounds and backwards in odd ones. `beforeEach()` runs before every start,
// outside the timing. The measured program's ratios over each floor go to `overIdle` and `overUser32`;
// then the rounds and every subject's median are printed. Returns the number of rounds.
template <typename BeforeEach>
int RunStartRounds(StartSubject (&subjects)[3], int minRounds, int maxRounds, PairedRatio& overIdle,
                   PairedRatio& overUser32, BeforeEach beforeEach) {
    const int rounds = RunPairedRounds(minRounds, maxRounds, {&overIdle, &overUser32}, [&](int round) {
        double times[3];
        for (int i = 0; i < 3; ++i) {
            const int which = round % 2 ? 2 - i : i;
            beforeEach();
            times[which] = TimeOneRun(subjects[which].program, subjects[which].arguments, nullptr);
            subjects[which].times.push_back(times[which]);
        }
        overIdle.Add(times[2], times[0]);
        overUser32.Add(times[2], times[1]);
    });
    std::printf("rounds: %d (at least %d, at most %d)\n", rounds, minRounds, maxRounds);
    for (const StartSubject& subject : subjects) {
        std::printf("%-36s start to exit: median %6.1f ms\n", subject.label, Median(subject.times));
    }
    return rounds;
}

}  // namespace bench
