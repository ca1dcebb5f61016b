/*
 * Turns the choices of a length-weight page into where entries of a query, formats observed and
 * expected values for display, and supplies the replacement a walk writes for each record.
 * ApplyLengthWeightChoice prepares the query once; SetRecordReplacement then overwrites the
 * expressions of the chosen field and the rank for the record the table stands on. Numbers meant
 * for display use the locale's decimal separator, those meant for expressions use '.'. A
 * TLengthWeightCheckScope must live around the whole run, since its destructor puts back the
 * query, page flags and validation type.
 */
#include "project/LengthWeightCheck.h"

#include <cmath>

#include "core/base/LocaleSettings.h"
#include "core/store/StdSchema.h"
#include "core/text/FloatText.h"
#include "project/DBColumn.h"
#include "project/DataSourceTable.h"
#include "queries/Query.h"

namespace {

AMxWhereEntry* EntryOf(IMxQuery& query, MxDBTable& data, int code)
{
    // Field numbers count from 1 and where entries from 0. A field number of 0 or less gives null,
    // so callers must test the result.
    const int fieldNo = data.PredefinedFieldNo(code);
    return fieldNo > 0 ? query.GetWhereEntry(fieldNo - 1) : nullptr;
}

// A range: Min and Max, inside (Eq) or outside; no range is both empty and
// inside.
void SetRange(AMxWhereEntry* entry, bool on, const QString& value, bool inside)
{
    if (!entry)
        return;
    // Min and Max take the same value, so the range is a single point: "0" with inside false
    // selects whatever is not 0, negative values included.
    entry->SetMin(on ? value : QString());
    entry->SetMax(on ? value : QString());
    entry->SetEq(on ? inside : true);
}

}  // namespace

TLengthWeightChoice EstimateWeightChoice()
{
    TLengthWeightChoice choice;
    choice.WeightRestriction = true;
    choice.NumberRestriction = false;
    choice.LengthChosen = false;
    choice.DeviationLimit = false;
    choice.Deviation = QStringLiteral("NA");
    choice.Rank = DefaultRank(false);
    return choice;
}

QString DefaultRank(bool lengthChosen)
{
    return lengthChosen ? QStringLiteral("10") : QStringLiteral("20");
}

void ApplyLengthWeightChoice(IMxQuery& query, MxDBTable& data, const TLengthWeightChoice& c)
{
    AMxWhereEntry* length = EntryOf(query, data, dfLength);
    AMxWhereEntry* weight = EntryOf(query, data, dfWeight);
    SetRange(length, c.LengthRestriction, QStringLiteral("0"), false);
    SetRange(weight, c.WeightRestriction, QStringLiteral("0"), true);
    SetRange(EntryOf(query, data, dfNumber), c.NumberRestriction, QStringLiteral("1"), true);
    AMxWhereEntry* rank = EntryOf(query, data, dfRank);
    SetRange(rank, c.RankRestriction, QStringLiteral("0"), true);
    IMxDBColumn* species = data.GetPredefinedColumn(dfSpecies);
    SetRange(EntryOf(query, data, dfSpecies), c.SpeciesRestriction,
             species ? species->GetDefaultValue() : QStringLiteral("0"), false);
    // One of the two fields gets the new value and the other's expression is cleared, so switching
    // the choice leaves no old replacement behind.
    if (length)
        length->SetExpr(c.LengthChosen ? c.Value : QString());
    if (weight)
        weight->SetExpr(c.LengthChosen ? QString() : c.Value);
    if (rank)
        rank->SetExpr(c.Rank);
    // Comes after the entries are set, because the text is regenerated from them.
    query.SetQueryText(QString());
    if (auto* validation = dynamic_cast<IValidationQuery*>(&query)) {
        // A limit that is no number is no limit.
        validation->SetLengthDev(
            c.DeviationLimit ? StrToFloatSep(c.Deviation, LocaleSettings::current().decimalSeparator, 0) : 0);
    }
}

QString RecordCaption(int recNo, const QString& speciesText)
{
    return QStringLiteral("Rec no: ") + QString::number(recNo) + QStringLiteral(" - ") + speciesText;
}

QString ExpectedLabel(bool length, const QString& unitName)
{
    return (length ? QStringLiteral("E&xpected length (") : QStringLiteral("E&xpected weight (")) + unitName +
           QStringLiteral("):");
}

QString DeviationText(double observed, double expected, const QString& unitName)
{
    const double difference = std::fabs(observed - expected);
    // The percentage is relative to the expected value: observed 24 and expected 30 differ by 6,
    // and 100 * 6 / 30 gives 20. The test also keeps the division away from zero.
    const double percent = expected > 0 ? 100.0 * difference / expected : 100.0;
    const QChar sep = LocaleSettings::current().decimalSeparator;
    return FormatFloatWidthSep(sep, 0, 1, difference) + QLatin1Char(' ') + unitName + QStringLiteral(" (") +
           FormatFloatWidthSep(sep, 0, 1, percent) + QStringLiteral(" %)");
}

QString CoefficientText(std::optional<double> value, int decimals)
{
    if (!value)
        return QStringLiteral("NA");
    return FormatFloatWidthSep(LocaleSettings::current().decimalSeparator, 0, decimals, *value);
}

std::optional<QString> ReplacementValueText(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    return FormatFloatWidthSep(QLatin1Char('.'), 0, 4, value);
}

std::optional<QString> LengthWeightReplacement(MxDataSourceTable& data, bool lengthChosen)
{
    if (data.IsEmptyCatch())
        return std::nullopt;
    return ReplacementValueText(lengthChosen ? data.EstimateLength() : data.EstimateWeight());
}

void SetRecordReplacement(IMxQuery& query, MxDataSourceTable& data, bool lengthChosen, const QString& rank)
{
    AMxWhereEntry* chosen = EntryOf(query, data, lengthChosen ? dfLength : dfWeight);
    AMxWhereEntry* rankEntry = EntryOf(query, data, dfRank);
    // Value and rank go together: without a value both expressions are cleared, which also removes
    // what the previous record left there.
    const std::optional<QString> value = LengthWeightReplacement(data, lengthChosen);
    if (chosen)
        chosen->SetExpr(value.value_or(QString()));
    if (rankEntry)
        rankEntry->SetExpr(value ? rank : QString());
}

QString TypedValueExpression(const QString& text)
{
    double value = 0;
    if (!TryStrToFloatSep(text.trimmed(), value, LocaleSettings::current().decimalSeparator) ||
        !std::isfinite(value))
        return QString();
    // With ',' as the separator, " 12,5 " passes the test above and becomes "12.5". The test has
    // to come first, as it reads the text in the locale's form.
    QString expression = text.trimmed();
    expression.replace(LocaleSettings::current().decimalSeparator, QLatin1Char('.'));
    return expression;
}

// --- TLengthWeightCheckScope ---------------------------------------------------------------------

TLengthWeightCheckScope::TLengthWeightCheckScope(MxDBTable& data, bool estimate) : m_data(data)
{
    m_manager = data.GetQueryManager();
    m_query = data.GetQuery();
    if (m_manager) {
        m_pageFlags = m_manager->GetPageFlags();
        m_manager->SetActiveQueryEnabled(true);
        if (!estimate) {
            if (auto* validation = dynamic_cast<IValidationQuery*>(m_manager->GetActiveQuery())) {
                // Saved before it is overwritten. In estimate mode m_valType stays empty, which
                // tells the destructor to leave the validation type alone.
                m_valType = validation->GetValType();
                validation->SetValType(ValidationCheck::Length);
            }
        }
        // Adds one bit to the saved flags; the destructor writes the saved value back whole.
        m_manager->SetPageFlags(m_pageFlags | 1);
    }
    m_markRedCode.emplace(ProjectPropertiesOf(&data));
}

TLengthWeightCheckScope::~TLengthWeightCheckScope()
{
    if (m_manager) {
        m_manager->SetPageFlags(m_pageFlags);
        m_manager->SetActiveQueryEnabled(false);
        if (m_valType) {
            if (auto* validation = dynamic_cast<IValidationQuery*>(m_manager->GetActiveQuery()))
                validation->SetValType(*m_valType);
        }
    }
    m_markRedCode.reset();
    // An exception leaving a destructor would end the program, so a failure to reconnect the query
    // is dropped here.
    try {
        m_data.SetQuery(m_query);
    } catch (...) {
    }
}
