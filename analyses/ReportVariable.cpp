/*
 * Keeps a report variable's key, layout and font in step with its axis, the analysis and the saved
 * file. New and opened variables both pass their key through SetVarId, which settles the key, the
 * link of an external data set and the default caption. A link to a Data column is separate and
 * needs BindExternalLink once the key is set.
 */
#include "analyses/ReportVariable.h"

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "charts/table/DatasetSpooler.h"
#include "core/nodes/ModelInterfaces.h"

namespace {

const QString kVariableFontTag = QStringLiteral("Font");

}  // namespace

MxReportVariable::MxReportVariable(MxAxisInfo* axis, const MxVarId& key, bool adHocChart)
    : m_axis(axis), m_key(key), m_layout{}
{
    m_layout.Decimals = NewVariableDecimals(key);
    m_layout.AdHocChart = adHocChart;
    m_layout.SelectRange = MxVariableRange(this);
    // A new variable shows in the project's table font, as its axis does;
    // one read from a file takes its own font there.
    MxCatchAnalysis* analysis = axis ? axis->Analysis() : nullptr;
    if (AMxProjectProperties* properties = analysis ? analysis->GetProjectProperties() : nullptr)
        m_font = properties->GetGridFont();
    SetPages({{QStringLiteral("Definition and layout"), PageKey::ReportVariable}});
}

MxReportVariable::~MxReportVariable() = default;

MxReportVariable* MxReportVariable::Make(MxAxisInfo* axis, const MxVarId& key,
                                         const QString& caption, bool adHocChart,
                                         const XmlElement* element)
{
    auto* variable = CreateNode<MxReportVariable>(
        {.Owner = axis,
         .Node = element,
         .Caption = caption.isEmpty() ? axis->VariableCaption(key) : caption,
         .ImageIndex = 29,
         .IconResName = QStringLiteral("VariableIcon"),
         .XmlTag = QStringLiteral("RepVar"),
         .HelpContext = NodeHelp::ReportVariable},
        axis, key, adHocChart);
    // The constructor stores the key unchecked, so a new variable passes it through SetVarId here;
    // Open does the same with a key read from an element.
    if (!element)
        variable->SetVarId(key);
    return variable;
}

IMxAxisInfo* MxReportVariable::GetAxis() const { return m_axis; }

bool MxReportVariable::IsSampleLevelCell() const
{
    const MxCatchAnalysis* analysis = m_axis ? m_axis->Analysis() : nullptr;
    if (!analysis)
        return true;
    auto recordLevel = [analysis](int axis) { return analysis->Axis(axis)->IsRecordLevelAxis(); };
    // A rows or columns variable looks only at the other two axes, while a pages variable tests
    // its own as well. With only the rows axis at record level, a rows variable gives true, a
    // columns or pages variable false.
    switch (m_axis->GetAxisIndex()) {
    case 0: return !recordLevel(1) && !recordLevel(2);
    case 1: return !recordLevel(0) && !recordLevel(2);
    default: return !recordLevel(2) && !recordLevel(1) && !recordLevel(0);
    }
}

void MxReportVariable::SetVarId(const MxVarId& key)
{
    MxCatchAnalysis* analysis = m_axis ? m_axis->Analysis() : nullptr;
    if (analysis && analysis->CheckVariableField(m_axis->GetAxisIndex(), key, false)) {
        m_key = EmptyVarId();
    } else {
        m_key = key;
        if (m_key.Kind == vkExternal)
            m_key.Link = this;
    }
    // Runs after the key is settled, so a key that was emptied gets the empty key's caption, not
    // that of the lost field.
    if (m_layout.UseDefaultLabel && m_axis)
        SetCaption(m_axis->VariableCaption(m_key));
}

void MxReportVariable::BindExternalLink()
{
    if (m_key.Kind != vkTableColumn)
        return;
    MxCatchAnalysis* analysis = m_axis ? m_axis->Analysis() : nullptr;
    IMxDBTable* data = analysis ? analysis->GetDataTable() : nullptr;
    IMxDBColumn* column = data ? data->GetColumnById(m_key.Unit) : nullptr;
    // A null at any step above leaves column null, and the cast then clears a link set earlier.
    m_key.Link = dynamic_cast<IMxVarLink*>(column);
}

void MxReportVariable::LoadExternalData(MxGroupTable& table)
{
    MxExternalDataSet(*this).LoadExternalData(table);
}

void MxReportVariable::Open(const XmlElement& node)
{
    AVisibleNodeComponentImpl::Open(node);
    // The layout is opened before SetVarId, which reads UseDefaultLabel from it to decide whether
    // to replace the caption.
    OpenVariableLayout(node, m_layout);
    MxVarId key;
    ReadVarIdAttrs(node, QString(), key);
    SetVarId(key);
    if (const XmlElement* font = node.firstChild(kVariableFontTag))
        m_font.Open(*font);
}

void MxReportVariable::Save(XmlElement& node)
{
    AVisibleNodeComponentImpl::Save(node);
    WriteVarIdAttrs(m_key, node, QString());
    node.setIntAttribute(QStringLiteral("numid"), GetId());
    SaveVariableLayout(m_layout, node);
    // The element may hold a font from an earlier save. Open takes the first one it finds, so a
    // second appended behind it would not be read.
    if (XmlElement* old = node.firstChild(kVariableFontTag))
        node.removeChild(old);
    m_font.Save(node.appendChild(kVariableFontTag));
}

void MxReportVariable::Teardown()
{
    // The axis is told before the base class tears the node down, and not at all once it is torn
    // down itself.
    if (m_axis && !m_axis->IsTornDown())
        m_axis->VariableRemoved(this);
    AVisibleNodeComponentImpl::Teardown();
}
