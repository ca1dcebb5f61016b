/*
 * Encodes the picture in memory first and hands the finished bytes to WriteFileAtomically, so a
 * failed encoding throws before the target is touched.
 */
#include "core/files/PictureFile.h"

#include <optional>

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImage>

#include "core/base/Error.h"
#include "core/files/AtomicWrite.h"

void WritePictureFile(const QImage& picture, const QString& fileName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The file holds what its name says.
    const bool png = QFileInfo(fileName).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0;
    // The format must be named: a buffer has no file name for Qt to take it from.
    if (!picture.save(&buffer, png ? "PNG" : "BMP"))
        throw MxException(fileName + QStringLiteral(": the picture could not be encoded."));
    if (const std::optional<QString> reason = WriteFileAtomically(fileName, bytes))
        throw MxException(fileName + QStringLiteral(": ") + *reason);
}
