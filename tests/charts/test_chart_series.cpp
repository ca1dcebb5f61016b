// Data series on a stub chart: split slots, stacks, whiskers, percentages,
// logs, ages, extremes, trend points and the legend text.  Expected values
// are worked by hand from the series rules (the arithmetic beside each
// case) or computed in R as quoted.
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "charts/trends/TrendInstance.h"
#include "tests/charts/StubChart.h"

namespace {

class ChartSeriesTest : public StubChartTest
{
protected:
    MxSeries* Categories() const { return chart->GetXCategorySeries(); }
};

TEST_F(ChartSeriesTest, SplitSlotsShareTheCategoryWidthAfterTheGaps)
{
    // G = (20 + 0) / 100; slot width (1 - G) W / count, slot start
    // (G/2 + slot/count (1 - G)) W, W = 1 on a category axis.
    struct Case {
        int series;
        double width;
        double start0;
        double start1;
    } const cases[] = {{1, 0.8, 0.1, 0}, {2, 0.4, 0.1, 0.5}};
    for (const Case& c : cases) {
        NewChart({"A", "B"});
        QList<MxMetaSeries*> metas;
        for (int s = 0; s < c.series; ++s) {
            metas << chart->AddValues(ChartAxisIndex::Y, QStringLiteral("S%1").arg(s), {1, 2}, true);
            metas.last()->SetGapWidth(20);
        }
        chart->UpdateSeries();
        // Category 1 starts at 1.
        EXPECT_NEAR(Categories()->GetValue(1, SeriesValue::Raw, metas[0], false), c.width, 1e-12) << c.series;
        EXPECT_NEAR(Categories()->GetValue(1, SeriesValue::Base, metas[0], false), 1 + c.start0, 1e-12);
        if (c.series > 1) {
            EXPECT_NEAR(Categories()->GetValue(1, SeriesValue::Base, metas[1], false), 1 + c.start1, 1e-12);
        }
        FreeChart();
    }
}

TEST_F(ChartSeriesTest, StacksPutTheLastListedSeriesAtTheBottomUnlessReversed)
{
    // Values 1, 2, 3 in list order: without reversal 3 at 0..3, 2 at 3..5,
    // 1 at 5..6; reversed 1 at 0..1, 2 at 1..3, 3 at 3..6.
    for (bool reverse : {false, true}) {
        NewChart({"A"});
        MxMetaSeries* a = chart->AddValues(ChartAxisIndex::Y, "a", {1}, true);
        MxMetaSeries* b = chart->AddValues(ChartAxisIndex::Y, "b", {2}, true);
        MxMetaSeries* c = chart->AddValues(ChartAxisIndex::Y, "c", {3}, true);
        chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
        chart->GetAxis(ChartAxisIndex::Y)->SetReverseStack(reverse);
        chart->UpdateSeries();
        const double bases[2][3] = {{5, 3, 0}, {0, 1, 3}};
        const double tops[2][3] = {{6, 5, 3}, {1, 3, 6}};
        int k = 0;
        for (MxMetaSeries* m : {a, b, c}) {
            EXPECT_EQ(StubChart::SeriesOf(m)->GetValue(0, SeriesValue::Base, m, true), bases[reverse][k]);
            EXPECT_EQ(StubChart::SeriesOf(m)->GetValue(0, SeriesValue::Top, m, true), tops[reverse][k]);
            ++k;
        }
        FreeChart();
    }
}

TEST_F(ChartSeriesTest, StandardErrorAndConfidenceNeedTwoObservations)
{
    // N 4, SD 2: SE 2/sqrt(4) = 1; CI half-width t(3) SE = 3.18 from the
    // two-decimal t table (R qt(0.975, 3) = 3.1824).  N 1: neither.
    NewChart({"A", "B"});
    MxMetaSeries* m = chart->Add(ChartAxisIndex::Y, "m", {.values = {10, 10}, .counts = {4, 1}, .sds = {2, 2}});
    chart->UpdateSeries();
    MxSeries* s = StubChart::SeriesOf(m);
    EXPECT_DOUBLE_EQ(s->GetValue(0, SeriesValue::SELow, m, true), 1.0);
    EXPECT_DOUBLE_EQ(s->GetValue(0, SeriesValue::CIHigh, m, true), 3.18);
    EXPECT_TRUE(std::isnan(s->GetValue(1, SeriesValue::SEHigh, m, true)));
    EXPECT_TRUE(std::isnan(s->GetValue(1, SeriesValue::CILow, m, true)));
}

TEST_F(ChartSeriesTest, LogTransformKeepsZeroDropsNegativesAndHangsWhiskersOnTheValue)
{
    // Base 10: Y 100 with SE 50 (N 4, SD 100): below log10(100) - log10(50)
    // = 0.30103, above log10(150) - log10(100) = 0.1760913 (R log10).
    NewChart({"A", "B", "C"});
    chart->SetLog10(true);
    MxMetaSeries* m = chart->Add(ChartAxisIndex::Y, "m", {.values = {100, 0, -1}, .counts = {4, 4, 4}, .sds = {100, 1, 1}});
    chart->GetAxis(ChartAxisIndex::Y)->SetLogTransform(true);
    chart->UpdateSeries();
    MxSeries* s = StubChart::SeriesOf(m);
    EXPECT_DOUBLE_EQ(s->GetValue(0, SeriesValue::Plotted, m, true), 2.0);
    EXPECT_NEAR(s->GetValue(0, SeriesValue::SELow, m, true), 0.30103, 1e-5);
    EXPECT_NEAR(s->GetValue(0, SeriesValue::SEHigh, m, true), 0.1760913, 1e-7);
    EXPECT_EQ(s->GetValue(1, SeriesValue::Plotted, m, true), 0.0);
    EXPECT_TRUE(std::isnan(s->GetValue(2, SeriesValue::Plotted, m, true)));
    // The whisker of an impossible log is 0: Y -1 has no log.
    EXPECT_EQ(s->GetValue(2, SeriesValue::SELow, m, true), 0.0);
    // The plain value is back after the whisker: the switch is restored.
    EXPECT_DOUBLE_EQ(s->GetValue(0, SeriesValue::Plotted, m, true), 2.0);
}

TEST_F(ChartSeriesTest, PercentageDividesByTheFirstStackedSeriesTotal)
{
    // One series 1, 3: total 4, so 25 and 75.
    NewChart({"A", "B"});
    MxMetaSeries* one = chart->AddValues(ChartAxisIndex::Y, "one", {1, 3}, true);
    chart->GetAxis(ChartAxisIndex::Y)->SetPercentage(true);
    chart->UpdateSeries();
    EXPECT_DOUBLE_EQ(StubChart::SeriesOf(one)->GetValue(0, SeriesValue::Plotted, one, true), 25);
    EXPECT_DOUBLE_EQ(StubChart::SeriesOf(one)->GetValue(1, SeriesValue::Plotted, one, true), 75);
    FreeChart();

    // First [1, 1] stacked on the last [3, 1]: the first's tops 4 and 2 sum
    // to 6; the last at 3/6 and 1/6, the first at 4/6 and 2/6.
    NewChart({"A", "B"});
    MxMetaSeries* first = chart->AddValues(ChartAxisIndex::Y, "first", {1, 1}, true);
    MxMetaSeries* last = chart->AddValues(ChartAxisIndex::Y, "last", {3, 1}, true);
    chart->GetAxis(ChartAxisIndex::Y)->SetPercentage(true);
    chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
    chart->UpdateSeries();
    EXPECT_DOUBLE_EQ(StubChart::SeriesOf(last)->GetStackedTotal(), 6);
    EXPECT_NEAR(StubChart::SeriesOf(last)->GetValue(0, SeriesValue::Plotted, last, true), 50, 1e-12);
    EXPECT_NEAR(StubChart::SeriesOf(last)->GetValue(1, SeriesValue::Plotted, last, true), 100.0 / 6, 1e-12);
    EXPECT_NEAR(StubChart::SeriesOf(first)->GetValue(0, SeriesValue::Plotted, first, true), 400.0 / 6, 1e-12);
    EXPECT_NEAR(StubChart::SeriesOf(first)->GetValue(1, SeriesValue::Plotted, first, true), 200.0 / 6, 1e-12);
    FreeChart();

    // A total of 0 leaves the values.
    NewChart({"A", "B"});
    MxMetaSeries* zero = chart->AddValues(ChartAxisIndex::Y, "zero", {2, -2}, true);
    chart->GetAxis(ChartAxisIndex::Y)->SetPercentage(true);
    chart->UpdateSeries();
    EXPECT_DOUBLE_EQ(StubChart::SeriesOf(zero)->GetValue(0, SeriesValue::Plotted, zero, true), 2);
}

TEST_F(ChartSeriesTest, ConvertToAgeTurnsLengthsAndCountsIntoAges)
{
    // Linf 50, K 0.5.  Lengths (a continuous X axis): 25 gives
    // -log(1 - 25/50)/0.5 = 1.386294; 49.9, 50 and 60 the life span
    // -log(0.02)/0.5 + 0.5 = 8.324046 (R).  A count of 10 in the class
    // 20..25 per year of growth through it: 10/(log(30/25)/0.5) = 27.42407.
    StubChartAnalysis analysis;
    analysis.linf = 50;
    analysis.k = 0.5;
    analysis.axisVarKinds[ChartAxisIndex::Y] = 13;
    NewChart({}, PlotType::CategorySingleY);
    chart->analysis = &analysis;
    chart->starts = {20, 25, 49.9, 50, 60};
    chart->widths = {5, 5, 0, 0, 0};
    chart->GetAxis(ChartAxisIndex::X)->SetContinuous(true);
    MxMetaSeries* counts = chart->AddValues(ChartAxisIndex::Y, "counts", {10, 10, 10, 10, 10}, true);
    chart->SetConvertToAge(true);
    chart->UpdateSeries();

    MxSeries* x = Categories();
    EXPECT_NEAR(x->GetValue(1, SeriesValue::Base, nullptr, true), 1.386294, 1e-6);
    for (int i : {2, 3, 4})
        EXPECT_NEAR(x->GetValue(i, SeriesValue::Base, nullptr, true), 8.324046, 1e-6) << i;
    EXPECT_NEAR(StubChart::SeriesOf(counts)->GetValue(0, SeriesValue::Plotted, counts, true), 27.42407, 1e-5);
}

TEST_F(ChartSeriesTest, DrawnValuesAreWhatGetValueGivesPointByPoint)
{
    // The arrays a drawing reads hold, element for element, what GetValue
    // gives without them, for every kind, meta-series and transform, in
    // charts that use each step of the values: stacks with a gap, split
    // places and gaps, logs with zeros and negatives under whiskers,
    // percentages, scale factors, ages and hidden series.
    StubChartAnalysis analysis;
    analysis.linf = 50;
    analysis.k = 0.5;
    analysis.axisVarKinds[ChartAxisIndex::Y] = 15;
    struct Case
    {
        const char* name;
        std::function<void(std::vector<MxMetaSeries*>&)> set;
    } const cases[] = {
        {"stacked", [&](auto&) { chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true); }},
        {"reversed stack, second hidden",
         [&](auto& metas) {
             chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
             chart->GetAxis(ChartAxisIndex::Y)->SetReverseStack(true);
             metas[1]->SetShowSeries(false);
         }},
        {"split with gaps",
         [&](auto& metas) {
             chart->GetAxis(ChartAxisIndex::X)->SetSplitSeries(true);
             chart->GetAxis(ChartAxisIndex::X)->SetGap(10);
             metas[0]->SetGapWidth(30);
         }},
        {"log", [&](auto&) { chart->GetAxis(ChartAxisIndex::Y)->SetLogTransform(true); }},
        {"log10 of a stack",
         [&](auto&) {
             chart->SetLog10(true);
             chart->GetAxis(ChartAxisIndex::Y)->SetLogTransform(true);
             chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
         }},
        {"percentage and scale",
         [&](auto& metas) {
             chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
             chart->GetAxis(ChartAxisIndex::Y)->SetPercentage(true);
             metas[2]->SetApplyScale(true);
             metas[2]->SetScaleFactor(2.5);
         }},
        {"ages",
         [&](auto&) {
             chart->analysis = &analysis;
             chart->SetConvertToAge(true);
         }},
        // A series with standard errors of its own: neither they nor the
        // confidence limits made from them are the base's from N and SD.
        {"own standard errors", [&](auto&) { chart->data["S0"].ses = {0.5, kNaN, 1, 2.5, 0.25}; }},
    };
    const auto same = [](double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewChart({"A", "B", "C", "D", "E"});
        std::vector<MxMetaSeries*> metas;
        StubPoints first;
        first.values = {4, kNaN, 0, 7, 30};
        first.counts = {8, 1, 3, 8, 2};
        first.sds = {2, 1, 3, 0.5, 4};
        metas.push_back(chart->Add(ChartAxisIndex::Y, "S0", first, true));
        metas.push_back(chart->AddValues(ChartAxisIndex::Y, "S1", {-2, 5, 1, kNaN, 12}, true));
        StubPoints third;
        third.values = {1, 2, 3, 4, 5};
        third.counts = {8, 8, 8, 8, 8};
        third.sds = {3, 3, 3, 3, 3};
        metas.push_back(chart->Add(ChartAxisIndex::Y, "S2", third));
        for (MxMetaSeries* meta : metas)
            meta->SetShowSEInterval(true);
        c.set(metas);
        chart->UpdateSeries();
        // Who is asked: the categories for each meta-series and for none,
        // each data series for its own meta-series.
        std::vector<std::pair<MxSeries*, AMxMetaSeries*>> asked;
        asked.emplace_back(Categories(), nullptr);
        for (MxMetaSeries* meta : metas) {
            asked.emplace_back(Categories(), meta);
            asked.emplace_back(StubChart::SeriesOf(meta), meta);
        }
        const int count = Categories()->GetCount();
        std::vector<double> expected;
        for (const auto& [series, meta] : asked)
            for (int kind = 0; kind <= SeriesValue::IntervalEnd; ++kind)
                for (bool transform : {false, true})
                    for (int i = 0; i < count; ++i)
                        expected.push_back(series->GetValue(i, kind, meta, transform));
        EXPECT_EQ(Categories()->DrawnValues(SeriesValue::Plotted, nullptr, true, count), nullptr);

        chart->BeginCache();
        chart->BeginDrawnValues();
        std::size_t at = 0;
        for (const auto& [series, meta] : asked)
            for (int kind = 0; kind <= SeriesValue::IntervalEnd; ++kind)
                for (bool transform : {false, true}) {
                    const std::vector<double>* drawn = series->DrawnValues(kind, meta, transform, count);
                    ASSERT_NE(drawn, nullptr);
                    ASSERT_GE(static_cast<int>(drawn->size()), count);
                    for (int i = 0; i < count; ++i, ++at) {
                        EXPECT_TRUE(same((*drawn)[static_cast<std::size_t>(i)], expected[at]))
                            << "kind " << kind << " transform " << transform << " point " << i << ": "
                            << (*drawn)[static_cast<std::size_t>(i)] << " for " << expected[at];
                        // What the kept arrays answer GetValue with.
                        EXPECT_TRUE(same(series->GetValue(i, kind, meta, transform), expected[at]));
                    }
                }
        chart->EndDrawnValues();
        chart->EndCache();
        EXPECT_EQ(Categories()->DrawnValues(SeriesValue::Plotted, nullptr, true, count), nullptr);
        chart->analysis = nullptr;
    }
}

// The build's totals and gaps, the extremes the axes scale to and the
// trends' points and fits, worked out over whole arrays of a series'
// values, against the same read point by point: the build of series that
// answer every kind themselves (so the chart asks for each point), and the
// extremes and fits outside the chart's brackets.  Bit for bit, in charts
// that reach each step: values missing, 0 and negative, a hidden series,
// stacks (the bottom series standing on 0 when reversed), smoothed area
// bars that fill their gaps, a first class moved by the axis' minimum,
// logs, percentages, scale factors, confidence bands and outliers judged
// on y and on x.
TEST_F(ChartSeriesTest, ArraysOfValuesTotalScaleAndFitAsThePlainReads)
{
    struct Case
    {
        const char* name;
        std::function<void(std::vector<MxMetaSeries*>&)> set;
    } const cases[] = {
        {"plain, one hidden", [&](auto& metas) { metas[1]->SetShowSeries(false); }},
        {"stacked", [&](auto&) { chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true); }},
        {"reversed stack",
         [&](auto&) {
             chart->GetAxis(ChartAxisIndex::Y)->SetStackSeries(true);
             chart->GetAxis(ChartAxisIndex::Y)->SetReverseStack(true);
         }},
        {"smoothed area bars",
         [&](auto& metas) {
             for (MxMetaSeries* meta : metas) {
                 meta->SetSmoothedAreaBars(true);
                 meta->SetInterpolateAreaBars(true);
             }
         }},
        {"first class moved",
         [&](auto&) {
             chart->GetAxis(ChartAxisIndex::X)->SetDefaultMin(false);
             chart->GetAxis(ChartAxisIndex::X)->SetMin(2);
         }},
        {"log, percentage and scale",
         [&](auto& metas) {
             chart->GetAxis(ChartAxisIndex::Y)->SetLogTransform(true);
             chart->GetAxis(ChartAxisIndex::Y)->SetPercentage(true);
             metas[2]->SetApplyScale(true);
             metas[2]->SetScaleFactor(2.5);
         }},
        {"band and outliers on x",
         [&](auto& metas) {
             metas[2]->SetShowCIBand(true);
             metas[0]->GetTrend()->SetOutlierDirection(false);
         }},
    };
    const auto bits = [](std::vector<double>& out, const std::vector<double>& values) {
        out.push_back(static_cast<double>(values.size()));
        out.insert(out.end(), values.begin(), values.end());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What the chart works out, with the series read point by point
        // (Plain) or in arrays.
        const auto outcome = [&](bool plain) {
            NewChart({"A", "B", "C", "D", "E", "F", "G"});
            chart->plainReads = plain;
            std::vector<MxMetaSeries*> metas;
            StubPoints first;
            first.values = {4, kNaN, 0, 7, 30, kNaN, 2};
            first.counts = {8, 1, 3, 8, 2, 5, 4};
            first.sds = {2, 1, 3, 0.5, 4, 1, 2};
            metas.push_back(chart->Add(ChartAxisIndex::Y, "S0", first, true));
            metas.push_back(chart->AddValues(ChartAxisIndex::Y, "S1", {-2, 5, 1, kNaN, 12, 0, 3}, true));
            StubPoints third;
            third.values = {1, 2, 0, 4, 5, 9, 6.5};
            third.counts = {8, 8, 8, 8, 8, 1, 8};
            third.sds = {3, 3, 3, 3, 3, 3, 3};
            metas.push_back(chart->Add(ChartAxisIndex::Y, "S2", third));
            for (MxMetaSeries* meta : metas) {
                meta->SetShowSEInterval(true);
                meta->SetShowCI(true);
                meta->GetTrend()->SetFunctionType(0);
                meta->GetTrend()->SetOutlierDeviation(20);
            }
            c.set(metas);
            chart->UpdateSeries();
            std::vector<double> out;
            for (MxSeries* series : {Categories(), StubChart::SeriesOf(metas[0]), StubChart::SeriesOf(metas[1]),
                                     StubChart::SeriesOf(metas[2])}) {
                out.insert(out.end(), {series->GetTotal(), series->GetStackedTotal(),
                                       series->HasMissingPoints() ? 1.0 : 0.0, series->HasUnplottedPoints() ? 1.0 : 0.0,
                                       static_cast<double>(series->GetFirstIndex())});
                if (!plain) {
                    chart->BeginCache();
                    chart->BeginDrawnValues();
                }
                out.insert(out.end(), {series->CalcMinMax(false), series->CalcMinMax(true)});
                series->CalculateTrends(true);
                if (!plain) {
                    chart->EndDrawnValues();
                    chart->EndCache();
                }
                for (const auto& instance : series->GetTrendInstances()) {
                    bits(out, instance->GetXValues().Values());
                    bits(out, instance->GetYValues().Values());
                    bits(out, instance->GetNValues().Values());
                    bits(out, instance->GetParameters().Values());
                    out.insert(out.end(), {static_cast<double>(instance->GetOutlierCount()), instance->GetMinX(),
                                           instance->GetMaxX()});
                }
            }
            return out;
        };
        const std::vector<double> arrays = outcome(false);
        const std::vector<double> plain = outcome(true);
        ASSERT_EQ(arrays.size(), plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(arrays[i]), std::bit_cast<std::uint64_t>(plain[i]))
                << "at " << i << ": " << arrays[i] << " for " << plain[i];
    }
}

TEST_F(ChartSeriesTest, ExtremesAddTheWhiskerReachAndSkipMissingValues)
{
    // Points 10 and 20 with SE 2 (N 4, SD 4) and 3 (N 9, SD 9): 10 - 2 = 8
    // and 20 + 3 = 23.  No points: 0; only missing values: NaN.
    NewChart({"A", "B"});
    MxMetaSeries* m = chart->Add(ChartAxisIndex::Y, "m", {.values = {10, 20}, .counts = {4, 9}, .sds = {4, 9}});
    m->SetShowSEInterval(true);
    MxMetaSeries* missing = chart->AddValues(ChartAxisIndex::Y, "missing", {kNaN, kNaN});
    chart->UpdateSeries();
    EXPECT_DOUBLE_EQ(StubChart::SeriesOf(m)->CalcMinMax(false), 8);
    EXPECT_DOUBLE_EQ(StubChart::SeriesOf(m)->CalcMinMax(true), 23);
    EXPECT_TRUE(std::isnan(StubChart::SeriesOf(missing)->CalcMinMax(true)));
    FreeChart();

    NewChart({});
    MxMetaSeries* empty = chart->Add(ChartAxisIndex::Y, "empty", {});
    chart->UpdateSeries();
    EXPECT_EQ(StubChart::SeriesOf(empty)->CalcMinMax(true), 0);
}

TEST_F(ChartSeriesTest, TrendPointsWeighByCountOneOrTheValueForNormalCurves)
{
    // A scatter chart: N NaN weighs 1 for a linear trend and Y itself for
    // the standard normal curve (type 7).
    NewChart({}, PlotType::ScatterSingleY);
    chart->starts = {1, 2, 3};
    chart->widths = {0, 0, 0};
    MxMetaSeries* m = chart->AddValues(ChartAxisIndex::Y, "m", {4, 5, 7});
    for (int type : {0, 7}) {
        m->GetTrend()->SetFunctionType(type);
        chart->UpdateSeries();
        MxSeries* s = StubChart::SeriesOf(m);
        ASSERT_FALSE(s->GetTrendInstances().empty());
        MxTrendInstance* instance = s->GetTrendInstances().front().get();
        ASSERT_EQ(instance->GetNValues().GetCount(), 3);
        EXPECT_EQ(instance->GetXValues().At(3), 3);
        EXPECT_EQ(instance->GetNValues().At(3), type == 7 ? 7 : 1) << type;
    }
}

TEST_F(ChartSeriesTest, LegendTextNumbersCategoriesAndRepeatsThePageLabel)
{
    QStringList labels;
    for (char c = 'A'; c <= 'J'; ++c)
        labels << QString(QChar(c));
    NewChart(labels);
    chart->pages = {"2019", "", "", "", "", "", "", "", "", "2020"};
    chart->UpdateSeries();
    QStringList lines;
    Categories()->GetLegendText(lines);
    ASSERT_EQ(lines.size(), 10);
    EXPECT_EQ(lines[0], " 1: 2019 - A");
    EXPECT_EQ(lines[1], " 2: 2019 - B");
    EXPECT_EQ(lines[9], "10: 2020 - J");
}

}  // namespace
