#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Writes data to path through a temporary file in the same folder that
// replaces path only when all of it is on disk (written, flushed and
// synced).  On failure path is as it was, no temporary is left and the
// answer is the system's reason ("No space left on device", "Permission
// denied"); nothing on success.
std::optional<QString> WriteFileAtomically(const QString& path, const QByteArray& data);
