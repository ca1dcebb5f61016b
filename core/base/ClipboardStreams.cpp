/*
 * Moves byte arrays and streams to and from the system clipboard under MIME types derived from
 * format names. The stream overloads wrap the byte array ones, and readers test for the format
 * before touching their output. Numeric ids exist only within the running process; the MIME type
 * identifies the data on the clipboard.
 */
#include "core/base/ClipboardStreams.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QMimeData>
#include <QUrl>

#include "core/base/Error.h"

namespace {

QClipboard* clipboard()
{
    // The cast yields null without an application object or with a non-GUI one, where the
    // clipboard cannot be used.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard()
                                                                       : nullptr;
}

const QMimeData* clipboardData()
{
    QClipboard* board = clipboard();
    return board ? board->mimeData() : nullptr;
}

// Ids handed out per name, counted from 0xC000 as registered formats are.
unsigned int formatId(const QString& formatName)
{
    static QHash<QString, unsigned int> ids;
    auto it = ids.find(formatName);
    if (it == ids.end())
        it = ids.insert(formatName, 0xC000u + static_cast<unsigned int>(ids.size()));
    return it.value();
}

}  // namespace

QString ClipboardMimeType(const QString& formatName)
{
    // Percent-encoding keeps characters such as spaces out of the MIME type: "My Item" ends as
    // "My%20Item".
    return QStringLiteral("application/x-morvex-private.")
           + QString::fromLatin1(QUrl::toPercentEncoding(formatName));
}

void PutStreamOnClipboard(const QString& formatName, const QByteArray& data)
{
    QClipboard* board = clipboard();
    if (!board)
        throw MxException("The clipboard is not available");
    auto* mime = new QMimeData;
    mime->setData(ClipboardMimeType(formatName), data);
    // The clipboard takes ownership of the QMimeData, so it must not be deleted here.
    board->setMimeData(mime);
    formatId(formatName);
}

void PutStreamOnClipboard(const QString& formatName, QIODevice& stream)
{
    const qint64 position = stream.pos();
    if (!stream.seek(0))
        throw MxException("The stream cannot be read from its start");
    const QByteArray data = stream.readAll();
    // The caller's position is restored before the clipboard call, so it holds even if that call
    // throws.
    stream.seek(position);
    PutStreamOnClipboard(formatName, data);
}

bool GetStreamFromClipboard(const QString& formatName, QByteArray& data)
{
    const QMimeData* mime = clipboardData();
    const QString type = ClipboardMimeType(formatName);
    if (!mime || !mime->hasFormat(type))
        return false;
    data = mime->data(type);
    return true;
}

bool GetStreamFromClipboard(const QString& formatName, QBuffer& stream)
{
    QByteArray data;
    if (!GetStreamFromClipboard(formatName, data))
        return false;
    // QBuffer ignores setData while open, so it has to be closed first.
    if (stream.isOpen())
        stream.close();
    stream.setData(data);
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
    return true;
}

bool ClipboardHasFormat(const QString& formatName)
{
    return FindClipboardFormat(formatName) != 0;
}

unsigned int FindClipboardFormat(const QString& formatName)
{
    const QMimeData* mime = clipboardData();
    // Testing for presence first means that asking for an absent format does not use up an id.
    if (!mime || !mime->hasFormat(ClipboardMimeType(formatName)))
        return 0;
    return formatId(formatName);
}
