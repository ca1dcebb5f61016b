// F5 as the user waits for it: an analysis over the survey Data file
// (samples of 20 records), rows Species, columns Length in classes of 10,
// pages the number of fish and their mean weight, run while Morvex2's main
// window (offscreen) shows its project, through the program's own walk
// display: the progress text and the Cancel button in the status bar, and
// the processing of pending events every 100 records.  The yardstick is the
// same run in the same window with a walk display that shows nothing.
//
// The two sides are interleaved and repeated; the times are wall-clock, as
// the painting of the window is part of the wait.  The run with the display
// must take at most 1.3 times the quiet one: the program says so when it
// misses and answers 1.
//
// --records=N sizes the file (a multiple of 20; 1,000,000 by default).
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "bench/MedianRatios.h"
#include "bench/SurveyAnalysisBench.h"
#include "project/ui/MorvexForm.h"
#include "queries/WalkUi.h"
#include "queries/ui/StatusBarWalkUi.h"

namespace {

constexpr double kMaxDisplayedPerQuiet = 1.3;

qint64 g_records = kDataBenchRecords;

struct WindowBench : TSurveyAnalysisBench
{
    WindowBench() : TSurveyAnalysisBench(g_records)
    {
        // The project's status display is the window that shows it, as when
        // Morvex2 opens the project.
        form = std::make_unique<TMorvexForm>();
        form->show();
        QCoreApplication::processEvents();
        project->setParent(form.get());
    }
    ~WindowBench() override
    {
        project->setParent(&owner);
        form.reset();
    }

    // Runs the analysis once with the given walk display.
    void Run(WalkUiFactory ui)
    {
        SetWalkUiFactory(std::move(ui));
        analysis->RunAnalysis();
        SetWalkUiFactory({});
        // F5 returns to the event loop: what the walk display left for
        // deletion goes, as in the program, and not into the next run.
        ReturnToEventLoop();
        if (analysis->GetSampleCount() != g_records / kSurveySampleRecords)
            throw std::runtime_error("the analysis counts another number of samples");
    }

    std::unique_ptr<TMorvexForm> form;
};

WindowBench& Bench() { return SharedBenchProject<WindowBench>(); }

void BM_QuietDisplay(benchmark::State& state)
{
    WindowBench& b = Bench();
    for (auto _ : state)
        b.Run([](IStatusDisplay*) { return std::make_unique<TQuietWalkUi>(); });
}
BENCHMARK(BM_QuietDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WindowDisplay(benchmark::State& state)
{
    WindowBench& b = Bench();
    for (auto _ : state)
        b.Run([](IStatusDisplay* status) { return std::make_unique<TStatusBarWalkUi>(status); });
}
BENCHMARK(BM_WindowDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    TakeSurveyRecordCount(argc, argv, g_records);
    TDataBenchRun run;
    run.interleavedRepetitions = 6;
    run.report = [](const MedianReporter& reporter) {
        const auto median = [&](const char* name) { return reporter.RealMedian(name); };
        const double quiet = median("BM_QuietDisplay");
        const double shown = median("BM_WindowDisplay");
        const double ratio = quiet > 0 ? shown / quiet : 0.0;
        std::printf("medians over %lld records: with the window's walk display %.1f ms, without %.1f ms; "
                    "ratio %.2f (target <= %.1f)\n",
                    static_cast<long long>(g_records), shown, quiet, ratio, kMaxDisplayedPerQuiet);
        if (!(ratio > 0) || ratio > kMaxDisplayedPerQuiet) {
            std::printf("MISSED: F5 with the walk display takes more than %.1f times the quiet run\n",
                        kMaxDisplayedPerQuiet);
            return 1;
        }
        return 0;
    };
    return RunDataBenchmarks(argc, argv, run);
}
