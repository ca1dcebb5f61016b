/*
 * Writes trace text unquoted to its logging category and reports whether that category's debug
 * level is on.
 */
#include "core/base/DebugOutput.h"

Q_LOGGING_CATEGORY(lcDebugOutput, "morvex.debug", QtInfoMsg)

void DebugOutput(const QString& text)
{
    qCDebug(lcDebugOutput).noquote() << text;
}

bool DebugOutputEnabled()
{
    return lcDebugOutput().isDebugEnabled();
}
