// Trabex's diagrams and Pavrel's plots at the picture sizes their windows
// show them in, over data shaped like real surveys: no text may cover
// another, run under or across a legend box not its own, or be cut by the
// picture's edge; no legend box may cover another or a curve
// (tests/charts/TextCollisions.h).  With MORVEX_PICTURE_DIR set every
// picture is kept there to look at.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "charts/drawing/DiagramTargetPlot.h"
#include "confidence/GrafUtil.h"
#include "confidence/PavrelEngine.h"
#include "confidence/PlotState.h"
#include "confidence/SampleTable.h"
#include "confidence/ui/PlotForm.h"
#include "selectivity/SelPlotApp.h"
#include "selectivity/TBChart.h"
#include "selectivity/TbDiagrams.h"
#include "tests/chart_texts/ShownCharts.h"
#include "tests/charts/TextCollisions.h"
#include "tests/selectivity/SelChartFixture.h"
#include "tests/selectivity/WorkFiles.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

// --- a gill-net survey of ten meshes ----------------------------------------------------

// A uniform number in [0, 1) from the generator's own bits: the standard
// library's distributions differ between its makers, the generator does not.
double Uniform(std::mt19937& random)
{
    return (random() >> 5) * (1.0 / 134217728.0);
}

// A Poisson count of mean Mu by the product of uniforms (Mu stays small
// enough here for the product to keep its digits).
int Poisson(std::mt19937& random, double mu)
{
    if (mu <= 0)
        return 0;
    if (mu > 60)  // a normal count of that mean and spread
        return std::max(0, int(std::lround(mu + std::sqrt(mu) * (Uniform(random) + Uniform(random) + Uniform(random)
                                                                  + Uniform(random) - 2.0) * std::sqrt(3.0))));
    const double limit = std::exp(-mu);
    int k = 0;
    for (double p = Uniform(random); p > limit; p *= Uniform(random))
        ++k;
    return k;
}

// The gill nets of one night of a survey.
struct GillNets
{
    int count = 10;
    double first = 4;  // cm
    double step = 1;
};

// One night of a survey's gill nets (by default meshes 4 to 13 cm) in 1-cm
// length classes from 6 to 64 cm, as Morvex2 writes its work file: a young
// cohort skewed to the right (log-normal about 16 cm) beside a second mode
// of old fish about 38 cm, each mesh catching by a normal curve about 3.4
// times its size with a spread of half its size, the counts drawn from a
// seeded generator.  The header holds each mesh's catch, mean length and
// SD.
QByteArray GillNetSurvey(unsigned seed, GillNets nets = {})
{
    std::mt19937 random(seed);
    constexpr int kFirst = 6, kLast = 64;
    const int meshes = nets.count;
    const auto meshOf = [&nets](int j) { return nets.first + j * nets.step; };
    std::vector<std::vector<int>> catches(meshes, std::vector<int>(kLast - kFirst + 1));
    for (int j = 0; j < meshes; ++j) {
        const double mesh = meshOf(j);
        for (int l = kFirst; l <= kLast; ++l) {
            const double x = l + 0.5;
            const double young = std::exp(-std::pow(std::log(x / 16.0) / 0.35, 2) / 2) / x;
            const double old = 0.012 * std::exp(-std::pow((x - 38.0) / 6.0, 2) / 2);
            const double selection = std::exp(-std::pow((x - 3.4 * mesh) / (0.5 * mesh), 2) / 2);
            catches[j][l - kFirst] = Poisson(random, 9000 * (young + old) * selection);
        }
    }
    QByteArray labels, values, rows;
    double grand = 0;
    for (int j = 0; j < meshes; ++j) {
        double n = 0, sum = 0, squares = 0;
        for (int l = kFirst; l <= kLast; ++l) {
            const double c = catches[j][l - kFirst];
            n += c;
            sum += c * (l + 0.5);
            squares += c * (l + 0.5) * (l + 0.5);
        }
        grand += n;
        const double mean = sum / n;
        const double sd = std::sqrt((squares - n * mean * mean) / (n - 1));
        labels += QByteArray::number(meshOf(j), 'g', 4) + "\r\n";
        values += QByteArray::number(n, 'f', 3) + '\t' + QByteArray::number(mean, 'f', 3) + '\t'
                  + QByteArray::number(sd, 'f', 3) + "\t1.000\t1.000\t0.000\r\n";
    }
    for (int l = kFirst; l <= kLast; ++l) {
        rows += QByteArray::number(l);
        for (int j = 0; j < meshes; ++j)
            rows += '\t' + QByteArray::number(catches[j][l - kFirst]);
        rows += "\r\n";
    }
    return "Lake survey 2004, benthic gill nets, all stations\r\ncm\r\nSEL\r\n\r\nMesh\r\nset\r\n"
           + QByteArray::number(meshes) + "\r\n1\r\nPerca fluviatilis\r\n" + QByteArray::number(grand, 'f', 3)
           + "\r\n" + labels + values + rows;
}

const QByteArray& Survey()
{
    static const QByteArray file = GillNetSurvey(2004);
    return file;
}

// 47 nets of meshes 4.0 to 8.6 cm a millimetre apart: the gears' modes lie
// closer than their labels are wide.
const QByteArray& CloseMeshes()
{
    static const QByteArray file = GillNetSurvey(47, {.count = 47, .first = 4, .step = 0.1});
    return file;
}

// --- Trabex -------------------------------------------------------------------------------

// The program's collection of charts and diagrams over a work file, with
// the window's part played here.
class TrabexWindowScene : public ITbMainWindow
{
public:
    explicit TrabexWindowScene(const QByteArray& workFile)
    {
        app.LoadFromFile(WriteWorkFile(dir, QStringLiteral("work.tbe"), workFile));
        diagrams = CreateNode<TbDiagrams>({.AddToTree = false}, this);
        diagrams->CreateObjects();
        diagrams->BeginRefresh();
    }
    ~TrabexWindowScene() override { diagrams->Free(); }

    MxSelPlotApp& GetSelPlotApp() override { return app; }
    void RefreshPhase(bool) override {}
    TView* GetCurrentView() const override { return nullptr; }

    // The diagram of Object as its phase shows it: the explore phase's, or
    // the estimate phase's after a run of Model (run once for the
    // diagrams of one model shown one after the other).
    IDiagramTarget* Show(TbDiagrams::Object object, int model)
    {
        if (object == TbDiagrams::ExploreDiagramObject) {
            diagrams->RefreshExplore();
        } else if (object != TbDiagrams::LFQDiagramObject && model != m_model) {
            app.Engine.SetModelIndex(model);
            app.RunEstimation();
            diagrams->RefreshSelectionCurve();
            diagrams->RefreshResults();
            m_model = model;
        }
        return dynamic_cast<IDiagramTarget*>(diagrams->ConfigurationObject(object));
    }

    QTemporaryDir dir;
    MxSelPlotApp app;
    TbDiagrams* diagrams = nullptr;

private:
    int m_model = -1;
};

constexpr int kNormalLocation = 0;
constexpr int kNormalScale = 1;
constexpr int kBiModal = 4;

// The picture of Trabex's window at its default size (966 x 600), 62 px
// lower (the window cannot be made narrower), and maximised on a laptop's
// screen of 1366 x 768 with a panel of 32 px.
constexpr QSize kTrabexPicture(784, 474);
constexpr QSize kTrabexLowPicture(784, 412);
constexpr QSize kTrabexMaximisedPicture(1184, 580);

// Draws the target as its view does: into the picture less a frame of two
// pixels at the right and bottom.
QStringList DrawAndCheck(IDiagramTarget* target, QSize size, const QString& picture)
{
    TextBoxCanvas canvas(size);
    std::unique_ptr<MxDiagramTargetPlot> plot = target->CreatePlot(nullptr);
    if (!plot)
        return {QStringLiteral("no plot")};
    plot->Draw(canvas.Painter(), QRectF(0, 0, size.width() - 3, size.height() - 3), 1.0);
    KeepPicture(canvas.Image(), picture);
    return ChartsNotShown(canvas.Log(), ChartsOf(target)) + TextCollisions(canvas.Log(), canvas.Picture());
}

struct TrabexCase
{
    const char* name;
    TbDiagrams::Object object;
    int model = kNormalScale;
};

const TrabexCase kTrabexCases[] = {
    {"gear_range", TbDiagrams::LFQDiagramObject},
    {"explore", TbDiagrams::ExploreDiagramObject},
    {"selection_curves", TbDiagrams::CatchProbDiagramObject},
    {"fitted", TbDiagrams::LFQFittedDiagramObject},
    {"residuals", TbDiagrams::LFQResidualDiagramObject},
    {"mean_sd", TbDiagrams::ResultMeanSDDiagramObject},
    {"corrected_all", TbDiagrams::CorrectedAllDiagram},
    {"corrected_range", TbDiagrams::CorrectedRangeDiagram},
    // The other models last: each model is run once per work file.
    {"selection_curves_bimodal", TbDiagrams::CatchProbDiagramObject, kBiModal},
    {"selection_curves_normal_location", TbDiagrams::CatchProbDiagramObject, kNormalLocation},
};

// --- Pavrel -------------------------------------------------------------------------------

// The catch per night of ten species and their total at 40 stations of a
// survey, as Morvex2 hands it over: most species absent from most stations
// (a third to four fifths zeros), the rest skewed to the right
// (log-normal), from a seeded generator.
QString SpeciesTable(unsigned seed)
{
    static const char* const kSpecies[] = {
        "Perca fluviatilis", "Rutilus rutilus",   "Gymnocephalus cernua", "Abramis brama",
        "Blicca bjoerkna",   "Sander lucioperca", "Esox lucius",          "Coregonus albula",
        "Osmerus eperlanus", "Scardinius erythrophthalmus"};
    std::mt19937 random(seed);
    QString text = QStringLiteral("Lake survey 2004, benthic gill nets, all stations\r\nSpecies\tKg/night\r\n"
                                  "Station\tDepth");
    for (const char* name : kSpecies)
        text += QLatin1Char('\t') + QLatin1String(name);
    text += QStringLiteral("\tTotal");
    for (int station = 1; station <= 40; ++station) {
        text += QStringLiteral("\r\n%1\t%2").arg(station).arg(2 + station % 13);
        double total = 0;
        for (int j = 0; j < 10; ++j) {
            const double present = 0.65 - 0.05 * j;
            double kg = 0;
            if (Uniform(random) < present) {
                const double normal = Uniform(random) + Uniform(random) + Uniform(random) + Uniform(random) - 2.0;
                kg = std::round(100 * std::exp(std::log(1.5 + 0.4 * j) + 1.2 * normal * std::sqrt(3.0))) / 100;
            }
            total += kg;
            text += QLatin1Char('\t') + QString::number(kg, 'f', 2);
        }
        text += QLatin1Char('\t') + QString::number(total, 'f', 2);
    }
    return text + QStringLiteral("\r\n");
}

// Pavrel's plot window at the size it opens with, showing the group plot
// of the species table.
class PavrelScene
{
public:
    PavrelScene()
    {
        engine.SetTraceSink({});
        engine.SetSeedSource([] { return 2004u; });
        QString loaded;
        pavrel::LoadSampleTable(engine, loaded, true, SpeciesTable(2004));
        form.StartGroupPlot();
        form.ShowPlot();
        QApplication::processEvents();
    }

    // The texts of the picture drawn last as the check reads them.
    QList<DrawnPrimitive> Log()
    {
        QList<DrawnPrimitive> log;
        for (const pavrel::DrawnText& t : form.Graphics().Texts()) {
            DrawnPrimitive p;
            p.kind = QStringLiteral("text");
            p.text = t.Text;
            p.points = {QPoint(t.X, t.Y), t.Box.topLeft(), t.Box.bottomRight()};
            log << p;
        }
        return log;
    }

    pavrel::PavrelEngine engine;
    pavrel::TPlotForm form{engine, nullptr};
};

// A work file whose diagrams by one model are drawn at the window's
// pictures: each is a case of its own, since a model's run takes seconds
// (tens of seconds on the 47 nets).
struct TrabexFile
{
    const char* name;
    const QByteArray& (*file)();
    // The model whose diagrams are drawn: those of normal scale are every
    // diagram's, the others' only their selection curves.
    int model;
    // Only the selection curves (the 47 nets of close meshes are slow to
    // fit).
    bool curvesOnly;
    // The model whose run is refused (its box answered, its pages
    // drawn with the refusal in place of a curve), -1 for none.  D2's
    // two meshes have no bi-modal maximum: every start either ends in
    // a curve that fits a single length class or climbs without end.
    int refusedModel;

    friend void PrintTo(const TrabexFile& f, std::ostream* out) { *out << f.name << " model " << f.model; }
};

class TrabexDiagrams : public testing::TestWithParam<TrabexFile>
{
};

// Each diagram is drawn at both heights, as when the user makes the
// window lower, and maximised.
TEST_P(TrabexDiagrams, AtTheWindowsPictures)
{
    const TrabexFile& file = GetParam();
    TrabexWindowScene scene(file.file());
    int drawn = 0;
    for (const TrabexCase& c : kTrabexCases) {
        if (c.model != file.model || (file.curvesOnly && c.object != TbDiagrams::CatchProbDiagramObject))
            continue;
        SCOPED_TRACE(std::string(file.name) + " " + c.name);
        ++drawn;
        const bool refused = c.model == file.refusedModel;
        if (refused)
            Messages().expect(MsgAnswer::Ok);
        IDiagramTarget* target = scene.Show(c.object, c.model);
        ASSERT_NE(target, nullptr);
        if (c.object == TbDiagrams::CatchProbDiagramObject) {
            EXPECT_EQ(scene.app.RunHasFit(), !refused);
            EXPECT_EQ(scene.app.RunRefusal().isEmpty(), !refused);
        }
        for (const QSize size : {kTrabexPicture, kTrabexLowPicture, kTrabexMaximisedPicture}) {
            const QString name = QStringLiteral("trabex_%1_%2_%3x%4")
                                     .arg(QLatin1String(file.name), QLatin1String(c.name))
                                     .arg(size.width())
                                     .arg(size.height());
            const QStringList faults = DrawAndCheck(target, size, name + QStringLiteral(".png"));
            EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
        }
    }
    EXPECT_GT(drawn, 0);
}

const QByteArray& D2()
{
    return kD2WorkFile;
}

INSTANTIATE_TEST_SUITE_P(TrabexPavrelTexts, TrabexDiagrams,
                         testing::Values(TrabexFile{"d2", D2, kNormalScale, false, kBiModal},
                                         TrabexFile{"d2", D2, kBiModal, false, kBiModal},
                                         TrabexFile{"d2", D2, kNormalLocation, false, kBiModal},
                                         TrabexFile{"survey", Survey, kNormalScale, false, -1},
                                         TrabexFile{"survey", Survey, kBiModal, false, -1},
                                         TrabexFile{"survey", Survey, kNormalLocation, false, -1},
                                         TrabexFile{"close_meshes", CloseMeshes, kNormalScale, true, -1},
                                         TrabexFile{"close_meshes", CloseMeshes, kNormalLocation, true, -1}),
                         [](const testing::TestParamInfo<TrabexFile>& info) {
                             return std::string(info.param.name) + "_model" + std::to_string(info.param.model);
                         });

}  // namespace

// The catch curve of every mesh of the survey.
TEST(TrabexPavrelTexts, TrabexCatchCurvesOfTheSurvey)
{
    TrabexWindowScene scene(Survey());
    const QList<MxDiagram*> curves = scene.diagrams->RefreshExplore();
    ASSERT_EQ(curves.size(), 10);
    for (int i = 0; i < curves.size(); ++i) {
        const QString name = QStringLiteral("trabex_survey_catch_curve_%1").arg(i + 4);
        const QStringList faults =
            DrawAndCheck(dynamic_cast<IDiagramTarget*>(curves.at(i)), kTrabexPicture, name + QStringLiteral(".png"));
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    }
}

// The group plot of ten species and their total with the options as it
// opens and as users switch them.
TEST(TrabexPavrelTexts, PavrelGroupPlotAtTheDefaultWindow)
{
    using Options = pavrel::GroupPlotOptions;
    const struct
    {
        const char* name;
        std::function<void(Options&)> set;
    } cases[] = {
        {"start", [](Options&) {}},
        {"labels", [](Options& o) { o.NumberLabels = o.StatLabels = true; }},
        {"two_estimators", [](Options& o) { o.Pennington = o.RecomputeY = true; }},
        {"vertical_names", [](Options& o) { o.VerticalNames = true; }},
        {"no_legends", [](Options& o) { o.PlotLegend = o.GroupLegend = false; }},
        {"last_four", [](Options& o) { o.First = 7; o.RecomputeY = true; }},
    };
    for (const auto& c : cases) {
        PavrelScene scene;
        ASSERT_EQ(scene.form.size(), QSize(911, 668));
        c.set(scene.form.State().Group);
        scene.form.Redraw();
        const QImage& picture = scene.form.Picture();
        const QString name = QStringLiteral("pavrel_group_plot_%1").arg(QLatin1String(c.name));
        KeepPicture(picture, name + QStringLiteral(".png"));
        const QStringList faults = TextCollisions(scene.Log(), picture.rect());
        EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ":\n  " << faults.join("\n  ").toStdString();
    }
}

// The check on the survey: the legend of the means put back at its old
// place, inside the plot at the lower left, is reported over the curves.
TEST(TrabexPavrelTexts, TheMeansLegendInsideThePlotIsReported)
{
    TrabexWindowScene scene(Survey());
    IDiagramTarget* explore = scene.Show(TbDiagrams::ExploreDiagramObject, kNormalScale);
    auto* means = scene.diagrams->Get<MeshVarChart>(TbDiagrams::ExploreMeanChart);
    ASSERT_NE(means, nullptr);
    means->SetDefaultSeriesLegendPos(false);
    means->SetSeriesLegendPos(QPointF(0.2, 0.58));
    const QStringList faults = DrawAndCheck(explore, kTrabexPicture, QStringLiteral("trabex_means_legend_inside.png"));
    EXPECT_FALSE(faults.filter(QStringLiteral("lies over a curve")).isEmpty()) << faults.join('\n').toStdString();
}
