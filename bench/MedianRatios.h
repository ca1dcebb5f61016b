#pragma once

// Benchmarks that compare two or more sides in one run: each side is
// repeated, the repetitions interleaved in random order so that a change of
// load on the (shared) host touches all sides alike, and the medians of
// their processor times are kept to print the ratios.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

// Keeps the median processor time and the median wall-clock (or manual)
// time of every benchmark, and whether one failed.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realRuns[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
                milliseconds[run.run_name.function_name] = run.GetAdjustedCPUTime();
                realMilliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
            if (run.error_occurred)
                failed = true;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // A benchmark's median processor or wall-clock time; 0 when it has none.
    double Median(const std::string& name) const { return found(milliseconds, name); }
    double RealMedian(const std::string& name) const { return found(realMilliseconds, name); }

    std::map<std::string, double> milliseconds;
    std::map<std::string, double> realMilliseconds;
    // Every repetition's wall-clock (or manual) time, in the order run: the
    // k-th of two benchmarks ran in the same interleaved round.
    std::map<std::string, std::vector<double>> realRuns;
    bool failed = false;

private:
    static double found(const std::map<std::string, double>& medians, const std::string& name)
    {
        const auto at = medians.find(name);
        return at == medians.end() ? 0.0 : at->second;
    }
};

// The median and range of the rounds' ratios of two benchmarks (the k-th
// repetitions of both ran in the same interleaved round).
struct TRoundRatios
{
    double median = 0;
    double low = 0;
    double high = 0;
};

inline std::optional<TRoundRatios> RoundRatios(const MedianReporter& reporter, const std::string& over,
                                               const std::string& under)
{
    const auto a = reporter.realRuns.find(over);
    const auto b = reporter.realRuns.find(under);
    if (a == reporter.realRuns.end() || b == reporter.realRuns.end() || a->second.empty() ||
        a->second.size() != b->second.size())
        return std::nullopt;
    std::vector<double> ratios;
    for (size_t k = 0; k < a->second.size(); ++k)
        ratios.push_back(a->second[k] / b->second[k]);
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
    return TRoundRatios{median, ratios.front(), ratios.back()};
}

// benchmark::Initialize with the given number of interleaved repetitions,
// unless the command line says else.
inline void InitializeInterleaved(int argc, char** argv, int repetitions)
{
    static std::string repetitionsFlag;
    static std::string interleaveFlag = "--benchmark_enable_random_interleaving=true";
    repetitionsFlag = "--benchmark_repetitions=" + std::to_string(repetitions);
    auto given = [&](const char* flag) {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]).rfind(flag, 0) == 0)
                return true;
        return false;
    };
    std::vector<char*> args(argv, argv + argc);
    if (!given("--benchmark_repetitions"))
        args.push_back(repetitionsFlag.data());
    if (!given("--benchmark_enable_random_interleaving"))
        args.push_back(interleaveFlag.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
}
