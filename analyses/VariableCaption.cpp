/*
 * Builds a caption from a prefix for cumulation and statistic, the name of the kind, its unit, and
 * the basis that means and spreads are calculated by. VariableCaption settles the unit first,
 * because the name of one kind depends on it, then the name, then prefix and basis, and joins them
 * at the end. Whatever depends on the analysis is asked of the source, so no state is kept between
 * calls.
 */
#include "analyses/VariableCaption.h"

#include "core/store/StdSchema.h"

namespace {

// For other kinds key.Unit must not be looked up as a unit: vkTableColumn, for one, keeps a column
// id there.
bool HasUnit(int kind)
{
    return kind == vkWeight || kind == vkLength || kind == vkSampleRaising2 ||
           kind == vkBiomass || kind == vkRelativeBiomass;
}

}  // namespace

QString VariableCaption(const MxVarId& key, const IMxCaptionSource& source)
{
    const int kind = key.Kind;
    const bool fieldPresent = source.VariableFieldPresent(key);
    QString unit;
    // Percentages and coefficients of variation are ratios in which the unit cancels out.
    if (fieldPresent && HasUnit(kind) && key.Statistic != msPercent &&
        key.Statistic != msVariationCoef)
        unit = source.UnitName(kind, key.Unit);

    QString name;
    QString suffix;
    switch (kind) {
    case vkNone: name = QStringLiteral("?"); break;
    case vkBasicSamples: name = QStringLiteral("N(b)"); break;
    case vkSamples: name = QStringLiteral("N"); break;
    case vkBioRecords: name = QStringLiteral("REC"); break;
    case vkCountCells: name = QStringLiteral("Count"); break;
    case vkFrequency: name = QStringLiteral("FRQ"); break;
    case vkDate: name = QStringLiteral("Date"); break;
    case vkDayOfYear: name = QStringLiteral("Yearday"); break;
    case vkDayOfMonth: name = QStringLiteral("Monthday"); break;
    case vkDayOfWeek: name = QStringLiteral("Weekday"); break;
    case vkWeek: name = QStringLiteral("Week"); break;
    case vkMonth: name = QStringLiteral("Month"); break;
    case vkYear: name = QStringLiteral("Year"); break;
    case vkIndividuals: name = QStringLiteral("No"); break;
    case vkWeight: name = source.StandardColumnCaption(dfWeight); break;
    case vkLength: name = source.StandardColumnCaption(dfLength); break;
    case vkAbsoluteEffort: name = source.AbsEffortUnit(); break;
    case vkSampleRaising1: name = source.RelativeEffortName(); break;
    // The duration name stands in only when the field has no unit: the unit
    // itself is the name otherwise (not the unit twice).
    case vkSampleRaising2: name = unit.isEmpty() ? source.DurationName() : QString(); break;
    case vkConversionFactor: name = QStringLiteral("X~Fac"); break;
    case vkConditionFactor: name = QStringLiteral("K"); break;
    case vkBiomass: name = QStringLiteral("Biomass"); break;
    case vkRelativeBiomass:
        name = QStringLiteral("Biomass");
        // Kept apart from the name so that the unit can go between them: with the units "kg" and
        // "set" the result is "Biomass (kg)/set".
        suffix = QLatin1Char('/') + source.AbsEffortUnit();
        break;
    case vkRelativeImportance: name = QStringLiteral("IRI"); break;
    case vkSpeciesCount: name = QStringLiteral("# Species"); break;
    case vkShannon: name = QStringLiteral("H`"); break;
    case vkEvenness: name = QStringLiteral("J`"); break;
    case vkMaturity: name = QStringLiteral("%MAT"); break;
    case vkInvestigation: name = QStringLiteral("%INV"); break;
    case vkExternal: name = source.ExternalDataName(key); break;
    case vkTableColumn: name = source.ColumnCaptionById(key.Unit); break;
    default:
        // When the Data field is gone, its standard name replaces the label the source can no
        // longer give.
        if (kind >= vkStratum && kind <= vkRank) {
            const int code = VarKindToDataField(kind);
            name = fieldPresent ? source.FieldLabel(code) : DataFieldName(code);
        }
        break;
    }
    if (!unit.isEmpty())
        name = name.isEmpty() ? unit : name + QStringLiteral(" (") + unit + QLatin1Char(')');
    name += suffix;

    QString prefix = key.Cumulative ? QStringLiteral("CUM") : QString();
    QString basis;
    const int statistic = key.Statistic;
    if (statistic == msSum) {
        if (kind == vkBasicSamples || kind == vkSamples || kind == vkBioRecords ||
            kind == vkAbsoluteEffort)
            prefix += QLatin1Char('#');
    } else if (statistic == msPercent) {
        prefix += QLatin1Char('%');
    } else if (statistic >= msMean && statistic <= msUpper95) {
        QString label;
        if (key.CalcBy == cbEffort)
            label = source.AbsEffortUnit();
        else
            CalcByLabel(key.CalcBy, label);
        basis = QLatin1Char('/') + label;
        static const char* const kSpreadNames[] = {"Min", "Max", "SD", "SE",
                                                   "CV", "-95%CI", "+95%CI"};
        // A mean shows only its basis. The spreads index the names by their distance from msMin,
        // so msMin + 2 gives "SD", and the array has to keep the order of the statistics.
        if (statistic >= msMin)
            prefix += QString::fromLatin1(kSpreadNames[statistic - msMin]);
    }
    // The space is added once, after all parts of the prefix, so a cumulative percentage starts
    // with "CUM% " and a plain sum of weight with no space at all.
    if (!prefix.isEmpty())
        prefix += QLatin1Char(' ');
    return prefix + name + basis;
}
