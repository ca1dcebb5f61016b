// Every kind of chart and diagram of Morvex2 and Trabex drawn as its view
// draws it, at its default size and 900 px wide: no text may cover
// another, run under or across a legend box not its own, or be cut by the
// picture's edge or a later fill; no legend box may cover another or a
// curve.  The boxes are those the drawing reports, measured with the fonts
// the picture is drawn with (tests/charts/TextCollisions.h).  With
// MORVEX_PICTURE_DIR set every picture is kept there to look at.
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <span>

#include <QDate>
#include <QRegularExpression>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisManager.h"
#include "analyses/ui/AnalysisInstall.h"
#include "analyses/CPUEAnalysis.h"
#include "analyses/ChartCollections.h"
#include "analyses/IRIAnalysis.h"
#include "analyses/LeWeRelAnalysis.h"
#include "analyses/LengthWeightCharts.h"
#include "analyses/MaturityChart.h"
#include "analyses/MaturityDiagram.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/ChartPlot.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/trends/Trend.h"
#include "charts/ui/DiagramTargetView.h"
#include "core/ui/WidgetHelpers.h"
#include "charts/diagrams/IPagedView.h"
#include "core/store/Units.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBDiagram.h"
#include "selectivity/TbDiagrams.h"
#include "tests/analyses/MaturityFixture.h"
#include "tests/analyses/PresetFixture.h"
#include "tests/chart_texts/ShownCharts.h"
#include "tests/charts/StubChart.h"
#include "tests/charts/TextCollisions.h"
#include "tests/core/NodeTestSupport.h"
#include "tests/project/TableWindowSupport.h"
#include "tests/selectivity/SelChartFixture.h"
#include "tests/selectivity/WorkFiles.h"
#include "tests/support/ChartScenes.h"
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
        return Adopt(chart_scenes::NewChart(items, labels, plotType, title));
    }
    StubChart* Adopt(StubChart* chart)
    {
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

using chart_scenes::Frames;
using chart_scenes::Title;

// One of the scenes the gallery draws too.
std::unique_ptr<Scene> Shared(StubChart* (*make)(QObject* owner))
{
    auto scene = std::make_unique<StubScene>();
    scene->Adopt(make(scene->items));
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

// The diagram's title and both subtitles shown, at their positions.
void ShowTexts(MxDiagram* diagram, const char* title, const char* subtitle1, int position1, const char* subtitle2,
               int position2)
{
    diagram->SetTitle(QLatin1String(title));
    diagram->SetShowTitle(true);
    diagram->SetSubtitle1(QLatin1String(subtitle1));
    diagram->SetSubtitle2(QLatin1String(subtitle2));
    diagram->SetShowSubtitle1(true);
    diagram->SetShowSubtitle2(true);
    diagram->SetSubtitle1Pos(position1);
    diagram->SetSubtitle2Pos(position2);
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
    ShowTexts(scene->NewDiagram(charts), "Catch by season", "Lake survey 2004, all stations", position1,
              "Gillnets of 10 to 60 mm", position2);
    return scene;
}

// One chart under subtitles of many lines in a narrow picture, as the
// length-weight diagram's explanation of its outliers.
std::unique_ptr<Scene> LowDiagramWithLongSubtitles()
{
    auto scene = std::make_unique<StubScene>();
    StubChart* chart = scene->NewChart(Names("Net", 3), PlotType::CategorySingleY, "Total");
    chart->AddValues(ChartAxisIndex::Y, "Catch", {12, 30, 22}, true);
    ShowTexts(scene->NewDiagram({chart}), "All species", "Length-Weight relationship of the lake's gillnet catch",
              SubtitlePos::Up, "= possible outliers (>20.0% deviation between expected and observed length)",
              SubtitlePos::Down);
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
        {"category_bars", [] { return Shared(CategoryBarsScene); }, kMorvex},
        {"stacked_bars", [] { return Shared(StackedBarsScene); }, kMorvex},
        {"scatter_trend", [] { return Shared(ScatterTrendScene); }, kMorvex},
        {"log_axis", [] { return Shared(LogAxisScene); }, kMorvex},
        {"date_axis_months", [] { return Shared(DateAxisMonthsScene); }, kMorvex},
        {"date_axis_years", [] { return Shared(DateAxisYearsScene); }, kMorvex},
        {"double_y", DoubleY, kMorvex},
        {"double_y_scale_300", DoubleY, kMorvex, 3.0},
        {"split_double_y", [] { return Shared(SplitDoubleYScene); }, kMorvex},
        {"multiple_y", [] { return Shared(MultipleYScene); }, kMorvex},
        {"diagram_subtitles_left_right",
         [] { return DiagramWithSubtitles(SubtitlePos::Left, SubtitlePos::Right); }, kMorvex},
        {"diagram_subtitles_up_down", [] { return DiagramWithSubtitles(SubtitlePos::Up, SubtitlePos::Down); },
         kMorvex},
        // Too low for every line of its subtitles and its chart.
        {"diagram_long_subtitles_low", LowDiagramWithLongSubtitles, QSize(205, 186)},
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

// --- Morvex2's analyses in their windows, over a survey ----------------------------------

// The species of a lake survey caught in gillnets of ten meshes: long Latin
// names, and lengths (cm) either skewed towards the small fish (a strong
// year class of young) or in two modes (young and adults).
struct SurveySpecies
{
    const char* latin;
    double young;     // the mode of the young
    double adult;     // the mode of the adults; 0 for a skewed spread
    double adultShare;
};

constexpr SurveySpecies kSurveySpecies[] = {
    {"Oreochromis niloticus niloticus", 12, 34, 0.4},
    {"Lates niloticus", 18, 62, 0.3},
    {"Rastrineobola argentea", 5, 0, 0},
    {"Haplochromis (Yssichromis) laparogramma", 7, 0, 0},
    {"Clarias gariepinus", 22, 48, 0.5},
    {"Protopterus aethiopicus aethiopicus", 30, 0, 0},
    {"Synodontis victoriae", 14, 24, 0.6},
    {"Brycinus sadleri", 9, 0, 0},
    {"Schilbe intermedius", 11, 21, 0.5},
    {"Labeo victorianus", 16, 0, 0},
    {"Mormyrus kannume", 19, 38, 0.35},
};
constexpr int kSurveyMeshes[] = {10, 12, 16, 19, 24, 29, 35, 43, 55, 70};

// Twelve species of a temperate lake's gillnet survey.
constexpr SurveySpecies kLakeSpecies[] = {
    {"Perca fluviatilis", 9, 22, 0.4},      {"Gymnocephalus cernua", 8, 0, 0},
    {"Rutilus rutilus", 10, 20, 0.5},       {"Abramis brama", 14, 38, 0.4},
    {"Lepomis macrochirus", 7, 16, 0.5},    {"Esox lucius", 25, 55, 0.5},
    {"Sander lucioperca", 18, 45, 0.3},     {"Blicca bjoerkna", 9, 20, 0.4},
    {"Scardinius erythrophthalmus", 9, 0, 0}, {"Coregonus lavaretus", 15, 32, 0.5},
    {"Osmerus eperlanus", 7, 0, 0},         {"Tinca tinca", 16, 35, 0.5},
};

// The analyses are installed before the project opens (it makes its
// analysis collection through them) and taken away after it closed.
struct AnalysesInstalled
{
    AnalysesInstalled() { InstallAnalyses(); }
    ~AnalysesInstalled()
    {
        UninstallAnalysisManager();
        MxCatchAnalysis::SetViewFactory({});
    }
};

// A laptop's screen of 1366 x 768 with a panel of 32 px at its foot stands
// in for the system's while it lives.
struct LaptopScreen
{
    LaptopScreen()
    {
        SetScreenAreaHook([](const QWidget*) { return QRect(0, 0, 1366, 768 - 32); });
    }
    ScopedProcessHooks hooks;
};

// The application's font of Points as a desktop sets it: before the
// program makes its first window.  The font before comes back after the
// windows are gone, so that no later test draws at this size.
struct DesktopFont
{
    explicit DesktopFont(int points) : before(QApplication::font())
    {
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), points));
    }
    ~DesktopFont() { QApplication::setFont(before); }
    DesktopFont(const DesktopFont&) = delete;
    DesktopFont& operator=(const DesktopFont&) = delete;
    QFont before;
};

// Morvex2's main window as large as a laptop's screen lets it be
// (1366 x 768 less the panel, the frame and the title bar) over a project
// whose survey is generated from Seed: 11 species, 10 meshes, six stations
// and a year of monthly samples.  Points is the size of the desktop's
// font, which the windows, the pane and the charts' texts take.
class SurveyWindow : public LaptopScreen, public AnalysesInstalled, public DesktopFont, public TableWindowTest
{
public:
    explicit SurveyWindow(unsigned seed, int points = 9, std::span<const SurveySpecies> kinds = kSurveySpecies)
        : DesktopFont(points), TableWindowTest(points), m_species(kinds)
    {
        // The offscreen screen is smaller: the window is given the room a
        // maximised one has on the laptop.
        form.setWindowState(Qt::WindowNoState);
        form.resize(1358, 702);
        QApplication::processEvents();
        AMxProjectProperties* properties = Properties();
        properties->SetFirstGonadalStage(1);
        properties->SetGonadalStages(4);
        QList<QStringList> species;
        for (int i = 0; i < int(m_species.size()); ++i)
            species.append({QString::number(i + 1), QLatin1String(m_species[i].latin)});
        AppendRecords(*Table(QStringLiteral("Species")), {"Species Id", "Latin name"}, species);
        QList<QStringList> meshes;
        for (int mesh : kSurveyMeshes)
            meshes.append({QStringLiteral("GN"), QString::number(mesh), QStringLiteral("Gillnet"),
                           QStringLiteral("%1 mm").arg(mesh)});
        AppendRecords(*Table(QStringLiteral("Gear")), {"Gear Id", "Mesh Id", "Gear name", "Mesh label"}, meshes);
        AddSurvey(seed);
    }
    void TestBody() override {}

    MxAnalysisManager* Manager() const
    {
        return dynamic_cast<MxAnalysisManager*>(Project()->GetAnalysisManager());
    }

    // An analysis of the kind, run, in the window a new analysis opens in.
    MxCatchAnalysis* RunKind(int kind)
    {
        MxCatchAnalysis* analysis = Manager()->CreateAnalysisOfKind(kind, nullptr);
        QApplication::processEvents();
        AnsweringWarnings([&] {
            if (analysis)
                analysis->RunAnalysis();
        });
        return analysis;
    }

    // On a survey whose fish mature at every length the ogive's logistic
    // fit may fail and its first showing after the run warns so: while Run
    // runs warnings are answered, an error box still fails the test.
    template <class Run>
    void AnsweringWarnings(Run run)
    {
        Messages().setLenient(true);
        const auto askedBefore = Messages().asked().size();
        run();
        QApplication::processEvents();
        Messages().setLenient(false);
        for (auto i = askedBefore; i < Messages().asked().size(); ++i)
            EXPECT_EQ(Messages().asked()[i].kind, MsgKind::Warning) << Messages().asked()[i].text.toStdString();
    }

    // The picture the target's tab shows in the analysis' window: at the
    // size a window opens from the tree, as narrow but taller, at one
    // between that and the workspace, and maximised.  It fills the tab's
    // area, or is larger and scrolls where a diagram's charts need more.
    QList<QSize> PictureSizes(MxCatchAnalysis* analysis, IDiagramTarget* target)
    {
        const QSize workspace = form.MdiArea()->viewport()->size();
        QList<QSize> sizes;
        // 400 x 460: as narrow as a new window, made taller.
        for (const QSize& outer : {QSize(400, 250), QSize(400, 460), (QSize(400, 250) + workspace) / 2}) {
            MxDiagramTargetView* view = ShowAt(analysis, target, outer);
            if (!view)
                return {};
            sizes << view->Picture().size();
        }
        ShowMaximised(analysis, target);
        sizes << dynamic_cast<MxDiagramTargetView*>(dynamic_cast<AVisibleNodeComponentImpl*>(target)->GetView())
                     ->Picture()
                     .size();
        ShowAt(analysis, target, QSize(400, 250));
        return sizes;
    }

    // The target's tab shown in the analysis' window of the Outer size;
    // its view, null when the target has no tab.
    MxDiagramTargetView* ShowAt(MxCatchAnalysis* analysis, IDiagramTarget* target, QSize outer)
    {
        IPagedView* paged = AnalysisPagedView(analysis);
        auto* node = dynamic_cast<AVisibleNodeComponentImpl*>(target);
        QMdiSubWindow* window = form.MdiArea()->currentSubWindow();
        if (!paged || !node || !window)
            return nullptr;
        AnsweringWarnings([&] { paged->SelectView(node->GetView()); });
        auto* view = dynamic_cast<MxDiagramTargetView*>(node->GetView());
        if (!view || !view->ScrollBox())
            return nullptr;
        window->showNormal();
        window->resize(outer);
        QApplication::processEvents();
        return view;
    }

    // The target's tab shown in the analysis' window maximised.
    void ShowMaximised(MxCatchAnalysis* analysis, IDiagramTarget* target)
    {
        IPagedView* paged = AnalysisPagedView(analysis);
        auto* node = dynamic_cast<AVisibleNodeComponentImpl*>(target);
        QMdiSubWindow* window = form.MdiArea()->currentSubWindow();
        if (!paged || !node || !window)
            return;
        paged->SelectView(node->GetView());
        window->showMaximized();
        QApplication::processEvents();
    }

private:
    std::span<const SurveySpecies> m_species;

    // One record per fish; a sample is a station's net of one mesh on a
    // day of the month.
    void AddSurvey(unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> uniform(0, 1);
        std::normal_distribution<double> normal(0, 1);
        MxDBTable& data = *Table(QStringLiteral("Data"));
        KIVBinaryDataSet& ds = *data.GetDataset();
        const auto field = [&data](const char* caption) {
            return data.FindColumnByCaption(QLatin1String(caption))->GetField();
        };
        for (int month = 1; month <= 12; ++month)
            for (int station = 1; station <= 6; ++station) {
                const int mesh = kSurveyMeshes[(month + station) % std::size(kSurveyMeshes)];
                const int fish = 4 + static_cast<int>(uniform(random) * 6);
                for (int f = 0; f < fish; ++f) {
                    const auto s = static_cast<int>(uniform(random) * m_species.size());
                    const SurveySpecies& kind = m_species[s];
                    const bool adult = kind.adult > 0 && uniform(random) < kind.adultShare;
                    // A skewed spread: the young's mode times a log-normal.
                    const double length = adult ? kind.adult + 0.12 * kind.adult * normal(random)
                                                : kind.young * std::exp(0.35 * std::abs(normal(random)));
                    const double cm = std::max(2.0, std::round(length * 2) / 2);
                    ds.Append();
                    ds.SetAsFloat(field("Date"), EncodeDate(2007, month, 1 + station * 3));
                    ds.SetAsFloat(field("Station"), station);
                    ds.SetFieldText(field("Gear"), QStringLiteral("GN"));
                    ds.SetAsFloat(field("Mesh"), mesh);
                    ds.SetAsFloat(field("Relative effort"), 100);
                    ds.SetAsFloat(field("Duration"), 12);
                    ds.SetAsFloat(field("Setting type"), 0);
                    ds.SetAsFloat(field("Species"), s + 1);
                    ds.SetAsFloat(field("Number"), 1);
                    ds.SetAsFloat(field("Length"), cm);
                    ds.SetAsFloat(field("Weight"), std::round(0.011 * cm * cm * cm * std::exp(0.1 * normal(random))));
                    ds.SetFieldText(field("Sex"), uniform(random) < 0.5 ? QStringLiteral("F") : QStringLiteral("M"));
                    const double grown = (length - kind.young) / std::max(1.0, kind.adult - kind.young);
                    const int stage = std::clamp(1 + static_cast<int>(grown * 3 + uniform(random)), 1, 4);
                    ds.SetAsFloat(field("Gonadal stage"), stage);
                    ds.SetAsFloat(field("Stratum"), 0);
                    ds.SetAsFloat(field("Rank"), 0);
                    ds.Post();
                }
            }
    }
};

// The pictures of an analysis window at its three sizes, measured once on
// the survey of seed 1 with the CPUE by species analysis' first chart.
const QList<QSize>& AnalysisWindowPictures()
{
    static const QList<QSize> sizes = [] {
        SurveyWindow window(1);
        MxCatchAnalysis* analysis = window.RunKind(2);
        IDiagramTarget* chart = analysis && analysis->GetChartManager()->GetCount() > 0
            ? dynamic_cast<IDiagramTarget*>(analysis->GetChartManager()->GetItem(0))
            : nullptr;
        return window.PictureSizes(analysis, chart);
    }();
    return sizes;
}

// Draws the target as its view does: into the picture less a frame of two
// pixels at the right and bottom.
// A caption as part of a picture's file name.
QString FileName(const QString& caption)
{
    return caption.toLower().replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("_"));
}

// Draws with a plot the caller keeps, as a view keeps its plot from one
// size to the next.
QStringList DrawAndCheck(IDiagramTarget* target, MxDiagramTargetPlot* plot, QSize size, double scale,
                         const QString& picture)
{
    TextBoxCanvas canvas(size);
    plot->Draw(canvas.Painter(), QRectF(0, 0, size.width() - 3, size.height() - 3), scale);
    KeepPicture(canvas.Image(), picture);
    const QList<MxChart*> charts = ChartList(target);
    QStringList faults = ChartsNotShown(canvas.Log(), int(charts.size())) + TextCollisions(canvas.Log(), canvas.Picture())
        + shown_charts::LegendLinesMissing(canvas.Log(), target);
    // The least plot side that keeps its labels is one of texts at their
    // own size: an enlarged object scale takes more.
    if (scale == 1.0)
        faults << ScalesOrKeysMissing(canvas.Log(), charts, canvas.Picture());
    return faults;
}

// Fit, when given, is the layout a chart is drawn in whether it fits or not.
QStringList DrawAndCheck(IDiagramTarget* target, QSize size, double scale, const QString& picture,
                         std::optional<MxChartPlot::Fit> fit = std::nullopt)
{
    std::unique_ptr<MxDiagramTargetPlot> plot = target->CreatePlot(nullptr);
    if (!plot)
        return {QStringLiteral("no plot")};
    if (auto* chart = dynamic_cast<MxChartPlot*>(plot.get()); chart && fit)
        chart->SetFixedFit(*fit);
    return DrawAndCheck(target, plot.get(), size, scale, picture);
}

}  // namespace

TEST(ChartTexts, NoTextCollidesOrIsCut)
{
    for (const TextCase& c : Cases()) {
        // The object scale enlarges what is drawn, not the picture.  Morvex2's
        // charts are drawn as well at the pictures of an analysis window.
        QList<QSize> sizes = {c.size, QSize(900, c.size.height())};
        if (c.size == kMorvex || c.size == kNarrow)
            sizes << AnalysisWindowPictures();
        for (const QSize size : sizes) {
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
        std::unique_ptr<Scene> scene = Shared(CategoryBarsScene);
        auto* chart = dynamic_cast<StubChart*>(scene->target);
        ASSERT_NE(chart, nullptr);
        chart->SetDefaultSeriesLegendPos(false);
        chart->SetSeriesLegendPos(c.at);
        const QStringList faults = DrawAndCheck(chart, kMorvex, 1.0, QStringLiteral("legend_dragged.png"));
        EXPECT_FALSE(faults.filter(c.fault).isEmpty())
            << c.fault.toStdString() << ":\n" << faults.join('\n').toStdString();
    }
}

namespace {

// Every chart and diagram of every preset kind run on the survey of seed 7
// with the application's font at Points, drawn at its window's pictures.
void SurveyAnalysesDrawn(int points, const QString& locale)
{
    SurveyWindow window(7, points);
    for (int kind = 1; kind < AnalysisKindCount; ++kind) {
        MxCatchAnalysis* analysis = window.RunKind(kind);
        ASSERT_NE(analysis, nullptr) << kind;
        QList<AVisibleNodeComponentImpl*> nodes;
        for (MxDiagramTargetManager* targets :
             {static_cast<MxDiagramTargetManager*>(analysis->GetChartManager()),
              static_cast<MxDiagramTargetManager*>(analysis->GetDiagramManager())})
            for (int i = 0; targets && i < targets->GetCount(); ++i)
                nodes << targets->GetItem(i);
        // The length-weight relationship keeps its two diagrams itself.
        if (auto* lengthWeight = dynamic_cast<MxLeWeRelAnalysis*>(analysis))
            nodes << lengthWeight->WeightDiagram() << lengthWeight->ConditionDiagram();
        EXPECT_FALSE(nodes.isEmpty()) << AnalysisKindName(kind).toStdString();
        for (AVisibleNodeComponentImpl* node : nodes) {
            auto* target = dynamic_cast<IDiagramTarget*>(node);
            ASSERT_NE(target, nullptr);
            const QList<QSize> sizes = window.PictureSizes(analysis, target);
            ASSERT_EQ(sizes.size(), 4) << node->GetCaption().toStdString();
            for (const QSize size : sizes) {
                const QString name = QStringLiteral("survey_%1pt_%2_%3_%4_%5x%6")
                                         .arg(points)
                                         .arg(locale)
                                         .arg(kind)
                                         .arg(FileName(node->GetCaption()))
                                         .arg(size.width())
                                         .arg(size.height());
                const QStringList faults = DrawAndCheck(target, size, 1.0, name + QStringLiteral(".png"));
                EXPECT_TRUE(faults.isEmpty())
                    << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
            }
        }
    }
}

}  // namespace

// Every chart and diagram of every preset kind, run on surveys shaped like
// real ones, drawn at the pictures its tab shows in the analysis' window at
// the size it opens at, at one between and maximised, with the desktop's
// font at 9 and at 14 pt, in two locales.  At 14 pt the area of a window as
// it opens (205 x 186 beside the pane) is too low for a diagram's title,
// its chart's title, a plot of the least height, the key and a row of X
// labels together: four diagrams of the survey (CPUE, length frequency,
// maturity ogive, length-weight) are drawn taller and scroll.
class SurveyAnalyses : public testing::TestWithParam<std::tuple<int, const char*>>
{
};

TEST_P(SurveyAnalyses, AtTheirWindowsPictures)
{
    const auto [points, locale] = GetParam();
    const ScopedLocaleSettings pinned{QLatin1String(locale)};
    SurveyAnalysesDrawn(points, QLatin1String(locale));
}

INSTANTIATE_TEST_SUITE_P(ChartTexts, SurveyAnalyses,
                         testing::Combine(testing::Values(9, 14), testing::Values("en_US", "de_DE")),
                         [](const testing::TestParamInfo<std::tuple<int, const char*>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "pt_" + std::get<1>(info.param);
                         });

namespace {

// The names under a plot: the lines of one wrapped name stand at one
// centre and are joined with blanks.
QStringList NamesUnder(const QList<DrawnPrimitive>& log, const QRect& plot)
{
    QMap<int, QStringList> atCentre;
    // The interval values under the names (the IRI's % F) are numbers,
    // or dots where a bar has no room for its number.
    const QRegularExpression number(QStringLiteral("^[0-9.,% \u00B7-]*$"));
    for (const DrawnPrimitive& p : log)
        if (p.kind == QLatin1String("text") && p.element == kGeTickLabel && !p.points.isEmpty()
            && p.points.first().y() > plot.bottom() && !number.match(p.text).hasMatch())
            atCentre[p.points.first().x()] << p.text;
    QStringList names;
    for (const QStringList& lines : atCentre)
        names << lines.join(QLatin1Char(' '));
    return names;
}

// Shown names Name: whole, or each of its words begun, shortened with an
// ellipsis where its line is too narrow (a genus alone does not tell two
// species apart).
bool Shows(const QString& shown, const QString& name)
{
    if (shown == name)
        return true;
    if (shown.split(QLatin1Char(' '), Qt::SkipEmptyParts).size() < name.split(QLatin1Char(' '), Qt::SkipEmptyParts).size())
        return false;
    const QString ellipsis(QChar(0x2026));
    QString rest = name;
    for (const QString& line : shown.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString start = line.endsWith(ellipsis) ? line.chopped(1) : line;
        if (start.isEmpty() || !rest.startsWith(start))
            return false;
        const auto blank = rest.indexOf(QLatin1Char(' '), start.size());
        rest = line.endsWith(ellipsis) ? (blank < 0 ? QString() : rest.mid(blank + 1)) : rest.mid(start.size()).trimmed();
    }
    return true;
}

}  // namespace

namespace {

// The chart of the analysis of Kind on the twelve species' survey, at the
// desktop font of Points: maximised, drawn with no text over another,
// every species named under its bars, and saved from the window as drawn.
// The CPUE chart at the picture between the opened and the maximised one,
// whose layout leaves the legends out, still wraps its names before it
// leaves any out: every 2nd species at least stands, each told.  The IRI
// chart there names each bar wide enough for its name told.
void TwelveNamesEachNamed(int kind, int points, const char* locale)
{
    const ScopedLocaleSettings pinned{QLatin1String(locale)};
    SurveyWindow window(3, points, kLakeSpecies);
    MxCatchAnalysis* analysis = window.RunKind(kind);
    ASSERT_NE(analysis, nullptr);
    auto* chart = dynamic_cast<MxChart*>(analysis->GetChartManager()->GetItem(0));
    ASSERT_NE(chart, nullptr);
    const QList<QSize> sizes = window.PictureSizes(analysis, chart);
    ASSERT_EQ(sizes.size(), 4);
    // The names under the plot of the chart drawn at Size on Canvas.
    const auto namesDrawn = [&](TextBoxCanvas& canvas, QSize size, const char* picture) {
        std::unique_ptr<MxDiagramTargetPlot> plot = chart->CreatePlot(nullptr);
        plot->Draw(canvas.Painter(), QRectF(0, 0, size.width() - 3, size.height() - 3), 1.0);
        KeepPicture(canvas.Image(), QStringLiteral("twelve_real_names_%1_%2_%3pt_%4.png")
                                        .arg(QLatin1String(picture))
                                        .arg(kind)
                                        .arg(points)
                                        .arg(QLatin1String(locale)));
        EXPECT_TRUE(TextCollisions(canvas.Log(), canvas.Picture()).isEmpty()) << picture;
        const QRect box = shown_charts::DrawnCharts(canvas.Log(), {chart}, canvas.Picture()).value(0).plot;
        return NamesUnder(canvas.Log(), box);
    };
    const auto tellsASpecies = [](const QString& shown) {
        return std::any_of(std::begin(kLakeSpecies), std::end(kLakeSpecies),
                           [&](const SurveySpecies& s) { return Shows(shown, QLatin1String(s.latin)); });
    };
    {
        TextBoxCanvas canvas(sizes.value(2));
        const QStringList shown = namesDrawn(canvas, sizes.value(2), "between");
        // The IRI's bars are as wide as their species' shares: each names
        // its species where it has room, and at 9 pt every one has, the
        // narrowest last bars too.
        const qsizetype least = kind == 2 ? 6 : points == 9 ? qsizetype(std::size(kLakeSpecies)) : 1;
        EXPECT_GE(shown.size(), least) << shown.join(" | ").toStdString();
        for (const QString& name : shown)
            EXPECT_TRUE(tellsASpecies(name)) << name.toStdString();
        EXPECT_TRUE(CategoryNamesMissing(canvas.Log(), chart,
                                         shown_charts::DrawnCharts(canvas.Log(), {chart}, canvas.Picture()).value(0))
                        .isEmpty());
    }

    const QSize maximised = sizes.back();
    TextBoxCanvas canvas(maximised);
    const QStringList shown = namesDrawn(canvas, maximised, "maximised");
    for (const SurveySpecies& species : kLakeSpecies) {
        const QString name = QLatin1String(species.latin);
        EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [&](const QString& t) { return Shows(t, name); }))
            << name.toStdString() << " among: " << shown.join(" | ").toStdString();
    }

    // The picture the window saves is the one it draws at that size.
    window.ShowMaximised(analysis, chart);
    auto* view = dynamic_cast<MxDiagramTargetView*>(chart->GetView());
    ASSERT_NE(view, nullptr);
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("chart.png"));
    view->SavePicture(png);
    const QImage saved(png);
    EXPECT_EQ(saved.size(), maximised);
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), canvas.Image().convertToFormat(QImage::Format_RGB32));
}

}  // namespace

// Twelve species named as a survey names them: maximised, the CPUE by
// species chart and the IRI chart name every one under its bars, wrapped
// onto lines and shortened where one line is too narrow (at 14 pt each
// word to a letter or two), none left out, at 9 and 14 pt in en_US and
// de_DE.
TEST(ChartTexts, TwelveRealNamesAreEachNamedMaximised)
{
    for (const int points : {9, 14})
        for (const char* locale : {"en_US", "de_DE"})
            for (const int kind : {2, 1}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 pt, %3")
                                 .arg(AnalysisKindName(kind))
                                 .arg(points)
                                 .arg(QLatin1String(locale))
                                 .toStdString());
                TwelveNamesEachNamed(kind, points, locale);
            }
}

// The survey's species have names of up to three words: at 9 pt the IRI
// chart at the picture between the opened and the maximised one wraps
// each onto as many lines as the axis drawn needs, and names every bar,
// the narrow last ones too.
TEST(ChartTexts, TheIRIChartNamesEachBarOfASurveyAtTheBetweenPicture)
{
    const ScopedLocaleSettings pinned{QStringLiteral("de_DE")};
    SurveyWindow window(7, 9);
    MxCatchAnalysis* analysis = window.RunKind(1);
    ASSERT_NE(analysis, nullptr);
    auto* chart = dynamic_cast<MxChart*>(analysis->GetChartManager()->GetItem(0));
    ASSERT_NE(chart, nullptr);
    const QSize between = window.PictureSizes(analysis, chart).value(2);
    TextBoxCanvas canvas(between);
    std::unique_ptr<MxDiagramTargetPlot> plot = chart->CreatePlot(nullptr);
    plot->Draw(canvas.Painter(), QRectF(0, 0, between.width() - 3, between.height() - 3), 1.0);
    const MxSeries* categories = chart->GetAxis(ChartAxisIndex::X)->GetCategoryMxSeries();
    ASSERT_NE(categories, nullptr);
    KeepPicture(canvas.Image(), QStringLiteral("iri_survey_between_9pt.png"));
    const QRect box = shown_charts::DrawnCharts(canvas.Log(), {chart}, canvas.Picture()).value(0).plot;
    const QStringList shown = NamesUnder(canvas.Log(), box);
    EXPECT_EQ(shown.size(), categories->GetCount()) << shown.join(" | ").toStdString();
    for (int i = 0; i < categories->GetCount(); ++i) {
        const QString name = categories->GetCategoryLabel(i + categories->GetFirstIndex());
        EXPECT_TRUE(std::any_of(shown.cbegin(), shown.cend(), [&](const QString& t) { return Shows(t, name); }))
            << name.toStdString() << " among: " << shown.join(" | ").toStdString();
    }
    EXPECT_TRUE(TextCollisions(canvas.Log(), canvas.Picture()).isEmpty());
}

// The CPUE diagram at 14 pt: in the window as it opens its picture is as
// tall as its chart needs to be read, no taller, and the area scrolls to
// it; saved and copied it is the whole picture.  In a window just tall
// enough for that picture it fills the area without a scroll bar, and one
// pixel lower it scrolls again, where the area alone would leave labels
// out.
TEST(ChartTexts, ADiagramTooLowForItsChartsScrollsToTheirLeastCells)
{
    SurveyWindow window(7, 14);
    MxCatchAnalysis* analysis = window.RunKind(2);
    ASSERT_NE(analysis, nullptr);
    auto* diagram = dynamic_cast<IDiagramTarget*>(analysis->GetDiagramManager()->GetItem(0));
    MxDiagramTargetView* view = window.ShowAt(analysis, diagram, QSize(400, 250));
    ASSERT_NE(view, nullptr);
    const auto area = [&] { return view->ScrollBox()->viewport()->size(); };
    const auto scrolls = [&] { return view->ScrollBox()->verticalScrollBar()->maximum() > 0; };

    const QSize opened = view->Picture().size();
    EXPECT_EQ(opened.width(), area().width());
    EXPECT_GT(opened.height(), area().height());
    EXPECT_TRUE(scrolls());
    const auto faultsAt = [&](QSize size, const char* name) {
        return DrawAndCheck(diagram, size, 1.0, QStringLiteral("scrolled_cpue_diagram_%1.png").arg(QLatin1String(name)));
    };
    const QStringList drawn = faultsAt(opened, "opened");
    EXPECT_TRUE(drawn.isEmpty()) << drawn.join("\n").toStdString();
    // The least: a pixel lower leaves the X axis' labels out.
    EXPECT_FALSE(faultsAt(opened - QSize(0, 1), "a_pixel_lower").filter(QStringLiteral("tick labels")).isEmpty());
    EXPECT_FALSE(faultsAt(area(), "area").filter(QStringLiteral("tick labels")).isEmpty());

    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("diagram.png"));
    view->SavePicture(png);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), view->Picture().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(QImage(png).size(), opened);

    // The least window height that holds the whole picture.
    const auto fitsAt = [&](int height) {
        window.ShowAt(analysis, diagram, QSize(400, height));
        return view->Picture().size() == area();
    };
    int low = 250;
    int fits = 460;
    ASSERT_TRUE(fitsAt(fits));
    while (fits - low > 1) {
        const int middle = (low + fits) / 2;
        (fitsAt(middle) ? fits : low) = middle;
    }
    ASSERT_TRUE(fitsAt(fits));
    EXPECT_FALSE(scrolls());
    EXPECT_TRUE(faultsAt(area(), "fits").isEmpty());
    ASSERT_FALSE(fitsAt(fits - 1));
    const QSize lower = view->Picture().size();
    EXPECT_TRUE(scrolls());
    EXPECT_GT(lower.height(), area().height());
    EXPECT_FALSE(faultsAt(area(), "lower_area").filter(QStringLiteral("tick labels")).isEmpty());
    EXPECT_TRUE(faultsAt(lower, "lower").isEmpty());
}

// The check sees the faults the lighter layouts mend: each chart drawn at
// the default window's picture in the layout its settings give, legends
// beside the plot, is named with the texts it writes over each other or
// past the picture's edge; with the legends under the plot, the split
// chart at the between size reads clearly; the notice in place of a chart
// is named as a chart not drawn.
TEST(ChartTexts, EachLayoutLeftAloneShowsItsFault)
{
    using Fit = MxChartPlot::Fit;
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<Scene>()> make;
        QSize size;
        Fit fit;
        QString named;  // empty: no fault
    };
    const QSize small = AnalysisWindowPictures().value(0);
    const QSize between = AnalysisWindowPictures().value(2);
    const Case cases[] = {
        {"double_y", DoubleY, small, Fit::AsSet, QStringLiteral("'CPUE")},
        {"split_double_y", [] { return Shared(SplitDoubleYScene); }, between, Fit::AsSet,
         QStringLiteral("the legend box of element 7")},
        {"split_double_y", [] { return Shared(SplitDoubleYScene); }, between, Fit::LegendsBelow, QString()},
        {"double_y", DoubleY, small, Fit::Notice, QStringLiteral("0 of 1 charts drawn with their plot")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Scene> scene = c.make();
        const QString name = QStringLiteral("%1_fit_%2_%3x%4")
                                 .arg(QLatin1String(c.name))
                                 .arg(int(c.fit))
                                 .arg(c.size.width())
                                 .arg(c.size.height());
        const QStringList faults = DrawAndCheck(scene->target, c.size, 1.0, name + QStringLiteral(".png"), c.fit);
        const std::string shown = name.toStdString() + ":\n  " + faults.join("\n  ").toStdString();
        if (c.named.isEmpty())
            EXPECT_TRUE(faults.isEmpty()) << shown;
        else
            EXPECT_FALSE(faults.filter(c.named).isEmpty()) << shown;
    }
}

// A view keeps its plot while the window is resized: a picture too small
// for the key leaves it out only while it is that small.
TEST(ChartTexts, AKeyLeftOutOfATinyPictureComesBackWhenTheWindowGrows)
{
    std::unique_ptr<Scene> scene = DoubleY();
    // Shrinking from the window's picture: the least picture a fresh plot
    // draws with its key (the compact one by then), and a smaller one
    // whose plot is drawn without it.
    QSize keyed;
    QSize tiny;
    for (QSize size = AnalysisWindowPictures().value(0); size.width() > 40 && !tiny.isValid(); size -= QSize(6, 3)) {
        const QStringList faults = DrawAndCheck(scene->target, size, 1.0, QStringLiteral("key_shrinking.png"));
        if (faults.isEmpty())
            keyed = size;
        else if (keyed.isValid() && !faults.filter(QStringLiteral("without a key")).isEmpty()
                 && faults.filter(QStringLiteral("charts drawn with their plot")).isEmpty())
            tiny = size;
    }
    ASSERT_TRUE(tiny.isValid()) << "no picture drew the plot without its key";
    std::unique_ptr<MxDiagramTargetPlot> plot = scene->target->CreatePlot(nullptr);
    ASSERT_NE(plot, nullptr);
    DrawAndCheck(scene->target, plot.get(), tiny, 1.0, QStringLiteral("key_left_out.png"));
    const QStringList faults = DrawAndCheck(scene->target, plot.get(), keyed, 1.0, QStringLiteral("key_regrown.png"));
    EXPECT_TRUE(faults.isEmpty()) << keyed.width() << " x " << keyed.height() << " after " << tiny.width() << " x "
                                  << tiny.height() << ":\n  " << faults.join("\n  ").toStdString();
}
