/*
 * Builds, names, stores and derives MxVarId values, which state the quantity a table variable
 * shows, how it is summarised and what it is divided by. Saving and loading pass the kind,
 * statistic and calculation base through code tables, so the numbers in a project need not match
 * the internal ones. For ratios, DenominatorVarId turns one identifier into that of its divisor,
 * and EmptyVarId stands for having none. MeanBaseKind, DenominatorSquareStatistic and
 * CrossProductStatistic choose the matching sums for the same special cases. Lookups for unit
 * factors and analysis kinds complete the set. The only data kept between calls are constants, so
 * the functions need no particular call order.
 */
#include "charts/table/VarId.h"

#include <climits>
#include <optional>

#include "core/base/Error.h"
#include "core/store/Units.h"
#include "core/files/Xml.h"

namespace {

// Stored code of each internal code.
const int kStoredKind[VarKindCount] = {0,  1,  2,  4,  36, 3,  5,  6,  7,  8,  9,  10, 11,
                                       12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23, 22, 24,
                                       25, 26, 27, 28, 35, 29, 30, 31, 32, 33, 34};
// Internal statistic 6 is stored as 14, which shifts the next ones down by one: 7 is stored as 6
// and 14 as 13, while 15 and 16 match again. An entry's position is the internal code, so
// reordering the enumeration means reordering this table, and changing a value alters how existing
// projects are read.
const int kStoredStatistic[StatisticCount] = {0, 1, 2, 3, 4, 5, 14, 6, 7,
                                              8, 9, 10, 11, 12, 13, 15, 16};
// Internal codes 1 and 2 trade places in storage; the others are stored unchanged.
const int kStoredCalcBy[CalcByCount] = {0, 2, 1, 3, 4, 5};

// N is deduced from the array itself, so the range check follows the table's size. A code outside
// the table gives -1, which is no entry in any of the three tables and therefore reads back as
// unknown.
template <int N>
int toStored(const int (&table)[N], int code)
{
    return code >= 0 && code < N ? table[code] : -1;
}

// Inverse of toStored by linear search. The first match wins, so the values in a table must be
// distinct or a code would not survive saving and loading.
template <int N>
int fromStored(const int (&table)[N], int stored)
{
    for (int i = 0; i < N; ++i) {
        if (table[i] == stored)
            return i;
    }
    return -1;
}

// The statistic is set to msSum explicitly; the other fields keep what MxVarId's own
// initialisation gives them.
MxVarId makeEmpty()
{
    MxVarId v;
    v.Statistic = msSum;
    return v;
}

// An integer attribute; nothing when absent or when its text is no integer.
std::optional<qint64> readInt(const XmlElement& node, const QString& name)
{
    // Absence is tested first so that callers can tell a missing attribute from one holding 0.
    // Only EConvertError is turned into "nothing"; another exception would pass through to the
    // caller.
    if (!node.hasAttribute(name))
        return std::nullopt;
    try {
        return XmlTextToInt(node.attribute(name));
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

// Keeps the low 32 bits instead of rejecting large values, so a number written as unsigned still
// restores its bit pattern: 4294967295 becomes -1. A missing or unreadable attribute gives 0.
qint32 readInt32(const XmlElement& node, const QString& name)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(readInt(node, name).value_or(0))));
}

// Keeps the low 8 bits, so 300 becomes 44 and -1 becomes 255; a missing or unreadable attribute
// gives 0.
quint8 readByte(const XmlElement& node, const QString& name)
{
    return static_cast<quint8>(readInt(node, name).value_or(0));
}

// Missing and unreadable text both count as false, so a damaged flag does not stop loading.
bool readBool(const XmlElement& node, const QString& name)
{
    if (!node.hasAttribute(name))
        return false;
    try {
        return XmlTextToBool(node.attribute(name));
    } catch (const EConvertError&) {
        return false;
    }
}

}  // namespace

// Fills varId field by field. With vkNone as the kind nothing is written, so varId keeps its
// previous content and is not reset to empty.
void MakeVarId(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy, qint32 restrictions,
               qint32 rankTest, qint32 rankLevel, MxVarKind excludeKind, bool cumulative,
               bool sumTotals, MxPercentBase percentBase, qint32 unit, IMxVarLink* link,
               MxVarId& varId)
{
    if (kind == vkNone)
        return;
    varId.Kind = kind;
    varId.Statistic = statistic;
    varId.CalcBy = calcBy;
    varId.Restrictions = restrictions;
    varId.RankTest = rankTest;
    varId.RankLevel = rankLevel;
    varId.ExcludeKind = excludeKind;
    varId.Cumulative = cumulative;
    varId.SumTotals = sumTotals;
    varId.PercentBase = percentBase;
    varId.Unit = unit;
    varId.Link = link;
}

// The one shared instance is built on the first call and lives until the program ends, so the
// returned reference may be kept. HasDenominator compares against it.
const MxVarId& EmptyVarId()
{
    static const MxVarId empty = makeEmpty();
    return empty;
}

bool IsMeanVarId(const MxVarId& varId)
{
    return varId.Statistic == msMean;
}

// Works on a copy in which only the statistic changes, so the deviation covers the same kind,
// restrictions, ranking and base as the given variable.
MxVarId SDVarId(const MxVarId& varId)
{
    MxVarId sd = varId;
    sd.Statistic = msStdDev;
    return sd;
}

// An axis other than 0 to 2 gives a null string.
QString AxisName(int axis)
{
    switch (axis) {
    case 0:
        return QStringLiteral("Rows");
    case 1:
        return QStringLiteral("Columns");
    case 2:
        return QStringLiteral("Pages");
    default:
        return QString();
    }
}

QString AxisAttrName(int axis)
{
    return QStringLiteral("Axis") + QString::number(axis);
}

// The sample unit name enters only the two sample kinds: with "haul", vkSamples gives "# haul
// samples". Codes without a name return a null string, which callers can test for.
QString VarKindName(int kind, const QString& sampleUnitName)
{
    switch (kind) {
    case vkNone: return QStringLiteral("None");
    case vkBasicSamples: return QStringLiteral("# Basic ") + sampleUnitName + QStringLiteral(" samples");
    case vkSamples: return QStringLiteral("# ") + sampleUnitName + QStringLiteral(" samples");
    case vkBioRecords: return QStringLiteral("# Biological records");
    case vkCountCells: return QStringLiteral("Count cells");
    case vkFrequency: return QStringLiteral("Frequency of occurrance");
    case vkDate: return QStringLiteral("Date");
    case vkDayOfYear: return QStringLiteral("Day of year");
    case vkDayOfMonth: return QStringLiteral("Day of month");
    case vkDayOfWeek: return QStringLiteral("Day of week");
    case vkWeek: return QStringLiteral("Week");
    case vkMonth: return QStringLiteral("Month");
    case vkYear: return QStringLiteral("Year");
    case vkIndividuals: return QStringLiteral("# Individuals");
    case vkWeight: return QStringLiteral("Weight");
    case vkLength: return QStringLiteral("Length");
    case vkAbsoluteEffort: return QStringLiteral("Absolute effort");
    case vkSampleRaising1: return QStringLiteral("Sample raising 1.");
    case vkSampleRaising2: return QStringLiteral("Sample raising 2.");
    case vkConversionFactor: return QStringLiteral("Conversion factor");
    case vkConditionFactor: return QStringLiteral("Condition factor");
    case vkBiomass: return QStringLiteral("Biomass");
    case vkRelativeBiomass: return QStringLiteral("Relative biomass");
    case vkRelativeImportance: return QStringLiteral("Index of relative importance");
    case vkSpeciesCount: return QStringLiteral("Count of species");
    case vkShannon: return QStringLiteral("Shannon's index");
    case vkEvenness: return QStringLiteral("Relative evenness");
    case vkMaturity: return QStringLiteral("Maturity percentage");
    case vkInvestigation: return QStringLiteral("Investigation percentage");
    case vkExternal: return QStringLiteral("External dataset");
    case vkTableColumn: return QStringLiteral("Table column");
    default: return QString();  // 16..21 and unknown codes
    }
}

// The switch supplies the end of a sentence and the common opening is added at the return. The
// result is therefore never empty, not even for an unknown kind, so use VarKindName to detect one.
// secondName appears only in the texts for effort, sample raising and relative biomass.
QString VarKindDescription(int kind, const QString& sampleUnitName, const QString& secondName)
{
    QString d;
    switch (kind) {
    case vkNone: d = QStringLiteral("Variable not selected."); break;
    case vkBasicSamples:
        d = QStringLiteral("number of primary sample units at the lowest physical level (each ")
            + sampleUnitName
            + QStringLiteral(" unit). Standardization will take place at this level.");
        break;
    case vkSamples:
        d = QStringLiteral("number of primary samples = the physical sample size = # individual ")
            + sampleUnitName + QStringLiteral(" observations = # PSUs");
        break;
    case vkBioRecords:
        d = QStringLiteral("number of biological records = the sample size at biological level = "
                           "# individual observations of biological variables.");
        break;
    case vkCountCells:
        d = QStringLiteral("the number of cells that contain numbers <> 0 in the matrix report table");
        break;
    case vkFrequency:
        d = QStringLiteral("number of primary sample units (N) in which biological occurrance "
                           "(presence) by group element is observed.");
        break;
    case vkDate:
        d = QStringLiteral("mean date of observations. The unit of spread statistics is in number of days.");
        break;
    case vkDayOfYear: d = QStringLiteral("mean day of year"); break;
    case vkDayOfMonth: d = QStringLiteral("mean day of month"); break;
    case vkDayOfWeek: d = QStringLiteral("mean day of week"); break;
    case vkWeek: d = QStringLiteral("mean week"); break;
    case vkMonth: d = QStringLiteral("mean month"); break;
    case vkYear: d = QStringLiteral("mean year"); break;
    case vkIndividuals: d = QStringLiteral("number of individual biological organisms."); break;
    case vkWeight: d = QStringLiteral("weight of individuals."); break;
    case vkLength: d = QStringLiteral("length of individuals."); break;
    case vkAbsoluteEffort:
        d = QStringLiteral("absolute effort (summed # ") + secondName + QStringLiteral(" or samples).");
        break;
    case vkSampleRaising1:
    case vkSampleRaising2: d = QStringLiteral("sum of ") + secondName; break;
    case vkConversionFactor:
        d = QStringLiteral("mean raising factor for standardizing catch rates (CPUE) to given standard values.");
        break;
    case vkConditionFactor:
        d = QStringLiteral("Fulton's mean condition factor = 100*W/L^3. [W]=g, [L]=cm.");
        break;
    case vkBiomass: d = QStringLiteral("biomass = #Individuals * Mean weight per individual"); break;
    case vkRelativeBiomass: d = QStringLiteral("relative biomass = Biomass per ") + secondName; break;
    case vkRelativeImportance: d = QStringLiteral("index of relative importance = (%W+%N)*%F."); break;
    case vkSpeciesCount: d = QStringLiteral("number of species (# Species)."); break;
    case vkShannon:
        d = QStringLiteral("Shannon's index of species diversity = -%No * ln(%No).");
        break;
    case vkEvenness: d = QStringLiteral("relative evenness = Shannon's Index / Ln(#Species)."); break;
    case vkMaturity:
        d = QStringLiteral("percentage of mature individuals = % (sum of mature individuals / "
                           "sum of all individuals with gonadal stages).");
        break;
    case vkInvestigation:
        d = QStringLiteral("percentage of individuals with gonadal investigations = % (sum of all "
                           "individuals with gonadal stages / All individuals).");
        break;
    case vkExternal:
        // 0x00B7 is the middle dot, repeated three times to picture the caption of the button the
        // text refers to.
        d = QStringLiteral("data obtained from an external connected text file of matching dimension. "
                           "Connect by pressing [")
            + QString(3, QChar(0x00B7)) + QStringLiteral("] on link.");
        break;
    case vkTableColumn: d = QStringLiteral("field value given by selected column in the Data table"); break;
    default: break;
    }
    return QStringLiteral("Returns the ") + d;
}

// The groups are ranges of enumerators, so their order matters: a kind inserted between vkDate and
// vkYear falls into category 3 without any change here. Whatever no test catches, unknown codes
// included, ends up in category 1.
int VarKindCategory(int kind)
{
    if (kind >= vkDate && kind <= vkYear)
        return 3;
    if (kind >= vkAbsoluteEffort && kind <= vkConversionFactor)
        return 2;
    if (kind >= vkConditionFactor && kind <= vkInvestigation)
        return 4;
    if (kind == vkExternal)
        return 5;
    return 1;
}

// Plain sums and the subtotal statistics fall to the default and give false. A newly added
// statistic also counts as not derived until it is listed here.
bool IsDerivedStatistic(int statistic)
{
    switch (statistic) {
    case msHalfWidth95:
    case msPercent:
    case msMean:
    case msStdDev:
    case msStdError:
    case msVariationCoef:
    case msLower95:
    case msUpper95:
        return true;
    default:
        return false;
    }
}

// label is written only for the four bases listed. For any other value the caller's text stays, so
// it should be set before the call.
void CalcByLabel(int calcBy, QString& label)
{
    switch (calcBy) {
    case cbRecords: label = QStringLiteral("REC"); break;
    case cbIndividuals: label = QStringLiteral("NO"); break;
    case cbBasicSamples: label = QStringLiteral("N(b)"); break;
    case cbSamples: label = QStringLiteral("N"); break;
    default: break;  // the effort base is named by the caller
    }
}

// Gives the kind whose total serves as the divisor for a calculation base; cbNone and unknown
// codes give vkNone. MeanBaseKind overrides this choice for individuals and weight.
MxVarKind CalcByVarKind(int calcBy)
{
    switch (calcBy) {
    case cbRecords: return vkBioRecords;
    case cbIndividuals: return vkIndividuals;
    case cbEffort: return vkAbsoluteEffort;
    case cbBasicSamples: return vkBasicSamples;
    case cbSamples: return vkSamples;
    default: return vkNone;
    }
}

// Two bases share a level in two cases: individuals are counted on records, and effort is taken
// per sample.
MxWalkLevel CalcByLevel(int calcBy)
{
    switch (calcBy) {
    case cbRecords:
    case cbIndividuals: return MxWalkLevel::Record;
    case cbBasicSamples: return MxWalkLevel::BasicSample;
    case cbEffort:
    case cbSamples: return MxWalkLevel::Sample;
    default: return MxWalkLevel::None;
    }
}

// Length by individuals is divided by vkIndividuals, but Weight by individuals by vkBioRecords.
// Likewise, by effort, Length uses vkAbsoluteEffort and Weight uses vkSamples. The remaining bases
// are the same for every kind.
MxVarKind MeanBaseKind(int kind, int calcBy)
{
    // A ratio of # Individuals or Weight has one observation per record
    // (by individuals) or per sample (by effort).
    if (!IsNotIndividualsOrWeight(kind)) {
        if (calcBy == cbIndividuals)
            return vkBioRecords;
        if (calcBy == cbEffort)
            return vkSamples;
    }
    return CalcByVarKind(calcBy);
}

// Returns msSumOfSquares in exactly the two cases where MeanBaseKind replaces the usual base. The
// conditions here, there and in CrossProductStatistic must change together, or the sums of one
// ratio would no longer belong to each other.
MxStatistic DenominatorSquareStatistic(int kind, int calcBy)
{
    if (!IsNotIndividualsOrWeight(kind) && (calcBy == cbIndividuals || calcBy == cbEffort))
        return msSumOfSquares;
    return msSum;
}

// Companion of DenominatorSquareStatistic: where that asks for squares, this names the sum of
// products with the matching divisor, individuals or effort. Weight by effort gives
// msSumTimesEffort, while Length by effort stays at msSum.
MxStatistic CrossProductStatistic(int kind, int calcBy)
{
    if (!IsNotIndividualsOrWeight(kind)) {
        if (calcBy == cbIndividuals)
            return msSumTimesIndividuals;
        if (calcBy == cbEffort)
            return msSumTimesEffort;
    }
    return msSum;
}

// Only the two sample levels have a subtotal statistic of their own; Record and None use the plain
// sum.
MxStatistic LevelSubtotalStatistic(MxWalkLevel level)
{
    if (level == MxWalkLevel::BasicSample)
        return msBasicSubtotal;
    if (level == MxWalkLevel::Sample)
        return msSampleSubtotal;
    return msSum;
}

// A frequency counts samples in which something occurs, so its percentage is taken of the number
// of samples. Other kinds are a percentage of their own total.
MxVarKind PercentBaseKind(int kind)
{
    return kind == vkFrequency ? vkSamples : static_cast<MxVarKind>(kind);
}

// True for every other code, unknown ones included. The ratio functions above negate it to pick
// out the two special kinds.
bool IsNotIndividualsOrWeight(int kind)
{
    return kind != vkIndividuals && kind != vkWeight;
}

// The cases are tried in order: a calculation base first, then a percentage, then maturity and
// investigation. A percentage that also has a calculation base is therefore divided by that base.
// Restrictions, ranking and excluded kind are carried over in each of these cases, so numerator
// and divisor cover the same selection.
MxVarId DenominatorVarId(const MxVarId& v)
{
    MxVarId r = v;
    // A mean Weight by individuals becomes the sum of vkBioRecords. CalcBy is cleared because the
    // divisor is itself a plain sum; left in place, it would ask for a divisor of its own.
    if (v.CalcBy != cbNone) {
        r.Kind = MeanBaseKind(v.Kind, v.CalcBy);
        r.Statistic = msSum;
        r.CalcBy = cbNone;
        return r;
    }
    // A percentage, maturity or investigation: a plain sum of the page.
    r.Statistic = msSum;
    // These fields shape how the numerator is shown or linked. Resetting them makes the divisor
    // one uncumulated total for the page in the default unit.
    r.CalcBy = cbNone;
    r.Cumulative = false;
    r.SumTotals = false;
    r.PercentBase = pbPage;
    r.Unit = 0;
    r.Link = nullptr;
    // Must precede the kind tests: a percentage keeps its own kind, even for vkMaturity, and is
    // divided by the sum of that same kind.
    if (v.Statistic == msPercent)
        return r;
    if (v.Kind == vkMaturity) {
        r.Kind = vkIndividuals;
        // The flag is added to the restrictions already present, so maturity is divided by the
        // staged individuals within the same selection. Investigation below omits the flag because
        // its divisor is all individuals, staged or not.
        r.Restrictions = v.Restrictions | vrStaged;
        return r;
    }
    if (v.Kind == vkInvestigation) {
        r.Kind = vkIndividuals;
        return r;
    }
    return EmptyVarId();
}

// Derives the whole divisor and compares it with the empty identifier, so the answer follows
// DenominatorVarId without repeating its rules.
bool HasDenominator(const MxVarId& varId)
{
    return !SameVarId(DenominatorVarId(varId), EmptyVarId());
}

// Like CalcByLabel, leaves name untouched for an unknown base, so the caller's earlier text stays.
void PercentBaseName(int base, QString& name)
{
    switch (base) {
    case pbTable: name = QStringLiteral("Table"); break;
    case pbPage: name = QStringLiteral("Page"); break;
    case pbRow: name = QStringLiteral("Row"); break;
    case pbColumn: name = QStringLiteral("Column"); break;
    default: break;
    }
}

// Each pair below uses one table in both directions: StoredVarKind(4) is 36 and
// VarKindOfStored(36) is 4. All six return -1 for a code they don't know, so check the result
// before casting it to an enumeration.
int StoredVarKind(int kind) { return toStored(kStoredKind, kind); }
int VarKindOfStored(int stored) { return fromStored(kStoredKind, stored); }
int StoredStatistic(int statistic) { return toStored(kStoredStatistic, statistic); }
int StatisticOfStored(int stored) { return fromStored(kStoredStatistic, stored); }
int StoredCalcBy(int calcBy) { return toStored(kStoredCalcBy, calcBy); }
int CalcByOfStored(int stored) { return fromStored(kStoredCalcBy, stored); }

// Sets every stored field, falling back to a default where an attribute is missing or unreadable.
// varId.Link is not stored and stays as the caller left it. The prefix lets several identifiers
// share one node.
void ReadVarIdAttrs(const XmlElement& node, const QString& prefix, MxVarId& varId)
{
    auto attr = [&prefix](const char* suffix) { return prefix + QLatin1String(suffix); };
    auto mapped = [](std::optional<qint64> stored, int (*back)(int)) {
        // The range is checked before narrowing; otherwise 4294967297 would be cut to 1 and pass
        // for a valid code. Missing, too large and unknown codes all give -1, and each caller
        // chooses its own default.
        if (!stored || *stored < INT_MIN || *stored > INT_MAX)
            return -1;
        return back(static_cast<int>(*stored));
    };

    const int kind = mapped(readInt(node, attr("BAS")), VarKindOfStored);
    varId.Kind = static_cast<MxVarKind>(kind < 0 ? vkNone : kind);

    const std::optional<qint64> sta = readInt(node, attr("STA"));
    const int statistic = mapped(sta, StatisticOfStored);
    // Two different defaults: a missing attribute means msBasicSubtotal, whereas one that is
    // present but unreadable or unknown means msSum. This is why sta is kept beside the mapped
    // result.
    varId.Statistic = !sta ? msBasicSubtotal
                           : static_cast<MxStatistic>(statistic < 0 ? msSum : statistic);

    varId.Restrictions = readInt32(node, attr("RES"));
    varId.RankTest = readInt32(node, attr("RTE"));
    varId.RankLevel = readInt32(node, attr("RLE"));
    const int calcBy = mapped(readInt(node, attr("CL")), CalcByOfStored);
    varId.CalcBy = static_cast<MxCalcBy>(calcBy < 0 ? cbNone : calcBy);
    varId.Cumulative = readBool(node, attr("CUM"));
    varId.SumTotals = readBool(node, attr("SUT"));
    varId.Unit = readInt32(node, attr("VUN"));
    // The percent base and the excluded kind are stored as internal codes, without a table.
    // Renumbering either enumeration would change the meaning of saved projects, even where the
    // table for BAS is adjusted.
    varId.PercentBase = static_cast<MxPercentBase>(readByte(node, attr("PBA")));
    varId.ExcludeKind = static_cast<MxVarKind>(readByte(node, attr("VEZ")));
}

// Counterpart of ReadVarIdAttrs; suffixes and encodings must match in both. Defaults are written
// as well, which matters for STA because leaving out msSum would read back as msBasicSubtotal. A
// code missing from its table is written as -1 and read back as vkNone, msSum or cbNone.
void WriteVarIdAttrs(const MxVarId& varId, XmlElement& node, const QString& prefix)
{
    auto attr = [&prefix](const char* suffix) { return prefix + QLatin1String(suffix); };
    node.setIntAttribute(attr("BAS"), StoredVarKind(varId.Kind));
    node.setIntAttribute(attr("STA"), StoredStatistic(varId.Statistic));
    node.setIntAttribute(attr("RES"), varId.Restrictions);
    node.setIntAttribute(attr("RTE"), varId.RankTest);
    node.setIntAttribute(attr("RLE"), varId.RankLevel);
    node.setIntAttribute(attr("CL"), StoredCalcBy(varId.CalcBy));
    node.setBoolAttribute(attr("CUM"), varId.Cumulative);
    node.setBoolAttribute(attr("SUT"), varId.SumTotals);
    node.setIntAttribute(attr("VUN"), varId.Unit);
    node.setIntAttribute(attr("PBA"), varId.PercentBase);
    node.setIntAttribute(attr("VEZ"), varId.ExcludeKind);
}

namespace {

// The factor of the unit named name; else scale times that of other; else 1.
double unitFactor(const TUnits& units, const char* name, const char* other, double scale)
{
    // The named unit is looked up first, so its own factor wins even when the other unit is
    // present too.
    if (const TUnit* unit = FindUnit(units, QLatin1String(name)))
        return unit->Factor;
    if (const TUnit* unit = FindUnit(units, QLatin1String(other)))
        return scale * unit->Factor;
    return 1.0;
}

}  // namespace

double CmFactor(const TUnits& units)
{
    // Without "cm" the factor comes from "mm": a millimetre factor of 1 gives 10, as a centimetre
    // is ten millimetres.
    return unitFactor(units, "cm", "mm", 10.0);
}

double GramFactor(const TUnits& units)
{
    // Without "g" the factor comes from "kg": a kilogram factor of 1000 gives 1, as a gram is a
    // thousandth of a kilogram.
    return unitFactor(units, "g", "kg", 0.001);
}

namespace {

// One row per analysis kind, with the kind's code as the row number. New kinds belong at the end,
// since inserting one earlier would give the later codes another name and tag.
struct AnalysisKindEntry
{
    const char* name;
    const char* tag;
};

// The tags of kinds 3 and 4 look exchanged; stored projects rely on them.
const AnalysisKindEntry kAnalysisKinds[AnalysisKindCount] = {
    {"General analysis", "CatAnl"},
    {"Catch composition and IRI", "IRIAnl"},
    {"Catch rates (CPUE) by species", "CPUESpecAnl"},
    {"Catch rates (CPUE) by sample", "CPUETimeAnl"},
    {"Catch rates (CPUE) by time", "CPUESampAnl"},
    {"Length by gear", "LenByGearAnl"},
    {"Length by time", "LenByTimeAnl"},
    {"Maturity by length", "MatByLenAnl"},
    {"Maturity by time", "MatByTimAnl"},
    {"Stages by sex", "StaBySexAnl"},
    {"Length-weight relationship", "LeWeAnl"},
};

}  // namespace

// The range test guards the array access; a code outside the table gives a null string.
QString AnalysisKindName(int kind)
{
    return kind >= 0 && kind < AnalysisKindCount ? QString::fromLatin1(kAnalysisKinds[kind].name)
                                                 : QString();
}

// Has the same range rule as AnalysisKindName. Unlike the display name, the tag must stay exactly
// as it is, because stored projects depend on it.
QString AnalysisKindTag(int kind)
{
    return kind >= 0 && kind < AnalysisKindCount ? QString::fromLatin1(kAnalysisKinds[kind].tag)
                                                 : QString();
}
