/*
 * Turns the value of a record's grouping field into the text key of its class, and turns such a
 * key back into a label for the reader. AxisClassKey reduces dates and times to the part the
 * grouping keeps, then applies fixed or user intervals; an empty key means that the record belongs
 * to no class. The walk state it is given carries the origin of week and month steps from record
 * to record, so one state has to serve a whole walk. AxisGroupLabel must read keys the way they
 * were written: as numbers, as day values, or as indexes of user intervals.
 */
#include "analyses/AxisKeys.h"

#include <cmath>

#include "core/base/LocaleSettings.h"
#include "core/numerics/KivMath.h"
#include "core/numerics/Round.h"
#include "core/store/StdSchema.h"
#include "core/text/FloatText.h"
#include "core/text/StrUtils.h"

namespace {

QString IntText(qint64 value) { return QString::number(value); }

// Qt counts Monday as 1, so a Wednesday (3) goes back two days to its Monday.
DateTimeValue WeekStart(DateTimeValue day)
{
    const QDate date = DateOfValue(day);
    return day - (date.dayOfWeek() - 1);
}

// The 15th goes back 14 days to the 1st.
DateTimeValue MonthStart(DateTimeValue day)
{
    const QDate date = DateOfValue(day);
    return day - (date.day() - 1);
}

// The part of a date a date grouping keeps, before any intervals.
qint64 DatePart(int timeInterval, DateTimeValue day)
{
    // Week and month groupings with the year return the day value of the period's first day, so
    // their keys sort by time and stay apart from year to year. An unlisted interval keeps the
    // whole date.
    const QDate date = DateOfValue(day);
    switch (timeInterval) {
    case tiDayOfYear: return date.dayOfYear();
    case tiDayOfMonth: return date.day();
    case tiDayOfWeek: return date.dayOfWeek();  // 1 = Monday
    case tiWeek: return CalendarWeekOf(day);
    case tiMonth: return date.month();
    case tiYear: return date.year();
    case tiWeekAndYear: return static_cast<qint64>(WeekStart(day));
    case tiMonthAndYear: return static_cast<qint64>(MonthStart(day));
    default: return static_cast<qint64>(day);
    }
}

// An invalid time gives an empty text. Minutes of the day run from 0, so 14:30 becomes 870;
// seconds of the day drop the milliseconds.
QString TimePart(int timeType, DateTimeValue value, const QString& editText)
{
    const QTime time = TimeOfValue(value);
    if (!time.isValid())
        return QString();
    switch (timeType) {
    case ttHours: return IntText(time.hour());
    case ttMinutes: return IntText(time.minute());
    case ttSeconds: return IntText(time.second());
    case ttMinutesOfDay: return IntText(time.hour() * 60 + time.minute());
    case ttSecondsOfDay: return IntText(time.msecsSinceStartOfDay() / 1000);
    default: return editText;
    }
}

QString MonthName(int month)
{
    return LocaleSettings::current().locale.monthName(month, QLocale::LongFormat);
}

// Succeeds only when the whole trimmed key is an integer, so "12.5" or a gear and mesh pair is
// refused and keeps its text as the label.
bool KeyToInt(const QString& key, qint64& value)
{
    bool ok = false;
    value = key.trimmed().toLongLong(&ok);
    return ok;
}

}  // namespace

// Gives the lower bound of the class x falls in, with classes starting at binOrigin and
// FixedInterval apart. With origin 1 and interval 5, x = 12 has offset 11, two whole steps, and
// class 11. When it returns false, classNo is left as it was.
bool FixedIntervalClass(double x, int binOrigin, int fixedInterval, qint64& classNo)
{
    // An interval below 1 would divide by zero or run backwards, and NaN or infinity has no whole
    // part to convert.
    if (fixedInterval < 1 || !std::isfinite(x))
        return false;
    const double whole = std::floor(x);
    // Beyond 2^62 the class number no longer fits once the origin and the
    // step are applied.
    if (std::fabs(whole) >= 4.6e18)
        return false;
    const qint64 offset = static_cast<qint64>(whole) - binOrigin;
    // C++ division cuts towards zero. For x = -3.2 with origin 0 and interval 5 the offset is -4
    // and the quotient 0; the step back makes it -1, and the class is -5 instead of 0.
    qint64 steps = offset / fixedInterval;
    if (offset % fixedInterval != 0 && offset < 0)
        --steps;  // floor, not truncation
    classNo = binOrigin + steps * fixedInterval;
    return true;
}

// Gives the class key of the current record, or an empty text when it has none. It writes to walk:
// the bin origin for the kind of field, and the step origin once, at the first valid date of a
// week or month grouping.
QString AxisClassKey(const MxAxisGrouping& g, const IMxAxisRecord& record, MxAxisWalkState& walk)
{
    if (g.GroupField < 0)
        return QString();
    // The sample counter starts at 0, the keys at 1.
    if (g.GroupField == 0)
        return IntText(record.SampleCounter() + 1);

    const int field = g.GroupField;
    const MxAxisFieldKind kind = record.FieldKind(field);
    QString text;
    QString numberText;  // the text fixed intervals take their number from
    bool stepped = false;
    DateTimeValue day = 0;
    if (kind == MxAxisFieldKind::Date) {
        // Days, weeks and months count from 1, so intervals must start there: with steps of 3, May
        // (5) falls in class 4, which covers April to June. The other kinds start at 0.
        walk.BinOrigin = 1;
        // A blank date has no class (and must not reach the rounding, which
        // raises for NaN).
        const DateTimeValue value = record.DateTime(field);
        if (!DateOfValue(value).isValid())
            return QString();
        day = static_cast<DateTimeValue>(Round(value));
        if (!DateOfValue(day).isValid())
            return QString();
        // These two groupings step through the calendar rather than through numbers, since months
        // differ in length. The day is moved to the start of its week or month first, so all dates
        // of one period give the same value.
        if (g.TimeInterval == tiWeekAndYear || g.TimeInterval == tiMonthAndYear) {
            stepped = true;
            day = static_cast<DateTimeValue>(DatePart(g.TimeInterval, day));
            // Fixed by the first valid date and then kept, so later steps are counted from one
            // point. The interval is raised to at least 1 because this also runs when no fixed
            // intervals are chosen.
            if (!walk.HasStepOrigin) {
                walk.HasStepOrigin = true;
                walk.StepOrigin = g.TimeInterval == tiWeekAndYear
                                      ? day
                                      : StepDateByMonths(day, std::max(1, g.FixedInterval),
                                                         walk.BinOrigin, true);
            }
        }
        // For week and month groupings the day is already the start of the period, and taking the
        // part again gives the same day.
        text = IntText(DatePart(g.TimeInterval, day));
    } else if (kind == MxAxisFieldKind::Time) {
        walk.BinOrigin = 0;
        text = TimePart(g.TimeType, record.DateTime(field), record.EditText(field));
    } else {
        walk.BinOrigin = 0;
        text = record.EditText(field);
    }
    // Taken before a gear may be put in front: for gear "A" and mesh 80 the text becomes "A,80"
    // while the number is still read from "80".
    numberText = text;
    // Mesh sizes are only comparable within one gear: the class is the pair,
    // while fixed intervals still number the mesh itself.
    if (kind != MxAxisFieldKind::Date && kind != MxAxisFieldKind::Time &&
        record.StandardCode(field) == dfMesh && g.IntervalKind != MxIntervalKind::User) {
        // With user intervals this step is skipped, so Contains is given the bare mesh. A record
        // without a gear text is keyed by its mesh alone.
        const QString gear = record.GearText();
        if (!gear.isEmpty())
            text = gear + QLatin1Char(',') + text;
    }

    switch (g.IntervalKind) {
    case MxIntervalKind::Fixed: {
        if (g.FixedInterval < 1)
            return QString();
        // Week and month steps are worked out on dates and return the day value of the step's
        // first day, so the numeric rounding below does not apply to them.
        if (stepped) {
            DateTimeValue start;
            if (g.TimeInterval == tiMonthAndYear) {
                // Steps that divide 12, such as 3, begin in the same months every year and need no
                // common start. Steps of 5 do not (12 % 5 is 2), so they are counted from the step
                // origin of the walk.
                if (12 % g.FixedInterval != 0)
                    start = day == walk.StepOrigin
                                ? walk.StepOrigin
                                : LastMonthStepNotAfter(day, walk.StepOrigin, g.FixedInterval);
                else
                    start = StepDateByMonths(day, g.FixedInterval, walk.BinOrigin, true);
            } else {
                // Weeks do not fill a year evenly, so their steps are counted from the step origin
                // whatever the interval.
                start = LastWeekStepNotAfter(day, walk.StepOrigin, g.FixedInterval);
            }
            return IntText(static_cast<qint64>(start));
        }
        double x = StrToFloatOrZero(numberText);
        // The logarithm comes before the power of ten, so interval and power apply to the
        // logarithm, not to the value read.
        if (g.LnBins)
            x = SafeLn(g.UseLog10, x);
        // Lets whole-number intervals cut decimals. With power 1 and interval 5, 12.74 becomes
        // 127.4, falls in class 125 and is written as 12.5 after the division below.
        if (g.IntervalPower > 0)
            x *= std::pow(10.0, g.IntervalPower);
        qint64 classNo = 0;
        if (!FixedIntervalClass(x, walk.BinOrigin, g.FixedInterval, classNo))
            return QString();
        if (g.IntervalPower < 1)
            return IntText(classNo);
        // The key carries the decimal separator of the locale; AxisGroupLabel turns it back into a
        // number to find the upper bound.
        return GeneralFloatText(static_cast<double>(classNo) / std::pow(10.0, g.IntervalPower),
                                LocaleSettings::current().decimalSeparator);
    }
    case MxIntervalKind::User: {
        // The key is the index of the first interval that contains the text, so with overlapping
        // intervals the earlier one wins.
        const int count = static_cast<int>(g.UserIntervals.size());
        for (int i = 0; i < count; ++i) {
            if (g.UserIntervals[static_cast<size_t>(i)].Contains(text))
                return IntText(i);
        }
        // The rest group gets the index after the last interval: with three intervals the keys are
        // 0 to 2 and the rest is 3. Without a rest group the record has no class.
        return g.MakeRestGroup ? IntText(count) : QString();
    }
    case MxIntervalKind::None:
        break;
    }
    return text;
}

// Names the lower bound first and then, for fixed intervals without lowOnly, adds the upper bound.
// A key that fits none of the rules stays as its own label.
QString AxisGroupLabel(const MxAxisGrouping& g, const IMxAxisFields& fields, const QString& key,
                       bool lowOnly)
{
    QString result = key;
    bool unnamedCode = false;
    if (g.GroupField < 0) {
        // Not grouped: the key as it is.
    } else {
        const int field = g.GroupField;
        // Field 0 is the sample number and not a field of the table, so its kind is set here
        // without asking the table.
        const MxAxisFieldKind kind =
            field > 0 ? fields.FieldKind(field) : MxAxisFieldKind::Integer;
        qint64 k = 0;
        const bool integerKey = KeyToInt(key, k);
        QString alias;
        if (field == 0) {
            result = QStringLiteral("Sample ") + key;
        } else if (fields.LookupAlias(field, key, alias)) {
            // A code the related table has no row for, or no name in its
            // row, is named by the code itself: a row, column or category
            // without a name cannot be told from the others.
            if (alias.trimmed().isEmpty())
                unnamedCode = true;
            else
                result = alias;
        } else if ((kind == MxAxisFieldKind::Date || kind == MxAxisFieldKind::Time) &&
                   integerKey) {
            const QLocale& locale = LocaleSettings::current().locale;
            // Under user intervals the key is an index, not a day, so it must not be read as a
            // date; the label of the interval is filled in further down.
            if (kind == MxAxisFieldKind::Date && g.IntervalKind != MxIntervalKind::User) {
                const auto day = static_cast<DateTimeValue>(k);
                switch (g.TimeInterval) {
                case tiDate: result = ShortDateText(day); break;
                case tiDayOfWeek:
                    if (k >= 1 && k <= 7)
                        result = locale.dayName(static_cast<int>(k), QLocale::LongFormat);
                    break;
                case tiMonth:
                    // The upper bound of a last, shorter class can pass the end of the year. With
                    // steps of 5 from 1, class 11 gets the upper bound 15, which is cut to 12:
                    // "November-December".
                    if (k >= 1)
                        result = MonthName(static_cast<int>(std::min<qint64>(k, 12)));
                    break;
                case tiWeekAndYear:
                    if (DateOfValue(day).isValid())
                        result = IntText(CalendarWeekOf(day)) + QLatin1Char('-') +
                                 IntText(YearOfDate(day));
                    break;
                case tiMonthAndYear:
                    if (DateOfValue(day).isValid())
                        result = MonthName(DateOfValue(day).month()) + QLatin1Char('-') +
                                 IntText(YearOfDate(day));
                    break;
                default: break;
                }
            } else if (kind == MxAxisFieldKind::Time) {
                // Minutes and seconds of the day are turned into the fraction of a day that the
                // time functions take: 870 / 1440 is 14:30. A bound of 24 hours or more is no time
                // of day and stays a number.
                if (g.TimeType == ttMinutesOfDay && k >= 0 && k < 24 * 60)
                    result = ShortTimeText(static_cast<double>(k) / (24 * 60));
                else if (g.TimeType == ttSecondsOfDay && k >= 0 && k < 24 * 3600)
                    result = LongTimeText(static_cast<double>(k) / (24 * 3600));
            }
        } else if (fields.StandardCode(field) == dfGonadalStage) {
            if (key == fields.UnknownText(field))
                result = QStringLiteral("U");
        } else if (key == fields.UnknownText(field) && g.IntervalKind == MxIntervalKind::None) {
            result = QStringLiteral("Unknown");
            lowOnly = true;
        }

        if (g.IntervalKind == MxIntervalKind::Fixed && !lowOnly) {
            // The distance from the lower to the last value in the class, one unit less than the
            // interval: with interval 5 and power 0 it is 4, so class 10 reads "10-14".
            double w = FixedPointToFloat(g.FixedInterval - 1, g.IntervalPower);
            // Decimal values fill the gap up to the next class, so the label names the next bound
            // instead: "10-15" for interval 5.
            if (field > 0 && g.IntervalPower == 0 && kind == MxAxisFieldKind::Float)
                w += 1;
            const bool dateField = field > 0 && kind == MxAxisFieldKind::Date;
            if (dateField && integerKey && g.TimeInterval == tiMonthAndYear &&
                DateOfValue(static_cast<double>(k)).isValid()) {
                const auto from = static_cast<DateTimeValue>(k);
                // w is a count of months here: interval 3 gives 2, so a class starting in April
                // ends in June.
                const DateTimeValue to = StepDateByMonths(from, static_cast<int>(Round(w)));
                const QDate a = DateOfValue(from);
                const QDate b = DateOfValue(to);
                // The year is written once when both ends share it, as in "April-June:2020", and
                // at each end when the class runs over New Year.
                if (a.year() == b.year())
                    result = MonthName(a.month()) + QLatin1Char('-') + MonthName(b.month()) +
                             QLatin1Char(':') + IntText(b.year());
                else
                    result = MonthName(a.month()) + QLatin1Char(':') + IntText(a.year()) +
                             QLatin1Char('-') + MonthName(b.month()) + QLatin1Char(':') +
                             IntText(b.year());
            } else if (dateField && integerKey && g.TimeInterval == tiWeekAndYear &&
                       DateOfValue(static_cast<double>(k)).isValid()) {
                const auto from = static_cast<DateTimeValue>(k);
                // Here w counts weeks, so an interval of 4 adds 21 days and lands on the start of
                // the last week. The label carries the year of that end.
                const DateTimeValue to = from + 7.0 * static_cast<double>(Round(w));
                result = IntText(CalendarWeekOf(from)) + QLatin1Char('-') +
                         IntText(CalendarWeekOf(to)) + QLatin1Char(':') +
                         IntText(YearOfDate(to));
            } else {
                QString upper;
                if (g.IntervalPower > 0)
                    upper = GeneralFloatText(StrToFloatOrZero(key) + w,
                                             LocaleSettings::current().decimalSeparator);
                else
                    upper = IntText(StrToIntOrZero(key) + static_cast<qint64>(std::trunc(w)));
                // The upper bound is labelled by the same rules as the lower one, so months and
                // times get their names there too. Passing true for lowOnly ends the recursion
                // after this one level.
                result += QLatin1Char('-') + AxisGroupLabel(g, fields, upper, true);
            }
        } else if (g.IntervalKind == MxIntervalKind::User) {
            // Reverses the keys AxisClassKey gives for user intervals: the index equal to the
            // count is the rest group, and an index outside the list keeps the label found so far.
            const qint64 count = static_cast<qint64>(g.UserIntervals.size());
            const qint64 index = StrToIntOrZero(key);
            if (index == count)
                result = QStringLiteral("Other");
            else if (index >= 0 && index < count)
                result = g.UserIntervals[static_cast<size_t>(index)].Label;
        }
    }
    // The code in front of its name; a code without a name is shown once.
    if (g.ShowCode && !unnamedCode)
        result = key + QStringLiteral(" - ") + result;
    return result;
}
