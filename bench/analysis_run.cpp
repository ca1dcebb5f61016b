// F5 on an analysis over 1,000,000 Data records (50,000 samples of 20):
// rows Species, columns Date by month, pages Gear, with No, Weight, the
// mean Length by individuals, # N and # set on the pages axis; from the
// checks to the end of the recalculation.  Its yardstick in the same run is
// the plain sample walk of the Data table over the same file, which counts
// the same samples and keys but accumulates nothing.
//
// The two sides are interleaved and repeated; the medians of their
// processor times, the records per second of the analysis and the ratio
// are printed at the end.
#include <cstdio>
#include <memory>

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "bench/DataBenchFile.h"
#include "bench/MedianRatios.h"
#include "charts/GroupTable.h"
#include "core/store/StdSchema.h"
#include "queries/DataSpooler.h"
#include "queries/WalkUi.h"

namespace {

// The walk display of a run nobody watches.
class QuietWalkUi : public IWalkUi
{
public:
    void BeginWalk(bool, std::function<void()>) override {}
    void ShowStatus(const QString&) override {}
    void ProcessEvents() override {}
    void EndWalk() override {}
};

class TBenchAnalysisOwner : public QObject, public IMxAnalysisManager
{
public:
    explicit TBenchAnalysisOwner(AMxProject* project) : m_project(project) {}
    AMxProject* GetProject() const override { return m_project; }
    void QueryDeleted(IMxQuery*) override {}
    void QueryTableChanged(IMxQuery*) override {}
    void QueryRenamed(IMxQuery*) override {}

private:
    AMxProject* m_project;
};

MxVarId BenchKey(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy = cbNone)
{
    MxVarId v;
    MakeVarId(kind, statistic, calcBy, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr, v);
    return v;
}

struct SurveyBench : TDataBenchProject
{
    SurveyBench() : TDataBenchProject(TDataBenchMarks::Survey), analysisOwner(project)
    {
        analysis = CreateNode<MxCatchAnalysis>({.Owner = &analysisOwner}, &analysisOwner);
        analysis->Axis(0)->SetGroupField(species);
        analysis->Axis(1)->SetGroupField(data->FindColumnByCaption("Date")->GetField());
        analysis->Axis(1)->SetTimeInterval(tiMonth);
        analysis->Axis(2)->SetGroupField(data->FindColumnByCaption("Gear")->GetField());
        for (const MxVarId& key :
             {BenchKey(vkIndividuals, msSum), BenchKey(vkWeight, msSum),
              BenchKey(vkLength, msMean, cbIndividuals), BenchKey(vkSamples, msSum),
              BenchKey(vkAbsoluteEffort, msSum)})
            analysis->Axis(2)->AddVariable(key, QString(), false);
    }
    ~SurveyBench() override
    {
        if (analysis)
            analysis->Free();
    }

    TBenchAnalysisOwner analysisOwner;
    MxCatchAnalysis* analysis = nullptr;
};

SurveyBench& Bench()
{
    std::unique_ptr<TDataBenchProject>& slot = DataBenchProjectSlot();
    if (!slot)
        slot = std::make_unique<SurveyBench>();
    return static_cast<SurveyBench&>(*slot);
}

void BM_PlainSampleWalk(benchmark::State& state)
{
    SurveyBench& b = Bench();
    MxDataSpooler spooler(b.data, false);
    for (auto _ : state)
        spooler.Spool(true);
    if (spooler.SampleCount() != kSurveySamples)
        state.SkipWithError("the plain walk counts another number of samples");
    state.counters["samples"] = spooler.SampleCount();
}
BENCHMARK(BM_PlainSampleWalk)->Unit(benchmark::kMillisecond);

void BM_RunAnalysis(benchmark::State& state)
{
    SurveyBench& b = Bench();
    for (auto _ : state)
        b.analysis->RunAnalysis();
    if (b.analysis->GetSampleCount() != kSurveySamples)
        state.SkipWithError("the analysis counts another number of samples");
    const MxGroupTable& table = *b.analysis->GetGroupTable();
    if (table.NumberOfGroups(0) != 40 || table.NumberOfGroups(1) != 12 || table.NumberOfGroups(2) != 5)
        state.SkipWithError("the analysis made other classes than 40 species, 12 months, 5 gears");
    state.counters["samples"] = b.analysis->GetSampleCount();
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(kDataBenchRecords),
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RunAnalysis)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SilentMessageService messages;
    MessageService::install(&messages);
    SetWalkUiFactory([](IStatusDisplay*) { return std::make_unique<QuietWalkUi>(); });
    InitializeInterleaved(argc, argv, 6);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double run = reporter.milliseconds["BM_RunAnalysis"];
    const double plain = reporter.milliseconds["BM_PlainSampleWalk"];
    if (run > 0 && plain > 0)
        std::printf("medians: RunAnalysis %.1f ms (%.0f records/s), plain sample walk %.1f ms; "
                    "RunAnalysis / plain walk %.2f\n",
                    run, kDataBenchRecords / (run / 1000.0), plain, run / plain);
    benchmark::Shutdown();
    DataBenchProjectSlot().reset();
    SetWalkUiFactory({});
    MessageService::install(nullptr);
    return reporter.failed ? 1 : 0;
}
