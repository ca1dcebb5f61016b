#pragma once

// The axis of an analysis chart: a chart axis bound to one dimension of
// the summary table (0 rows, 1 columns, 2 pages).  From that dimension and
// the analysis' report axis of the same index it answers the data
// queries (date and time axes, category count, fixed interval step),
// builds its automatic label, owns the series ids of its scatter values
// ("seid") and of its additional category series ("iseid"), and makes the
// analysis meta-series plotted against it.
//
// The analysis chart makes its axes through its CreateAxis factory:
//   auto* axis = chart->CreateAxisNode<MxAnalysisChartAxis>(ChartAxisIndex::X, element);
//   axis->Setup(0, 1, weightNodeId, AxisDirection::North, 1, "Weight", 0);

#include <memory>

#include "charts/diagrams/AnalysisChart.h"
#include "charts/axes/ChartAxis.h"

class MxAxisInfo;
class MxCatchAnalysis;

class MxAnalysisChartAxis : public MxChartAxis, public ImxAnalysisChartAxis
{
    Q_OBJECT
public:
    // Chart: the analysis chart that owns the axis (as its IChart and
    // IAnalysisChart).
    MxAnalysisChartAxis(IChart* chart, int axisIndex);
    ~MxAnalysisChartAxis() override;

    // --- ImxAnalysisChartAxis ---------------------------------------------
    int GetDimension() const override { return m_dimension; }
    MxSeriesId* GetSeriesId() const override { return m_seriesId.get(); }
    MxSeriesId* GetIndexSeriesId() const override { return m_indexSeriesId.get(); }
    IAnalysisChart* GetAnalysisChart() const override { return m_analysisChart; }
    QString GetIndexSeriesCaption() const override { return m_indexSeriesCaption; }
    void SetDimension(int dimension) override { m_dimension = dimension; }
    void SetSeriesId(std::unique_ptr<MxSeriesId> id) override;
    void SetIndexSeriesId(std::unique_ptr<MxSeriesId> id) override;
    void SetIndexSeriesCaption(const QString& caption) override { m_indexSeriesCaption = caption; }
    int GetGroupCount(int dimension) const override;
    void Setup(int dimension, int varAxis, int varNodeId, int direction, int pageGroup, const QString& caption,
               int seriesNumber) override;
    MxAnalysisMetaSeries* AddSeries(int varAxis, int varNodeId, int pageGroup, const QString& caption,
                                    int seriesNumber) override;

    // The analysis of the chart; none.
    MxCatchAnalysis* GetCatchAnalysis() const;
    // The analysis' report axis with the index of Dimension; none.
    MxAxisInfo* GetReportAxis() const;

    // --- data queries -----------------------------------------------------
    bool IsDateAxis() const override;
    bool IsTimeOfDayAxis() const override;
    int GetTimeType() const override;
    int GetTimeOfDayType() const override;
    int GetCategoryCount() const override;
    int GetIntervalStep() const override;
    int GetIntervalPower() const override;
    // Only with an index series id.
    bool GetScaleCategories() const override;
    bool GetShowIntervalValues() const override;
    QString GetIntervalSeriesCaption() const override;
    // The automatic label while DefaultLabel is on, else the stored one.
    QString GetLabelText() const override;
    // Also forgets the cached answers.
    void BeginCache() override;
    void EndCache() override;

    // The check for the mean variables a continuous X axis of a multiple-Y
    // chart needs, then the chart axis' own.
    void SetOption(int option, bool value) override;

    // "series" children become analysis meta-series; others are skipped.
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
    // "Dim", "seid", "iseid" and "iseca", then the chart axis' own.
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    void Teardown() override;

private:
    // The caption of the report variable Id names; empty when VarAxis is
    // -1 or the variable is gone.
    QString VariableCaptionOf(const MxSeriesId* id) const;
    QString AutomaticLabel() const;
    // Whether the notice on missing mean variables applies to the change.
    void CheckMeanVariables(int option, bool value);

    IAnalysisChart* m_analysisChart;
    int m_dimension = 0;
    std::unique_ptr<MxSeriesId> m_seriesId;
    std::unique_ptr<MxSeriesId> m_indexSeriesId;
    QString m_indexSeriesCaption;

    // Answers kept while the axis caches (BeginCache clears them).
    mutable bool m_dateKnown = false;
    mutable bool m_isDate = false;
    mutable bool m_timeOfDayKnown = false;
    mutable bool m_isTimeOfDay = false;
    mutable bool m_stepKnown = false;
    mutable int m_step = 0;
    mutable bool m_powerKnown = false;
    mutable int m_power = 0;
};
