#include "core/base/Error.h"

MxException::MxException(const QString& message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

MxException::MxException(const char* message) : std::runtime_error(message) {}

MxException::MxException(const std::string& message) : std::runtime_error(message) {}

EOverflowError::EOverflowError(const QString& message)
    : std::overflow_error(message.toUtf8().toStdString())
{
}

EOverflowError::EOverflowError(const char* message) : std::overflow_error(message) {}

EOverflowError::EOverflowError(const std::string& message) : std::overflow_error(message) {}
