// Counting the records a query selects: the Data table's silent CountHits
// with a text query over 1,000,000 records, against a hand-written loop over
// the same file that reads the stored values through the store's direct
// mode and tests the same three conditions in C++.  Both must count the
// same hits.
#include <QApplication>

#include <benchmark/benchmark.h>

#include "core/store/KIVBinaryDataSet.h"
#include "core/base/MessageService.h"
#include "project/DBManager.h"
#include "project/DBTable.h"
#include "project/Project.h"
#include "queries/DataSpooler.h"
#include "queries/Query.h"
#include "queries/QueryManager.h"
#include "bench/WalkBenchProject.h"

namespace {

int HandCount(WalkBenchProject& p)
{
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    ds.SetDirectMode(true);
    int hits = 0;
    for (qint64 i = 0; i < kRecords; ++i) {
        ds.DirectGoto(i);
        const double l = ds.GetAsFloat(p.length);
        const double m = ds.GetAsFloat(p.mesh);
        if (100 <= l && l <= 300 && 20 <= m && m <= 60 && ds.GetAsFloat(p.weight) > 2 * ds.GetAsFloat(p.number))
            ++hits;
    }
    ds.SetDirectMode(false);
    return hits;
}

}  // namespace

static void BM_HandLoop(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    int hits = 0;
    for (auto _ : state)
        hits = HandCount(p);
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_HandLoop)->Unit(benchmark::kMillisecond);

static void BM_CountHits(benchmark::State& state)
{
    WalkBenchProject& p = BenchProject();
    const int expected = HandCount(p);
    int hits = 0;
    for (auto _ : state)
        hits = p.data->Spooler()->CountHits();
    if (hits != expected)
        state.SkipWithError("CountHits and the hand loop disagree");
    state.counters["hits"] = hits;
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_CountHits)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    SilentMessageService messages;
    return RunWalkBenchmarks(argc, argv, messages);
}
