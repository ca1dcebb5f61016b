// Every kind of chart and diagram of Morvex2 and Trabex drawn as its view
// draws it, at its default size and 900 px wide: no text may cover
// another, run under or across a legend box not its own, or be cut by the
// picture's edge or a later fill; no legend box may cover another or a
// curve.  The boxes are those the drawing reports, measured with the fonts
// the picture is drawn with (tests/charts/TextCollisions.h).  With
// MORVEX_PICTURE_DIR set every picture is kept there to look at.
#include <functional>
#include <memory>

#include <QDate>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "analyses/AnalysisChart.h"
#include "analyses/CPUEAnalysis.h"
#include "analyses/ChartCollections.h"
#include "analyses/IRIAnalysis.h"
#include "analyses/LeWeRelAnalysis.h"
#include "analyses/LengthWeightCharts.h"
#include "analyses/MaturityChart.h"
#include "analyses/MaturityDiagram.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/trends/Trend.h"
#include "core/store/Units.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBDiagram.h"
#include "selectivity/TbDiagrams.h"
#include "tests/analyses/MaturityFixture.h"
#include "tests/analyses/PresetFixture.h"
#include "tests/charts/StubChart.h"
#include "tests/charts/TextCollisions.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/selectivity/SelChartFixture.h"
#include "tests/selectivity/WorkFiles.h"
#include "tests/support/IRIFixture.h"
#include "tests/support/TestPictures.h"

namespace {

// What one case draws, and what keeps it alive while it is drawn.
class Scene
{
public:
    virtual ~Scene() = default;
    IDiagramTarget* target = nullptr;
};

// --- Morvex2's chart kinds, on the stub chart ------------------------------------------

class StubScene : public Scene
{
public:
    StubScene() { items = CreateNode<TestCollection>({.Owner = &owner, .Caption = "Items"}); }
    ~StubScene() override { items->Free(); }

    StubChart* NewChart(const QStringList& labels, int plotType, const QString& title)
    {
        StubChart* chart = StubChart::Create<StubChart>(items, nullptr, QStringLiteral("Chart"));
        chart->labels = labels;
        chart->SetPlotType(plotType);
        chart->SetTitle(title);
        chart->SetShowTitle(true);
        target = chart;
        return chart;
    }
    MxDiagram* NewDiagram(const QList<StubChart*>& members)
    {
        MxDiagram* diagram = MxDiagram::Create(items, nullptr, QString(), true);
        for (StubChart* member : members)
            diagram->AddLink(member, true);
        target = diagram;
        return diagram;
    }

    FakeNodeOwner owner;
    TestCollection* items = nullptr;
};

QStringList Names(const char* stem, int count)
{
    QStringList labels;
    for (int i = 1; i <= count; ++i)
        labels << QStringLiteral("%1 %2").arg(QLatin1String(stem)).arg(i);
    return labels;
}

// An axis title of the user's own (the stub has no analysis to name it).
void Title(StubChart* chart, int axis, const QString& text)
{
    MxChartAxis* a = chart->GetAxis(axis);
    a->SetDefaultLabel(false);
    a->SetLabelText(text);
}

// The default layout draws no frames: the legends get a pen so that their
// boxes show in the kept pictures.
void Frames(StubChart* chart)
{
    for (int e : {kGeChartTitle, kGeSeriesLegend, kGeMeanLegend, kGeCategoryLegend, kGeZScaleLegend})
        chart->GetLayout()->SetPenStyle(e, 0);
}

class MeanMetaSeries : public MxMetaSeries
{
public:
    using MxMetaSeries::MxMetaSeries;
    bool IsMeanSeries() const override { return true; }
};

std::unique_ptr<Scene> CategoryBars()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart(Names("Net", 6), PlotType::CategorySingleY, "Catch per net");
    Title(chart, ChartAxisIndex::Y, "Catch (n)");
    Title(chart, ChartAxisIndex::X, "Net");
    chart->SetShowMeanLegend(true);
    chart->SetShowSeriesLegend(true);
    for (const char* gear : {"Gillnet", "Trapnet"}) {
        chart->data[gear] = StubPoints{{12, 37, 25, 0, 30, 19}, {5, 8, 4, 2, 9, 3}, {3, 4, 5, 0, 7, 4}};
        MxMetaSeries* meta = MxMetaSeries::Create<MeanMetaSeries>(chart->GetAxis(ChartAxisIndex::Y), 0,
                                                                  QLatin1String(gear), nullptr);
        meta->SetBarPlot(true);
        meta->SetHasSampleSize(true);
        meta->SetShowSEInterval(true);
    }
    Frames(chart);
    return scene;
}

std::unique_ptr<Scene> StackedBars()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart({"2018", "2019", "2020", "2021"}, PlotType::CategorySingleY, "Stacked catch");
    Title(chart, ChartAxisIndex::Y, "Catch (kg)");
    Title(chart, ChartAxisIndex::X, "Year");
    chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
    chart->AddValues(ChartAxisIndex::Y, "Perch", {8, 8, 6, 9}, true);
    chart->AddValues(ChartAxisIndex::Y, "Roach", {3, 4, 7, 2}, true);
    chart->AddValues(ChartAxisIndex::Y, "Pike", {1, 2, 1, 3}, true);
    Frames(chart);
    return scene;
}

std::unique_ptr<Scene> ScatterTrend()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart({}, PlotType::ScatterSingleY, "Length and weight");
    Title(chart, ChartAxisIndex::Y, "Weight (g)");
    Title(chart, ChartAxisIndex::X, "Length (cm)");
    chart->starts = {2, 5, 9, 14, 18, 23, 27, 31, 36};
    chart->widths.assign(chart->starts.size(), 0);
    MxMetaSeries* meta =
        chart->Add(ChartAxisIndex::Y, "Sample", StubPoints{{3, 7, 12, 15, 21, 24, 30, 33, 38}, {}, {}});
    meta->SetScatterPlot(true);
    meta->SetShowTrend(true);
    meta->SetShowCIBand(true);
    meta->SetShowTrendLegend(true);
    MxTrend* trend = meta->GetTrend();
    trend->SetFunctionType(kTrendLinear);
    trend->SetShowFunctionType(true);
    trend->SetShowCoefficients(true);
    trend->SetShowR2(true);
    trend->SetDefaultLegendPos(true);
    Frames(chart);
    return scene;
}

std::unique_ptr<Scene> LogAxis()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart(Names("St", 24), PlotType::CategorySingleY, "Densities");
    Title(chart, ChartAxisIndex::Y, "Fish per ha");
    Title(chart, ChartAxisIndex::X, "Station");
    chart->SetLog10(true);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetLogTransform(true);
    y->SetLogScale(true);
    y->SetPow10Ticks(true);
    std::vector<double> densities;
    for (int i = 0; i < 24; ++i)
        densities.push_back(0.05 * std::pow(10.0, 4.0 * std::sin(i * 0.15) * std::sin(i * 0.15)));
    MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "Density", densities);
    meta->SetScatterPlot(true);
    meta->SetLinePlot(true);
    Frames(chart);
    return scene;
}

std::unique_ptr<Scene> DateAxis(QDate from, QDate to, int stepDays)
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart({}, PlotType::ScatterSingleY, "Water temperature");
    Title(chart, ChartAxisIndex::Y, "°C");
    Title(chart, ChartAxisIndex::X, "Date");
    chart->dateX = true;
    std::vector<double> values;
    for (QDate d = from; d <= to; d = d.addDays(stepDays)) {
        chart->starts.push_back(DayNumberOf(d));
        values.push_back(9 + 10 * std::cos(from.daysTo(d) / 365.0 * 2 * 3.14159));
    }
    chart->widths.assign(chart->starts.size(), 0);
    MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "Temperature", values);
    meta->SetScatterPlot(true);
    meta->SetLinePlot(true);
    Frames(chart);
    return scene;
}

// Catch in numbers and weight by species on two Y axes, as the CPUE figure
// draws them, with the series legend on.
std::unique_ptr<Scene> DoubleY()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart({"Perca fluviatilis", "Rutilus rutilus", "Esox lucius", "Abramis brama"},
                                       PlotType::CategoryDoubleY, "Total");
    Title(chart, ChartAxisIndex::Y, "CPUE-N (n/set)");
    Title(chart, ChartAxisIndex::SecondY, "CPUE-W (kg/set)");
    Title(chart, ChartAxisIndex::X, "Species");
    chart->SetShowSeriesLegend(true);
    chart->AddValues(ChartAxisIndex::Y, "CPUE-N", {120, 310, 22, 85}, true);
    MxMetaSeries* weight = chart->AddValues(ChartAxisIndex::SecondY, "CPUE-W", {14.5, 22.1, 9.8, 30.2});
    weight->SetScatterPlot(true);
    weight->SetLinePlot(true);
    Frames(chart);
    return scene;
}

std::unique_ptr<Scene> SplitDoubleY()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart(Names("Net", 5), PlotType::CategoryDoubleY, "Catch and effort");
    Title(chart, ChartAxisIndex::Y, "Catch (n)");
    Title(chart, ChartAxisIndex::SecondY, "Effort (h)");
    Title(chart, ChartAxisIndex::X, "Net");
    chart->GetAxis(ChartAxisIndex::X)->SetDirection(AxisDirection::North);
    chart->GetAxis(ChartAxisIndex::Y)->SetDirection(AxisDirection::West);
    chart->GetAxis(ChartAxisIndex::SecondY)->SetDirection(AxisDirection::East);
    chart->SetShowSeriesLegend(true);
    chart->AddValues(ChartAxisIndex::Y, "Catch", {12, 30, 22, 8, 17}, true);
    chart->AddValues(ChartAxisIndex::SecondY, "Effort", {4, 6, 5, 3, 7}, true);
    Frames(chart);
    return scene;
}

std::unique_ptr<Scene> MultipleY()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart({"Jan", "Apr", "Jul", "Oct"}, PlotType::CategoryMultipleY, "Length by month");
    Title(chart, ChartAxisIndex::Y, "Length (cm)");
    Title(chart, ChartAxisIndex::X, "Month");
    chart->yLabels = {"10-12", "12-14", "14-16", "16-18", "18-20", "20-22", "22-24", "24-26"};
    chart->yStarts = {10, 12, 14, 16, 18, 20, 22, 24};
    chart->yWidths.assign(chart->yStarts.size(), 2);
    chart->yIntervalStep = 2;
    chart->SetShowZScaleLegend(true);
    StubPoints frequencies;
    frequencies.byCategory = {{2, 9, 21, 14, 6, 2, 0, 0},
                              {0, 3, 12, 30, 18, 7, 1, 0},
                              {0, 0, 4, 15, 37, 20, 8, 2},
                              {0, 0, 1, 6, 19, 28, 13, 5}};
    chart->Add(ChartAxisIndex::SecondY, "Frequency", std::move(frequencies), true);
    Frames(chart);
    return scene;
}

// Two charts under a title with subtitle 1 on the left and subtitle 2 on
// the right, and the legend text at its default place.
std::unique_ptr<Scene> DiagramWithSubtitles(int position1, int position2)
{
    auto scene = std::make_unique<StubScene>();
    QList<StubChart*> charts;
    for (const char* title : {"Spring", "Autumn"}) {
        StubChart* chart = scene->NewChart(Names("Net", 4), PlotType::CategorySingleY, QLatin1String(title));
        Title(chart, ChartAxisIndex::Y, "Catch (n)");
        Title(chart, ChartAxisIndex::X, "Net");
        chart->AddValues(ChartAxisIndex::Y, "Catch", {12, 30, 22, 8}, true);
        charts << chart;
    }
    MxDiagram* diagram = scene->NewDiagram(charts);
    diagram->SetTitle(QStringLiteral("Catch by season"));
    diagram->SetShowTitle(true);
    diagram->SetSubtitle1(QStringLiteral("Lake survey 2004, all stations"));
    diagram->SetSubtitle2(QStringLiteral("Gillnets of 10 to 60 mm"));
    diagram->SetShowSubtitle1(true);
    diagram->SetShowSubtitle2(true);
    diagram->SetSubtitle1Pos(position1);
    diagram->SetSubtitle2Pos(position2);
    return scene;
}

// --- the analyses' preset figures ---------------------------------------------------

template <class Fixture>
class FixtureScene : public Scene
{
public:
    Fixture fixture;
};

std::unique_ptr<Scene> MaturityOgive()
{
    auto scene = std::make_unique<FixtureScene<OgiveFixture>>();
    OgiveFixture& f = scene->fixture;
    f.AddFish("F", kFemales);
    f.AddFish("M", kMales);
    f.Run();
    MxMaturityChart* chart = f.Ogive();
    chart->SetShow2575(true);
    scene->target = f.DiagramOf(chart);
    return scene;
}

// Species 12 "Alpha alpha", six fish with one far off the curve.
class LengthWeightFixture : public PresetFixture
{
public:
    LengthWeightFixture()
    {
        ResetLengthWeightCoefficients();
        IMxDBColumn* length = data->FindColumnByCaption(QStringLiteral("Length"));
        length->SetUnit(FindUnit(length->GetUnits(), QStringLiteral("cm")));
        AppendRecords(*data, {"Date", "Station", "Gear", "Mesh", "Relative effort", "Species", "Number", "Length",
                              "Weight", "Rank"},
                      {{"01/06/2007", "1", "GN", "50", "1", "1", "1", "10", "12", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "1", "1", "15", "40", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "1", "1", "20", "85", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "1", "1", "25", "170", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "1", "1", "30", "280", "0"},
                       {"01/06/2007", "1", "GN", "50", "1", "1", "1", "20", "300", "0"}});
        analysis = CreateNode<MxLeWeRelAnalysis>({.Owner = owner.get()}, owner.get());
        analysis->RunAnalysis();
    }
    ~LengthWeightFixture() { ResetLengthWeightCoefficients(); }
    MxLeWeRelAnalysis* LengthWeight() const { return static_cast<MxLeWeRelAnalysis*>(analysis); }
};

std::unique_ptr<Scene> LengthWeight(bool condition)
{
    auto scene = std::make_unique<FixtureScene<LengthWeightFixture>>();
    MxLeWeRelAnalysis* analysis = scene->fixture.LengthWeight();
    scene->target = condition ? static_cast<IDiagramTarget*>(analysis->ConditionDiagram())
                              : static_cast<IDiagramTarget*>(analysis->WeightDiagram());
    return scene;
}

// Three samples of two species, effort from the duration.
class RatesFixture : public PresetFixture
{
public:
    RatesFixture()
    {
        AddCatch({{"1", "1", "10", "10000", "1", "2004-01-15"},
                  {"1", "2", "4", "1000", "1", "2004-01-15"},
                  {"2", "1", "30", "30000", "2", "2004-03-15"},
                  {"2", "2", "2", "2000", "2", "2004-03-15"},
                  {"3", "1", "8", "8000", "1", "2004-05-15"},
                  {"3", "2", "6", "3000", "1", "2004-05-15"}});
        Project()->Database()->GetDataSourceTable()->SetEffortExpression(0, QStringLiteral("Field('Duration')"));
    }
};

// The first diagram a preset kind's run makes.
template <class Fixture, class Kind>
std::unique_ptr<Scene> PresetDiagram()
{
    auto scene = std::make_unique<FixtureScene<Fixture>>();
    MxCatchAnalysis* analysis = scene->fixture.template New<Kind>();
    analysis->RunAnalysis();
    scene->target = dynamic_cast<IDiagramTarget*>(analysis->GetDiagramManager()->GetItem(0));
    return scene;
}

// --- Trabex's diagrams -------------------------------------------------------------------

// The program's collection of charts and diagrams over a work file, with
// the window's part played here.
class TrabexScene : public Scene, public ITbMainWindow
{
public:
    explicit TrabexScene(const QByteArray& workFile)
    {
        app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("work.tbe"), workFile));
        diagrams = CreateNode<TbDiagrams>({.AddToTree = false}, this);
        diagrams->CreateObjects();
        diagrams->BeginRefresh();
    }
    ~TrabexScene() override { diagrams->Free(); }

    MxSelPlotApp& GetSelPlotApp() override { return app; }
    void RefreshPhase(bool) override {}
    TView* GetCurrentView() const override { return nullptr; }

    // The estimate phase after a run of the model.
    void Estimate(int model)
    {
        app.Engine.SetModelIndex(model);
        app.RunEstimation();
        diagrams->RefreshSelectionCurve();
        diagrams->RefreshResults();
    }

    QTemporaryDir dir;
    MxSelPlotApp app;
    TbDiagrams* diagrams = nullptr;
};

std::unique_ptr<Scene> TrabexDiagram(const QByteArray& workFile, int model, TbDiagrams::Object object)
{
    auto scene = std::make_unique<TrabexScene>(workFile);
    if (object == TbDiagrams::ExploreDiagramObject)
        scene->diagrams->RefreshExplore();
    else if (object != TbDiagrams::LFQDiagramObject)
        scene->Estimate(model);
    scene->target = dynamic_cast<IDiagramTarget*>(scene->diagrams->ConfigurationObject(object));
    return scene;
}

// The catch curve of the first explored gear.
std::unique_ptr<Scene> TrabexCatchCurve()
{
    auto scene = std::make_unique<TrabexScene>(kD2WorkFile);
    scene->target = dynamic_cast<IDiagramTarget*>(scene->diagrams->RefreshExplore().value(0));
    return scene;
}

// Eight meshes whose mean lengths rise from 20 to 37 cm, with each gear's
// mean and SD in the header as Morvex2 writes them.
const QByteArray& EightMeshes()
{
    static const QByteArray file = [] {
        const CatchData data = EightMeshData();
        QByteArray text = WorkFileOf(data, "Eight");
        for (std::size_t j = 0; j < data.sizes.size(); ++j) {
            double n = 0, sum = 0, squares = 0;
            for (std::size_t i = 0; i < data.midpoints.size(); ++i) {
                n += data.catches[j][i];
                sum += data.catches[j][i] * data.midpoints[i];
                squares += data.catches[j][i] * data.midpoints[i] * data.midpoints[i];
            }
            const double mean = sum / n;
            const double sd = std::sqrt((squares - n * mean * mean) / (n - 1));
            const QByteArray plain = QByteArray::number(n, 'f', 3) + "\t0\t0\t1\t1\r\n";
            text.replace(text.indexOf(plain), plain.size(),
                         QByteArray::number(n, 'f', 3) + '\t' + QByteArray::number(mean, 'f', 3) + '\t'
                             + QByteArray::number(sd, 'f', 3) + "\t1\t1\r\n");
        }
        return text;
    }();
    return file;
}

constexpr int kNormalScale = 1;
constexpr int kBiModal = 4;

// --- the table --------------------------------------------------------------------------

constexpr QSize kMorvex(800, 600);
// A narrow window (the analysis window as it opens).
constexpr QSize kNarrow(450, 450);
constexpr QSize kTrabex(966, 600);
// The picture in Trabex's window at its own default size (800 x 600 less
// the bars, the phase panel and the diagram pane).
constexpr QSize kTrabexWindow(666, 490);

struct TextCase
{
    const char* name;
    std::function<std::unique_ptr<Scene>()> make;
    QSize size;  // the default picture
    double scale = 1.0;
};

const std::vector<TextCase>& Cases()
{
    static const std::vector<TextCase> cases = {
        {"category_bars", CategoryBars, kMorvex},
        {"stacked_bars", StackedBars, kMorvex},
        {"scatter_trend", ScatterTrend, kMorvex},
        {"log_axis", LogAxis, kMorvex},
        {"date_axis_months", [] { return DateAxis(QDate(2020, 8, 3), QDate(2021, 4, 20), 14); }, kMorvex},
        {"date_axis_years", [] { return DateAxis(QDate(2011, 6, 15), QDate(2020, 3, 20), 91); }, kMorvex},
        {"double_y", DoubleY, kMorvex},
        {"double_y_scale_300", DoubleY, kMorvex, 3.0},
        {"split_double_y", SplitDoubleY, kMorvex},
        {"multiple_y", MultipleY, kMorvex},
        {"diagram_subtitles_left_right",
         [] { return DiagramWithSubtitles(SubtitlePos::Left, SubtitlePos::Right); }, kMorvex},
        {"diagram_subtitles_up_down", [] { return DiagramWithSubtitles(SubtitlePos::Up, SubtitlePos::Down); },
         kMorvex},
        {"maturity_ogive", MaturityOgive, kMorvex},
        {"length_weight", [] { return LengthWeight(false); }, kMorvex},
        {"length_weight_narrow", [] { return LengthWeight(false); }, kNarrow},
        {"length_condition", [] { return LengthWeight(true); }, kMorvex},
        {"cpue_by_species", PresetDiagram<RatesFixture, MxCPUEBySpeciesAnalysis>, kMorvex},
        {"cpue_by_time", PresetDiagram<RatesFixture, MxCPUEByTimeAnalysis>, kMorvex},
        {"iri", PresetDiagram<IRIFixture, MxIRIAnalysis>, kMorvex},
        {"trabex_gear_range", [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::LFQDiagramObject); },
         kTrabex},
        {"trabex_explore",
         [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::ExploreDiagramObject); }, kTrabex},
        {"trabex_explore_eight_meshes",
         [] { return TrabexDiagram(EightMeshes(), kNormalScale, TbDiagrams::ExploreDiagramObject); }, kTrabex},
        {"trabex_catch_curve", TrabexCatchCurve, kTrabex},
        {"trabex_selection_curves",
         [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::CatchProbDiagramObject); }, kTrabex},
        {"trabex_selection_curves_bimodal",
         [] { return TrabexDiagram(EightMeshes(), kBiModal, TbDiagrams::CatchProbDiagramObject); }, kTrabex},
        {"trabex_fitted",
         [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::LFQFittedDiagramObject); }, kTrabex},
        {"trabex_residuals",
         [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::LFQResidualDiagramObject); }, kTrabex},
        {"trabex_mean_sd",
         [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::ResultMeanSDDiagramObject); }, kTrabex},
        {"trabex_mean_sd_eight_meshes",
         [] { return TrabexDiagram(EightMeshes(), kNormalScale, TbDiagrams::ResultMeanSDDiagramObject); }, kTrabex},
        {"trabex_selection_curves_window",
         [] { return TrabexDiagram(EightMeshes(), kBiModal, TbDiagrams::CatchProbDiagramObject); }, kTrabexWindow},
        {"trabex_corrected_all",
         [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::CorrectedAllDiagram); }, kTrabex},
        {"trabex_corrected_range",
         [] { return TrabexDiagram(kD2WorkFile, kNormalScale, TbDiagrams::CorrectedRangeDiagram); }, kTrabex},
    };
    return cases;
}

// Draws the target as its view does: into the picture less a frame of two
// pixels at the right and bottom.
QStringList DrawAndCheck(IDiagramTarget* target, QSize size, double scale, const QString& picture)
{
    TextBoxCanvas canvas(size);
    std::unique_ptr<MxDiagramTargetPlot> plot = target->CreatePlot(nullptr);
    if (!plot)
        return {QStringLiteral("no plot")};
    plot->Draw(canvas.Painter(), QRectF(0, 0, size.width() - 3, size.height() - 3), scale);
    KeepPicture(canvas.Image(), picture);
    return TextCollisions(canvas.Log(), canvas.Picture());
}

}  // namespace

TEST(ChartTexts, NoTextCollidesOrIsCut)
{
    for (const TextCase& c : Cases()) {
        // The object scale enlarges what is drawn, not the picture.
        for (const QSize size : {c.size, QSize(900, c.size.height())}) {
            const QString name = QStringLiteral("%1_%2x%3").arg(QLatin1String(c.name)).arg(size.width()).arg(size.height());
            std::unique_ptr<Scene> scene = c.make();
            ASSERT_NE(scene->target, nullptr) << c.name;
            const QStringList faults = DrawAndCheck(scene->target, size, c.scale, name + QStringLiteral(".png"));
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
        }
    }
}

// The check itself: a series legend the user dragged onto the Y axis'
// title and labels at the top left reads as a legend over texts; dragged
// into the bottom right corner, as texts past the picture's edge.
TEST(ChartTexts, ALegendOverTheLabelsOrPastTheEdgeIsReported)
{
    struct Case
    {
        QPointF at;
        QString fault;
    };
    for (const Case& c : {Case{{0.0, 0.06}, QStringLiteral("overlap")},
                          Case{{0.97, 0.97}, QStringLiteral("is cut by the picture's edge")}}) {
        std::unique_ptr<Scene> scene = CategoryBars();
        auto* chart = dynamic_cast<StubChart*>(scene->target);
        ASSERT_NE(chart, nullptr);
        chart->SetDefaultSeriesLegendPos(false);
        chart->SetSeriesLegendPos(c.at);
        const QStringList faults = DrawAndCheck(chart, kMorvex, 1.0, QStringLiteral("legend_dragged.png"));
        EXPECT_FALSE(faults.filter(c.fault).isEmpty())
            << c.fault.toStdString() << ":\n" << faults.join('\n').toStdString();
    }
}
