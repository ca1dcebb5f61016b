// The catch-rate kinds: the ratio-estimator rates of a worked example, the
// CPUE figure, the rates by sample and the reshaped chart of the rates by
// time; and the default charts of the preset kinds around the charts of
// their variables.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include <QImage>

#include "analyses/AnalysisChart.h"
#include "analyses/AnalysisChartAxis.h"
#include "analyses/CPUEAnalysis.h"
#include "analyses/ChartCollections.h"
#include "analyses/IRIAnalysis.h"
#include "charts/drawing/DiagramTargetPlot.h"
#include "charts/series/MetaSeries.h"
#include "tests/analyses/PresetFixture.h"
#include "tests/support/TestPictures.h"

namespace {

class RatesFixture : public PresetFixture
{
public:
    // Three samples fished 1, 2 and 1 sets (absolute effort from Duration)
    // catching 10, 30 and 8 fish of species 1 weighing 10, 30 and 8 kg;
    // with Second, species 2 in the same samples (4, 2, 6 fish of 1, 2,
    // 3 kg).
    // Without WithCatch the test adds its own records.
    explicit RatesFixture(bool second = false, bool withCatch = true)
    {
        Project()->Database()->GetDataSourceTable()->SetEffortExpression(0, QStringLiteral("Field('Duration')"));
        if (!withCatch)
            return;
        QList<QStringList> rows = {{"1", "1", "10", "10000", "1", "2004-01-15"},
                                   {"2", "1", "30", "30000", "2", "2004-03-15"},
                                   {"3", "1", "8", "8000", "1", "2004-05-15"}};
        if (second) {
            rows.insert(3, {"3", "2", "6", "3000", "1", "2004-05-15"});
            rows.insert(2, {"2", "2", "2", "2000", "2", "2004-03-15"});
            rows.insert(1, {"1", "2", "4", "1000", "1", "2004-01-15"});
        }
        AddCatch(rows);
    }
    QStringList ChartCaptions() const { return Captions(analysis->GetChartManager()); }
    QStringList DiagramCaptions() const { return Captions(analysis->GetDiagramManager()); }
    static QStringList Captions(AMxDynamicCollection* collection)
    {
        QStringList captions;
        for (int i = 0; i < collection->GetCount(); ++i)
            captions << collection->GetItem(i)->GetCaption();
        return captions;
    }
    MxAnalysisChart* ChartAt(int index) const
    {
        return dynamic_cast<MxAnalysisChart*>(analysis->GetChartManager()->GetItem(index));
    }
    void SavePicture(MxAnalysisChart* chart, const char* file) const
    {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::white);
        RenderDiagramTarget(chart, image, QRectF(0, 0, 639, 479), 1.0);
        KeepPicture(image, QLatin1String(file));
    }
};

void ExpectRateIntervals(const AMxMetaSeries* series)
{
    ASSERT_NE(series, nullptr);
    EXPECT_TRUE(series->GetShowSEInterval());
    EXPECT_TRUE(series->GetShowCI());
    EXPECT_FALSE(series->GetBarPlot());
}

// The rates are ratio estimates, sum of catch over sum of effort, with the
// SD about the ratio line.  R:
//   x<-c(10,30,8);e<-c(1,2,1);R<-sum(x)/sum(e)
//   SD<-sqrt(sum((x-R*e)^2)/2)/mean(e);SD/sqrt(3);100*SD/R
// gives R 12, SD 3.968627, SE 2.291288, CV 33.07189.
TEST(CatchRates, RatesBySpeciesAreRatioEstimates)
{
    RatesFixture f;
    MxCatchAnalysis* a = f.New<MxCPUEBySpeciesAnalysis>();
    EXPECT_EQ(a->GetStd(), MxCatchAnalysis::StdRelativeEffort);
    a->Axis(1)->AddVariable(PresetVariableKey(vkIndividuals, msStdError, cbEffort, 0, 0, 0, 0), QString(), false);
    a->Axis(1)->AddVariable(PresetVariableKey(vkIndividuals, msVariationCoef, cbEffort, 0, 0, 0, 0), QString(),
                            false);
    a->RunAnalysis();
    const QString species = QStringLiteral("1");
    EXPECT_NEAR(f.ColumnValue(4, species), 12.0, 1e-9);       // CPUE-N
    EXPECT_NEAR(f.ColumnValue(5, species), 3.968627, 1e-6);   // SD
    EXPECT_NEAR(a->ConvertToVariableUnit(f.ColumnValue(6, species), a->Axis(1)->Variable(6)->VarId()), 12.0,
                1e-9);                                        // CPUE-W, kg per set
    EXPECT_NEAR(f.ColumnValue(8, species), 2.291288, 1e-6);   // SE
    EXPECT_NEAR(f.ColumnValue(9, species), 33.07189, 1e-4);   // CV
}

TEST(CatchRates, TheCPUEFigure)
{
    RatesFixture f(true);
    MxCatchAnalysis* a = f.New<MxCPUEBySpeciesAnalysis>();
    a->RunAnalysis();
    ASSERT_EQ(f.ChartCaptions(), QStringList({"CPUE"}));
    EXPECT_EQ(f.DiagramCaptions(), QStringList({"CPUE diagram"}));
    MxAnalysisChart* chart = f.ChartAt(0);
    EXPECT_EQ(chart->GetPlotType(), PlotType::CategoryDoubleY);
    EXPECT_EQ(chart->GetDefaultTitle(), "Total");
    EXPECT_EQ(chart->AnalysisAxis(ChartAxisIndex::X)->GetDimension(), 0);
    struct AxisCase
    {
        int index;
        const char* series;
        int labelPos;
    };
    for (const AxisCase& c : {AxisCase{ChartAxisIndex::Y, "CPUE-N", AxisLabelPos::Center},
                              AxisCase{ChartAxisIndex::SecondY, "CPUE-W", AxisLabelPos::Max}}) {
        SCOPED_TRACE(c.series);
        MxAnalysisChartAxis* y = chart->AnalysisAxis(c.index);
        EXPECT_FALSE(y->GetDefaultMin());
        EXPECT_FALSE(y->GetMajorGrid());
        EXPECT_EQ(y->GetDirection(), AxisDirection::North);
        if (c.index == ChartAxisIndex::SecondY) {
            EXPECT_EQ(y->GetLabelPos(), c.labelPos);
        }
        ASSERT_EQ(y->GetSeriesList().size(), 1);
        EXPECT_EQ(y->GetSeriesList().first()->GetCaption().toStdString(), c.series);
        ExpectRateIntervals(y->GetSeriesList().first());
    }
    EXPECT_TRUE(chart->AnalysisAxis(ChartAxisIndex::SecondY)->GetCrossAtMax());
    f.SavePicture(chart, "cpue_figure.png");

    // Without default charts the figure is not made again.
    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    EXPECT_TRUE(f.ChartCaptions().isEmpty());
}

TEST(CatchRates, RatesBySampleChartTheirPage)
{
    RatesFixture f;
    MxCatchAnalysis* a = f.New<MxCPUEBySampleAnalysis>();
    EXPECT_EQ(a->GetStd(), MxCatchAnalysis::StdRelativeEffort);
    a->RunAnalysis();
    const MxVarId& rate = a->Axis(2)->Variable(0)->VarId();
    const MxGroupTable& table = f.Summary();
    ASSERT_EQ(table.Axis(0).Count(), 3);
    // Kilograms per set: 10/1, 30/2, 8/1, and 48/4 in all.
    const double perSample[] = {10, 15, 8};
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(a->ConvertToVariableUnit(table.CellValue(2, -1, row, -1, rate), rate), perSample[row], 1e-9)
            << row;
    EXPECT_NEAR(a->ConvertToVariableUnit(table.CellValue(2, -1, -1, -1, rate), rate), 12.0, 1e-9);
    // The rate is charted along the samples and along the species.
    EXPECT_EQ(f.ChartCaptions().join(u'|').toStdString(), "Sample, CPUE|Species, CPUE");
}

TEST(CatchRates, RatesByTimeDrawTheirMeanWithItsIntervals)
{
    RatesFixture f;
    // A second sample in each two-month interval.
    f.AddCatch({{"4", "1", "20", "20000", "1", "2004-02-10"},
                {"5", "1", "12", "12000", "2", "2004-04-10"},
                {"6", "1", "4", "4000", "1", "2004-06-10"}});
    MxCatchAnalysis* a = f.New<MxCPUEByTimeAnalysis>();
    a->RunAnalysis();
    QStringList labels;
    for (int i = 0; i < f.Summary().Axis(0).Count(); ++i)
        labels << a->Axis(0)->GroupLabel(f.Summary().Axis(0).Key(i));
    EXPECT_EQ(labels, QStringList({"January-February", "March-April", "May-June"}));

    // Its charts are those of its rate, whether or not default charts are
    // made: by month (continuous) and by mesh.
    const QStringList charts = f.ChartCaptions();
    ASSERT_EQ(charts.join(u'|').toStdString(), "Month, NO/set|Mesh, NO/set");
    MxAnalysisChart* chart = f.ChartAt(0);
    ExpectRateIntervals(chart->AnalysisAxis(ChartAxisIndex::Y)->GetSeriesList().value(0));
    MxAnalysisChartAxis* x = chart->AnalysisAxis(ChartAxisIndex::X);
    EXPECT_TRUE(x->GetContinuous());
    EXPECT_EQ(x->GetLabelPos(), AxisLabelPos::Max);
    EXPECT_EQ(x->GetMinorTickAlign(), TickAlign::Inside);
    f.SavePicture(chart, "cpue_by_time.png");
    MxAnalysisChart* byMesh = f.ChartAt(1);
    ExpectRateIntervals(byMesh->AnalysisAxis(ChartAxisIndex::Y)->GetSeriesList().value(0));
    EXPECT_FALSE(byMesh->AnalysisAxis(ChartAxisIndex::X)->GetContinuous());

    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    EXPECT_EQ(f.ChartCaptions(), charts);
}

// The IRI analysis with two variables charted ad hoc: its figure first
// only while default charts are made; every chart has its diagram.
TEST(PresetDefaultCharts, OwnChartsComeBeforeThoseOfTheVariables)
{
    RatesFixture f;
    MxCatchAnalysis* a = f.New<MxIRIAnalysis>();
    a->Axis(2)->SetGroupField(f.Field("Gear"));  // one page class
    a->Axis(1)->AddVariable(PresetVariableKey(vkIndividuals, msMean, cbEffort, 0, 0, 0, 0), QStringLiteral("Rate"),
                            true);
    a->Axis(1)->AddVariable(PresetVariableKey(vkWeight, msMean, cbIndividuals, 0, 0, 0, 0), QStringLiteral("Mean"),
                            true);
    a->SetMakeDefaultCharts(false);
    a->RunAnalysis();
    EXPECT_EQ(f.ChartCaptions(), QStringList({"Species, Rate", "Species, Mean"}));
    a->SetMakeDefaultCharts(true);
    a->RunAnalysis();
    EXPECT_EQ(f.ChartCaptions(), QStringList({"IRI", "Species, Rate", "Species, Mean"}));
    EXPECT_EQ(f.DiagramCaptions(), QStringList({"IRI diagram", "Species, Rate diagram", "Species, Mean diagram"}));
}

// With two or more page classes a chart's caption names its page.
TEST(PresetDefaultCharts, CaptionsNameThePageWhenThereAreSeveral)
{
    RatesFixture f;
    MxCatchAnalysis* a = f.New<MxIRIAnalysis>();
    a->Axis(2)->SetGroupField(f.Field("Station"));
    a->RunAnalysis();
    const QStringList charts = f.ChartCaptions();
    ASSERT_FALSE(charts.isEmpty());
    for (const QString& caption : charts)
        EXPECT_TRUE(caption.startsWith(QStringLiteral("IRI: "))) << caption.toStdString();
    EXPECT_TRUE(charts.contains(QStringLiteral("IRI: ") + a->GetPageCaption(0)));
    for (const QString& caption : f.DiagramCaptions())
        EXPECT_TRUE(caption.startsWith(QStringLiteral("IRI: ")) && caption.endsWith(QStringLiteral(" diagram")));
}

// Species met out of key order within one sample: sample 1 (one set)
// catches 3 fish of species 3 and then 1 of species 2, sample 2 (two
// sets) 2 fish of species 1 and then 4 of species 3.  A class put in
// front of the classes a sample took must not move that sample's catch.
// Rates by hand, fish per set of the samples in the cell (a species a
// sample did not catch counts 0 with the sample's sets):
//   sample 1: species 2 1/1 = 1, species 3 3/1 = 3, all 4/1 = 4
//   sample 2: species 1 2/2 = 1, species 3 4/2 = 2, all 6/2 = 3
//   species 1 2/(1+2) = 2/3, species 2 1/3, species 3 (3+4)/3 = 7/3,
//   all (1+3+2+4)/3 = 10/3.
class OutOfOrderRates : public RatesFixture
{
public:
    OutOfOrderRates() : RatesFixture(false, false)
    {
        AddCatch({{"1", "3", "3", "3000", "1"}, {"1", "2", "1", "1000", "1"},
                  {"2", "1", "2", "2000", "2"}, {"2", "3", "4", "4000", "2"}});
    }
    // Nullptr groups by sample.
    void GroupBy(int axis, const char* caption)
    {
        const int field = caption ? Field(caption) : 0;
        analysis->Axis(axis)->SetGroupField(field);
        analysis->Axis(axis)->SetGroupId(field > 0 ? data->GetColumnIdAt(field - 1) : 0);
    }
    // The cell of a variable of the axis at the classes with those keys
    // ("" the total).
    double Rate(int axis, const MxVarId& key, const QString& row, const QString& col) const
    {
        const int c = axis == 1 ? -1 : ClassOf(1, col);
        const int r = axis == 0 ? -1 : ClassOf(0, row);
        return analysis->ConvertToVariableUnit(Summary().CellValue(axis, c, r, -1, key), key);
    }
    // -1 for "" (the total), -2 when the axis has no such class.
    int ClassOf(int axis, const QString& key) const
    {
        const MxAxis& a = Summary().Axis(axis);
        for (int i = 0; !key.isEmpty() && i < a.Count(); ++i)
            if (a.Key(i) == key)
                return i;
        return key.isEmpty() ? -1 : -2;
    }
};

TEST(CatchRates, ClassesOutOfKeyOrderWithinASampleKeepTheirCatch)
{
    struct Cell
    {
        QString row, col;
        double rate;
    };
    const std::vector<Cell> bySampleAndSpecies = {
        {"1", "2", 1}, {"1", "3", 3},       {"2", "1", 1},       {"2", "3", 2},       {"1", "", 4},
        {"2", "", 3},  {"", "1", 2.0 / 3}, {"", "2", 1.0 / 3}, {"", "3", 7.0 / 3}, {"", "", 10.0 / 3}};
    std::vector<Cell> bySpeciesAndSample, speciesColumns;
    for (const Cell& c : bySampleAndSpecies) {
        bySpeciesAndSample.push_back({c.col, c.row, c.rate});
        if (c.row.isEmpty())
            speciesColumns.push_back(c);
    }
    std::vector<Cell> speciesRows;
    for (const Cell& c : speciesColumns)
        speciesRows.push_back({c.col, QString(), c.rate});

    const MxVarId perSet = PresetVariableKey(vkIndividuals, msMean, cbEffort, 0, 0, 0, 0);
    struct Case
    {
        const char* name;
        int kind;
        // Lays the kind out and answers the axis that holds the rate.
        std::function<int(OutOfOrderRates&)> layout;
        std::vector<Cell> cells;
    };
    const std::vector<Case> cases = {
        {"kind 2, species on the rows", 2, [](OutOfOrderRates&) { return 1; }, speciesRows},
        {"kind 2, species on the columns", 2,
         [&](OutOfOrderRates& f) {
             f.GroupBy(0, nullptr);
             f.GroupBy(1, "Species");
             f.analysis->Axis(0)->AddVariable(perSet, QString(), false);
             return 0;
         },
         speciesColumns},
        {"kind 3, species on the columns", 3, [](OutOfOrderRates&) { return 2; }, bySampleAndSpecies},
        {"kind 3, species on the rows", 3,
         [](OutOfOrderRates& f) {
             f.GroupBy(0, "Species");
             f.GroupBy(1, nullptr);
             return 2;
         },
         bySpeciesAndSample},
        // One two-month class of dates on the rows.
        {"kind 4, species on the columns", 4,
         [](OutOfOrderRates& f) {
             f.GroupBy(1, "Species");
             return 2;
         },
         speciesColumns},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutOfOrderRates f;
        switch (c.kind) {
        case 2: f.New<MxCPUEBySpeciesAnalysis>(); break;
        case 3: f.New<MxCPUEBySampleAnalysis>(); break;
        default: f.New<MxCPUEByTimeAnalysis>(); break;
        }
        const int axis = c.layout(f);
        f.analysis->RunAnalysis();
        // Kind 3's rate is in kilograms: the weights are the numbers.
        const MxVarId rate = c.kind == 3 ? f.analysis->Axis(2)->Variable(0)->VarId() : perSet;
        for (const Cell& cell : c.cells)
            EXPECT_NEAR(f.Rate(axis, rate, cell.row, cell.col), cell.rate, 1e-9)
                << "[" << cell.row.toStdString() << ", " << cell.col.toStdString() << "]";
    }
}

} // namespace
