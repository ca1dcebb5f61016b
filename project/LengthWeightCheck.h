#pragma once

// The length-weight check and the estimate of missing weights over the
// Data table: what the page's boxes make of the active query, what it
// shows for the current record, and the value its replace walk writes.
// The page itself (which embeds the find page) is a thin layer over these.

#include <optional>

#include <QString>

#include "queries/Query.h"

class AMxProjectProperties;
class IMxDBTable;
class IMxQuery;
class IMxQueryManager;
class MxDataSourceTable;
class MxDBTable;

// The page's restriction boxes and its new-value controls.
struct TLengthWeightChoice
{
    bool LengthRestriction = true;   // "Length > 0" (it means: not 0)
    bool WeightRestriction = false;  // "Weight = 0"
    bool NumberRestriction = true;   // "Number = 1"
    bool RankRestriction = true;     // "Rank = 0"
    bool SpeciesRestriction = true;  // "Species <> " + the unknown value
    bool LengthChosen = true;        // the field that gets the new value
    QString Value = QStringLiteral("0");
    QString Rank = QStringLiteral("0");
    bool DeviationLimit = true;
    QString Deviation = QStringLiteral("20");
};

// The choices of the estimate mode: Weight = 0 required, Number = 1 not,
// the weight replaced, no deviation limit.
TLengthWeightChoice EstimateWeightChoice();

// The rank the "Default rank" box gives: 10 for a new length, 20 for a new
// weight.
QString DefaultRank(bool lengthChosen);

// Sets the where entries of the query on the Data table from the choices,
// regenerates its text, and its length deviation (0 when the limit is off
// or no number).
void ApplyLengthWeightChoice(IMxQuery& query, MxDBTable& data, const TLengthWeightChoice& choice);

// The texts of the display.
QString RecordCaption(int recNo, const QString& speciesText);
QString ExpectedLabel(bool length, const QString& unitName);
// "|o - e|" with 1 decimal, the unit, and the percent deviation (100 when
// the expected value is not positive): "6.0 cm (20.0 %)".
QString DeviationText(double observed, double expected, const QString& unitName);
// A coefficient with its decimals, "NA" when there is none.
QString CoefficientText(std::optional<double> value, int decimals);
// The replacement value of the walk: '.' and 4 decimals whatever the
// locale; nothing for a value that is not a number.
std::optional<QString> ReplacementValueText(double value);

// For the record the replace walk visits: the value its chosen field gets
// (the expected length or weight), or nothing when the record must stay
// as it is (an empty catch, or no coefficients: then neither the field nor
// its rank is replaced).
std::optional<QString> LengthWeightReplacement(MxDataSourceTable& data, bool lengthChosen);

// The replace walk's step for the record it visits: the chosen field's
// where entry takes the record's expected value and the Rank entry the
// rank; a record without an expected value gets neither, so that it stays
// as it is.
void SetRecordReplacement(IMxQuery& query, MxDataSourceTable& data, bool lengthChosen, const QString& rank);

// A value typed in the page's edits, in the form of an expression: the
// locale's decimal separator becomes '.'; a text that is no number gives
// an empty text (no replacement).
QString TypedValueExpression(const QString& text);

// What the check changes for its run and puts back on every exit: the
// active query enabled (validation type 1 for the check), the red code's
// marks suspended for its reads (ScopedMarkRedCodeOff), the table's
// connected query, the query pages' "Replace" column.
class TLengthWeightCheckScope
{
public:
    TLengthWeightCheckScope(MxDBTable& data, bool estimate);
    ~TLengthWeightCheckScope();
    TLengthWeightCheckScope(const TLengthWeightCheckScope&) = delete;
    TLengthWeightCheckScope& operator=(const TLengthWeightCheckScope&) = delete;

private:
    MxDBTable& m_data;
    IMxQueryManager* m_manager = nullptr;
    std::optional<ScopedMarkRedCodeOff> m_markRedCode;
    IMxQuery* m_query = nullptr;
    int m_pageFlags = 0;
    // The checks of the active query before the check asked for the length
    // check alone; a later estimate must not select by a deviation it never
    // asked for.
    std::optional<ValidationChecks> m_valType;
};
