/*
 * Gives the builder of the report grid a live view of an analysis. The constructor wraps the
 * variables of the three axes once; labels, fonts and cells are then fetched from the axes and the
 * group table on each call, and a value set on a wrapper goes through to the report variable. Only
 * GroupCount allows for an analysis without a group table, so callers must read labels and cells
 * only for classes it reports.
 */
#include "analyses/ReportSource.h"

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "charts/table/GroupTable.h"
#include "charts/diagrams/IPagedView.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/nodes/View.h"
#include "core/store/BinaryTableFile.h"

class TAnalysisReportSource::TVariable : public IMxGridVariable
{
public:
    explicit TVariable(MxReportVariable& variable) : m_variable(variable) {}

    MxVarId GetVarId() const override { return m_variable.GetVarId(); }
    QString GetCaption() const override { return m_variable.GetCaption(); }
    const KIVFont& GetFont() const override { return m_variable.GetFont(); }
    const MxVariableLayout& GetLayout() const override { return m_variable.Layout(); }
    double GetValue() const override { return m_variable.GetValue(); }
    void SetValue(double value) override { m_variable.SetValue(value); }

private:
    MxReportVariable& m_variable;
};

TAnalysisReportSource::TAnalysisReportSource(MxCatchAnalysis& analysis) : m_analysis(analysis)
{
    for (int axis = 0; axis < 3; ++axis) {
        MxAxisInfo* info = analysis.Axis(axis);
        // Null variables are skipped, so an index here can differ from the axis' own: with A,
        // null, B the source's index 1 is B, which the axis holds at 2.
        for (int i = 0; info && i < info->GetVariableCount(); ++i)
            if (MxReportVariable* variable = info->Variable(i))
                m_variables[axis].push_back(std::make_unique<TVariable>(*variable));
    }
}

// Defaulted here because destroying the unique_ptr vectors needs the full definition of TVariable,
// which the header only declares.
TAnalysisReportSource::~TAnalysisReportSource() = default;

int TAnalysisReportSource::GroupCount(int axis) const
{
    const MxGroupTable* table = m_analysis.GetGroupTable();
    return table ? table->GroupCount(axis) : 0;
}

QString TAnalysisReportSource::GroupLabel(int axis, int index) const
{
    return m_analysis.Axis(axis)->GroupLabel(m_analysis.GetGroupTable()->Axis(axis).Key(index));
}

QString TAnalysisReportSource::AxisHeader(int axis) const
{
    const MxAxisInfo* info = m_analysis.Axis(axis);
    if (info->GetGroupField() < 0)
        return QString();
    if (info->GetGroupField() == 0)
        return QStringLiteral("Sample");
    return info->GetGroupCaption();
}

const KIVFont& TAnalysisReportSource::AxisFont(int axis) const
{
    return m_analysis.Axis(axis)->GetFont();
}

bool TAnalysisReportSource::IsRecordLevelAxis(int axis) const
{
    return m_analysis.Axis(axis)->IsRecordLevelAxis();
}

int TAnalysisReportSource::VariableCount(int axis) const
{
    return static_cast<int>(m_variables[axis].size());
}

IMxGridVariable* TAnalysisReportSource::Variable(int axis, int index) const
{
    // A bad index throws std::out_of_range; -1 becomes the largest size_t in the cast and throws
    // too. The source keeps ownership of the wrapper.
    return m_variables[axis].at(static_cast<size_t>(index)).get();
}

double TAnalysisReportSource::CellValue(int axis, int col, int row, int page,
                                        const MxVarId& varId) const
{
    return m_analysis.GetGroupTable()->CellValue(axis, col, row, page, varId);
}

bool TAnalysisReportSource::IsAvailable(int axis, int col, int row, int page,
                                        const MxVarId& varId) const
{
    return m_analysis.GetGroupTable()->IsAvailable(axis, col, row, page, varId);
}

double TAnalysisReportSource::ConvertToVariableUnit(const IMxGridVariable& variable,
                                                    double value) const
{
    // The parameter is this call's own copy, so converting it in place leaves the caller's number
    // alone.
    m_analysis.ConvertValueToVariableUnit(value, variable.GetVarId());
    return value;
}

MxLinkedColumnKind TAnalysisReportSource::LinkedColumnKind(const MxVarId& varId) const
{
    auto* column = dynamic_cast<IMxDBColumn*>(varId.Link);
    // A null link, or one that is not a column, ends as Number, as does every field type but
    // ftDate and ftTime.
    const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
    if (def && def->DataType == ftDate)
        return MxLinkedColumnKind::Date;
    if (def && def->DataType == ftTime)
        return MxLinkedColumnKind::Time;
    return MxLinkedColumnKind::Number;
}

IMxReportView* ReportViewOf(const MxCatchAnalysis& analysis)
{
    TView* view = analysis.GetView();
    // A paged view without pages leaves view null, and the cast below then gives null, just as for
    // a view that is no report window.
    if (auto* paged = dynamic_cast<IPagedView*>(view))
        view = paged->GetViewCount() > 0 ? paged->GetView(0) : nullptr;
    return dynamic_cast<IMxReportView*>(view);
}
