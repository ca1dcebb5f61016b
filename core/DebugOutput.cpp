/*
 * Sends text to Qt's debug log, without added quotes.
 */
#include "core/DebugOutput.h"

#include <QDebug>

void DebugOutput(const QString& text)
{
    qDebug().noquote() << text;
}
