/*
 * Builds the program's title, version and build date texts from fixed parts; the date alone
 * depends on the user, through the short date format of the current LocaleSettings.
 */
#include "project/ProgramIdentity.h"

#include <QDate>

#include "core/base/LocaleSettings.h"

QString ProgramTitle()
{
    return QStringLiteral("Morvex II clx");
}

QString ProgramVersion()
{
    return QStringLiteral("Version ") + QStringLiteral("2") + QStringLiteral(".") +
           QStringLiteral("13");
}

QString ProgramBuildDate()
{
    const LocaleSettings& locale = LocaleSettings::current();
    return QStringLiteral("Build date: ") +
           locale.locale.toString(QDate(2020, 3, 16), locale.shortDateFormat);
}
