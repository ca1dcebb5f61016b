#pragma once

#include "analyses/VariableLayout.h"
#include "charts/table/AnalysisServices.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/VisibleNode.h"

class MxAxisInfo;

// One statistic an analysis shows along one of its axes: its variable key
// (what is computed) and how the report table shows its cells.  A node
// under its axis, stored as "RepVar".  For an external data set the key is
// linked to the variable itself, which reads the data file named by its
// label.
class MxReportVariable : public AVisibleNodeComponentImpl,
                         public IMxReportVariable,
                         public IMxVarLink,
                         public IMxExternalDataSet
{
    Q_OBJECT
public:
    MxReportVariable(MxAxisInfo* axis, const MxVarId& key, bool adHocChart);
    ~MxReportVariable() override;

    // A new variable under the axis (element: read from it).
    static MxReportVariable* Make(MxAxisInfo* axis, const MxVarId& key, const QString& caption,
                                  bool adHocChart, const XmlElement* element);

    IMxAxisInfo* GetAxis() const override;
    MxAxisInfo* Axis() const { return m_axis; }
    MxVarId GetVarId() const override { return m_key; }
    // The node's caption answers for the variable as well.
    QString GetCaption() const override { return AVisibleNodeComponentImpl::GetCaption(); }
    int GetNodeId() const override { return GetId(); }
    const MxVarId& VarId() const { return m_key; }
    // How the report table shows the variable's cells.
    const MxVariableLayout& Layout() const { return m_layout; }
    int GetDecimals() const { return m_layout.Decimals; }
    bool GetShowZeros() const override { return m_layout.ShowZeros; }
    int GetColor() const { return m_layout.Color; }
    bool GetConditionalFormat() const { return m_layout.ConditionalFormat; }
    bool GetMarkNew() const { return m_layout.MarkNew; }
    double GetValue() const { return m_value; }
    int GetConditionalColor() const { return m_layout.ConditionalColor; }
    MxVariableRange& GetSelectRange() { return m_layout.SelectRange; }
    const MxVariableRange& GetSelectRange() const { return m_layout.SelectRange; }
    int GetAlignment() const { return m_layout.Alignment; }
    bool GetBorder() const { return m_layout.Border; }
    // The variable's cells are sample-level: no axis it meets is
    // record-level.
    bool IsSampleLevelCell() const;
    bool GetUseDefaultLabel() const { return m_layout.UseDefaultLabel; }
    bool GetThousandSeparator() const { return m_layout.ThousandSeparator; }
    KIVFont& GetFont() { return m_font; }
    const KIVFont& GetFont() const { return m_font; }
    bool GetZerosInRed() const { return m_layout.ZerosInRed; }
    bool GetAdHocChart() const { return m_layout.AdHocChart; }
    QString GetLabel() const override { return m_layout.Label; }

    // A key whose field is gone becomes the empty key (with a warning); an
    // external data set is linked to this variable; with the default label
    // the caption follows the key.
    void SetVarId(const MxVarId& key);
    void SetDecimals(int value) { m_layout.Decimals = value; }
    void SetShowZeros(bool value) { m_layout.ShowZeros = value; }
    void SetColor(int value) { m_layout.Color = value; }
    void SetConditionalFormat(bool value) { m_layout.ConditionalFormat = value; }
    void SetMarkNew(bool value) { m_layout.MarkNew = value; }
    void SetValue(double value) { m_value = value; }
    void SetConditionalColor(int value) { m_layout.ConditionalColor = value; }
    void SetAlignment(int value) { m_layout.Alignment = value; }
    void SetBorder(bool value) { m_layout.Border = value; }
    void SetUseDefaultLabel(bool value) { m_layout.UseDefaultLabel = value; }
    void SetThousandSeparator(bool value) { m_layout.ThousandSeparator = value; }
    void SetZerosInRed(bool value) { m_layout.ZerosInRed = value; }
    void SetAdHocChart(bool value) { m_layout.AdHocChart = value; }
    void SetLabel(const QString& value) { m_layout.Label = value; }
    // A table-column key is linked to the Data column with the key's Unit
    // as node id (none when it is gone).
    void BindExternalLink();

    // IMxVarLink / IMxExternalDataSet
    IMxExternalDataSet* ExternalDataSet() override { return this; }
    void LoadExternalData(MxGroupTable& table) override;

    // --- node -------------------------------------------------------------
    bool CanCopy() const override { return true; }
    QString GetFrameTitle() const override { return QStringLiteral("variable"); }
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

protected:
    void Teardown() override;

private:
    MxAxisInfo* m_axis;
    MxVarId m_key;
    MxVariableLayout m_layout;
    KIVFont m_font;
    double m_value = 0;
};
