#include "core/files/AtomicWrite.h"

#include <QFile>
#include <QFileInfo>

#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileReplacement.h"

std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& data)
{
    // A settings file or a picture the user keeps behind a link is written
    // where the link leads, and the link stays.
    const QFileInfo info(path);
    const QString target = info.isSymLink() && !info.canonicalFilePath().isEmpty() ? info.canonicalFilePath() : path;
    try {
        ReplaceFile(target, [&](QFile& out) { WriteAll(out, data); });
    } catch (const EFileError& e) {
        return e.reason();
    }
    return std::nullopt;
}
