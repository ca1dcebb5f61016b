#pragma once

#include <QString>
#include <QtGlobal>

class XmlElement;
class TUnits;
class MxGroupTable;

// Summary variables: the identifier that names every quantity of a summary
// table, an analysis axis and a chart, with its four code tables, the rules
// that derive one identifier from another, and its XML form.
//
// The enumerations below are internal codes; project files store other
// numbers (see ReadVarIdAttrs/WriteVarIdAttrs).  Never reorder them.

// Variable kinds.
enum MxVarKind : quint8 {
    vkNone = 0,
    vkBasicSamples,      // # Basic <unit> samples
    vkSamples,           // # <unit> samples
    vkBioRecords,        // # Biological records
    vkCountCells,
    vkFrequency,         // Frequency of occurrance
    vkDate,
    vkDayOfYear,
    vkDayOfMonth,
    vkDayOfWeek,
    vkWeek,
    vkMonth,
    vkYear,
    vkIndividuals = 13,
    vkWeight,
    vkLength,
    vkStratum,           // 16..21: sums of Data fields, named by the caller
    vkStation,
    vkSettingType,
    vkMesh,
    vkGonadalStage,
    vkRank,
    vkAbsoluteEffort = 22,
    vkSampleRaising1,
    vkSampleRaising2,
    vkConversionFactor,
    vkConditionFactor = 26,
    vkBiomass,
    vkRelativeBiomass,
    vkRelativeImportance,
    vkSpeciesCount = 30,
    vkShannon,
    vkEvenness,
    vkMaturity,
    vkInvestigation,
    vkExternal = 35,
    vkTableColumn,
};
constexpr int VarKindCount = 37;

// Statistics.  0..5 are auxiliary sums of the record walk (never shown);
// 7, 10 and 11 are accumulated; the others are derived after the walk.
enum MxStatistic : quint8 {
    msBasicSubtotal = 0,    // subtotal per basic sample
    msSampleSubtotal,       // subtotal per sample
    msSumOfSquares,
    msSumOfReciprocals,
    msSumTimesEffort,       // sum of value times absolute effort
    msSumTimesIndividuals,  // sum of value times number of individuals
    msHalfWidth95,          // half-width of the 95 % confidence interval
    msSum,
    msPercent,
    msMean,
    msMin = 10,
    msMax,
    msStdDev,
    msStdError,
    msVariationCoef,
    msLower95,
    msUpper95,
};
constexpr int StatisticCount = 17;

// The count a mean or spread statistic divides by.
enum MxCalcBy : quint8 {
    cbNone = 0,
    cbRecords,       // "REC"
    cbIndividuals,   // "NO"
    cbEffort,        // labelled by the effort name
    cbBasicSamples,  // "N(b)"
    cbSamples,       // "N"
};
constexpr int CalcByCount = 6;

// The levels of the record walk at which a count is taken or a variable
// accumulated.
enum class MxWalkLevel : int {
    None = 0,  // not counted by the walk (derived after it)
    Record = 1,
    BasicSample = 2,
    Sample = 3,
};

// The area of the table whose total is 100 %.
enum MxPercentBase : quint8 {
    pbTable = 0,
    pbPage,
    pbRow,
    pbColumn,
};

// Restriction bits.
enum MxVarRestriction : qint32 {
    vrRankTest = 1,          // the record's rank passes RankTest/RankLevel
    vrSingleIndividual = 2,  // only records of one individual
    vrMature = 4,            // only individuals within the mature range
    vrStaged = 8,            // only individuals within the gonadal range
};

class IMxExternalDataSet;

// The run-time object an identifier is linked to (never saved): the report
// variable of an "External dataset" variable, the column of a "Table
// column" variable.  Identifiers compare links by identity only.
class IMxVarLink
{
public:
    virtual ~IMxVarLink() = default;
    // The external data set behind the link; nullptr for other links.
    virtual IMxExternalDataSet* ExternalDataSet() { return nullptr; }
};

// A tab-separated text file whose numbers fill the cells of one "External
// dataset" variable of a summary table.
class IMxExternalDataSet
{
public:
    virtual ~IMxExternalDataSet() = default;
    // Reads the file into the table's cells of the linked variable; a
    // format error raises and ends the table's calculation.
    virtual void LoadExternalData(MxGroupTable& table) = 0;
};

// The identifier of a summary variable, a plain value; the field order and
// widths are those of the stored record.
struct MxVarId
{
    MxVarKind Kind = vkNone;
    MxStatistic Statistic = msBasicSubtotal;
    MxCalcBy CalcBy = cbNone;
    qint32 Restrictions = 0;  // MxVarRestriction bits
    qint32 RankTest = 0;      // 0 "=", 1 "<", 2 ">", 3 "<>"
    qint32 RankLevel = 0;
    MxVarKind ExcludeKind = vkNone;  // the kind whose Data field must be known
    bool Cumulative = false;
    bool SumTotals = false;  // "Sum calculated values"
    MxPercentBase PercentBase = pbTable;
    qint32 Unit = 0;  // unit index (Weight, Length kinds); column id for kind 36
    IMxVarLink* Link = nullptr;  // not owned, never saved
};

// Fills every field; with kind vkNone it writes nothing.
void MakeVarId(MxVarKind kind, MxStatistic statistic, MxCalcBy calcBy, qint32 restrictions,
               qint32 rankTest, qint32 rankLevel, MxVarKind excludeKind, bool cumulative,
               bool sumTotals, MxPercentBase percentBase, qint32 unit, IMxVarLink* link,
               MxVarId& varId);

// Equal Kind, Statistic, CalcBy, Restrictions, RankTest, RankLevel,
// ExcludeKind, Cumulative and PercentBase; then equal Unit for kinds 3, 13
// and 36 and the same Link for kind 35.  SumTotals is not compared.
inline bool SameVarId(const MxVarId& a, const MxVarId& b)
{
    if (a.Kind != b.Kind || a.Statistic != b.Statistic || a.CalcBy != b.CalcBy
        || a.Restrictions != b.Restrictions || a.RankTest != b.RankTest
        || a.RankLevel != b.RankLevel || a.ExcludeKind != b.ExcludeKind
        || a.Cumulative != b.Cumulative || a.PercentBase != b.PercentBase)
        return false;
    switch (a.Kind) {
    case vkBioRecords:
    case vkIndividuals:
    case vkTableColumn:
        return a.Unit == b.Unit;
    case vkExternal:
        return a.Link == b.Link;
    default:
        return true;
    }
}
// Kind 0, Statistic 7 (Sum), everything else 0.
const MxVarId& EmptyVarId();
bool IsMeanVarId(const MxVarId& varId);
// A copy with the standard deviation statistic.
MxVarId SDVarId(const MxVarId& varId);

// "Rows", "Columns", "Pages"; empty for other numbers.
QString AxisName(int axis);
// "Axis0" .. "Axis2" (any number).
QString AxisAttrName(int axis);
// 0 <-> 1; other axes unchanged.
inline int OppositeAxis(int axis) { return axis == 0 ? 1 : axis == 1 ? 0 : axis; }

// The display name; empty for kinds 16..21 and unknown codes.
QString VarKindName(int kind, const QString& sampleUnitName);
// "Returns the " and the description, with the sample-unit name and the
// second name (effort or raising name) spliced in.  Kinds 16..21 and
// unknown codes have no description of their own (only "Returns the ").
QString VarKindDescription(int kind, const QString& sampleUnitName, const QString& secondName);
// 1 Basic, 2 Effort, 3 Date, 4 Derived, 5 External.
int VarKindCategory(int kind);
// Statistics 6, 8, 9, 12..16.
bool IsDerivedStatistic(int statistic);

// "REC", "NO", "N(b)", "N"; for cbEffort and unknown codes the label stays
// as it was.
void CalcByLabel(int calcBy, QString& label);
// The kind that counts a calculate-by base (0 for none or unknown).
MxVarKind CalcByVarKind(int calcBy);
// The level at which a base is counted (None for none or unknown).
MxWalkLevel CalcByLevel(int calcBy);
// The number of observations of a mean (the n of its spread):
// CalcByVarKind, except that # Individuals and Weight by individuals count
// biological records (kind 3) and by effort samples (kind 2).
MxVarKind MeanBaseKind(int kind, int calcBy);
MxStatistic DenominatorSquareStatistic(int kind, int calcBy);
MxStatistic CrossProductStatistic(int kind, int calcBy);
// The subtotal a level keeps: per basic sample, per sample, else the sum.
MxStatistic LevelSubtotalStatistic(MxWalkLevel level);
// Frequency of occurrance is a percentage of the samples.
MxVarKind PercentBaseKind(int kind);
bool IsNotIndividualsOrWeight(int kind);

// The identifier of the sum that divides a variable; EmptyVarId() when
// none divides it.
MxVarId DenominatorVarId(const MxVarId& varId);
bool HasDenominator(const MxVarId& varId);
// "Table", "Page", "Row", "Column"; unknown codes leave the name unchanged.
void PercentBaseName(int base, QString& name);

// The eleven attributes prefix + "BAS", "STA", "RES", "RTE", "RLE", "CL",
// "CUM", "SUT", "VUN", "PBA", "VEZ", with the stored codes.  Reading sets
// every saved field (Link stays as it was); absent or unreadable attributes
// give the defaults, an unknown statistic code gives Sum.
void ReadVarIdAttrs(const XmlElement& node, const QString& prefix, MxVarId& varId);
void WriteVarIdAttrs(const MxVarId& varId, XmlElement& node, const QString& prefix);

// The stored codes (-1 for an internal code outside its table) and back
// (-1 for an unknown stored code).
int StoredVarKind(int kind);
int VarKindOfStored(int stored);
int StoredStatistic(int statistic);
int StatisticOfStored(int stored);
int StoredCalcBy(int calcBy);
int CalcByOfStored(int stored);

// Shown value = stored value * factor: the factor of "cm" (else 10 times
// that of "mm", else 1) and of "g" (else 0.001 times that of "kg", else 1).
double CmFactor(const TUnits& units);
double GramFactor(const TUnits& units);

// The analysis kinds: display name and XML element name of kinds 0..10;
// empty texts for other numbers.
constexpr int AnalysisKindCount = 11;
QString AnalysisKindName(int kind);
QString AnalysisKindTag(int kind);
