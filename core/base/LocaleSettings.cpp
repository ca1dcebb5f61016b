#include "core/base/LocaleSettings.h"

#include <QStringList>

namespace {

LocaleSettings& storage()
{
    static LocaleSettings settings = LocaleSettings::fromLocale(QLocale::system());
    return settings;
}

// The first character of a format that is not a pattern letter.
QChar firstSeparator(const QString& format, const QString& letters, QChar fallback)
{
    bool inQuote = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            continue;
        }
        if (inQuote)
            continue;
        if (!letters.contains(c) && !c.isSpace())
            return c;
    }
    return fallback;
}

// Every year part of a date format written with four digits.  A date shown
// with two is read back through the two-digit-year window and would move a
// 1960 sampling date (or the first day of year 1, the default of a date
// column) by a century.
QString withFourDigitYears(const QString& format)
{
    QString result;
    bool inQuote = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
        } else if (!inQuote && c == QLatin1Char('y')) {
            while (i < format.size() && format[i] == QLatin1Char('y'))
                ++i;
            result += QLatin1String("yyyy");
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

// A short date format with a month or weekday name ("d MMM yyyy", the C
// locale's) as numbers in the same order: a name cannot be typed into a
// date mask, and every date text must read back with the one format that
// the masks, the checks and the texts share.  The format's own separator
// is kept; one that has only blanks gets '/'.
QString withNumericParts(const QString& format)
{
    QString order;
    QChar separator;
    bool named = false;
    bool inQuote = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            inQuote = !inQuote;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (!inQuote && i + run < format.size() && format[i + run] == c)
            ++run;
        if (!inQuote && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))) {
            const bool name = run >= 3 && c != QLatin1Char('y');
            named = named || name;
            // A weekday name ("ddd") is no part of a numeric date.
            if (!(c == QLatin1Char('d') && name) && !order.contains(c))
                order += c;
        } else if (!inQuote && separator.isNull() && !c.isSpace() && !c.isLetter()) {
            separator = c;
        }
        i += run;
    }
    if (!named || order.size() != 3)
        return format;
    if (separator.isNull())
        separator = QLatin1Char('/');
    QStringList parts;
    for (QChar c : order)
        parts << (c == QLatin1Char('y') ? QStringLiteral("yyyy") : QString(c));
    return parts.join(separator);
}

}  // namespace

LocaleSettings LocaleSettings::fromLocale(const QLocale& locale)
{
    LocaleSettings s;
    s.locale = locale;
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.')
                                                          : locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',')
                                                             : locale.groupSeparator().at(0);
    s.shortDateFormat = withNumericParts(withFourDigitYears(locale.dateFormat(QLocale::ShortFormat)));
    s.longDateFormat = withFourDigitYears(locale.dateFormat(QLocale::LongFormat));
    s.shortTimeFormat = TimeFormatWithoutZone(locale.timeFormat(QLocale::ShortFormat));
    s.longTimeFormat = TimeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    s.dateSeparator = firstSeparator(s.shortDateFormat, QStringLiteral("dMy"), QLatin1Char('/'));
    s.timeSeparator = firstSeparator(s.shortTimeFormat, QStringLiteral("hHmszaApPt"), QLatin1Char(':'));
    return s;
}

QString TimeFormatWithoutZone(const QString& format)
{
    QString result;
    bool inQuote = false;
    for (QChar c : format) {
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (inQuote || c != QLatin1Char('t'))
            result += c;
    }
    return result.simplified();
}

const LocaleSettings& LocaleSettings::current()
{
    return storage();
}

void LocaleSettings::install(const LocaleSettings& settings)
{
    storage() = settings;
}

ScopedLocaleSettings::ScopedLocaleSettings(const LocaleSettings& settings)
    : m_previous(LocaleSettings::current())
{
    LocaleSettings::install(settings);
}

ScopedLocaleSettings::ScopedLocaleSettings(const QString& localeName)
    : ScopedLocaleSettings(LocaleSettings::fromLocale(QLocale(localeName)))
{
}

ScopedLocaleSettings::~ScopedLocaleSettings()
{
    LocaleSettings::install(m_previous);
}
