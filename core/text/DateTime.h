#pragma once

#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

// Dates and times of the system.
//
// A date-time value is a double: the whole days since 30 December 1899, the
// fraction the time of day (0.5 is noon).  For a negative value the date is
// its integer part and the time the magnitude of its fraction, so -1.25 is
// 29 December 1899, 06:00.  Valid dates run from 1 January 1 to
// 31 December 9999.
//
// A day number counts days from 1 January of year 1 (that day is 0): the
// date-time value + 693593.
//
// Functions that take a date-time value and need its calendar date raise
// EConvertError for NaN, infinities and values outside the valid range;
// callers that treat NaN as a missing value test it first.
using DateTimeValue = double;

inline constexpr double kDayNumberOffset = 693593.0;

// --- conversions ------------------------------------------------------------

// The value of a date (at midnight); raises EConvertError for an invalid or
// out-of-range date.
DateTimeValue ToDateTimeValue(const QDate& date);
// The fraction of a day of a time; raises EConvertError for an invalid time.
DateTimeValue ToDateTimeValue(const QTime& time);
DateTimeValue ToDateTimeValue(const QDateTime& dateTime);

// The calendar date of a value; an invalid QDate for NaN, infinities and
// values outside 1 January 1 .. 31 December 9999.
QDate DateOfValue(DateTimeValue value);
// The same, raising EConvertError "Invalid date value: " + the value where
// DateOfValue has no date.
QDate CheckedDateOfValue(DateTimeValue value);
// The time of day of a value (to the millisecond); an invalid QTime for
// NaN and infinities.
QTime TimeOfValue(DateTimeValue value);
QDateTime DateTimeOfValue(DateTimeValue value);

// Year, month and day to a value; false (value untouched) when they form
// no date of 1..9999.
bool TryEncodeDate(int year, int month, int day, DateTimeValue& value);
// The same, raising EConvertError "Invalid date: " + day/month/year.
DateTimeValue EncodeDate(int year, int month, int day);
// Hours, minutes, seconds and milliseconds to a fraction of a day; false
// unless 0..23, 0..59, 0..59, 0..999.
bool TryEncodeTime(int hour, int minute, int second, int msec, DateTimeValue& value);

// --- calendar ---------------------------------------------------------------

// "Jan" .. "Dec", English whatever the locale; empty outside 1..12.
QString MonthShortName(int month);
// 1..12 for the first short name equal to text without regard to case; -1
// when none.
int MonthFromShortName(const QString& text);

// The ISO 8601 week number, except that week 1 falling in December is 53
// and week 53 falling in January is 1.  An ISO week 52 in January stays 52.
int CalendarWeekOf(DateTimeValue date);
// The year; 0 for the value 0.
int YearOfDate(DateTimeValue date);

double DateToDayNumber(DateTimeValue date);
DateTimeValue DayNumberToDate(double dayNumber);

// The time of day of hours trunc(s / 3600) and the minutes and seconds of
// the rest; raises EConvertError at 24 hours or more.
DateTimeValue SecondsToTime(unsigned int seconds);
// The time of day of hours trunc(m / 60) and the remaining minutes; raises
// EConvertError at 24 hours or more.
DateTimeValue MinutesToTime(quint16 minutes);

// year + (day of the year - 1) / days in that year (366 in leap years).
double DecimalYear(DateTimeValue date);
// (m - 1) mod 12 + 1 with a truncating mod: WrapMonth(13) = 1,
// WrapMonth(0) = 0.
int WrapMonth(int month);

// The date of a number yyyymmdd, read as the text "y.m.d" with the order
// "YYYY.MM.dd" (so a year of one or two digits falls in the two-digit-year
// window).  Raises MxException "Invalid date: " + day + "/" + month + "/" +
// year when that is no date.
DateTimeValue DateFromYYYYMMDD(double number);

// --- parsing ----------------------------------------------------------------

// Converts text of three numbers separated by separator in the date order
// of format (the order of its first d, M and y letters, any letter case:
// "dd.MM.YYYY" and "M/d/yy" both work; MDY when a letter is missing).
// Blanks around the numbers are allowed, and a trailing separator when the
// format ends with one.  A year of one or two digits is placed in the
// two-digit-year window of the locale settings.  On failure the value is
// left as it was.
bool TryStrToDateFormat(QStringView text, DateTimeValue& date, const QString& format,
                        QChar separator);
// The date order of a format and its separator, worked out once for a
// reader of many texts.
struct DateTextFormat
{
    // The places of day, month and year among the three numbers.
    int dayAt = 1;
    int monthAt = 0;
    int yearAt = 2;
    char16_t separator = u'/';
    bool trailingSeparator = false;
};
DateTextFormat DateTextFormatOf(const QString& format, QChar separator);
// TryStrToDateFormat of a token's bytes, for a source read without
// building texts: the same dates from ASCII characters.  False for a byte
// above 0x7F or a separator that is no ASCII character; the caller reads
// those as text.
bool TryBytesToDateFormat(QByteArrayView text, DateTimeValue& date, const DateTextFormat& format);
// The same with the short date format and date separator of the locale.
bool TryStrToDate(QStringView text, DateTimeValue& date);
// TryStrToDate, raising EConvertError "'<text>' is not a valid date" when
// the text is no date.
DateTimeValue StrToDate(const QString& text);
// The locale's short date format first; then the separators '.', '/' and
// '-', each with the orders dd.MM.YYYY, MM.dd.YYYY and YYYY.MM.dd; the first
// success wins.  On failure date is -1.0 and the answer false.  A text
// without a digit is rejected at once.
bool TryParseDate(QStringView text, DateTimeValue& date);

// A time with the locale's time separator: hours, optionally minutes and
// seconds, optionally milliseconds after the decimal separator, optionally
// the locale's AM/PM text (or "AM"/"PM") before or after.
bool TryStrToTime(QStringView text, DateTimeValue& time);

bool IsValidDateText(const QString& text);
bool IsValidTimeText(const QString& text);

// A two-digit year (0..99) placed in the hundred years from
// currentYear - window: with window 50 in 2026, 7 gives 2007 and 80 1980.
int ExpandTwoDigitYear(int year, int currentYear, int window);

// --- steps ------------------------------------------------------------------

// Without align: date moved by n weeks.  With align: the Monday starting
// its block of n weeks, the blocks counted from week number base (the
// block's first week is RoundToStep(down, week, base, n)).
DateTimeValue StepDateByWeeks(DateTimeValue date, int n, int base = 1, bool align = false);
// Without align: date moved by n months (the day kept, limited to the
// month's length).  With align: the first day of its block of n months,
// counted from month base.
DateTimeValue StepDateByMonths(DateTimeValue date, int n, int base = 1, bool align = false);
// The last of start, start + n months, start + 2n months, ... that is not
// after date; start - n months when date is before start.  n below 1
// counts as 1.
DateTimeValue LastMonthStepNotAfter(DateTimeValue date, DateTimeValue start, int n);
// The same with steps of n weeks.
DateTimeValue LastWeekStepNotAfter(DateTimeValue date, DateTimeValue start, int n);

// --- locale patterns --------------------------------------------------------

// The locale's short date format with every one-letter day or month part
// doubled (M/d/yy becomes MM/dd/yy; year-first formats too).
QString PaddedShortDateFormat();
// PaddedShortDateFormat with every date separator replaced by sepChar and
// every other character by otherChar.
QString DateFormatPattern(QChar sepChar, QChar otherChar);
// DateFormatPattern('/', '9'), e.g. "99/99/9999".
QString DateEditMask();
// DateFormatPattern(date separator, ' ').
QString BlankDateText();
// The locale's short (or long) time format laid out as a time is typed:
// two places for every hour, minute and second (also where the format has
// one, as in "h:mm AP") and two for the AM/PM marker; every time separator
// replaced by sepChar and every other character by otherChar.
QString TimeFormatPattern(QChar sepChar, QChar otherChar, bool longFormat);
// The edit masks of the same layout: '9' digits, 'l' the AM/PM letters,
// other literals as they stand ("99:99 ll" for "h:mm AP").
QString TimeEditMask();
QString LongTimeEditMask();
QString BlankTimeText();

// Texts of a value in the locale's formats.
QString ShortTimeText(DateTimeValue time);
QString LongTimeText(DateTimeValue time);
QString ShortDateText(DateTimeValue date);

// A date format that may use the letters "YYYY" and "DD" (as the date
// orders do) in Qt's pattern letters.
QString ToQtDateFormat(const QString& format);
// The value as text in such a format.
QString FormatDateText(const QString& format, DateTimeValue value);
