#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "charts/table/VarId.h"

class IMxAxisInfo;
class IMxCatchAnalysis;
class MxGroupTable;
class IGraphLayout;
class IStatusDisplay;

// What the summary table asks of the analysis that owns it.  The analyses
// implement these interfaces; the chart library sees an analysis only
// through them.

// Whether a group of an axis came from spooled data (true) or was inserted
// as an empty class (false).
class AMxAxisGroupInfo
{
public:
    virtual ~AMxAxisGroupInfo() = default;
    virtual bool IsFromData() const = 0;
};

// An entry of a summary table's variable list.
struct MxVarIdObj
{
    MxVarId VarId;
};
using MxVarIdList = std::vector<MxVarIdObj>;

// A variable shown on an analysis axis.
class IMxReportVariable
{
public:
    virtual ~IMxReportVariable() = default;
    virtual MxVarId GetVarId() const = 0;
    // The label text; for an "External dataset" variable the path of the
    // file its values come from.
    virtual QString GetLabel() const = 0;
    // The analysis axis that shows the variable.
    virtual IMxAxisInfo* GetAxis() const = 0;

    // What the analysis series and the series dialog ask; the defaults are
    // those of a variable without a node.
    virtual QString GetCaption() const { return GetLabel(); }
    virtual int GetNodeId() const { return 0; }
    // Zero values are plotted.
    virtual bool GetShowZeros() const { return true; }
};

// An axis of the analysis (0 rows, 1 columns, 2 pages).
class IMxAxisInfo
{
public:
    virtual ~IMxAxisInfo() = default;
    virtual int GetAxisIndex() const = 0;
    // The Data field number the axis groups by (0 one class per sample, -1
    // not grouped).
    virtual int GetGroupField() const = 0;
    // The Data field number of standard field n (2 Date, 4 Species).
    virtual int PredefinedFieldNo(int n) const = 0;
    // The axis groups by a record-level field (species, length, sex ...);
    // false without grouping or for a sample-level field.
    virtual bool IsRecordLevelAxis() const = 0;
    // Whether a group is shown; unshown groups are moved to the end.
    virtual bool IsGroupShown(const QString& key, const AMxAxisGroupInfo& info) const = 0;
    // The display label of a group key.
    virtual QString GroupLabel(const QString& key) const = 0;
    // The identifier of the report variable with that node id; false when
    // the axis has none.
    virtual bool VarIdOfVariable(int nodeId, MxVarId& varId) const = 0;
    virtual int GetVariableCount() const = 0;
    virtual IMxReportVariable* GetVariable(int index) const = 0;
    // The analysis that owns the axis.
    virtual IMxCatchAnalysis* GetAnalysis() const = 0;
    // The date interval code of a date axis (5 groups by month names).
    virtual int GetTimeInterval() const = 0;
    // Whether a group is accepted as it is; external data adds the date
    // sums of a group that is not.
    virtual bool IsGroupAccepted(const AMxAxisGroupInfo& info) const = 0;
    // The calculate-by base of date sums on this axis: records when the
    // axis groups by a record-level field, else samples.
    virtual MxCalcBy DateSumCalcBy() const = 0;

    // What the analysis series and the series dialog ask.
    // The caption of the axis node ("Species", "Gear").
    virtual QString GetCaption() const { return QString(); }
    // The group key's field id (a Data field code) and the counting base
    // of the axis' means.
    virtual int GetGroupKeyId() const { return GetGroupField(); }
    virtual MxCalcBy GetCountingBase() const { return DateSumCalcBy(); }
    // The report variable with that node id; none.
    IMxReportVariable* VariableOfNode(int nodeId) const
    {
        for (int i = 0; i < GetVariableCount(); ++i)
            if (IMxReportVariable* variable = GetVariable(i); variable && variable->GetNodeId() == nodeId)
                return variable;
        return nullptr;
    }
};

// How a summary table sorts its rows.
enum class MxRowSort : int {
    None = 0,
    ByKey = 1,             // by their group keys
    ByColumnVariable = 2,  // by a variable of the column axis (GetSortPar)
};

// The analysis that owns a summary table.
class IMxCatchAnalysis
{
public:
    virtual ~IMxCatchAnalysis() = default;
    // The variable is measured once per sample: on an axis that groups by a
    // record-level field it has only the total.
    virtual bool IsSampleVariable(const MxVarId& varId) const = 0;
    // The level at which the walk accumulates the variable; None when the
    // table derives it after the walk.
    virtual MxWalkLevel VariableAverageLevel(const MxVarId& varId) const = 0;
    // The analysis axis 0..2; nullptr when there is none.
    virtual IMxAxisInfo* GetAxis(int index) const = 0;
    // Fills a table axis' variable list: the shown variables and every
    // variable they depend on, dependencies first.
    virtual void CollectRequiredVariables(int axisIndex, MxVarIdList& list) = 0;
    // Adds a variable and its dependencies to a list unless present.
    virtual void AddVariableWithDependencies(int axisIndex, const MxVarId& varId,
                                             MxVarIdList& list) = 0;
    virtual MxRowSort GetSortLoc() const = 0;
    // The node id of the column variable rows are sorted by (-1 none).
    virtual int GetSortPar() const = 0;
    virtual bool GetSortAsc() const = 0;
    // Where long calculations show their progress (the main window's
    // status line); nullptr when no window shows the analysis.
    virtual IStatusDisplay* GetStatusDisplay() const = 0;

    // What charts and diagrams ask of the analysis they belong to.  The
    // defaults are the answers of an analysis that collects no field
    // ranges.
    // The run collects the range of every field it walks.
    virtual bool GetBuildRangeInfo() const { return false; }
    // The display text of every observed field range, in field order.
    virtual QStringList GetFieldRangeTexts() const { return {}; }
    // The summary table; none before the first run.
    virtual MxGroupTable* GetGroupTable() const { return nullptr; }
    // A table value of variable Key in the unit its report variable shows.
    virtual double ConvertToVariableUnit(double value, const MxVarId& key) const
    {
        (void)key;
        return value;
    }
    // True when ConvertToVariableUnit makes every value of Key the value
    // divided by Divisor and times Factor, so that a reader of many values
    // asks once; false: ask ConvertToVariableUnit for each.
    virtual bool VariableUnitScale(const MxVarId& key, double& divisor, double& factor) const
    {
        (void)key;
        (void)divisor;
        (void)factor;
        return false;
    }
};

// The von Bertalanffy growth parameters of an analysis: asymptotic length
// and growth rate, the start length at the start sample (a sample number
// of the X categories), the seasonal amplitude C and winter point WP, and
// the birth time t0 used instead of the start sample with UseT0.
struct MxGrowthParameters
{
    double Linf = 0;
    double K = 0;
    double StartLength = 0;
    double StartSample = 0;
    double C = 0;
    double WP = 0;
    double T0 = 0;
    bool Seasonal = false;
    bool UseT0 = false;
};

// What a chart asks of the analysis it belongs to (the analysis charts
// answer it; a plain chart has none).  Chart axes are named by their index
// (0 Y, 1 X, 2 second Y); the analysis knows which table dimension each
// of its charts binds to them.
class IMxChartAnalysis
{
public:
    virtual ~IMxChartAnalysis() = default;
    // The von Bertalanffy parameters of the analysis are set.
    virtual bool HasGrowthParameters() const = 0;
    virtual double GetLinf() const = 0;
    virtual double GetK() const = 0;
    // All growth parameters; an analysis that keeps only Linf and K
    // answers them with the rest 0.
    virtual MxGrowthParameters GetGrowthParameters() const
    {
        MxGrowthParameters p;
        p.Linf = GetLinf();
        p.K = GetK();
        return p;
    }
    // The analysis axis bound to the chart axis holds a variable of the
    // kind (13 "# Individuals", 15 "Length").
    virtual bool AxisHoldsVarKind(int chartAxisIndex, int varKind) const = 0;
    // The table dimension bound to the chart axis is the pages dimension.
    virtual bool IsPagesDimension(int chartAxisIndex) const = 0;
    // The "LnBins" setting of the analysis axis bound to the chart axis.
    virtual bool GetLnBins(int chartAxisIndex) const = 0;
    // Where the chart tells its steps; none.
    virtual IStatusDisplay* GetChartStatusDisplay() const = 0;
    // The project's default chart layout, which the chart's own layout
    // inherits from; none.
    virtual IGraphLayout* GetDefaultChartLayout() const = 0;
};
