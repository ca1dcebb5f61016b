#pragma once

#include <memory>

#include <QList>
#include <QPointF>

#include "charts/axes/ChartAxis.h"
#include "charts/diagrams/ChartInterfaces.h"

class AMxMetaSeries;
class IGraphLayout;
class MxTrend;

// The chart types (plot types).
namespace PlotType {
enum : int {
    CategorySingleY = 0,
    CategoryDoubleY = 1,
    CategoryMultipleY = 2,
    ScatterSingleY = 3,
    ScatterDoubleY = 4,
    ScatterMultipleY = 5,
};
}

// A chart as its axes, meta-series, pages, layouts and the control pane
// see it.  The chart node owns three chart axes (0 Y, 1 X, 2 second Y).
// Legend positions are (x, y) fractions of the chart.
class IChart : public IMxChartScale
{
public:
    // Chart axis 0, 1 or 2; none for another number.
    AMxChartAxis* GetAxis(int index) const override = 0;
    // 0..5, see PlotType.
    virtual int GetPlotType() const = 0;
    // Plot types 2 and 5.
    virtual bool IsMultipleY() const = 0;
    // Plot types 0 and 3.
    virtual bool IsSingleY() const = 0;
    // The charts linked to this one: option changes of a meta-series, the
    // trend page's Apply and the layout page's Apply reach the object at
    // the same place in each of them.
    virtual QList<IChart*> GetLinkedDiagrams() const = 0;
    // The other chart this one stands for; none.
    virtual IChart* GetPlotObject() const = 0;
    // A new trend owned by the meta-series (analysis charts make the
    // subclass that offers the default trend filter).
    virtual std::unique_ptr<MxTrend> CreateTrend(AMxMetaSeries* metaSeries) = 0;
    // The layout the chart's own layout inherits from; none for a plain
    // chart.
    virtual IGraphLayout* GetParentLayout() const = 0;
    // Rebuilds the data series of the meta-series and their trends.
    virtual void UpdateSeries() = 0;
    // Redraws the chart's views.
    virtual void Refresh() = 0;

    virtual bool GetShowSeriesLegend() const = 0;
    virtual QPointF GetSeriesLegendPos() const = 0;
    virtual bool GetDefaultSeriesLegendPos() const = 0;
    virtual void SetSeriesLegendPos(const QPointF& pos) = 0;
    virtual bool GetShowMeanLegend() const = 0;
    virtual QPointF GetMeanLegendPos() const = 0;
    virtual bool GetDefaultMeanLegendPos() const = 0;
    virtual void SetMeanLegendPos(const QPointF& pos) = 0;
};

#include "charts/diagrams/Diagram.h"
#include "charts/drawing/DiagramPlot.h"
#include "core/nodes/VisibleNode.h"

class IMxChartAnalysis;
class IMxCoordSystemPlot;
class MxChartPlot;
class MxCoordSystem;
class MxIntervalAxis;
class MxGraphLayout;
class MxSeries;

// A chart of the project tree: three axes with their meta-series, the
// chart's own layout and settings, and the data series it builds from the
// meta-series.  A bare MxChart has no data (CreateSeries gives none);
// the analysis and selectivity charts override the factories.
//
//   auto* chart = MxChart::Create(collection, nullptr, QString(), true, "Catch");   // new, kept
//   auto* read = MxChart::Create(collection, &element);                             // from a file
//   chart->UpdateSeries();   // series, scales and trend fits
//   ...
//   chart->Free();
class MxChart : public AVisibleNodeComponentImpl,
                public IChart,
                public IDiagramTarget,
                public IMxChartSelection,
                public IGraphLayoutOwner
{
    Q_OBJECT
public:
    static constexpr int kHelpContext = 9000;
    static constexpr int kKeptImage = 51;
    static constexpr int kTemporaryImage = 52;
    static constexpr int kKeptLinkImage = 53;
    static constexpr int kTemporaryLinkImage = 54;

    template <class T = MxChart, class... Args>
    static T* Create(QObject* owner, const XmlElement* node, const QString& caption = QString(),
                     bool persistent = true, const QString& defaultTitle = QString(),
                     const QString& xmlTag = QString(), Args&&... args)
    {
        return CreateNode<T>({.Owner = owner,
                              .Node = node,
                              .Caption = node ? caption : NewChartCaption(owner, caption),
                              .XmlTag = xmlTag.isEmpty() ? QStringLiteral("Chart") : xmlTag,
                              .CreationFlag = true,
                              .AddToTree = true,
                              .HelpContext = kHelpContext},
                             node == nullptr, persistent, defaultTitle, std::forward<Args>(args)...);
    }

    MxChart(bool isNew, bool persistent, const QString& defaultTitle);
    ~MxChart() override;

    // --- factories --------------------------------------------------------
    // The data series of a meta-series (or, without one, the categories of
    // CategoryAxis); none in the base.
    virtual std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                                   AMxMetaSeries* metaSeries, int seriesIndex);
    virtual MxChartAxis* CreateAxis(int index, const XmlElement* node);
    // An axis node of class T (an MxChartAxis) for the chart's CreateAxis.
    template <class T>
    T* CreateAxisNode(int index, const XmlElement* node)
    {
        return CreateNode<T>({.Owner = this,
                              .Node = node,
                              .XmlTag = QStringLiteral("Axis%1").arg(index),
                              .CreationFlag = true,
                              .AddToTree = false,
                              .HelpContext = MxChartAxis::kHelpContext},
                             this, index);
    }
    std::unique_ptr<MxTrend> CreateTrend(AMxMetaSeries* metaSeries) override;
    // The coordinate system that draws Series against the plot's drawn
    // axes XAxisIndex and YAxisIndex (Extra: NaN, or the category position
    // of a multiple-Y sub-chart).
    virtual std::unique_ptr<MxCoordSystem> CreateCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex,
                                                             int yAxisIndex, MxSeries* series,
                                                             double extraValue);
    // The drawn form of a chart axis for one drawing of Plot.
    virtual std::unique_ptr<MxIntervalAxis> CreateIntervalAxis(MxChartPlot* plot, MxChartAxis* chartAxis);
    // The plot that draws the chart (an MxChartPlot), for one drawing.
    std::unique_ptr<MxDiagramTargetPlot> CreatePlot(QObject* owner) override;
    // The analysis the chart belongs to; none for a plain chart.
    virtual IMxChartAnalysis* GetChartAnalysis() const { return nullptr; }
    // The series legend's default place is a band of its own under the
    // chart's axes (a legend about as wide as the plot of a small chart,
    // which would cover a curve or a point anywhere inside it), not the top
    // of the right column.
    virtual bool SeriesLegendUnderPlot() const { return false; }
    // Renames the meta-series from the analysis table before a drawing
    // (UpdateCategoryNames on); the analysis charts do it, a plain chart
    // has no table.
    virtual void UpdateCategoryNames() {}

    // --- IChart -----------------------------------------------------------
    MxSeries* GetXCategorySeries() const { return m_xCategorySeries.get(); }
    MxSeries* GetYCategorySeries() const { return m_yCategorySeries.get(); }
    MxChartAxis* GetAxis(int index) const override;
    bool GetZCentered() const { return m_zCentered; }
    int GetPlotType() const override { return m_plotType; }
    bool IsMultipleY() const override { return m_plotType == PlotType::CategoryMultipleY || m_plotType == PlotType::ScatterMultipleY; }
    bool IsSingleY() const override { return m_plotType == PlotType::CategorySingleY || m_plotType == PlotType::ScatterSingleY; }
    bool GetShowMeanLegend() const override { return m_showMeanLegend; }
    bool GetShowTitle() const { return m_showTitle; }
    // The default title is copied into the title while it is used.
    QString GetTitle();
    QString GetDefaultTitle() const { return m_defaultTitle; }
    bool GetUseDefaultTitle() const { return m_useDefaultTitle; }
    QPointF GetMeanLegendPos() const override { return m_meanLegendPos; }
    bool GetDefaultMeanLegendPos() const override { return m_defaultMeanLegendPos; }
    bool GetShowSeriesLegend() const override { return m_showSeriesLegend; }
    QPointF GetSeriesLegendPos() const override { return m_seriesLegendPos; }
    bool GetDefaultSeriesLegendPos() const override { return m_defaultSeriesLegendPos; }
    bool GetUpdateCategoryNames() const { return m_updateCategoryNames; }
    bool GetShowCategoriesLegend() const { return m_showCategoriesLegend; }
    bool GetLog10() const override { return m_log10; }
    bool GetConvertToAge() const { return m_convertToAge; }
    bool GetCategoryAsObjectText() const { return m_categoryAsObjectText; }
    bool GetVerticalObjectText() const { return m_verticalObjectText; }
    bool GetShowZScaleLegend() const { return m_showZScaleLegend; }
    QList<IChart*> GetLinkedDiagrams() const override { return m_linked; }
    IChart* GetPlotObject() const override { return m_plotObject; }
    // Shown mean series of axes 0 and 2.
    int GetMeanSeriesCount() const;
    bool HasMirroredYAxes() const;
    // The project's default chart layout for a chart of an analysis.
    IGraphLayout* GetParentLayout() const override;
    virtual int GetAreaElement() const { return kGeChartArea; }

    void SetZCentered(bool v) { m_zCentered = v; }
    // Turns the second Y axis of double-Y types across the X axis and
    // centres Z in the types that are not multiple-Y.
    void SetPlotType(int type);
    void SetShowMeanLegend(bool v) { m_showMeanLegend = v; }
    void SetShowTitle(bool v) { m_showTitle = v; }
    void SetTitle(const QString& v) { m_title = v; }
    void SetDefaultTitle(const QString& v) { m_defaultTitle = v; }
    void SetUseDefaultTitle(bool v) { m_useDefaultTitle = v; }
    void SetMeanLegendPos(const QPointF& pos) override { m_meanLegendPos = pos; }
    void SetDefaultMeanLegendPos(bool v) { m_defaultMeanLegendPos = v; }
    void SetShowSeriesLegend(bool v) { m_showSeriesLegend = v; }
    void SetSeriesLegendPos(const QPointF& pos) override { m_seriesLegendPos = pos; }
    void SetDefaultSeriesLegendPos(bool v) { m_defaultSeriesLegendPos = v; }
    void SetUpdateCategoryNames(bool v) { m_updateCategoryNames = v; }
    void SetShowCategoriesLegend(bool v) { m_showCategoriesLegend = v; }
    void SetLog10(bool v) { m_log10 = v; }
    void SetConvertToAge(bool v) { m_convertToAge = v; }
    void SetCategoryAsObjectText(bool v) { m_categoryAsObjectText = v; }
    void SetVerticalObjectText(bool v) { m_verticalObjectText = v; }
    void SetShowZScaleLegend(bool v) { m_showZScaleLegend = v; }
    void SetPlotObject(IChart* chart) { m_plotObject = chart; }
    // Rebuilds the data series, scales the axes and fits the trends.
    void UpdateSeries() override;
    // Asks once whether a temporary chart is kept.
    void Refresh() override;
    // Brackets work that asks many questions of the axes and series (a
    // drawing); the brackets nest.
    void BeginCache();
    void EndCache();
    // While a bracket is open the series keep the answers that cannot change
    // before it closes (split slots, stack neighbours, stacked tops) under
    // this number; every bracket and every UpdateSeries starts a new one.
    // 0 outside the brackets: nothing is kept.
    quint64 GetCacheGeneration() const { return m_cacheDepth > 0 && !m_buildingSeries ? m_cacheGeneration : 0; }
    // While BuildSeries runs, a number of its own (0 otherwise): the axes,
    // their series ids and the analysis' table stay as they are until it
    // ends; only each series' own first index and category starts move.
    quint64 GetBuildGeneration() const { return m_buildingSeries ? m_cacheGeneration : 0; }
    // Brackets a drawing once its series, category names and axis ranges
    // are final: while it is open the series keep the values the drawing
    // reads (MxSeries::DrawnValues) under GetDrawnGeneration; closing it
    // frees them.  The brackets nest; building the series voids what was
    // kept.
    void BeginDrawnValues();
    void EndDrawnValues();
    // 0 while no drawn-values bracket is open or the series are built.
    quint64 GetDrawnGeneration() const { return m_drawnDepth > 0 && !m_buildingSeries ? m_drawnGeneration : 0; }
    void AddLinkedDiagram(IChart* target);
    // The drawing gives a notice about the chart's state (growth curves
    // without growth parameters) once: true when State differs from the
    // state of the last drawing that asked, which it then becomes.  Not
    // saved.
    bool ClaimNotice(const QString& state);

    // --- IDiagramTarget ---------------------------------------------------
    bool GetPersistent() const override { return m_persistent; }
    void SetPersistent(bool value) override;
    IDiagramParent* GetDiagramParent() const override;

    // --- IMxChartSelection ------------------------------------------------
    QString GetOptionCaption(int option) const override;
    MxChartOptionSet GetAvailableOptions() const override;
    void SetOption(int option, bool value) override;
    bool GetOption(int option) const override;
    IGraphLayout* GetLayout() const override;

    // --- IGraphLayoutOwner: the three axis layouts below the chart's ------
    int GetLayoutSubObjectCount() const override { return 3; }
    IGraphLayout* GetLayoutSubObject(int index) const override;
    QList<IGraphLayout*> GetLinkedLayouts() const override;

    // --- node -------------------------------------------------------------
    int GetImageIndex() const override { return m_persistent ? kKeptImage : kTemporaryImage; }
    int GetLinkImageIndex() const override { return m_persistent ? kKeptLinkImage : kTemporaryLinkImage; }
    bool CanDelete() const override;
    bool CanCopy() const override;
    // "Plot properties" (one entry per option offered) and "Keep chart".
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    // After the property dialog: the series, the pane, the picture.
    void PropertiesChanged() override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

    static QString NewChartCaption(QObject* owner, const QString& caption);

protected:
    void Initialize(const XmlElement* node) override;
    void Teardown() override;

private:
    void FreeSeries();
    // The category series and the data series of every meta-series, each
    // with its totals and range.
    void BuildSeries();

    MxChartAxis* m_axes[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<MxGraphLayout> m_layout;
    std::unique_ptr<MxSeries> m_xCategorySeries;
    std::unique_ptr<MxSeries> m_yCategorySeries;
    QList<IChart*> m_linked;
    IChart* m_plotObject = nullptr;

    bool m_persistent;
    bool m_askedToKeep = false;
    QString m_noticeState;
    int m_cacheDepth = 0;
    quint64 m_cacheGeneration = 1;
    bool m_buildingSeries = false;
    int m_drawnDepth = 0;
    quint64 m_drawnGeneration = 1;
    bool m_zCentered = false;
    int m_plotType = PlotType::CategorySingleY;
    bool m_showTitle = false;
    QString m_title;
    QString m_defaultTitle;
    bool m_useDefaultTitle = false;
    bool m_showMeanLegend = true;
    bool m_defaultMeanLegendPos = true;
    QPointF m_meanLegendPos;
    bool m_showSeriesLegend = true;
    bool m_defaultSeriesLegendPos = true;
    QPointF m_seriesLegendPos;
    bool m_updateCategoryNames = false;
    bool m_log10 = false;
    bool m_convertToAge = false;
    bool m_showCategoriesLegend = false;
    bool m_categoryAsObjectText = false;
    bool m_verticalObjectText = false;
    bool m_showZScaleLegend = false;
};
