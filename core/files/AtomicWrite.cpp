#include "core/files/AtomicWrite.h"

#include <unistd.h>

#include <QSaveFile>

#include "core/files/FileUtils.h"

std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return FileErrorReason(file);
    // Everything is flushed and synced here, each failure's reason taken
    // straight away: the commit would rename the file over the old one
    // even when writing out its last buffer failed.
    if (file.write(data) != data.size() || !file.flush()) {
        const QString reason = FileErrorReason(file);
        file.cancelWriting();
        return reason;
    }
    if (::fsync(file.handle()) != 0) {
        const QString reason = SystemErrorReason(errno);
        file.cancelWriting();
        return reason;
    }
    if (!file.commit())
        return FileErrorReason(file);
    return std::nullopt;
}
