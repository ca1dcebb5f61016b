#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QStringList>

#include "charts/axes/ChartAxis.h"
#include "charts/axes/ChartSettings.h"
#include "charts/base/ChartObjects.h"

class AMxMetaSeries;
class IGraphLayout;
class MxTrend;



#include "charts/base/Diagram.h"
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
//   chart->InvalidateSeries();   // the data changed: built again when read
//   ...
//   chart->Free();
class MxChart : public AVisibleNodeComponentImpl,
                public AMxChartSettings,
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
    IMxChartAnalysis* GetChartAnalysis() const override { return nullptr; }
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
    MxSeries* GetXCategorySeries() const override { return m_xCategorySeries.get(); }
    MxSeries* GetYCategorySeries() const override { return m_yCategorySeries.get(); }
    MxChartAxis* GetAxis(int index) const override;
    bool GetZCentered() const override { return m_zCentered; }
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
    bool GetShowCategoriesLegend() const override { return m_showCategoriesLegend; }
    bool GetLog10() const override { return m_log10; }
    bool GetConvertToAge() const override { return m_convertToAge; }
    bool GetCategoryAsObjectText() const override { return m_categoryAsObjectText; }
    bool GetVerticalObjectText() const override { return m_verticalObjectText; }
    bool GetShowZScaleLegend() const override { return m_showZScaleLegend; }
    QList<IChart*> GetLinkedDiagrams() const override { return m_linked; }
    IChart* GetPlotObject() const override { return m_plotObject; }
    // Shown mean series of axes 0 and 2.
    int GetMeanSeriesCount() const;
    bool HasMirroredYAxes() const override;
    // The project's default chart layout for a chart of an analysis.
    IGraphLayout* GetParentLayout() const override;
    virtual int GetAreaElement() const { return kGeChartArea; }

    void SetZCentered(bool v) override { m_zCentered = v; }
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
    void SetShowCategoriesLegend(bool v) override { m_showCategoriesLegend = v; }
    void SetLog10(bool v) { m_log10 = v; }
    void SetConvertToAge(bool v) { m_convertToAge = v; }
    void SetCategoryAsObjectText(bool v) override { m_categoryAsObjectText = v; }
    void SetVerticalObjectText(bool v) override { m_verticalObjectText = v; }
    void SetShowZScaleLegend(bool v) override { m_showZScaleLegend = v; }
    void SetPlotObject(IChart* chart) { m_plotObject = chart; }
    // Rebuilds the data series, scales the axes and fits the trends.
    void UpdateSeries() override;
    // The data the series show changed (a run of the analysis): the series
    // are dropped, and built again where they are first read (a drawing,
    // and so printing, copying and saving the picture; the property dialog
    // of the chart or of a node of it; saving the chart), not now.
    virtual void InvalidateSeries();
    // Builds the series when they were dropped or were never built.
    void EnsureSeries();
    bool SeriesInvalid() const { return m_seriesInvalid; }
    // How often the series were built.
    int SeriesBuildCount() const { return m_seriesBuilds; }
    // What the series built so far have to tell the user (a fit that
    // failed), taken by the drawing that shows them: the drawing's caller
    // shows it once the painter has ended.  Nothing in a plain chart.
    virtual QStringList TakeSeriesWarnings() { return {}; }
    void BeforeProperties() override;
    // Asks once whether a temporary chart is kept.
    void Refresh() override;
    // Brackets work that asks many questions of the axes and series (a
    // drawing); the brackets nest.
    void BeginCache();
    void EndCache();
    // Under AMxChartSettings::GetCacheGeneration the series keep what
    // cannot change before the bracket closes.
    // Brackets a drawing once its series, category names and axis ranges
    // are final: while it is open the series keep the values the drawing
    // reads (MxSeries::DrawnValues) under GetDrawnGeneration; closing it
    // frees them.  The brackets nest; building the series voids what was
    // kept.
    void BeginDrawnValues();
    void EndDrawnValues();
    void AddLinkedDiagram(IChart* target);
    // The drawing gives a notice about the chart's state (growth curves
    // without growth parameters) once: true when State differs from the
    // state of the last drawing that asked, which it then becomes.  Not
    // saved.
    bool ClaimNotice(const QString& state);

    // The places of the series legend, the mean legend and each trend
    // legend of axes Y and second Y, in that order: a drawing writes those
    // at their default place.
    QList<QPointF> GetLegendPlaces() const;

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
    bool m_seriesInvalid = false;
    int m_seriesBuilds = 0;
    bool m_askedToKeep = false;
    QString m_noticeState;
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

// The chart node that owns the axis; none for a chart of another kind.
// MxChart is the one implementation of the axis' chart settings.
inline MxChart* OwnerMxChart(const MxChartAxis* axis)
{
    return axis ? static_cast<MxChart*>(axis->GetChartSettings()) : nullptr;
}
