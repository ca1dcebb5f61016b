#pragma once

#include <memory>
#include <vector>

#include "analyses/ReportGrid.h"

class IVisibleNodeComponent;
class MxCatchAnalysis;
class MxReportVariable;

// The report window's table of an analysis: the report grid reads the
// analysis, its axes and variables and its summary table through this.
// Made for one build; the variables must outlive it.
class TAnalysisReportSource : public IMxReportGridSource
{
public:
    explicit TAnalysisReportSource(MxCatchAnalysis& analysis);
    ~TAnalysisReportSource() override;

    int GroupCount(int axis) const override;
    QString GroupLabel(int axis, int index) const override;
    QString AxisHeader(int axis) const override;
    const KIVFont& AxisFont(int axis) const override;
    bool IsRecordLevelAxis(int axis) const override;
    int VariableCount(int axis) const override;
    IMxGridVariable* Variable(int axis, int index) const override;
    double CellValue(int axis, int col, int row, int page, const MxVarId& varId) const override;
    bool IsAvailable(int axis, int col, int row, int page, const MxVarId& varId) const override;
    double ConvertToVariableUnit(const IMxGridVariable& variable, double value) const override;
    MxLinkedColumnKind LinkedColumnKind(const MxVarId& varId) const override;

private:
    class TVariable;
    MxCatchAnalysis& m_analysis;
    std::vector<std::unique_ptr<TVariable>> m_variables[3];
};

// What the analysis asks of its report window (the first page of its
// view), without knowing the window.
class IMxReportView
{
public:
    virtual ~IMxReportView() = default;
    // Lays the table out again from the summary table.
    virtual void BuildTable() = 0;
    // Drops every block: the table shows nothing until the next build.
    virtual void ClearGrid() = 0;
    // The tree of the analysis' nodes follows the node changes.
    virtual void NodeChanged(IVisibleNodeComponent* node) { (void)node; }
    virtual void NodeRemoved(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
    {
        (void)node;
        (void)parent;
    }
    virtual void NodeAdded(IVisibleNodeComponent* node, IVisibleNodeComponent* parent)
    {
        (void)node;
        (void)parent;
    }
};

// The report window of an analysis' view; nullptr when it has none.
IMxReportView* ReportViewOf(const MxCatchAnalysis& analysis);
