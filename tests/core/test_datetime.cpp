// Expected date values come from Python's datetime module:
// value = (date - date(1899, 12, 30)).days, day number = date.toordinal() - 1,
// ISO weeks from date.isocalendar().
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "core/text/DateTime.h"
#include "core/base/Error.h"
#include "core/base/LocaleSettings.h"
#include "core/text/StrUtils.h"

namespace {

// Starts from en_US rather than from the machine's locale, so fields a test does not set are the
// same everywhere. The result is a copy: callers may change further fields, such as the time
// formats, before they pin it with ScopedLocaleSettings.
LocaleSettings settings(const char* shortDate, QChar dateSep, QChar decimal = QLatin1Char('.'))
{
    LocaleSettings s = LocaleSettings::fromLocale(QLocale(QStringLiteral("en_US")));
    s.shortDateFormat = QString::fromLatin1(shortDate);
    s.dateSeparator = dateSep;
    s.decimalSeparator = decimal;
    return s;
}

// Returns the text of a thrown MxException, or a fixed text when f returns normally, so that a
// missing throw shows up as a readable mismatch in EXPECT_EQ. Exceptions of unrelated types pass
// through and fail the test.
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const MxException& e) {
        return e.what();
    }
    return "no exception";
}

}  // namespace

TEST(DateValues, AgreeWithTheCalendar)
{
    // The two numbers of a row differ by 693593, the days from 1 January of year 1 to 30 December
    // 1899: 36526 + 693593 = 730119. The first and last rows are the ends of the accepted range.
    const struct { int y, m, d; double value, dayNumber; } cases[] = {
        {2000, 1, 1, 36526, 730119},
        {2007, 3, 15, 39156, 732749},
        {1899, 12, 30, 0, 693593},
        {1, 1, 1, -693593, 0},
        {9999, 12, 31, 2958465, 3652058},
    };
    for (const auto& c : cases) {
        const DateTimeValue v = EncodeDate(c.y, c.m, c.d);
        EXPECT_EQ(v, c.value) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(DateToDayNumber(v), c.dayNumber);
        EXPECT_EQ(DayNumberToDate(c.dayNumber), c.value);
        EXPECT_EQ(DateOfValue(v), QDate(c.y, c.m, c.d));
    }
    // Before 30 December 1899 the time of day is the magnitude of the fraction.
    EXPECT_EQ(DateTimeOfValue(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // The whole part picks the day and the fraction is added away from zero: day -1 at 06:00 is
    // -1.25. A plain sum, -1 + 0.25 = -0.75, would mean 18:00 on 30 December instead.
    EXPECT_EQ(ToDateTimeValue(QDateTime(QDate(1899, 12, 29), QTime(6, 0))), -1.25);
    EXPECT_EQ(TimeOfValue(39156.75), QTime(18, 0));

    EXPECT_FALSE(DateOfValue(std::nan("")).isValid());
    // One day past 31 December 9999. DateOfValue reports a bad value through an invalid QDate,
    // while YearOfDate and CalendarWeekOf below throw for theirs; -693594 is one day before the
    // first valid date.
    EXPECT_FALSE(DateOfValue(2958466).isValid());
    EXPECT_THROW(YearOfDate(std::nan("")), EConvertError);
    EXPECT_THROW(CalendarWeekOf(-693594), EConvertError);
    EXPECT_THROW(EncodeDate(2007, 2, 29), EConvertError);
}

// The week comes back without its year, so a week that ISO counts to the neighbouring year is
// renumbered to keep it at the right end of its own calendar year. In January only 53 is
// rewritten, so a caller can still get 52 for 1 January.
TEST(DateValues, CalendarWeeks)
{
    // ISO week, then week 1 in December -> 53, week 53 in January -> 1.
    const struct { int y, m, d, week; } cases[] = {
        {2008, 12, 30, 53},  // ISO 2009-W01
        {2010, 1, 1, 1},     // ISO 2009-W53
        {2012, 12, 31, 53},  // ISO 2013-W01
        {2016, 1, 1, 1},     // ISO 2015-W53
        {2011, 1, 1, 52},    // ISO 2010-W52 stays 52
        {2011, 12, 26, 52},
        {2007, 3, 14, 11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CalendarWeekOf(EncodeDate(c.y, c.m, c.d)), c.week) << c.y << "-" << c.m << "-" << c.d;
}

TEST(DateValues, CalendarArithmetic)
{
    // The fraction is the days already past over the length of that year. Before 1 July these are
    // 31 + 29 + 31 + 30 + 31 + 30 = 182 in a leap year and 181 otherwise.
    EXPECT_DOUBLE_EQ(DecimalYear(EncodeDate(2000, 7, 1)), 2000.4972677595629);  // 2000 + 182/366
    EXPECT_DOUBLE_EQ(DecimalYear(EncodeDate(2001, 7, 1)), 2001.495890410959);   // 2001 + 181/365
    // Exactly 0 counts as no date and gives year 0, although it is also the value of 30 December
    // 1899; noon of that same day, 0.5, gives 1899.
    EXPECT_EQ(YearOfDate(0), 0);
    EXPECT_EQ(YearOfDate(0.5), 1899);
    EXPECT_EQ(YearOfDate(36526.5), 2000);

    // Months above 12 wrap by whole years, 25 - 24 = 1, and 12 stays 12 rather than becoming 0.
    // Zero and negative input comes back unchanged, so -1 does not turn into 11.
    const struct { int in, out; } months[] = {{0, 0}, {1, 1}, {12, 12}, {13, 1}, {25, 1}, {-1, -1}};
    for (const auto& c : months)
        EXPECT_EQ(WrapMonth(c.in), c.out) << c.in;

    EXPECT_EQ(MonthShortName(9), QStringLiteral("Sep"));
    EXPECT_EQ(MonthShortName(13), QString());
    // Case is ignored, but the name has to match in full: the four letters of "Sept" give -1.
    EXPECT_EQ(MonthFromShortName(QStringLiteral("sEP")), 9);
    EXPECT_EQ(MonthFromShortName(QStringLiteral("Sept")), -1);
    {
        // Month names do not follow the locale; German would spell March with an umlaut. The
        // braces end the German settings before the checks that follow.
        ScopedLocaleSettings german(QStringLiteral("de_DE"));
        EXPECT_EQ(MonthShortName(3), QStringLiteral("Mar"));
    }

    // The last second of a day is the largest input. 86400 would be 1.0, a whole day and no time
    // of day, so it throws; 1440 minutes does the same below.
    EXPECT_DOUBLE_EQ(SecondsToTime(86399), 86399.0 / 86400.0);
    EXPECT_DOUBLE_EQ(SecondsToTime(3723), (3600.0 + 120.0 + 3.0) / 86400.0);
    EXPECT_THROW(SecondsToTime(86400), EConvertError);
    EXPECT_DOUBLE_EQ(MinutesToTime(1439), 1439.0 / 1440.0);
    EXPECT_THROW(MinutesToTime(1440), EConvertError);
}

TEST(DateValues, FromYYYYMMDD)
{
    EXPECT_EQ(DateFromYYYYMMDD(20070315), 39156);
    // The digits split into 2007, 03 and 15, and a fraction is dropped, not rounded up to the
    // 16th.
    EXPECT_EQ(DateFromYYYYMMDD(20070315.9), 39156);
    EXPECT_EQ(messageOf([] { DateFromYYYYMMDD(20070231); }), "Invalid date: 31/2/2007");
    // A real6 date of 0 is no date.
    EXPECT_EQ(messageOf([] { DateFromYYYYMMDD(0); }), "Invalid date: 0/0/0");
    EXPECT_THROW(DateFromYYYYMMDD(std::nan("")), MxException);
}

TEST(DateValues, Steps)
{
    const auto d = [](int y, int m, int day) { return EncodeDate(y, m, day); };
    EXPECT_EQ(LastMonthStepNotAfter(d(2007, 3, 15), d(2007, 1, 1), 1), d(2007, 3, 1));
    // Steps also run backwards from the start: 1 January 2007 less three months is 1 October 2006,
    // the last step not after 15 December.
    EXPECT_EQ(LastMonthStepNotAfter(d(2006, 12, 15), d(2007, 1, 1), 3), d(2006, 10, 1));
    EXPECT_EQ(LastMonthStepNotAfter(d(2007, 3, 31), d(2007, 1, 1), 3), d(2007, 1, 1));
    EXPECT_EQ(LastMonthStepNotAfter(d(2007, 4, 1), d(2007, 1, 1), 3), d(2007, 4, 1));
    // Steps from the 31st are cut to shorter months, counted from the start.
    EXPECT_EQ(LastMonthStepNotAfter(d(2007, 3, 30), d(2007, 1, 31), 1), d(2007, 2, 28));
    // January 31 plus two months is March 31. Stepping on from the shortened February 28 would
    // have given March 28.
    EXPECT_EQ(LastMonthStepNotAfter(d(2007, 3, 31), d(2007, 1, 31), 1), d(2007, 3, 31));

    // Five steps of 14 days from 1 January reach 12 March. The day before it, checked next, still
    // belongs to the step of 26 February.
    EXPECT_EQ(LastWeekStepNotAfter(d(2007, 3, 14), d(2007, 1, 1), 2), d(2007, 3, 12));
    EXPECT_EQ(LastWeekStepNotAfter(d(2007, 3, 11), d(2007, 1, 1), 2), d(2007, 2, 26));
    // Before the start the count rounds down, not towards zero, which would return 1 January, a
    // day after the date asked for.
    EXPECT_EQ(LastWeekStepNotAfter(d(2006, 12, 31), d(2007, 1, 1), 2), d(2006, 12, 18));

    EXPECT_EQ(StepDateByMonths(d(2007, 1, 31), 1), d(2007, 2, 28));
    // The day is cut to the shorter month, and the time of day, here 06:00, is kept.
    EXPECT_EQ(StepDateByMonths(d(2007, 1, 31) + 0.25, -2), d(2006, 11, 30) + 0.25);
    // With the last argument true the date is not moved on but taken back to the start of its
    // block. Three-month blocks from month 1 put May in April to June; from month 3, as in the
    // next check, February falls in the block that began in December of the year before.
    EXPECT_EQ(StepDateByMonths(d(2007, 5, 15), 3, 1, true), d(2007, 4, 1));
    EXPECT_EQ(StepDateByMonths(d(2007, 2, 15), 3, 3, true), d(2006, 12, 1));
    EXPECT_EQ(StepDateByWeeks(d(2007, 3, 14), 2), d(2007, 3, 28));
    // 14 March 2007 is in ISO week 11; blocks 11-12 from base 1, 10-11 from base 2.
    EXPECT_EQ(StepDateByWeeks(d(2007, 3, 14), 2, 1, true), d(2007, 3, 12));
    EXPECT_EQ(StepDateByWeeks(d(2007, 3, 14), 2, 2, true), d(2007, 3, 5));
}

TEST(DateParsing, TryParseDateOrder)
{
    ScopedLocaleSettings us(settings("M/d/yy", QLatin1Char('/')));
    const struct { const char* text; bool ok; int y, m, d; } cases[] = {
        {"12/31/07", true, 2007, 12, 31},     // the locale first
        {"31-12-2007", true, 2007, 12, 31},   // third separator, first order
        {"31.12.07", true, 2007, 12, 31},     // two-digit year in the window
        {"2007.12.31", true, 2007, 12, 31},   // year first
        {"12-31-2007", true, 2007, 12, 31},   // second order
        {" 1 / 2 / 2007 ", true, 2007, 1, 2},
        {"31.02.2007", false, 0, 0, 0},
        {"abc", false, 0, 0, 0},
        {"", false, 0, 0, 0},
        {"1.5", false, 0, 0, 0},
        {"31.12.2007x", false, 0, 0, 0},
        {"31.12-2007", false, 0, 0, 0},
        {"1234567890.1.1", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at a value no case expects, so the check below proves that a failed parse also
        // writes its result.
        DateTimeValue v = 123;
        EXPECT_EQ(TryParseDate(QString::fromLatin1(c.text), v), c.ok) << c.text;
        // A failure leaves -1 in the output. That is also the value of 29 December 1899, so
        // callers have to test the returned bool, not the value.
        EXPECT_EQ(v, c.ok ? EncodeDate(c.y, c.m, c.d) : -1.0) << c.text;
    }
    EXPECT_TRUE(IsValidDateText(QStringLiteral("2/29/2008")));
    EXPECT_FALSE(IsValidDateText(QStringLiteral("29.2.2008")));  // locale only
}

TEST(DateParsing, FormatsAndWindow)
{
    // The window opens 50 years before the current year and spans 100: for 2026 it is 1976 to
    // 2075, so 76 becomes 1976 and 75 becomes 2075.
    const struct { int year, current, out; } years[] = {
        {7, 2026, 2007}, {80, 2026, 1980}, {76, 2026, 1976}, {75, 2026, 2075}, {0, 2026, 2000},
        {49, 1999, 1949}, {48, 1999, 2048},
    };
    for (const auto& c : years)
        EXPECT_EQ(ExpandTwoDigitYear(c.year, c.current, 50), c.out) << c.year << " in " << c.current;

    DateTimeValue v = 0;
    ASSERT_TRUE(TryStrToDateFormat(u"12.2007.31", v, QStringLiteral("MM.YYYY.dd"), QLatin1Char('.')));
    EXPECT_EQ(v, EncodeDate(2007, 12, 31));
    ASSERT_TRUE(TryStrToDateFormat(u"2007-31-12", v, QStringLiteral("YYYY-dd-MM"), QLatin1Char('-')));
    EXPECT_EQ(v, EncodeDate(2007, 12, 31));
    // A format that ends with its separator accepts one at the end.
    ASSERT_TRUE(TryStrToDateFormat(u"2007. 12. 31.", v, QStringLiteral("yyyy. MM. dd."), QLatin1Char('.')));
    EXPECT_EQ(v, EncodeDate(2007, 12, 31));
    // Without a separator at the end of the format, one at the end of the text is refused.
    EXPECT_FALSE(TryStrToDateFormat(u"31.12.2007.", v, QStringLiteral("dd.MM.yyyy"), QLatin1Char('.')));
    EXPECT_FALSE(TryStrToDateFormat(u"0.1.0000", v, QStringLiteral("dd.MM.yyyy"), QLatin1Char('.')));

    ScopedLocaleSettings german(QStringLiteral("de_DE"));
    EXPECT_EQ(StrToFloatOrZero(QStringLiteral("1,5")), 1.5);
    // Text that does not read as a number in the current locale gives 0 without an exception, so
    // the result cannot be told from a real zero.
    EXPECT_EQ(StrToFloatOrZero(QStringLiteral("1.5")), 0.0);
    EXPECT_TRUE(IsValidDateText(QStringLiteral("29.2.2008")));
    // Capital YYYY is accepted as the year, which Qt's own date formats do not do, and the half
    // day is ignored.
    EXPECT_EQ(FormatDateText(QStringLiteral("dd.MM.YYYY"), 39156.5), QStringLiteral("15.03.2007"));
}

TEST(DateParsing, Times)
{
    LocaleSettings s = settings("M/d/yy", QLatin1Char('/'));
    s.timeSeparator = QLatin1Char(':');
    ScopedLocaleSettings pin(s);
    // With AM or PM the hour is on the 12-hour clock: 12:30 am is 0:30 and 13:05 PM is refused.
    // The marker may stand in front, and a lone number is an hour.
    const struct { const char* text; bool ok; int h, m, sec, ms; } cases[] = {
        {"13:05", true, 13, 5, 0, 0},
        {"1:05 PM", true, 13, 5, 0, 0},
        {"12:30 am", true, 0, 30, 0, 0},
        {"PM 12:30", true, 12, 30, 0, 0},
        {"7", true, 7, 0, 0, 0},
        {"23:59:59.5", true, 23, 59, 59, 500},
        {"13:05 PM", false, 0, 0, 0, 0},
        {"24:00", false, 0, 0, 0, 0},
        {"12:60", false, 0, 0, 0, 0},
        {"12:", false, 0, 0, 0, 0},
        {"noon", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        DateTimeValue v = 0;
        ASSERT_EQ(TryStrToTime(QString::fromLatin1(c.text), v), c.ok) << c.text;
        if (c.ok) {
            // A time is a fraction of a day: 13:05 is 47100 seconds, and 47100 / 86400 is about
            // 0.5451.
            EXPECT_DOUBLE_EQ(v, ((c.h * 60.0 + c.m) * 60.0 + c.sec + c.ms / 1000.0) / 86400.0) << c.text;
        }
        EXPECT_EQ(IsValidTimeText(QString::fromLatin1(c.text)), c.ok);
    }
}

TEST(DatePatterns, FollowTheLocale)
{
    // In the masks 9 stands for a digit and l for a letter of AM or PM. Date masks use a slash
    // whatever the locale's separator is, while the blank texts carry the real separator and have
    // to match the mask in length.
    const struct { const char* shortDate; char sep; const char* shortTime; const char* longTime;
                   const char* padded; const char* mask; const char* blank;
                   const char* timeMask; const char* longMask; const char* blankTime; } cases[] = {
        {"M/d/yy", '/', "h:mm AP", "h:mm:ss AP", "MM/dd/yy", "99/99/99", "  /  /  ", "99:99 ll",
         "99:99:99 ll", "  :     "},
        {"d.M.yyyy", '.', "HH:mm", "HH:mm:ss", "dd.MM.yyyy", "99/99/9999", "  .  .    ", "99:99",
         "99:99:99", "  :  "},
        {"yyyy-M-d", '-', "HH:mm", "HH:mm:ss", "yyyy-MM-dd", "9999/99/99", "    -  -  ", "99:99",
         "99:99:99", "  :  "},
        {"dd/MM/yyyy", '/', "HH:mm", "HH:mm:ss", "dd/MM/yyyy", "99/99/9999", "  /  /    ", "99:99",
         "99:99:99", "  :  "},
    };
    for (const auto& c : cases) {
        LocaleSettings s = settings(c.shortDate, QLatin1Char(c.sep));
        s.shortTimeFormat = QString::fromLatin1(c.shortTime);
        s.longTimeFormat = QString::fromLatin1(c.longTime);
        s.timeSeparator = QLatin1Char(':');
        ScopedLocaleSettings pin(s);
        EXPECT_EQ(PaddedShortDateFormat(), QString::fromLatin1(c.padded)) << c.shortDate;
        EXPECT_EQ(DateEditMask(), QString::fromLatin1(c.mask)) << c.shortDate;
        EXPECT_EQ(BlankDateText(), QString::fromLatin1(c.blank)) << c.shortDate;
        EXPECT_EQ(TimeEditMask(), QString::fromLatin1(c.timeMask)) << c.shortTime;
        EXPECT_EQ(LongTimeEditMask(), QString::fromLatin1(c.longMask)) << c.longTime;
        EXPECT_EQ(BlankTimeText(), QString::fromLatin1(c.blankTime)) << c.shortTime;
    }
    LocaleSettings s = settings("d.M.yyyy", QLatin1Char('.'));
    s.shortTimeFormat = QStringLiteral("HH:mm");
    ScopedLocaleSettings pin(s);
    // One minute is 1/1440 of a day, so this value is a minute past noon.
    EXPECT_EQ(ShortTimeText(39156.5 + 1.0 / 1440.0), QStringLiteral("12:01"));
    EXPECT_EQ(ShortDateText(39156.5), QStringLiteral("15.3.2007"));
}

TEST(DatePatterns, SystemLocaleTextsReadBackAsTheSameDate)
{
    // Qt's short formats of these locales have two-digit years ("M/d/yy",
    // "dd.MM.yy") and long times a time zone ("HH:mm:ss t").  Dates far from
    // today (1 January of year 1 is the default of a date column) must not
    // come back a century off through the two-digit-year window.
    const struct { const char* locale; const char* mask; const char* longTimeMask; } cases[] = {
        {"en_US", "99/99/9999", "99:99:99 ll"},  // h:mm:ss AP
        {"de_DE", "99/99/9999", "99:99:99"},    // HH:mm:ss
        {"en_GB", "99/99/9999", "99:99:99"},
        // Qt's short date of C ("d MMM yyyy") names the month: it becomes
        // d/M/yyyy, so the mask, the check and the texts share one format.
        {"C", "99/99/9999", "99:99:99"},
    };
    for (const auto& c : cases) {
        ScopedLocaleSettings pin(QString::fromLatin1(c.locale));
        EXPECT_EQ(DateEditMask(), QString::fromLatin1(c.mask)) << c.locale;
        EXPECT_EQ(LongTimeEditMask(), QString::fromLatin1(c.longTimeMask)) << c.locale;
        EXPECT_FALSE(LocaleSettings::current().longTimeFormat.contains(QLatin1Char('t'))) << c.locale;
        // Date values from Python: (date(y, m, d) - date(1899, 12, 30)).days.
        for (double value : {-693593.0, 21716.0 /* 15 Jun 1959 */, 39156.0, 73051.0 /* 1 Jan 2100 */}) {
            // Each text has to carry the full year. Written as 59, the year 1959 would read back
            // as 2059 when the current year is 2026.
            const QString text = ShortDateText(value);
            double back = 0;
            EXPECT_TRUE(TryParseDate(text, back)) << c.locale << " " << text.toStdString();
            EXPECT_EQ(back, value) << c.locale << " " << text.toStdString();
        }
    }
}
