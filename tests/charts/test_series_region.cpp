/*
 * Checks how a region decides whether a point of a series is selected, and how it is created,
 * copied and stored as XML. Bounds include their edges, and outside is the exact opposite of
 * inside, so reversed bounds and NaN select nothing inside and everything outside. On a category
 * axis a bound is a position that is first turned into a category, whose interval is then compared
 * with x. The regions keep a pointer to a fake series, which supplies the axes and must outlive
 * them.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "charts/trends/SeriesRegion.h"
#include "tests/charts/ChartFakes.h"
#include "core/base/MissingValue.h"

namespace {


// One box with one point tested against it. The bounds are listed from and to for x, then from and
// to for y.
struct SelectCase {
    const char* what;
    bool inside;
    double xFrom, xTo, yFrom, yTo;
    double x, y;
    bool selected;
};

TEST(SeriesRegion, SelectsOnContinuousAxis)
{
    FakeMetaSeries series;
    // With x from 5 to 2 a point would need x >= 5 and x <= 2 at once. No value does, not even 5
    // itself, so inside is false and outside is true. NaN fails every comparison and ends the same
    // way.
    const SelectCase cases[] = {
        {"lower-left corner is inside", true, 2, 5, 10, 20, 2, 10, true},
        {"upper-right corner is inside", true, 2, 5, 10, 20, 5, 20, true},
        {"just past the x bound", true, 2, 5, 10, 20, 5.0001, 15, false},
        {"just below the y bound", true, 2, 5, 10, 20, 3, 9.9999, false},
        {"an edge is not outside", false, 2, 5, 10, 20, 2, 20, false},
        {"outside above the box", false, 2, 5, 10, 20, 3, 20.5, true},
        {"reversed x selects nothing inside", true, 5, 2, 10, 20, 3, 15, false},
        {"reversed x, on its edge", true, 5, 2, 10, 20, 5, 15, false},
        {"reversed x selects everything outside", false, 5, 2, 10, 20, 3, 15, true},
        {"NaN y never inside", true, 2, 5, 10, 20, 3, kNaN, false},
        {"NaN y always outside", false, 2, 5, 10, 20, 3, kNaN, true},
        {"NaN x always outside", false, 2, 5, 10, 20, kNaN, 15, true},
    };
    for (const SelectCase& c : cases) {
        MxSeriesRegion region(&series);
        region.SetSelectInside(c.inside);
        region.SetXFrom(c.xFrom);
        region.SetXTo(c.xTo);
        region.SetYFrom(c.yFrom);
        region.SetYTo(c.yTo);
        EXPECT_EQ(region.Selects(c.x, c.y), c.selected) << c.what;
    }
}

TEST(SeriesRegion, CategoryAxisMapsPositionsToIntervals)
{
    // Three categories; the axis starts at position 1, so position p is
    // category round(p - 1), halves to even.
    FakeCategorySeries categories;
    categories.intervals = {{0, 10}, {10, 20}, {20, 30}};
    FakeMetaSeries series;
    // The assignment replaces the whole axis, so its chart, kind and categories must be set after
    // it.
    series.xAxis() = FakeAxis(1, 3);
    series.xAxis().chart = &series.chart;
    series.xAxis().continuous = false;
    series.xAxis().categories = &categories;

    // Position 2 gives round(2 - 1) = 1, the interval 10 to 20 with both ends included. Position 7
    // gives 6, beyond the three categories, so nothing is selected.
    struct {
        double position;
        double x;
        bool selected;
    } const cases[] = {
        {2, 10, true},      {2, 20, true},      {2, 15, true},
        {2, 9.99, false},   {2, 20.01, false},  {2.5, 25, true},   // round(1.5) = 2
        {2.5, 15, false},   {1.5, 5, true},     {1.5, 15, false},  // round(0.5) = 0
        {7, 15, false},  // no category there
    };
    for (const auto& c : cases) {
        MxSeriesRegion region(&series);
        // Equal bounds narrow the region to a single category, so each row tests one interval.
        region.SetXFrom(c.position);
        region.SetXTo(c.position);
        // The y range is wide enough for 50 to lie well inside it, which leaves x alone to decide
        // the result.
        region.SetYFrom(0);
        region.SetYTo(100);
        EXPECT_EQ(region.Selects(c.x, 50), c.selected) << c.position << " " << c.x;
    }
}

TEST(SeriesRegion, CreateSpansTheSeriesAxes)
{
    FakeMetaSeries series;
    // Each axis has its own range, so a bound taken from the wrong axis is seen at once: axis 0
    // serves as Y, axis 1 as X and axis 2 as the second Y.
    series.chart.axes[0].min = -1;
    series.chart.axes[0].max = 9;
    series.chart.axes[1].min = 10;
    series.chart.axes[1].max = 20;
    series.chart.axes[2].min = 100;
    series.chart.axes[2].max = 200;

    auto region = MxSeriesRegion::Create(&series);
    EXPECT_TRUE(region->GetSelectInside());
    EXPECT_EQ(region->GetXFrom(), 10);
    EXPECT_EQ(region->GetXTo(), 20);
    EXPECT_EQ(region->GetYFrom(), -1);
    EXPECT_EQ(region->GetYTo(), 9);
    // The point lies within 10..20 and -1..9. With the axes swapped it would be outside.
    EXPECT_TRUE(region->Selects(15, 0));

    // A series with its own scale on the second Y axis: x is chart axis 0.
    series.ownAxis = 2;
    series.usesAxisScale = false;
    region = MxSeriesRegion::Create(&series);
    EXPECT_EQ(region->GetXFrom(), -1);
    EXPECT_EQ(region->GetXTo(), 9);
    EXPECT_EQ(region->GetYFrom(), 100);
    EXPECT_EQ(region->GetYTo(), 200);

    // Without a plane the bounds are 0.
    region = MxSeriesRegion::Create(nullptr);
    EXPECT_EQ(region->GetXTo(), 0);
    EXPECT_EQ(region->GetYTo(), 0);
}

// The copy gets its series from the second argument, not from the source, and from then on its
// bounds are read against that series. Every setting differs from its default so that a forgotten
// one would show.
TEST(SeriesRegion, CopyTakesSettingsNotPlane)
{
    FakeMetaSeries first, second;
    MxSeriesRegion source(&first);
    source.SetSelectInside(false);
    source.SetXFrom(1);
    source.SetXTo(2);
    source.SetYFrom(3);
    source.SetYTo(4);
    auto copy = MxSeriesRegion::CreateCopy(source, &second);
    EXPECT_EQ(copy->GetMetaSeries(), &second);
    EXPECT_FALSE(copy->GetSelectInside());
    EXPECT_EQ(copy->GetXFrom(), 1);
    EXPECT_EQ(copy->GetXTo(), 2);
    EXPECT_EQ(copy->GetYFrom(), 3);
    EXPECT_EQ(copy->GetYTo(), 4);
}

TEST(SeriesRegion, XmlRoundTripAndDefaults)
{
    FakeMetaSeries series;
    // These maxima differ from 0, so the last part can tell a bound that was overwritten with 0
    // from one left as Create took it from the axis.
    series.xAxis().max = 50;
    series.yAxis().max = 60;

    MxSeriesRegion region(&series);
    // The values are chosen for the four decimals of the file: 1.23456 is rounded up to 1.2346 and
    // 1e-5 becomes 0.0000.
    region.SetSelectInside(false);
    region.SetXFrom(1.23456);
    region.SetXTo(-2);
    region.SetYFrom(1e-5);
    region.SetYTo(12345.67891);
    XmlElement node(QStringLiteral("trefi"));
    region.Save(node);

    QStringList names;
    for (const auto& attribute : node.attributes())
        names << attribute.first + QLatin1Char('=') + attribute.second;
    // The comparison also fixes the order of the attributes, the spelling of the truth value and
    // the point as decimal sign.
    EXPECT_EQ(names, QStringList({"exi=False", "mixv=1.2346", "maxv=-2.0000", "miyv=0.0000",
                                  "mayv=12345.6789"}));

    // Reading back gives the rounded numbers, not the ones that were set; the lower y bound is now
    // exactly 0.
    auto back = MxSeriesRegion::Create(&series, &node);
    EXPECT_FALSE(back->GetSelectInside());
    EXPECT_EQ(back->GetXFrom(), 1.2346);
    EXPECT_EQ(back->GetXTo(), -2);
    EXPECT_EQ(back->GetYFrom(), 0);
    EXPECT_EQ(back->GetYTo(), 12345.6789);

    // Absent and unreadable values overwrite what creation set.
    XmlElement sparse(QStringLiteral("selreg"));
    // The unreadable maxv becomes 0 rather than 50. The missing attributes give 0 and False,
    // although a region created without a node selects inside.
    sparse.setAttribute(QStringLiteral("maxv"), QStringLiteral("abc"));
    auto read = MxSeriesRegion::Create(&series, &sparse);
    EXPECT_FALSE(read->GetSelectInside());
    EXPECT_EQ(read->GetXFrom(), 0);
    EXPECT_EQ(read->GetXTo(), 0);
    EXPECT_EQ(read->GetYTo(), 0);
}

}  // namespace
