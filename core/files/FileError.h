#pragma once

#include <cerrno>

#include <QString>

#include "core/base/Error.h"

class QFileDevice;

// A failed operation of the file layer: "<file name>: <the system's
// reason>", with the two at hand apart for a writer that words its own
// message ("Cannot write the file ...").
class EFileError : public MxException
{
public:
    EFileError(const QString& path, const QString& reason)
        : MxException(path + QStringLiteral(": ") + reason), m_path(path), m_reason(reason)
    {
    }
    const QString& path() const { return m_path; }
    const QString& reason() const { return m_reason; }

private:
    QString m_path;
    QString m_reason;
};

// Raises EFileError "<file name>: <the system's reason>"; called straight
// after the failing call, so that errno is still its own.
[[noreturn]] void RaiseFileError(const QFileDevice& file, int errnum = errno);
