#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The user's regional settings as the system reads them.  Every function
// that is described as "using the locale" asks LocaleSettings::current();
// the program builds it from QLocale::system() at start and tests install a
// fixed one.  Project files never use it: their numbers always use '.'.
//
// Formats use Qt's date and time pattern letters (d, dd, M, MM, yyyy, h,
// hh, m, mm, s, ss, AP).  Built from a locale, years always have four
// digits and times no time zone, so that every date and time text reads
// back as the value it was made from.
struct LocaleSettings
{
    QLocale locale = QLocale::c();
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("M/d/yyyy");
    QString longDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString shortTimeFormat = QStringLiteral("h:mm AP");
    QString longTimeFormat = QStringLiteral("h:mm:ss AP");
    // A two-digit year is placed in the 100 years that start this many
    // years before the current year (with 50 in 2026: 1976 .. 2075).
    int twoDigitYearWindow = 50;

    static LocaleSettings fromLocale(const QLocale& locale);

    static const LocaleSettings& current();
    static void install(const LocaleSettings& settings);
};

// A time format without its time-zone letters ('t' outside quotes): time
// values have no zone.
QString TimeFormatWithoutZone(const QString& format);

// Installs settings for the lifetime of the object, then restores the
// previous ones (for tests).
class ScopedLocaleSettings
{
public:
    explicit ScopedLocaleSettings(const LocaleSettings& settings);
    explicit ScopedLocaleSettings(const QString& localeName);
    ~ScopedLocaleSettings();
    ScopedLocaleSettings(const ScopedLocaleSettings&) = delete;
    ScopedLocaleSettings& operator=(const ScopedLocaleSettings&) = delete;

private:
    LocaleSettings m_previous;
};
