#pragma once

// The process's resident memory, for benchmarks that print the peak an
// operation reaches above what the process held when it began.
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

// A field of /proc/self/status in kB (VmRSS, VmHWM).
inline double StatusKB(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    double value = 0;
    while (status >> key) {
        if (key == std::string(name) + ":") {
            status >> value;
            return value;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// The process's peak resident memory starts again from what it holds now.
inline void ResetPeakMemory()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The benchmark's repetitions, each from what restore makes (not timed):
// answers the most the peak memory of a run rose above its start, in kB.
inline double TimedRunsPeakGrowthKB(benchmark::State& state, const std::function<void()>& restore,
                                    const std::function<void()>& run)
{
    double growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        restore();
        ResetPeakMemory();
        const double start = StatusKB("VmRSS");
        state.ResumeTiming();
        run();
        state.PauseTiming();
        growth = std::max(growth, StatusKB("VmHWM") - start);
        state.ResumeTiming();
    }
    return growth;
}
