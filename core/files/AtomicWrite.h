#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Writes data to path through the file layer's one routine (ReplaceFile:
// a scratch file beside it that replaces path only when all of it is on
// the disk); a path that is a link is written where the link leads.  On
// failure path is as it was, no scratch file is left and the answer is the
// system's reason ("No space left on device", "Permission denied"); nothing
// on success.
std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& data);
