/*
 * GoogleTest finds these overloads by argument-dependent lookup when it prints a value, so they
 * stand in the global namespace beside the Qt types.
 */
#pragma once

#include <ostream>

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QStringList>

// Readable Qt values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '[' << list.join(QStringLiteral(", ")).toStdString() << ']';
}

inline void PrintTo(const QKeySequence& key, std::ostream* os)
{
    *os << '<' << key.toString(QKeySequence::PortableText).toStdString() << '>';
}

inline void PrintTo(const QList<int>& list, std::ostream* os)
{
    *os << '[';
    // The separator goes before each element but the first; an empty list prints as [].
    for (int i = 0; i < list.size(); ++i)
        *os << (i ? ", " : "") << list[i];
    *os << ']';
}
