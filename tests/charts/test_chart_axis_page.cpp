// The "Axis" page of a chart axis and the rules it applies without widgets:
// which groups each axis shows, limits in the local form, the separator
// rule, the right-angle repair and linked charts written all or nothing.
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "charts/axes/AxisPage.h"
#include "charts/ui/ChartAxisFrame.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "tests/charts/StubChart.h"

namespace {

// Looks the control up by its object name among the children of the page at any depth. A missing
// control is reported with its name, but EXPECT does not stop the test and null is returned. The
// names passed here must therefore match the object names the page sets.
template <class T>
T* AxisControl(const QObject& parent, const char* name)
{
    T* control = parent.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The captions come in the child order of the group box and keep their '&' mnemonics, so the
// expected lists have to match both.
QStringList DirectionCaptions(const TfrmChartAxis& page)
{
    QStringList captions;
    for (QRadioButton* button : AxisControl<QGroupBox>(page, "rgDirection")->findChildren<QRadioButton*>())
        captions << button->text();
    return captions;
}

// The fixture owns the charts. A page is a local of the test body and is destroyed before the
// fixture, so no page outlives the axis it was built on.
class ChartAxisPage : public testing::Test
{
protected:
    ~ChartAxisPage() override
    {
        for (StubChart* chart : charts)
            chart->Free();
    }
    // The labels are in place before the plot type is set; without labels a category axis has no
    // points, which ACategoryAxisWithoutPointsStoresMinusOne relies on.
    StubChart* NewChart(int plotType, const QStringList& labels = {})
    {
        auto* chart = StubChart::Create<StubChart>(nullptr, nullptr, QStringLiteral("Chart"));
        chart->labels = labels;
        chart->SetPlotType(plotType);
        charts << chart;
        return chart;
    }
    // Kept in order of creation, so first() is the chart of the first case in a loop.
    QList<StubChart*> charts;
};

TEST_F(ChartAxisPage, EachAxisShowsItsGroups)
{
    // One row per axis: index 0 is Y, 1 is X, and 2 is the Z axis or the second Y axis, depending
    // on the plot type.
    struct Case
    {
        const char* what;
        int plotType;
        int axis;
        bool labelGroups;  // label, ticks and additional series, and the angle
        bool gap;
        bool cross;
        // An X axis can point in four directions, the others here in two: Y and Y2 vertically, Z
        // horizontally.
        QStringList directions;
    };
    const Case cases[] = {
        {"Y", PlotType::CategorySingleY, 0, true, false, true, {"&North", "&South"}},
        {"X", PlotType::CategorySingleY, 1, true, true, false, {"&East", "&North", "&West", "&South"}},
        {"Z of a multiple-Y chart", PlotType::CategoryMultipleY, 2, false, false, false, {"&East", "&West"}},
        {"Y2 of a double-Y chart", PlotType::CategoryDoubleY, 2, true, false, true, {"&North", "&South"}},
    };
    for (const Case& c : cases) {
        StubChart* chart = NewChart(c.plotType, {"A", "B"});
        TfrmChartAxis page(nullptr, *chart->GetAxis(c.axis));
        EXPECT_EQ(page.objectName(), "frmChartAxis");
        // The page is not shown here, so isVisible() would be false for each group. isVisibleTo()
        // asks whether the group would appear if the page did.
        EXPECT_EQ(AxisControl<QGroupBox>(page, "gbLabel")->isVisibleTo(&page), c.labelGroups) << c.what;
        EXPECT_EQ(AxisControl<QGroupBox>(page, "gbTicks")->isVisibleTo(&page), c.labelGroups) << c.what;
        EXPECT_EQ(AxisControl<QGroupBox>(page, "gbIntervals")->isVisibleTo(&page), c.labelGroups) << c.what;
        EXPECT_EQ(AxisControl<QSpinBox>(page, "seAngle")->isEnabled(), c.labelGroups) << c.what;
        EXPECT_EQ(AxisControl<QSpinBox>(page, "seGap")->isEnabled(), c.gap) << c.what;
        EXPECT_EQ(AxisControl<QGroupBox>(page, "rgCross")->isVisibleTo(&page), c.cross) << c.what;
        EXPECT_EQ(DirectionCaptions(page), c.directions) << c.what;
    }
    EXPECT_EQ(charts.first()->GetAxis(0)->GetFrameCaption(charts.first()->GetAxis(0)->GetFrameCount() - 1), "Axis");
}

// Two conditions are combined as an exclusive or: a large limit, and being the Z axis of a
// multiple-Y chart. 1500 on a Y axis meets one and 50 on a Z axis meets one, so both enable the
// separator; 50 on Y meets neither and 5000 on Z meets both, so both disable it.
TEST_F(ChartAxisPage, TheThousandSeparatorIsOfferedWhenExactlyOneRuleHolds)
{
    struct Case
    {
        int plotType;
        int axis;
        double max;
        bool enabled;
    };
    const Case cases[] = {
        {PlotType::CategorySingleY, 0, 1500, true},
        {PlotType::CategorySingleY, 0, 50, false},
        {PlotType::CategoryMultipleY, 2, 50, true},
        {PlotType::CategoryMultipleY, 2, 5000, false},
    };
    for (const Case& c : cases) {
        MxChartAxis* axis = NewChart(c.plotType)->GetAxis(c.axis);
        // Min stays 0 in each row, so the outcome depends on Max and the kind of axis.
        axis->SetMin(0);
        axis->SetMax(c.max);
        EXPECT_EQ(AxisThousandSepEnabled(*axis), c.enabled) << c.plotType << " axis " << c.axis << " max " << c.max;
    }
}

TEST_F(ChartAxisPage, LimitsShowAndReadInTheAxisForm)
{
    StubChart* chart = NewChart(PlotType::ScatterSingleY);
    // The chart must be set to base 10 as well as the axis to a log scale; the axis then stores
    // exponents while the page shows the powers.
    chart->SetLog10(true);
    MxChartAxis* y = chart->GetAxis(0);
    y->SetLogScale(true);
    y->SetDefaultMin(false);
    y->SetMin(std::log10(0.05));  // 10^-1.30103 = 0.049999...: 1/x has 2 integer digits
    TfrmChartAxis page(nullptr, *y);
    EXPECT_EQ(AxisControl<QLineEdit>(page, "meMin")->text(), "0.05");
    // On the log axis the number of decimals follows from the value itself, so the choice of
    // decimals is closed.
    EXPECT_FALSE(AxisControl<QCheckBox>(page, "chkDefaultDecimals")->isEnabled());
    AxisControl<QLineEdit>(page, "meMin")->setText("0.001");
    page.Apply();
    // The typed 0.001 is turned back into its exponent: log10(0.001) = -3.
    EXPECT_DOUBLE_EQ(y->GetMin(), -3);

    // Holds until the end of the test. The log part above has to come first, since it expects '.'
    // as the decimal mark.
    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    MxChartAxis* plain = NewChart(PlotType::ScatterSingleY)->GetAxis(0);
    plain->SetDefaultDecimals(false);
    // Two fixed decimals turn 2.5 into "2,50"; the shorter "2,5" typed below must read as the same
    // value.
    plain->SetDecimals(2);
    plain->SetDefaultMin(false);
    plain->SetMin(2.5);
    TfrmChartAxis local(nullptr, *plain);
    EXPECT_EQ(AxisControl<QLineEdit>(local, "meMin")->text(), "2,50");
    AxisControl<QLineEdit>(local, "meMin")->setText("2,5");
    // An unreadable number is stored as 0 without an error, unlike an unreadable date, which
    // raises EConvertError in the linked charts test.
    AxisControl<QLineEdit>(local, "meMax")->setText("x");
    AxisControl<QCheckBox>(local, "chkDefaultMax")->setChecked(false);
    local.Apply();
    EXPECT_EQ(plain->GetMin(), 2.5);
    EXPECT_EQ(plain->GetMax(), 0) << "a number that cannot be read counts 0";
}

// X is turned and the Y axes are repaired. West is already at right angles to North, so Y stays.
// With X North, a Y pointing North would be parallel and moves to East; a second Y facing it moves
// to West, so the two still face each other.
TEST_F(ChartAxisPage, TurningAnAxisKeepsTheOthersAtRightAngles)
{
    struct Case
    {
        const char* what;
        int plotType;
        int y;
        // -1 marks a chart whose second Y axis is neither set nor checked.
        int y2;
        int x;  // the direction chosen for the X axis
        int expectedY;
        int expectedY2;
    };
    using D = int;
    const Case cases[] = {
        {"single-Y, X West", PlotType::CategorySingleY, AxisDirection::North, -1, AxisDirection::West,
         AxisDirection::North, -1},
        {"single-Y, X North", PlotType::CategorySingleY, AxisDirection::North, -1, AxisDirection::North,
         AxisDirection::East, -1},
        {"double-Y facing, X North", PlotType::CategoryDoubleY, AxisDirection::North, AxisDirection::South,
         AxisDirection::North, AxisDirection::East, AxisDirection::West},
    };
    for (const Case& c : cases) {
        StubChart* chart = NewChart(c.plotType);
        chart->GetAxis(0)->SetDirection(c.y);
        if (c.y2 >= 0)
            chart->GetAxis(2)->SetDirection(c.y2);
        // Filled by hand in place of a page, which tests the rule without widgets. Fields not set
        // keep their defaults.
        MxAxisPageValues values;
        values.direction = c.x;
        ApplyAxisPage(values, *chart->GetAxis(1));
        EXPECT_EQ(chart->GetAxis(1)->GetDirection(), D(c.x)) << c.what;
        EXPECT_EQ(chart->GetAxis(0)->GetDirection(), c.expectedY) << c.what;
        if (c.y2 >= 0) {
            EXPECT_EQ(chart->GetAxis(2)->GetDirection(), c.expectedY2) << c.what;
        }
    }
}

TEST_F(ChartAxisPage, LinkedChartsChangeTogetherOrNotAtAll)
{
    StubChart* edited = NewChart(PlotType::ScatterSingleY);
    StubChart* linked = NewChart(PlotType::ScatterSingleY);
    // The link is made from the edited chart, and the values are applied to its axis alone; the
    // linked chart must receive them through this link.
    edited->AddLinkedDiagram(linked);
    MxAxisPageValues values;
    values.gap = 40;
    values.defaultMax = false;
    values.maxText = QStringLiteral("120");
    ApplyAxisPage(values, *edited->GetAxis(1));
    for (StubChart* chart : {edited, linked}) {
        EXPECT_EQ(chart->GetAxis(1)->GetGap(), 40);
        EXPECT_EQ(chart->GetAxis(1)->GetMax(), 120);
    }

    // The linked X axis holds dates: its Max does not read, and no axis
    // takes anything of the page.
    linked->dateX = true;
    // The gap of 10 is valid. If values were written as they are read, it would reach an axis
    // before the bad Max is found.
    values.gap = 10;
    values.maxText = QStringLiteral("abc");
    try {
        ApplyAxisPage(values, *edited->GetAxis(1));
        // Reached when nothing was thrown; without it a missing error would let the catch block be
        // skipped unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& error) {
        EXPECT_EQ(error.message(), "'abc' is not a valid date");
    }
    // Both charts still hold 40 and 120 from the first call, so the limits of the linked chart
    // were read before the edited one was written.
    for (StubChart* chart : {edited, linked}) {
        EXPECT_EQ(chart->GetAxis(1)->GetGap(), 40);
        EXPECT_EQ(chart->GetAxis(1)->GetMax(), 120);
    }
}

// A category axis picks its limits from a list instead of an edit. With no labels the list is
// empty and its current index is -1, and this index is what gets stored.
TEST_F(ChartAxisPage, ACategoryAxisWithoutPointsStoresMinusOne)
{
    StubChart* chart = NewChart(PlotType::CategorySingleY);
    MxChartAxis* x = chart->GetAxis(1);
    TfrmChartAxis page(nullptr, *x);
    auto* minList = AxisControl<QComboBox>(page, "cbMin");
    EXPECT_TRUE(minList->isVisibleTo(&page));
    EXPECT_FALSE(AxisControl<QLineEdit>(page, "meMin")->isVisibleTo(&page));
    // Clearing the default would normally open the list, but without entries there is nothing to
    // choose and it stays disabled.
    AxisControl<QCheckBox>(page, "chkDefaultMin")->setChecked(false);
    EXPECT_FALSE(minList->isEnabled());
    page.Apply();
    EXPECT_FALSE(x->GetDefaultMin());
    EXPECT_EQ(x->GetMin(), -1);
}

TEST_F(ChartAxisPage, CategoryListsFollowEachOther)
{
    StubChart* chart = NewChart(PlotType::CategorySingleY, {"A", "B", "C", "D"});
    chart->UpdateSeries();
    MxChartAxis* x = chart->GetAxis(1);
    // The limits are zero-based positions in the labels, so 1 and 2 select "B" and "C" in the
    // lists.
    x->SetMin(1);
    x->SetMax(2);
    TfrmChartAxis page(nullptr, *x);
    auto* minList = AxisControl<QComboBox>(page, "cbMin");
    auto* maxList = AxisControl<QComboBox>(page, "cbMax");
    ASSERT_EQ(minList->count(), 4);
    EXPECT_EQ(minList->maxVisibleItems(), 25);
    EXPECT_EQ(minList->currentIndex(), 1);
    EXPECT_EQ(maxList->currentIndex(), 2);
    AxisControl<QCheckBox>(page, "chkDefaultMin")->setChecked(false);
    AxisControl<QCheckBox>(page, "chkDefaultMax")->setChecked(false);
    minList->setCurrentIndex(3);
    // Setting the index from code does not emit activated(), which Qt sends when the user picks an
    // entry, so the test emits it itself.
    emit minList->activated(3);
    // Min at 3 would pass Max at 2, so Max is pulled up to 3. Below, Max at 0 falls under Min at 3
    // and pulls Min down to 0.
    EXPECT_EQ(maxList->currentIndex(), 3);
    maxList->setCurrentIndex(0);
    emit maxList->activated(0);
    EXPECT_EQ(minList->currentIndex(), 0);
}

}  // namespace
