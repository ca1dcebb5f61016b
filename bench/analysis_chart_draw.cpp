// A chart tab shown, over a real analysis run: the picture the chart view
// draws (a 1600 x 1200 image filled, then RenderDiagramTarget at scale 1,
// a new plot each time), every value read from the run's summary table
// through the chart's own analysis series, as a tab show does.  The image
// is made once: its memory is the view's, not the chart's.
//
// The Data table holds 3 records of each of 10 species in every length
// class (1,000 classes of 1 for 10^4 points a chart, 10,000 for 10^5),
// weights on a curve per species with a spread.  The analysis groups rows
// by Length in fixed classes of 1 and columns by Species, with the number
// of fish and their mean weight in the cells and the mean length of each
// row.  Three charts show one meta-series per species (ChartDrawCases.h):
// scatter of mean weight against mean length, a line chart of mean weight
// over the length classes and stacked bars of the number of fish.
// The series are built once (UpdateSeries, as a run does); the clock runs
// over the drawing alone, so it holds the reads a drawing makes.  Target:
// each drawing within a frame of 16 ms at 10^4 points and within 50 ms at
// 10^5, on one core, release build.  The repetitions are interleaved; the
// medians of their processor times are printed against the targets, and
// the program exits with 1 naming every target missed.
//
// The small tab: the same charts drawn into the picture a chart tab shows
// in an analysis window of 400 x 250 as it opens (a picture of 160 x 194
// beside the diagram pane).
// The chart chooses its layout from what it measures and draws its data
// once, so the small picture costs no more than the maximised one; both
// medians are printed side by side.  The small picture must show the plot,
// not the request to enlarge the window.
//
// With MORVEX_PICTURE_DIR set, each picture a case draws is written there
// once (chart_draw_<case>.png), so that a change of the drawing can be
// held to the pictures before it pixel by pixel.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSize>
#include <QString>

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/ChartCollections.h"
#include "analyses/ReportVariable.h"
#include "bench/ChartDrawCases.h"
#include "bench/DataBenchFile.h"
#include "bench/SurveyAnalysisBench.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/diagrams/AnalysisSeries.h"

namespace {

constexpr int kSpecies = kChartDrawSeries;
constexpr int kRecordsPerCell = 3;

// The Data records and the run of the analysis over them, for Classes
// length classes.
struct TChartBenchRun : TDataBenchProject
{
    explicit TChartBenchRun(int classes)
        : TDataBenchProject(TDataBenchMarks::None, static_cast<qint64>(classes) * kSpecies * kRecordsPerCell),
          analysisOwner(project)
    {
        KIVBinaryDataSet& ds = *data->GetDataset();
        ds.SetDirectMode(true);
        qint64 i = 0;
        for (int c = 0; c < classes; ++c)
            for (int s = 0; s < kSpecies; ++s)
                for (int r = 0; r < kRecordsPerCell; ++r, ++i) {
                    ds.DirectGoto(i);
                    const double l = 10 + c;
                    ds.SetEditText(species, QString::number(101 + s));
                    ds.SetAsFloat(length, l);
                    ds.SetAsFloat(number, 1 + (c + s + r) % 3);
                    const double curve = 20 + 2 * s + 5 * std::sin(0.01 * c * (s + 1)) + 0.001 * l;
                    ds.SetAsFloat(weight, std::round((curve + 0.7 * (r - 1)) * 10) / 10);
                    ds.DirectPost();
                }
        ds.SetDirectMode(false);

        analysis = CreateNode<MxCatchAnalysis>({.Owner = &analysisOwner}, &analysisOwner);
        analysis->SetMakeDefaultCharts(false);
        MxAxisInfo* lengths = analysis->Axis(0);
        lengths->SetGroupField(length);
        lengths->SetIntervalKind(MxIntervalKind::Fixed);
        lengths->SetFixedInterval(1);
        analysis->Axis(1)->SetGroupField(species);
        meanLength = analysis->Axis(1)->AddVariable(SurveyBenchKey(vkLength, msMean, cbIndividuals), QString(), false);
        count = analysis->Axis(2)->AddVariable(SurveyBenchKey(vkIndividuals, msSum), QString(), false);
        meanWeight = analysis->Axis(2)->AddVariable(SurveyBenchKey(vkWeight, msMean, cbIndividuals), QString(), false);
        analysis->RunAnalysis();
    }
    ~TChartBenchRun() override
    {
        if (analysis)
            analysis->Free();
    }

    MxAnalysisChart* MakeChart(ChartKind kind)
    {
        MxAnalysisChart* chart =
            MxAnalysisChart::Create(analysis->GetChartManager(), nullptr, QStringLiteral("Bench"), false);
        chart->SetPlotType(IsScatterChart(kind) ? PlotType::ScatterSingleY : PlotType::CategorySingleY);
        chart->SetTitle(QStringLiteral("Benchmark"));
        chart->SetShowTitle(true);
        MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
        MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
        x->SetDimension(0);
        if (IsScatterChart(kind))
            x->SetSeriesId(MxSeriesId::Create(analysis, {.VarAxis = 1, .VarNodeId = meanLength->GetNodeId()}));
        if (kind == ChartKind::StackedBars)
            y->SetStackSeries(true);
        const MxReportVariable* shown = kind == ChartKind::StackedBars ? count : meanWeight;
        for (int s = 0; s < kSpecies; ++s) {
            auto id = MxSeriesId::Create(analysis, {.VarAxis = 2, .VarNodeId = shown->GetNodeId(), .Column = s});
            AMxMetaSeries* meta =
                chart->CreateMetaSeries(y, nullptr, s + 1, std::move(id), QStringLiteral("S%1").arg(s));
            ShowAsBenchChart(meta, kind);
        }
        chart->UpdateSeries();
        return chart;
    }

    TStandaloneAnalysisOwner analysisOwner;
    MxCatchAnalysis* analysis = nullptr;
    MxReportVariable* meanLength = nullptr;
    MxReportVariable* count = nullptr;
    MxReportVariable* meanWeight = nullptr;
};

// The run of each size, made on first use.
TChartBenchRun& RunOf(int classes)
{
    static std::map<int, std::unique_ptr<TChartBenchRun>> runs;
    std::unique_ptr<TChartBenchRun>& run = runs[classes];
    if (!run)
        run = std::make_unique<TChartBenchRun>(classes);
    return *run;
}

// The points a chart shows: every species in every class with a value.
int PointsOf(MxAnalysisChart* chart)
{
    int points = 0;
    for (AMxMetaSeries* meta : chart->GetAxis(ChartAxisIndex::Y)->GetSeriesList())
        for (AMxSeries* series : meta->GetSeriesList())
            for (int i = 0; i < series->GetCount(); ++i)
                points += std::isnan(series->GetValue(i, SeriesValue::Raw)) ? 0 : 1;
    return points;
}

// Writes the picture of the case into MORVEX_PICTURE_DIR, when it is set.
void KeepCasePicture(const QImage& image, const std::string& name)
{
    const QString folder = qEnvironmentVariable("MORVEX_PICTURE_DIR");
    if (folder.isEmpty())
        return;
    QString file = QString::fromStdString(name);
    file.replace(QLatin1Char('/'), QLatin1Char('_')).remove(QLatin1Char('^'));
    QDir().mkpath(folder);
    image.save(QDir(folder).filePath(QStringLiteral("chart_draw_%1.png").arg(file)));
}

void ShowTab(MxAnalysisChart* chart, QImage& image)
{
    image.fill(Qt::white);
    RenderDiagramTarget(chart, image, QRectF(0, 0, 1597, 1197), 1.0);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_ShowTab(benchmark::State& state, const std::string& name, ChartKind kind, int classes)
{
    TChartBenchRun& run = RunOf(classes);
    MxAnalysisChart* chart = run.MakeChart(kind);
    const int points = PointsOf(chart);
    if (points != classes * kSpecies) {
        state.SkipWithError("the chart does not show a point of every species in every class");
        chart->Free();
        return;
    }
    QImage image(1600, 1200, QImage::Format_RGB32);
    ShowTab(chart, image);  // fonts and glyphs are looked up once
    KeepCasePicture(image, name);
    for (auto _ : state)
        ShowTab(chart, image);
    state.counters["points"] = points;
    chart->Free();
}

const QSize kSmallPicture(160, 194);

void SmallTab(MxAnalysisChart* chart, QImage& image)
{
    image.fill(Qt::white);
    RenderDiagramTarget(chart, image, QRectF(0, 0, kSmallPicture.width() - 3, kSmallPicture.height() - 3), 1.0);
    benchmark::DoNotOptimize(image.constBits());
}

void BM_SmallTab(benchmark::State& state, const std::string& name, ChartKind kind, int classes)
{
    TChartBenchRun& run = RunOf(classes);
    MxAnalysisChart* chart = run.MakeChart(kind);
    QImage image(kSmallPicture, QImage::Format_RGB32);
    {
        image.fill(Qt::white);
        QPainter painter(&image);
        MxChartPlot plot(chart);
        plot.Draw(painter, QRectF(0, 0, kSmallPicture.width() - 3, kSmallPicture.height() - 3), 1.0);
        if (plot.GetFit() == MxChartPlot::Fit::Notice) {
            state.SkipWithError("the small tab shows the notice, not the chart");
            chart->Free();
            return;
        }
    }
    SmallTab(chart, image);  // fonts and glyphs are looked up once
    KeepCasePicture(image, name);
    for (auto _ : state)
        SmallTab(chart, image);
    chart->Free();
}

// The small tab beside the maximised one, by chart.
int ReportSmallTabs(const MedianReporter& reporter)
{
    for (const ChartDrawCase& c : kChartDrawCases) {
        const auto large = reporter.milliseconds.find(c.name);
        const auto small = reporter.milliseconds.find(std::string("SmallTab/") + c.name);
        if (large == reporter.milliseconds.end() || small == reporter.milliseconds.end())
            continue;
        std::printf("%-18s small tab %7.2f ms, maximised %7.2f ms, ratio %.2f\n", c.name, small->second,
                    large->second, small->second / large->second);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    for (const ChartDrawCase& c : kChartDrawCases)
        benchmark::RegisterBenchmark(c.name, BM_ShowTab, std::string(c.name), c.kind, c.pointsPerSeries)
            ->Unit(benchmark::kMillisecond);
    for (const ChartDrawCase& c : kChartDrawCases) {
        const std::string name = std::string("SmallTab/") + c.name;
        benchmark::RegisterBenchmark(name.c_str(), BM_SmallTab, name, c.kind, c.pointsPerSeries)
            ->Unit(benchmark::kMillisecond);
    }
    TDataBenchRun run;
    run.interleavedRepetitions = 5;
    run.report = [](const MedianReporter& reporter) {
        return std::max(ReportChartDrawTargets(reporter), ReportSmallTabs(reporter));
    };
    // The walk display is set before the application runs the benchmarks.
    SetWalkUiFactory([](IStatusDisplay*) { return std::make_unique<TQuietWalkUi>(); });
    const int rc = RunDataBenchmarks(argc, argv, run);
    SetWalkUiFactory({});
    return rc;
}
