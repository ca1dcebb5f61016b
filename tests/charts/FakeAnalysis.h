/*
 * Answers the analysis, axis and report variable interfaces from public fields that a test fills
 * in before the code under test asks. The analysis holds its three axes by value and each axis
 * points back to it, so a caller can go from analysis to axis to report variable and back.
 * Variable lists, sort settings and the group table come straight from the fields, while the
 * averaging level is worked out from the variable id. The pointers to table, status display and
 * analysis are plain ones that nothing here frees, so what they point to must outlive their use.
 */
#pragma once

// A stand-in for the analysis that owns a summary table: variable lists,
// axis answers and sorting set by the test.

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "charts/table/AnalysisServices.h"
#include "charts/table/GroupTable.h"
#include "core/store/StdSchema.h"

// (kind, statistic, calcBy) with the page as percentage base, the rest 0.
inline MxVarId VarOf(int kind, int statistic, int calcBy = cbNone, int percentBase = pbPage)
{
    MxVarId v;
    // The casts check no range, so a number outside the enumeration passes through as given.
    v.Kind = static_cast<MxVarKind>(kind);
    v.Statistic = static_cast<MxStatistic>(statistic);
    v.CalcBy = static_cast<MxCalcBy>(calcBy);
    v.PercentBase = static_cast<MxPercentBase>(percentBase);
    return v;
}

class FakeReportVariable : public IMxReportVariable
{
public:
    explicit FakeReportVariable(const MxVarId& id, IMxAxisInfo* axis = nullptr,
                                const QString& label = QString())
        : m_id(id), m_axis(axis), m_label(label)
    {
    }
    MxVarId GetVarId() const override { return m_id; }
    QString GetLabel() const override { return m_label; }
    IMxAxisInfo* GetAxis() const override { return m_axis; }
    int GetNodeId() const override { return nodeId; }
    bool GetShowZeros() const override { return showZeros; }

    // Changes this object alone: the copy of the id that addVariable put in the axis' nodeIds
    // keeps its old value.
    void setVarId(const MxVarId& id) { m_id = id; }
    int nodeId = 0;
    bool showZeros = true;

private:
    MxVarId m_id;
    IMxAxisInfo* m_axis;
    QString m_label;
};

class FakeAxisInfo : public IMxAxisInfo
{
public:
    int index = 0;
    int groupField = 0;  // a Data field code (dfSpecies, dfDate ...)
    bool recordLevel = false;
    int timeInterval = 0;
    IMxCatchAnalysis* analysis = nullptr;
    std::set<QString> hidden;                // keys IsGroupShown rejects
    bool acceptsGroups = true;               // what IsGroupAccepted answers
    std::vector<FakeReportVariable> shown;   // the report variables
    std::map<int, MxVarId> nodeIds;          // node id -> report variable
    std::function<QString(const QString&)> label;
    QString caption;

    // A report variable with a caption and node id (also known by VarIdOfVariable).
    void addVariable(const QString& variableCaption, int nodeId, const MxVarId& id)
    {
        // Growing the vector can move its elements, so pointers obtained earlier from GetVariable
        // may dangle; add all variables before handing any out.
        shown.emplace_back(id, this, variableCaption);
        shown.back().nodeId = nodeId;
        // A repeated node id replaces the entry here, while shown keeps both variables.
        nodeIds[nodeId] = id;
    }
    QString GetCaption() const override { return caption; }

    int GetAxisIndex() const override { return index; }
    int GetGroupField() const override { return groupField; }
    int PredefinedFieldNo(int n) const override { return n; }
    bool IsRecordLevelAxis() const override { return recordLevel; }
    bool IsGroupShown(const QString& key, const AMxAxisGroupInfo&) const override
    {
        // Only the key decides; the group info is ignored.
        return !hidden.count(key);
    }
    QString GroupLabel(const QString& key) const override { return label ? label(key) : key; }
    bool VarIdOfVariable(int nodeId, MxVarId& varId) const override
    {
        auto it = nodeIds.find(nodeId);
        // For an unknown node id varId is left untouched, so callers must check the result first.
        if (it == nodeIds.end())
            return false;
        varId = it->second;
        return true;
    }
    int GetVariableCount() const override { return static_cast<int>(shown.size()); }
    IMxReportVariable* GetVariable(int i) const override
    {
        // The index is not checked and must lie in 0..GetVariableCount()-1. The cast is needed
        // because a const method has to return a non-const pointer.
        return const_cast<FakeReportVariable*>(&shown[static_cast<size_t>(i)]);
    }
    IMxCatchAnalysis* GetAnalysis() const override { return analysis; }
    int GetTimeInterval() const override { return timeInterval; }
    bool IsGroupAccepted(const AMxAxisGroupInfo&) const override { return acceptsGroups; }
    MxCalcBy DateSumCalcBy() const override { return recordLevel ? cbRecords : cbSamples; }
};

class FakeAnalysis : public IMxCatchAnalysis
{
public:
    FakeAnalysis()
    {
        for (int i = 0; i < 3; ++i) {
            axes[i].index = i;
            // The axes keep this object's address, so a copied analysis would have axes that still
            // lead to the original.
            axes[i].analysis = this;
        }
    }

    FakeAxisInfo axes[3];
    MxVarIdList variables[3];             // what CollectRequiredVariables lists
    std::vector<MxVarId> sampleVariables;  // IsSampleVariable
    std::vector<MxVarId> accumulated;      // level 1 whatever their statistic
    MxRowSort sortLoc = MxRowSort::None;
    int sortPar = -1;
    bool sortAsc = true;
    IStatusDisplay* status = nullptr;
    MxGroupTable* table = nullptr;

    // Lists the variables of an axis, in order (dependencies first).
    void list(int axis, std::initializer_list<MxVarId> ids)
    {
        // Appends without looking for duplicates, so a second call for the same axis extends its
        // list.
        for (const MxVarId& id : ids)
            variables[axis].push_back(MxVarIdObj{id});
    }
    // Variables whose cells the test seeds: the table leaves them alone.
    void seeded(std::initializer_list<MxVarId> ids) { accumulated.insert(accumulated.end(), ids); }

    bool IsSampleVariable(const MxVarId& v) const override { return contains(sampleVariables, v); }
    MxWalkLevel VariableAverageLevel(const MxVarId& v) const override
    {
        // Tested first so that a listed variable gets Record even when it is cumulative or its
        // statistic or kind is derived.
        if (contains(accumulated, v))
            return MxWalkLevel::Record;
        if (v.Cumulative || IsDerivedStatistic(v.Statistic))
            return MxWalkLevel::None;
        const int k = v.Kind;
        // Both ends of the range count as derived: vkBiomass and vkExternal give None, as does
        // everything between them.
        const bool derived = k == vkNone || k == vkCountCells || (k >= vkBiomass && k <= vkExternal);
        return derived ? MxWalkLevel::None : MxWalkLevel::Record;
    }
    IMxAxisInfo* GetAxis(int index) const override
    {
        return index >= 0 && index < 3 ? const_cast<FakeAxisInfo*>(&axes[index]) : nullptr;
    }
    // Replaces whatever the caller's list held, unlike AddVariableWithDependencies, which appends.
    void CollectRequiredVariables(int axis, MxVarIdList& list) override { list = variables[axis]; }
    void AddVariableWithDependencies(int, const MxVarId& v, MxVarIdList& list) override
    {
        // A variable already present keeps its place. No dependencies are added, so a test must
        // list them itself.
        for (const MxVarIdObj& o : list) {
            if (SameVarId(o.VarId, v))
                return;
        }
        list.push_back(MxVarIdObj{v});
    }
    MxRowSort GetSortLoc() const override { return sortLoc; }
    int GetSortPar() const override { return sortPar; }
    bool GetSortAsc() const override { return sortAsc; }
    IStatusDisplay* GetStatusDisplay() const override { return status; }
    MxGroupTable* GetGroupTable() const override { return table; }
    // What ConvertToVariableUnit does; without it the value is kept.
    std::function<double(double, const MxVarId&)> convert;
    double ConvertToVariableUnit(double value, const MxVarId& key) const override
    {
        return convert ? convert(value, key) : value;
    }

private:
    static bool contains(const std::vector<MxVarId>& list, const MxVarId& v)
    {
        // Compares with SameVarId, the same test of equality that AddVariableWithDependencies
        // uses.
        for (const MxVarId& x : list) {
            if (SameVarId(x, v))
                return true;
        }
        return false;
    }
};
