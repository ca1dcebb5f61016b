#pragma once

#include <QLoggingCategory>
#include <QString>

// Developer traces.  They go to the logging category "morvex.debug", which
// is off by default (switch it on with QT_LOGGING_RULES="morvex.debug=true");
// nothing reaches the user.
Q_DECLARE_LOGGING_CATEGORY(lcDebugOutput)

void DebugOutput(const QString& text);

// Whether DebugOutput lines go anywhere; callers on hot paths build their
// text only when this is true.
bool DebugOutputEnabled();
