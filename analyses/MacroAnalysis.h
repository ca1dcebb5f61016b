#pragma once

// The preset analyses: kinds 1 to 9 of the kind table.  Each is a general
// analysis whose axes, sort and standardisation a new analysis of the kind
// gets from ApplyPreset; some make charts of their own ahead of the ad-hoc
// charts of their variables.  This is the base they share.
//
// A kind (say MxFooAnalysis, kind 5):
//   class MxFooAnalysis : public MxMacroAnalysis
//   {
//       using MxMacroAnalysis::MxMacroAnalysis;
//       int GetAnalysisKind() const override { return 5; }
//       void ApplyPreset() override
//       {
//           SetGrouping(0, dfLength);                      // rows by Length
//           AddPresetVariable(2, "Number", vkIndividuals, msSum, cbNone);
//       }
//       // Two own charts ahead of the ad-hoc ones:
//       int GetDefaultChartCount() const override { return DefaultChartCountWith(2); }
//       QString GetDefaultChartName(int i, int offset) const override
//       {
//           return DefaultChartNameWith({"LFQ", "Catch curve"}, i, offset);
//       }
//       IDiagramTarget* CreateDefaultChart(int i, int offset, int page) override
//       {
//           return CreateDefaultChartWith(2, i, offset, page,
//                                         [&](int own) { return MakeOwnChart(own, page); });
//       }
//   };
//   // In the kind family's registration function, which InstallAnalyses
//   // (and a test that inserts the kind) calls:
//   RegisterAnalysisKind<MxFooAnalysis>(5);
//
// ApplyPreset runs only when a new analysis is initialised (MxCatchAnalysis::
// Initialize without an element); an analysis read from a project file or
// pasted keeps the axes of its XML.

#include <functional>

#include <QStringList>

#include "analyses/Analysis.h"
#include "analyses/AnalysisManager.h"
#include "charts/table/VarId.h"
#include "core/store/StdSchema.h"

class MxAnalysisChart;
class MxReportVariable;

// The key of a preset variable when the Length column's current unit is at
// list position LengthUnit: the key of MakeVarId (percentage base page, no
// exclusion, unit 0), then the exclusion kind and unit the kind and
// statistic call for.
MxVarId PresetVariableKey(int kind, int statistic, int calcBy, int restriction, int rankTest,
                          int rankLevel, int lengthUnit);

class MxMacroAnalysis : public MxCatchAnalysis
{
    Q_OBJECT
public:
    using MxCatchAnalysis::MxCatchAnalysis;

    bool IsMacroAnalysis() const override { return true; }

    // The field number of standard field N in the Data table; -1 when the
    // project has no Data table or no such field.
    int DataFieldNo(int n) const;
    // The node id of the Data column at that field; -1 when none.
    int DataColumnId(int n) const;
    // The list position of the Length column's current unit; 0 without a
    // Length column.
    int LengthUnitIndex() const;
    // The key of a preset variable in this project (PresetVariableKey).
    MxVarId PresetVariable(int kind, int statistic, int calcBy, int restriction = 0, int rankTest = 0,
                           int rankLevel = 0) const;

protected:
    // --- for the presets ----------------------------------------------------
    // Groups axis Axis by standard field N (0: by sample).
    void SetGrouping(int axis, int n);
    // Rows by Length in fixed classes of 1, unknown lengths left out and
    // empty classes shown: the rows of the length presets.
    void SetLengthClassRows();
    // Adds the preset variable to the axis; nullptr when the axis refused it.
    MxReportVariable* AddPresetVariable(int axis, const QString& caption, int kind, int statistic, int calcBy,
                                        int restriction = 0, bool adHocChart = false);
    // The variable of the axis with the preset key; nullptr when the user
    // removed it.
    MxReportVariable* FindPresetVariable(int axis, int kind, int statistic, int calcBy,
                                         int restriction = 0) const;
    // True when the project has a Length column.
    bool ProjectHasLength() const;

    // --- the default charts of a kind with OwnCount charts of its own ------
    // What its three overrides answer: with "make default charts" on, the
    // own charts come first (0 .. OwnCount-1) and the inherited charts
    // follow with their offset moved on by OwnCount; off, only the
    // inherited charts.
    int DefaultChartCountWith(int ownCount) const;
    QString DefaultChartNameWith(const QStringList& ownNames, int index, int offset) const;
    IDiagramTarget* CreateDefaultChartWith(int ownCount, int index, int offset, int page,
                                           const std::function<IDiagramTarget*(int own)>& makeOwn);
    // A new chart of the run in the analysis' chart collection, captioned
    // Caption and titled by the page's caption; none without a collection.
    // The kind shapes it when it is an analysis chart (a test's stand-in
    // collection may make something else).
    IDiagramTarget* NewOwnChart(int page, const QString& caption);
};

// Makes Kind's analyses as T through the analysis collection from now on.
template <class T>
void RegisterAnalysisKind(int kind)
{
    MxAnalysisManager::RegisterKindMaker(kind, [](MxAnalysisManager& manager, const XmlElement* element) -> MxCatchAnalysis* {
        return CreateNode<T>({.Owner = &manager, .Node = element}, &manager);
    });
}
