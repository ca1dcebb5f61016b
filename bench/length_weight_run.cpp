// F5 on a length-weight analysis over 1,000,000 Data records of one
// species (Number 1, Rank 0, Length 5.0-80.0 cm, Weight 0.01 L^3 with 10 %
// noise, fixed seed), without a window: the walk, both charts' series, the
// power fit with its outliers and the shared coefficients.  Its yardstick
// in the same run is the plain Data walk over the same file.
//
// The two sides are interleaved and repeated; the medians of their
// processor times, the records per second of the analysis and the ratio
// are printed at the end.
#include <cstdio>
#include <memory>
#include <random>

#include "analyses/LeWeRelAnalysis.h"
#include "analyses/StandaloneAnalysisOwner.h"
#include "bench/DataBenchFile.h"
#include "bench/MedianRatios.h"
#include "queries/DataSpooler.h"
#include "queries/WalkUi.h"

namespace {

struct LengthWeightBench : TDataBenchProject
{
    LengthWeightBench() : TDataBenchProject(TDataBenchMarks::None), analysisOwner(project)
    {
        data->FindColumnByCaption("Length")->SetUnitName(QStringLiteral("cm"));
        data->FindColumnByCaption("Weight")->SetUnitName(QStringLiteral("g"));
        const int rank = data->FindColumnByCaption("Rank")->GetField();
        KIVBinaryDataSet& ds = *data->GetDataset();
        std::mt19937 random(20240602);
        std::uniform_real_distribution<double> lengths(5.0, 80.0);
        std::uniform_real_distribution<double> noise(-0.1, 0.1);
        ds.SetDirectMode(true);
        for (qint64 i = 0; i < kDataBenchRecords; ++i) {
            ds.DirectGoto(i);
            const double l = std::round(lengths(random) * 10) / 10;
            ds.SetEditText(species, QStringLiteral("12"));
            ds.SetAsFloat(number, 1);
            ds.SetAsFloat(rank, 0);
            ds.SetAsFloat(length, l);
            ds.SetAsFloat(weight, std::round(0.01 * l * l * l * (1 + noise(random)) * 10) / 10);
            ds.DirectPost();
        }
        ds.SetDirectMode(false);
        analysis = CreateNode<MxLeWeRelAnalysis>({.Owner = &analysisOwner}, &analysisOwner);
    }
    ~LengthWeightBench() override
    {
        if (analysis)
            analysis->Free();
    }

    TStandaloneAnalysisOwner analysisOwner;
    MxLeWeRelAnalysis* analysis = nullptr;
};

LengthWeightBench& Bench() { return SharedBenchProject<LengthWeightBench>(); }

void BM_PlainDataWalk(benchmark::State& state)
{
    LengthWeightBench& b = Bench();
    MxDataSpooler spooler(b.data, false);
    for (auto _ : state)
        spooler.Spool(true);
    state.counters["samples"] = spooler.SampleCount();
}
BENCHMARK(BM_PlainDataWalk)->Unit(benchmark::kMillisecond);

// The walk of the run alone: where the run's time goes.
void BM_LengthWeightWalk(benchmark::State& state)
{
    LengthWeightBench& b = Bench();
    for (auto _ : state) {
        MxLeWeSpooler spooler(*b.analysis, false);
        spooler.Spool(true);
        benchmark::DoNotOptimize(spooler.Points().Count());
    }
}
BENCHMARK(BM_LengthWeightWalk)->Unit(benchmark::kMillisecond);

void BM_LengthWeightRun(benchmark::State& state)
{
    LengthWeightBench& b = Bench();
    for (auto _ : state)
        b.analysis->RunAnalysis();
    if (static_cast<qint64>(b.analysis->Points().Count()) != kDataBenchRecords)
        state.SkipWithError("the run collected another number of points");
    if (!LengthWeightCoefficients().Available)
        state.SkipWithError("the run offers no coefficients");
    state.counters["b"] = LengthWeightCoefficients().B;
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(kDataBenchRecords),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LengthWeightRun)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    SetWalkUiFactory([](IStatusDisplay*) { return std::make_unique<TQuietWalkUi>(); });
    TDataBenchRun run;
    run.interleavedRepetitions = 5;
    run.report = [](const MedianReporter& reporter) {
        const auto median = [&](const char* name) {
            const auto it = reporter.milliseconds.find(name);
            return it == reporter.milliseconds.end() ? 0.0 : it->second;
        };
        const double lw = median("BM_LengthWeightRun");
        const double plain = median("BM_PlainDataWalk");
        if (lw > 0 && plain > 0)
            std::printf("medians: length-weight run %.1f ms (%.0f records/s), plain Data walk %.1f ms; "
                        "run / plain walk %.2f\n",
                        lw, kDataBenchRecords / (lw / 1000.0), plain, lw / plain);
        return 0;
    };
    const int rc = RunDataBenchmarks(argc, argv, run);
    SetWalkUiFactory({});
    return rc;
}
