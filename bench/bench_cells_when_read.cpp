// A table by sample as the catch rates by sample fill it: 20,000 sample
// rows by 40 species columns, with each cell's catch, its squares and the
// sample count, and the mean and standard deviation worked out after the
// walk.  Times the calculation and the reading of one screen of cells (40
// rows by the 41 columns of both variables, the value and whether it is
// available, as the report reads them) at ten places down the table, with
// the means and deviations stored (argument 0, the route off) and worked
// out when read (1).  Reading a screen stays within a millisecond either
// way; the counter "screen_us" is the time of one screen.
#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include <benchmark/benchmark.h>

#include "charts/table/GroupTable.h"
#include "charts/table/VarId.h"

namespace {

constexpr int kSamples = 20000;
constexpr int kSpecies = 40;

MxVarId id(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy)
{
    MxVarId v;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr, v);
    return v;
}

const MxVarId kCatch = id(vkIndividuals, msSum, cbSamples);
const MxVarId kSquares = id(vkIndividuals, msSumOfSquares, cbSamples);
const MxVarId kSamplesCount = id(vkSamples, msSum, cbNone);
const MxVarId kMean = id(vkIndividuals, msMean, cbSamples);
const MxVarId kDeviation = id(vkIndividuals, msStdDev, cbSamples);

class Analysis : public IMxCatchAnalysis
{
public:
    bool IsSampleVariable(const MxVarId&) const override { return false; }
    MxWalkLevel VariableAverageLevel(const MxVarId& v) const override
    {
        return v.Statistic == msMean || v.Statistic == msStdDev ? MxWalkLevel::None : MxWalkLevel::Sample;
    }
    IMxAxisInfo* GetAxis(int) const override { return nullptr; }
    void CollectRequiredVariables(int axis, MxVarIdList& list) override
    {
        if (axis == 2) {
            for (const MxVarId& v : {kCatch, kSquares, kSamplesCount, kMean, kDeviation})
                list.push_back(MxVarIdObj{v});
        }
    }
    void AddVariableWithDependencies(int, const MxVarId&, MxVarIdList&) override {}
    MxRowSort GetSortLoc() const override { return MxRowSort::None; }
    int GetSortPar() const override { return -1; }
    bool GetSortAsc() const override { return true; }
    IStatusDisplay* GetStatusDisplay() const override { return nullptr; }
};

// Filled with a fixed seed, once for each route: a catch of 0 to 9 in each
// cell, the samples count of the cells' samples (1 in each row, as by
// sample; the totals many).
MxGroupTable& filledTable(bool whenRead)
{
    static Analysis analysis;
    static std::unique_ptr<MxGroupTable> tables[2];
    std::unique_ptr<MxGroupTable>& made = tables[whenRead ? 1 : 0];
    if (!made) {
        made = std::make_unique<MxGroupTable>(&analysis);
        MxGroupTable& table = *made;
        table.SetRoutesOff(whenRead ? kNoRouteOff : RouteBit(FastRoute::WorkedOutWhenRead));
        for (int c = 0; c < kSpecies; ++c)
            table.GroupIndex(1, QString::number(1000 + c), false, true, false);
        for (int r = 0; r < kSamples; ++r)
            table.GroupIndex(0, QString::number(100000 + r), false, true, false);
        std::mt19937 random(70);
        std::uniform_int_distribution<int> number(0, 9);
        for (int r = -1; r < kSamples; ++r) {
            for (int c = -1; c < kSpecies; ++c) {
                const double n = r < 0 ? 5.0 * kSamples : number(random);
                table.SetCellValue(2, c, r, -1, kCatch, n);
                table.SetCellValue(2, c, r, -1, kSquares, n * n / 4);
                table.SetCellValue(2, c, r, -1, kSamplesCount, r < 0 ? kSamples : 1);
            }
        }
    }
    return *made;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_ScreenOfCells(benchmark::State& state)
{
    MxGroupTable& table = filledTable(state.range(0) != 0);
    double calculation = 1e300, screen = 1e300;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        table.CalculateVariables(true);
        calculation = std::min(calculation, seconds(start));
        double sum = 0;
        for (int at = 0; at < 10; ++at) {
            start = std::chrono::steady_clock::now();
            const int first = at * (kSamples / 10);
            for (int r = first; r < first + 40; ++r) {
                for (const MxVarId& v : {kMean, kDeviation}) {
                    for (int c = -1; c < kSpecies; ++c) {
                        if (table.IsAvailable(2, c, r, -1, v))
                            sum += table.CellValue(2, c, r, -1, v);
                    }
                }
            }
            screen = std::min(screen, seconds(start));
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["calculation_ms"] = calculation * 1e3;
    state.counters["screen_us"] = screen * 1e6;
}
BENCHMARK(BM_ScreenOfCells)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
