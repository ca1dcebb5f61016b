// The length-by-group analyses (length by gear, length by time): their
// presets, the correction for gear selectivity after a run, the length
// statistics, the length-frequency figure and the catch curve with the fit
// to its descending limb.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>

#include "analyses/AnalysisChartAxis.h"
#include "analyses/CatchCurveChart.h"
#include "analyses/ChartCollections.h"
#include "analyses/AnalysisManager.h"
#include "analyses/LengthByGroupAnalysis.h"
#include "analyses/ui/AnalysisInstall.h"
#include "analyses/ui/GearByLengthMiscFrame.h"
#include "analyses/ui/VBGFParametersFrame.h"
#include "core/ui/PropertyDialog.h"
#include "project/ui/MorvexShell.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "charts/series/SeriesId.h"
#include "charts/trends/TrendInstance.h"
#include "project/DBColumn.h"
#include "tests/analyses/AnalysisFixture.h"
#include "tests/support/ScopedCurrentFolder.h"
#include "tests/support/ScriptedMessageService.h"
#include "tests/support/TestPictures.h"

namespace {

constexpr double kMissingValue = std::numeric_limits<double>::quiet_NaN();

const QString kCorrectionSelFile = QStringLiteral(MORVEX_TEST_DATA_DIR "/analyses/S_12_12_1_cm.sel");

// One Data record of the length fixtures: a fish (or Number fish) of
// species 12 unless said, Length in cm, Weight in g.
struct LengthGroupRecord
{
    int mesh;
    const char* length;
    const char* number;
    const char* weight = "100";
    const char* species = "12";
    int month = 3;
};

// A project whose Data table holds the records given, one gear with the
// meshes 50 and 60 (column keys "GN,50" and "GN,60"), the Length column in
// cm.
class LengthGroupFixture : public ProjectFixture
{
public:
    explicit LengthGroupFixture(std::initializer_list<LengthGroupRecord> records) : locale(QStringLiteral("en_US"))
    {
        NewProject();
        data = Table(QStringLiteral("Data"));
        data->FindColumnByCaption(QStringLiteral("Length"))->SetUnitName(QStringLiteral("cm"));
        AppendRecords(*Table(QStringLiteral("Species")), {"Species Id", "Latin name"},
                      {{"12", "Alpha alpha"}, {"45", "Beta beta"}});
        AppendRecords(*Table(QStringLiteral("Gear")), {"Gear Id", "Mesh Id", "Gear name", "Mesh label"},
                      {{"GN", "50", "Gillnet", "50 mm"}, {"GN", "60", "Gillnet", "60 mm"}});
        KIVBinaryDataSet& ds = *data->GetDataset();
        for (const LengthGroupRecord& r : records) {
            ds.Append();
            ds.SetAsFloat(Field("Date"), EncodeDate(2004, r.month, 1));
            Set("Station", QStringLiteral("1"));
            Set("Species", QString::fromLatin1(r.species));
            Set("Gear", QStringLiteral("GN"));
            Set("Mesh", QString::number(r.mesh));
            Set("Relative effort", QStringLiteral("100"));
            Set("Duration", QStringLiteral("1"));
            Set("Setting type", QStringLiteral("0"));
            Set("Number", QString::fromLatin1(r.number));
            Set("Length", QString::fromLatin1(r.length));
            Set("Weight", QString::fromLatin1(r.weight));
            Set("Sex", QStringLiteral("F"));
            Set("Gonadal stage", QStringLiteral("-1"));
            Set("Stratum", QStringLiteral("0"));
            Set("Rank", QStringLiteral("0"));
            ds.Post();
        }
        owner = std::make_unique<TStandaloneAnalysisOwner>(Project());
    }
    ~LengthGroupFixture()
    {
        if (analysis)
            analysis->Free();
    }

    int Field(const char* caption) const
    {
        return data->FindColumnByCaption(QString::fromLatin1(caption))->GetField();
    }
    int ColumnId(const char* caption) const
    {
        return dynamic_cast<MxDBColumn*>(data->FindColumnByCaption(QString::fromLatin1(caption)))->GetId();
    }
    template <class T = MxLengthByMeshAnalysis>
    T* New()
    {
        auto* made = CreateNode<T>({.Owner = owner.get()}, owner.get());
        analysis = made;
        return made;
    }
    // The pages variable "Number" of a class (row key "" the total) in a
    // mesh (column key "" the total).
    double Number(const QString& row, const QString& column) const
    {
        const MxGroupTable& t = *analysis->GetGroupTable();
        return t.CellValue(2, ClassIndex(t, 1, column), ClassIndex(t, 0, row), -1, Key(vkIndividuals, msSum));
    }
    // A columns-axis variable of a class (one value per row).
    double ColumnVariable(const MxVarId& key, const QString& row) const
    {
        const MxGroupTable& t = *analysis->GetGroupTable();
        return t.CellValue(1, -1, ClassIndex(t, 0, row), -1, key);
    }
    // A rows-axis variable of a mesh (one value per column).
    double RowVariable(const MxVarId& key, const QString& column) const
    {
        const MxGroupTable& t = *analysis->GetGroupTable();
        return t.CellValue(0, ClassIndex(t, 1, column), -1, -1, key);
    }

    ScopedLocaleSettings locale;
    MxDBTable* data = nullptr;
    std::unique_ptr<TStandaloneAnalysisOwner> owner;
    MxLengthByGroupAnalysis* analysis = nullptr;

private:
    void Set(const char* caption, const QString& text) { data->GetDataset()->SetFieldText(Field(caption), text); }
};

// The limb runs from the highest point to the lowest one after it, or to
// the point before the first 0 or missing value reached on the way down.
// Pairs worked by hand from the rules.
TEST(CatchCurveLimb, RunsFromThePeakToTheLowestPointBeforeAGap)
{
    struct Case { std::vector<double> values; int start; int end; };
    const Case cases[] = {
        {{2, 9, 7, 7, 3, 0, 1}, 1, 4},   // the 0 ends it; the tie at 7 is no new lowest
        {{5, 5, 4}, 0, 2},               // the first of two peaks
        {{9, 7, 0, 1}, 0, 1},
        {{kMissingValue, 3, 2}, 1, 2},            // a missing value takes the start, the 3 beats it
        {{4, kMissingValue, 2}, 2, 2},            // the missing value and then the 2 move the start
        {{1, 2, 3}, 2, 2},               // nothing after the peak
        {{}, 0, -1},
    };
    for (const Case& c : cases) {
        const int start = CatchCurveStartIndex(c.values);
        EXPECT_EQ(start, c.start) << ::testing::PrintToString(c.values);
        EXPECT_EQ(CatchCurveEndIndex(c.values, start), c.end) << ::testing::PrintToString(c.values);
    }
}

// The correction fixture: species 12 in two meshes; the file gives class
// 14 the probability 0.6 and class 12 one below its cut level.
LengthGroupFixture CorrectionFixture()
{
    return LengthGroupFixture({{50, "12", "10"}, {50, "14", "30"}, {50, "16", "5"}, {60, "12", "4"}, {60, "14", "12"}});
}

TEST(LengthByGroupCorrection, DividesTheNumbersOfAClassByItsProbabilityBeforeTheRecalculation)
{
    LengthGroupFixture f = CorrectionFixture();
    MxLengthByGroupAnalysis* a = f.New();
    a->SetMakeDefaultCharts(false);
    a->SetSelectivityFile(kCorrectionSelFile);
    a->RunAnalysis();
    EXPECT_DOUBLE_EQ(f.Number("12", "GN,50"), 10);
    EXPECT_DOUBLE_EQ(f.Number("12", "GN,60"), 4);
    EXPECT_DOUBLE_EQ(f.Number("14", "GN,50"), 50);
    EXPECT_DOUBLE_EQ(f.Number("14", "GN,60"), 20);
    EXPECT_DOUBLE_EQ(f.Number("14", ""), 70);
    EXPECT_DOUBLE_EQ(f.Number("", "GN,50"), 65);
    EXPECT_DOUBLE_EQ(f.Number("", "GN,60"), 24);
    EXPECT_DOUBLE_EQ(f.Number("", ""), 89);
    // The percentages are worked out from the corrected numbers: class 14
    // R 100*70/89, mesh 50 R 100*65/89.
    EXPECT_NEAR(f.ColumnVariable(Key(vkIndividuals, msPercent), "14"), 78.6517, 5e-5);
    EXPECT_NEAR(f.RowVariable(Key(vkIndividuals, msPercent), "GN,50"), 73.0337, 5e-5);
}


// A length-probability file as the gear-selectivity program writes it,
// with the pairs of the fixture file.
void WriteSelFile(const QString& path, const QString& species, int width, const QString& unit)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("Gear selectivity probabilities by length groups\r\n%1\r\nLake survey 2004, gillnets\r\n"
                              "%2\t%3\r\n0.10000\r\n12\t0.05000\r\n14\t0.60000\r\n16\t1\r\n")
                   .arg(species)
                   .arg(width)
                   .arg(unit)
                   .toLatin1());
}

// Each check that fails says why and leaves the numbers as the walk
// counted them (uncorrected: class 14 30 and 12, meshes 45 and 16).
TEST(LengthByGroupCorrection, AFileThatDoesNotFitIsNamedAndTheTableStaysUncorrected)
{
    QTemporaryDir dir;
    struct Case { const char* name; QString species; int width; QString unit; bool ranges; QString warning; };
    const Case cases[] = {
        {"missing", {}, 0, {}, true, "NB! Selectivity file not found."},
        {"species", "45_45", 1, "cm", true, "NB! Species code found does not match species in selectivity file"},
        {"species without ranges", "45_45", 1, "cm", false, {}},
        {"width", "12_12", 2, "cm", true,
         "NB! Lenght interval in analysis does not match length interval in selectivity file"},
        {"unit", "12_12", 1, "mm", true, "NB! Lenght unit in analysis does not match length unit in selectivity file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LengthGroupFixture f = CorrectionFixture();
        MxLengthByGroupAnalysis* a = f.New();
        a->SetMakeDefaultCharts(false);
        a->SetBuildRangeInfo(c.ranges);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".sel"));
        if (!c.unit.isEmpty())
            WriteSelFile(path, c.species, c.width, c.unit);
        a->SetSelectivityFile(path);
        Messages().clearAsked();
        if (!c.warning.isEmpty())
            Messages().expect(MsgAnswer::Ok);
        a->RunAnalysis();
        if (c.warning.isEmpty()) {
            EXPECT_TRUE(Messages().asked().isEmpty());
            EXPECT_DOUBLE_EQ(f.Number("14", "GN,50"), 50);
            continue;
        }
        ASSERT_EQ(Messages().asked().size(), 1);
        EXPECT_EQ(Messages().asked()[0].text, c.warning);
        EXPECT_EQ(Messages().asked()[0].kind, MsgKind::Warning);
        EXPECT_DOUBLE_EQ(f.Number("14", "GN,50"), 30);
        EXPECT_DOUBLE_EQ(f.Number("14", "GN,60"), 12);
        EXPECT_DOUBLE_EQ(f.Number("", "GN,50"), 45);
        EXPECT_DOUBLE_EQ(f.Number("", "GN,60"), 16);
        EXPECT_DOUBLE_EQ(f.Number("", ""), 61);
        // R 100*42/61: the run still recalculated.
        EXPECT_NEAR(f.ColumnVariable(Key(vkIndividuals, msPercent), "14"), 68.8525, 5e-5);
    }
}

// The correction divides the first pages variable; when that does not
// count individuals the user decides.
TEST(LengthByGroupCorrection, AskesBeforeCorrectingAFirstPagesVariableThatIsNoCount)
{
    for (const MsgAnswer answer : {MsgAnswer::No, MsgAnswer::Yes}) {
        LengthGroupFixture f = CorrectionFixture();
        MxLengthByGroupAnalysis* a = f.New();
        a->SetMakeDefaultCharts(false);
        a->Axis(2)->Variable(0)->Free();
        const MxVarId weight = Key(vkWeight, msSum);
        a->Axis(2)->AddVariable(weight, QStringLiteral("W"), false);
        a->Axis(2)->AddVariable(Key(vkIndividuals, msSum), QStringLiteral("Number"), false);
        a->SetSelectivityFile(kCorrectionSelFile);
        Messages().clearAsked();
        Messages().expect(answer);
        a->RunAnalysis();
        EXPECT_EQ(Messages().askedTexts(),
                  QStringList({"NB! Selectivity file is connected. First variable type on Z-dimension (pages) is "
                               "not # individuals. Do you want to continue?"}));
        EXPECT_EQ(Messages().asked()[0].buttons, MsgButtons::YesNo);
        const MxGroupTable& t = *a->GetGroupTable();
        const int row14 = ClassIndex(t, 0, QStringLiteral("14"));
        const int mesh50 = ClassIndex(t, 1, QStringLiteral("GN,50"));
        // One record of 100 g in class 14 of mesh 50; 100 / 0.6 corrected.
        EXPECT_NEAR(t.CellValue(2, mesh50, row14, -1, weight), answer == MsgAnswer::Yes ? 100 / 0.6 : 100, 1e-9);
        // Only the first pages variable is corrected.
        EXPECT_DOUBLE_EQ(f.Number("14", "GN,50"), 30);
    }
}

// The length statistics of a mesh on the rows axis: R
// x<-rep(c(20,21,22),c(3,5,2));mean(x);sd(x) gives 20.9 and 0.7378648.
TEST(LengthByGroupAnalysis, TheRowsGiveTheMeanLengthAndItsSpreadOfEachMesh)
{
    LengthGroupFixture f({{50, "20", "3"}, {50, "21", "5"}, {50, "22", "2"}, {60, "30", "1"}});
    MxLengthByGroupAnalysis* a = f.New();
    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    MxAxisInfo* rows = a->Axis(0);
    auto keyOf = [rows](int index) { return rows->Variable(index)->VarId(); };
    ASSERT_EQ(keyOf(3).Statistic, msMean);
    ASSERT_EQ(keyOf(4).Statistic, msStdDev);
    EXPECT_NEAR(f.RowVariable(keyOf(3), "GN,50"), 20.9, 1e-9);
    EXPECT_NEAR(f.RowVariable(keyOf(4), "GN,50"), 0.7378648, 5e-8);
    EXPECT_NEAR(f.RowVariable(keyOf(3), "GN,60"), 30, 1e-9);

    // The rows also carry, unseen, what the length-frequency export reads:
    // the reciprocal sum of the conversion factors and the mean date.
    const MxGroupTable& t = *a->GetGroupTable();
    MxVarId reciprocals = Key(vkConversionFactor, msSumOfReciprocals, cbIndividuals);
    MxVarId meanDate = Key(vkDate, msMean, cbRecords);
    meanDate.ExcludeKind = vkDate;
    EXPECT_GE(t.IndexOfVariable(0, reciprocals), 0);
    EXPECT_GE(t.IndexOfVariable(0, meanDate), 0);
    EXPECT_LT(t.IndexOfVariable(1, meanDate), 0);
    EXPECT_EQ(rows->GetVariableCount(), 7);
}

// The charts a run of the analysis made, by class.
template <class T>
QList<T*> ChartsOf(MxCatchAnalysis& analysis)
{
    QList<T*> out;
    MxChartManager* charts = analysis.GetChartManager();
    for (int i = 0; charts && i < charts->GetCount(); ++i)
        if (auto* chart = dynamic_cast<T*>(charts->GetItem(i)))
            out << chart;
    return out;
}

// A length-converted catch curve: classes of 10 cm from 10 to 80, Loo 100
// cm, K 0.5 per year.
LengthGroupFixture CatchCurveFixture()
{
    return LengthGroupFixture({{50, "15", "30"}, {50, "25", "150"}, {50, "35", "400"}, {50, "45", "300"},
                               {50, "55", "180"}, {50, "65", "90"}, {50, "75", "35"}, {50, "85", "6"}});
}

// The catch curve of a run, converted to ages with ln(N/dt) on Y, fits the
// descending limb (classes 30..80) only.  R:
//   S<-seq(10,80,10);N<-c(30,150,400,300,180,90,35,6);t<--log(1-(S+5)/100)/0.5
//   dt<-log((100-S)/(90-S))/0.5;y<-log(N/dt);summary(lm(y[3:8]~t[3:8]))
// gives slope -1.952673, intercept 9.036911, R-squared 0.995519.
TEST(LengthByGroupCharts, TheCatchCurveOfARunFitsTheDescendingLimbOfTheAgeConvertedCurve)
{
    LengthGroupFixture f = CatchCurveFixture();
    MxLengthByGroupAnalysis* a = f.New();
    a->Axis(0)->SetFixedInterval(10);
    a->GrowthParameters().Loo = 100;
    a->GrowthParameters().K = 0.5;
    a->RunAnalysis();
    const QList<MxCatchCurveChart*> curves = ChartsOf<MxCatchCurveChart>(*a);
    ASSERT_EQ(curves.size(), 1);
    MxCatchCurveChart* chart = curves.first();
    EXPECT_EQ(chart->GetCaption(), "Catch curve");
    EXPECT_EQ(chart->GetXmlTag(), "Catcur");
    EXPECT_EQ(chart->GetPlotType(), PlotType::CategoryDoubleY);
    EXPECT_FALSE(chart->GetConvertToAge());
    EXPECT_TRUE(chart->GetAxis(ChartAxisIndex::X)->IsContinuous());
    // Numbers as bars, relative biomass as points joined by smoothed lines
    // on the second Y axis, which crosses at the X axis' end.
    AMxMetaSeries* biomass = chart->GetAxis(ChartAxisIndex::SecondY)->GetSeriesList().first();
    EXPECT_EQ(biomass->GetCaption(), "Rel biomass");
    EXPECT_TRUE(biomass->GetScatterPlot() && biomass->GetLinePlot() && biomass->GetInterpolateLines());
    EXPECT_FALSE(biomass->GetBarPlot());
    EXPECT_TRUE(chart->GetAxis(ChartAxisIndex::SecondY)->GetCrossAtMax());
    EXPECT_EQ(chart->GetAxis(ChartAxisIndex::SecondY)->GetLabelPos(), AxisLabelPos::Max);

    chart->SetConvertToAge(true);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetLogTransform(true);
    AMxMetaSeries* numbers = y->GetSeriesList().first();
    EXPECT_EQ(numbers->GetCaption(), "Number");
    EXPECT_TRUE(numbers->GetBarPlot());
    EXPECT_FALSE(numbers->GetScatterPlot());
    numbers->SetShowTrend(true);
    chart->UpdateSeries();

    auto* trend = dynamic_cast<MxCatchCurveTrend*>(numbers->GetTrend());
    ASSERT_NE(trend, nullptr);
    ASSERT_EQ(trend->GetFilterRegions().size(), 1);
    const MxSeriesRegion* limb = trend->GetFilterRegions().first();
    EXPECT_FALSE(limb->GetSelectInside());
    // The centres of classes 30 and 80 as ages: R -log(1-c(35,85)/100)/0.5.
    EXPECT_NEAR(limb->GetXFrom(), 0.8615658, 1e-6);
    EXPECT_NEAR(limb->GetXTo(), 3.7942400, 1e-6);

    auto* series = dynamic_cast<MxSeries*>(numbers->GetSeriesList().first());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->GetTrendInstances().size(), 1u);
    const MxTrendInstance& fit = *series->GetTrendInstances().front();
    EXPECT_NEAR(fit.GetSlope(), -1.952673, 5e-6);
    EXPECT_NEAR(fit.GetIntercept(), 9.036911, 5e-6);
    EXPECT_NEAR(fit.GetR2(), 0.995519, 5e-7);
}

// The length-frequency figure of a run: one histogram of numbers per mesh
// (or month) pointing west from its category, the mean length beside
// them, the effort of each column beside the X axis.
TEST(LengthByGroupCharts, TheLengthFrequencyFigureShowsAHistogramPerColumn)
{
    struct Case { bool byMonth; bool continuous; };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        SCOPED_TRACE(c.byMonth ? "by month" : "by mesh");
        LengthGroupFixture f({{50, "12", "10"}, {50, "14", "30"}, {60, "12", "4", "100", "12", 4}});
        MxLengthByGroupAnalysis* a = c.byMonth ? static_cast<MxLengthByGroupAnalysis*>(f.New<MxLengthByMonthAnalysis>())
                                               : f.New<MxLengthByMeshAnalysis>();
        a->RunAnalysis();
        QList<MxAnalysisChart*> lfq;
        for (MxAnalysisChart* chart : ChartsOf<MxAnalysisChart>(*a))
            if (chart->GetCaption().startsWith(QStringLiteral("LFQ")))
                lfq << chart;
        ASSERT_EQ(lfq.size(), 1);
        MxAnalysisChart* chart = lfq.first();
        EXPECT_EQ(chart->GetPlotType(), PlotType::CategoryMultipleY);
        EXPECT_FALSE(dynamic_cast<MxCatchCurveChart*>(chart));

        MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
        EXPECT_EQ(x->GetDimension(), 1);
        EXPECT_EQ(x->GetDirection(), AxisDirection::East);
        EXPECT_EQ(x->IsContinuous(), c.continuous);
        EXPECT_EQ(x->GetIntervalValuesPos(), 1);
        EXPECT_FALSE(x->GetDefaultDecimals());
        if (c.continuous) {
            EXPECT_EQ(x->GetMinorTickAlign(), TickAlign::Inside);
            EXPECT_EQ(x->GetLabelPos(), AxisLabelPos::Max);
        }
        // The effort of each column (the rows' absolute effort) as the
        // additional category series.
        const MxSeriesId* effort = x->GetIndexSeriesId();
        ASSERT_NE(effort, nullptr);
        EXPECT_EQ(effort->GetVarAxis(), 0);
        EXPECT_EQ(effort->GetVarNodeId(), a->Axis(0)->IdOfVarId(a->Axis(0)->Variable(1)->VarId()));
        EXPECT_EQ(effort->GetVarDef().Kind, vkAbsoluteEffort);
        EXPECT_EQ(effort->GetGroupIndex(0), SeriesGroup::NotChosen);
        EXPECT_EQ(effort->GetGroupIndex(1), SeriesGroup::NotChosen);

        MxAnalysisChartAxis* y = chart->AnalysisAxis(ChartAxisIndex::Y);
        EXPECT_EQ(y->GetDimension(), 0);
        EXPECT_EQ(y->GetDirection(), AxisDirection::North);
        ASSERT_EQ(y->GetSeriesList().size(), 1);
        EXPECT_EQ(y->GetSeriesList().first()->GetCaption(), "Mean Length");

        MxAnalysisChartAxis* n = chart->AnalysisAxis(ChartAxisIndex::SecondY);
        EXPECT_EQ(n->GetDimension(), 1);
        EXPECT_EQ(n->GetDirection(), AxisDirection::West);
        EXPECT_TRUE(n->GetZeroLine());
        ASSERT_EQ(n->GetSeriesList().size(), 1);
        EXPECT_EQ(n->GetSeriesList().first()->GetCaption(), "N");
    }
}

// Without a pages variable there is nothing to draw as frequencies and
// nothing to correct: no figure, no warning, the catch curve still made.
TEST(LengthByGroupCharts, NoPagesVariableMakesNoFigureAndNoCorrection)
{
    LengthGroupFixture f = CorrectionFixture();
    MxLengthByGroupAnalysis* a = f.New();
    a->Axis(2)->Variable(0)->Free();
    a->SetSelectivityFile(kCorrectionSelFile);
    Messages().clearAsked();
    a->RunAnalysis();
    EXPECT_TRUE(Messages().asked().isEmpty());
    const QList<MxAnalysisChart*> charts = ChartsOf<MxAnalysisChart>(*a);
    ASSERT_EQ(charts.size(), 1);
    EXPECT_TRUE(dynamic_cast<MxCatchCurveChart*>(charts.first()));
    // The percentages of the uncorrected numbers: R 100*42/61.
    EXPECT_NEAR(f.ColumnVariable(Key(vkIndividuals, msPercent), "14"), 68.8525, 5e-5);
}

// Both charts of a run draw: bars and points in colour.  With
// MORVEX_PICTURE_DIR set the pictures are also written there to look at.
TEST(LengthByGroupCharts, TheChartsOfARunDraw)
{
    for (const bool byMonth : {false, true}) {
        LengthGroupFixture f({{50, "15", "30"}, {50, "25", "150"}, {50, "35", "400"}, {50, "45", "300"},
                              {50, "55", "180"}, {50, "65", "90"}, {60, "35", "60", "100", "12", 5},
                              {60, "45", "200", "100", "12", 5}, {60, "55", "250", "100", "12", 5},
                              {60, "65", "120", "100", "12", 5}, {60, "75", "35", "100", "12", 5},
                              {60, "85", "6", "100", "12", 5}});
        MxLengthByGroupAnalysis* a = byMonth ? static_cast<MxLengthByGroupAnalysis*>(f.New<MxLengthByMonthAnalysis>())
                                             : f.New<MxLengthByMeshAnalysis>();
        a->Axis(0)->SetFixedInterval(10);
        a->GrowthParameters().Loo = 100;
        a->GrowthParameters().K = 0.5;
        a->RunAnalysis();
        const QList<MxAnalysisChart*> charts = ChartsOf<MxAnalysisChart>(*a);
        ASSERT_EQ(charts.size(), 2);
        for (MxAnalysisChart* chart : charts) {
            QImage image(640, 480, QImage::Format_RGB32);
            image.fill(Qt::white);
            RenderDiagramTarget(chart, image, QRectF(0, 0, 639, 479), 1.0);
            KeepPicture(image, QStringLiteral("length_by_group_%1_%2.png").arg(a->GetAnalysisKind()).arg(chart->GetXmlTag()));
            int coloured = 0;
            for (int yPixel = 0; yPixel < image.height(); yPixel += 4)
                for (int xPixel = 0; xPixel < image.width(); xPixel += 4)
                    if (image.pixelColor(xPixel, yPixel).saturation() > 60)
                        ++coloured;
            EXPECT_GT(coloured, 50) << chart->GetCaption().toStdString();
        }
    }
}

// One preset variable of a length analysis: caption, key after the preset
// adjustments (exclusion kind, unit), and what the preset sets on it.
struct LengthPresetVariable
{
    const char* caption;
    int kind, statistic, calcBy, restriction;
    int excludeKind, unit;
    bool cumulative;
    int decimals;   // -1: left as a new variable of the key has it
    int showZeros;  // -1: left as a new variable of the key has it
};

// The Length column is in cm, the second unit of its list (mm, cm, in).
constexpr int kCmUnit = 1;

const LengthPresetVariable kLengthPresetPages[] = {
    {"Number", vkIndividuals, msSum, cbNone, 0, vkNone, 0, false, 0, 0},
};
const LengthPresetVariable kLengthPresetColumns[] = {
    {"%", vkIndividuals, msPercent, cbNone, 0, vkNone, 0, false, -1, -1},
    {"CUM%", vkIndividuals, msPercent, cbNone, 0, vkNone, 0, true, -1, -1},
    {"Mean-W", vkWeight, msMean, cbIndividuals, vrRankTest, vkWeight, 0, false, -1, 0},
    {"CV", vkWeight, msVariationCoef, cbIndividuals, vrRankTest, vkWeight, 0, false, 1, 0},
    {"Rel biomass", vkRelativeBiomass, msSum, cbNone, vrRankTest, vkWeight, 0, false, -1, -1},
};
const LengthPresetVariable kLengthPresetRows[] = {
    {"%", vkIndividuals, msPercent, cbNone, 0, vkNone, 0, false, -1, -1},
    {"set", vkAbsoluteEffort, msSum, cbNone, 0, vkNone, 0, false, -1, -1},
    {"CPUE", vkIndividuals, msMean, cbEffort, 0, vkNone, 0, false, -1, -1},
    {"Mean-L", vkLength, msMean, cbIndividuals, 0, vkLength, kCmUnit, false, -1, -1},
    {"SD", vkLength, msStdDev, cbIndividuals, 0, vkLength, kCmUnit, false, -1, -1},
    {"Mean-W", vkWeight, msMean, cbIndividuals, 0, vkWeight, 0, false, 0, -1},
    {"SD", vkWeight, msStdDev, cbIndividuals, 0, vkWeight, 0, false, -1, -1},
};

void ExpectPresetVariables(MxAxisInfo& axis, const LengthPresetVariable* expected, int count)
{
    ASSERT_EQ(axis.GetVariableCount(), count) << axis.GetCaption().toStdString();
    for (int i = 0; i < count; ++i) {
        const LengthPresetVariable& e = expected[i];
        SCOPED_TRACE(e.caption);
        const MxReportVariable& v = *axis.Variable(i);
        EXPECT_EQ(v.GetCaption(), e.caption);
        EXPECT_EQ(v.VarId().Kind, e.kind);
        EXPECT_EQ(v.VarId().Statistic, e.statistic);
        EXPECT_EQ(v.VarId().CalcBy, e.calcBy);
        EXPECT_EQ(v.VarId().Restrictions, e.restriction);
        EXPECT_EQ(v.VarId().ExcludeKind, e.excludeKind);
        EXPECT_EQ(v.VarId().Unit, e.unit);
        EXPECT_EQ(v.VarId().Cumulative, e.cumulative);
        EXPECT_EQ(v.VarId().PercentBase, pbPage);
        if (e.decimals >= 0) {
            EXPECT_EQ(v.GetDecimals(), e.decimals);
        }
        if (e.showZeros >= 0) {
            EXPECT_EQ(v.GetShowZeros(), e.showZeros != 0);
        }
        EXPECT_FALSE(v.GetZerosInRed());
        EXPECT_FALSE(v.GetAdHocChart());
    }
}

// Kinds 5 and 6 as a new analysis gets them: the same variables; by mesh,
// or by month and year.
TEST(LengthByGroupPreset, ANewAnalysisGetsTheLengthFrequencyLayout)
{
    struct Case { int kind; int columnsField; int columnsInterval; int pagesField; int pagesInterval; };
    for (const Case c : {Case{5, dfMesh, -1, -1, -1}, Case{6, dfDate, tiMonth, dfDate, tiYear}}) {
        SCOPED_TRACE(c.kind);
        LengthGroupFixture f({{50, "12", "1"}});
        MxLengthByGroupAnalysis* a = c.kind == 5 ? static_cast<MxLengthByGroupAnalysis*>(f.New<MxLengthByMeshAnalysis>())
                                                 : f.New<MxLengthByMonthAnalysis>();
        EXPECT_EQ(a->GetAnalysisKind(), c.kind);
        EXPECT_TRUE(a->IsMacroAnalysis());
        EXPECT_EQ(a->GetXmlTag(), c.kind == 5 ? "LenByGearAnl" : "LenByTimeAnl");
        EXPECT_EQ(a->GetStd(), 0);
        EXPECT_EQ(a->GetSortLoc(), MxRowSort::ByKey);
        EXPECT_TRUE(a->GetSortAsc());

        MxAxisInfo& rows = *a->Axis(0);
        EXPECT_EQ(rows.GetGroupField(), f.Field("Length"));
        EXPECT_EQ(rows.GetGroupId(), f.ColumnId("Length"));
        EXPECT_EQ(rows.GetIntervalKind(), MxIntervalKind::Fixed);
        EXPECT_EQ(rows.GetFixedInterval(), 1);
        EXPECT_TRUE(rows.GetExcludeUnknown());
        EXPECT_TRUE(rows.GetShowEmptyIntervals());
        ExpectPresetVariables(rows, kLengthPresetRows, std::size(kLengthPresetRows));

        MxAxisInfo& columns = *a->Axis(1);
        const char* columnsCaption = c.columnsField == dfMesh ? "Mesh" : "Date";
        EXPECT_EQ(columns.GetGroupField(), f.Field(columnsCaption));
        EXPECT_EQ(columns.GetGroupId(), f.ColumnId(columnsCaption));
        EXPECT_EQ(a->GetGroupFieldNo(), f.Field(columnsCaption));
        if (c.columnsInterval >= 0) {
            EXPECT_EQ(columns.GetTimeInterval(), c.columnsInterval);
        }
        ExpectPresetVariables(columns, kLengthPresetColumns, std::size(kLengthPresetColumns));

        MxAxisInfo& pages = *a->Axis(2);
        EXPECT_EQ(pages.GetGroupField(), c.pagesField < 0 ? -1 : f.Field("Date"));
        if (c.pagesInterval >= 0) {
            EXPECT_EQ(pages.GetTimeInterval(), c.pagesInterval);
        }
        ExpectPresetVariables(pages, kLengthPresetPages, std::size(kLengthPresetPages));
    }
}

// The stored analysis: the general content, then "lpf" and "VBGF"; read
// back it keeps its file, growth parameters and its own axes (no preset),
// and a kept catch curve comes back as one.
TEST(LengthByGroupAnalysis, ComesBackFromItsXmlWithFileGrowthAndCatchCurve)
{
    LengthGroupFixture f = CatchCurveFixture();
    MxLengthByGroupAnalysis* a = f.New();
    a->Axis(0)->SetFixedInterval(10);
    a->Axis(1)->Variable(4)->Free();  // "Rel biomass"
    a->GrowthParameters().Loo = 50;
    a->GrowthParameters().K = 0.35;
    a->GrowthParameters().UseT0 = true;
    a->RunAnalysis();
    a->SetSelectivityFile(kCorrectionSelFile);
    const QList<MxCatchCurveChart*> curves = ChartsOf<MxCatchCurveChart>(*a);
    ASSERT_EQ(curves.size(), 1);
    curves.first()->SetPersistent(true);

    XmlDocument doc(a->GetXmlTag());
    a->Save(*doc.root());
    const XmlElement& saved = *doc.root();
    EXPECT_EQ(saved.attribute(QStringLiteral("lpf")), kCorrectionSelFile);
    const XmlElement* growth = saved.firstChild(QStringLiteral("VBGF"));
    ASSERT_NE(growth, nullptr);
    EXPECT_EQ(growth->attribute(QStringLiteral("Loo")), "50.0000");
    EXPECT_EQ(growth->attribute(QStringLiteral("K")), "0.3500");
    // "VBGF" follows the general content.
    EXPECT_EQ(saved.children().back()->tag(), "VBGF");

    auto* read = CreateNode<MxLengthByMeshAnalysis>({.Owner = f.owner.get(), .Node = doc.root()}, f.owner.get());
    EXPECT_EQ(read->GetSelectivityFile(), kCorrectionSelFile);
    EXPECT_EQ(read->Probabilities().Species(), "12_12");
    EXPECT_DOUBLE_EQ(read->GetLinf(), 50);
    EXPECT_DOUBLE_EQ(read->GetK(), 0.35);
    EXPECT_TRUE(read->GetUseT0());
    EXPECT_TRUE(read->HasGrowthParameters());
    EXPECT_EQ(read->Axis(0)->GetFixedInterval(), 10);
    EXPECT_EQ(read->Axis(1)->GetVariableCount(), 4);
    const QList<MxCatchCurveChart*> readCurves = ChartsOf<MxCatchCurveChart>(*read);
    ASSERT_EQ(readCurves.size(), 1);
    EXPECT_EQ(readCurves.first()->GetXmlTag(), "Catcur");
    XmlDocument again(read->GetXmlTag());
    read->Save(*again.root());
    EXPECT_EQ(again.root()->attribute(QStringLiteral("lpf")), kCorrectionSelFile);
    ASSERT_NE(again.root()->firstChild(QStringLiteral("VBGF")), nullptr);
    EXPECT_EQ(again.root()->firstChild(QStringLiteral("VBGF"))->attributes(), growth->attributes());
    read->Free();
}

// A received project names its selectivity file by a relative name, and
// the program was started in a folder that holds another file of that
// name: the one beside the project file is read.
TEST(LengthByGroupAnalysis, ARelativeSelectivityFileLiesBesideTheProjectFile)
{
    LengthGroupFixture f = CatchCurveFixture();
    QTemporaryDir home;
    ASSERT_TRUE(QFile::copy(kCorrectionSelFile, f.path("gear.sel")));
    QFile other(QDir(home.path()).filePath("gear.sel"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("Gear\r\n45_45\r\nanother lake\r\n");
    other.close();
    MxLengthByGroupAnalysis* a = f.New();
    XmlDocument doc(a->GetXmlTag());
    a->Save(*doc.root());
    doc.root()->setAttribute(QStringLiteral("lpf"), "gear.sel");

    ScopedCurrentFolder current(home.path());
    ASSERT_TRUE(current.Changed());
    auto* read = CreateNode<MxLengthByMeshAnalysis>({.Owner = f.owner.get(), .Node = doc.root()}, f.owner.get());
    EXPECT_EQ(read->GetSelectivityFile(), f.path("gear.sel"));
    EXPECT_EQ(read->Probabilities().Species(), "12_12");
    read->Free();
}

// The property dialog of a length analysis: the growth and selectivity
// pages between the query and the analysis settings.
TEST(LengthByGroupPages, ThePropertyDialogShowsItsFivePagesInOrder)
{
    LengthGroupFixture f({{50, "12", "1"}});
    MxLengthByGroupAnalysis* a = f.New();
    InstallNodeWidgets();
    InstallProjectPages();
    InstallAnalyses();
    QStringList captions;
    for (int i = 0; i < a->GetFrameCount(); ++i)
        captions << a->GetFrameCaption(i);
    EXPECT_EQ(captions, (QStringList{"General", "Query", "von Bertalanffy", "Selectivity", "Analysis"}));
    TKIVPropFrame dialog(a, nullptr, false);
    QStringList tabs;
    for (int i = 0; i < dialog.Pages()->count(); ++i)
        tabs << dialog.Pages()->tabText(i);
    // The dialog lays the pages out from the last to the first.
    std::reverse(captions.begin(), captions.end());
    EXPECT_EQ(tabs, captions);
    bool growth = false, selectivity = false;
    for (QWidget* frame : dialog.Frames()) {
        growth = growth || dynamic_cast<TrfmVBGFParameters*>(frame);
        selectivity = selectivity || dynamic_cast<TfrmGearByLengthMisc*>(frame);
    }
    EXPECT_TRUE(growth);
    EXPECT_TRUE(selectivity);
    dialog.resize(520, 480);
    KeepPicture(dialog.grab(), QStringLiteral("lengthgroup_dialog.png"));
}

// The "Selectivity" page after a run over species 12 in classes of 1 cm:
// the prompt starts from the name the gear-selectivity program gives that
// file; another name asks first; confirmed, the analysis corrects its next
// run, and disconnected it no longer does.
TEST(LengthByGroupPages, TheSelectivityPageConnectsTheFileTheRunExpects)
{
    LengthGroupFixture f = CorrectionFixture();
    MxLengthByGroupAnalysis* a = f.New();
    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    {
        TfrmGearByLengthMisc page(nullptr, *a, *a);
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("S_12_12_2_cm.sel"));
        QFile::copy(kCorrectionSelFile, other);
        Messages().expectOpenFile(other);
        Messages().expect(MsgAnswer::No);
        page.ChooseFile();
        ASSERT_EQ(Messages().prompts().size(), 1);
        EXPECT_EQ(Messages().prompts()[0].name, "S_12_12_1_cm.sel");
        EXPECT_EQ(Messages().askedTexts(),
                  QStringList({"The chosen selectivity file doesnt match on either Species, length interval or "
                               "length unit. Continue?"}));
        EXPECT_EQ(page.PathEdit()->text(), "");
        Messages().clearAsked();
        Messages().expectOpenFile(kCorrectionSelFile);
        page.ChooseFile();
        EXPECT_TRUE(Messages().asked().isEmpty());
        EXPECT_EQ(page.ContentEdit()->text(), "Lake survey 2004, gillnets, 1, cm");
        page.Apply();
    }
    EXPECT_EQ(a->GetSelectivityFile(), kCorrectionSelFile);
    a->RunAnalysis();
    EXPECT_DOUBLE_EQ(f.Number("14", ""), 70);

    {
        TfrmGearByLengthMisc page(nullptr, *a, *a);
        EXPECT_EQ(page.PathEdit()->text(), kCorrectionSelFile);
        page.Disconnect();
        page.Apply();
    }
    XmlDocument doc(a->GetXmlTag());
    a->Save(*doc.root());
    EXPECT_EQ(doc.root()->attribute(QStringLiteral("lpf")), "");
    a->RunAnalysis();
    EXPECT_DOUBLE_EQ(f.Number("14", ""), 42);
}

// The analysis collection makes kinds 5 and 6 preset, and a project file
// gives them back as the same classes with their file and growth
// parameters, saving byte-equal.
TEST(LengthByGroupManager, KindsFiveAndSixComeFromTheCollectionAndBackFromTheProjectFile)
{
    struct Installed
    {
        Installed() { InstallAnalysisManager(); RegisterLengthByGroupKinds(); }
        ~Installed() { UninstallAnalysisManager(); }
    } installed;
    SurveyFixture f;
    auto manager = [&f] { return dynamic_cast<MxAnalysisManager*>(f.Project()->GetAnalysisManager()); };
    ASSERT_NE(manager(), nullptr);
    auto* byMesh = dynamic_cast<MxLengthByMeshAnalysis*>(manager()->CreateAnalysisOfKind(5, nullptr));
    auto* byMonth = dynamic_cast<MxLengthByMonthAnalysis*>(manager()->CreateAnalysisOfKind(6, nullptr));
    ASSERT_NE(byMesh, nullptr);
    ASSERT_NE(byMonth, nullptr);
    EXPECT_EQ(byMesh->Axis(2)->GetVariableCount(), 1);
    EXPECT_EQ(byMonth->Axis(2)->GetTimeInterval(), tiYear);
    byMesh->SetSelectivityFile(kCorrectionSelFile);
    byMesh->GrowthParameters().Loo = 50;
    f.session->SaveProjectFile();
    const QString file = f.path(QStringLiteral("Lake.mx2"));
    const QByteArray first = ReadAll(file);
    EXPECT_TRUE(first.contains("<LenByGearAnl "));
    EXPECT_TRUE(first.contains("<LenByTimeAnl "));

    f.Reopen(file);
    ASSERT_EQ(manager()->GetCount(), 2);
    auto* readMesh = dynamic_cast<MxLengthByMeshAnalysis*>(manager()->GetItem(0));
    ASSERT_NE(readMesh, nullptr);
    EXPECT_NE(dynamic_cast<MxLengthByMonthAnalysis*>(manager()->GetItem(1)), nullptr);
    EXPECT_EQ(readMesh->GetSelectivityFile(), kCorrectionSelFile);
    EXPECT_DOUBLE_EQ(readMesh->GetLinf(), 50);
    // Read, not preset again.
    EXPECT_EQ(readMesh->Axis(2)->GetVariableCount(), 1);
    f.session->SaveProjectFile();
    EXPECT_EQ(ReadAll(file), first);
}

}  // namespace
