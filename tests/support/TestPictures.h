#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Pictures a test draws are for a look by eye only: they are written into
// the folder MORVEX_PICTURE_DIR names, and nowhere when it is unset, so a
// plain test run leaves nothing behind.
//
//     KeepPicture(dialog.grab(), QStringLiteral("sort_page.png"));
//
// Returns the path written, or an empty text when nothing was written.
QString KeepPicture(const QImage& image, const QString& fileName);
QString KeepPicture(const QPixmap& pixmap, const QString& fileName);

// True when pictures are kept: a test may skip drawing what it only keeps.
bool PicturesAreKept();
