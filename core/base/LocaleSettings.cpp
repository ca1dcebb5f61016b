#include "core/base/LocaleSettings.h"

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

}  // namespace

LocaleSettings LocaleSettings::fromLocale(const QLocale& locale)
{
    LocaleSettings s;
    s.locale = locale;
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.')
                                                          : locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',')
                                                             : locale.groupSeparator().at(0);
    s.shortDateFormat = withFourDigitYears(locale.dateFormat(QLocale::ShortFormat));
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
