#pragma once

#include <stdexcept>
#include <string>

#include <QString>

// The general exception of the system.  It carries the English message that
// is shown to the user in an error box when it ends a command; a NUL in a
// message reads "\0" (what() is a C string, which would end there).
class MxException : public std::runtime_error
{
public:
    explicit MxException(const QString& message);
    explicit MxException(const char* message);
    explicit MxException(const std::string& message);

    QString message() const { return QString::fromUtf8(what()); }
};

// A text that does not convert to the kind the reader needs (for example an
// integer attribute "abc").
class EConvertError : public MxException
{
public:
    using MxException::MxException;
};

// Arithmetic or index overflow ("Index overflow error!").  It is a
// std::overflow_error, not an MxException: handlers that must catch every
// failure catch std::exception.
class EOverflowError : public std::overflow_error
{
public:
    explicit EOverflowError(const QString& message);
    explicit EOverflowError(const char* message);
    explicit EOverflowError(const std::string& message);

    QString message() const { return QString::fromUtf8(what()); }
};

// Invalid input typed into a control of a property page; the page stays open.
class EControlError : public MxException
{
public:
    using MxException::MxException;
};

// The user stopped an operation at a question (Cancel): it ends where it
// is, and there is nothing more to say.  Guarded shows no box for it.
class EAbort : public MxException
{
public:
    EAbort() : MxException("Operation aborted") {}
};

// A fault of the arithmetic that the platform would trap and C++ does not:
// "Floating point overflow", "Invalid floating point operation",
// "Division by zero".  Raised by explicit checks; reported like any other
// error.
class EMathError : public MxException
{
public:
    using MxException::MxException;
};
