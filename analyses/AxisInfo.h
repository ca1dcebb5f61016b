#pragma once

#include <vector>

#include "analyses/AxisKeys.h"
#include "charts/table/AnalysisServices.h"
#include "core/drawing/KIVFont.h"
#include "core/nodes/DynamicCollection.h"

class MxCatchAnalysis;
class MxReportVariable;
class IMxDBTable;

// One report axis of an analysis (0 rows, 1 columns, 2 pages): how records
// are grouped into classes along it, how a class is labelled, and the
// report variables it carries (its children, in the order they were added).
// The key and label rules are those of AxisKeys.h over the axis' settings;
// the axis answers them for the Data table of its analysis.
class MxAxisInfo : public MxDynamicCollectionImpl, public IMxAxisInfo
{
    Q_OBJECT
public:
    MxAxisInfo(MxCatchAnalysis* analysis, int axisIndex);
    ~MxAxisInfo() override;

    // The axis of an analysis, under its node.
    static MxAxisInfo* Make(MxCatchAnalysis* analysis, int axisIndex);

    const MxAxisGrouping& Grouping() const { return m_grouping; }
    MxAxisGrouping& Grouping() { return m_grouping; }

    // --- IMxAxisInfo and the rest of the axis' answers --------------------
    int GetAxisIndex() const override { return m_axisIndex; }
    // The node's caption answers for the axis as well.
    QString GetCaption() const override { return MxDynamicCollectionImpl::GetCaption(); }
    int GetGroupField() const override { return m_grouping.GroupField; }
    // GroupId when positive, else GroupField.
    int GetGroupId() const { return m_grouping.GroupKeyId(); }
    int GetGroupKeyId() const override { return m_grouping.GroupKeyId(); }
    int GetTimeInterval() const override { return m_grouping.TimeInterval; }
    int GetTimeType() const { return m_grouping.TimeType; }
    MxIntervalKind GetIntervalKind() const { return m_grouping.IntervalKind; }
    int GetFixedInterval() const { return m_grouping.FixedInterval; }
    int GetIntervalPower() const { return m_grouping.IntervalPower; }
    int GetBinOrigin() const { return m_binOrigin; }
    const std::vector<MxUserInterval>& GetUserIntervals() const { return m_grouping.UserIntervals; }
    IMxCatchAnalysis* GetAnalysis() const override;
    MxCatchAnalysis* Analysis() const { return m_analysis; }
    bool GetShowCode() const { return m_grouping.ShowCode; }
    int GetVariableCount() const override { return GetCount(); }
    IMxReportVariable* GetVariable(int index) const override;
    MxReportVariable* Variable(int index) const;
    // The first variable whose key is the same (SameVarId); nullptr none.
    MxReportVariable* FindVariableByKey(const MxVarId& key) const;
    MxReportVariable* FindVariableById(int id) const;
    bool VarIdOfVariable(int nodeId, MxVarId& varId) const override;
    // The node id of FindVariableByKey; -1 none.
    int IdOfVarId(const MxVarId& key) const;
    QString GroupLabel(const QString& key) const override;
    QString GroupLabel(const QString& key, bool lowOnly) const;
    QString GetGroupCaption() const;
    // What the grouping lets into the axis' classes (AxisSelectionText).
    QString GetSelectionText() const;
    bool GetShowEmptyIntervals() const { return m_grouping.ShowEmptyIntervals; }
    bool GetLnBins() const { return m_grouping.LnBins; }
    bool GetUseLog10() const { return m_grouping.UseLog10; }
    bool GetNameByLowInt() const { return m_grouping.NameByLowInt; }
    bool IsRecordLevelAxis() const override;
    QString VariableCaption(const MxVarId& key) const;
    bool GetCondensed() const { return m_grouping.Condensed; }
    bool GetMakeRestGroup() const { return m_grouping.MakeRestGroup; }
    KIVFont& GetFont() { return m_font; }
    const KIVFont& GetFont() const { return m_font; }
    bool IsGroupShown(const QString& key, const AMxAxisGroupInfo& info) const override;
    bool GroupHasData(const AMxAxisGroupInfo& info) const { return info.IsFromData(); }
    bool IsGroupAccepted(const AMxAxisGroupInfo& info) const override { return GroupHasData(info); }
    // The first variable of that kind; nullptr none.
    MxReportVariable* FindVariableByKind(int kind) const;
    int PredefinedFieldNo(int code) const override;
    // The grouping field's value of the Data table's current record is the
    // column's unknown value (only with ExcludeUnknown).
    bool IsCurrentValueUnknown() const;
    bool GetExcludeUnknown() const { return m_grouping.ExcludeUnknown; }
    // Records for a record-level axis, else samples.
    MxCalcBy GetCountingBase() const;
    MxCalcBy DateSumCalcBy() const override { return GetCountingBase(); }
    bool IsOrderedAxis() const;
    bool IsTimeAxis() const;

    // Species on the rows axis, shown by Latin name, makes the font italic.
    void SetGroupField(int field);
    void SetGroupId(int id) { m_grouping.GroupId = id; }
    void SetTimeInterval(int value) { m_grouping.TimeInterval = value; }
    void SetTimeType(int value) { m_grouping.TimeType = value; }
    void SetIntervalKind(MxIntervalKind value) { m_grouping.IntervalKind = value; }
    void SetFixedInterval(int value) { m_grouping.FixedInterval = value; }
    void SetIntervalPower(int value) { m_grouping.IntervalPower = value; }
    void SetBinOrigin(int value) { m_binOrigin = value; }
    void SetUserIntervals(const std::vector<MxUserInterval>& list);
    void SetShowCode(bool value) { m_grouping.ShowCode = value; }
    // A new variable (its field gone: refused with the warning, nullptr).
    // A caption other than the key's default label turns the default label
    // off.
    MxReportVariable* AddVariable(const MxVarId& key, const QString& caption, bool adHocChart);
    void SetShowEmptyIntervals(bool value) { m_grouping.ShowEmptyIntervals = value; }
    void SetLnBins(bool value) { m_grouping.LnBins = value; }
    void SetUseLog10(bool value) { m_grouping.UseLog10 = value; }
    void SetNameByLowInt(bool value) { m_grouping.NameByLowInt = value; }
    void SetCondensed(bool value) { m_grouping.Condensed = value; }
    void SetMakeRestGroup(bool value) { m_grouping.MakeRestGroup = value; }
    void SetExcludeUnknown(bool value) { m_grouping.ExcludeUnknown = value; }
    // A variable is being removed: tells the analysis.
    void VariableRemoved(IMxReportVariable* variable);
    // Binds the variables' links; Cache keeps the record-level answer until
    // the next call.
    void PrepareRun(bool cache);

    // --- node -------------------------------------------------------------
    void Execute(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void Update(MxDataAction& action, bool& Handled, bool& ToChildren) override;
    void GetActionIds(QList<int>& ids) override;
    void Remove(AVisibleNodeComponentImpl* child) override;
    AVisibleNodeComponentImpl* CreateChild(const XmlElement& element) override;
    QString GetClipboardFormatName() const override { return ClipboardFormat::AxisItem; }
    bool CanPaste() const override { return ClipboardHoldsChild(); }
    QString GetDetail() const override { return GetGroupCaption(); }
    void Open(const XmlElement& node) override;
    void Save(XmlElement& node) override;

private:
    MxCatchAnalysis* m_analysis;
    int m_axisIndex;
    MxAxisGrouping m_grouping;
    int m_binOrigin = 0;
    KIVFont m_font;
    bool m_runCache = false;
    mutable bool m_recordLevelKnown = false;
    mutable bool m_recordLevelValue = false;
};
