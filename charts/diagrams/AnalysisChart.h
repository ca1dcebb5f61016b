#pragma once

// What the analysis series, pages and analyses ask of an analysis chart and
// of its axes.  The analysis charts and their axes (analyses library)
// implement these; the chart library sees them only through them.

#include <memory>

#include <QString>

#include "charts/table/AnalysisServices.h"

class MxAnalysisMetaSeries;
class MxSeriesId;
class AMxChartAxis;
class XmlElement;

// An analysis chart.
class IAnalysisChart
{
public:
    virtual ~IAnalysisChart() = default;
    // The X axis runs through every page of the summary table, one page
    // after the other (category I is column class I mod N of page I div N).
    virtual bool GetAllPages() const = 0;
    // Stores only; the option "All pages" also rescales and rebuilds.
    virtual void SetAllPages(bool value) = 0;
    // Drops the meta-series and ids whose report variable is gone, then
    // rebuilds the data series.
    virtual void UpdateSeries() = 0;
    // Adds to report axis AxisIndex (into List, with dependencies) the
    // means of the grouping fields of the category axes bound to the
    // opposite table dimension, where the project and Data table have them.
    virtual void AddMeanVariables(int axisIndex, MxVarIdList& list) = 0;
    // Frees every meta-series showing Variable and clears the scatter and
    // index ids naming it, on all three axes.
    virtual void RemoveVariableSeries(const IMxReportVariable* variable) = 0;
    // A new analysis meta-series of axis Owner: from Node, or fresh with
    // Number, Id (taken over) and Caption.
    virtual MxAnalysisMetaSeries* CreateMetaSeries(AMxChartAxis* owner, const XmlElement* node, int number,
                                                   std::unique_ptr<MxSeriesId> id,
                                                   const QString& caption) = 0;
};

// An axis of an analysis chart, bound to one dimension of the summary
// table.
class ImxAnalysisChartAxis
{
public:
    virtual ~ImxAnalysisChartAxis() = default;
    // The table dimension the axis lays out (0 rows, 1 columns, 2 pages).
    virtual int GetDimension() const = 0;
    // The series id of the axis' own values ("seid": the X values of a
    // scatter chart, the category positions of a continuous axis); none.
    virtual MxSeriesId* GetSeriesId() const = 0;
    // The series id of the axis' category widths and point texts ("iseid");
    // none.
    virtual MxSeriesId* GetIndexSeriesId() const = 0;
    // The chart that owns the axis.  (Named apart from the chart axis'
    // own GetChart, which answers the scale view.)
    virtual IAnalysisChart* GetAnalysisChart() const = 0;
    // The caption of the additional category series; may be empty.
    virtual QString GetIndexSeriesCaption() const = 0;
    virtual void SetDimension(int dimension) = 0;
    // The axis owns Id; the previous id is freed unless it is the same
    // object.
    virtual void SetSeriesId(std::unique_ptr<MxSeriesId> id) = 0;
    virtual void SetIndexSeriesId(std::unique_ptr<MxSeriesId> id) = 0;
    virtual void SetIndexSeriesCaption(const QString& caption) = 0;
    // The number of shown groups of table dimension Dimension; 0 without
    // analysis or table.
    virtual int GetGroupCount(int dimension) const = 0;
    // Binds the axis to Dimension, turns it to Direction and adds the
    // meta-series of one variable (see AddSeries).
    virtual void Setup(int dimension, int varAxis, int varNodeId, int direction, int pageGroup,
                       const QString& caption, int seriesNumber) = 0;
    // Adds a meta-series for the variable with node id VarNodeId on report
    // axis VarAxis, total of rows and columns, page class PageGroup.
    virtual MxAnalysisMetaSeries* AddSeries(int varAxis, int varNodeId, int pageGroup, const QString& caption,
                                            int seriesNumber) = 0;
};

// A chart or diagram that belongs to an analysis (the analysis charts and
// diagrams).
class IAnalysisMember
{
public:
    virtual ~IAnalysisMember() = default;
    // The analysis; none once it is gone.
    virtual IMxCatchAnalysis* GetAnalysis() const = 0;
};
