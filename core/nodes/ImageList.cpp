/*
 * Cuts a horizontal strip into equal cells once, at construction, and serves them by index, making
 * each icon on its first request.
 */
#include "core/nodes/ImageList.h"

#include "core/base/Error.h"
#include "resources/NamedResources.h"

TImageList::TImageList(const QImage& strip, int cellWidth)
{
    if (cellWidth <= 0 || strip.isNull())
        return;
    const QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    // Takes whole cells only: a strip 50 wide with cells of 16 gives three, and the last 2 pixel
    // columns are dropped.
    for (int x = 0; x + cellWidth <= argb.width(); x += cellWidth)
        m_images.append(argb.copy(x, 0, cellWidth, argb.height()));
}

TImageList TImageList::FromNamedResource(const QString& name, int cellWidth)
{
    QImage strip;
    if (!strip.loadFromData(LoadNamedResource(name)))
        throw MxException(QStringLiteral("The image resource '%1' is missing or no picture.").arg(name));
    return TImageList(strip, cellWidth);
}

QImage TImageList::Image(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return m_images.at(index);
}

QIcon TImageList::Icon(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    // The new entries are null icons, and a null entry is what marks an icon as not yet made.
    if (m_icons.size() != m_images.size())
        m_icons.resize(m_images.size());
    if (m_icons.at(index).isNull())
        m_icons[index] = QIcon(QPixmap::fromImage(m_images.at(index)));
    return m_icons.at(index);
}
