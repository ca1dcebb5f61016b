/*
 * Works out the whole state of the page from a chosen column and the current switches.
 * AxisFieldInfo gathers the facts about the column from the axis' analysis; AxisPageControls then
 * works on those plain values alone and needs no table. The interval text functions convert a
 * limit between day serial and short date when asDate is set, a choice UserIntervalsAreDates can
 * make. Nothing is kept between calls.
 */
#include "analyses/AxisPageRules.h"

#include "analyses/Analysis.h"
#include "analyses/AxisInfo.h"
#include "core/numerics/Round.h"
#include "core/store/BinaryTableFile.h"
#include "core/text/DateTime.h"

MxAxisFieldInfo AxisFieldInfo(const MxAxisInfo& axis, int columnValue)
{
    MxAxisFieldInfo info;
    // Node ids start above 0, so every negative value collapses to -1 and 0 stays the sample
    // grouping; neither needs a table.
    if (columnValue <= 0) {
        info.Field = columnValue < 0 ? -1 : 0;
        return info;
    }
    MxCatchAnalysis* analysis = axis.Analysis();
    IMxDBTable* table = analysis ? analysis->GetDataTable() : nullptr;
    // Without a table Field is still -1, so the page treats the column as not grouped.
    if (!table)
        return info;
    info.Field = table->FieldNoOfColumnId(columnValue);
    IMxDBColumn* column = table->GetColumnById(columnValue);
    if (const TFieldDef* def = column ? column->GetFieldDef() : nullptr) {
        if (def->DataType == ftDate)
            info.Date = MxAxisFieldInfo::DateField;
        else if (def->DataType == ftTime)
            info.Date = MxAxisFieldInfo::TimeField;
        info.Numeric = IsNumericFieldType(def->DataType);
    }
    // The mask has one bit per field number, and a shift by 64 or more would be undefined; other
    // fields keep false.
    if (info.Field > 0 && info.Field < 64)
        info.InSampleUnitMask = (analysis->GetSampleUnitMask() >> info.Field) & 1u;
    info.HasRelation = info.Field > 0 && table->GetRelationColumn(info.Field) != nullptr;
    return info;
}

MxAxisPageControls AxisPageControls(const MxAxisFieldInfo& field, const MxAxisPageSwitches& switches)
{
    MxAxisPageControls c;
    c.Checked = switches;
    MxAxisPageSwitches& s = c.Checked;
    const int f = field.Field;
    const bool dateField = field.Date == MxAxisFieldInfo::DateField;
    const bool timeField = field.Date == MxAxisFieldInfo::TimeField;

    // The field.
    c.DateLabelEnabled = field.Date != MxAxisFieldInfo::NoDate;
    c.DateLabelCaption = timeField ? QStringLiteral("Time format") : QStringLiteral("Date format");
    c.DateFormatEnabled = dateField;
    c.TimeFormatShown = timeField;
    c.CondensedEnabled = f < 2;
    c.ExcludeUnknownEnabled = f > 0 && !field.InSampleUnitMask;
    c.ShowCodeEnabled = f > 0 && field.HasRelation;
    // Cleared here because the interval group below reads the corrected Condensed: with field 5
    // and Condensed checked, the check goes and the group stays enabled.
    s.Condensed = s.Condensed && c.CondensedEnabled;
    s.ExcludeUnknown = s.ExcludeUnknown && c.ExcludeUnknownEnabled;
    s.ShowCode = s.ShowCode && c.ShowCodeEnabled;

    // The interval group.
    c.IntervalGroupEnabled = !s.Condensed;
    const bool formatChosen = (dateField && s.DateFormat >= 0) || (timeField && s.TimeFormat >= 0);
    c.FixedEnabled = f <= 0 || field.Numeric || formatChosen;
    // Must come before the radios are evaluated, since every control under them follows the
    // corrected Interval.
    if (s.Interval == MxIntervalKind::Fixed && !c.FixedEnabled)
        s.Interval = MxIntervalKind::None;
    c.IntervalGroupCaption = QStringLiteral("Group &Interval:");
    if (dateField && s.DateFormat == tiMonthAndYear)
        c.IntervalGroupCaption = QStringLiteral("Month &Interval:");
    else if (dateField && s.DateFormat == tiWeekAndYear)
        c.IntervalGroupCaption = QStringLiteral("Week &Interval:");

    // The interval radios.
    const bool fixed = s.Interval == MxIntervalKind::Fixed;
    c.FixedEditEnabled = fixed;
    c.StepEnabled = fixed && !c.DateFormatEnabled;
    c.EmptyIntervalsEnabled = fixed;
    // LogBins is settled before LogTransformEnabled reads it.
    if (s.EmptyIntervals || c.DateFormatEnabled)
        s.LogBins = false;
    c.LogBinsEnabled = fixed && !s.EmptyIntervals && !c.DateFormatEnabled;
    c.LogTransformEnabled = c.LogBinsEnabled && s.LogBins;
    c.ListByEnabled = fixed;
    c.UserListEnabled = s.Interval == MxIntervalKind::User;
    return c;
}

bool UserIntervalsAreDates(bool dateFormatEnabled, int timeInterval)
{
    return dateFormatEnabled &&
           (timeInterval == tiDate || timeInterval == tiWeekAndYear || timeInterval == tiMonthAndYear);
}

QString UserIntervalShownText(const QString& stored, bool asDate)
{
    if (!asDate)
        return stored;
    bool isInteger = false;
    // Text that is no whole number, such as "12.5" or an already formatted date, is returned
    // unchanged below.
    const int serial = stored.trimmed().toInt(&isInteger);
    if (!isInteger || !DateOfValue(serial).isValid())
        return stored;
    return ShortDateText(serial);
}

QString UserIntervalStoredText(const QString& shown, bool asDate)
{
    DateTimeValue date = 0;
    // Text that does not parse as a date is stored as typed, so the entry is not lost.
    if (!asDate || !TryParseDate(shown, date))
        return shown;
    return QString::number(static_cast<qint64>(Round(date)));
}

QString FixedStepMessage()
{
    return QStringLiteral("The interval step must be a whole number of 1 or more.");
}
