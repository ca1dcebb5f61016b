// Accumulation into the summary table during a record walk: 1,000,000
// records, each adding five values (# Individuals, Weight and Length sums,
// Weight minimum, Length maximum) with every total, into 100 row groups x
// 50 column groups x 10 page groups.  The baseline is a hand-written loop
// over one flat array per variable doing the same eight updates per value
// with the same NaN, zero and minimum/maximum rules.  Target: the table at
// most 3 times the loop's time ("ratio_to_loop").
#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "charts/table/GroupTable.h"

namespace {

constexpr int kRows = 100;
constexpr int kCols = 50;
constexpr int kPages = 10;
constexpr int kRecords = 1000000;
constexpr int kVariables = 5;

MxVarId id(MxVarKind kind, MxStatistic statistic)
{
    MxVarId v;
    v.Kind = kind;
    v.Statistic = statistic;
    v.PercentBase = pbPage;
    return v;
}

const MxVarId kIds[kVariables] = {id(vkIndividuals, msSum), id(vkWeight, msSum),
                                  id(vkLength, msSum), id(vkWeight, msMin),
                                  id(vkLength, msMax)};

// No sample-level variables, no record-level axes.
class Analysis : public IMxCatchAnalysis
{
public:
    bool IsSampleVariable(const MxVarId&) const override { return false; }
    MxWalkLevel VariableAverageLevel(const MxVarId&) const override { return MxWalkLevel::Record; }
    IMxAxisInfo* GetAxis(int) const override { return nullptr; }
    void CollectRequiredVariables(int axis, MxVarIdList& list) override
    {
        if (axis == 2) {
            for (const MxVarId& v : kIds)
                list.push_back(MxVarIdObj{v});
        }
    }
    void AddVariableWithDependencies(int, const MxVarId& v, MxVarIdList& list) override
    {
        for (const MxVarIdObj& o : list) {
            if (SameVarId(o.VarId, v))
                return;
        }
        list.push_back(MxVarIdObj{v});
    }
    MxRowSort GetSortLoc() const override { return MxRowSort::None; }
    int GetSortPar() const override { return -1; }
    bool GetSortAsc() const override { return true; }
    IStatusDisplay* GetStatusDisplay() const override { return nullptr; }
};

struct Record
{
    int col, row, page;
    double values[kVariables];
};

// Drawn once with a fixed seed: addresses and values, with some zeros.
const std::vector<Record>& records()
{
    static const std::vector<Record> list = [] {
        std::mt19937 random(20240611);
        std::uniform_int_distribution<int> col(0, kCols - 1), row(0, kRows - 1), page(0, kPages - 1);
        std::uniform_int_distribution<int> number(0, 4);
        std::uniform_real_distribution<double> weight(5, 900), length(4, 60);
        std::vector<Record> r(kRecords);
        for (Record& x : r) {
            x.col = col(random);
            x.row = row(random);
            x.page = page(random);
            const double w = weight(random);
            const double l = length(random);
            x.values[0] = number(random);
            x.values[1] = w;
            x.values[2] = l;
            x.values[3] = w;
            x.values[4] = l;
        }
        return r;
    }();
    return list;
}

// The same table as flat arrays: index (page, row, col) with the totals at
// the last index of each dimension.
class FlatTable
{
public:
    FlatTable()
    {
        for (int v = 0; v < kVariables; ++v) {
            m_values[v].assign(kSize, 0.0);
            m_available[v].assign(kSize, 0);
        }
    }

    void add(int v, int col, int row, int page, double value)
    {
        if (std::isnan(value))
            return;
        const bool extreme = kIds[v].Statistic == msMin || kIds[v].Statistic == msMax;
        if (!extreme && value == 0.0)
            return;
        const bool isMin = kIds[v].Statistic == msMin;
        double* values = m_values[v].data();
        unsigned char* available = m_available[v].data();
        const int cols[2] = {col, kCols};
        const int rows[2] = {row, kRows};
        const int pages[2] = {page, kPages};
        for (int p : pages) {
            for (int r : rows) {
                for (int c : cols) {
                    const size_t i = (static_cast<size_t>(p) * (kRows + 1) + r) * (kCols + 1) + c;
                    if (!extreme) {
                        values[i] = std::isnan(values[i]) ? value : values[i] + value;
                    } else if (!available[i] || (isMin ? !(values[i] < value) : !(values[i] > value))) {
                        values[i] = value;
                    }
                    available[i] = 1;
                }
            }
        }
    }

    double grandTotal(int v) const { return m_values[v].back(); }

private:
    static constexpr size_t kSize = size_t(kPages + 1) * (kRows + 1) * (kCols + 1);
    std::vector<double> m_values[kVariables];
    std::vector<unsigned char> m_available[kVariables];
};

void runLoop(FlatTable& table)
{
    for (const Record& r : records()) {
        for (int v = 0; v < kVariables; ++v)
            table.add(v, r.col, r.row, r.page, r.values[v]);
    }
}

void runTable(MxGroupTable& table)
{
    for (const Record& r : records()) {
        for (int v = 0; v < kVariables; ++v)
            table.AddValue(2, r.col, r.row, r.page, kIds[v], r.values[v], 7);
    }
}

MxGroupTable& groupTable()
{
    static Analysis analysis;
    static MxGroupTable table(&analysis);
    static const bool filled = [] {
        for (int i = 0; i < kRows; ++i)
            table.GroupIndex(0, QStringLiteral("Row %1").arg(i), true, true, false);
        for (int i = 0; i < kCols; ++i)
            table.GroupIndex(1, QStringLiteral("Col %1").arg(i), true, true, false);
        for (int i = 0; i < kPages; ++i)
            table.GroupIndex(2, QStringLiteral("Page %1").arg(i), true, true, false);
        return true;
    }();
    (void)filled;
    return table;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_FlatLoop(benchmark::State& state)
{
    records();
    FlatTable flat;
    for (auto _ : state) {
        runLoop(flat);
        benchmark::DoNotOptimize(flat.grandTotal(0));
    }
    state.counters["records_per_s"] =
        benchmark::Counter(double(state.iterations()) * kRecords, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FlatLoop)->Unit(benchmark::kMillisecond);

// Each iteration runs the loop and then the table over the same records,
// so that both meet the same load of the machine; the ratio is that of the
// fastest run of each.
void BM_GroupTableAddValue(benchmark::State& state)
{
    records();
    MxGroupTable& table = groupTable();
    FlatTable flat;
    double bestLoop = 1e300, bestTable = 1e300;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        runLoop(flat);
        bestLoop = std::min(bestLoop, seconds(start));
        benchmark::DoNotOptimize(flat.grandTotal(0));

        start = std::chrono::steady_clock::now();
        runTable(table);
        bestTable = std::min(bestTable, seconds(start));
        benchmark::DoNotOptimize(table.CellValue(2, -1, -1, -1, kIds[0]));
    }
    state.counters["table_records_per_s"] = kRecords / bestTable;
    state.counters["loop_records_per_s"] = kRecords / bestLoop;
    state.counters["ratio_to_loop"] = bestTable / bestLoop;
}
BENCHMARK(BM_GroupTableAddValue)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
