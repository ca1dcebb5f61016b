/*
 * Keeps the address of a chart series in the summary table, reads and writes it as XML attributes,
 * and builds the legend name from it. The variable's axis and node id together lead to its key,
 * which GetVarDef looks up through the analysis and caches; whatever changes either of the two
 * must drop that cache. The class indexes play no part in the key. SeriesLegendName reads an id
 * through its getters and resolves captions and class labels through the analysis and its group
 * table.
 */
#include "charts/series/SeriesId.h"

#include "charts/table/AnalysisServices.h"
#include "charts/table/GroupTable.h"

namespace {

// Gives nullptr without an analysis or without that axis, so callers test the result before using
// it.
IMxAxisInfo* ReportAxis(const IMxCatchAnalysis* analysis, int axis)
{
    return analysis ? analysis->GetAxis(axis) : nullptr;
}

// Open and Save both take the attribute names from here, which keeps them in step.
QString AxisAttr(int axis)
{
    return QStringLiteral("Axis%1").arg(axis);
}

}  // namespace

std::unique_ptr<MxSeriesId> MxSeriesId::Create(IMxCatchAnalysis* analysis, const Address& address)
{
    auto id = std::make_unique<MxSeriesId>(analysis);
    id->m_varAxis = address.VarAxis;
    id->m_varNodeId = address.VarNodeId;
    id->m_groups[0] = address.Row;
    id->m_groups[1] = address.Column;
    id->m_groups[2] = address.Page;
    return id;
}

std::unique_ptr<MxSeriesId> MxSeriesId::CreateCopy(IMxCatchAnalysis* analysis, const MxSeriesId& source)
{
    // The cached key is not copied: the new id may belong to another analysis and looks its
    // variable up there. The meta-series is only a pointer, so both ids then refer to the same
    // object.
    auto id = std::make_unique<MxSeriesId>(analysis);
    id->m_varAxis = source.GetVarAxis();
    id->m_varNodeId = source.GetVarNodeId();
    id->m_includeVarName = source.GetIncludeVarName();
    for (int axis = 0; axis < 3; ++axis)
        id->m_groups[axis] = source.GetGroupIndex(axis);
    id->m_metaSeries = source.GetMetaSeries();
    return id;
}

std::unique_ptr<MxSeriesId> MxSeriesId::CreateFromXml(IMxCatchAnalysis* analysis, const XmlElement* node)
{
    // Without an element the member defaults stay, so each group is the total (-1). An element
    // that lacks an axis attribute gives class 0 for that axis instead.
    auto id = std::make_unique<MxSeriesId>(analysis);
    if (node)
        id->Open(*node);
    return id;
}

MxSeriesId::MxSeriesId(IMxCatchAnalysis* analysis) : m_analysis(analysis) {}

MxSeriesId::~MxSeriesId() = default;

int MxSeriesId::GetGroupIndex(int axis) const
{
    return axis >= 0 && axis < 3 ? m_groups[axis] : SeriesGroup::NotChosen;
}

void MxSeriesId::SetVarAxis(int axis)
{
    m_varAxis = axis;
    // The key was found on the old axis, so the next GetVarDef has to search again.
    m_varDef.reset();
}

void MxSeriesId::SetGroupIndex(int axis, int index)
{
    // An index outside 0..2 is ignored, matching GetGroupIndex, which answers NotChosen for it.
    if (axis >= 0 && axis < 3)
        m_groups[axis] = index;
}

void MxSeriesId::SetVarNodeId(int id)
{
    m_varNodeId = id;
    m_varDef.reset();
}

MxVarId MxSeriesId::GetVarDef() const
{
    // Only a successful lookup is cached. A failed one returns the empty key and is tried again at
    // the next call, so a variable that turns up later is still found.
    if (!m_varDef) {
        MxVarId key = EmptyVarId();
        if (IMxAxisInfo* axis = ReportAxis(m_analysis, m_varAxis); axis && axis->VarIdOfVariable(m_varNodeId, key))
            m_varDef = key;
        else
            return EmptyVarId();
    }
    return *m_varDef;
}

bool MxSeriesId::IsMean() const
{
    return IsMeanVarId(GetVarDef());
}

void MxSeriesId::Open(const XmlElement& node)
{
    // Everything is read before anything is kept: a damaged integer ends
    // the read with the id as it was.
    const int varAxis = XmlReadInt32Def(node, QStringLiteral("Reg"), 0);
    const int varNodeId = XmlReadInt32Def(node, QStringLiteral("RegVarId"), 0);
    const bool includeVarName = XmlReadBoolDef(node, QStringLiteral("InclVN"), true);
    int groups[3];
    for (int axis = 0; axis < 3; ++axis)
        groups[axis] = XmlReadInt32Def(node, AxisAttr(axis), 0);
    m_varAxis = varAxis;
    m_varNodeId = varNodeId;
    m_includeVarName = includeVarName;
    for (int axis = 0; axis < 3; ++axis)
        m_groups[axis] = groups[axis];
    // Axis and node id may both have changed, so the cached key goes too.
    m_varDef.reset();
}

void MxSeriesId::Save(XmlElement& node) const
{
    // The cast keeps the low eight bits, which leaves axes 0 to 2 unchanged.
    node.setIntAttribute(QStringLiteral("Reg"), static_cast<quint8>(m_varAxis));
    node.setIntAttribute(QStringLiteral("RegVarId"), m_varNodeId);
    node.setBoolAttribute(QStringLiteral("InclVN"), m_includeVarName);
    for (int axis = 0; axis < 3; ++axis)
        node.setIntAttribute(AxisAttr(axis), m_groups[axis]);
}

QString SeriesLegendName(const MxSeriesId* id, bool withGroups)
{
    if (!id)
        return QString();
    const IMxCatchAnalysis* analysis = id->GetAnalysis();
    QString result;
    if (IMxAxisInfo* axis = ReportAxis(analysis, id->GetVarAxis()); axis && id->GetIncludeVarName())
        if (IMxReportVariable* variable = axis->VariableOfNode(id->GetVarNodeId()))
            result = variable->GetCaption();
    if (!withGroups)
        return result;
    const MxGroupTable* table = analysis ? analysis->GetGroupTable() : nullptr;
    // Without a table each axis counts 0 classes: a total then adds nothing, and a class index of
    // 0 or more counts as missing.
    auto classes = [&](int axis) { return table ? table->GroupCount(axis) : 0; };
    auto append = [&](int axis, int group) {
        // MxAxis::Key does not check its index, so the group is tested against the table's number
        // of groups first; otherwise the key stays empty.
        const QString key = table && group < table->NumberOfGroups(axis) ? table->Axis(axis).Key(group) : QString();
        IMxAxisInfo* info = ReportAxis(analysis, axis);
        const QString label = info ? info->GroupLabel(key) : key;
        result = result.isEmpty() ? label : result + QStringLiteral(": ") + label;
    };
    bool total = false;
    bool missing = false;
    // Columns, then rows: a chosen class names the series and ends the walk.
    for (int axis : {1, 0}) {
        // With a column total and row class 1, the name is the caption and the row label: the
        // early return drops the total noted before and never looks at the page. NotChosen and
        // AllExceptTotal are negative and match no branch.
        const int group = id->GetGroupIndex(axis);
        if (group == SeriesGroup::Total && classes(axis) > 0) {
            total = true;
        } else if (group >= 0 && group < classes(axis)) {
            append(axis, group);
            // Missing can only be set here by a column class beyond the table, which spoils the
            // name even when the row class exists.
            return missing ? QStringLiteral("NA") : result;
        } else if (group >= classes(axis)) {
            missing = true;
        }
    }
    // Reached only when neither a column nor a row class was found.
    const int page = id->GetGroupIndex(2);
    if (page == SeriesGroup::Total && classes(2) > 0) {
        total = true;
        if (result.isEmpty())
            result = QStringLiteral("Overall");
    } else if (page >= 0 && page < classes(2)) {
        append(2, page);
    } else if (page >= classes(2)) {
        missing = true;
    }
    // The prefix comes last, so it also covers "Overall": page totals without a caption give
    // "Total: Overall". Plain "Total" remains for a column or row total when neither caption nor
    // page supplied text.
    if (total)
        result = result.isEmpty() ? QStringLiteral("Total") : QStringLiteral("Total: ") + result;
    return missing ? QStringLiteral("NA") : result;
}

int ScatterSeriesAxis(int plotType)
{
    switch (plotType) {
    case 3:
    case 4: return 1;
    case 5: return 0;
    default: return -1;
    }
}

int BasePlotType(int plotType)
{
    // Types 0 and 3 map to themselves, so folding an already folded type changes nothing.
    switch (plotType) {
    case 1: return 0;
    case 4: return 3;
    default: return plotType;
    }
}
