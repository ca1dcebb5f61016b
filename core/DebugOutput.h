#pragma once

#include <QString>

// Writes a line to the debug output channel (never shown to the user).
void DebugOutput(const QString& text);
