/*
 * Joins real meta-series, layouts and trends to nodes whose answers a test sets through public
 * fields, and records calls as text so that their order across objects can be compared. Creating a
 * chart node builds its layout and then its three axes, with the node as their owner; after that,
 * meta-series can be added to an axis and charts linked to each other or put in a diagram. Calls
 * such as AutoScale or UpdateSeries only write to the log, while the logged zoom and scale setters
 * also store what their getters return. Links, category series and parents are plain pointers, so
 * their makers must keep them alive.
 */
#pragma once

// Stand-ins for the chart objects around meta-series, pages and the control
// pane: a chart node with three axes that are real collections of
// meta-series, data series, a diagram and the picture window, each
// counting the calls made of it.  Calls that matter in order go to one
// log ("UpdateSeries Chart", "AutoScale Chart/1", "Refresh view", ...).

#include <functional>
#include <memory>
#include <utility>

#include <QList>
#include <QPointer>
#include <QStringList>

#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/base/Diagram.h"
#include "charts/base/DiagramTargetView.h"
#include "charts/base/GraphLayout.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "tests/charts/ChartFakes.h"

// The log the fakes write to.
inline QStringList& ChartCallLog()
{
    // One list for the whole program, since a static inside an inline function is shared by all
    // files that include it. Entries stay until someone clears them, so a test that compares the
    // full log has to start from an empty one.
    static QStringList log;
    return log;
}

// A data series: categories with x intervals as FakeCategorySeries has
// them, and the flags the meta-series asks.
class FakeDataSeries : public AMxSeries
{
public:
    explicit FakeDataSeries(QString name = QStringLiteral("series")) : name(std::move(name)) {}
    // The entry shows when the series is destroyed, so a test can check who frees it and in what
    // order, for example "free series" for the default name.
    ~FakeDataSeries() override { ChartCallLog() << QStringLiteral("free ") + name; }

    // The count follows the intervals, not the labels. With three intervals and one label the
    // count is 3, and categories 1 and 2 have an empty label.
    int GetCount() const override { return static_cast<int>(categories.intervals.size()); }
    QString GetCategoryLabel(int index) const override
    {
        return index >= 0 && index < labels.size() ? labels.at(index) : QString();
    }
    double GetValue(int index, int valueKind) const override
    {
        return categories.GetValue(index, valueKind);
    }
    bool HasMissingX() const override { return missingX; }
    bool HasUnplottedX() const override { return unplottedX; }
    // Nothing is calculated. Both kinds of call raise fits; only the log tells them apart, as
    // "CalculateTrends series fit" against "CalculateTrends series".
    void CalculateTrends(bool fit) override
    {
        ChartCallLog() << QStringLiteral("CalculateTrends ") + name + (fit ? " fit" : "");
        ++fits;
    }
    // Replaces whatever the caller's list held instead of adding to it.
    void GetLegendText(QStringList& lines) const override { lines = legend; }

    QString name;
    FakeCategorySeries categories;
    QStringList labels;
    bool missingX = false;
    bool unplottedX = false;
    QStringList legend;
    int fits = 0;
};

class FakeChartNode;

// An axis of a fake chart: the collection of its meta-series with scale
// answers set by the test.
class FakeChartAxis : public AMxChartAxis
{
public:
    // The layout is declared last among the fields, so the others already have their defaults when
    // Create is handed this axis. Its parent is the layout passed in, not the layout of the chart.
    FakeChartAxis(IChart* chart, int index, IGraphLayout* parentLayout)
        : AMxChartAxis(chart, index),
          layout(MxGraphLayout::Create(this, parentLayout, kGeChartArea, GraphLayoutElements::kChartAxis))
    {
    }

    double GetMin() const override { return min; }
    double GetMax() const override { return max; }
    bool IsContinuous() const override { return continuous; }
    AMxSeries* GetCategorySeries() const override { return categories; }
    bool GetLogTransform() const override { return logTransform; }
    bool IsDateAxis() const override { return dateAxis; }
    bool IsScaleAxis() const override { return scaleAxis; }
    // An axis without a category series counts as having no categories.
    int GetCategoryCount() const override { return categories ? categories->GetCount() : 0; }
    bool GetSplitSeries() const override { return splitSeries; }
    int GetDirection() const override { return direction; }
    // Leaves min and max alone, so a test that needs a new range after scaling must set it itself.
    void AutoScale() override { ChartCallLog() << QStringLiteral("AutoScale ") + Name(); }
    double GetZoom() const override { return zoom; }
    // The value is stored as well as logged, so GetZoom agrees with the last call. Zooming axis 1
    // of "Chart" to 2 logs "SetZoom Chart/1 2".
    void SetZoom(double factor) override
    {
        zoom = factor;
        ChartCallLog() << QStringLiteral("SetZoom %1 %2").arg(Name()).arg(factor);
    }
    bool HasFixedIntervals() const override { return fixedIntervals; }
    int GetRangeCategoryCount() const override { return rangeCategoryCount; }

    QString GetOptionCaption(int option) const override { return ChartOptionCaption(option); }
    MxChartOptionSet GetAvailableOptions() const override { return options; }
    // The options field is not consulted, so an option can be ticked without being on offer. The
    // value is logged as 1 or 0.
    void SetOption(int option, bool value) override
    {
        ChartCallLog() << QStringLiteral("SetOption %1 %2 %3").arg(Name()).arg(option).arg(value);
        ticked.set(static_cast<MxChartOption>(option), value);
    }
    bool GetOption(int option) const override
    {
        // The range is checked before the cast, so a number that is no option reads as not ticked.
        return option >= 0 && option < ChartOptionCount && ticked.contains(static_cast<MxChartOption>(option));
    }
    IGraphLayout* GetLayout() const override { return layout.get(); }

    // "Chart/1": the chart's caption and the axis number.
    QString Name() const;

    double min = 0;
    double max = 10;
    bool continuous = true;
    // Borrowed: the axis reads it but does not free it.
    AMxSeries* categories = nullptr;
    bool logTransform = false;
    bool dateAxis = false;
    bool scaleAxis = false;
    bool splitSeries = false;
    int direction = 0;
    double zoom = 1;
    bool fixedIntervals = false;
    int rangeCategoryCount = 0;
    MxChartOptionSet options;
    MxChartOptionSet ticked;
    // Owned by the axis; GetLayout lends the pointer, which is good only as long as the axis
    // lives.
    std::unique_ptr<MxGraphLayout> layout;
};

// The window that shows a picture.
class FakeDiagramView : public IMxDiagramTargetView, public IDiagramParent
{
public:
    double GetObjectScale() const override { return objectScale; }
    // The stored factor is exactly the one passed, with no limits applied. The same holds for
    // SetZoom, whose entry says "view" to keep it apart from the zoom of an axis.
    void SetObjectScale(double factor) override
    {
        objectScale = factor;
        ChartCallLog() << QStringLiteral("SetObjectScale %1").arg(factor);
    }
    double GetZoom() const override { return zoom; }
    void SetZoom(double factor) override
    {
        zoom = factor;
        ChartCallLog() << QStringLiteral("SetZoom view %1").arg(factor);
    }
    bool GetFixedSize() const override { return fixedSize; }
    void SetFixedSize(bool value) override
    {
        fixedSize = value;
        ChartCallLog() << QStringLiteral("SetFixedSize %1").arg(value);
    }
    void HideControlPane() override { ChartCallLog() << QStringLiteral("HideControlPane"); }
    // The counter keeps its value when the log is cleared, so a test can check the total apart
    // from the order.
    void Refresh() override
    {
        ++refreshes;
        ChartCallLog() << QStringLiteral("Refresh view");
    }
    bool IsRebuildingPane() const override { return rebuilding; }
    IMxDiagramTargetView* GetDiagramTargetView() const override
    {
        // The view is its own diagram parent and target view, so one object serves for both. The
        // cast is needed because the method is const and the result is not.
        return const_cast<FakeDiagramView*>(this);
    }

    double objectScale = 1;
    double zoom = 1;
    bool fixedSize = false;
    // No method here changes it; a test sets it to act as if the pane were being rebuilt.
    bool rebuilding = false;
    int refreshes = 0;
};

// A chart node with its three axes (0 Y, 1 X, 2 second Y).  Make it with
// CreateNode<FakeChartNode>({.Caption = "Chart"}).
class FakeChartNode : public AVisibleNodeComponentImpl,
                  public IChart,
                  public IDiagramTarget,
                  public IMxChartSelection,
                  public IGraphLayoutOwner
{
public:
    // Only keeps the parent layout. The axes and the chart's own layout are null until Create has
    // run.
    explicit FakeChartNode(IGraphLayout* parentLayout = nullptr) : parentLayout(parentLayout) {}

    // IChart
    FakeChartAxis* GetAxis(int index) const override
    {
        // Returns the fake type instead of the interface, so tests reach the fields without a
        // cast. The result is null for an index outside 0 to 2 and for an axis that has been
        // destroyed.
        return index >= 0 && index < 3 ? axes[index].data() : nullptr;
    }
    bool GetLog10() const override { return log10; }
    int GetPlotType() const override { return plotType; }
    // Worked out from plotType, as is IsSingleY. A plot type outside the four named in the two
    // methods makes both false.
    bool IsMultipleY() const override
    {
        return plotType == PlotType::CategoryMultipleY || plotType == PlotType::ScatterMultipleY;
    }
    bool IsSingleY() const override
    {
        return plotType == PlotType::CategorySingleY || plotType == PlotType::ScatterSingleY;
    }
    QList<IChart*> GetLinkedDiagrams() const override { return linked; }
    IChart* GetPlotObject() const override { return plotObject; }
    std::unique_ptr<MxTrend> CreateTrend(AMxMetaSeries* metaSeries) override
    {
        // Without a factory the real trend is made; a test sets trendFactory to hand in its own.
        return trendFactory ? trendFactory(metaSeries) : MxTrend::Create(metaSeries);
    }
    IGraphLayout* GetParentLayout() const override { return parentLayout; }
    void UpdateSeries() override { ChartCallLog() << QStringLiteral("UpdateSeries ") + GetCaption(); }
    void Refresh() override { ChartCallLog() << QStringLiteral("Refresh ") + GetCaption(); }
    bool GetShowSeriesLegend() const override { return showSeriesLegend; }
    QPointF GetSeriesLegendPos() const override { return seriesLegendPos; }
    bool GetDefaultSeriesLegendPos() const override { return defaultSeriesLegendPos; }
    // Moves the legend but leaves defaultSeriesLegendPos as it was. SetMeanLegendPos treats its
    // flag the same way.
    void SetSeriesLegendPos(const QPointF& pos) override { seriesLegendPos = pos; }
    bool GetShowMeanLegend() const override { return showMeanLegend; }
    QPointF GetMeanLegendPos() const override { return meanLegendPos; }
    bool GetDefaultMeanLegendPos() const override { return defaultMeanLegendPos; }
    void SetMeanLegendPos(const QPointF& pos) override { meanLegendPos = pos; }

    // IDiagramTarget
    bool GetPersistent() const override { return persistent; }
    void SetPersistent(bool value) override { persistent = value; }
    IDiagramParent* GetDiagramParent() const override { return diagramParent; }

    // IMxChartSelection
    QString GetOptionCaption(int option) const override { return ChartOptionCaption(option); }
    MxChartOptionSet GetAvailableOptions() const override { return options; }
    // Changes ticked only. Ticking coShowSeriesLegend does not alter showSeriesLegend, so a test
    // that needs both must set both.
    void SetOption(int option, bool value) override
    {
        ChartCallLog() << QStringLiteral("SetOption %1 %2 %3").arg(GetCaption()).arg(option).arg(value);
        ticked.set(static_cast<MxChartOption>(option), value);
    }
    bool GetOption(int option) const override
    {
        return option >= 0 && option < ChartOptionCount && ticked.contains(static_cast<MxChartOption>(option));
    }
    IGraphLayout* GetLayout() const override { return layout.get(); }

    // IGraphLayoutOwner
    int GetLayoutSubObjectCount() const override { return 3; }
    // An axis that is missing gives a null layout, though the count stays at 3.
    IGraphLayout* GetLayoutSubObject(int index) const override
    {
        return GetAxis(index) ? GetAxis(index)->GetLayout() : nullptr;
    }
    QList<IGraphLayout*> GetLinkedLayouts() const override
    {
        QList<IGraphLayout*> layouts;
        // IChart and IMxChartSelection are separate bases, so this casts across the object. Charts
        // put in linked must therefore implement both, as FakeChartNode does.
        for (IChart* chart : linked)
            layouts << dynamic_cast<IMxChartSelection*>(chart)->GetLayout();
        return layouts;
    }

    void ExecuteCommand(int id) override
    {
        ChartCallLog() << QStringLiteral("ExecuteCommand %1 %2").arg(GetCaption()).arg(id);
    }

    // A new meta-series at the end of axis Index.
    MxMetaSeries* AddSeries(int index, int seriesNumber, const QString& caption)
    {
        // Works only once Create has run, since the axis is what the new series is attached to.
        return MxMetaSeries::Create(GetAxis(index), seriesNumber, caption, nullptr);
    }
    // Links the charts both ways, as charts of one analysis page are.
    static void LinkAll(const QList<FakeChartNode*>& charts)
    {
        // Each chart gets all others but not itself: for A, B and C, A links to B and C, B to A
        // and C, and C to A and B. Links are appended, so a second call with the same charts would
        // list them twice.
        for (FakeChartNode* a : charts)
            for (FakeChartNode* b : charts)
                if (a != b)
                    a->linked << b;
    }

    // These do not own the axes. They turn null when an axis is destroyed, which is what lets
    // GetAxis answer null afterwards.
    QPointer<FakeChartAxis> axes[3];
    std::unique_ptr<MxGraphLayout> layout;
    IGraphLayout* parentLayout;
    int plotType = PlotType::CategorySingleY;
    bool log10 = false;
    QList<IChart*> linked;
    IChart* plotObject = nullptr;
    // Empty by default. The caller of CreateTrend takes ownership of what it returns.
    std::function<std::unique_ptr<MxTrend>(AMxMetaSeries*)> trendFactory;
    bool showSeriesLegend = true;
    QPointF seriesLegendPos;
    bool defaultSeriesLegendPos = true;
    bool showMeanLegend = true;
    QPointF meanLegendPos;
    bool defaultMeanLegendPos = true;
    bool persistent = true;
    IDiagramParent* diagramParent = nullptr;
    // What the chart offers, not what is switched on; ticked starts empty.
    MxChartOptionSet options{coShowChartTitle, coShowSeriesLegend, coDefaultSeriesLegendPosition,
                             coShowMeanLegend, coDefaultMeanLegendPosition};
    MxChartOptionSet ticked;

protected:
    void Create(const TNodeParams& params) override
    {
        // The base class goes first so that the node is set up before layouts and child nodes are
        // given a pointer to it.
        AVisibleNodeComponentImpl::Create(params);
        // The axes are still null at this point, so a sub-object layout asked for during this call
        // would be null.
        layout = MxGraphLayout::Create(this, parentLayout, kGeChartArea, GraphLayoutElements::kChart);
        // In axis number order, so Y comes before X.
        static const char* const names[] = {"Y axis", "X axis", "2nd Y axis"};
        // Each axis is a child node of the chart, but its layout gets the same parent as the
        // chart's. The chart's layout reaches the axes through GetLayoutSubObject instead.
        for (int i = 0; i < 3; ++i)
            axes[i] = CreateNode<FakeChartAxis>({.Owner = this, .Caption = names[i], .XmlTag = "Axis"}, this,
                                                i, parentLayout);
    }
};

// Defined down here because the cast needs the complete FakeChartNode. Axis 1 of "Chart" gives
// "Chart/1"; an owner of another type gives just "/1".
inline QString FakeChartAxis::Name() const
{
    auto* chart = dynamic_cast<FakeChartNode*>(GetOwnerChart());
    return (chart ? chart->GetCaption() : QString()) + QStringLiteral("/%1").arg(GetAxisIndex());
}

// A diagram node with its links (charts or diagrams, not owned).
class FakeDiagram : public AVisibleNodeComponentImpl,
                    public IDiagram,
                    public IDiagramTarget,
                    public IMxChartSelection,
                    public IGraphLayoutOwner
{
public:
    explicit FakeDiagram(IGraphLayout* parentLayout = nullptr) : parentLayout(parentLayout) {}

    // IDiagram
    int GetLinkCount() const override { return static_cast<int>(links.size()); }
    // An index past either end gives null, which GetLayoutSubObject relies on.
    IDiagramTarget* GetLink(int index) const override
    {
        return index >= 0 && index < links.size() ? links.at(index) : nullptr;
    }
    // Takes out every occurrence of the target and deletes nothing. The call is logged even when
    // the target was not linked, with " silent" at the end if that was asked for.
    void RemoveLink(IDiagramTarget* target, bool silent) override
    {
        links.removeAll(target);
        ChartCallLog() << QStringLiteral("RemoveLink %1%2").arg(GetCaption(), silent ? " silent" : "");
    }
    bool GetShowLegend() const override { return showLegend; }
    QPointF GetLegendPos() const override { return legendPos; }
    void SetLegendPos(const QPointF& pos) override { legendPos = pos; }
    // The four margins share one array in the order left, top, right, bottom.
    double GetLeftMargin() const override { return margins[0]; }
    double GetTopMargin() const override { return margins[1]; }
    double GetRightMargin() const override { return margins[2]; }
    double GetBottomMargin() const override { return margins[3]; }
    void SetLeftMargin(double value) override { margins[0] = value; }
    void SetTopMargin(double value) override { margins[1] = value; }
    void SetRightMargin(double value) override { margins[2] = value; }
    void SetBottomMargin(double value) override { margins[3] = value; }

    // IDiagramTarget
    bool GetPersistent() const override { return persistent; }
    void SetPersistent(bool value) override { persistent = value; }
    IDiagramParent* GetDiagramParent() const override { return diagramParent; }

    // IMxChartSelection
    QString GetOptionCaption(int option) const override { return ChartOptionCaption(option); }
    // A fixed set, unlike the chart's, which a test can change.
    MxChartOptionSet GetAvailableOptions() const override
    {
        return {coShowTitle, coShowSubtitle1, coShowSubtitle2, coShowDiagramLegend};
    }
    // Only the legend option has a state behind it, shared with GetShowLegend. The others are
    // logged and forgotten, so GetOption answers false for them even after they were set to true.
    void SetOption(int option, bool value) override
    {
        if (option == coShowDiagramLegend)
            showLegend = value;
        ChartCallLog() << QStringLiteral("SetOption %1 %2 %3").arg(GetCaption()).arg(option).arg(value);
    }
    bool GetOption(int option) const override { return option == coShowDiagramLegend && showLegend; }
    IGraphLayout* GetLayout() const override { return layout.get(); }

    // IGraphLayoutOwner
    int GetLayoutSubObjectCount() const override { return GetLinkCount(); }
    // The count and the layouts are read from links at each call, so they follow links that are
    // added or removed later. A null link or one that is no chart selection gives null, as the
    // cast then yields null.
    IGraphLayout* GetLayoutSubObject(int index) const override
    {
        auto* selection = dynamic_cast<IMxChartSelection*>(GetLink(index));
        return selection ? selection->GetLayout() : nullptr;
    }

    QList<IDiagramTarget*> links;
    std::unique_ptr<MxGraphLayout> layout;
    IGraphLayout* parentLayout;
    bool showLegend = false;
    QPointF legendPos{0.05, 0.95};
    double margins[4] = {0.03, 0.03, 0.03, 0.05};
    bool persistent = true;
    IDiagramParent* diagramParent = nullptr;

protected:
    // Links may be added after this, since the layout is given the diagram itself and not a list
    // of its links.
    void Create(const TNodeParams& params) override
    {
        AVisibleNodeComponentImpl::Create(params);
        layout = MxGraphLayout::Create(this, parentLayout, kGeDiagramArea, GraphLayoutElements::kDiagram);
    }
};
