// The bootstrap of the confidence-limits program against a plain loop that
// does the same work, and the sort of a large group against a stable sort
// of positions.  Targets: the engine within 2x of the plain code; the 20
// groups of the bootstrap case in under 1 s.
#include <algorithm>
#include <numeric>
#include <vector>

#include <benchmark/benchmark.h>

#include "confidence/Bootstrap.h"
#include "confidence/PavrelEngine.h"
#include "confidence/SampleTable.h"

namespace {

// Two pairs of benchmarks share their input within each pair. GroupValues feeds the bootstrap
// pair: LoadEngine turns the values into a text table for the engine, while the hand loop takes
// the vectors directly and draws from the same generator type with the same seed. SortInput feeds
// the sort pair, where one side moves values with their companion arrays and the other orders
// positions only. Loading, drawing of input and the engine's refill before each sort stay outside
// the timed part.
constexpr int kGroups = 20;
constexpr int kValues = 1000;
constexpr int kRuns = 10000;
constexpr std::uint32_t kSeed = 12345;

// Catch rates with about one zero in five, fixed from a seed.
std::vector<std::vector<double>> GroupValues()
{
    // The fixed seed makes separate calls return equal data, so both bootstrap benchmarks work on
    // the same groups.
    pavrel::RunTimeRandom random(99);
    std::vector<std::vector<double>> groups(kGroups, std::vector<double>(kValues));
    for (auto& group : groups)
        for (double& v : group)
            v = random.Next(5) == 0 ? 0.0 : random.Next(100000) / 100.0;
    return groups;
}

void LoadEngine(pavrel::PavrelEngine& engine, const std::vector<std::vector<double>>& groups)
{
    // Three heading lines come first, then one line per unit: station, depth and one value from
    // each of the 20 groups. The headings G1 to G20 must match the order in which the loop below
    // appends the values.
    QString text = QStringLiteral("Bench\r\nSpecies\tKg/hour\r\nStation\tDepth");
    for (int g = 0; g < kGroups; ++g)
        text += QStringLiteral("\tG%1").arg(g + 1);
    for (int unit = 0; unit < kValues; ++unit) {
        text += QStringLiteral("\r\n%1\t%2").arg(unit + 1).arg(unit % 300);
        // 17 significant digits are enough to bring a double back unchanged from text, so the
        // engine can work on the same numbers as the hand loop.
        for (const auto& group : groups)
            text += QLatin1Char('\t') + QString::number(group[unit], 'g', 17);
    }
    engine.SetTraceSink(nullptr);
    QString loaded;
    pavrel::LoadSampleTable(engine, loaded, true, text);
    engine.SetTraceSink(nullptr);
    // A constant source stands in for a varying seed, which keeps runs repeatable and matches the
    // seed of the hand loop.
    engine.SetSeedSource([] { return kSeed; });
    engine.Settings().BootRuns = kRuns;
}

void BM_BootstrapEngine(benchmark::State& state)
{
    pavrel::PavrelEngine engine;
    LoadEngine(engine, GroupValues());
    for (auto _ : state) {
        // Slots count from 1, so the last one is kGroups itself, not kGroups - 1.
        for (int slot = 1; slot <= kGroups; ++slot)
            pavrel::BootstrapGroup(engine, slot, true, false);
        benchmark::DoNotOptimize(engine.Statistics().BootMean.Get(kGroups));
    }
}
BENCHMARK(BM_BootstrapEngine)->Unit(benchmark::kMillisecond);

void BM_BootstrapHandLoop(benchmark::State& state)
{
    auto groups = GroupValues();
    // The order decides which value a drawn index picks, and so the sums. Sorting once here keeps
    // it out of the timing.
    for (auto& group : groups)
        std::sort(group.begin(), group.end());
    std::vector<double> estimates(kRuns);
    for (auto _ : state) {
        double checksum = 0;
        for (const auto& group : groups) {
            // Restarted for each group, so all groups see the same sequence of drawn positions.
            pavrel::RunTimeRandom random(kSeed);
            const auto n = static_cast<std::uint32_t>(group.size());
            for (int run = 0; run < kRuns; ++run) {
                double sum = 0;
                // Draws n values with replacement: 1,000 draws x 10,000 runs x 20 groups make 200
                // million draws an iteration.
                for (std::uint32_t d = 0; d < n; ++d)
                    sum += group[random.Next(n)];
                estimates[static_cast<std::size_t>(run)] = sum / n;
            }
            std::sort(estimates.begin(), estimates.end());
            // Averages a sorted estimate with its two neighbours, so i must lie between 1 and
            // kRuns - 2.
            auto at = [&](std::size_t i) {
                return (estimates[i - 1] + estimates[i] + estimates[i + 1]) / 3;
            };
            // With 10,000 runs the positions are 250, 5000 and 9750: the lower 95% limit, the
            // median and the upper limit. Multiplying by 39 before dividing keeps the integer
            // result exact.
            checksum += at(kRuns / 40) + at(kRuns / 2) + at(kRuns * 39 / 40);
        }
        benchmark::DoNotOptimize(checksum);
    }
}
BENCHMARK(BM_BootstrapHandLoop)->Unit(benchmark::kMillisecond);

constexpr int kSortValues = 1000000;

std::vector<double> SortInput()
{
    pavrel::RunTimeRandom random(7);
    std::vector<double> values(kSortValues);
    for (double& v : values)
        v = random.Next(50000) / 10.0;  // many ties, as in real groups
    return values;
}

void BM_SortObservations(benchmark::State& state)
{
    const std::vector<double> input = SortInput();
    pavrel::PavrelEngine engine;
    engine.SetTraceSink(nullptr);
    FloatGrowArray values(0), rows(0), depths(0);
    for (auto _ : state) {
        // The sort works in place, so the arrays are refilled each time; otherwise later
        // iterations would sort data already in order. The refill is not timed.
        state.PauseTiming();
        for (int i = 0; i < kSortValues; ++i) {
            values.Put(i, input[static_cast<std::size_t>(i)]);
            rows.Put(i, i);
            depths.Put(i, -i);
        }
        state.ResumeTiming();
        pavrel::SortObservations(engine, kSortValues, values, rows, false, depths);
        benchmark::DoNotOptimize(values.Get(0));
    }
}
BENCHMARK(BM_SortObservations)->Unit(benchmark::kMillisecond);

void BM_StableSortOfPositions(benchmark::State& state)
{
    const std::vector<double> input = SortInput();
    std::vector<std::uint32_t> order(kSortValues);
    for (auto _ : state) {
        // Resetting the positions is part of the timed work here. Without it, the second iteration
        // would start from a sorted order.
        std::iota(order.begin(), order.end(), 0u);
        // The input itself never moves, and ties keep rising positions: values 5, 2, 5 give the
        // order 1, 0, 2.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return input[a] < input[b]; });
        benchmark::DoNotOptimize(order.data());
    }
}
BENCHMARK(BM_StableSortOfPositions)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
