#pragma once

#include <QByteArray>
#include <QString>

// Named raw-data resources (command set-ups, pictures, icons) compiled into
// the programs.  A name is the resource file's name without its extension.
QString NamedResourcePath(const QString& name);
bool NamedResourceExists(const QString& name);
// The resource's bytes; empty when there is no resource of that name.
QByteArray LoadNamedResource(const QString& name);
