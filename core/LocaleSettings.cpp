/*
 * Holds one shared set of number, date and time formats, filled from the system locale on first
 * use. current returns a reference to that shared object, so a later install shows through
 * references already handed out. ScopedLocaleSettings installs other settings and reinstalls the
 * recorded ones when destroyed, so nested scopes must end in reverse order.
 */
#include "core/LocaleSettings.h"

namespace {

LocaleSettings& storage()
{
    static LocaleSettings settings = LocaleSettings::fromLocale(QLocale::system());
    return settings;
}

// The first character of a format that is not a pattern letter.
QChar firstSeparator(const QString& format, const QString& letters, QChar fallback)
{
    // Quoted parts of a format are literal text, so punctuation inside them must not pass for the
    // separator.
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

}  // namespace

LocaleSettings LocaleSettings::fromLocale(const QLocale& locale)
{
    LocaleSettings s;
    s.locale = locale;
    // Only the first character of a locale's separator is kept.
    s.decimalSeparator = locale.decimalPoint().isEmpty() ? QLatin1Char('.')
                                                          : locale.decimalPoint().at(0);
    s.thousandSeparator = locale.groupSeparator().isEmpty() ? QLatin1Char(',')
                                                             : locale.groupSeparator().at(0);
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.longDateFormat = locale.dateFormat(QLocale::LongFormat);
    s.shortTimeFormat = locale.timeFormat(QLocale::ShortFormat);
    s.longTimeFormat = locale.timeFormat(QLocale::LongFormat);
    // "dd.MM.yyyy" yields "."; a format of nothing but pattern letters and spaces yields the
    // fallback "/".
    s.dateSeparator = firstSeparator(s.shortDateFormat, QStringLiteral("dMy"), QLatin1Char('/'));
    s.timeSeparator = firstSeparator(s.shortTimeFormat, QStringLiteral("hHmszaApPt"), QLatin1Char(':'));
    return s;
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
    // The initializer must record the current settings before this call overwrites them.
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
