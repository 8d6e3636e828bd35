#pragma once

// Every benchmark program prints its ratios against its goals on lines that
// begin "ratio:"; scripts/bench gathers them onto one screen.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace BenchRatios {

// The real time per iteration of each benchmark's last run: google benchmark
// runs a function more than once while it settles the iteration count, and
// reports the last run.
inline std::map<std::string, double> &secondsPerIteration()
{
    static std::map<std::string, double> times;
    return times;
}

// Made before a benchmark's loop, it records the loop's time per iteration
// under the name when it goes.
class Timing
{
public:
    Timing(benchmark::State &state, std::string name)
        : m_state(state), m_name(std::move(name)), m_start(std::chrono::steady_clock::now())
    {
    }
    ~Timing()
    {
        if (m_state.iterations() == 0)
            return;
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - m_start;
        secondsPerIteration()[m_name] = elapsed.count() / double(m_state.iterations());
    }
    Timing(const Timing &) = delete;
    Timing &operator=(const Timing &) = delete;

private:
    benchmark::State &m_state;
    std::string m_name;
    std::chrono::steady_clock::time_point m_start;
};

// "ratio: <what> <measured> / <goal> = <ratio>", times in ms; nothing when
// the benchmark did not run.
inline void print(const std::string &what, const std::string &measured, const std::string &goal,
                  double goalSeconds)
{
    const auto found = secondsPerIteration().find(measured);
    if (found == secondsPerIteration().end())
        return;
    std::printf("ratio: %s %.2f ms / %s %.2f ms = %.3f\n", what.c_str(), found->second * 1000.0, goal.c_str(),
                goalSeconds * 1000.0, found->second / goalSeconds);
}

// The same, against another benchmark's time.
inline void printAgainst(const std::string &what, const std::string &measured, const std::string &reference)
{
    const auto found = secondsPerIteration().find(reference);
    if (found != secondsPerIteration().end())
        print(what, measured, reference, found->second);
}

// google benchmark's own main, with the ratios printed after the runs.
template<typename PrintRatios>
int runAndPrint(int argc, char **argv, PrintRatios printRatios)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRatios();
    std::fflush(stdout);
    return 0;
}

} // namespace BenchRatios
