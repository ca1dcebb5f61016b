// Meta-series on fake charts: defaults, the option protocol, XML and
// lifetime.  Expected option sets are worked by hand from the rules of
// GetAvailableOptions; palette colours from the layout's palettes.
#include <memory>

#include <gtest/gtest.h>

#include "charts/series/MetaSeries.h"
#include "tests/charts/ChartNodeFakes.h"

namespace {

// The ints are cast to MxChartOption unchecked, so the expected sets can be written as the bare
// option numbers used in the cases below; an empty list gives an empty set.
MxChartOptionSet Options(std::initializer_list<int> options)
{
    MxChartOptionSet set;
    for (int o : options)
        set.include(static_cast<MxChartOption>(o));
    return set;
}


// The call log is shared by the fakes of every chart, so a test that compares the whole log clears
// it right before the call it examines; otherwise entries from building the charts and series
// would be mixed in.
class MetaSeriesTest : public testing::Test
{
protected:
    MetaSeriesTest() { ChartCallLog().clear(); }
    ~MetaSeriesTest() override
    {
        // A QPointer turns null when its chart is destroyed, so a chart already gone is skipped
        // instead of being freed twice.
        for (FakeChartNode* chart : charts)
            if (chart)
                chart->Free();
        // Cleared after the charts are freed, because freeing data series and spy trends writes
        // entries too.
        ChartCallLog().clear();
    }

    // A chart of the plot type with a category X axis pointing East.
    FakeChartNode* NewChart(const QString& caption = QStringLiteral("Chart"),
                        int plotType = PlotType::CategorySingleY)
    {
        auto* chart = CreateNode<FakeChartNode>({.Caption = caption});
        chart->plotType = plotType;
        chart->GetAxis(1)->continuous = false;
        charts << chart;
        return chart;
    }
    // A data series for the meta-series, named for the log.
    FakeDataSeries* AddData(MxMetaSeries* series, const QString& name)
    {
        auto data = std::make_unique<FakeDataSeries>(name);
        // The raw pointer is taken before the move, which leaves data null. It is borrowed: the
        // meta-series owns the object, so the pointer must not be used once the series is freed.
        FakeDataSeries* kept = data.get();
        series->AddSeries(std::move(data));
        return kept;
    }

    QList<QPointer<FakeChartNode>> charts;
};

TEST_F(MetaSeriesTest, PlotStyleFollowsTheChart)
{
    struct Case
    {
        int plotType, axis;
        bool continuousX;
        bool bar, line, scatter;
    };
    // The axis and the X axis' kind both matter. On a CategoryMultipleY chart a series on axis 2
    // starts with bars, but on axis 0 with line and scatter together; on axis 0 of a
    // CategorySingleY chart it starts with bars. A continuous X axis gives points alone, even on a
    // category chart type.
    const Case cases[] = {
        {PlotType::ScatterDoubleY, 0, true, false, false, true},
        {PlotType::CategorySingleY, 1, false, true, false, false},
        {PlotType::CategoryMultipleY, 2, false, true, false, false},
        {PlotType::CategoryMultipleY, 0, false, false, true, true},
        {PlotType::CategorySingleY, 0, false, true, false, false},
        {PlotType::CategoryDoubleY, 0, true, false, false, true},
    };
    for (const Case& c : cases) {
        FakeChartNode* chart = NewChart(QStringLiteral("Chart"), c.plotType);
        // Set before AddSeries, so that the new series finds the X axis in its final state when it
        // takes its default style.
        chart->GetAxis(1)->continuous = c.continuousX;
        MxMetaSeries* series = chart->AddSeries(c.axis, 1, QStringLiteral("S"));
        SCOPED_TRACE(testing::Message() << "type " << c.plotType << " axis " << c.axis);
        EXPECT_EQ(series->GetBarPlot(), c.bar);
        EXPECT_EQ(series->GetLinePlot(), c.line);
        EXPECT_EQ(series->GetScatterPlot(), c.scatter);
    }
}

TEST_F(MetaSeriesTest, NewSeriesTakeTheirPaletteColours)
{
    FakeChartNode* chart = NewChart();
    // The second argument is the series' index, which picks the colours. It need not be the place
    // in the axis' list: the series made with 24 stands fourth there.
    MxMetaSeries* none = chart->AddSeries(0, -1, QStringLiteral("None"));
    MxMetaSeries* first = chart->AddSeries(0, 0, QStringLiteral("First"));
    MxMetaSeries* one = chart->AddSeries(0, 1, QStringLiteral("One"));
    MxMetaSeries* later = chart->AddSeries(0, 24, QStringLiteral("Later"));
    // Series 0 and -1 keep the layout as created: the Bar fill $007FFF.
    EXPECT_EQ(none->GetLayout()->GetFillColor(kGeBar), 0x007FFF);
    EXPECT_EQ(first->GetLayout()->GetFillColor(kGeBar), 0x007FFF);
    EXPECT_EQ(first->GetLayout()->GetSymbol(kGeMarker), 0);
    // Fill palette entry 1 is $00FF84; 24 mod 23 = 1 and 24 mod 10 = 4.
    EXPECT_EQ(one->GetLayout()->GetFillColor(kGeBar), 0x00FF84);
    EXPECT_EQ(one->GetLayout()->GetSymbol(kGeMarker), 1);
    EXPECT_EQ(later->GetLayout()->GetFillColor(kGeBar), 0x00FF84);
    EXPECT_EQ(later->GetLayout()->GetSymbol(kGeMarker), 4);
    // The axis lists the series in the order they were added, the one with index -1 included.
    EXPECT_EQ(chart->GetAxis(0)->GetSeriesList(),
              (QList<AMxMetaSeries*>{none, first, one, later}));
    EXPECT_EQ(one->GetLayout()->GetElements(), GraphLayoutElements::kMetaSeries);
    EXPECT_EQ(one->GetLayout()->GetAreaElement(), kGePlotArea);
}

TEST_F(MetaSeriesTest, AvailableOptions)
{
    FakeChartNode* chart = NewChart();
    MxMetaSeries* series = chart->AddSeries(0, 1, QStringLiteral("Bars"));
    // Always 20, 21, 35, 37, 39, 41; 43 and 47 for a linear trend; 32 on
    // axis 0 of a type-0 chart; 33 and 49 with the bar plot on; 31 with
    // the X axis pointing East.
    EXPECT_EQ(ChartOptionMembers(series->GetAvailableOptions()),
              (QList<int>{20, 21, 31, 32, 33, 35, 37, 39, 41, 43, 47, 49}));

    // The trend curve adds 30 and 40, excluding zero y 44 (not 45: no
    // line plot).
    series->SetShowTrend(true);
    // The trend object can be set up apart from the curve's display. Here both are on, and the
    // expected set grows from 12 to 15 members: 30, 40 and 44.
    series->GetTrend()->SetExcludeZeroY(true);
    EXPECT_EQ(ChartOptionMembers(series->GetAvailableOptions()),
              (QList<int>{20, 21, 30, 31, 32, 33, 35, 37, 39, 40, 41, 43, 44, 47, 49}));

    // Hiding the series outweighs the rest: the trend curve and its zero exclusion are still
    // switched on, yet of the 15 options just 20 is left.
    series->SetShowSeries(false);
    EXPECT_EQ(series->GetAvailableOptions(), Options({20}));
}

TEST_F(MetaSeriesTest, AvailableOptionsOfMultipleYAndScatterCharts)
{
    FakeChartNode* multiple = NewChart(QStringLiteral("M"), PlotType::CategoryMultipleY);
    multiple->GetAxis(1)->direction = 1;  // North: no vertical text
    multiple->GetAxis(1)->dateAxis = true;
    multiple->GetAxis(2)->scaleAxis = true;
    MxMetaSeries* first = multiple->AddSeries(2, 1, QStringLiteral("Z1"));
    MxMetaSeries* second = multiple->AddSeries(2, 2, QStringLiteral("Z2"));
    first->SetScatterPlot(true);
    // The flag is set through the borrowed pointer after the data series was handed over, so
    // GetAvailableOptions must look at the data when asked, not when it was added.
    AddData(first, QStringLiteral("z"))->missingX = true;
    // Line and scatter are on together here; setting the one is not expected to clear the other,
    // and the options of both styles are looked for below.
    first->SetLinePlot(true);
    const MxChartOptionSet firstOptions = first->GetAvailableOptions();
    for (int o : {coShowTotals, coBubblePlot, coInterpolateLines, coPlotVbgf, coBarPlot})
        EXPECT_TRUE(firstOptions.contains(static_cast<MxChartOption>(o))) << o;
    EXPECT_FALSE(firstOptions.contains(coVerticalText));
    // Both series stand on the same axis 2, but the totals are offered for the first one alone.
    EXPECT_FALSE(second->GetAvailableOptions().contains(coShowTotals));
    // The scale flag of axis 2 is not enough: a series on this multiple-Y category chart does not
    // use the axis scale, while the series of the scatter chart below does, without the test
    // setting the flag there.
    EXPECT_FALSE(first->UsesAxisScale());

    FakeChartNode* scatter = NewChart(QStringLiteral("S"), PlotType::ScatterSingleY);
    MxMetaSeries* points = scatter->AddSeries(0, 1, QStringLiteral("P"));
    EXPECT_TRUE(points->GetAvailableOptions().contains(coShowXYValues));
    EXPECT_FALSE(points->GetAvailableOptions().contains(coBarPlot));
    EXPECT_TRUE(points->UsesAxisScale());
}

TEST_F(MetaSeriesTest, AnOptionReachesTheSameSeriesOfLinkedCharts)
{
    FakeChartNode* a = NewChart(QStringLiteral("A"));
    FakeChartNode* b = NewChart(QStringLiteral("B"));
    FakeChartNode* c = NewChart(QStringLiteral("C"));
    // Linked before any series exists. Counterparts are then created alike in each chart, with the
    // same axis, place and index: a0, b0 and c0 are first, a1 and b1 second.
    FakeChartNode::LinkAll({a, b, c});
    MxMetaSeries* a0 = a->AddSeries(0, 1, QStringLiteral("a0"));
    MxMetaSeries* a1 = a->AddSeries(0, 2, QStringLiteral("a1"));
    MxMetaSeries* b0 = b->AddSeries(0, 1, QStringLiteral("b0"));
    MxMetaSeries* b1 = b->AddSeries(0, 2, QStringLiteral("b1"));
    MxMetaSeries* c0 = c->AddSeries(0, 1, QStringLiteral("c0"));
    for (MxMetaSeries* s : {a0, a1, b0, b1, c0})
        AddData(s, s->GetCaption());
    ChartCallLog().clear();

    a0->SetOption(coTrendCurve, true);
    EXPECT_TRUE(a0->GetShowTrend() && b0->GetShowTrend() && c0->GetShowTrend());
    // The charts are served one after another, starting with the one whose series was called. Each
    // is refreshed and then has its own trend fitted before the next chart's turn, so the two
    // kinds of call alternate.
    EXPECT_EQ(ChartCallLog(), (QStringList{"Refresh A", "CalculateTrends a0 fit", "Refresh B",
                                           "CalculateTrends b0 fit", "Refresh C",
                                           "CalculateTrends c0 fit"}));

    // C has no second series: it is left out.
    ChartCallLog().clear();
    a1->SetOption(coShowLegend, false);
    EXPECT_FALSE(a1->GetShowLegend());
    EXPECT_FALSE(b1->GetShowLegend());
    EXPECT_TRUE(c0->GetShowLegend());
    // The legend has no effect on the fit, so the two charts are redrawn without a CalculateTrends
    // entry.
    EXPECT_EQ(ChartCallLog(), (QStringList{"Refresh A", "Refresh B"}));
}

TEST_F(MetaSeriesTest, OptionsThatExcludeEachOther)
{
    FakeChartNode* chart = NewChart();
    MxMetaSeries* s = chart->AddSeries(0, 1, QStringLiteral("S"));
    // Each step switches on one option of a pair and expects the other to go off. Sample size and
    // XY values are tried in both directions, XY values and Y deviation in one.
    s->SetOption(coShowSampleSize, true);
    s->SetOption(coShowXYValues, true);
    EXPECT_TRUE(s->GetShowXY());
    EXPECT_FALSE(s->GetShowSampleSize());
    s->SetOption(coShowSampleSize, true);
    EXPECT_FALSE(s->GetShowXY());
    s->SetOption(coShowXYValues, true);
    s->SetOption(coShowYDeviation, true);
    EXPECT_FALSE(s->GetShowXY());
    EXPECT_TRUE(s->GetShowYDeviation());

    // Switching the fixed trend legend position off frees the trend's
    // position and takes it off its default place.
    ASSERT_TRUE(s->GetTrend()->GetDefaultLegendPos());
    // The option and the trend's own flag have opposite senses: false for fixed becomes true for
    // free. The default-place flag has to fall as well, which is why it is asserted to be on
    // beforehand.
    s->SetOption(coFixedTrendLegendPosition, false);
    EXPECT_TRUE(s->GetTrend()->GetFreeLegendPos());
    EXPECT_FALSE(s->GetTrend()->GetDefaultLegendPos());
    s->SetOption(coExtrapolateTrend, false);
    EXPECT_FALSE(s->GetOption(coExtrapolateTrend));
}

TEST_F(MetaSeriesTest, IntervalsRescaleAndRefitOnASplittingAxis)
{
    FakeChartNode* chart = NewChart();
    MxMetaSeries* s = chart->AddSeries(0, 1, QStringLiteral("S"));
    AddData(s, QStringLiteral("s"));
    // The split is set on the X axis before the option changes; it is the condition under which an
    // interval option leads to rescaling in this test.
    chart->GetAxis(1)->splitSeries = true;
    ChartCallLog().clear();
    s->SetOption(coStandardErrorInterval, true);
    // The order counts: the X axis (1) is scaled before the Y axis (0), the chart is redrawn on
    // the new scales, and the fit comes last.
    EXPECT_EQ(ChartCallLog(), (QStringList{"AutoScale Chart/1", "AutoScale Chart/0", "Refresh Chart",
                                           "CalculateTrends s fit"}));
    // Unchanged: rescaled, not refitted.
    ChartCallLog().clear();
    s->SetOption(coStandardErrorInterval, true);
    EXPECT_EQ(ChartCallLog(), (QStringList{"AutoScale Chart/1", "AutoScale Chart/0", "Refresh Chart"}));

    ChartCallLog().clear();
    s->SetOption(coShowSeries, false);
    // Visibility takes another path than the intervals: the chart updates its series before it
    // redraws, and neither axis is scaled nor a trend fitted, although the X axis still splits the
    // series.
    EXPECT_EQ(ChartCallLog(), (QStringList{"UpdateSeries Chart", "Refresh Chart"}));

    ChartCallLog().clear();
    // The meta-series keeps no value for this option. Setting it still refreshes the chart, but
    // reading it back gives false, as does coZeroLine, which was not set at all.
    s->SetOption(coAllPages, true);
    EXPECT_EQ(ChartCallLog(), QStringList{"Refresh Chart"});
    EXPECT_FALSE(s->GetOption(coAllPages));
    EXPECT_FALSE(s->GetOption(coZeroLine));
}

TEST_F(MetaSeriesTest, TrendTypesByMethod)
{
    FakeChartNode* chart = NewChart();
    MxMetaSeries* s = chart->AddSeries(0, 1, QStringLiteral("S"));
    QList<int> analytic, iterative;
    // Types 0 to 4 are allowed with both methods, 5 and 9 with the first argument true only, and
    // 6, 7, 8, 10, 11 and 12 with it false only; so each type from 0 to 12 has at least one
    // method.
    for (int type = 0; type <= 12; ++type) {
        if (s->IsTrendTypeAllowed(true, type))
            analytic << type;
        if (s->IsTrendTypeAllowed(false, type))
            iterative << type;
    }
    EXPECT_EQ(analytic, (QList<int>{0, 1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(iterative, (QList<int>{0, 1, 2, 3, 4, 6, 7, 8, 10, 11, 12}));
}

// The attributes of a new bar series, written by hand from the table of
// settings; then the selection region, layout and trend, then the node's
// comments.
TEST_F(MetaSeriesTest, SavesANewSeries)
{
    FakeChartNode* chart = NewChart();
    MxMetaSeries* s = chart->AddSeries(0, 1, QStringLiteral("Catch"));
    XmlElement node(QStringLiteral("series"));
    s->Save(node);
    QStringList pairs;
    for (const auto& [name, value] : node.attributes())
        pairs << name + QLatin1Char('=') + value;
    // Joining the pairs into one string checks the order of the attributes along with their names
    // and values. Booleans are written as True and False, and these reals with four decimals.
    EXPECT_EQ(pairs.join(QLatin1Char(' ')),
              "shs=True ssele=True sei=False sdi=False c95=False c95bnd=False ecb=True ulo=False "
              "bap=True sba=False iba=False ReDat=False PVB=False lip=False sca=False bub=False "
              "inpl=False sam=False VBT=False shXY=False str=False shYDev=False strle=False "
              "dtlp=True tlpX=0.0000 tlpY=0.0000 strci=False shtrexl=True shtrexp=True "
              "shtrexr=False shoutl=False shotot=False sgw=0 apsc=False scaf=1.0000 "
              "apinv=False invlim=0.0000 selre=False Caption=Catch Id=1");
    QStringList children;
    for (const auto& child : node.children())
        children << child->tag();
    // The children are written even though the test has set nothing in the selection region or the
    // trend, and their order is part of the expectation.
    EXPECT_EQ(children, (QStringList{"selreg", "gle", "trend", "Cms"}));
    // The layout writes inherited values too (the title it does not own).
    EXPECT_EQ(node.firstChild("gle")->attribute("PCL10"), "-7");
}

TEST_F(MetaSeriesTest, ReadsAbsentAttributesAsOlderFilesMeanThem)
{
    FakeChartNode* chart = NewChart();
    auto doc = XmlDocument::parse(R"(<series shs="False"/>)");
    // Absent attributes do not fall back to a new series' defaults. On this kind of chart a new
    // series has its bar plot on, but one read without that attribute has it off; likewise the
    // saved attribute list differs from what is expected here.
    auto* s = MxMetaSeries::Create(chart->GetAxis(0), -1, QString(), doc.root());
    EXPECT_FALSE(s->GetShowSeries());
    EXPECT_TRUE(s->GetShowLegend());
    EXPECT_FALSE(s->GetIntervalCrossBars());
    EXPECT_FALSE(s->GetLineBetweenExcluded());
    EXPECT_FALSE(s->GetShowExcludedPoints());
    EXPECT_FALSE(s->GetBarPlot());
    EXPECT_TRUE(s->GetFixedTrendLegendPos());
    EXPECT_EQ(s->GetScaleFactor(), 1);

    // An unreadable real gives its default; unknown and second children
    // are ignored.
    auto odd = XmlDocument::parse(R"(<series scaf="abc" invlim="x">
        <gle FCL130="255"/><gle FCL130="65280"/><unknown/></series>)");
    auto* t = MxMetaSeries::Create(chart->GetAxis(0), -1, QString(), odd.root());
    EXPECT_EQ(t->GetScaleFactor(), 1);
    EXPECT_EQ(t->GetInvertLimit(), 0);
    // 255 comes from the first gle element. Had the second one been applied over it, the fill
    // would be 65280.
    EXPECT_EQ(t->GetLayout()->GetFillColor(kGeBar), 255);
}

TEST_F(MetaSeriesTest, SmallRealsSurviveAFile)
{
    FakeChartNode* chart = NewChart();
    MxMetaSeries* s = chart->AddSeries(0, 1, QStringLiteral("S"));
    s->SetApplyScale(true);
    // Four fixed decimals would turn this factor into 0.0000 and read it back as 0, which would
    // wipe out the scaled values. The text therefore needs as many digits as the value takes, and
    // the comparisons below ask for exact equality.
    s->SetScaleFactor(0.000001);  // grams to tonnes
    s->SetInvertLimit(0.00002);
    s->SetTrendLegendPos(QPointF(0.25, 0.125));
    s->SetHasSampleSize(true);
    s->SetUseSelectionRegion(true);
    s->GetSelectionRegion()->SetXTo(3);
    XmlElement node(QStringLiteral("series"));
    s->Save(node);

    auto* back = MxMetaSeries::Create(chart->GetAxis(0), -1, QString(), &node);
    EXPECT_EQ(back->GetScaleFactor(), 0.000001);
    EXPECT_EQ(back->GetInvertLimit(), 0.00002);
    EXPECT_EQ(back->GetTrendLegendPos(), QPointF(0.25, 0.125));
    EXPECT_TRUE(back->GetApplyScale());
    EXPECT_TRUE(back->GetUseSelectionRegion());
    EXPECT_EQ(back->GetSelectionRegion()->GetXTo(), 3);
    EXPECT_FALSE(back->HasSampleSize()) << "never stored";
    EXPECT_EQ(back->GetCaption(), "S");

    s->SetScaleFactor(1);
    XmlElement plain(QStringLiteral("series"));
    s->Save(plain);
    // A value that four decimals can hold keeps the short fixed form, so the longer text is
    // confined to the values that need it.
    EXPECT_EQ(plain.attribute("scaf"), "1.0000");
}

// A trend that tells when its default filter is refreshed and what is
// gone when it is freed.
class SpyTrend : public MxTrend
{
public:
    using MxTrend::MxTrend;
    ~SpyTrend() override
    {
        // The text is "kept" only while series is set and still returns a layout; a null series
        // also reads as "gone". A test that cares about the layout must therefore set the pointer.
        ChartCallLog() << QStringLiteral("free trend (layout %1)")
                              .arg(series && series->GetLayout() ? "kept" : "gone");
    }
    void UpdateDefaultFilter() override
    {
        // Logged before the base class does its work, so the entry stands ahead of whatever that
        // work may log.
        ChartCallLog() << QStringLiteral("UpdateDefaultFilter");
        MxTrend::UpdateDefaultFilter();
    }
    MxMetaSeries* series = nullptr;
};

TEST_F(MetaSeriesTest, PropertiesChangedRefitsRedrawsAndRefreshesTheWindow)
{
    FakeChartNode* chart = NewChart();
    FakeDiagramView view;
    chart->diagramParent = &view;
    // Installed before AddSeries, so that the new series gets its trend from this factory. The
    // spy's series pointer stays null here, since this test looks only at the filter update.
    chart->trendFactory = [](AMxMetaSeries* series) -> std::unique_ptr<MxTrend> {
        return MxTrend::Create<SpyTrend>(series);
    };
    MxMetaSeries* s = chart->AddSeries(0, 1, QStringLiteral("S"));
    AddData(s, QStringLiteral("p1"));
    AddData(s, QStringLiteral("p2"));
    ChartCallLog().clear();
    s->PropertiesChanged();
    // The default filter is refreshed first, so the fits that follow can use it. Each data series
    // is fitted in the order it was added, then the chart rebuilds and redraws, and the window
    // showing it comes last.
    EXPECT_EQ(ChartCallLog(),
              (QStringList{"UpdateDefaultFilter", "CalculateTrends p1 fit", "CalculateTrends p2 fit",
                           "UpdateSeries Chart", "Refresh Chart", "Refresh view"}));
}

TEST_F(MetaSeriesTest, FreesWhatItOwnsInOrder)
{
    FakeChartNode* chart = NewChart();
    chart->trendFactory = [](AMxMetaSeries* series) -> std::unique_ptr<MxTrend> {
        auto trend = MxTrend::Create<SpyTrend>(series);
        // With the pointer set, "gone" in the log really means that the series had given up its
        // layout before it released the trend.
        trend->series = static_cast<MxMetaSeries*>(series);
        return trend;
    };
    MxMetaSeries* s = chart->AddSeries(0, 1, QStringLiteral("S"));
    AddData(s, QStringLiteral("data"));
    // QObject emits destroyed from its destructor, so this entry marks the moment the region
    // itself goes; it needs no fake class.
    QObject::connect(s->GetSelectionRegion(), &QObject::destroyed,
                     [] { ChartCallLog() << QStringLiteral("free region"); });
    ChartCallLog().clear();
    s->Free();
    EXPECT_EQ(ChartCallLog(), (QStringList{"free data", "free trend (layout gone)", "free region"}));
    // The series also has to leave the axis' list, or the axis would hold a dangling pointer that
    // the chart's own teardown would meet later.
    EXPECT_TRUE(chart->GetAxis(0)->GetSeriesList().isEmpty());
}

TEST_F(MetaSeriesTest, TheAxisReadsItsSeriesFromAFile)
{
    FakeChartNode* chart = NewChart();
    chart->AddSeries(0, 1, QStringLiteral("One"));
    chart->AddSeries(0, 2, QStringLiteral("Two"));
    XmlElement axis(QStringLiteral("Axis"));
    chart->GetAxis(0)->Save(axis);

    FakeChartNode* other = NewChart(QStringLiteral("Other"));
    // The element filled by Save is handed straight to Open on another chart, so the axis has to
    // create its series itself from the child nodes, in their stored order.
    other->GetAxis(0)->Open(axis);
    QStringList captions;
    for (AMxMetaSeries* s : other->GetAxis(0)->GetSeriesList())
        captions << s->GetCaption();
    EXPECT_EQ(captions, (QStringList{"One", "Two"}));
    // The axis' layout has the series' layouts below it, recoloured by
    // their position.
    EXPECT_EQ(other->GetAxis(0)->GetLayoutSubObjectCount(), 2);
    // The second series was created with index 2, yet its palette number is 1: after reading, the
    // zero-based place counts.
    EXPECT_EQ(other->GetAxis(0)->GetLayoutSubObjectPalette(1), 1);
}

}  // namespace
