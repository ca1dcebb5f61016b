/*
 * Decodes the bytes of a named resource into an icon and keeps each success by name for later
 * calls.
 */
#include "core/nodes/NamedIcons.h"

#include <QHash>
#include <QPixmap>

#include "core/base/DebugOutput.h"
#include "resources/NamedResources.h"

QIcon LoadNamedIcon(const QString& name)
{
    if (name.isEmpty())
        return QIcon();
    static QHash<QString, QIcon> cache;
    if (const auto it = cache.constFind(name); it != cache.constEnd())
        return *it;
    QPixmap pixmap;
    if (!pixmap.loadFromData(LoadNamedResource(name))) {
        // A failure is not cached, so the next call loads and reports again.
        DebugOutput(QStringLiteral("The icon resource '%1' is missing or no picture").arg(name));
        return QIcon();
    }
    QIcon icon(pixmap);
    cache.insert(name, icon);
    return icon;
}
