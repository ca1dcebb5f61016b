#include "core/files/AtomicWrite.h"

#include <QFile>

#include "core/store/BinaryTableFile.h"

std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& data)
{
    try {
        ReplaceFile(path, [&](QFile& out) { WriteAll(out, data); });
    } catch (const EFileError& e) {
        return e.reason();
    }
    return std::nullopt;
}
