#pragma once

// An analysis chart: a chart of an analysis' chart collection that shows
// the analysis' summary table.  Its axes are bound to table dimensions
// (MxAnalysisChartAxis), its meta-series and series read the table.
//
// Making one (the chart collection of an analysis, or a test's stand-in
// that implements IMxAnalysisChartCollection):
//   auto* chart = MxAnalysisChart::Create(charts, nullptr, "Cod 2019", false);  // new, temporary
//   auto* read = MxAnalysisChart::Create(charts, &element);                       // from "chm"
//   auto* made = CreateDefaultAnalysisChart(charts, 1, 0, *weight, true, "W");    // a run's chart
//   chart->UpdateSeries();
//   chart->Free();      // or FreeDeferred() inside its own command
//
// The analysis and the collection are known from the plain constructor
// on, so the axes made during the chart's creation reach the analysis.

#include <array>
#include <functional>

#include <QList>
#include <QString>

#include "charts/diagrams/AnalysisChart.h"
#include "charts/table/AnalysisServices.h"
#include "charts/diagrams/Chart.h"

class AMxDynamicCollection;
class IDiagram;
class IMxReportVariable;
class MxAnalysisChartAxis;
class MxCatchAnalysis;

// What an analysis chart needs of the collection that holds it (the
// analysis' chart collection implements it).
class IMxAnalysisChartCollection
{
public:
    virtual ~IMxAnalysisChartCollection() = default;
    // The analysis that owns the collection; none once it is gone.
    virtual MxCatchAnalysis* GetCollectionAnalysis() const = 0;
    // The caption the delete question names ("Charts").
    virtual QString GetCollectionCaption() const = 0;
    // The analysis' chart and diagram collections: the scopes in which
    // node ids of its charts and diagrams are unique.
    virtual AMxDynamicCollection* GetChartCollection() const = 0;
    virtual AMxDynamicCollection* GetDiagramCollection() const = 0;
    // The diagrams of the analysis that link Target, in collection order.
    virtual QList<IDiagram*> GetLinkingDiagrams(const IDiagramTarget* target) const = 0;
};

// The chart types: the plot type's code, its name on the chart type page
// and the name of its preview picture.
struct MxAnalysisChartType
{
    int Code;
    const char* Name;
    const char* Preview;
};
inline constexpr std::array<MxAnalysisChartType, 6> kAnalysisChartTypes{{
    {PlotType::CategorySingleY, "Category (single Y axis)", "catvar"},
    {PlotType::CategoryDoubleY, "Category (double Y axis)", "catvar2"},
    {PlotType::CategoryMultipleY, "Category (multiple Y axis)", "catcatvar"},
    {PlotType::ScatterSingleY, "Scatter (single Y axis)", "varvar"},
    {PlotType::ScatterDoubleY, "Scatter (double Y axis)", "varvar2"},
    {PlotType::ScatterMultipleY, "Scatter (multiple Y axis)", "catvarvar"},
}};

// The table dimensions (0 rows, 1 columns, 2 pages) a chart type may show
// along X, in the order 0, 1, 2; from the series dialog's dimension table.
QList<int> AllowedXDimensions(int chartType);
// The Y dimensions of a multiple-Y chart type with X dimension XDim, in
// the order 0, 1, 2; empty for the other types.
QList<int> AllowedYDimensions(int chartType, int xDim);

// The key of the mean of a grouping field's kind, counted by CalcBy: what a
// continuous X axis of a multiple-Y chart places its categories by.
MxVarId ChartMeanVarId(int kind, MxCalcBy calcBy);

class MxAnalysisChart : public MxChart,
                        public IAnalysisChart,
                        public IAnalysisMember,
                        public IMxChartAnalysis
{
    Q_OBJECT
public:
    // A new chart (Node none) or one read from Node, in Collection (a node
    // that implements IMxAnalysisChartCollection).
    static MxAnalysisChart* Create(QObject* collection, const XmlElement* node,
                                   const QString& caption = QString(), bool persistent = true,
                                   const QString& defaultTitle = QString());

    // The plain constructor: members only (see Create).
    MxAnalysisChart(bool isNew, bool persistent, const QString& defaultTitle,
                    IMxAnalysisChartCollection* collection);
    ~MxAnalysisChart() override;

    // The view an analysis chart shows (a page of the analysis window),
    // made by the ui library; none without one.
    using ViewFactory = std::function<TView*(MxAnalysisChart&)>;
    static void SetViewFactory(ViewFactory factory);
    TView* CreateView() override;

    MxCatchAnalysis* GetCatchAnalysis() const { return m_analysis; }
    IMxAnalysisChartCollection* GetCollection() const { return m_collection; }

    // --- IAnalysisChart ---------------------------------------------------
    bool GetAllPages() const override { return m_allPages; }
    void SetAllPages(bool value) override { m_allPages = value; }
    // Drops the series without a report variable, then the chart's own.
    void UpdateSeries() override;
    // The series of a variable removed from the analysis go at once, as
    // they did when the run built the series; the others are built when
    // read.
    void InvalidateSeries() override;
    void AddMeanVariables(int axisIndex, MxVarIdList& list) override;
    void RemoveVariableSeries(const IMxReportVariable* variable) override;
    virtual MxAnalysisMetaSeries* CreateMetaSeries(AMxChartAxis* owner, const XmlElement* node, int number,
                                                   std::unique_ptr<MxSeriesId> id,
                                                   const QString& caption) override;

    // --- IAnalysisMember --------------------------------------------------
    IMxCatchAnalysis* GetAnalysis() const override;

    // --- factories and chart ----------------------------------------------
    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis,
                                           AMxMetaSeries* metaSeries, int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;
    std::unique_ptr<MxTrend> CreateTrend(AMxMetaSeries* metaSeries) override;
    IMxChartAnalysis* GetChartAnalysis() const override;
    // Every meta-series of axes 0 and 2 takes its legend name from the table.
    void UpdateCategoryNames() override;
    // The analysis axis of chart axis Index.
    MxAnalysisChartAxis* AnalysisAxis(int index) const;
    IDiagramParent* GetDiagramParent() const override;
    // The project's default chart layout ("GLY").
    IGraphLayout* GetParentLayout() const override;
    // When it changes; a kept chart keeps the diagrams that link it.
    void SetPersistent(bool value) override;

    // --- options: 51 "All pages" besides the chart's ----------------------
    MxChartOptionSet GetAvailableOptions() const override;
    void SetOption(int option, bool value) override;
    bool GetOption(int option) const override;

    // --- IMxChartAnalysis: the analysis as the drawing asks it ------------
    bool HasGrowthParameters() const override;
    double GetLinf() const override;
    double GetK() const override;
    MxGrowthParameters GetGrowthParameters() const override;
    bool AxisHoldsVarKind(int chartAxisIndex, int varKind) const override;
    bool IsPagesDimension(int chartAxisIndex) const override;
    bool GetLnBins(int chartAxisIndex) const override;
    IStatusDisplay* GetChartStatusDisplay() const override;
    IGraphLayout* GetDefaultChartLayout() const override;

    // --- node -------------------------------------------------------------
    // Also renames the chart's page of the analysis window.
    void SetCaption(const QString& text) override;
    // 101 View shows the chart's page; 104 Delete asks, unlinks and frees a
    // kept chart.
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    int GetIdScopeCount() const override;
    AMxDynamicCollection* GetIdScope(int index) const override;
    // "allp" first, then the chart's.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    void Initialize(const XmlElement* node) override;
    void Teardown() override;

private:
    // The meta-series and ids of every axis whose report variable is gone.
    void DropSeriesWithoutVariable();
    // Asks, unlinks and frees a kept chart (command 104).
    void DeleteKeptChart();

    IMxAnalysisChartCollection* m_collection;
    MxCatchAnalysis* m_analysis;
    bool m_allPages = false;
};

// The default chart of a report variable for one page (PageGroup, -1 the
// total): a new category chart named Name in Collection, X showing table
// dimension Dimension, Y one meta-series of Variable; with FixMinZero the Y
// axis starts at 0.
MxAnalysisChart* CreateDefaultAnalysisChart(QObject* collection, int pageGroup, int dimension,
                                            const IMxReportVariable& variable, bool fixMinZero,
                                            const QString& name);
