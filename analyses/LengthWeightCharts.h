#pragma once

// The two fixed charts of the length-weight analysis and their diagrams.
// The charts read no summary table: their one series, its X values and its
// sample sizes come straight from the analysis' collected points.  Weight
// against length carries a power curve with its outliers; the condition
// chart shows Fulton's factor 100 W / L^B with B 3 or, on request, the
// fitted b.  Each chart is drawn in its own diagram, a page of the
// analysis window; neither chart can be deleted or copied.

#include <QPointer>

#include "charts/table/AnalysisServices.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/diagrams/DiagramNode.h"
#include "charts/drawing/DiagramPlot.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"

class MxLeWeRelAnalysis;

class MxLengthWeightBaseChart : public MxChart, public IMxChartAnalysis
{
    Q_OBJECT
public:
    MxLengthWeightBaseChart(bool isNew, bool persistent, const QString& defaultTitle,
                            MxLeWeRelAnalysis* analysis);

    MxLeWeRelAnalysis* Analysis() const { return m_analysis; }

    // Makes the chart's one meta-series on the Y axis.
    virtual void CreateMainSeries();
    virtual QString GetMainSeriesCaption() const = 0;
    // The Y value of collected point Index.
    virtual double GetYValue(int index) const = 0;
    // The first meta-series of the Y axis; none.
    AMxMetaSeries* MainSeries() const;

    std::unique_ptr<MxSeries> CreateSeries(QObject* owner, MxChartAxis* categoryAxis, AMxMetaSeries* metaSeries,
                                           int seriesIndex) override;
    MxChartAxis* CreateAxis(int index, const XmlElement* node) override;
    IMxChartAnalysis* GetChartAnalysis() const override { return const_cast<MxLengthWeightBaseChart*>(this); }
    IDiagramParent* GetDiagramParent() const override;
    bool CanDelete() const override { return false; }
    bool CanCopy() const override { return false; }

    // IMxChartAnalysis: no growth parameters and no analysis axes.
    bool HasGrowthParameters() const override { return false; }
    double GetLinf() const override { return 0; }
    double GetK() const override { return 0; }
    bool AxisHoldsVarKind(int, int) const override { return false; }
    bool IsPagesDimension(int) const override { return false; }
    bool GetLnBins(int) const override { return false; }
    IStatusDisplay* GetChartStatusDisplay() const override;
    IGraphLayout* GetDefaultChartLayout() const override;

protected:
    void Initialize(const XmlElement* node) override;
    // The settings of a new chart after the base chart's.
    virtual void InitializeNew();

private:
    MxLeWeRelAnalysis* m_analysis;
};

class MxLengthWeightChart : public MxLengthWeightBaseChart
{
    Q_OBJECT
public:
    static MxLengthWeightChart* Make(MxLeWeRelAnalysis* analysis, const XmlElement* node);
    using MxLengthWeightBaseChart::MxLengthWeightBaseChart;

    void CreateMainSeries() override;
    QString GetMainSeriesCaption() const override { return QStringLiteral("Weight"); }
    double GetYValue(int index) const override;

    // 9030 and 9035 belong to the analysis.
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

protected:
    void InitializeNew() override;
};

class MxLengthConditionChart : public MxLengthWeightBaseChart
{
    Q_OBJECT
public:
    static MxLengthConditionChart* Make(MxLeWeRelAnalysis* analysis, const XmlElement* node);
    using MxLengthWeightBaseChart::MxLengthWeightBaseChart;

    QString GetMainSeriesCaption() const override { return QStringLiteral("Condition"); }
    // Fulton's factor of point Index: NaN for a length of 0.
    double GetYValue(int index) const override;
    // 3, or the weight chart's fitted b with ExponentFromB.
    double Exponent() const;
    bool GetExponentFromB() const { return m_exponentFromB; }

    MxChartOptionSet GetAvailableOptions() const override;
    bool GetOption(int option) const override;
    void SetOption(int option, bool value) override;
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    void InitializeNew() override;

private:
    bool m_exponentFromB = false;
};

// The X axis of a length-weight chart has one category per collected point.
class MxLengthDataAxis : public MxChartAxis
{
    Q_OBJECT
public:
    MxLengthDataAxis(IChart* chart, int axisIndex);
    int GetCategoryCount() const override;
    bool IsDateAxis() const override { return false; }
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
};

class MxLengthDataSeries : public MxSeries
{
public:
    MxLengthDataSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex,
                       const MxLengthWeightBaseChart& chart);
    // Point i lies at its length; its value is the chart's Y value and its
    // sample size the record's Number.
    double GetDataValue(int index, int kind, AMxMetaSeries* meta) const override;

private:
    const MxLengthWeightBaseChart& m_chart;
};

// The weight series also offers the marker of its outliers.
class MxLengthWeightMetaSeries : public MxMetaSeries
{
    Q_OBJECT
public:
    using MxMetaSeries::MxMetaSeries;
    GraphElementSet GetLayoutElements() const override;
};

class MxLengthWeightBaseDiagram : public MxDiagram
{
    Q_OBJECT
public:
    MxLengthWeightBaseDiagram(bool isNew, bool persistent, MxLeWeRelAnalysis* analysis);

    MxLeWeRelAnalysis* Analysis() const { return m_analysis; }
    // The species of the run, or "All species".
    QString GetDefaultTitle() const override;
    IGraphLayout* GetParentLayout() const override;
    IDiagramParent* GetDiagramParent() const override;
    // The diagram is always a page of the analysis window.
    bool CanView() const override { return false; }

protected:
    void Create(const TNodeParams& params) override;
    void Teardown() override;

private:
    MxLeWeRelAnalysis* m_analysis;
};

class MxLengthWeightDiagram : public MxLengthWeightBaseDiagram
{
    Q_OBJECT
public:
    static MxLengthWeightDiagram* Make(MxLeWeRelAnalysis* analysis);
    using MxLengthWeightBaseDiagram::MxLengthWeightBaseDiagram;

    // The key of the outlier markers, with the weight trend's deviation.
    QString GetDefaultSubtitle2() const override;
    // Titled by the species of the run (not all species).
    bool IsLatinSpeciesTitle() override;
    std::unique_ptr<MxDiagramTargetPlot> CreatePlot(QObject* owner) override;
    void GetActionIds(QList<int>& ids) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;

protected:
    void Create(const TNodeParams& params) override;
};

class MxLengthConditionDiagram : public MxLengthWeightBaseDiagram
{
    Q_OBJECT
public:
    static MxLengthConditionDiagram* Make(MxLeWeRelAnalysis* analysis);
    using MxLengthWeightBaseDiagram::MxLengthWeightBaseDiagram;

protected:
    void Create(const TNodeParams& params) override;
};

// The weight diagram's drawing: the outlier marker in front of subtitle 2.
class TLengthWeightDiagramPlot : public MxDiagramPlot
{
public:
    explicit TLengthWeightDiagramPlot(MxLengthWeightDiagram* diagram);

protected:
    void DrawSubtitle2(QPainter& canvas, bool rotated, double x, double y) override;
    double SubtitleLead(QPainter& canvas, int subtitle) override;

private:
    // The layout of the outlier marker the key shows; none when subtitle 2
    // is the user's own or no chart is linked.
    IGraphLayout* KeyMarkerLayout() const;
    double KeyMarkerSize() const;

    MxLengthWeightDiagram* m_weightDiagram;
};
