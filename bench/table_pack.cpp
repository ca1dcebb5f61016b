// Packing a table against copying its file.
//
// The Data table of 1,000,000 records (DataBenchFile.h; --records=N sets
// another count): every second record is marked deleted in direct mode and
// direct mode is switched off, which packs the table (the marked records
// go, the file is written anew beside the table and put in its place).
// Its baseline is one copy of the same table file as a Save As makes it:
// written beside the target, on the disk, then renamed into place.  A plain
// QFile::copy, which leaves the copy to the system's cache, is printed
// beside them.
//
// Beside the pack, the route of the table menu's Delete records removes
// the same records by their positions in one rewrite.
//
// Each run starts from the same file.  The repetitions of the sides are
// interleaved, five rounds; the program prints the median and the range of
// each side's times and of the rounds' ratios, and the pack's peak memory
// above its start, and exits 1 when
//   - pack time / copy time (wall clock, median of the rounds) is above 2,
//     or that of the delete at positions;
//   - the pack's peak memory grows by more than 32 MB, whatever the size of
//     the table (the table is read and written a block at a time);
//   - a pack or a delete keeps another number of records, or another record
//     than the live ones in their order.

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QList>

#include <benchmark/benchmark.h>

#include "bench/DataBenchFile.h"
#include "bench/PeakMemory.h"
#include "core/files/BlockWriter.h"
#include "core/files/FileReplacement.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/KIVBinaryDataSet.h"

namespace {

constexpr double kMaxPackOverCopy = 2.0;
constexpr double kMaxPeakGrowthMB = 32.0;

qint64 g_records = kDataBenchRecords;

struct TPackBenchProject : TDataBenchProject
{
    TPackBenchProject() : TDataBenchProject(TDataBenchMarks::None, g_records)
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        table = ds.FileName;
        master = dir.filePath("master.bds");
        QFile::copy(table, master);
        copy = dir.filePath("copy.bds");
    }

    // The table as it was before any pack.
    void Restore()
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        ds.Close();
        QFile::remove(table);
        QFile::copy(master, table);
        ds.Open();
    }

    QString table;
    QString master;
    QString copy;
};

TPackBenchProject& PackProject()
{
    return SharedBenchProject<TPackBenchProject>();
}

double g_packPeakGrowthKB = 0;

// The packed table holds the master's odd records (0-based), in order.
bool PackedAsExpected(TPackBenchProject& p)
{
    QFile master(p.master);
    QFile packed(p.table);
    if (!master.open(QIODevice::ReadOnly) || !packed.open(QIODevice::ReadOnly))
        return false;
    const TableLayout layout = ReadLayout(master, p.master);
    const qint64 size = layout.recordSize;
    if (packed.size() != layout.offset0 + g_records / 2 * size || !master.seek(0))
        return false;
    const QByteArray head = master.read(layout.offset0);
    if (packed.read(layout.offset0) != head)
        return false;
    for (qint64 i = 1; i < g_records; i += 2) {
        const QByteArray kept = master.read(2 * size).mid(static_cast<qsizetype>(size));
        if (packed.read(size) != kept)
            return false;
    }
    return true;
}

void BM_Pack(benchmark::State& state)
{
    TPackBenchProject& p = PackProject();
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    const auto pack = [&] {
        ds.SetDirectMode(true);
        for (qint64 i = 0; i < g_records; i += 2) {
            ds.DirectGoto(i);
            ds.DirectMarkDeleted();
        }
        ds.SetDirectMode(false);
    };
    g_packPeakGrowthKB = std::max(g_packPeakGrowthKB, TimedRunsPeakGrowthKB(state, [&] { p.Restore(); }, pack));
    if (ds.RecordCount() != g_records / 2 || !PackedAsExpected(p))
        state.SkipWithError("the pack kept other records than the live ones");
}

// The route of the table menu's Delete records: the positions of the
// records to go, gathered in one pass, removed in one rewrite.
void BM_DeleteAtPositions(benchmark::State& state)
{
    TPackBenchProject& p = PackProject();
    KIVBinaryDataSet& ds = *p.data->GetDataset();
    for (auto _ : state) {
        state.PauseTiming();
        p.Restore();
        state.ResumeTiming();
        QList<qint64> positions;
        for (qint64 i = 0; i < g_records; i += 2)
            positions.append(i);
        ds.SetDirectMode(true);
        ds.DirectDeleteRecordsAt(positions);
        ds.SetDirectMode(false);
    }
    if (ds.RecordCount() != g_records / 2 || !PackedAsExpected(p))
        state.SkipWithError("the delete kept other records than the live ones");
}

// The copy a Save As makes of a table file.
void BM_CopyTable(benchmark::State& state)
{
    TPackBenchProject& p = PackProject();
    for (auto _ : state) {
        QFile in(p.master);
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the table file");
        TFileReplacement copy(p.copy);
        TBlockWriter writer(copy.file());
        CopyRange(in, 0, in.size(), writer);
        writer.flush();
        copy.Commit();
    }
}

void BM_PlainFileCopy(benchmark::State& state)
{
    TPackBenchProject& p = PackProject();
    for (auto _ : state) {
        QFile::remove(p.copy);
        if (!QFile::copy(p.master, p.copy))
            state.SkipWithError("cannot copy the table file");
    }
}

// The median and range of a benchmark's own times.
TRoundRatios Times(const MedianReporter& reporter, const std::string& name)
{
    std::vector<double> times = reporter.realRuns.at(name);
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    const double median = n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    return TRoundRatios{median, times.front(), times.back()};
}

bool Check(const std::string& what, const TRoundRatios& value, double target)
{
    const bool met = value.median <= target;
    std::printf("%s = %.2f (range %.2f-%.2f; at most %.2f)%s\n", what.c_str(), value.median, value.low,
                value.high, target, met ? "" : "  MISSED");
    return met;
}

int Report(const MedianReporter& reporter)
{
    std::printf("every second record of %lld records gone:\n", static_cast<long long>(g_records));
    for (const char* side : {"BM_Pack", "BM_DeleteAtPositions", "BM_CopyTable", "BM_PlainFileCopy"}) {
        if (reporter.realRuns.count(side) && !reporter.realRuns.at(side).empty()) {
            const TRoundRatios t = Times(reporter, side);
            std::printf("  %-20s median %.0f ms (range %.0f-%.0f)\n", side, t.median, t.low, t.high);
        }
    }
    bool met = true;
    const std::pair<const char*, const char*> routes[] = {{"BM_Pack", "pack"},
                                                          {"BM_DeleteAtPositions", "delete at positions"}};
    for (const auto& [side, what] : routes) {
        if (const std::optional<TRoundRatios> copy = RoundRatios(reporter, side, "BM_CopyTable"))
            met = Check(std::string("  ") + what + " time / copy time, median of rounds", *copy, kMaxPackOverCopy) &&
                  met;
        if (const std::optional<TRoundRatios> plain = RoundRatios(reporter, side, "BM_PlainFileCopy"))
            std::printf("  %s time / plain QFile::copy time = %.2f (range %.2f-%.2f)\n", what, plain->median,
                        plain->low, plain->high);
    }
    if (reporter.realRuns.count("BM_Pack")) {
        const double peakMB = g_packPeakGrowthKB / 1024.0;
        const bool flat = peakMB <= kMaxPeakGrowthMB;
        std::printf("  pack peak memory above its start, MB = %.1f (at most %.1f)%s\n", peakMB, kMaxPeakGrowthMB,
                    flat ? "" : "  MISSED");
        met = met && flat;
    }
    if (!met)
        std::printf("A target was missed.\n");
    return met ? 0 : 1;
}

}  // namespace

BENCHMARK(BM_Pack)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DeleteAtPositions)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_CopyTable)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

int main(int argc, char** argv)
{
    TakeSurveyRecordCount(argc, argv, g_records);
    TDataBenchRun run;
    run.interleavedRepetitions = 5;
    run.report = Report;
    return RunDataBenchmarks(argc, argv, run);
}
