#pragma once

#include <QIcon>
#include <QString>

// The icon held by a named resource (the icons of MDI windows and property
// dialogs: "ProjectIcon", "TableIcon", ...).  An empty name gives a null
// icon; a name without a resource, or bytes that are no picture, a null
// icon and a debugger message.
QIcon LoadNamedIcon(const QString& name);
