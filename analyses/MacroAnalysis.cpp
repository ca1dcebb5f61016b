/*
 * Gives preset analyses their building blocks: variable keys with fitting units and exclusions,
 * axes grouped by predefined columns of the data table, and default charts of their own placed
 * ahead of the inherited ones. Adding and finding a variable go through the same key builder, so
 * both must be called with the same kind, statistic, basis and restriction. The chart count, name
 * and creation helpers share one numbering and need the same number of own charts from the caller.
 */
#include "analyses/MacroAnalysis.h"

#include "analyses/AxisInfo.h"
#include "analyses/ReportVariable.h"
#include "core/nodes/ModelInterfaces.h"
#include "core/store/Units.h"

namespace {

// Relies on the statistics from msMean to msUpper95 being consecutive in their enumeration; one
// inserted between them would count as a spread too.
bool IsPresetSpreadStatistic(int statistic, int calcBy)
{
    return statistic >= msMean && statistic <= msUpper95 && (calcBy == cbRecords || calcBy == cbIndividuals);
}

} // namespace

MxVarId PresetVariableKey(int kind, int statistic, int calcBy, int restriction, int rankTest,
                          int rankLevel, int lengthUnit)
{
    MxVarId key;
    MakeVarId(static_cast<MxVarKind>(kind), static_cast<MxStatistic>(statistic), static_cast<MxCalcBy>(calcBy),
              restriction, rankTest, rankLevel, vkNone, false, false, pbPage, 0, nullptr, key);
    // Steers both choices below. Biomass is tested first, so even a mean biomass per record
    // excludes by weight and not by its own kind; a mean length per record excludes unknown
    // lengths.
    const bool spread = IsPresetSpreadStatistic(statistic, calcBy);
    // A record whose weight is unknown does not count for a biomass; a mean
    // or spread per record or individual leaves out the records whose own
    // value is unknown.
    if (kind == vkBiomass || kind == vkRelativeBiomass)
        key.ExcludeKind = vkWeight;
    else if (spread)
        key.ExcludeKind = static_cast<MxVarKind>(kind);
    // Sums of weight are shown in kg (the Weight column's unit 1); means per
    // record or individual stay in the column's first unit.
    switch (kind) {
    case vkWeight:
    case vkBiomass: key.Unit = spread ? 0 : 1; break;
    case vkRelativeBiomass: key.Unit = 0; break;
    case vkLength: key.Unit = lengthUnit; break;
    // Other kinds keep the unit MakeVarId gave the key.
    default: break;
    }
    return key;
}

int MxMacroAnalysis::DataFieldNo(int n) const
{
    IMxDBTable* table = GetDataTable();
    return table ? table->PredefinedFieldNo(n) : -1;
}

int MxMacroAnalysis::DataColumnId(int n) const
{
    IMxDBTable* table = GetDataTable();
    const int field = DataFieldNo(n);
    // Field numbers start at 1 and column positions at 0, so field 3 is read at position 2. The
    // test also catches the -1 of an unknown field.
    if (!table || field < 1 || field > table->GetColumnCount())
        return -1;
    return table->GetColumnIdAt(field - 1);
}

bool MxMacroAnalysis::ProjectHasLength() const
{
    AMxProjectProperties* properties = GetProjectProperties();
    return properties && properties->GetHasLength();
}

// Finds the position of the Length column's current unit in its unit list, the form a variable key
// needs. Projects without lengths, a missing column and an unlisted unit give 0, the first unit.
int MxMacroAnalysis::LengthUnitIndex() const
{
    if (!ProjectHasLength())
        return 0;
    IMxDBTable* table = GetDataTable();
    IMxDBColumn* column = table ? table->GetPredefinedColumn(dfLength) : nullptr;
    if (!column)
        return 0;
    const TUnit* current = column->GetCurrentUnit();
    const TUnits& units = column->GetUnits();
    for (size_t i = 0; i < units.size(); ++i) {
        // Compared by address: the current unit is expected to be one of the column's own unit
        // objects.
        if (units[i].get() == current)
            return static_cast<int>(i);
    }
    return 0;
}

MxVarId MxMacroAnalysis::PresetVariable(int kind, int statistic, int calcBy, int restriction, int rankTest,
                                        int rankLevel) const
{
    return PresetVariableKey(kind, statistic, calcBy, restriction, rankTest, rankLevel, LengthUnitIndex());
}

// Groups the rows into length classes one wide. Unknown lengths get no row, while empty classes
// are kept so that the length scale has no gaps.
void MxMacroAnalysis::SetLengthClassRows()
{
    SetGrouping(0, dfLength);
    MxAxisInfo* rows = Axis(0);
    rows->SetIntervalKind(MxIntervalKind::Fixed);
    rows->SetFixedInterval(1);
    rows->SetExcludeUnknown(true);
    rows->SetShowEmptyIntervals(true);
}

// Field number and column id are set together so that they name the same column. 0 clears the
// grouping; a column that cannot be found leaves -1 in both.
void MxMacroAnalysis::SetGrouping(int axis, int n)
{
    MxAxisInfo* info = Axis(axis);
    if (!info)
        return;
    if (n == 0) {
        info->SetGroupField(0);
        info->SetGroupId(0);
        return;
    }
    info->SetGroupField(DataFieldNo(n));
    info->SetGroupId(DataColumnId(n));
}

MxReportVariable* MxMacroAnalysis::AddPresetVariable(int axis, const QString& caption, int kind, int statistic,
                                                     int calcBy, int restriction, bool adHocChart)
{
    MxAxisInfo* info = Axis(axis);
    return info ? info->AddVariable(PresetVariable(kind, statistic, calcBy, restriction), caption, adHocChart)
                : nullptr;
}

// Rebuilds the key with the length unit in force now, so a length variable is looked up in the
// current unit, not the one it was added with.
MxReportVariable* MxMacroAnalysis::FindPresetVariable(int axis, int kind, int statistic, int calcBy,
                                                      int restriction) const
{
    MxAxisInfo* info = Axis(axis);
    return info ? info->FindVariableByKey(PresetVariable(kind, statistic, calcBy, restriction)) : nullptr;
}

int MxMacroAnalysis::DefaultChartCountWith(int ownCount) const
{
    return MxCatchAnalysis::GetDefaultChartCount() + (GetMakeDefaultCharts() ? ownCount : 0);
}

// Own charts take the first indexes. With two own names, index 1 is the second of them, while
// index 3 with offset 0 goes to the base as index 3, offset 2: the index stays as it is and the
// offset carries the shift.
QString MxMacroAnalysis::DefaultChartNameWith(const QStringList& ownNames, int index, int offset) const
{
    if (!GetMakeDefaultCharts())
        return MxCatchAnalysis::GetDefaultChartName(index, offset);
    const int ownCount = static_cast<int>(ownNames.size());
    if (index < ownCount)
        return ownNames.at(index);
    return MxCatchAnalysis::GetDefaultChartName(index, offset + ownCount);
}

// Uses the same split as DefaultChartNameWith, so that a chart is created under the name listed
// for its index.
IDiagramTarget* MxMacroAnalysis::CreateDefaultChartWith(int ownCount, int index, int offset, int page,
                                                        const std::function<IDiagramTarget*(int own)>& makeOwn)
{
    if (!GetMakeDefaultCharts())
        return MxCatchAnalysis::CreateDefaultChart(index, offset, page);
    if (index < ownCount)
        return makeOwn(index);
    return MxCatchAnalysis::CreateDefaultChart(index, offset + ownCount, page);
}

// Null when the analysis has no chart collections; callers pass that on as "no chart made".
IDiagramTarget* MxMacroAnalysis::NewOwnChart(int page, const QString& caption)
{
    IMxAnalysisChartCollections* collections = ChartCollections();
    return collections ? collections->CreateRunChart(caption, GetPageCaption(page)) : nullptr;
}
