// The effort summary's run and its grid.
//
// The run: the shared 1,000,000-record Data file of the query walks, with
// dates over 2,000 days (500 records a day) and 25 gear codes (five gear
// ids, five meshes; each day runs through them in samples of 20 records),
// walked with the query of bench/query_walk.cpp connected.  Against it, in
// the same run, the plain Data walk of the same file and query whose
// AddRecordToGroups does nothing: the summary's own work per record is the
// difference.  Target: the run within 2x the plain walk.
//
// The grid: the layout blocks of the resulting 2,000 periods x 25 gears
// with all seven sums shown (12 rows a period, 24,000 rows).  Target: at
// least 1,000,000 cells a second.
//
// Repetitions are interleaved in random order; the medians of the
// processor times and their ratio are printed at the end.
#include <cstdio>

#include "bench/WalkBenchProject.h"
#include "core/nodes/LayoutTableProvider.h"
#include "core/store/KIVBinaryDataSet.h"
#include "core/text/DateTime.h"
#include "project/DataSpoolerForPeriodsAndEffort.h"
#include "project/LayoutTablePeriodsAndEffortProvider.h"
#include "project/PeriodsAndEffortSummary.h"

namespace {

const char* const kQueryText =
    "((100 <= Field('Length'))  and (Field('Length') <= 300)) and\r\n"
    "((20 <= Field('Mesh'))  and (Field('Mesh') <= 60)) and\r\n"
    "(Field('Weight') > 2 * Field('Number'))";

constexpr int kDays = 2000;
constexpr int kGearIds = 5;
constexpr int kMeshes = 5;
constexpr int kSampleRecords = 20;

struct EffortBenchProject : TQueryBenchProject
{
    EffortBenchProject() : TQueryBenchProject(kQueryText)
    {
        summary = project->Database()->EffortSummary();
        summary->SetQuery(query);
        MxDBTable& gear = *project->Database()->TableAt(stGear);
        KIVBinaryDataSet& gears = *gear.GetDataset();
        const int gearId = gear.FindColumnByCaption("Gear Id")->GetField();
        const int meshId = gear.FindColumnByCaption("Mesh Id")->GetField();
        for (int g = 0; g < kGearIds; ++g) {
            for (int m = 0; m < kMeshes; ++m) {
                gears.Append();
                gears.SetFieldText(gearId, GearName(g));
                gears.SetAsFloat(meshId, MeshOf(m));
                gears.Post();
            }
        }
        // Dates, gears and meshes over the shared file's values.
        KIVBinaryDataSet& ds = *data->GetDataset();
        const int date = data->FindColumnByCaption("Date")->GetField();
        const int gearField = data->FindColumnByCaption("Gear")->GetField();
        const double firstDay = EncodeDate(2015, 1, 1);
        const qint64 perDay = kDataBenchRecords / kDays;
        ds.SetDirectMode(true);
        for (qint64 i = 0; i < kDataBenchRecords; ++i) {
            ds.DirectGoto(i);
            const int code = static_cast<int>((i % perDay) / kSampleRecords) % (kGearIds * kMeshes);
            ds.SetAsFloat(date, firstDay + static_cast<double>(i / perDay));
            ds.SetEditText(gearField, GearName(code / kMeshes));
            ds.SetAsFloat(mesh, MeshOf(code % kMeshes));
            ds.DirectPost();
        }
        ds.SetDirectMode(false);
    }

    static QString GearName(int g) { return QStringLiteral("G%1").arg(g); }
    static int MeshOf(int m) { return 20 + 10 * m; }

    MxPeriodsAndEffortSummary* summary = nullptr;
};

EffortBenchProject& BenchProject()
{
    return SharedBenchProject<EffortBenchProject>();
}

// The Data walk with nothing done per record beyond its own.
class PlainWalk : public MxDataSpooler
{
public:
    using MxDataSpooler::MxDataSpooler;
    void AddRecordToGroups(bool, bool, bool) override {}
};

void BM_PlainDataWalk(benchmark::State& state)
{
    EffortBenchProject& p = BenchProject();
    for (auto _ : state) {
        PlainWalk walk(p.summary, true);
        walk.Spool(true);
    }
}
BENCHMARK(BM_PlainDataWalk)->Unit(benchmark::kMillisecond);

void RunSummary(benchmark::State& state, bool allSums)
{
    EffortBenchProject& p = BenchProject();
    for (int i = 0; i < MxGearCodeAccountEntry::kSumCount; ++i)
        p.summary->SetVariableEnabled(i, allSums || i == 0);
    for (auto _ : state) {
        MxDataSpoolerForPeriodsAndEffort walk(*p.summary, true);
        walk.Spool(true);
    }
    const auto periods = static_cast<int>(p.summary->GetPeriods().size());
    if (periods != kDays || p.summary->GetGearCodes().size() != kGearIds * kMeshes)
        state.SkipWithError("the run did not find 2,000 periods of 25 gear codes");
    state.counters["periods"] = periods;
}

void BM_EffortSummaryRun(benchmark::State& state)
{
    RunSummary(state, false);
}
BENCHMARK(BM_EffortSummaryRun)->Unit(benchmark::kMillisecond);

void BM_EffortSummaryRunAllSums(benchmark::State& state)
{
    RunSummary(state, true);
}
BENCHMARK(BM_EffortSummaryRunAllSums)->Unit(benchmark::kMillisecond);

void BM_EffortSummaryBlocks(benchmark::State& state)
{
    EffortBenchProject& p = BenchProject();
    for (int i = 0; i < MxGearCodeAccountEntry::kSumCount; ++i)
        p.summary->SetVariableEnabled(i, true);
    if (p.summary->GetPeriods().size() != kDays) {
        MxDataSpoolerForPeriodsAndEffort walk(*p.summary, true);
        walk.Spool(true);
    }
    std::size_t cells = 0;
    int rows = 0;
    for (auto _ : state) {
        const MxLayoutTablePeriodsAndEffortProvider provider(*p.summary);
        TLayoutTableBlocks blocks = BuildLayoutTableBlocks(provider);
        cells = blocks.Blocks.size();
        rows = blocks.RowCount;
        benchmark::DoNotOptimize(blocks);
    }
    if (rows != kDays * 12)
        state.SkipWithError("the grid does not have 24,000 rows");
    state.counters["rows"] = rows;
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["cells/s"] =
        benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EffortSummaryBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return RunInterleavedDataBenchmarks(argc, argv, 5, [](MedianReporter& reporter) {
        const double plain = reporter.milliseconds["BM_PlainDataWalk"];
        const double run = reporter.milliseconds["BM_EffortSummaryRun"];
        const double all = reporter.milliseconds["BM_EffortSummaryRunAllSums"];
        const double blocks = reporter.milliseconds["BM_EffortSummaryBlocks"];
        if (plain > 0 && run > 0 && all > 0)
            std::printf("medians: plain walk %.1f ms, summary run %.1f ms (%.2fx), all sums %.1f ms "
                        "(%.2fx); target at most 2x\n",
                        plain, run, run / plain, all, all / plain);
        if (blocks > 0)
            std::printf("grid blocks: %.1f ms for 24,000 rows\n", blocks);
    });
}
