#pragma once

#include <QByteArray>
#include <QBuffer>
#include <QString>

// Plain text has its own seam; it is included here for the callers that
// read both.
#include "core/base/PlainTextClipboard.h"

// Bytes on the system clipboard under a private format named by the
// program ("MxAnlItem", ...).  Each name has its own MIME type derived from
// the name alone, so every program of the suite reads what another put
// there.  Requires a running QGuiApplication.

// The MIME type of a private format name.
QString ClipboardMimeType(const QString& formatName);

// Replaces the clipboard content with data under the format; raises
// MxException when there is no clipboard.
void PutStreamOnClipboard(const QString& formatName, const QByteArray& data);
// The whole content of stream (from position 0, the position restored).
void PutStreamOnClipboard(const QString& formatName, QIODevice& stream);

// The bytes under the format, exactly as they were put; false (data
// untouched) when the clipboard holds no such format.
bool GetStreamFromClipboard(const QString& formatName, QByteArray& data);
// The same into a buffer, opened for reading and writing at position 0.
bool GetStreamFromClipboard(const QString& formatName, QBuffer& stream);

bool ClipboardHasFormat(const QString& formatName);
// A non-zero id of the format (the same for the same name during a run)
// when the clipboard holds it under exactly this name; 0 when not.
unsigned int FindClipboardFormat(const QString& formatName);
