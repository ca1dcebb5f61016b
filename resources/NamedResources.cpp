/*
 * Turns a resource name into a path under one fixed prefix, which the existence test and the
 * loader both use.
 */
#include "resources/NamedResources.h"

#include <QFile>

QString NamedResourcePath(const QString& name)
{
    return QStringLiteral(":/named/") + name;
}

bool NamedResourceExists(const QString& name)
{
    return QFile::exists(NamedResourcePath(name));
}

QByteArray LoadNamedResource(const QString& name)
{
    QFile f(NamedResourcePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
