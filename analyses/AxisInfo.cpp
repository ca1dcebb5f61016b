/*
 * Answers an axis' questions by passing its grouping settings, with a fresh view of the analysis'
 * Data table, to free rule functions for keys, labels and captions. The table is asked of the
 * analysis at each question and is not kept here, so the answers follow the table the analysis has
 * at that moment. PrepareRun opens a run: it binds the variables' external links and decides
 * whether the record-level answer is cached. Variables come in through AddVariable, which first
 * checks that their data exist, or through CreateChild when a project is opened. Removing one may
 * also reset the row sorting of the analysis, and Open and Save carry the grouping and the font.
 */
#include "analyses/AxisInfo.h"

#include <algorithm>

#include "analyses/Analysis.h"
#include "analyses/AxisSettings.h"
#include "analyses/DataRecord.h"
#include "analyses/ReportVariable.h"
#include "analyses/VariableCaption.h"
#include "core/files/FileUtils.h"
#include "core/nodes/ActionManager.h"
#include "core/nodes/CommandIds.h"
#include "core/nodes/NodeWidgets.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"

namespace {

// Open looks for the font under the same tag that Save writes, so changing it would leave the
// fonts of saved projects unread.
const QString kAxisFontTag = QStringLiteral("Font");

// What the caption rules ask of the analysis and its Data table.
class TAnalysisCaptionSource final : public IMxCaptionSource
{
public:
    // Table and source may be null; the answers below test for that and fall back to an empty
    // text, "NA" or a default name.
    TAnalysisCaptionSource(const MxCatchAnalysis& analysis, int axis)
        : m_analysis(analysis), m_axis(axis), m_table(analysis.GetDataTable()),
          m_source(analysis.GetDataSource())
    {
    }

    bool VariableFieldPresent(const MxVarId& key) const override
    {
        // CheckVariableField answers true when the field is missing, hence the negation. The last
        // argument is true here, where captions are only being made; AddVariable passes false
        // because it wants the warning.
        return !m_analysis.CheckVariableField(m_axis, key, true);
    }
    QString UnitName(int kind, int unitIndex) const override
    {
        // The kind of a variable is first mapped to the data field it is measured in, since the
        // units belong to the column.
        IMxDBColumn* column = m_table ? m_table->GetPredefinedColumn(VarKindToDataField(kind)) : nullptr;
        if (!column)
            return QString();
        const TUnits& units = column->GetUnits();
        // A unit index outside the column's list gives no name rather than reading past the end.
        if (unitIndex < 0 || unitIndex >= static_cast<int>(units.size()))
            return QString();
        return units[static_cast<size_t>(unitIndex)]->Name;
    }
    QString StandardColumnCaption(int fieldCode) const override
    {
        // Field numbers count from 1, so 0 and below both mean that the table has no such field.
        const int fieldNo = m_table ? m_table->PredefinedFieldNo(fieldCode) : -1;
        if (fieldNo <= 0 || !m_source)
            return QStringLiteral("NA");
        return m_source->SampleLabel(fieldNo, false);
    }
    QString FieldLabel(int fieldCode) const override
    {
        // Without the column the field still gets its general name, so a caption does not come out
        // blank.
        IMxDBColumn* column = m_table ? m_table->GetPredefinedColumn(fieldCode) : nullptr;
        return column ? column->GetCaption() : DataFieldName(fieldCode);
    }
    QString AbsEffortUnit() const override { return m_source ? m_source->GetAbsEffortUnit() : QString(); }
    QString RelativeEffortName() const override
    {
        return m_source ? m_source->GetRelativeEffortName() : QString();
    }
    QString DurationName() const override { return m_source ? m_source->GetDurationName() : QString(); }
    QString ExternalDataName(const MxVarId& key) const override
    {
        // The link of a key counts here only when it points to a report variable; anything else,
        // null included, gives an empty name.
        auto* variable = dynamic_cast<MxReportVariable*>(key.Link);
        // The added dot gives the cut a place to stop in a name that has none: "depth" becomes
        // "depth." before it is cut.
        return variable ? CutAtFirstDot(FileBaseName(variable->GetLabel()) + QStringLiteral(".")) : QString();
    }
    QString ColumnCaptionById(int id) const override
    {
        IMxDBColumn* column = m_table ? m_table->GetColumnById(id) : nullptr;
        return column ? column->GetCaption() : QString();
    }

private:
    // A reference, so the analysis must outlive this object. VariableCaption makes one as a
    // temporary for a single call, which also keeps the table and source pointers below from going
    // stale.
    const MxCatchAnalysis& m_analysis;
    int m_axis;
    IMxDBTable* m_table;
    TDataSourceTable* m_source;
};

}  // namespace

// The axis starts with the project's grid font; SetGroupField may turn it italic and Open may
// replace it with a saved one. A null analysis is accepted and leaves the default font.
MxAxisInfo::MxAxisInfo(MxCatchAnalysis* analysis, int axisIndex)
    : m_analysis(analysis), m_axisIndex(axisIndex)
{
    if (AMxProjectProperties* properties = analysis ? analysis->GetProjectProperties() : nullptr)
        m_font = properties->GetGridFont();
    AddPages({{QStringLiteral("Group and interval"), PageKey::AnalysisAxis}});
}

MxAxisInfo::~MxAxisInfo() = default;

// The analysis is passed twice: as the owner in the node tree and as the constructor argument the
// axis puts its questions to. Caption and XML tag both follow from the axis index.
MxAxisInfo* MxAxisInfo::Make(MxCatchAnalysis* analysis, int axisIndex)
{
    return CreateNode<MxAxisInfo>({.Owner = analysis,
                                   .Caption = AxisName(axisIndex),
                                   .ImageIndex = 28,
                                   .IconResName = QStringLiteral("AxisIcon"),
                                   .XmlTag = AxisAttrName(axisIndex),
                                   .HelpContext = NodeHelp::Axis},
                                  analysis, axisIndex);
}

IMxCatchAnalysis* MxAxisInfo::GetAnalysis() const { return m_analysis; }

IMxReportVariable* MxAxisInfo::GetVariable(int index) const { return Variable(index); }

// Gives nullptr both for an index out of range and for a child that is not a report variable, so
// loops over GetCount() have to test each result.
MxReportVariable* MxAxisInfo::Variable(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return dynamic_cast<MxReportVariable*>(GetItem(index));
}

MxReportVariable* MxAxisInfo::FindVariableByKey(const MxVarId& key) const
{
    for (int i = 0; i < GetCount(); ++i) {
        MxReportVariable* variable = Variable(i);
        if (variable && SameVarId(variable->VarId(), key))
            return variable;
    }
    return nullptr;
}

MxReportVariable* MxAxisInfo::FindVariableById(int id) const
{
    return dynamic_cast<MxReportVariable*>(FindById(id));
}

// Leaves varId untouched when the id belongs to no variable of this axis.
bool MxAxisInfo::VarIdOfVariable(int nodeId, MxVarId& varId) const
{
    MxReportVariable* variable = FindVariableById(nodeId);
    if (!variable)
        return false;
    varId = variable->VarId();
    return true;
}

int MxAxisInfo::IdOfVarId(const MxVarId& key) const
{
    MxReportVariable* variable = FindVariableByKey(key);
    return variable ? variable->GetId() : -1;
}

MxReportVariable* MxAxisInfo::FindVariableByKind(int kind) const
{
    for (int i = 0; i < GetCount(); ++i) {
        MxReportVariable* variable = Variable(i);
        if (variable && variable->VarId().Kind == kind)
            return variable;
    }
    return nullptr;
}

QString MxAxisInfo::GroupLabel(const QString& key) const
{
    // Without a choice by the caller, the axis' own setting decides whether a fixed interval is
    // named by its lower bound alone.
    return GroupLabel(key, m_grouping.NameByLowInt);
}

QString MxAxisInfo::GroupLabel(const QString& key, bool lowOnly) const
{
    // The label rules read the grouping field alone.
    const TDataRecordAccess fields(m_analysis ? m_analysis->GetDataTable() : nullptr,
                                   std::max(m_grouping.GroupField, 0));
    return AxisGroupLabel(m_grouping, fields, key, lowOnly);
}

// Works without a table or a source too: the rule then gets column id -1 and an empty sample label
// and makes the caption from the grouping itself.
QString MxAxisInfo::GetGroupCaption() const
{
    IMxDBTable* table = m_analysis ? m_analysis->GetDataTable() : nullptr;
    TDataSourceTable* source = m_analysis ? m_analysis->GetDataSource() : nullptr;
    const TDataRecordAccess fields(table);
    const int field = m_grouping.GroupField;
    // GroupField counts from 1 while GetColumnIdAt counts from 0, so field 3 is read as column 2.
    // This test keeps field - 1 inside the columns.
    const bool inTable = table && field > 0 && field <= fields.FieldCount();
    return AxisGroupCaption(m_grouping, fields.FieldCount(), fields.FieldKind(field),
                            inTable ? table->GetColumnIdAt(field - 1) : -1,
                            inTable && source ? source->SampleLabel(field, false) : QString());
}

QString MxAxisInfo::GetSelectionText() const
{
    const int field = m_grouping.GroupField;
    IMxDBTable* table = m_analysis ? m_analysis->GetDataTable() : nullptr;
    TDataSourceTable* source = m_analysis ? m_analysis->GetDataSource() : nullptr;
    const TDataRecordAccess fields(table, std::max(field, 0));
    // Field 0 (one class per sample) and fields outside the table have no sample label, so the
    // group caption stands in as the name.
    const bool inTable = source && field > 0 && field <= fields.FieldCount();
    return AxisSelectionText(m_grouping, inTable ? source->SampleLabel(field, false) : GetGroupCaption(),
                             field > 0 ? fields.UnknownText(field) : QString());
}

// Asked over and over in a run, so the answer is kept while m_runCache is on. A grouping changed
// meanwhile is not noticed until the next PrepareRun clears it.
bool MxAxisInfo::IsRecordLevelAxis() const
{
    if (m_runCache && m_recordLevelKnown)
        return m_recordLevelValue;
    IMxDBTable* table = m_analysis ? m_analysis->GetDataTable() : nullptr;
    // The mask comes from the table; without a table the answer is false, and GetCountingBase then
    // counts samples.
    const bool value = table && IsRecordLevelField(m_grouping.GroupField,
                                                   static_cast<quint64>(table->GetRecordLevelMask()));
    if (m_runCache) {
        m_recordLevelKnown = true;
        m_recordLevelValue = value;
    }
    return value;
}

// Needs an analysis, because the caption source holds a reference to it. The leading :: picks the
// free function; the plain name would find this method.
QString MxAxisInfo::VariableCaption(const MxVarId& key) const
{
    return ::VariableCaption(key, TAnalysisCaptionSource(*m_analysis, m_axisIndex));
}

bool MxAxisInfo::IsGroupShown(const QString& key, const AMxAxisGroupInfo& info) const
{
    // The summary table asks this of each of its groups (a class per sample
    // makes thousands), and reading the table's field list costs a pass over
    // its columns, so it is read only for a grouping that asks the fields.
    IMxDBTable* table =
        m_analysis && AxisGroupShownReadsFields(m_grouping) ? m_analysis->GetDataTable() : nullptr;
    const TDataRecordAccess fields(table);
    return AxisGroupShown(m_grouping, fields, key, GroupHasData(info));
}

int MxAxisInfo::PredefinedFieldNo(int code) const
{
    return m_analysis ? m_analysis->PredefinedFieldNo(code) : -1;
}

// Depends on where the Data table stands, as it reads the current record. Group field 0 numbers
// the samples and has no field value that could be unknown, so it answers false.
bool MxAxisInfo::IsCurrentValueUnknown() const
{
    if (!m_grouping.ExcludeUnknown || m_grouping.GroupField <= 0)
        return false;
    const TDataRecordAccess record(m_analysis ? m_analysis->GetDataTable() : nullptr);
    return IsUnknownGroupValue(m_grouping, record);
}

MxCalcBy MxAxisInfo::GetCountingBase() const
{
    return IsRecordLevelAxis() ? cbRecords : cbSamples;
}

// The column is looked up by GroupKeyId, not by the field's position. Without such a column the
// rule is told so and gets Text as the kind.
bool MxAxisInfo::IsOrderedAxis() const
{
    IMxDBTable* table = m_analysis ? m_analysis->GetDataTable() : nullptr;
    IMxDBColumn* column =
        table && m_grouping.GroupField > 0 ? table->GetColumnById(m_grouping.GroupKeyId()) : nullptr;
    const TDataRecordAccess fields(table);
    const MxAxisFieldKind kind =
        column ? fields.FieldKind(table->FieldNoOfColumnId(m_grouping.GroupKeyId())) : MxAxisFieldKind::Text;
    return IsOrderedGrouping(m_grouping, column != nullptr, kind);
}

// True for fields of kind Time only; a date field is a kind of its own and answers false.
bool MxAxisInfo::IsTimeAxis() const
{
    IMxDBTable* table = m_analysis ? m_analysis->GetDataTable() : nullptr;
    if (!table || m_grouping.GroupField <= 0)
        return false;
    const int fieldNo = table->FieldNoOfColumnId(m_grouping.GroupKeyId());
    return fieldNo > 0 && TDataRecordAccess(table).FieldKind(fieldNo) == MxAxisFieldKind::Time;
}

// Also called by Open with the value just read, for the sake of the font. The test field > 0 keeps
// an ungrouped axis from matching a species field number that is itself not positive.
void MxAxisInfo::SetGroupField(int field)
{
    m_grouping.GroupField = field;
    AMxProjectProperties* properties = m_analysis ? m_analysis->GetProjectProperties() : nullptr;
    // Latin names are written in italics; nothing sets the font upright again.
    if (m_axisIndex == 0 && properties && properties->GetSpecOrLatin() && field > 0 &&
        field == PredefinedFieldNo(dfSpecies))
        m_font.setItalic(true);
}

// The order of the list matters: AxisClassKey uses an interval's index as the class key and takes
// the first interval that contains a value.
void MxAxisInfo::SetUserIntervals(const std::vector<MxUserInterval>& list)
{
    m_grouping.UserIntervals.clear();
    for (const MxUserInterval& interval : list) {
        MxUserInterval copy;
        copy.Assign(interval);
        m_grouping.UserIntervals.push_back(std::move(copy));
    }
}

// Gives nullptr when the check fails or no variable could be made, so callers must test the
// result. Without an analysis there is nothing to check against and the variable is made at once.
MxReportVariable* MxAxisInfo::AddVariable(const MxVarId& key, const QString& caption,
                                          bool adHocChart)
{
    // A variable whose data the project lacks would stay half made: refused
    // with the warning that names the field.
    if (m_analysis && m_analysis->CheckVariableField(m_axisIndex, key, false))
        return nullptr;
    MxReportVariable* variable = MxReportVariable::Make(this, key, caption, adHocChart, nullptr);
    // The key's default label would replace a caption given here; a caption
    // of its own keeps it.
    if (variable && !caption.isEmpty() && variable->GetCaption() != caption) {
        variable->SetUseDefaultLabel(false);
        variable->SetCaption(caption);
    }
    return variable;
}

void MxAxisInfo::VariableRemoved(IMxReportVariable* variable)
{
    // While the analysis is being torn down its variables go as well, and it is then not told of
    // each one.
    if (m_analysis && !m_analysis->IsTornDown())
        m_analysis->VariableRemoved(variable);
}

// Links are bound first, then the remembered record-level answer is dropped, so the first question
// of the run works it out from the present grouping. Calling it with false turns the cache off
// again.
void MxAxisInfo::PrepareRun(bool cache)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (MxReportVariable* variable = Variable(i))
            variable->BindExternalLink();
    }
    m_runCache = cache;
    m_recordLevelKnown = false;
}

void MxAxisInfo::Execute(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    if (action.Id() != CommandId::AddVariable) {
        MxDynamicCollectionImpl::Execute(action, Handled, ToChildren);
        return;
    }
    // Set before the dialog opens, so the command counts as handled even when no variable is
    // added.
    Handled = true;
    MxVarId key;
    // The new variable starts as a sum of individuals, which the user can then change in the
    // property dialog.
    MakeVarId(vkIndividuals, msSum, cbNone, 0, 0, 0, vkNone, false, false, pbPage, 0, nullptr, key);
    MxReportVariable* variable = AddVariable(key, QString(), false);
    if (!variable)
        return;
    // The variable must exist before its properties can be shown, so it is added first and freed
    // again when the dialog returns false.
    bool anyApplied = false;
    if (!ShowNodeProperties(*variable, anyApplied))
        variable->Free();
}

// An axis cannot be deleted from the user interface, so Delete is answered here, disabled, before
// the base class sees it.
void MxAxisInfo::Update(MxDataAction& action, bool& Handled, bool& ToChildren)
{
    if (Handled)
        return;
    switch (action.Id()) {
    case CommandId::Delete:
        action.SetEnabled(false);
        Handled = true;
        return;
    case CommandId::AddVariable:
        action.SetEnabled(true);
        Handled = true;
        return;
    default:
        MxDynamicCollectionImpl::Update(action, Handled, ToChildren);
    }
}

void MxAxisInfo::GetActionIds(QList<int>& ids)
{
    ids.prepend(CommandId::AddVariable);
    MxDynamicCollectionImpl::GetActionIds(ids);
}

// The analysis remembers the sorting variable by node id. The sorting is reset before the base
// class takes the child out, while the child can still be asked for its id.
void MxAxisInfo::Remove(AVisibleNodeComponentImpl* child)
{
    auto* variable = dynamic_cast<MxReportVariable*>(child);
    if (variable && m_analysis && !m_analysis->IsTornDown() &&
        variable->GetId() == m_analysis->GetSortPar()) {
        // The rows are then no longer sorted by the column variable.
        m_analysis->SetSortPar(-1);
        m_analysis->SetSortLoc(MxRowSort::None);
    }
    MxDynamicCollectionImpl::Remove(child);
}

// Called for child elements of a saved axis; tags other than "RepVar" give no child. The variable
// starts with an empty key and gets the element to read from, without the field check of
// AddVariable.
AVisibleNodeComponentImpl* MxAxisInfo::CreateChild(const XmlElement& element)
{
    if (element.tag() != QLatin1String("RepVar"))
        return nullptr;
    return MxReportVariable::Make(this, EmptyVarId(), QString(), false, &element);
}

// The order counts: the grouping must be read before SetGroupField can judge it, and the saved
// font comes last so that it wins over the italics set there. Without a font element the present
// font stays.
void MxAxisInfo::Open(const XmlElement& node)
{
    MxDynamicCollectionImpl::Open(node);
    OpenAxisGrouping(node, m_grouping);
    SetGroupField(m_grouping.GroupField);
    if (const XmlElement* font = node.firstChild(kAxisFontTag))
        m_font.Open(*font);
}

void MxAxisInfo::Save(XmlElement& node)
{
    MxDynamicCollectionImpl::Save(node);
    SaveAxisGrouping(m_grouping, node);
    // A node that was saved before still holds its font element; it is removed so that one font
    // remains.
    if (XmlElement* old = node.firstChild(kAxisFontTag))
        node.removeChild(old);
    m_font.Save(node.appendChild(kAxisFontTag));
}
