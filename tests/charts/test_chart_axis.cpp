// Chart axes on a stub chart: automatic limits and intervals, log decades,
// date intervals, the options offered and applied, region conversion and
// the "Axis" XML.  Expected values are worked by hand from the axis rules
// (the arithmetic beside each case); day numbers are Python
// date.toordinal() - 1.
#include <cmath>

#include <gtest/gtest.h>

#include "charts/axes/AxisPage.h"
#include "charts/trends/SeriesRegion.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "tests/charts/StubChart.h"
#include "tests/support/ScriptedMessageService.h"

namespace {


class ChartAxisTest : public testing::Test
{
protected:
    ~ChartAxisTest() override
    {
        for (StubChart* chart : charts)
            chart->Free();
    }
    StubChart* NewChart(int plotType = PlotType::CategorySingleY, int categories = 0)
    {
        auto* chart = StubChart::Create<StubChart>(nullptr, nullptr, QStringLiteral("Chart"));
        chart->SetPlotType(plotType);
        for (int i = 0; i < categories; ++i)
            chart->labels << QStringLiteral("C%1").arg(i);
        charts << chart;
        return chart;
    }
    // A category chart with one meta-series of the values on Y, scaled.
    MxChartAxis* ScaledY(const std::vector<double>& values)
    {
        StubChart* chart = NewChart(PlotType::CategorySingleY, static_cast<int>(values.size()));
        chart->AddValues(ChartAxisIndex::Y, "values", values);
        chart->UpdateSeries();
        return chart->GetAxis(ChartAxisIndex::Y);
    }

    QList<StubChart*> charts;
};

TEST_F(ChartAxisTest, AutomaticLimitsAndIntervalsOfAValueAxis)
{
    // Max gains 10 % of the range (the axis has its own series), then
    // i = NiceInterval, limits floored and ceiled to i, majors range / i,
    // minors min(5, ceil(i / q)).
    struct Case {
        std::vector<double> values;
        double min, max;
        int majors, minors, decimals;
    } const cases[] = {
        {{0, 37}, 0, 50, 5, 5, 0},         // 40.7: i 10
        {{0, 3.7}, 0, 5, 5, 5, 1},         // 4.07: i 1
        {{7, 7}, 6.0, 8.4, 4, 5, 1},       // 6..8, 8.2: i 0.6, 8.4 = 14 x 0.6
        {{12, 87}, 10, 100, 9, 5, 0},      // 94.5: i 10
        {{0, 370}, 0, 450, 9, 5, 0},       // 407: i 50
        {{0, 1234}, 0, 1400, 7, 2, 0},     // 1357.4: i 200
        {{0, 0.37}, 0, 0.5, 5, 5, 2},      // 0.407: i 0.1
        {{-3, 7}, -4, 8, 3, 4, 0},         // 8: range 11, i 4
        // 43.3: range 36.3, i 8, limits 0..48; NiceInterval(48) = 10 does
        // not divide 48, so the limits' 8 stays: 6 majors, not 4.8 -> 5.
        {{7, 40}, 0, 48, 6, 5, 0},
    };
    for (const Case& c : cases) {
        MxChartAxis* y = ScaledY(c.values);
        const QString which = QStringLiteral("%1..%2").arg(c.values.front()).arg(c.values.back());
        EXPECT_NEAR(y->GetMin(), c.min, 1e-12) << qPrintable(which);
        EXPECT_NEAR(y->GetMax(), c.max, 1e-12) << qPrintable(which);
        EXPECT_EQ(y->GetMajorCount(), c.majors) << qPrintable(which);
        EXPECT_EQ(y->GetMinorPerMajor(), c.minors) << qPrintable(which);
        EXPECT_EQ(y->GetDecimals(), c.decimals) << qPrintable(which);
        EXPECT_EQ(y->GetAvailableOptions().contains(coZeroLine), c.min < 0) << qPrintable(which);
    }

    // Nothing to scale to: the sentinels stay and no intervals are made.
    MxChartAxis* empty = ScaledY({kNaN, kNaN});
    EXPECT_EQ(empty->GetMin(), kNoDataMin);
    EXPECT_EQ(empty->GetMax(), kNoDataMax);
    EXPECT_FALSE(empty->HasValidRange());
    EXPECT_EQ(empty->GetMajorCount(), 0);
}

TEST_F(ChartAxisTest, ScatterXAxisFixedLimitsAndNiceIntervals)
{
    // The X axis holds no series of its own: 0..37 keeps its range, i 8.
    StubChart* chart = NewChart(PlotType::ScatterSingleY);
    chart->starts = {0, 37};
    chart->widths = {0, 0};
    chart->AddValues(ChartAxisIndex::Y, "y", {1, 2});
    chart->UpdateSeries();
    MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
    EXPECT_EQ(x->GetMin(), 0);
    EXPECT_EQ(x->GetMax(), 40);
    EXPECT_EQ(x->GetMajorCount(), 5);
    EXPECT_EQ(x->GetMinorPerMajor(), 5);

    // Fixed 5..25: range 20 is a multiple of 5, so i = 2 doubled to 8 and
    // Round(20 / 8) = Round(2.5) = 2 (halves to even).
    x->SetDefaultMin(false);
    x->SetDefaultMax(false);
    x->SetMin(5);
    x->SetMax(25);
    x->CalcIntervals();
    EXPECT_EQ(x->GetMajorCount(), 2);

    const std::pair<double, double> nice[] = {{37, 8}, {370, 40}, {3.7, 0.8}, {50, 10}, {100, 10}, {0, 1}};
    for (auto [range, interval] : nice)
        EXPECT_NEAR(NiceInterval(range), interval, 1e-12) << range;
}

TEST_F(ChartAxisTest, LogScaledAxesSpanWholeDecades)
{
    // Data 0.05..500.  Natural logs: Max 6.2146 + 10 % = 7.136, i 4,
    // lo -4 (e^-4 = 0.018) gives the decade 0.01, hi 8 (e^8 = 2981) gives
    // 10000.  Base 10: lo -2 and hi 4 give the same decades.
    for (bool base10 : {false, true}) {
        StubChart* chart = NewChart(PlotType::CategorySingleY, 2);
        chart->SetLog10(base10);
        chart->AddValues(ChartAxisIndex::Y, "y", {0.05, 500});
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        y->SetLogTransform(true);
        y->SetLogScale(true);
        chart->UpdateSeries();
        const double ln10 = base10 ? 1 : std::log(10.0);
        EXPECT_NEAR(y->GetMin(), -2 * ln10, 1e-12) << base10;
        EXPECT_NEAR(y->GetMax(), 4 * ln10, 1e-12) << base10;
        EXPECT_EQ(y->GetMajorCount(), 6);
        EXPECT_EQ(y->GetMinorPerMajor(), 10);
    }
}

// Limits beyond the integer range and data near the end of the doubles:
// the axis scales without raising and keeps limits it can hold.  A fixed
// minimum of -99999999999999999999 raised "Value -1e+20 is out of the
// integer range" in the middle of drawing (the minimum was rounded before
// the rule that needs it was asked), which skipped the keep question.
TEST_F(ChartAxisTest, ExtremeLimitsAndValuesScaleWithoutRaising)
{
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    ScriptedMessageService& messages = ScriptedMessageService::current();
    {
        // Data 4..25 under a typed minimum of -1e20: Max 25 + 10 % of the
        // range = 1e19 + 25; NiceInterval(1.1e20) = 2e19 (k = 2); Max =
        // Ceil(1e19 / 2e19) x 2e19 = 2e19; range 1.2e20 gives i 2e19 again:
        // 6 majors, minors Ceil(2e19 / 1e19) = 2.
        StubChart* chart = NewChart(PlotType::CategorySingleY, 3);
        chart->AddValues(ChartAxisIndex::Y, "y", {4, 25, 7});
        chart->SetPersistent(false);
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        MxAxisPageValues page;
        page.defaultMin = false;
        page.minText = QStringLiteral("-99999999999999999999");
        ApplyAxisPage(page, *y);
        messages.expect(MsgAnswer::No);
        EXPECT_NO_THROW(chart->PropertiesChanged());
        EXPECT_EQ(messages.askedTexts(),
                  QStringList{"This is a temporary ad-hoc chart.\r\nDo you want to keep the chart?"});
        EXPECT_EQ(y->GetMin(), -1e20);
        EXPECT_EQ(y->GetMax(), 2e19);
        EXPECT_EQ(y->GetMajorCount(), 6);
        EXPECT_EQ(y->GetMinorPerMajor(), 2);
    }
    {
        // Fixed 1e20 .. 3e20: the range is a whole multiple of the minimum,
        // so i = 2e20 / 1e20 = 2, doubled to 8, and Round(2e20 / 8) majors
        // are more than any drawing shows: held to 1000.
        StubChart* chart = NewChart(PlotType::ScatterSingleY);
        MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
        x->SetDefaultMin(false);
        x->SetDefaultMax(false);
        x->SetMin(1e20);
        x->SetMax(3e20);
        EXPECT_NO_THROW(x->CalcIntervals());
        EXPECT_EQ(x->GetMajorCount(), 1000);
    }
    {
        // Data -1e300 .. 1e300: Max 1.2e300, i = NiceInterval(2.2e300) =
        // 3e299, limits -1.2e300 .. 1.2e300, 8 majors of 3e299, minors
        // Ceil(3e299 / 1e299) = 3.
        MxChartAxis* y = ScaledY({-1e300, 1e300});
        EXPECT_NEAR(y->GetMin(), -1.2e300, 1e286);
        EXPECT_NEAR(y->GetMax(), 1.2e300, 1e286);
        EXPECT_EQ(y->GetMajorCount(), 8);
        EXPECT_EQ(y->GetMinorPerMajor(), 3);
    }
    {
        // Data at the end of the doubles: widening by 10 % would overflow,
        // so the limits stay finite where the data are.
        MxChartAxis* y = ScaledY({-1.5e308, 1.5e308});
        EXPECT_TRUE(std::isfinite(y->GetMin()));
        EXPECT_TRUE(std::isfinite(y->GetMax()));
        EXPECT_GE(y->GetMajorCount(), 1);
    }
    {
        // A log axis of 1e-40 .. 1e300 in base 10: Max 300 + 34 = 334,
        // i = NiceInterval(374) = 40, lo -40, hi 360, whose decade 10^360
        // the doubles do not hold (the limit was infinite, its label
        // "inf"): the last, 10^308.  348 decades.
        StubChart* chart = NewChart(PlotType::CategorySingleY, 2);
        chart->SetLog10(true);
        chart->AddValues(ChartAxisIndex::Y, "y", {1e-40, 1e300});
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        y->SetLogTransform(true);
        y->SetLogScale(true);
        chart->UpdateSeries();
        EXPECT_EQ(y->GetMin(), -40);
        EXPECT_EQ(y->GetMax(), 308);
        EXPECT_EQ(y->GetMajorCount(), 348);
    }
}

TEST_F(ChartAxisTest, DateAxesStepByMonthsOrYears)
{
    StubChart* chart = NewChart(PlotType::CategorySingleY);
    chart->dateX = true;
    MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
    x->SetContinuous(true);
    ASSERT_TRUE(x->IsDateAxis());

    // 1 Mar .. 20 Nov 2021 (Max 21 Nov, 738114): months 1 Mar (737849)
    // .. 1 Dec (738124), 275 / 30.4375 = 9 majors; 274 days / 7 = 39 weeks.
    x->SetMin(737849);
    x->SetMax(738114);
    x->CalcIntervals();
    EXPECT_EQ(x->GetMin(), 737849);
    EXPECT_EQ(x->GetMax(), 738124);
    EXPECT_EQ(x->GetMajorCount(), 9);
    EXPECT_EQ(x->GetMinorPerMajor(), 1);
    EXPECT_EQ(x->GetTickCount(), 39);

    // 15 Jun 2011 (734302) .. 20 Mar 2020 (Max 737504): 1 Jan 2011
    // (734137) .. 1 Jan 2021 (737790), 10 years, 60/10 + 1 = 7 -> 6 minors.
    x->SetMin(734302);
    x->SetMax(737504);
    x->CalcIntervals();
    EXPECT_EQ(x->GetMin(), 734137);
    EXPECT_EQ(x->GetMax(), 737790);
    EXPECT_EQ(x->GetMajorCount(), 10);
    EXPECT_EQ(x->GetMinorPerMajor(), 6);

    // Largest divisor of 12 not above trunc(60 / years) + 1; 12 up to 6 years.
    const std::pair<int, int> minors[] = {{5, 12}, {13, 4}, {30, 3}, {61, 1}};
    for (auto [years, expected] : minors) {
        x->SetMin(DayNumberOf(QDate(2000, 1, 1)));
        x->SetMax(DayNumberOf(QDate(2000 + years, 1, 1)));
        x->CalcIntervals();
        EXPECT_EQ(x->GetMajorCount(), years);
        EXPECT_EQ(x->GetMinorPerMajor(), expected) << years;
    }
}

TEST_F(ChartAxisTest, ZoomAboveTenIsStoredAsOne)
{
    MxChartAxis* x = NewChart()->GetAxis(ChartAxisIndex::X);
    x->SetZoom(12);
    EXPECT_EQ(x->GetZoom(), 1);
    x->SetZoom(10);
    EXPECT_EQ(x->GetZoom(), 10);
}

TEST_F(ChartAxisTest, OptionsOfferedByKindOfAxis)
{
    // Category chart with two series on Y: the X axis offers the split and
    // the categories legend; Y stacking and the log transformation; log
    // scaling only once transformed.  Z of a multiple-Y chart: Min 0 gives
    // the zero line and the Z legend, no axis-line options.
    StubChart* chart = NewChart(PlotType::CategorySingleY, 2);
    chart->AddValues(ChartAxisIndex::Y, "a", {1, 2});
    chart->AddValues(ChartAxisIndex::Y, "b", {1, 2});
    chart->UpdateSeries();
    EXPECT_EQ(ChartOptionMembers(chart->GetAxis(ChartAxisIndex::X)->GetAvailableOptions()),
              QList<int>({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 55}));
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    EXPECT_EQ(ChartOptionMembers(y->GetAvailableOptions()), QList<int>({0, 2, 3, 5, 6, 7, 8, 9, 11, 13, 16}));
    y->SetLogTransform(true);
    EXPECT_EQ(ChartOptionMembers(y->GetAvailableOptions()), QList<int>({0, 2, 3, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16}));

    StubChart* multiple = NewChart(PlotType::CategoryMultipleY);
    EXPECT_EQ(ChartOptionMembers(multiple->GetAxis(ChartAxisIndex::SecondY)->GetAvailableOptions()),
              QList<int>({0, 13, 16, 18, 19}));
}

TEST_F(ChartAxisTest, LogTransformationReachesLinkedChartsAndConvertsFixedLimitsOnce)
{
    // Fixed 10..1000 on base 10 become 1..3 on each chart, not log(log).
    StubChart* a = NewChart(PlotType::CategorySingleY, 1);
    StubChart* b = NewChart(PlotType::CategorySingleY, 1);
    StubChart* c = NewChart(PlotType::CategorySingleY, 1);
    for (StubChart* chart : {a, b, c}) {
        chart->SetLog10(true);
        MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
        y->SetDefaultMin(false);
        y->SetDefaultMax(false);
        y->SetMin(10);
        y->SetMax(1000);
    }
    a->AddLinkedDiagram(b);
    a->AddLinkedDiagram(c);
    a->GetAxis(ChartAxisIndex::Y)->SetOption(coLogTransformation, true);
    for (StubChart* chart : {a, b, c}) {
        EXPECT_TRUE(chart->GetAxis(ChartAxisIndex::Y)->GetLogTransform());
        EXPECT_DOUBLE_EQ(chart->GetAxis(ChartAxisIndex::Y)->GetMin(), 1);
        EXPECT_DOUBLE_EQ(chart->GetAxis(ChartAxisIndex::Y)->GetMax(), 3);
    }
}

TEST_F(ChartAxisTest, SwitchingContinuousOffWarnsOncePerAxisAndDropsLogScale)
{
    StubChart* a = NewChart(PlotType::CategorySingleY, 2);
    StubChart* b = NewChart(PlotType::CategorySingleY, 2);
    a->AddLinkedDiagram(b);
    for (StubChart* chart : {a, b}) {
        chart->SetConvertToAge(true);
        chart->GetAxis(ChartAxisIndex::X)->SetContinuous(true);
        chart->GetAxis(ChartAxisIndex::X)->SetLogScale(true);
    }
    Messages().expect(MsgAnswer::Ok);
    Messages().expect(MsgAnswer::Ok);
    a->GetAxis(ChartAxisIndex::X)->SetOption(coContinuous, false);
    EXPECT_EQ(Messages().askedTexts(),
              QStringList(2, QStringLiteral("Some series or trends need the axis to be continuous.")));
    for (StubChart* chart : {a, b}) {
        EXPECT_FALSE(chart->GetAxis(ChartAxisIndex::X)->GetContinuous());
        EXPECT_FALSE(chart->GetAxis(ChartAxisIndex::X)->GetLogScale());
    }
}

TEST_F(ChartAxisTest, SwitchingContinuousMapsRegionsBetweenCategoriesAndValues)
{
    // Categories 0..4 at 0, 10, .., 40, each 10 wide.  Categories 1..3 are
    // 10..40 as values; back, the categories whose centres (15, 25, 35) lie
    // in 10..40 are 1..3 again.  The first index comes back.
    StubChart* chart = NewChart(PlotType::CategorySingleY);
    chart->starts = {0, 10, 20, 30, 40};
    chart->widths = {10, 10, 10, 10, 10};
    MxMetaSeries* meta = chart->AddValues(ChartAxisIndex::Y, "y", {1, 2, 3, 4, 5});
    chart->UpdateSeries();
    MxSeriesRegion* region = meta->GetSelectionRegion();
    ASSERT_TRUE(region);
    region->SetXFrom(1);
    region->SetXTo(3);
    MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
    x->SetContinuous(true);
    EXPECT_EQ(region->GetXFrom(), 10);
    EXPECT_EQ(region->GetXTo(), 40);
    chart->GetXCategorySeries()->SetFirstIndex(2);
    x->SetContinuous(false);
    EXPECT_EQ(region->GetXFrom(), 1);
    EXPECT_EQ(region->GetXTo(), 3);
    EXPECT_EQ(chart->GetXCategorySeries()->GetFirstIndex(), 2);
}

// --- XML ------------------------------------------------------------------------

QString AttributeText(const XmlElement& element, int count)
{
    QStringList parts;
    const auto& attributes = element.attributes();
    for (int i = 0; i < count && i < attributes.size(); ++i)
        parts << QStringLiteral("%1=\"%2\"").arg(attributes[i].first, attributes[i].second);
    return parts.join(' ');
}

TEST_F(ChartAxisTest, NewCategoryChartSavesItsAttributesInOrder)
{
    // As made, without a later SetPlotType (which centres Z).
    StubChart* chart = StubChart::Create<StubChart>(nullptr, nullptr, QStringLiteral("Chart"));
    charts << chart;
    XmlElement element(QStringLiteral("Chart"));
    chart->Save(element);
    EXPECT_EQ(AttributeText(element, 21).toStdString(),
              "oii=\"False\" plot=\"0\" schle=\"False\" charle=\"\" udcle=\"False\" dechle=\"\" smle=\"True\" "
              "dmlp=\"True\" MelpX=\"0.0000\" MelpY=\"0.0000\" ssle=\"True\" dslp=\"True\" SelpX=\"0.0000\" "
              "SelpY=\"0.0000\" Log_10=\"False\" C2_Age=\"False\" Upcn=\"False\" sca=\"False\" scle=\"False\" "
              "vbat=\"False\" stz=\"False\"");
    ASSERT_GE(element.childCount(), 4);
    EXPECT_EQ(element.child(0)->tag(), "Axis0");
    EXPECT_EQ(element.child(1)->tag(), "Axis1");
    EXPECT_EQ(element.child(2)->tag(), "Axis2");
    EXPECT_EQ(element.child(3)->tag(), "gle");

    const XmlElement& axis1 = *element.child(1);
    const QStringList names{"shca", "scitv", "sitvs", "s0itvs", "asep", "axl", "zel", "smg", "sfi",
                            "sti", "slab", "smat", "smit", "slt", "LogSc", "P10ticks", "ptr", "vtt",
                            "zoo", "dir", "cae", "defMin", "defMax", "miv", "mav", "nde", "dnde", "tsep",
                            "mtl", "mata", "mita", "dmima", "nma", "nmm", "ala", "dal", "alp", "tint",
                            "coti", "gap", "Angle", "spls", "stack", "Revstack"};
    ASSERT_GE(axis1.attributes().size(), names.size());
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(axis1.attributes()[i].first, names[i]) << i;
    const std::pair<const char*, const char*> values[] = {
        {"asep", "1"}, {"smg", "False"}, {"zoo", "0.9000"}, {"dir", "0"}, {"mtl", "10"},
        {"dmima", "True"}, {"alp", "2"}, {"Angle", "-90"}, {"spls", "True"}};
    for (auto [name, value] : values)
        EXPECT_EQ(axis1.attribute(name), value) << name;
    EXPECT_EQ(axis1.childCount() > 0 ? axis1.child(0)->tag() : QString(), "gle");
}

TEST_F(ChartAxisTest, ChartAndAxesRoundTripEveryNonDefaultValue)
{
    StubChart* chart = NewChart(PlotType::ScatterDoubleY);
    chart->SetShowTitle(true);
    chart->SetTitle("Catch");
    chart->SetDefaultTitle("Default");
    chart->SetShowMeanLegend(false);
    chart->SetDefaultMeanLegendPos(false);
    chart->SetMeanLegendPos({0.25, 0.5});
    chart->SetShowSeriesLegend(false);
    chart->SetDefaultSeriesLegendPos(false);
    chart->SetSeriesLegendPos({0.125, 0.75});
    chart->SetLog10(true);
    chart->SetConvertToAge(true);
    chart->SetUpdateCategoryNames(true);
    chart->SetShowCategoriesLegend(true);
    chart->SetCategoryAsObjectText(true);
    chart->SetVerticalObjectText(true);
    chart->SetShowZScaleLegend(true);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    y->SetShowAxis(false);
    y->SetIntervalValuesPos(2);
    y->SetShowAxisLine(false);
    y->SetZeroLine(true);
    y->SetMajorGrid(false);
    y->SetIntervalGrid(true);
    y->SetShowTickText(false);
    y->SetShowLabel(false);
    y->SetMajorTicks(false);
    y->SetMinorTicks(false);
    y->SetLogTransform(true);
    y->SetLogScale(true);
    y->SetPow10Ticks(true);
    y->SetPercentage(true);
    y->SetRotateTickText(true);
    y->SetZoom(2.5);
    y->SetDirection(AxisDirection::South);
    y->SetCrossAtMax(true);
    y->SetDefaultMin(false);
    y->SetDefaultMax(false);
    y->SetMin(-1.5);
    y->SetMax(2.25);
    y->SetDefaultDecimals(false);
    y->SetDecimals(3);
    y->SetThousandSep(true);
    y->SetMajorTickLength(7);
    y->SetMajorTickAlign(TickAlign::Cross);
    y->SetMinorTickAlign(TickAlign::Inside);
    y->SetDefaultIntervals(false);
    y->SetMajorCount(4);
    y->SetMinorPerMajor(3);
    y->SetDefaultLabel(false);
    y->SetLabelText("Weight");
    y->SetLabelPos(AxisLabelPos::Center);
    y->SetContinuous(false);
    y->SetGap(15);
    y->SetAngle(45);
    y->SetSplitSeries(false);
    y->SetStackSeries(true);
    y->SetReverseStack(true);

    XmlElement first(QStringLiteral("Chart"));
    chart->Save(first);
    StubChart* read = StubChart::Create<StubChart>(nullptr, &first);
    charts << read;
    XmlElement second(QStringLiteral("Chart"));
    read->Save(second);
    EXPECT_EQ(AttributeText(second, 21).toStdString(), AttributeText(first, 21).toStdString());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(AttributeText(*second.child(i), 44).toStdString(), AttributeText(*first.child(i), 44).toStdString()) << i;
    EXPECT_TRUE(read->GetPersistent());
}

TEST_F(ChartAxisTest, AbsentAttributesReadAsTheFileDefaults)
{
    XmlElement element(QStringLiteral("Chart"));
    element.setAttribute(QStringLiteral("plot"), "3");
    element.setAttribute(QStringLiteral("oii"), "False");
    element.appendChild(QStringLiteral("Axis1")).setAttribute(QStringLiteral("shca"), "True");
    XmlElement& damaged = element.appendChild(QStringLiteral("Axis0"));
    damaged.setAttribute(QStringLiteral("dir"), "7");
    damaged.setAttribute(QStringLiteral("nma"), "100000");
    damaged.setAttribute(QStringLiteral("mtl"), "-4");
    StubChart* chart = StubChart::Create<StubChart>(nullptr, &element);
    charts << chart;

    EXPECT_EQ(chart->GetPlotType(), PlotType::ScatterSingleY);
    EXPECT_FALSE(chart->GetZCentered());
    EXPECT_TRUE(chart->GetDefaultMeanLegendPos());
    EXPECT_TRUE(chart->GetDefaultSeriesLegendPos());
    EXPECT_FALSE(chart->GetShowMeanLegend());
    EXPECT_FALSE(chart->GetShowSeriesLegend());

    MxChartAxis* x = chart->GetAxis(ChartAxisIndex::X);
    EXPECT_TRUE(x->GetShowAxis());
    EXPECT_FALSE(x->GetMajorTicks());
    EXPECT_EQ(x->GetAngle(), -90);
    EXPECT_EQ(x->GetZoom(), 0);
    EXPECT_EQ(x->GetLabelPos(), AxisLabelPos::Min);
    EXPECT_EQ(x->GetMajorTickLength(), 0);
    EXPECT_EQ(x->GetIntervalValuesPos(), 0);
    EXPECT_TRUE(x->GetDefaultIntervals());

    // Values from a damaged file stay inside the ranges the drawing can use.
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    EXPECT_EQ(y->GetDirection(), AxisDirection::North);
    EXPECT_EQ(y->GetMajorCount(), 100);
    EXPECT_EQ(y->GetMajorTickLength(), 0);
}

TEST_F(ChartAxisTest, DamagedChartValuesReadAsNewOrEndTheReading)
{
    // A plot type outside 0..5 reads as a new chart's; an integer that is
    // no number raises the conversion error that ends the project's Open.
    XmlElement outside(QStringLiteral("Chart"));
    outside.setAttribute(QStringLiteral("plot"), "9");
    StubChart* chart = StubChart::Create<StubChart>(nullptr, &outside);
    charts << chart;
    EXPECT_EQ(chart->GetPlotType(), PlotType::CategorySingleY);

    XmlElement unreadable(QStringLiteral("Chart"));
    unreadable.setAttribute(QStringLiteral("plot"), "x");
    EXPECT_THROW(StubChart::Create<StubChart>(nullptr, &unreadable), EConvertError);
}

}  // namespace
