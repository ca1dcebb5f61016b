// Trabex's charts, axes and series over the D1 and D2 work files: the fixed
// settings of each chart, what a configuration may change, the selection
// curves of a range, and the values the series answer from a run.  The
// reference numbers come from R (tests/selectivity/reference/sel_charts.R):
// with two meshes of equal intensity the normal-scale fit is the binomial
// glm(cbind(n1, n2) ~ 0 + l + I(l^2), binomial).
#include <cmath>
#include <functional>
#include <typeinfo>

#include <gtest/gtest.h>

#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "core/base/MissingValue.h"
#include "selectivity/SelectivitySeries.h"
#include "selectivity/TBAxis.h"
#include "selectivity/TBChart.h"
#include "selectivity/TBMetaSeries.h"
#include "tests/selectivity/SelChartFixture.h"

namespace {

// What a chart made without an element must show.
struct ChartSettingsCase
{
    const char* name;
    std::function<MxChart*(QObject*)> make;
    int plotType;
    // Classes of axes 0, 1, 2.
    const std::type_info* axes[3];
    // Label of axis 0 ("" = the default label), its fixed minimum and
    // maximum (NaN: automatic).
    const char* valueLabel;
    double minimum;
    double maximum;
    // "caption/number" of the meta-series on axes 0 and 2.
    QStringList axis0;
    QStringList axis2;
};

QStringList MetaSeriesOf(MxChart* chart, int axis)
{
    QStringList list;
    for (AMxMetaSeries* meta : chart->GetAxis(axis)->GetSeriesList()) {
        auto* mx = dynamic_cast<MxMetaSeries*>(meta);
        list << meta->GetCaption() + QLatin1Char('/') + QString::number(mx ? mx->GetSeriesNumber() : -1);
    }
    return list;
}

}  // namespace

TEST_F(SelChartsTest, EveryChartIsMadeWithItsOwnSettings)
{
    Load(kD1WorkFile);
    const double kAuto = std::nan("");
    const std::vector<ChartSettingsCase> cases = {
        {"LFQChart", [](QObject* d) { return LFQChart::Make(d); }, PlotType::CategoryMultipleY,
         {&typeid(LengthAxis), &typeid(MeshAxis), &typeid(TBAxis)}, "", kAuto, kAuto, {"Mean length/1"}, {"N/0"}},
        {"explore model", [](QObject* d) { return LFQChart::Make(d, nullptr, true); }, PlotType::CategoryMultipleY,
         {&typeid(LengthAxis), &typeid(MeshAxis), &typeid(TBAxis)}, "", kAuto, kAuto, {}, {"Explore model/2"}},
        {"explore mean",
         [](QObject* d) {
             return MeshVarChart::Make(d, "Explore mean", MeshVarKind::Explore, MeshStatistic::Mean, nullptr);
         },
         PlotType::CategorySingleY, {&typeid(TBAxis), &typeid(MeshAxis), &typeid(TBAxis)}, "Mean", 0, kAuto,
         {"Arithmetic Mean/0", "Estimated Mean from normal curve fit/1"}, {}},
        {"results SD",
         [](QObject* d) {
             return MeshVarChart::Make(d, "Explore SD", MeshVarKind::Results, MeshStatistic::SD, nullptr);
         },
         PlotType::CategorySingleY, {&typeid(TBAxis), &typeid(MeshAxis), &typeid(TBAxis)}, "SD", 0, kAuto,
         {"Arithmetic SD/0", "Estimated SD from normal curve fit/1", "Estimated SD by selectivity model/2"}, {}},
        {"explore skewness",
         [](QObject* d) {
             return MeshVarChart::Make(d, "Explore skewness", MeshVarKind::Explore, MeshStatistic::Skewness, nullptr);
         },
         PlotType::CategorySingleY, {&typeid(TBAxis), &typeid(MeshAxis), &typeid(TBAxis)}, "Skewness", kAuto, kAuto,
         {"Estimated skewness/1"}, {}},
        {"CatchCurveChart", [](QObject* d) { return CatchCurveChart::Make(d, 1, nullptr); },
         PlotType::CategorySingleY, {&typeid(TBAxis), &typeid(LengthAxis), &typeid(TBAxis)}, "Frequency", 0, kAuto,
         {"Number/0"}, {}},
        {"CatchProbChart", [](QObject* d) { return CatchProbChart::Make(d); }, PlotType::CategorySingleY,
         {&typeid(TBAxis), &typeid(CatchProbLengthAxis), &typeid(TBAxis)}, "Probability", 0, 1, {}, {}},
        {"LFQFittedChart", [](QObject* d) { return LFQFittedChart::Make(d); }, PlotType::CategoryMultipleY,
         {&typeid(LengthAxis), &typeid(FittedMeshAxis), &typeid(TBAxis)}, "", kAuto, kAuto, {"Mean length/1"},
         {"Observed catch/0", "Fitted catch/2"}},
        {"LFQResidualChart", [](QObject* d) { return LFQResidualChart::Make(d); }, PlotType::CategoryMultipleY,
         {&typeid(LengthAxis), &typeid(MeshAxis), &typeid(TBAxis)}, "", kAuto, kAuto, {"Mean length/1"},
         {"Residuals/0"}},
        {"CatchCurveCorrectedChart",
         [](QObject* d) { return CatchCurveCorrectedChart::Make(d, CatchRangeKind::AllGears); },
         PlotType::CategorySingleY, {&typeid(TBAxis), &typeid(LengthAxis), &typeid(TBAxis)}, "Frequency", 0, kAuto,
         {"Corrected catch/1", "Observed catch/0"}, {}},
    };
    for (const ChartSettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        MxChart* chart = c.make(diagrams);
        EXPECT_EQ(chart->GetXmlTag(), QStringLiteral("TB_CHART"));
        EXPECT_TRUE(chart->GetPersistent());
        EXPECT_TRUE(chart->GetDefaultTitle().isEmpty());
        EXPECT_FALSE(chart->CanDelete() || chart->CanCopy() || chart->CanPaste());
        EXPECT_EQ(chart->GetPlotType(), c.plotType);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(typeid(*chart->GetAxis(i)), *c.axes[i]) << "axis " << i;
        MxChartAxis* values = chart->GetAxis(0);
        if (*c.valueLabel) {
            EXPECT_FALSE(values->GetDefaultLabel());
            EXPECT_EQ(values->GetLabelText(), QString::fromLatin1(c.valueLabel));
            EXPECT_FALSE(values->GetMajorGrid());
        }
        EXPECT_EQ(values->GetDefaultMin(), std::isnan(c.minimum));
        if (!std::isnan(c.minimum)) {
            EXPECT_EQ(values->GetMin(), c.minimum);
        }
        EXPECT_EQ(values->GetDefaultMax(), std::isnan(c.maximum));
        if (!std::isnan(c.maximum)) {
            EXPECT_EQ(values->GetMax(), c.maximum);
        }
        EXPECT_EQ(MetaSeriesOf(chart, 0), c.axis0);
        EXPECT_EQ(MetaSeriesOf(chart, 2), c.axis2);
        for (int i : {0, 2})
            for (AMxMetaSeries* meta : chart->GetAxis(i)->GetSeriesList()) {
                if (dynamic_cast<TBMetaSeries*>(meta)) {
                    EXPECT_FALSE(meta->CanDelete()) << meta->GetCaption().toStdString();
                }
            }
    }
}

TEST_F(SelChartsTest, SeriesSettingsThatShapeTheDrawing)
{
    Load(kD1WorkFile);
    auto* fitted = LFQFittedChart::Make(diagrams);
    AMxMetaSeries* fittedCatch = MetaOf(fitted, 2, 1);
    EXPECT_TRUE(fittedCatch->GetLinePlot());
    EXPECT_FALSE(fittedCatch->GetBarPlot());
    EXPECT_FALSE(fitted->GetAxis(2)->GetShowAxis());
    EXPECT_TRUE(fitted->GetAxis(2)->GetZeroLine());

    auto* residuals = LFQResidualChart::Make(diagrams);
    EXPECT_EQ(residuals->GetAxis(0)->GetGap(), 40);
    EXPECT_TRUE(residuals->GetResidualSeries()->GetUseSelectionRegion());
    EXPECT_EQ(dynamic_cast<IMxChartSelection*>(residuals->GetResidualSeries())->GetLayout()->GetPenStyle(kGeBar),
              kPenStyleNone);
    EXPECT_TRUE(residuals->GetShowZScaleLegend());

    auto* corrected = CatchCurveCorrectedChart::Make(diagrams, CatchRangeKind::SelectedGears);
    EXPECT_TRUE(corrected->GetAxis(0)->GetStackSeries());
    EXPECT_FALSE(corrected->GetAxis(1)->GetSplitSeries());

    // The explore model fits the skewed normal iteratively.
    auto* hidden = LFQChart::Make(diagrams, nullptr, true);
    const MxTrend* trend = hidden->GetExploreModelSeries()->GetTrend();
    EXPECT_EQ(trend->GetFunctionType(), kTrendSkewedNormal);
    EXPECT_FALSE(trend->GetAnalytic());
}

// The explore model fits each gear's catches as densities per unit length:
// a class of 2 cm holds twice the fish a density gives per cm.  R
// (tests/selectivity/reference/explore_fits.R, the best of 200 random
// starts on catch / (total x 2)).  Divided by the total alone, the normal
// curve of mesh 5 had SD 1.7 against its fish's 2.47; the skewed normal is
// also started from the catches' moments, so it ends at the minimum, not
// where the fixed start (skewness 1) leads.
TEST_F(SelChartsTest, TheExploreModelFitsDensitiesPerUnitLength)
{
    Load(kD1WorkFile);
    auto* hidden = LFQChart::Make(diagrams, nullptr, true);
    MxTrend* trend = hidden->GetExploreModelSeries()->GetTrend();
    const struct
    {
        int type;
        double parameters[2][3];  // mesh 5, mesh 6; NaN: none
        double ssq[2];
    } cases[] = {
        {kTrendStandardNormal,
         {{21.5656009, 2.4314120, kNaN}, {23.8104947, 2.6415232, kNaN}},
         {4.942875e-05, 2.677446e-05}},
        {kTrendSkewedNormal,
         {{21.6657624, 2.4372571, 0.0418836}, {23.7338206, 2.6399894, -0.0256738}},
         {2.25484e-05, 1.639972e-05}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        trend->SetFunctionType(c.type);
        hidden->UpdateSeries();
        const QList<AMxSeries*> gears = hidden->GetExploreModelSeries()->GetSeriesList();
        ASSERT_EQ(gears.size(), 2);
        for (int g = 0; g < 2; ++g) {
            SCOPED_TRACE(g);
            auto* series = dynamic_cast<MxSeries*>(gears[g]);
            ASSERT_FALSE(series->GetTrendInstances().empty());
            const AMxTrendInstance& fit = *series->GetTrendInstances().front();
            for (int q = 0; q < 3; ++q) {
                const double expected = c.parameters[g][q];
                if (std::isnan(expected))
                    EXPECT_TRUE(std::isnan(fit.GetParameter(q))) << q;
                else
                    EXPECT_NEAR(fit.GetParameter(q), expected, 2e-6 * std::max(1.0, std::fabs(expected))) << q;
            }
            EXPECT_NEAR(fit.GetFinalSSQ(), c.ssq[g], 1e-5 * c.ssq[g]);
        }
    }
}

// A work file of three meshes 5, 6, 7 over classes first, first + width, ...
QByteArray GeneratedWorkFile(int first, int width, const std::vector<std::vector<int>>& catches)
{
    QByteArray labels, values, rows;
    for (std::size_t g = 0; g < catches.size(); ++g) {
        int total = 0;
        for (int n : catches[g])
            total += n;
        labels += QByteArray::number(int(g) + 5) + "\r\n";
        values += QByteArray::number(total) + "\t0\t0\t1\t1\r\n";
    }
    for (std::size_t c = 0; c < catches[0].size(); ++c) {
        rows += QByteArray::number(first + int(c) * width);
        for (const auto& gear : catches)
            rows += '\t' + QByteArray::number(gear[c]);
        rows += "\r\n";
    }
    return "Generated\r\ncm\r\nSEL\r\n\r\nMesh\r\nset\r\n" + QByteArray::number(catches.size()) + "\r\n"
           + QByteArray::number(width) + "\r\nG\r\n0\r\n" + labels + values + rows;
}

// Seeded catches of a normal-shaped, a skewed and a bi-modal mesh in
// classes of 1 cm (explore_starts.py).
const std::vector<std::vector<int>> kThreeShapesIn1Cm = {
    {4, 6, 20, 42, 101, 186, 328, 437, 517, 503, 420, 324, 202, 99, 52, 19, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0},
    {0, 0, 66, 164, 182, 184, 167, 161, 120, 95, 93, 67, 44, 29, 24, 20, 15, 26, 14, 3, 9, 5, 6, 0, 2, 0, 1, 1, 0, 0,
     0, 1, 1},
    {1, 10, 47, 104, 181, 252, 254, 197, 133, 102, 131, 160, 188, 122, 69, 35, 11, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
     0, 0, 0, 0}};

// Seeded catches of a normal-shaped, a skewed and a bi-modal mesh, in
// classes of 1 and of 2 cm (tests/selectivity/reference/explore_starts.py,
// which also finds each least-squares minimum with the mean among the
// caught lengths independently: Nelder-Mead from 60 random starts).  The
// fixed start of the normal-shaped meshes ends with a negative spread, and
// that NaN fit was kept over the minimum the other starts reach; the
// bi-modal meshes stopped at a minimum above the lowest.
TEST_F(SelChartsTest, TheSkewedNormalOfEveryGeneratedMeshEndsAtItsMinimum)
{
    const struct
    {
        int width;
        std::vector<std::vector<int>> catches;
        double minimum[3][4];  // mean, SD, skewness, SSQ by mesh
    } files[] = {
        {1,
         kThreeShapesIn1Cm,
         {{25.0398848, 2.5100309, 0.0196976, 5.547289e-05},
          {23.3251439, 3.4305939, 0.1785329, 0.002671005},
          {19.1388462, 7.6014181, -0.2376963, 0.008419954}}},
        {2,
         {{1, 18, 79, 206, 273, 216, 83, 22, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
          {0, 100, 181, 144, 103, 62, 42, 32, 9, 15, 3, 2, 2, 2, 0, 0, 2, 0, 0, 1},
          {10, 70, 286, 253, 136, 208, 165, 65, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
         {{25.0591354, 2.5836420, -0.0029960, 3.139522e-05},
          {23.4271733, 3.5243523, 0.1946498, 0.0008588044},
          {19.2109811, 7.5657293, -0.2384524, 0.004058216}}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.width);
        Load(GeneratedWorkFile(16, file.width, file.catches));
        auto* hidden = LFQChart::Make(diagrams, nullptr, true);
        hidden->UpdateSeries();
        const QList<AMxSeries*> gears = hidden->GetExploreModelSeries()->GetSeriesList();
        ASSERT_EQ(gears.size(), 3);
        for (int g = 0; g < 3; ++g) {
            SCOPED_TRACE(g);
            const AMxTrendInstance& fit = *dynamic_cast<MxSeries*>(gears[g])->GetTrendInstances().front();
            for (int q = 0; q < 3; ++q)
                EXPECT_NEAR(fit.GetParameter(q), file.minimum[g][q], 1e-4 * std::max(1.0, std::fabs(file.minimum[g][q])))
                    << q;
            EXPECT_NEAR(fit.GetFinalSSQ(), file.minimum[g][3], 1e-5 * file.minimum[g][3]);
        }
        hidden->Free();
    }
}

// The explore summary's regression across the meshes needs more meshes
// than its line has parameters: through two it fits exactly, and read
// "r² = 1.0".  A mesh that caught nothing has no fitted mean, so three
// meshes with an empty one in the middle give two points too.  Through
// the three meshes of 1-cm classes above, r² is that of the three minima's
// means on the mesh categories, by hand: Sxy² / (Sxx Syy) = 0.9447563.
TEST_F(SelChartsTest, TheExploreRegressionNeedsMoreMeshesThanParameters)
{
    const std::vector<std::vector<int>>& meshes = kThreeShapesIn1Cm;
    const std::vector<int> empty(meshes[0].size(), 0);
    const struct
    {
        const char* name;
        QByteArray file;
        double r2;  // NaN: not available
    } cases[] = {
        {"two meshes", kD1WorkFile, kNaN},
        {"three meshes, the middle one empty", GeneratedWorkFile(16, 1, {meshes[0], empty, meshes[2]}), kNaN},
        {"three meshes", GeneratedWorkFile(16, 1, meshes), 0.9447563},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.file);
        auto* hidden = LFQChart::Make(diagrams, nullptr, true);
        hidden->UpdateSeries();
        auto* mean = MeshVarChart::Make(diagrams, "Explore mean", MeshVarKind::Explore, MeshStatistic::Mean,
                                        hidden->GetExploreModelSeries());
        mean->UpdateSeries();
        auto* series = dynamic_cast<MxSeries*>(MetaOf(mean, 0, 1)->GetSeriesList().value(0));
        ASSERT_TRUE(series && !series->GetTrendInstances().empty());
        MxTrendInstance& regression = *series->GetTrendInstances().front();
        regression.TrendLegendValues();
        QStringList legend;
        for (const MxTrendValue& v : regression.GetLegendValues())
            legend << v.Text;
        if (std::isnan(c.r2)) {
            EXPECT_TRUE(std::isnan(regression.GetR2()));
            EXPECT_TRUE(std::isnan(regression.EvaluateScaled(0.5)));  // no line to draw
            EXPECT_TRUE(legend.contains(QStringLiteral("not available"))) << legend.join(' ').toStdString();
        } else {
            EXPECT_EQ(regression.GetPointCount(), 3);
            EXPECT_NEAR(regression.GetR2(), c.r2, 2e-4);
        }
        mean->Free();
        hidden->Free();
    }
}

// A catch-curve chart fits its gear the way the explore model does: it
// takes the explore trend's settings and its own copies of the filter
// regions.
TEST_F(SelChartsTest, ACatchCurveChartCopiesTheExploreTrend)
{
    Load(kD1WorkFile);
    auto* hidden = LFQChart::Make(diagrams, nullptr, true);
    auto* model = dynamic_cast<MxMetaSeries*>(hidden->GetExploreModelSeries());
    MxTrend* explore = model->GetTrend();
    explore->SetFunctionType(kTrendStandardNormal);
    explore->SetExcludeZeroY(true);
    explore->SetMaxIterations(77);
    explore->SetPrecision(1e-7);
    explore->SetConvergence(1e-5);
    explore->SetLnSSQ(true);
    explore->SetMinWeightPower(1);
    explore->SetMaxWeightPower(2);
    explore->SetMinObservations(3);
    explore->SetUseTrendFilter(true);
    explore->SetDefaultTrendFilter(false);
    MxSeriesRegion* region = model->AdoptRegion(MxSeriesRegion::Create(model));
    region->SetXFrom(1);
    region->SetXTo(2);
    explore->GetFilterRegions() << region;

    auto* chart = CatchCurveChart::Make(diagrams, 2, explore);
    const MxTrend* copy = MetaOf(chart, 0, 0)->GetTrend();
    EXPECT_EQ(copy->GetFunctionType(), kTrendStandardNormal);
    EXPECT_FALSE(copy->GetAnalytic());
    EXPECT_TRUE(copy->GetExcludeZeroY());
    EXPECT_EQ(copy->GetMaxIterations(), 77);
    EXPECT_EQ(copy->GetPrecision(), 1e-7);
    EXPECT_EQ(copy->GetConvergence(), 1e-5);
    EXPECT_TRUE(copy->GetLnSSQ());
    EXPECT_EQ(copy->GetMinWeightPower(), 1);
    EXPECT_EQ(copy->GetMaxWeightPower(), 2);
    EXPECT_EQ(copy->GetMinObservations(), 3);
    EXPECT_TRUE(copy->GetUseTrendFilter());
    EXPECT_FALSE(copy->GetDefaultTrendFilter());
    ASSERT_EQ(const_cast<MxTrend*>(copy)->GetFilterRegions().size(), 1);
    MxSeriesRegion* copied = const_cast<MxTrend*>(copy)->GetFilterRegions().first();
    EXPECT_NE(copied, region);
    EXPECT_EQ(copied->GetXTo(), 2);
    // The copy outlives the explore chart's region.
    hidden->Free();
    EXPECT_FALSE(const_cast<MxTrend*>(copy)->GetFilterRegions().first().isNull());
}

// Loading a configuration changes the series the charts made and never
// adds one: a third "series" element under an axis of two is ignored.
TEST_F(SelChartsTest, AConfigurationOpensOnlyTheSeriesTheAxisHas)
{
    Load(kD1WorkFile);
    auto* chart = LFQFittedChart::Make(diagrams);
    XmlElement saved(QStringLiteral("LFQFittedChart"));
    chart->Save(saved);
    XmlElement* axis = saved.firstChild(QStringLiteral("Axis2"));
    ASSERT_NE(axis, nullptr);
    QList<XmlElement*> series = axis->childrenNamed(QStringLiteral("series"));
    ASSERT_EQ(series.size(), 2);
    // Another element between them does not shift the count.
    axis->appendChild(QStringLiteral("gle"));
    axis->appendChild(series.last()->clone());
    series = axis->childrenNamed(QStringLiteral("series"));
    for (int i = 0; i < 3; ++i)
        series[i]->setIntAttribute(QStringLiteral("sgw"), 11 * (i + 1));

    chart->Open(saved);
    const QList<AMxMetaSeries*> list = chart->GetAxis(2)->GetSeriesList();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0]->GetGapWidth(), 11);
    EXPECT_EQ(list[1]->GetGapWidth(), 22);
    EXPECT_EQ(list[1]->GetCaption(), QStringLiteral("Fitted catch"));
}

TEST_F(SelChartsTest, TheSelectionCurvesOfARange)
{
    Load(kD2WorkFile);
    Run(1, 3);
    auto* chart = CatchProbChart::Make(diagrams);
    chart->BuildSeries();
    const QList<AMxMetaSeries*> curves = chart->GetAxis(0)->GetSeriesList();
    ASSERT_EQ(curves.size(), 4);
    const QStringList captions{"Combined Mesh 5 to 7", "Mesh 5", "Mesh 6", "Mesh 7"};
    const int tags[] = {-1, 1, 2, 3};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        auto* curve = dynamic_cast<TBMetaSeries*>(curves[i]);
        ASSERT_NE(curve, nullptr);
        EXPECT_EQ(curve->GetCaption(), captions[i]);
        EXPECT_EQ(curve->GetTag(), tags[i]);
        EXPECT_EQ(curve->GetSeriesNumber(), i == 0 ? 3 : 0);
        EXPECT_EQ(curve->GetLayout()->GetLineWidth(kGeMarkerLine), i == 0 ? 3 : 1);
        EXPECT_TRUE(curve->GetLinePlot());
        EXPECT_FALSE(curve->GetBarPlot() || curve->GetScatterPlot());
    }

    // Built again for one gear: no curves are left.
    app.SetFirstGear(2);
    app.SetLastGear(2);
    app.RunEstimation();
    chart->BuildSeries();
    EXPECT_TRUE(chart->GetAxis(0)->GetSeriesList().isEmpty());
}

// The combined curve is relative to its maximum; a gear's curve is its own
// selection curve.
TEST_F(SelChartsTest, SelectionCurveValues)
{
    Load(kD1WorkFile);
    Run(1, 2);
    auto* chart = CatchProbChart::Make(diagrams);
    chart->BuildSeries();
    chart->UpdateSeries();
    // R: sum over m = 5, 6 of exp(-(l - k1 m)^2 / (2 (k2 m)^2)) at l = 16..28
    // over its maximum (class index 4).
    const double relative[] = {0.2410722837, 0.5186469850, 0.8245807329, 1, 0.9674973791, 0.7813920522,
                               0.5384794948};
    app.IncludeDescendingLeg = true;
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(ValueOf(MetaOf(chart, 0, 0), 0, i), relative[i], 1e-9) << i;
    app.IncludeDescendingLeg = false;
    EXPECT_EQ(ValueOf(MetaOf(chart, 0, 0), 0, 5), 1);
    // R: exp(-(l - 4.203665307 * 6)^2 / (2 * (0.6755907134 * 6)^2)) at l = 22, 26.
    EXPECT_NEAR(ValueOf(MetaOf(chart, 0, 2), 0, 3), 0.7291326736, 1e-6);
    EXPECT_NEAR(ValueOf(MetaOf(chart, 0, 2), 0, 5), 0.9817494925, 1e-6);
}

// NumberSeries: the catch of a gear, the class totals, and the catch the
// correction adds.
TEST_F(SelChartsTest, TheCatchTheCorrectionAdds)
{
    struct Case
    {
        double observed, relative, added;
    } cases[] = {
        {8, 1, 0},      // fully selected: nothing to add
        {8, 0.25, 24},  // 8 / 0.25 - 8
        {8, 0, 0},      // a class the curve never catches adds nothing
        {8, -0.5, 0},
        {0, 0.25, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberSeries::CorrectedAddition(c.observed, c.relative), c.added)
            << c.observed << " / " << c.relative;

    Load(kD1WorkFile);
    Run(1, 2);
    auto* all = CatchCurveCorrectedChart::Make(diagrams, CatchRangeKind::AllGears);
    all->UpdateSeries();
    // R: with cut level 0.1 and the leg excluded, tot / rel - tot at the
    // classes 15, 17, 19; nothing past the maximum.
    const double added[] = {9.444400303, 12.065218491, 7.445813495, 0, 0, 0, 0};
    const double totals[] = {3, 13, 35, 52, 46, 26, 10};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(ValueOf(MetaOf(all, 0, 0), 0, i), added[i], 1e-6) << i;
        EXPECT_EQ(ValueOf(MetaOf(all, 0, 1), 0, i), totals[i]) << i;
    }
    auto* lfq = LFQChart::Make(diagrams);
    lfq->UpdateSeries();
    // The second gear's catch by class (the N series of its category).
    EXPECT_EQ(ValueOf(MetaOf(lfq, 2, 0), 1, 2), 10);
    EXPECT_EQ(ValueOf(MetaOf(lfq, 2, 0), 1, 6), 8);
}

// The D2 range 2..3 numbers its gears 2 and 3 in the data set and 1 and 2
// in the run: every series pairs each gear with its own fit.
TEST_F(SelChartsTest, SeriesOfARangePairEachGearWithItsOwnFit)
{
    Load(kD2WorkFile);
    Run(2, 3);
    // R (sel_charts.R, "D2 range 2..3"): k1 3.928848, k2 0.618139.
    EXPECT_NEAR(double(app.Engine.Estimates()[0]), 3.928848282, 1e-5);
    EXPECT_NEAR(double(app.Engine.Estimates()[1]), 0.6181385202, 1e-5);

    auto* fitted = LFQFittedChart::Make(diagrams);
    fitted->UpdateSeries();
    // Fitted catch at l = 22 of category 0 (gear 2, size 6) and 1 (gear 3).
    EXPECT_NEAR(ValueOf(MetaOf(fitted, 2, 1), 0, 3), 21.512594, 1e-5);
    EXPECT_NEAR(ValueOf(MetaOf(fitted, 2, 1), 1, 3), 10.487406, 1e-5);
    // The observed catch beside it.
    EXPECT_EQ(ValueOf(MetaOf(fitted, 2, 0), 1, 3), 10);
    // r² of each gear alone: cor(obs, fitted)^2 per gear.
    MxSeries* gears = fitted->GetXCategorySeries();
    EXPECT_NEAR(gears->GetDataValue(0, SeriesValue::Text, nullptr), 0.9981163211, 1e-6);
    EXPECT_NEAR(gears->GetDataValue(1, SeriesValue::Text, nullptr), 0.9979678701, 1e-6);
    EXPECT_EQ(gears->GetCategoryLabel(1), QStringLiteral("7"));

    auto* residuals = LFQResidualChart::Make(diagrams);
    residuals->UpdateSeries();
    AMxMetaSeries* r = residuals->GetResidualSeries();
    // Deviance residuals at l = 24.
    EXPECT_NEAR(ValueOf(r, 0, 4), 0.03449390552, 1e-6);
    EXPECT_NEAR(ValueOf(r, 1, 4), -0.0406021357, 1e-6);
    // Gear 3 caught nothing at l = 16.
    EXPECT_EQ(ValueOf(r, 1, 0), 0);
    app.ResidualMode = 1;
    // Pearson: (o - f) / sqrt(f).
    EXPECT_NEAR(ValueOf(r, 1, 4), -0.04054093015, 1e-6);

    auto* mean = MeshVarChart::Make(diagrams, "Explore mean", MeshVarKind::Results, MeshStatistic::Mean, nullptr);
    auto* sd = MeshVarChart::Make(diagrams, "Explore SD", MeshVarKind::Results, MeshStatistic::SD, nullptr);
    mean->UpdateSeries();
    sd->UpdateSeries();
    // Mode k1 m and spread k2 m of the sizes 6 and 7.
    EXPECT_NEAR(ValueOf(MetaOf(mean, 0, 2), 0, 0), 23.57308969, 1e-5);
    EXPECT_NEAR(ValueOf(MetaOf(mean, 0, 2), 0, 1), 27.50193797, 1e-5);
    EXPECT_NEAR(ValueOf(MetaOf(sd, 0, 2), 0, 1), 4.326969642, 1e-5);
    // The observed statistics of the gears 6 and 7 as read.
    EXPECT_EQ(ValueOf(MetaOf(mean, 0, 0), 0, 1), 24.907);
    EXPECT_EQ(ValueOf(MetaOf(sd, 0, 0), 0, 0), 2.594);
}

TEST_F(SelChartsTest, OneGearOfDOneAloneHasItsOwnRSquared)
{
    Load(kD1WorkFile);
    Run(1, 2);
    auto* fitted = LFQFittedChart::Make(diagrams);
    fitted->UpdateSeries();
    MxSeries* gears = fitted->GetXCategorySeries();
    // R: cor(n1, f1)^2 and cor(n2, f2)^2 of the D1 fit.
    EXPECT_NEAR(gears->GetDataValue(0, SeriesValue::Text, nullptr), 0.9957465414, 1e-7);
    EXPECT_NEAR(gears->GetDataValue(1, SeriesValue::Text, nullptr), 0.9951398983, 1e-7);
    auto* axis = dynamic_cast<FittedMeshAxis*>(fitted->GetAxis(1));
    EXPECT_EQ(axis->GetDecimals(), 3);
    EXPECT_EQ(axis->GetIntervalSeriesCaption(), QStringLiteral("r\u00B2"));
}

// The axes take their texts and counts from the data set.
TEST_F(SelChartsTest, AxesAndCategoriesOfTheDataSet)
{
    Load(kD2WorkFile);
    app.SetFirstGear(2);
    app.SetLastGear(3);
    auto* lfq = LFQChart::Make(diagrams);
    lfq->UpdateSeries();
    MxChartAxis* lengths = lfq->GetAxis(0);
    MxChartAxis* gears = lfq->GetAxis(1);
    EXPECT_EQ(gears->GetCategoryCount(), 2);
    EXPECT_EQ(gears->GetLabelText(), QStringLiteral("Mesh-size"));
    EXPECT_EQ(gears->GetIntervalSeriesCaption(), QStringLiteral("set"));
    gears->SetDefaultLabel(false);
    gears->SetLabelText(QStringLiteral("Own"));
    EXPECT_EQ(gears->GetLabelText(), QStringLiteral("Own"));
    EXPECT_EQ(lengths->GetLabelText(), QStringLiteral("cm"));
    EXPECT_EQ(lengths->GetCategoryCount(), 7);

    // Categories: the classes as read, whatever the width; the gears from
    // the range's first.
    MxSeries* classes = lfq->GetYCategorySeries();
    EXPECT_EQ(classes->GetCategoryLabel(0), QStringLiteral("15"));
    EXPECT_EQ(classes->GetCategoryLabel(6), QStringLiteral("27"));
    MxSeries* gearCategories = lfq->GetXCategorySeries();
    EXPECT_EQ(gearCategories->GetCategoryLabel(0), QStringLiteral("6"));
    EXPECT_EQ(gearCategories->GetDataValue(0, SeriesValue::Text, nullptr), 1);  // intensity factor 1
    // Gear 3's mean length.
    EXPECT_EQ(ValueOf(MetaOf(lfq, 0, 0), 0, 1), 24.907);

    // A continuous length axis (the library's default for the lengths of a
    // multiple-Y chart) places the classes at their lengths with the class
    // width; a category axis steps by one.
    EXPECT_EQ(lengths->GetIntervalStep(), 2);
    EXPECT_EQ(classes->GetDataValue(2, SeriesValue::Base, nullptr), 19);
    lengths->SetContinuous(false);
    EXPECT_EQ(lengths->GetIntervalStep(), 1);

    auto* prob = CatchProbChart::Make(diagrams);
    EXPECT_EQ(prob->GetAxis(1)->GetIntervalSeriesCaption(), QStringLiteral("Mesh-size"));
    EXPECT_EQ(prob->GetAxis(1)->GetLabelText(), QStringLiteral("cm"));
}
