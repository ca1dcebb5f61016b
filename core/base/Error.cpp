#include "core/base/Error.h"

namespace {

// A message is read back as a C string: a NUL in it (a value read from a
// file quoted in a refusal) would end it there, and the user would read
// part of the reason.  It reads "\0" instead.
std::string ShownMessage(std::string bytes)
{
    for (size_t at = bytes.find('\0'); at != std::string::npos; at = bytes.find('\0', at + 2))
        bytes.replace(at, 1, "\\0");
    return bytes;
}

}  // namespace

MxException::MxException(const QString& message)
    : std::runtime_error(ShownMessage(message.toUtf8().toStdString()))
{
}

MxException::MxException(const char* message) : std::runtime_error(message) {}

MxException::MxException(const std::string& message) : std::runtime_error(ShownMessage(message)) {}

EOverflowError::EOverflowError(const QString& message)
    : std::overflow_error(message.toUtf8().toStdString())
{
}

EOverflowError::EOverflowError(const char* message) : std::overflow_error(message) {}

EOverflowError::EOverflowError(const std::string& message) : std::overflow_error(message) {}
