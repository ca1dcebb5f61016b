#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
#include <QString>

// A strip of equally sized small images addressed by index (the images of
// menu entries, toolbar buttons and tree items).
class TImageList
{
public:
    TImageList() = default;
    TImageList(const QImage& strip, int cellWidth);

    // The strip held by the named resource ("StandardImages"); raises
    // MxException when the resource is missing or no picture.
    static TImageList FromNamedResource(const QString& name, int cellWidth = 16);

    int Count() const { return static_cast<int>(m_images.size()); }
    // Null image/icon for an index outside the list (-1 is "no image").
    QImage Image(int index) const;
    QIcon Icon(int index) const;

private:
    QList<QImage> m_images;
    mutable QList<QIcon> m_icons;
};
