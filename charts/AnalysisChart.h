#pragma once

// What the analysis series ask of the analysis chart they belong to and of
// its axes.  The analysis charts and their axes implement these; the chart
// library sees them only through them.

class MxSeriesId;

// An analysis chart.
class IAnalysisChart
{
public:
    virtual ~IAnalysisChart() = default;
    // The X axis runs through every page of the summary table, one page
    // after the other (category I is column class I mod N of page I div N).
    virtual bool GetShowAllPages() const = 0;
};

// An axis of an analysis chart, bound to one dimension of the summary
// table.
class ImxAnalysisChartAxis
{
public:
    virtual ~ImxAnalysisChartAxis() = default;
    // The table dimension the axis lays out (0 rows, 1 columns, 2 pages);
    // -1 when it is bound to none.
    virtual int GetDimension() const = 0;
    // The series id of the axis' own values ("seid": the X values of a
    // scatter chart, the category positions of a continuous axis); none.
    virtual MxSeriesId* GetSeriesId() const = 0;
    // The series id of the axis' category widths and point texts ("iseid");
    // none.
    virtual MxSeriesId* GetIndexSeriesId() const = 0;
};
