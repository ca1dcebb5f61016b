// The rules of the chart type page without its widgets: dimensions, plot
// axes, the spreading of "all classes" series, the legend position and the
// plan that carries the series list back onto the chart.  Expected values
// are read off the chart type tables by hand.

#include <gtest/gtest.h>

#include "analyses/ChartTypeSetup.h"
#include "charts/series/SeriesId.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"

namespace {

// Flattens the offered axes to their texts in list order, so that one comparison checks their
// number, order and wording.
QStringList PlotAxisTexts(const MxPlotAxisChoice& choice)
{
    QStringList texts;
    for (const MxPlotAxisItem& item : choice.Items)
        texts << item.Text;
    return texts;
}

}  // namespace

TEST(ChartTypeSetupTest, PlotAxesPerType)
{
    struct Case
    {
        int type;
        bool yChosen, ordered;
        QStringList texts;
        // A position in texts, not an axis number: for type 2 with an ordered Y, 1 picks "Z"
        // although "Y" is listed first.
        int selected;
    };
    const Case cases[] = {
        {2, true, false, {"Z"}, 0},          // Y by Species: not ordered
        {2, true, true, {"Y", "Z"}, 1},      // Y by Length
        {5, false, true, {"Z"}, 0},          // no Y dimension chosen
        {1, false, false, {"Y1", "Y2"}, 0},  {4, false, false, {"Y1", "Y2"}, 0},
        {0, false, false, {"Y"}, 0},         {3, true, true, {"Y"}, 0},
    };
    for (const Case& c : cases) {
        const MxPlotAxisChoice choice = ChartTypePlotAxes(c.type, c.yChosen, c.ordered);
        EXPECT_EQ(PlotAxisTexts(choice), c.texts) << "type " << c.type;
        EXPECT_EQ(choice.Selected, c.selected) << "type " << c.type;
    }
    // Axis is the chart's axis number and is independent of the list position; "Z" and "Y2" both
    // stand for axis 2.
    EXPECT_EQ(ChartTypePlotAxes(2, true, true).Items[1].Axis, 2);
    EXPECT_EQ(ChartTypePlotAxes(1, false, false).Items[1].Axis, 2);
}

TEST(ChartTypeSetupTest, TypeChangeAndScatterTexts)
{
    // The order of the arguments matters: 1 then 0 keeps the series, 0 then 1 does not.
    EXPECT_TRUE(ChartTypeChangeKeepsSeries(1, 0));
    EXPECT_FALSE(ChartTypeChangeKeepsSeries(1, 2));
    EXPECT_FALSE(ChartTypeChangeKeepsSeries(3, 0));
    EXPECT_FALSE(ChartTypeChangeKeepsSeries(0, 1));

    struct Case
    {
        int type;
        const char* label;
        const char* group;
        bool enabled;
    };
    // Types 0 and 2 still get texts while disabled, so the label alone does not tell whether the
    // choice is available.
    const Case cases[] = {
        {0, "Scatter series", "&Series", false}, {2, "Scatter series", "&Series", false},
        {3, "X values", "Y values", true},       {4, "X values", "Y values", true},
        {5, "Y values", "&Series", true},
    };
    for (const Case& c : cases) {
        const MxScatterTexts texts = ChartTypeScatterTexts(c.type);
        EXPECT_EQ(texts.Label, QString::fromLatin1(c.label));
        EXPECT_EQ(texts.SeriesGroup, QString::fromLatin1(c.group));
        EXPECT_EQ(texts.Enabled, c.enabled);
    }

    // The first two calls differ only in the leading count, 3 against 0, and that flips the
    // answer; a zero in another place does not prevent the update, as the third call shows.
    EXPECT_TRUE(CategoryCaptionsUpdatable(1, {3, 3, 0}));
    EXPECT_FALSE(CategoryCaptionsUpdatable(1, {0, 3, 0}));
    EXPECT_TRUE(CategoryCaptionsUpdatable(0, {3, 0, 2}));
}

TEST(ChartTypeSetupTest, AllClassesSeriesIsSpreadOverTheClasses)
{
    // The 3 x 2 table of the tests: columns by Gear (3), pages by Year (2).
    const std::array<int, 3> counts{4, 3, 2};
    // Two dimensions are spread, giving 3 x 2 = 6 series; the row is not chosen, so its count of 4
    // multiplies nothing.
    auto twoSpread = MxSeriesId::Create(nullptr, {.VarAxis = 0, .VarNodeId = 7, .Column = SeriesGroup::AllExceptTotal,
                                                  .Row = SeriesGroup::NotChosen, .Page = SeriesGroup::AllExceptTotal});
    // Set explicitly so that the loop below can check that every resulting series carries the
    // flag.
    twoSpread->SetIncludeVarName(false);
    auto items = ExpandAllClassesSeries(nullptr, std::move(twoSpread), counts);
    ASSERT_EQ(items.size(), 6u);
    // Column and page of each result: the page runs fastest, the column slowest.
    const int expected[6][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i]->GetGroupIndex(1), expected[i][0]) << i;
        EXPECT_EQ(items[i]->GetGroupIndex(2), expected[i][1]) << i;
        EXPECT_EQ(items[i]->GetGroupIndex(0), SeriesGroup::NotChosen);
        EXPECT_EQ(items[i]->GetVarNodeId(), 7);
        EXPECT_FALSE(items[i]->GetIncludeVarName());
    }

    auto oneSpread = MxSeriesId::Create(nullptr, {.VarAxis = 1, .VarNodeId = 3, .Row = SeriesGroup::AllExceptTotal});
    items = ExpandAllClassesSeries(nullptr, std::move(oneSpread), counts);
    ASSERT_EQ(items.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(items[static_cast<size_t>(i)]->GetGroupIndex(0), i);

    auto plain = MxSeriesId::Create(nullptr, {.VarAxis = 1, .VarNodeId = 3, .Row = 1});
    // Taken before the move, which leaves plain null; the comparison below then proves that a
    // series with nothing to spread comes back as the same object, not as a copy.
    MxSeriesId* plainAddress = plain.get();
    items = ExpandAllClassesSeries(nullptr, std::move(plain), counts);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].get(), plainAddress);

    // A spread dimension without classes gives nothing to add.
    auto empty = MxSeriesId::Create(nullptr, {.VarAxis = 1, .VarNodeId = 3, .Page = SeriesGroup::AllExceptTotal});
    EXPECT_TRUE(ExpandAllClassesSeries(nullptr, std::move(empty), {4, 3, 0}).empty());
}

TEST(ChartTypeSetupTest, LegendPositionIsReadAsPercent)
{
    {
        // The inner block limits the comma locale to these checks, so that it has ended before the
        // point locale is set.
        ScopedLocaleSettings comma(QStringLiteral("de_DE"));
        // The comma is the decimal sign here, 12,5 percent becoming 0.125, and blanks around a
        // number are ignored.
        const QPointF pos = ReadLegendPosition(QStringLiteral("12,5"), QStringLiteral(" 80 "));
        EXPECT_DOUBLE_EQ(pos.x(), 0.125);
        EXPECT_DOUBLE_EQ(pos.y(), 0.8);
    }
    ScopedLocaleSettings point(QStringLiteral("en_US"));
    struct Case
    {
        const char* left;
        const char* top;
        const char* message;
    };
    // Each row has one bad field beside a valid "10", so the message must quote that field; "1,5"
    // fails only because the locale now uses a point.
    const Case bad[] = {
        {"abc", "10", "'abc' is not a valid number"},
        {"10", "", "'' is not a valid number"},
        {"1,5", "10", "'1,5' is not a valid number"},
    };
    for (const Case& c : bad) {
        try {
            ReadLegendPosition(QString::fromLatin1(c.left), QString::fromLatin1(c.top));
            // Reached only when nothing was thrown; without it a silently accepted text would pass
            // the test.
            ADD_FAILURE() << "no error for " << c.left << " / " << c.top;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(), QString::fromLatin1(c.message));
        }
    }
}

TEST(ChartTypeSetupTest, SeriesPlanKeepsMatchedAndNumbersNew)
{
    // Only the addresses serve, as identities of series; the values are never used.
    int a = 0, b = 0, c = 0, z = 0;
    // The second list belongs to axis 2, not axis 1.
    const std::array<QList<const void*>, 2> existing{QList<const void*>{&a, &b, &c}, QList<const void*>{&z}};

    // b removed from the list; z moved from Y2 to Y1; one item added.
    const QList<MxChartSeriesItem> items{{&a, 0}, {&c, 0}, {&z, 0}, {nullptr, 2}};
    const MxChartSeriesPlan plan = PlanChartSeriesApply(existing, items);
    ASSERT_EQ(plan.Existing.size(), 4u);
    // Axis 0 from last to first, then axis 2.
    EXPECT_EQ(plan.Existing[0].Index, 2);
    // Item is the position in items, or -1 for a series to be dropped. Working backwards, dropping
    // b at index 1 leaves the index of a valid.
    EXPECT_EQ(plan.Existing[0].Item, 1);
    EXPECT_EQ(plan.Existing[1].Index, 1);
    EXPECT_EQ(plan.Existing[1].Item, -1);
    EXPECT_EQ(plan.Existing[2].Index, 0);
    EXPECT_EQ(plan.Existing[2].Item, 0);
    EXPECT_EQ(plan.Existing[3].Axis, 2);
    // z is still listed but under another axis, so its old place is given up and its item counts
    // as new.
    EXPECT_EQ(plan.Existing[3].Item, -1);
    // a and c stay, so the new ones are numbered from 2.
    EXPECT_EQ(plan.FirstNumber, 2);
    // Positions in items: the moved z and the entry without a series.
    EXPECT_EQ(plan.NewItems, (std::vector<int>{2, 3}));
}
