#pragma once

#include <cerrno>

#include <QString>

class QFileDevice;

// File names.  The folder separator is '/'.

// folder, with '/' appended when it is longer than one character and does
// not end with one, then name ("_" when empty), then ext, with '.' put
// before it when it is longer than one character and does not begin with
// '.'.  MakeFilePath("/data", "", "bds") is "/data/_.bds".
QString MakeFilePath(const QString& folder, const QString& name, const QString& ext);
// The text up to, not including, its first '.'; all of it without one.
QString CutAtFirstDot(const QString& text);
// The file name without folder and without its last extension.
QString FileBaseName(const QString& path);

// Copies source to dest.  When dest exists and ask is set, the warning
// "The file " + dest + " allready exists. Do you want to replace it?"
// (OK, Cancel) comes first and anything but OK answers false without
// copying.  When both name the same file nothing is copied and the answer
// is true.  The copy goes to a temporary file in dest's folder that
// replaces dest only when complete: on any failure MxException is raised
// and dest is as it was.
bool CopyFileWithPrompt(const QString& source, const QString& dest, bool ask);

// The system's own reason for a failed file operation, as the user reads it
// ("No space left on device", "Permission denied").  Qt's text when Qt
// recorded an error on the file with a text of its own; otherwise the text
// of errnum, which callers pass straight after the failing call (errno is
// the default).  Never "Unknown error" while the system gave a reason.
QString FileErrorReason(const QFileDevice& file, int errnum = errno);
// The text of a system error number (strerror).
QString SystemErrorReason(int errnum);
// A name one file gives for another (a project file naming its tables and
// log), as the program uses it: a relative name lies in the folder of
// namingFile, never in the folder the program was started in.  An absolute
// or empty name stays as it is, and so does any name while namingFile is
// empty (a file not saved yet names nothing of its own).
QString ResolveNamedPath(const QString& name, const QString& namingFile);
// Whether path lies inside folder (or one of its subfolders), links
// resolved: a file a project names must not lead out of the project's
// folder.  A path that does not exist yet is judged by its folder.
bool IsInsideFolder(const QString& path, const QString& folder);
// The text on one line, as a log line takes it: a line break reads "\n"
// (a carriage return "\r"), so that no text can begin a line of its own.
QString OneLineText(const QString& text);
// Why a file or folder may not be written, as the system words it: the
// system's refusal, or "Permission denied" when no write permission is
// set at all (the user's own protection, which the superuser's writes
// would pass over).  Empty when it may be written.
QString WriteProtectionReason(const QString& path);
