// Drawn plot axes on the recording canvas: every font is size 10, so a
// character is 6 px wide and a line 10 px high, and every line width is 1.
// Expected places are worked by hand from the axis rules (beside each case).
#include <algorithm>
#include <cmath>

#include <QMap>
#include <gtest/gtest.h>

#include "charts/base/IGraphLayout.h"
#include "charts/drawing/IntervalAxis.h"
#include "core/base/LocaleSettings.h"
#include "core/drawing/KIVFont.h"
#include "tests/charts/RecordingCanvas.h"
#include "tests/charts/StubChart.h"

namespace {

class AxisDrawingTest : public StubChartTest
{
protected:
    // Fonts of size 10 on every text element of the axis' layout.
    static void UseSize10Fonts(MxChartAxis* axis)
    {
        for (int e = kGeTitle; e <= kGeZScaleLegend; ++e)
            if (KIVFont* font = axis->GetLayout()->GetFont(e))
                font->setPointSize(10);
    }
    static QStringList Texts(const QList<DrawnPrimitive>& figures)
    {
        QStringList texts;
        for (const DrawnPrimitive& f : figures)
            if (f.kind == QLatin1String("text"))
                texts << f.text;
        return texts;
    }

    RecordingCanvas canvas;
};

TEST_F(AxisDrawingTest, CategoryChartYAxisStandsOffTheBoxWithTicksAndRightAlignedLabels)
{
    // Y data 0..37 scale to 0..50 in steps of 10.  The plot box's bottom
    // left is (100, 500); the axis line is 15 px left (x 85), majors run
    // 15..26 px left (10 x 1 + lw 1 long), labels stand at the tick text
    // offset 15 + 11 + 10 = 36 (x 64), right-aligned, centred on the ticks
    // (value 10 at 300 x 10/50 = 60 px up, y 440).  Minor ticks: 5 per
    // major, (11 - 1)/2 + 1 = 6 long.
    NewChart({"A", "B", "C"});
    chart->AddValues(ChartAxisIndex::Y, "catch", {0, 20, 37}, true);
    chart->UpdateSeries();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    UseSize10Fonts(y);
    ASSERT_EQ(y->GetMax(), 50);
    MxIntervalAxis axis(y, 1);
    MxIntervalAxis x(chart->GetAxis(ChartAxisIndex::X), 1);
    axis.SetLength(300);
    x.SetLength(400);
    axis.SetPlotAxes(&axis, &x, nullptr);
    axis.SetOrigin(QPointF(100, 500));
    EXPECT_EQ(axis.GetOutwardSide(), AxisDirection::West);
    EXPECT_EQ(axis.GetTickTextOffset(canvas.Painter()), 36);

    axis.DrawAxis(canvas.Painter(), false, false);
    const QList<DrawnPrimitive> line = canvas.Of(kGeAxis);
    ASSERT_EQ(line.size(), 1);
    EXPECT_EQ(line[0].points, (QList<QPoint>{{85, 500}, {85, 200}}));
    const QList<DrawnPrimitive> majors = canvas.Of(kGeMajorTick);
    ASSERT_EQ(majors.size(), 6);
    EXPECT_EQ(majors[1].points, (QList<QPoint>{{85, 440}, {74, 440}}));
    const QList<DrawnPrimitive> minors = canvas.Of(kGeMinorTick);
    ASSERT_EQ(minors.size(), 26);  // 0..25 of 25 ticks
    EXPECT_EQ(minors[1].points, (QList<QPoint>{{85, 488}, {79, 488}}));
    const QList<DrawnPrimitive> labels = canvas.Of(kGeTickLabel);
    ASSERT_EQ(Texts(labels), (QStringList{"0", "10", "20", "30", "40", "50"}));
    EXPECT_EQ(labels[1].points.first(), QPoint(64, 440));
    EXPECT_EQ(labels[1].hAlign, GraphAlign::Right);
    EXPECT_EQ(labels[1].vAlign, GraphAlign::Center);

    // Major grid lines over the X length, none at the minimum of a
    // continuous axis (no plot frame by default).
    canvas.Clear();
    y->SetMajorGrid(true);
    axis.DrawGrid(canvas.Painter());
    const QList<DrawnPrimitive> grid = canvas.Of(kGeMajorGrid);
    ASSERT_EQ(grid.size(), 5);
    EXPECT_EQ(grid[0].points, (QList<QPoint>{{100, 440}, {460, 440}}));  // X: 400 x 0.9
}

TEST_F(AxisDrawingTest, TickAlignmentsShiftMajorsAndMinorsDifferently)
{
    // Cross: the major of 11 from offset - (11 + 1)/2 = -6 to +5, the
    // minor of 6 from offset - (6 - 1)/2 = -2.5 to +3.5 (offset 15).
    NewChart({"A", "B"});
    chart->AddValues(ChartAxisIndex::Y, "catch", {0, 37}, true);
    chart->UpdateSeries();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    UseSize10Fonts(y);
    y->SetMajorTickAlign(TickAlign::Cross);
    y->SetMinorTickAlign(TickAlign::Cross);
    y->SetShowTickText(false);
    MxIntervalAxis axis(y, 1);
    axis.SetLength(300);
    axis.SetOrigin(QPointF(100, 500));
    axis.DrawAxis(canvas.Painter(), false, false);
    // Device x = 100 - y: -6 -> 91 (15 - 6 = 9 left), +5 -> 80.
    EXPECT_EQ(canvas.Of(kGeMajorTick).first().points, (QList<QPoint>{{91, 500}, {80, 500}}));
    // 15 - 2.5 = 12.5 -> 87.5 and 18.5 -> 81.5, rounded halves to even.
    EXPECT_EQ(canvas.Of(kGeMinorTick).first().points, (QList<QPoint>{{88, 500}, {82, 500}}));
    EXPECT_TRUE(canvas.Of(kGeTickLabel).isEmpty());
}

TEST_F(AxisDrawingTest, CrowdedCategoryLabelsAreThinnedWithHalfTicksBetween)
{
    // 30 categories on 340 x 0.9 = 306 floored to 300 px: F 10; "Net 001"
    // is 42 px, so G = ceil((42 + 3)/10) = 5: labels at 0, 5, .., 20
    // centred at 5, 55, .., 205, and the last category's (29, at 295) in
    // place of 25's, 40 px before it; unlabelled majors 11/2 = 5.5 long.
    NewChart();
    for (int i = 1; i <= 30; ++i)
        chart->labels << QStringLiteral("Net %1").arg(i, 3, 10, QChar('0'));
    chart->AddValues(ChartAxisIndex::Y, "catch", std::vector<double>(30, 1.0), true);
    chart->UpdateSeries();
    MxChartAxis* xAxis = chart->GetAxis(ChartAxisIndex::X);
    UseSize10Fonts(xAxis);
    MxIntervalAxis x(xAxis, 1);
    x.SetLength(340);
    ASSERT_EQ(x.GetLength(), 300);
    x.SetOrigin(QPointF(100, 500));
    EXPECT_EQ(x.GetOutwardSide(), AxisDirection::South);
    x.DrawAxis(canvas.Painter(), false, false);
    const QList<DrawnPrimitive> labels = canvas.Of(kGeTickLabel);
    ASSERT_EQ(Texts(labels), (QStringList{"Net 001", "Net 006", "Net 011", "Net 016", "Net 021", "Net 030"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(labels[i].points.first().x(), 100 + 5 + 50 * i) << i;
    EXPECT_EQ(labels[5].points.first().x(), 100 + 295);
    const QList<DrawnPrimitive> majors = canvas.Of(kGeMajorTick);
    ASSERT_EQ(majors.size(), 31);
    EXPECT_EQ(majors[0].points, (QList<QPoint>{{100, 500}, {100, 511}}));
    // 5.5 from 500: 505.5 rounds to the even 506.
    EXPECT_EQ(majors[1].points, (QList<QPoint>{{110, 500}, {110, 506}}));
    EXPECT_EQ(majors[25].points, (QList<QPoint>{{350, 500}, {350, 506}}));
    EXPECT_EQ(majors[29].points, (QList<QPoint>{{390, 500}, {390, 511}}));

    // A label that does not fit its scaled category shows a middle dot.
    EXPECT_EQ(x.FitText(canvas.Painter(), kGeTickLabel, "Net 001", 45, false), "\u00B7");  // 42 < 42 no
    EXPECT_EQ(x.FitText(canvas.Painter(), kGeTickLabel, "Net 001", 45.5, false), "Net 001");
}

TEST_F(AxisDrawingTest, ShortDateAxisLabelsMonthsWithTheYearOnceAndWeeklyMinors)
{
    // 1 Mar (737849) .. 1 Dec 2021 (738124), 275 days on 275 px: March
    // 0..30 centred at 15, November 245..275 at 260; 2021 once under March;
    // weekly minors from Monday 1 Mar: Round(274/7) = 39 ticks, 0..273.
    ScopedLocaleSettings english(QStringLiteral("en_US"));
    NewChart({}, PlotType::ScatterSingleY);
    chart->dateX = true;
    MxChartAxis* xAxis = chart->GetAxis(ChartAxisIndex::X);
    UseSize10Fonts(xAxis);
    xAxis->SetMin(737849);
    xAxis->SetMax(738124);
    xAxis->SetMajorCount(9);
    xAxis->SetMinorPerMajor(1);
    MxIntervalAxis x(xAxis, 1);
    x.SetLength(275 / 0.9);
    ASSERT_NEAR(x.GetLength(), 275, 1e-9);
    x.SetOrigin(QPointF(0, 100));
    x.DrawAxis(canvas.Painter(), false, false);
    const QList<DrawnPrimitive> labels = canvas.Of(kGeTickLabel);
    ASSERT_EQ(Texts(labels),
              (QStringList{"Mar", "2021", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov"}));
    EXPECT_EQ(labels[0].points.first().x(), 15);
    EXPECT_EQ(labels[1].points.first().x(), 15);
    EXPECT_GT(labels[1].points.first().y(), labels[0].points.first().y());
    EXPECT_EQ(labels.last().points.first().x(), 260);
    const QList<DrawnPrimitive> minors = canvas.Of(kGeMinorTick);
    ASSERT_EQ(minors.size(), 40);
    EXPECT_EQ(minors[0].points.first().x(), 0);
    EXPECT_EQ(minors[39].points.first().x(), 273);
}

TEST_F(AxisDrawingTest, LogAxisWithPowersOfTenHasDecadeMajorsAndMinorsAtTwoToNine)
{
    // Base 10, fixed 1..1000 (logs 0..3) on 300 px: "10" with exponents
    // 0..3; minors at 100 x (d + log10 k), k = 1..10: 2 -> 30.1, 5 -> 69.9.
    NewChart({}, PlotType::ScatterSingleY);
    chart->SetLog10(true);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    UseSize10Fonts(y);
    y->SetLogScale(true);
    y->SetPow10Ticks(true);
    y->SetMin(0);
    y->SetMax(3);
    y->SetMajorCount(3);
    y->SetMinorPerMajor(10);
    MxIntervalAxis axis(y, 1);
    axis.SetLength(300);
    axis.SetOrigin(QPointF(100, 400));
    axis.DrawAxis(canvas.Painter(), false, false);
    EXPECT_EQ(Texts(canvas.Of(kGeTickLabel)), (QStringList{"10", "0", "10", "1", "10", "2", "10", "3"}));
    QList<int> ups;
    for (const DrawnPrimitive& tick : canvas.Of(kGeMinorTick))
        ups << 400 - tick.points.first().y();
    std::sort(ups.begin(), ups.end());
    ups.erase(std::unique(ups.begin(), ups.end()), ups.end());
    for (int decade = 0; decade < 3; ++decade)
        for (int k = 2; k <= 9; ++k) {
            const int expected = static_cast<int>(std::lround(100 * (decade + std::log10(k))));
            EXPECT_TRUE(ups.contains(expected)) << decade << " " << k;
        }
    EXPECT_EQ(ups.size(), 3 * 9 + 1);  // 1..10 of each decade, shared ends
}

// A log axis over every decade the doubles hold (base 10, 0..308): each
// major label is its decade's shortest text, fixed up to 10^14 and "1E15"
// from there on.  The majors spread over the limits in floating point
// labelled 10^208.99999999999997 as 1.00000000000035E209 (and, before the
// short form, in two hundred digits); the axis is long enough to label
// every major.
TEST_F(AxisDrawingTest, LogAxisOfHugeDecadesLabelsEachWithItsShortText)
{
    ScopedLocaleSettings pinned(QStringLiteral("en_US"));
    NewChart({}, PlotType::ScatterSingleY);
    chart->SetLog10(true);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    UseSize10Fonts(y);
    y->SetLogScale(true);
    y->SetMin(0);
    y->SetMax(308);
    y->SetMajorCount(308);
    y->SetMinorPerMajor(1);
    MxIntervalAxis axis(y, 1);
    axis.SetLength(308 * 20);
    axis.SetOrigin(QPointF(100, 308 * 20 + 10));
    axis.DrawAxis(canvas.Painter(), false, false);
    QStringList expected;
    for (int k = 0; k <= 308; ++k)
        expected << (k < 15 ? QStringLiteral("1") + QString(k, QLatin1Char('0')) : QStringLiteral("1E%1").arg(k));
    EXPECT_EQ(Texts(canvas.Of(kGeTickLabel)), expected);
}

TEST_F(AxisDrawingTest, MarginsKeepRoomForLabelsAndTitles)
{
    // Y axis 0..50: widest label "50" 12 px, tick text offset 36; B =
    // max(chart frame 1, 5) = 5.  West (outward): 5 + 36 + 12 = 53, at
    // least 10 + 36 + 12 = 58 on a vertical axis; East (inner) 5; either
    // end without a title 5 + 10/2.  With the title "Catch" at Max the top
    // takes 5 + 15 + 10 = 30.  X axis title "Net" (18 px) at its East end:
    // 5 + 10 + 18 + 5 = 38; an Extra of 40 wins once and is reset.
    NewChart({"A", "B"});
    chart->AddValues(ChartAxisIndex::Y, "catch", {0, 37}, true);
    chart->UpdateSeries();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    MxChartAxis* xAxis = chart->GetAxis(ChartAxisIndex::X);
    UseSize10Fonts(y);
    UseSize10Fonts(xAxis);
    MxIntervalAxis axis(y, 1);
    double extra = 0;
    QPainter& p = canvas.Painter();
    EXPECT_EQ(axis.GetMargin(AxisDirection::West, p, extra), 58);
    EXPECT_EQ(axis.GetMargin(AxisDirection::East, p, extra), 5);
    EXPECT_EQ(axis.GetMargin(AxisDirection::North, p, extra), 10);
    EXPECT_EQ(axis.GetMargin(AxisDirection::South, p, extra), 10);
    y->SetDefaultLabel(false);
    y->SetLabelText("Catch");
    EXPECT_EQ(axis.GetMargin(AxisDirection::North, p, extra), 30);

    xAxis->SetDefaultLabel(false);
    xAxis->SetLabelText("Net");
    MxIntervalAxis x(xAxis, 1);
    EXPECT_EQ(x.GetMargin(AxisDirection::East, p, extra), 38);
    extra = 40;
    EXPECT_EQ(x.GetMargin(AxisDirection::East, p, extra), 60);
    EXPECT_EQ(extra, 0);
}

TEST_F(AxisDrawingTest, TextBoxesTablesAndFillsBetweenRectangles)
{
    // "Gillnet" is 42 x 10; E = 1 x 1: right- and bottom-aligned at
    // (100, 50) with extras 4 and 2: 100 - 42 - 4 - 1 - 1 = 52,
    // 50 - 10 - 2 - 1 = 37, 100 + 1 + 1 = 102, 50 + 1 = 51.
    NewChart();
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    UseSize10Fonts(y);
    MxDirectedGraphObject drawer(1, 0, false, QPointF(0, 0), y->GetLayout());
    QPainter& p = canvas.Painter();
    drawer.DrawTextBox(p, kGeSeriesLegend, 100, 50, 4, 2, "Gillnet", false, GraphAlign::Right, GraphAlign::Bottom);
    ASSERT_EQ(canvas.Log().size(), 1);
    const int e = static_cast<int>(drawer.ScaledLineWidth(kGeSeriesLegend));  // this layout's E
    EXPECT_EQ(canvas.Log()[0].points,
              (QList<QPoint>{{52 + 1 - e, 37 + 1 - e}, {102 - 1 + e, 37 + 1 - e}, {102 - 1 + e, 51 - 1 + e},
                             {52 + 1 - e, 51 - 1 + e}}));
    EXPECT_TRUE(Texts(canvas.Log()).isEmpty());

    // Columns 20, 30, 40 wide from x 10: left at 10, centre at 30 + 15 = 45,
    // right at 60 + 40 = 100.
    canvas.Clear();
    drawer.DrawTextTable(p, kGeMeanLegend, 10, 5, {"1", "=", "Net 001"}, {20, 30, 40}, {0, 1, 2});
    const QList<DrawnPrimitive> row = canvas.Log();
    ASSERT_EQ(Texts(row), (QStringList{"1", "=", "Net 001"}));
    EXPECT_EQ(row[0].points.first(), QPoint(10, 5));
    EXPECT_EQ(row[1].points.first(), QPoint(45, 5));
    EXPECT_EQ(row[2].points.first(), QPoint(100, 5));
    EXPECT_EQ(row[2].hAlign, GraphAlign::Right);

    // The fill between takes the element's fill and no pen.
    canvas.Clear();
    drawer.FillBetween(p, kGeChartArea, QRectF(0, 0, 800, 600), QRectF(50, 50, 600, 400));
    ASSERT_EQ(canvas.Log().size(), 1);
    EXPECT_EQ(canvas.Log()[0].kind, "fill-between");
    EXPECT_EQ(canvas.Log()[0].penWidth, 0);
    EXPECT_TRUE(canvas.Log()[0].fill.isValid());
}

TEST_F(AxisDrawingTest, NothingIsDrawnWithoutAValidRangeOrWithNonFiniteCoordinates)
{
    NewChart({}, PlotType::ScatterSingleY);
    MxChartAxis* y = chart->GetAxis(ChartAxisIndex::Y);
    MxIntervalAxis axis(y, 1);  // no data: the sentinels, no valid range
    axis.SetLength(300);
    axis.DrawAxis(canvas.Painter(), false, false);
    axis.DrawGrid(canvas.Painter());
    EXPECT_TRUE(canvas.Log().isEmpty());

    axis.DrawLine(canvas.Painter(), kGeAxis, 0, kNaN, 10, 10);
    axis.DrawBoxXY(canvas.Painter(), kGeBar, false, 0, 0, INFINITY, 10);
    axis.DrawText(canvas.Painter(), kGeTickLabel, 0, 0, false, GraphAlign::Top, GraphAlign::Center, false, "x",
                  kNaN, 0);
    EXPECT_TRUE(canvas.Log().isEmpty());
}


// A scale is spaced by the width of its widest label as measured, that of
// its maximum: on -1000..500 "-1,000" is twice as wide as "500".  In
// steps of 100 on 220 x 0.9 = 198 px (13.2 px a major) the labels stand
// every ceil((18 + 3) / 13.2) = 2nd major, 26.4 px apart: "-1,000" (36 px,
// centred on 0) reaches 18 px right and "-800" (24 px, centred on 26.4)
// begins at 14.4, so "-800" is left out and every other label stands
// clear of its neighbours, the first and the last ("500" in place of
// "400") among them.
TEST_F(AxisDrawingTest, LabelsWiderThanTheMeasuredOneAreLeftOutWhereTheyWouldOverlap)
{
    for (const char* locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        ScopedLocaleSettings pinned{QLatin1String(locale)};
        canvas.Clear();
        NewChart({}, PlotType::ScatterSingleY);
        MxChartAxis* xAxis = chart->GetAxis(ChartAxisIndex::X);
        UseSize10Fonts(xAxis);
        xAxis->SetMin(-1000);
        xAxis->SetMax(500);
        xAxis->SetMajorCount(15);
        xAxis->SetDecimals(0);
        xAxis->SetThousandSep(true);
        MxIntervalAxis x(xAxis, 1);
        x.SetLength(220);
        x.SetOrigin(QPointF(100, 500));
        x.DrawAxis(canvas.Painter(), false, false);

        const QList<DrawnPrimitive> labels = canvas.Of(kGeTickLabel);
        const QString thousand = QLocale(QLatin1String(locale)).toString(-1000);
        ASSERT_EQ(Texts(labels), (QStringList{thousand, "-600", "-400", "-200", "0", "200", "500"}));
        // Each label's extent along the axis, 6 px a character, centred.
        for (qsizetype i = 1; i < labels.size(); ++i) {
            const double before = labels[i - 1].points.first().x() + 3.0 * labels[i - 1].text.size();
            const double from = labels[i].points.first().x() - 3.0 * labels[i].text.size();
            EXPECT_GE(from, before) << labels[i - 1].text.toStdString() << " / " << labels[i].text.toStdString();
        }
    }
}

// Twelve species under a plot 12 x F wide, a name to a category F px
// wide, its room F - 3 px, at 6 px a character ("\u2026" too).  With room
// for a letter and the ellipsis (F 15: 12 px) every name stands, wrapped
// one word a line and each word begun; a px less (F 14: 11 px) and not
// one letter of a word fits, so every 2nd name stands in 2 x 14 - 3 = 25
// px: four characters a line, the last name (11) in place of the 10th.
// On one line a name keeps its words begun only as "Gymnocephalus c\u2026"
// (16 characters, 96 px): F 99 names every one in 16 characters; at F 98
// every 2nd stands whole (the widest, "Scardinius erythrophthalmus", is
// 162 px <= 2 x 98 - 3).  Meshes at F 15 would stand as "1\u2026 mm" for
// 110 mm: a number is never shortened, so every 2nd mesh stands, in 27
// px, "110" over "mm".
TEST_F(AxisDrawingTest, CategoryNamesAreShortenedBeforeAnyIsLeftOut)
{
    const QStringList species = {"Perca fluviatilis",   "Gymnocephalus cernua", "Rutilus rutilus",
                                 "Abramis brama",       "Lepomis macrochirus",  "Esox lucius",
                                 "Sander lucioperca",   "Blicca bjoerkna",      "Scardinius erythrophthalmus",
                                 "Coregonus lavaretus", "Osmerus eperlanus",    "Tinca tinca"};
    const QString e(QChar(0x2026));
    const QStringList meshes = {"10 mm", "12 mm", "16 mm", "19 mm", "24 mm", "29 mm",
                                "35 mm", "43 mm", "55 mm", "70 mm", "90 mm", "110 mm"};
    struct Case
    {
        const QStringList& categories;
        int most;
        int f;
        QStringList names;  // the lines of each drawn name, joined by blanks
    };
    const Case cases[] = {
        {species, 3, 15, {"P" + e + " f" + e, "G" + e + " c" + e, "R" + e + " r" + e, "A" + e + " b" + e, "L" + e + " m" + e,
                 "E" + e + " l" + e, "S" + e + " l" + e, "B" + e + " b" + e, "S" + e + " e" + e, "C" + e + " l" + e,
                 "O" + e + " e" + e, "T" + e + " t" + e}},
        {species, 3, 14, {"Per" + e + " flu" + e, "Rut" + e + " rut" + e, "Lep" + e + " mac" + e, "San" + e + " luc" + e,
                 "Sca" + e + " ery" + e, "Tin" + e + " tin" + e}},
        {species, 1, 99, {"Perca fluviatil" + e, "Gymnocephalus c" + e, "Rutilus rutilus", "Abramis brama",
                 "Lepomis macroch" + e, "Esox lucius", "Sander lucioper" + e, "Blicca bjoerkna", "Scardinius eryt" + e,
                 "Coregonus lavar" + e, "Osmerus eperlan" + e, "Tinca tinca"}},
        {species, 1, 98, {"Perca fluviatilis", "Rutilus rutilus", "Lepomis macrochirus", "Sander lucioperca",
                          "Scardinius erythrophthalmus", "Tinca tinca"}},
        {meshes, 3, 15, {"10 mm", "16 mm", "24 mm", "35 mm", "55 mm", "110 mm"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.most << " lines, " << c.f << " px a category");
        canvas.Clear();
        NewChart(c.categories);
        chart->AddValues(ChartAxisIndex::Y, "catch", std::vector<double>(12, 1.0), true);
        chart->UpdateSeries();
        MxChartAxis* xAxis = chart->GetAxis(ChartAxisIndex::X);
        UseSize10Fonts(xAxis);
        MxIntervalAxis x(xAxis, 1);
        x.SetMostLabelLines(c.most);
        // The axis keeps 0.9 of its length: the plan is made for 12 x F.
        x.PlanLabelLines(canvas.Painter(), 12 * c.f / 0.9 + 0.5);
        ASSERT_EQ(x.GetLength(), 12 * c.f);
        x.SetOrigin(QPointF(100, 500));
        x.DrawAxis(canvas.Painter(), false, false);

        // The lines of one name stand at its category's centre.
        QMap<int, QStringList> atCentre;
        for (const DrawnPrimitive& label : canvas.Of(kGeTickLabel))
            atCentre[label.points.first().x()] << label.text;
        QStringList names;
        for (const QStringList& lines : atCentre)
            names << lines.join(QLatin1Char(' '));
        EXPECT_EQ(names, c.names);
        // No name reaches over the next: each line 6 px a character.
        const QList<int> centres = atCentre.keys();
        const auto half = [&](int centre) {
            qsizetype widest = 0;
            for (const QString& line : atCentre.value(centre))
                widest = std::max(widest, line.size());
            return 3.0 * widest;
        };
        for (qsizetype i = 1; i < centres.size(); ++i)
            EXPECT_LE(centres[i - 1] + half(centres[i - 1]), centres[i] - half(centres[i])) << names.value(i).toStdString();
    }
}

// A name broken at blanks onto at most the lines allowed, each within the
// room (a character 1 wide here): the last line takes what is left and a
// line too wide ends in the ellipsis.
TEST(LinesWithinWidth, WrapsOntoTheLinesAllowedAndShortensTheLast)
{
    const auto width = [](const QString& t) { return double(t.size()); };
    const QString e(QChar(0x2026));
    struct Case
    {
        const char* text;
        double room;
        int most;
        QStringList lines;
    };
    const Case cases[] = {
        {"Esox lucius", 11, 3, {"Esox lucius"}},
        {"Esox lucius", 10, 3, {"Esox", "lucius"}},
        {"Oreochromis niloticus niloticus", 11, 3, {"Oreochromis", "niloticus", "niloticus"}},
        // Four words on three lines: the third takes the rest, shortened.
        {"Haplochromis (Yssichromis) laparogramma victoriae", 12, 3,
         {"Haplochromis", "(Yssichromi" + e, "laparogramm" + e}},
        {"Lepomis macrochirus", 8, 1, {"Lepomis" + e}},
        // A word wider than the room is shortened on its own line.
        {"Gymnocephalus cernua", 8, 3, {"Gymnoce" + e, "cernua"}},
        // Not one letter and the ellipsis fit: nothing.
        {"Perca", 1, 3, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LinesWithinWidth(QLatin1String(c.text), c.room, c.most, width), c.lines) << c.text;
}

}  // namespace
