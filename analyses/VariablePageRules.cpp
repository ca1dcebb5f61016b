/*
 * Decides what the page for editing a report variable offers and turns its values into a key. The
 * functions cover the kinds on offer, the entries of the basis, percentage and unit boxes, the
 * state of the controls and the final MxVarId. They take plain values, some with the axis, through
 * which they reach the analysis and its Data table, and they keep nothing between calls. An axis
 * without an analysis is accepted: the helpers then give null, an empty text or a standard name.
 */
#include "analyses/VariablePageRules.h"

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryTableFile.h"
#include "core/store/StdSchema.h"
#include "core/store/Units.h"

namespace {

// Label codes that select the auxiliary statistics 2..5 of a key (sums of
// squares, of reciprocals and the two cross products) for checking a
// table by hand.
const char* const kAuxiliaryCodes[4] = {
    "1D20018E973D39E3E79528F7A65F8D41",
    "DE2488E2444EE860FB7E15784F49F348",
    "E570EF7F72AF23F9413882D7C89EECF5",
    "D9194FF3F99CEEE698F49877B3F3D0C3",
};

bool AxisGroupedBySpecies(const MxAxisInfo* axis)
{
    if (!axis)
        return false;
    const int species = axis->PredefinedFieldNo(dfSpecies);
    // Only a positive number counts as a field, so a missing species field cannot match an axis
    // that has no group field either.
    return species > 0 && axis->GetGroupField() == species;
}

IMxDBTable* DataTableOf(const MxAxisInfo& axis)
{
    MxCatchAnalysis* analysis = axis.Analysis();
    return analysis ? analysis->GetDataTable() : nullptr;
}

// The column's own caption comes first, so a renamed column appears under the name the user knows;
// the standard field name is the fallback.
QString FieldLabelOfKind(int kind, const MxAxisInfo& axis)
{
    const int code = VarKindToDataField(kind);
    IMxDBTable* table = DataTableOf(axis);
    IMxDBColumn* column = table ? table->GetPredefinedColumn(code) : nullptr;
    return column ? column->GetCaption() : DataFieldName(code);
}

QString PrimaryCaption(const MxAxisInfo& axis)
{
    MxCatchAnalysis* analysis = axis.Analysis();
    return analysis ? analysis->GetPrimaryCaption() : QString();
}

TDataSourceTable* SourceOf(const MxAxisInfo& axis)
{
    MxCatchAnalysis* analysis = axis.Analysis();
    return analysis ? analysis->GetDataSource() : nullptr;
}

bool KindHasUnits(int kind)
{
    return kind == vkWeight || kind == vkLength || kind == vkSampleRaising2 || kind == vkBiomass ||
           kind == vkRelativeBiomass;
}

// The column whose units a kind's unit box lists (Weight for the biomass
// kinds).
IMxDBColumn* UnitColumnOfKind(int kind, const MxAxisInfo& axis)
{
    IMxDBTable* table = DataTableOf(axis);
    if (!table)
        return nullptr;
    const int code = (kind == vkBiomass || kind == vkRelativeBiomass) ? int(dfWeight) : VarKindToDataField(kind);
    return code > 0 ? table->GetPredefinedColumn(code) : nullptr;
}

bool KindIn(int kind, std::initializer_list<int> kinds)
{
    for (int k : kinds) {
        if (k == kind)
            return true;
    }
    return false;
}

}  // namespace

// A label equal to one of the codes wins over the checked button. Otherwise the button decides,
// and with none checked (a negative value) the statistic of the key is kept. The position in the
// array is added to msSumOfSquares, so the codes must stay in the order of the statistics.
int SelectedStatistic(const QString& label, int checkedStatistic, int keyStatistic)
{
    for (int i = 0; i < 4; ++i) {
        if (label == QLatin1String(kAuxiliaryCodes[i]))
            return msSumOfSquares + i;
    }
    return checkedStatistic >= 0 ? checkedStatistic : keyStatistic;
}

// The reverse of the lookup in SelectedStatistic: a key with an auxiliary statistic can be shown
// by its code and is read back as the same statistic. The range test also keeps the index inside
// the array.
QString AuxiliaryStatisticCode(int statistic)
{
    if (statistic < msSumOfSquares || statistic > msSumTimesIndividuals)
        return QString();
    return QLatin1String(kAuxiliaryCodes[statistic - msSumOfSquares]);
}

// The first test that refuses the kind ends the function, and a kind that no test names is
// offered.
bool IsKindOffered(int kind, int category, const MxAxisInfo& axis)
{
    IMxDBTable* table = DataTableOf(axis);
    if (KindIn(kind, {vkLength, vkStratum, vkStation, vkSettingType, vkGonadalStage,
                      vkSampleRaising1, vkSampleRaising2})) {
        if (!table || !table->GetPredefinedColumn(VarKindToDataField(kind)))
            return false;
    }
    // Category 0 means no filter by category.
    if (category != 0 && VarKindCategory(kind) != category)
        return false;
    if (kind == vkBasicSamples)
        return false;
    MxCatchAnalysis* analysis = axis.Analysis();
    AMxProjectProperties* properties = analysis ? analysis->GetProjectProperties() : nullptr;
    // vkLength has to pass this test as well as the column test above: the column alone is not
    // enough when the project properties say that there are no lengths.
    if ((kind == vkLength || kind == vkConditionFactor) && !(properties && properties->GetHasLength()))
        return false;
    if ((kind == vkMaturity || kind == vkInvestigation) &&
        !(properties && properties->GetHasGonadalStage()))
        return false;
    const MxAxisInfo* rows = analysis ? analysis->Axis(0) : nullptr;
    const MxAxisInfo* columns = analysis ? analysis->Axis(1) : nullptr;
    const bool rowsOrColumns = AxisGroupedBySpecies(rows) || AxisGroupedBySpecies(columns);
    if (kind == vkSpeciesCount)
        return rowsOrColumns;
    if (kind == vkShannon || kind == vkEvenness) {
        const MxAxisInfo* opposite = analysis ? analysis->Axis(OppositeAxis(axis.GetAxisIndex())) : nullptr;
        // For a variable on the pages (axis 2) species on either the rows or the columns will do.
        // For the other axes it is the opposite axis that must be grouped by species, because the
        // index is taken over the species there.
        return (axis.GetAxisIndex() == 2 && rowsOrColumns) || AxisGroupedBySpecies(opposite);
    }
    return true;
}

QString KindName(int kind, const MxAxisInfo& axis)
{
    if (kind >= vkIndividuals && kind <= vkRank)
        return FieldLabelOfKind(kind, axis);
    return VarKindName(kind, PrimaryCaption(axis));
}

QString KindHelp(int kind, const MxAxisInfo& axis)
{
    QString help;
    TDataSourceTable* source = SourceOf(axis);
    // The raising kinds describe effort by its label 1 or 2, the remaining kinds by the
    // absolute-effort unit; without a data source that text is empty.
    if (kind >= vkIndividuals && kind <= vkRank)
        help = QStringLiteral("Returns the sum of ") + FieldLabelOfKind(kind, axis);
    else if (kind == vkSampleRaising1 || kind == vkSampleRaising2)
        help = VarKindDescription(kind, PrimaryCaption(axis),
                                  source ? source->GetEffortLabel(kind == vkSampleRaising1 ? 1 : 2) : QString());
    else
        help = VarKindDescription(kind, PrimaryCaption(axis), source ? source->GetAbsEffortUnit() : QString());
    if (kind == vkFrequency)
        help += QStringLiteral(" If percent then denominator is total sample size.");
    return help;
}

MxChoiceList CalcByChoices(int kind, int statistic, int previous, const MxAxisInfo& axis)
{
    MxChoiceList list;
    // A statistic below msMean is not calculated by any count, so the single entry cbNone is all
    // there is to select.
    if (statistic < msMean) {
        list.Items.append({KindName(vkNone, axis), cbNone});
        list.Selected = 0;
        return list;
    }
    list.Enabled = true;
    const bool extreme = statistic == msMin || statistic == msMax;
    for (int base : {cbRecords, cbIndividuals, cbEffort, cbSamples}) {
        // A smallest or largest value can be taken over records or samples but not per individual
        // or per unit of effort, so two entries remain.
        if (extreme && base != cbRecords && base != cbSamples)
            continue;
        list.Items.append({KindName(CalcByVarKind(base), axis), base});
    }
    for (int i = 0; i < list.Items.size(); ++i) {
        if (list.Items.at(i).Value == previous)
            list.Selected = i;
    }
    // Reached when the previous basis is not in the list. The fallback is a position, not a basis:
    // 1 is cbIndividuals in the full list and cbSamples in the short list of minimum and maximum.
    if (list.Selected < 0)
        list.Selected = KindIn(kind, {vkIndividuals, vkWeight, vkLength, vkGonadalStage}) ? 1 : 0;
    return list;
}

MxChoiceList PercentBaseChoices(int statistic, int current, int axisIndex)
{
    MxChoiceList list;
    if (statistic != msPercent)
        return list;
    list.Enabled = true;
    // Variables on the pages axis get a list that ends at pbColumn.
    const int last = axisIndex == 2 ? pbColumn : pbPage;
    for (int base = pbTable; base <= last; ++base) {
        QString name;
        PercentBaseName(base, name);
        list.Items.append({name, base});
    }
    // The current choice is taken as a position, so one beyond the end of a shorter list falls
    // back to the first entry.
    list.Selected = current >= 0 && current < list.Items.size() ? current : 0;
    return list;
}

// One box serves three purposes: a link to external data, a choice among table columns, or a list
// of units. The kind decides which, and the caption changes with it.
MxUnitChoices UnitChoices(int kind, int statistic, int previousIndex, const MxAxisInfo& axis)
{
    MxUnitChoices u;
    if (kind == vkExternal) {
        u.LabelCaption = QStringLiteral("&Link:");
        u.LinkShown = true;
        u.Shown = false;
        return u;
    }
    u.LabelCaption = kind == vkTableColumn ? QStringLiteral("&Column:") : QStringLiteral("&Unit:");
    if (kind == vkTableColumn) {
        u.List.Enabled = true;
        if (IMxDBTable* table = DataTableOf(axis)) {
            // Field numbers run from 1, while GetColumnIdAt counts from 0. The item keeps the
            // column's id rather than its position, which is what VariableCaption passes to
            // ColumnCaptionById for such a key.
            for (int fieldNo = 1; fieldNo <= table->GetColumnCount(); ++fieldNo) {
                IMxDBColumn* column = table->GetColumnByFieldNo(fieldNo);
                const TFieldDef* def = column ? column->GetFieldDef() : nullptr;
                if (!def)
                    continue;
                // Numbers, dates and times, and calculated (variant) fields.
                if (IsNumericFieldType(def->DataType) || IsDateOrTimeFieldType(def->DataType) ||
                    def->DataType == ftCalculated || def->InternalCalc)
                    u.List.Items.append({column->GetCaption(), table->GetColumnIdAt(fieldNo - 1)});
            }
        }
    } else if (KindHasUnits(kind)) {
        if (IMxDBColumn* column = UnitColumnOfKind(kind, axis)) {
            const TUnits& units = column->GetUnits();
            for (size_t i = 0; i < units.size(); ++i)
                u.List.Items.append({units[i]->Name, static_cast<int>(i)});
            // A ratio has no unit, so the box is disabled and, through Shown below, hidden. The
            // items and the selected position are still filled in.
            u.List.Enabled = !units.empty() && statistic != msPercent && statistic != msVariationCoef;
        }
    }
    u.Shown = u.List.Enabled;
    if (!u.List.Items.isEmpty())
        u.List.Selected = previousIndex >= 0 && previousIndex < u.List.Items.size() ? previousIndex : 0;
    return u;
}

// The steps build on each other: Checked is first brought to a statistic the kind allows,
// Cumulative is cleared once its control is settled, and SumTotals follows from Cumulative. The
// caller has to take the values returned here, since they can differ from the input.
MxVariableRefresh VariableRefresh(const MxVariableRefreshInput& in)
{
    MxVariableRefresh r;
    const int k = in.Kind;
    r.Checked = in.Checked;
    r.Cumulative = in.Cumulative;
    r.SumTotals = in.SumTotals;

    r.MeanEnabled = !(k == vkCountCells || k == vkFrequency || (k >= vkBiomass && k <= vkExternal));
    r.StatisticsEnabled = k != vkExternal;
    const bool sumOrPercent = r.Checked == msSum || r.Checked == msPercent;
    // Changing the kind from weight to vkFrequency while a mean is checked ends here with msSum.
    if (!r.MeanEnabled && !sumOrPercent)
        r.Checked = msSum;

    if ((k >= vkBasicSamples && k <= vkFrequency) || k == vkSpeciesCount)
        r.NoneCaption = QStringLiteral("&Count");
    else
        r.NoneCaption = r.MeanEnabled ? QStringLiteral("&Sum") : QStringLiteral("&None");
    r.NoneEnabled = true;
    r.PercentEnabled = true;
    // Cumulating needs a sequence of rows or columns, so it is not offered on the pages (axis 2),
    // nor for statistics above msMean.
    r.CumulativeEnabled = in.AxisIndex != 2 && r.Checked <= msMean;
    r.GonadalEnabled = in.GonadalAvailable;

    if (k == vkCountCells || (k >= vkSpeciesCount && k <= vkInvestigation)) {
        if (r.Checked == msPercent)
            r.Checked = msSum;
        r.PercentEnabled = false;
    }
    // Adding up dates or factors gives no meaningful number, so sum and percentage are closed for
    // these kinds and a checked one turns into the mean.
    if ((k >= vkDate && k <= vkYear) || k == vkConversionFactor || k == vkConditionFactor) {
        if (r.Checked == msSum || r.Checked == msPercent)
            r.Checked = msMean;
        r.NoneEnabled = false;
        r.PercentEnabled = false;
        r.CumulativeEnabled = false;
    }

    if (!r.CumulativeEnabled)
        r.Cumulative = false;
    // Cumulative values and summed totals exclude each other, and Cumulative wins when both are
    // set.
    r.SumTotalsEnabled = in.CalcByEnabled && !r.Cumulative;
    if (r.Cumulative)
        r.SumTotals = false;
    r.ExcludeCaption = (k == vkBiomass || k == vkRelativeBiomass)
                           ? QStringLiteral("E&xclude zero weight values")
                           : QStringLiteral("E&xclude unknown/zero values");
    r.RestrictionsEnabled = !in.SampleVariable && k != vkExternal;
    return r;
}

MxVarId BuildVarId(const MxVariablePageValues& v)
{
    MxVarKind exclude = vkNone;
    // The exclusion names the kind whose unknown or zero values are left out. Biomass is judged by
    // the weight behind it, which matches the caption VariableRefresh gives the box.
    if (v.ExcludeZero)
        exclude = (v.Kind == vkBiomass || v.Kind == vkRelativeBiomass) ? vkWeight : static_cast<MxVarKind>(v.Kind);
    const qint32 flags = (v.Rank ? vrRankTest : 0) | (v.NumberIsOne ? vrSingleIndividual : 0) |
                         (v.Mature ? vrMature : 0) | (v.Gonadal ? vrStaged : 0);
    // An empty unit box selects no unit: the key is then the one the
    // analysis makes for the kind (unit 0), so that the table finds it
    // where another key is derived from it (a percentage behind Shannon's
    // index) and does not sum the same values twice.
    const qint32 unit = v.Unit < 0 ? 0 : v.Unit;
    MxVarId key;
    MakeVarId(static_cast<MxVarKind>(v.Kind), static_cast<MxStatistic>(v.Statistic),
              static_cast<MxCalcBy>(v.CalcBy), flags, v.RankTest, v.RankLevel, exclude, v.Cumulative,
              v.SumTotals, static_cast<MxPercentBase>(v.PercentBase), unit, nullptr, key);
    return key;
}

QString ExternalDataLabel(const QString& path)
{
    // Both separators are searched, so paths of either style work. Without one the result is -1
    // and mid(0) keeps the whole text. "data\cpue.v2.csv" gives "cpue".
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return CutAtFirstDot(path.mid(slash + 1));
}
