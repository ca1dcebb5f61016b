/*
 * Converts between date-time values, Qt's date and time types and text, and steps dates by weeks
 * or months. Parsing moves one index through the text with the scan helpers, which check the form
 * only; whether the numbers make a real date or time is decided afterwards by TryEncodeDate,
 * tryDateValueOfParts or TryEncodeTime. Failure is either a false answer or an exception, the
 * raising functions mostly wrapping the others. Formats, separators, AM/PM texts and the
 * two-digit-year window are fetched from LocaleSettings::current() at each call. Since a fraction
 * counts as a magnitude even in a negative value, values are taken apart with trunc and fabs and
 * joined by sign.
 */
#include "core/text/DateTime.h"

#include <algorithm>
#include <cmath>

#include "core/base/Error.h"
#include "core/text/FloatText.h"
#include "core/numerics/KivMath.h"
#include "core/base/LocaleSettings.h"
#include "core/numerics/Round.h"

namespace {

// QDate(1899, 12, 30).toJulianDay(): the Julian day of the value 0.
constexpr qint64 kJulianDayOfZero = 2415019;
// The values of 1 January 1 and 31 December 9999.
constexpr double kFirstDayValue = -693593.0;
constexpr double kLastDayValue = 2958465.0;
constexpr qint64 kMsecsPerDay = 86400000;

// A value with the date replaced and the time of day kept.
DateTimeValue withDate(DateTimeValue value, const QDate& date)
{
    const double day = ToDateTimeValue(date);
    // The time is a magnitude, so it is put back on the side of zero where the new day lies: -1.25
    // (06:00) moved to the day -2 becomes -2.25.
    const double time = std::fabs(value - std::trunc(value));
    return day < 0 ? day - time : day + time;
}

// ASCII digits only, to agree with scanNumber; QChar::isDigit would also accept digits of other
// scripts, which the scanner can't read.
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

bool hasDigit(QStringView text)
{
    for (QChar c : text)
        if (isAsciiDigit(c))
            return true;
    return false;
}

// The code of the character at i: a QChar's, or a byte's (a byte above
// 0x7F matches no digit, blank or ASCII separator).
char16_t codeAt(QStringView text, qsizetype i)
{
    return text[i].unicode();
}

char16_t codeAt(QByteArrayView text, qsizetype i)
{
    // Where char is signed, a byte such as 0xE4 would widen to 0xFFE4; the cast keeps it at
    // 0x00E4.
    return static_cast<unsigned char>(text[i]);
}

template <typename Text>
void skipBlanks(Text text, qsizetype& i)
{
    while (i < text.size() && codeAt(text, i) == u' ')
        ++i;
}

// Reads up to nine digits after optional blanks; false when there is none
// or too many.
template <typename Text>
bool scanNumber(Text text, qsizetype& i, int& value, int& digits)
{
    skipBlanks(text, i);
    value = 0;
    digits = 0;
    while (i < text.size() && codeAt(text, i) >= u'0' && codeAt(text, i) <= u'9') {
        // Nine digits reach at most 999999999, which fits an int, so the multiplication below
        // can't overflow. A tenth digit fails the whole number instead of being left for the next
        // scan.
        if (++digits > 9)
            return false;
        value = value * 10 + (codeAt(text, i) - u'0');
        ++i;
    }
    return digits > 0;
}

// Skips blanks, then takes c if it comes next. The blanks stay skipped even when the answer is
// false, so a caller may go on to try something else at i.
template <typename Text>
bool scanChar(Text text, qsizetype& i, char16_t c)
{
    skipBlanks(text, i);
    if (i < text.size() && codeAt(text, i) == c) {
        ++i;
        return true;
    }
    return false;
}

bool scanChar(QStringView text, qsizetype& i, QChar c)
{
    // The char16_t argument matches the template exactly, while this overload would need a
    // conversion to QChar, so the call doesn't recurse.
    return scanChar(text, i, c.unicode());
}

// The positions of day, month and year among the three numbers of a date.
struct DateOrder
{
    int day;
    int month;
    int year;
};

constexpr DateOrder kOrderDMY{0, 1, 2};
constexpr DateOrder kOrderMDY{1, 0, 2};
constexpr DateOrder kOrderYMD{2, 1, 0};

// The order of the first d, M and y letters of a format (quoted text
// skipped); MDY when one is missing.
DateOrder orderOfFormat(const QString& format)
{
    int posDay = -1;
    int posMonth = -1;
    int posYear = -1;
    // Counts the parts in the order in which they first appear; repeated letters find their
    // position already set. "yyyy-MM-dd" gives year 0, month 1, day 2.
    int rank = 0;
    bool quoted = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        // Lower-casing lets "YYYY" and "yyyy" mean the same here, and makes M and m both count as
        // the month.
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('d') && posDay < 0)
            posDay = rank++;
        else if (lower == QLatin1Char('m') && posMonth < 0)
            posMonth = rank++;
        else if (lower == QLatin1Char('y') && posYear < 0)
            posYear = rank++;
    }
    if (posDay < 0 || posMonth < 0 || posYear < 0)
        return kOrderMDY;
    return DateOrder{posDay, posMonth, posYear};
}

bool endsWithSeparator(const QString& format, QChar separator)
{
    // Blanks at the end don't hide the separator: "d. M. yyyy. " still counts as ending with '.'.
    const QString trimmed = format.trimmed();
    return !trimmed.isEmpty() && trimmed.back() == separator;
}

int currentYear()
{
    return QDate::currentDate().year();
}

// The year, month and day of a text of three numbers in the order with
// the separator between them, a two-digit year placed in the window; not
// yet checked to be a date.
struct DateParts
{
    int year;
    int month;
    int day;
};

// Reads number, separator, number, separator, number and requires the text to end there. The order
// must hold 0, 1 and 2 once each, as its members index the arrays of numbers. parts is written
// only on success.
template <typename Text>
bool scanDate(Text text, DateParts& parts, DateOrder order, char16_t separator, bool trailingSeparator)
{
    int numbers[3];
    int digits[3];
    qsizetype i = 0;
    for (int k = 0; k < 3; ++k) {
        if (k > 0 && !scanChar(text, i, separator))
            return false;
        if (!scanNumber(text, i, numbers[k], digits[k]))
            return false;
    }
    // The answer is ignored because the closing separator may be left out even when the format has
    // one.
    if (trailingSeparator)
        scanChar(text, i, separator);
    skipBlanks(text, i);
    if (i != text.size())
        return false;
    int year = numbers[order.year];
    // What counts is the number of digits typed, not the size of the number: "07" is placed in the
    // window, while "0007" stays the year 7.
    if (digits[order.year] <= 2)
        year = ExpandTwoDigitYear(year, currentYear(), LocaleSettings::current().twoDigitYearWindow);
    parts = DateParts{year, numbers[order.month], numbers[order.day]};
    return true;
}

// Form first, calendar second: "31.02.2024" passes scanDate and is turned down by TryEncodeDate.
// date is left alone in both cases of failure.
bool parseDate(QStringView text, DateTimeValue& date, DateOrder order, QChar separator,
               bool trailingSeparator)
{
    DateParts parts{};
    return scanDate(text, parts, order, separator.unicode(), trailingSeparator) &&
           TryEncodeDate(parts.year, parts.month, parts.day, date);
}

// The value of a date of years 1..9999 in the calendar QDate keeps (the
// Gregorian rules before 1582 too), counted without a QDate: a reader of
// many dates does without its conversions.  False when the parts form no
// date.
bool tryDateValueOfParts(const DateParts& parts, DateTimeValue& date)
{
    const int year = parts.year;
    const int month = parts.month;
    const int day = parts.day;
    // The month has to be checked before it is used as an index into kMonthDays below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0))
        return false;
    // Days of the years from 1 March of year 0, so that the leap day ends
    // a year; 719468 of them lie before 1 January 1970, the value 25569.
    const int y = month <= 2 ? year - 1 : year;
    // y is 0 or more because years start at 1, so plain integer division is enough. An era is 400
    // years of 146097 days, after which the leap pattern repeats.
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    // (153 * m + 2) / 5 is the number of days before the m-th month counted from March: 0, 31, 61,
    // 92 and so on. Day - 1 then makes 1 March day 0.
    const int dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // For 1 March 2000 the era is 5 and dayOfEra 0, so 730485 - 719468 + 25569 gives 36586, the
    // same value ToDateTimeValue returns through QDate.
    date = static_cast<double>(era * 146097 + dayOfEra - 719468 + 25569);
    return true;
}

bool parseLocalDate(QStringView text, DateTimeValue& date)
{
    const LocaleSettings& ls = LocaleSettings::current();
    return parseDate(text, date, orderOfFormat(ls.shortDateFormat), ls.dateSeparator,
                     endsWithSeparator(ls.shortDateFormat, ls.dateSeparator));
}

// 0 for AM, 1 for PM, -1 when neither text starts at i (skipped when found).
int scanAmPm(QStringView text, qsizetype& i)
{
    skipBlanks(text, i);
    const QLocale& locale = LocaleSettings::current().locale;
    const QString candidates[4] = {locale.amText(), locale.pmText(), QStringLiteral("AM"),
                                   QStringLiteral("PM")};
    for (int k = 0; k < 4; ++k) {
        const QString& c = candidates[k];
        // An empty text is passed over because startsWith would accept it anywhere and report a
        // marker that isn't there.
        if (!c.isEmpty() && text.mid(i).startsWith(c, Qt::CaseInsensitive)) {
            i += c.size();
            // AM texts stand at the even places of candidates and PM texts at the odd ones, so the
            // remainder is the answer for the locale's texts and the English ones alike.
            return k % 2;
        }
    }
    return -1;
}

// Doubles the one-letter d and M runs of a format outside quotes.
QString padDayAndMonth(const QString& format)
{
    QString out;
    // Room for one added letter each for the day and the month.
    out.reserve(format.size() + 2);
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        if (quoted || (c != QLatin1Char('d') && c != QLatin1Char('M'))) {
            out += c;
            ++i;
            continue;
        }
        // The whole run is taken at once, so that "dd", "ddd" or "MMMM" pass unchanged and only a
        // lone letter grows.
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        out += QString(run == 1 ? 2 : run, c);
        i += run;
    }
    return out;
}

QString replaceChars(const QString& format, QChar separator, QChar sepChar, QChar otherChar)
{
    QString out(format.size(), otherChar);
    for (qsizetype i = 0; i < format.size(); ++i)
        if (format[i] == separator)
            out[i] = sepChar;
    return out;
}

// A time format laid out as its texts are typed: two places for every hour,
// minute and second however the format writes them ("h" gives 10 as well as
// 9) and two for the AM/PM marker; time separators become sepChar, digits
// digit, the marker letter, every other character other (itself when other
// is null).
QString layTimeFormat(const QString& format, QChar separator, QChar sepChar, QChar digit, QChar letter,
                      QChar other)
{
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        const char16_t u = c.unicode();
        if (c == separator) {
            out += QString(run, sepChar);
        } else if (u == 'h' || u == 'H' || u == 'm' || u == 's') {
            out += QString(std::max<qsizetype>(run, 2), digit);
        } else if (u == 'z') {
            // Milliseconds take three places whatever the length of the run.
            out += QString(3, digit);
        } else if (u == 'A' || u == 'a') {
            // "AP" is two different letters, so the run counted only the A. The P is taken along
            // here; otherwise it would be laid out again as a literal.
            if (i + run < format.size() && (format[i + run] == QLatin1Char('P') || format[i + run] == QLatin1Char('p')))
                ++run;
            out += QString(2, letter);
        } else {
            out += QString(run, other.isNull() ? c : other);
        }
        i += run;
    }
    return out;
}

}  // namespace

// --- conversions ------------------------------------------------------------

DateTimeValue ToDateTimeValue(const QDate& date)
{
    // QDate itself accepts years outside 1..9999, so the year needs a test of its own.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        throw EConvertError(QStringLiteral("Invalid date"));
    return static_cast<double>(date.toJulianDay() - kJulianDayOfZero);
}

DateTimeValue ToDateTimeValue(const QTime& time)
{
    if (!time.isValid())
        throw EConvertError(QStringLiteral("Invalid time"));
    return static_cast<double>(time.msecsSinceStartOfDay()) / kMsecsPerDay;
}

DateTimeValue ToDateTimeValue(const QDateTime& dateTime)
{
    const double day = ToDateTimeValue(dateTime.date());
    const double time = ToDateTimeValue(dateTime.time());
    // 29 December 1899, 06:00 has day -1 and time 0.25. Subtracting gives -1.25; adding would give
    // -0.75, which reads back as 18:00 on 30 December.
    return day < 0 ? day - time : day + time;
}

QDate DateOfValue(DateTimeValue value)
{
    if (!std::isfinite(value))
        return QDate();
    // Truncation goes towards zero, so 0.25 and -0.25 both fall on 30 December 1899. The range
    // test that follows also keeps the cast to qint64 within bounds.
    const double day = std::trunc(value);
    if (day < kFirstDayValue || day > kLastDayValue)
        return QDate();
    return QDate::fromJulianDay(static_cast<qint64>(day) + kJulianDayOfZero);
}

QDate CheckedDateOfValue(DateTimeValue value)
{
    const QDate date = DateOfValue(value);
    if (!date.isValid())
        throw EConvertError(QStringLiteral("Invalid date value: ") + GeneralFloatText(value));
    return date;
}

QTime TimeOfValue(DateTimeValue value)
{
    if (!std::isfinite(value))
        return QTime();
    const double fraction = std::fabs(value - std::trunc(value));
    qint64 msecs = Round(fraction * kMsecsPerDay);
    // A fraction of 0.999999999 is 86399999.91 ms, and rounding up would make it a full day, which
    // is no valid QTime. The time stops at 23:59:59.999 instead, since DateOfValue doesn't move on
    // to the next day either.
    if (msecs >= kMsecsPerDay)
        msecs = kMsecsPerDay - 1;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(msecs));
}

// Doesn't raise: a value without a calendar date gives an invalid QDateTime. FormatDateText checks
// the date itself for that reason.
QDateTime DateTimeOfValue(DateTimeValue value)
{
    return QDateTime(DateOfValue(value), TimeOfValue(value));
}

bool TryEncodeDate(int year, int month, int day, DateTimeValue& value)
{
    // Both tests come before ToDateTimeValue, which would raise where this function has to answer
    // false.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    value = ToDateTimeValue(QDate(year, month, day));
    return true;
}

DateTimeValue EncodeDate(int year, int month, int day)
{
    DateTimeValue value = 0;
    if (!TryEncodeDate(year, month, day, value))
        throw EConvertError(QStringLiteral("Invalid date: %1/%2/%3").arg(day).arg(month).arg(year));
    return value;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, DateTimeValue& value)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        return false;
    // The largest sum, 23:59:59.999, is 86399999 ms and fits an int. The result stays below 1, so
    // it can be added to a day without changing the date.
    value = static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + msec) / kMsecsPerDay;
    return true;
}

// --- calendar ---------------------------------------------------------------

QString MonthShortName(int month)
{
    static const char* const names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    if (month < 1 || month > 12)
        return QString();
    return QString::fromLatin1(names[month - 1]);
}

int MonthFromShortName(const QString& text)
{
    for (int m = 1; m <= 12; ++m)
        if (text.compare(MonthShortName(m), Qt::CaseInsensitive) == 0)
            return m;
    return -1;
}

int CalendarWeekOf(DateTimeValue date)
{
    const QDate d = CheckedDateOfValue(date);
    int week = d.weekNumber();
    // 31 December 2024 is in ISO week 1 of 2025 and becomes 53, so it sorts after the rest of its
    // year. 1 January 2021 is in ISO week 53 of 2020 and becomes 1, a number it shares with 4
    // January, the Monday after it.
    if (week == 1 && d.month() == 12)
        week = 53;
    else if (week == 53 && d.month() == 1)
        week = 1;
    return week;
}

int YearOfDate(DateTimeValue date)
{
    // Only exactly 0 is treated as no date; 0.5, noon of the same day, gives 1899.
    if (date == 0.0)
        return 0;
    return CheckedDateOfValue(date).year();
}

// Plain arithmetic with no range check, so NaN passes through and nothing is raised.
// DayNumberToDate is the reverse.
double DateToDayNumber(DateTimeValue date)
{
    return date + kDayNumberOffset;
}

DateTimeValue DayNumberToDate(double dayNumber)
{
    return dayNumber - kDayNumberOffset;
}

DateTimeValue SecondsToTime(unsigned int seconds)
{
    const unsigned int hours = seconds / 3600;
    const unsigned int rest = seconds % 3600;
    DateTimeValue value = 0;
    // 3661 seconds are 1 hour and a rest of 61, hence 01:01:01. From 86400 on, hours reaches 24
    // and the call raises.
    if (hours >= 24 || !TryEncodeTime(static_cast<int>(hours), static_cast<int>(rest / 60),
                                       static_cast<int>(rest % 60), 0, value))
        throw EConvertError(QStringLiteral("Invalid time: %1 seconds is a day or more").arg(seconds));
    return value;
}

DateTimeValue MinutesToTime(quint16 minutes)
{
    DateTimeValue value = 0;
    // 1439 gives 23:59; 1440 gives hour 24, which TryEncodeTime refuses.
    if (!TryEncodeTime(minutes / 60, minutes % 60, 0, 0, value))
        throw EConvertError(QStringLiteral("Invalid time: %1 minutes is a day or more").arg(minutes));
    return value;
}

double DecimalYear(DateTimeValue date)
{
    const QDate d = CheckedDateOfValue(date);
    // 2 July 2024 is day 184 of 366, so 183 / 366 gives 2024.5. The fraction stays below 1 on 31
    // December, and the time of day has no part in it.
    return d.year() + static_cast<double>(d.dayOfYear() - 1) / d.daysInYear();
}

int WrapMonth(int month)
{
    // The result lies in 1..12 only for a month of 1 or more, as % keeps the sign of a negative
    // number.
    return (month - 1) % 12 + 1;
}

DateTimeValue DateFromYYYYMMDD(double number)
{
    // The limit keeps the cast to qint64 defined for huge numbers, and NaN and infinities are
    // stopped with them.
    if (!std::isfinite(number) || std::fabs(number) >= 1e15)
        throw MxException(QStringLiteral("Invalid date: ") + GeneralFloatText(number));
    // 20240315 splits into year 2024 and rest 315, then month 3 and day 15, read as "2024.3.15". A
    // fraction is dropped. A negative number puts a minus sign into the text, which the parser
    // refuses, so it ends in the exception below.
    const qint64 x = static_cast<qint64>(std::trunc(number));
    const qint64 year = x / 10000;
    const qint64 rest = x % 10000;
    const qint64 month = rest / 100;
    const qint64 day = rest % 100;
    const QString text = QStringLiteral("%1.%2.%3").arg(year).arg(month).arg(day);
    DateTimeValue date = 0;
    if (!TryStrToDateFormat(text, date, QStringLiteral("YYYY.MM.dd"), QLatin1Char('.')))
        throw MxException(QStringLiteral("Invalid date: %1/%2/%3").arg(day).arg(month).arg(year));
    return date;
}

// --- parsing ----------------------------------------------------------------

int ExpandTwoDigitYear(int year, int currentYear, int window)
{
    // With window 50 in 2026 the pivot is 1976 and its century 1900: 80 becomes 1980 at once,
    // while 7 becomes 1907, lies before the pivot and moves on to 2007. With window 0 the second
    // step is left out and the year stays in the current century.
    const int pivot = currentYear - window;
    year += pivot / 100 * 100;
    if (window > 0 && year < pivot)
        year += 100;
    return year;
}

bool TryStrToDateFormat(QStringView text, DateTimeValue& date, const QString& format,
                        QChar separator)
{
    return parseDate(text, date, orderOfFormat(format), separator,
                     endsWithSeparator(format, separator));
}

// Derives order and trailing separator just as TryStrToDateFormat does, so a format worked out
// here reads texts in the same way.
DateTextFormat DateTextFormatOf(const QString& format, QChar separator)
{
    const DateOrder order = orderOfFormat(format);
    DateTextFormat result;
    result.dayAt = order.day;
    result.monthAt = order.month;
    result.yearAt = order.year;
    result.separator = separator.unicode();
    result.trailingSeparator = endsWithSeparator(format, separator);
    return result;
}

bool TryBytesToDateFormat(QByteArrayView text, DateTimeValue& date, const DateTextFormat& format)
{
    // codeAt turns a byte above 0x7F into a code of 0x80 to 0xFF, which could equal such a
    // separator by chance although the byte may be only part of a character. Refusing here leaves
    // the text to the caller.
    if (format.separator >= 0x80)
        return false;
    DateParts parts{};
    // Leaves date alone unless both steps succeed. The two-digit-year window isn't part of format;
    // scanDate still takes it from the current locale settings.
    return scanDate(text, parts, DateOrder{format.dayAt, format.monthAt, format.yearAt}, format.separator,
                    format.trailingSeparator) &&
           tryDateValueOfParts(parts, date);
}

bool TryStrToDate(QStringView text, DateTimeValue& date)
{
    return parseLocalDate(text, date);
}

DateTimeValue StrToDate(const QString& text)
{
    DateTimeValue date = 0;
    if (!TryStrToDate(text, date))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

bool TryParseDate(QStringView text, DateTimeValue& date)
{
    if (hasDigit(text)) {
        if (parseLocalDate(text, date))
            return true;
        // The order of the attempts settles ambiguous texts. When the locale's format fails,
        // "03/04/2024" is 3 April, as day-first is tried before month-first; "12/25/2024" has no
        // month 25 and becomes 25 December; "2024-03-15" fits only year-first.
        static const QChar separators[3] = {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char('-')};
        static const DateOrder orders[3] = {kOrderDMY, kOrderMDY, kOrderYMD};
        for (QChar sep : separators) {
            if (!text.contains(sep))
                continue;
            for (const DateOrder& order : orders)
                if (parseDate(text, date, order, sep, false))
                    return true;
        }
    }
    // -1.0 is also the value of 29 December 1899, so the answer, not the date, tells whether the
    // parse failed.
    date = -1.0;
    return false;
}

bool TryStrToTime(QStringView text, DateTimeValue& time)
{
    const LocaleSettings& ls = LocaleSettings::current();
    qsizetype i = 0;
    // A marker in front is looked for first; the one at the end is tried only if this finds none,
    // so a text with both is refused as having characters left over.
    int amPm = scanAmPm(text, i);
    int hour = 0;
    int minute = 0;
    int second = 0;
    int msec = 0;
    int digits = 0;
    if (!scanNumber(text, i, hour, digits))
        return false;
    // Each separator commits the text to a number after it: "10" is ten o'clock, but "10:" fails.
    if (scanChar(text, i, ls.timeSeparator)) {
        if (!scanNumber(text, i, minute, digits))
            return false;
        if (scanChar(text, i, ls.timeSeparator)) {
            if (!scanNumber(text, i, second, digits))
                return false;
            if (scanChar(text, i, ls.decimalSeparator)) {
                // digits includes leading zeros, which gives the fraction its scale: "5" becomes
                // 500 ms, "025" stays 25 ms, and "1234" is cut to 123 ms without rounding.
                int fraction = 0;
                if (!scanNumber(text, i, fraction, digits))
                    return false;
                // A decimal fraction of a second, to the millisecond.
                for (; digits < 3; ++digits)
                    fraction *= 10;
                for (; digits > 3; --digits)
                    fraction /= 10;
                msec = fraction;
            }
        }
    }
    if (amPm < 0)
        amPm = scanAmPm(text, i);
    skipBlanks(text, i);
    if (i != text.size())
        return false;
    if (amPm >= 0) {
        // A marker requires a 12-hour time, so 0 and 13 are refused. 12 counts as 0 before the
        // half-day is added: 12 AM gives hour 0 and 12 PM hour 12.
        if (hour == 0 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        hour += 12 * amPm;
    }
    return TryEncodeTime(hour, minute, second, msec, time);
}

bool IsValidDateText(const QString& text)
{
    DateTimeValue date = 0;
    return TryStrToDate(text, date);
}

bool IsValidTimeText(const QString& text)
{
    DateTimeValue time = 0;
    return TryStrToTime(text, time);
}

// --- steps ------------------------------------------------------------------

DateTimeValue StepDateByWeeks(DateTimeValue date, int n, int base, bool align)
{
    if (!align)
        return date + 7.0 * n;
    // Wednesday 24 January 2024 is in week 4. With n 2 and base 1 its block starts at week 3, so
    // the date goes back 2 days to Monday and 7 more, to 15 January. The aligned result has no
    // time of day, whereas the plain step above keeps it.
    const QDate d = CheckedDateOfValue(date);
    const int week = CalendarWeekOf(date);
    const double firstWeek = RoundToStep(false, week, base, std::max(1, n));
    return ToDateTimeValue(d) - (d.dayOfWeek() - 1) - 7.0 * (week - firstWeek);
}

DateTimeValue StepDateByMonths(DateTimeValue date, int n, int base, bool align)
{
    const QDate d = CheckedDateOfValue(date);
    if (!align)
        return withDate(date, d.addMonths(n));
    // For 15 May with n 3 and base 1 the block starts at month 4, giving 1 April. With base 12,
    // January's block starts at month 0, which the month count below turns into December of the
    // year before.
    const int firstMonth =
        static_cast<int>(RoundToStep(false, d.month(), base, std::max(1, n)));
    // Months counted from January of year 0, so blocks may reach back
    // into earlier years.
    const int total = d.year() * 12 + firstMonth - 1;
    // Integer division truncates towards zero, so a negative total needs its own form to round
    // down: -1 gives year -1 and month 12. EncodeDate then raises, as it does for every year below
    // 1.
    const int year = total >= 0 ? total / 12 : -((-total + 11) / 12);
    return EncodeDate(year, total - year * 12 + 1, 1);
}

DateTimeValue LastMonthStepNotAfter(DateTimeValue date, DateTimeValue start, int n)
{
    n = std::max(1, n);
    const QDate s = CheckedDateOfValue(start);
    // One step before start is returned however far back date lies, so in this case the result may
    // still be after date.
    if (date < start)
        return withDate(start, s.addMonths(-n));
    const QDate d = CheckedDateOfValue(date);
    // Counts whole steps by year and month alone and ignores the day, so the step found may lie
    // after date. k isn't negative, since date is not before start here.
    int k = ((d.year() - s.year()) * 12 + d.month() - s.month()) / n;
    DateTimeValue step = withDate(start, s.addMonths(k * n));
    // The day may be cut to a shorter month, so one step back is enough.
    while (step > date && k > 0) {
        --k;
        // Each step is counted from start, not from the step before, so a shortened day doesn't
        // carry over. From 31 January 2024 with n 1, the date 15 April first gives 30 April, which
        // is too late, and then 31 March.
        step = withDate(start, s.addMonths(k * n));
    }
    return step;
}

DateTimeValue LastWeekStepNotAfter(DateTimeValue date, DateTimeValue start, int n)
{
    const double stepDays = 7.0 * std::max(1, n);
    if (date < start)
        return start - stepDays;
    // Weeks have a fixed length, so one division finds the step: 20 days after start with n 1
    // gives floor(20 / 7) = 2 steps, or start + 14.
    return start + stepDays * std::floor((date - start) / stepDays);
}

// --- locale patterns --------------------------------------------------------

QString PaddedShortDateFormat()
{
    return padDayAndMonth(LocaleSettings::current().shortDateFormat);
}

QString DateFormatPattern(QChar sepChar, QChar otherChar)
{
    return replaceChars(PaddedShortDateFormat(), LocaleSettings::current().dateSeparator, sepChar,
                        otherChar);
}

QString DateEditMask()
{
    return DateFormatPattern(QLatin1Char('/'), QLatin1Char('9'));
}

QString BlankDateText()
{
    return DateFormatPattern(LocaleSettings::current().dateSeparator, QLatin1Char(' '));
}

QString TimeFormatPattern(QChar sepChar, QChar otherChar, bool longFormat)
{
    const LocaleSettings& ls = LocaleSettings::current();
    // The same character is passed for digits, marker letters and literals, so only the separators
    // stand out; the edit masks keep these apart.
    return layTimeFormat(longFormat ? ls.longTimeFormat : ls.shortTimeFormat, ls.timeSeparator, sepChar,
                         otherChar, otherChar, otherChar);
}

namespace {

// Digits where the hours, minutes and seconds go, letters (which may stay
// blank in a 24-hour time) for the AM/PM marker, literals as they stand.
QString timeEditMask(bool longFormat)
{
    const LocaleSettings& ls = LocaleSettings::current();
    // The null QChar tells layTimeFormat to leave literals as they are.
    return layTimeFormat(longFormat ? ls.longTimeFormat : ls.shortTimeFormat, ls.timeSeparator,
                         QLatin1Char(':'), QLatin1Char('9'), QLatin1Char('l'), QChar());
}

}  // namespace

QString TimeEditMask()
{
    return timeEditMask(false);
}

QString LongTimeEditMask()
{
    return timeEditMask(true);
}

QString BlankTimeText()
{
    return TimeFormatPattern(LocaleSettings::current().timeSeparator, QLatin1Char(' '), false);
}

// TimeOfValue doesn't raise, so NaN reaches the locale as an invalid QTime; ShortDateText raises
// for it instead.
QString ShortTimeText(DateTimeValue time)
{
    const LocaleSettings& ls = LocaleSettings::current();
    return ls.locale.toString(TimeOfValue(time), ls.shortTimeFormat);
}

QString LongTimeText(DateTimeValue time)
{
    const LocaleSettings& ls = LocaleSettings::current();
    return ls.locale.toString(TimeOfValue(time), ls.longTimeFormat);
}

QString ShortDateText(DateTimeValue date)
{
    const LocaleSettings& ls = LocaleSettings::current();
    return ls.locale.toString(CheckedDateOfValue(date), ls.shortDateFormat);
}

QString ToQtDateFormat(const QString& format)
{
    QString out = format;
    bool quoted = false;
    // M is left alone because a small m means minutes in Qt's patterns. Quoted text is skipped, so
    // "'Day' DD" becomes "'Day' dd".
    for (QChar& c : out) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && c == QLatin1Char('Y'))
            c = QLatin1Char('y');
        else if (!quoted && c == QLatin1Char('D'))
            c = QLatin1Char('d');
    }
    return out;
}

QString FormatDateText(const QString& format, DateTimeValue value)
{
    // The date is checked, so a value without one raises here. The time goes along so that a
    // format with hours or minutes shows them.
    const QDateTime dateTime(CheckedDateOfValue(value), TimeOfValue(value));
    return LocaleSettings::current().locale.toString(dateTime, ToQtDateFormat(format));
}
