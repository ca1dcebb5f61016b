/*
 * Hands the picture to Qt's clipboard; a null picture leaves the earlier contents in place.
 */
#include "charts/diagrams/PictureClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

void CopyPictureToClipboard(const QImage& picture)
{
    if (picture.isNull())
        return;
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setImage(picture);
}
