// Drawn axes: lengths and positions, tick sizes and gaps, the time
// intervals of a date axis and the texts of values.  Expected values are
// worked by hand from the axis rules (beside each case); day numbers are
// Python date.toordinal() - 1.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "charts/drawing/IntervalAxis.h"
#include "core/base/LocaleSettings.h"
#include "core/text/FloatText.h"
#include "tests/charts/StubChart.h"

namespace {

using IntervalAxisTest = StubChartTest;

TEST_F(IntervalAxisTest, PositionsFollowTheLimitsAndDegenerateRangesMapToZero)
{
    NewChart();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetMin(10);
    y->SetMax(60);
    MxIntervalAxis axis(y, 1);
    axis.SetLength(200);
    EXPECT_EQ(axis.ValueToPos(35), 100);  // 200 x 25 / 50
    EXPECT_EQ(axis.DeltaToLengthByAxis(5), 20);

    y->SetMin(5);
    y->SetMax(5);
    MxIntervalAxis flat(y, 1);
    flat.SetLength(200);
    EXPECT_EQ(flat.DeltaToLength(3), 0);
    y->SetMin(kNaN);
    MxIntervalAxis missing(y, 1);
    missing.SetLength(200);
    EXPECT_EQ(missing.ValueToPos(4), 0);
    EXPECT_EQ(RelativePoint({0.91, 0.01}, QRectF(0, 0, 800, 600)), QPointF(728, 6));
}

TEST_F(IntervalAxisTest, FixedIntervalsGiveEveryCategoryWholePixels)
{
    // 30 categories with one bar series: 340 x 0.9 = 306, floored to
    // 30 x 10 = 300.  A zoom of 0 (an old file) draws as a new X axis'.
    NewChart();
    for (int i = 1; i <= 30; ++i)
        chart->labels << QStringLiteral("Net %1").arg(i, 3, 10, QChar('0'));
    chart->AddValues(ChartAxisIndex::Y, "catch", std::vector<double>(30, 1.0), true);
    chart->UpdateSeries();
    MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
    ASSERT_TRUE(x->HasFixedIntervals());
    MxIntervalAxis axis(x, 1);
    axis.SetLength(340);
    EXPECT_EQ(axis.GetLength(), 300);
    x->SetZoom(0);
    MxIntervalAxis old(x, 1);
    old.SetLength(340);
    EXPECT_EQ(old.GetLength(), 300);
}

TEST_F(IntervalAxisTest, TickLengthsGapsAndOutwardSides)
{
    // Line width 1, tick length 10: major 10 + 1 = 11, minor (11 - 1)/2 + 1
    // = 6.  A category chart's Y axis stands 15 px off the box, its ticks
    // and labels go West; a scatter chart with both minima at 0 puts it on
    // the box edge.
    NewChart();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetMin(0);
    y->SetMax(10);
    MxIntervalAxis axis(y, 1);
    ASSERT_EQ(axis.AxisLineWidth(), 1);
    EXPECT_EQ(axis.GetMajorTickLength(false), 11);
    EXPECT_EQ(axis.GetMinorTickLength(false), 6);
    EXPECT_EQ(axis.GetAxisGap(), 15);
    EXPECT_EQ(axis.GetTickTextGap(), 10);
    EXPECT_EQ(axis.GetOutwardSide(), AxisDirection::West);
    MxIntervalAxis x(chart->GetAxis(ChartAxisIndex::X), 1);
    EXPECT_EQ(x.GetOutwardSide(), AxisDirection::South);
    y->SetMajorTicks(false);
    EXPECT_EQ(axis.GetMajorTickLength(false), 0);
    EXPECT_EQ(axis.GetMajorTickLength(true), 11);
    FreeChart();

    NewChart({}, PlotType::ScatterSingleY);
    chart->GetAxis(ChartAxisIndex::X)->SetMin(0);
    chart->GetAxis(ChartAxisIndex::Y)->SetMin(0);
    MxIntervalAxis onEdge(chart->GetAxis(ChartAxisIndex::Y), 1);
    EXPECT_EQ(onEdge.GetAxisGap(), 0);
}

TEST_F(IntervalAxisTest, DateAxesCountYearsAndStepByMonthsAndWeeks)
{
    // 1 Mar (737849) .. 1 Dec 2021 (738124): within a year, so months;
    // 1 Mar 2021 is a Monday, the first week starts there; the second
    // interval starts 1 Apr (737880) and ends 30 Apr (737909).
    NewChart();
    chart->dateX = true;
    MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
    x->SetContinuous(true);
    x->SetMin(737849);
    x->SetMax(738124);
    x->SetMajorCount(9);
    MxIntervalAxis axis(x, 1);
    EXPECT_EQ(axis.GetMonthCount(), 1);
    EXPECT_EQ(axis.GetTimeIntervalStart(0), 737849);
    EXPECT_EQ(axis.GetTimeIntervalStart(1), 737880);
    EXPECT_EQ(axis.GetTimeIntervalEnd(1), 737909);
    EXPECT_EQ(axis.GetTimeIntervalEnd(8), 738124);
    EXPECT_EQ(axis.GetWeekStart(0), 737849);
    EXPECT_EQ(axis.GetWeekStart(2), 737863);

    // 1 Jan 2011 (734137) .. 1 Jan 2021: 10 years, year intervals.
    x->SetMin(734137);
    x->SetMax(737790);
    x->SetMajorCount(10);
    MxIntervalAxis years(x, 1);
    EXPECT_EQ(years.GetMonthCount(), 10);
    EXPECT_EQ(years.GetTimeIntervalStart(3), DayNumberOf(QDate(2014, 1, 1)));
    EXPECT_EQ(years.GetTimeIntervalEnd(3), DayNumberOf(QDate(2014, 12, 31)));
}

TEST_F(IntervalAxisTest, ValueTextsAndMultiplesOfTen)
{
    // Range 5 gives one decimal; the locale's separator, groups only with
    // the 1000-separator option.
    NewChart();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetMin(0);
    y->SetMax(5);
    MxIntervalAxis axis(y, 1);
    {
        ScopedLocaleSettings pinned(QStringLiteral("en_US"));
        EXPECT_EQ(axis.FormatValue(2), "2.0");
        EXPECT_EQ(axis.FormatValue(kNaN), "");
        y->SetMax(5000);
        y->SetThousandSep(true);
        EXPECT_EQ(axis.FormatValue(1234), "1,234");
        y->SetThousandSep(false);
        EXPECT_EQ(axis.FormatValue(1234), "1234");
        y->SetMax(5);
    }
    {
        ScopedLocaleSettings pinned(QStringLiteral("de_DE"));
        EXPECT_EQ(axis.FormatValue(5), "5,0");
    }
    struct Case {
        double x;
        bool multiple;
    } const cases[] = {{20, true}, {0.01, true}, {1, true}, {0.5, false}, {15, false},
                       // Beyond the integers (it raised): decades of a log axis of huge values.
                       {1e102, true}, {1e-300, true}};
    for (const Case& c : cases)
        EXPECT_EQ(MxIntervalAxis::IsMultipleOfTen(c.x), c.multiple) << c.x;
}

// A label is the fixed text with the axis' decimals while that needs at
// most 15 digits; beyond, the shortest text of the value's 15 digits, in
// exponent form from 1e15 and below 1e-5, that reads back to them.  It
// was the fixed text always: 1e23 showed as 99999999999999991611392 (the
// double's binary digits), 1e300 in 301 digits, 1e-25 as 0.000... (20
// zeros), an infinite antilog as "inf".
TEST_F(IntervalAxisTest, LongLabelsTakeTheShortestTextThatReadsBack)
{
    NewChart();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    MxIntervalAxis axis(y, 1);
    struct Case {
        double min, max;   // the decimals follow the range
        double value;
        const char* en;    // C and en_US
        const char* de;
    } const cases[] = {
        {0, 5, 2, "2.0", "2,0"},
        {0, 1e15, 5e14, "500000000000000", "500000000000000"},
        {0, 1e24, 1e23, "1E23", "1E23"},
        {0, 2e18, 1.5e18, "1.5E18", "1,5E18"},
        {0, 1e18, 123456789012345678.0, "1.23456789012346E17", "1,23456789012346E17"},
        {-1e300, 1e300, -1e300, "-1E300", "-1E300"},
        {0, 1e-24, 1e-25, "1E-25", "1E-25"},
        {0, 1e-24, 0, "0", "0"},
        {0, 1e-12, 5e-13, "0.0000000000005", "0,0000000000005"},
        {0, 5, std::numeric_limits<double>::infinity(), "", ""},
    };
    for (const char* name : {"C", "en_US", "de_DE"}) {
        ScopedLocaleSettings pinned(QString::fromLatin1(name));
        const bool german = QLatin1String(name) == QLatin1String("de_DE");
        for (const Case& c : cases) {
            y->SetMin(c.min);
            y->SetMax(c.max);
            const QString text = axis.FormatValue(c.value);
            EXPECT_EQ(text, QString::fromLatin1(german ? c.de : c.en)) << name << " " << c.value;
            double back = 0;
            if (std::isfinite(c.value)) {
                EXPECT_TRUE(TryStrToFloatSep(text, back, LocaleSettings::current().decimalSeparator)
                            && back == QString::number(c.value, 'g', 15).toDouble())
                    << name << " " << qPrintable(text);
            }
        }
    }
}

}  // namespace
