/*
 * Saves test pictures into the folder an environment variable names, read anew at each call.
 */
#include "tests/support/TestPictures.h"

#include <QDir>

namespace {

QString PictureFolder()
{
    return qEnvironmentVariable("MORVEX_PICTURE_DIR");
}

} // namespace

bool PicturesAreKept()
{
    return !PictureFolder().isEmpty();
}

QString KeepPicture(const QImage& image, const QString& fileName)
{
    const QString folder = PictureFolder();
    if (folder.isEmpty())
        return {};
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    // A folder that could not be made shows up here, as a failed save and so an empty path.
    return image.save(path) ? path : QString();
}

QString KeepPicture(const QPixmap& pixmap, const QString& fileName)
{
    return KeepPicture(pixmap.toImage(), fileName);
}
