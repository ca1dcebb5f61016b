#pragma once

#include <QByteArray>
#include <QString>

class QFile;
class QFileDevice;

// The file layer: the steps through which the programs write their files
// (table records, whole files built under a scratch name, an import's undo
// files).  Each step is a point where a test can kill the program or watch
// the order of the steps (FileLayerFaults.h); a whole file is written
// through TFileReplacement (FileReplacement.h), which takes them in the one
// order that leaves the old file or the new one after any crash.

// What a step does.
enum class FileStep {
    Write,       // bytes handed to the system (a write, or a copy inside it)
    Flush,       // a file's buffer handed to the system
    SyncFile,    // a file's contents flushed to the disk
    Rename,      // a file put in another's place
    SyncFolder,  // the names in a folder flushed to the disk
    Remove,      // a file's name removed
};

// One step of the file layer, taken just before the step's own work: the
// crash point when one is set and due, and what a watcher sees.  path is
// the file (the folder for SyncFolder), to the new name of a Rename.
void FileLayerStep(FileStep step, const QString& path, const QString& to = QString());

// Writes all bytes or raises EFileError with the system's reason.
void WriteAll(QFileDevice& file, const char* data, qint64 size);
inline void WriteAll(QFileDevice& file, const QByteArray& data)
{
    WriteAll(file, data.constData(), data.size());
}
// Reads exactly size bytes or raises MxException.
void ReadExactly(QFileDevice& file, char* data, qint64 size);
// Hands what Qt holds of an open file to the system; raises EFileError.
void FlushFile(QFileDevice& file);

// Flushes an open file, the file at path, or the names in a folder, to the
// disk; raises EFileError with the system's reason.
void SyncFileToDisk(QFileDevice& file);
void SyncFileToDisk(const QString& path);
void SyncFolderToDisk(const QString& folder);
// Puts from in to's place in one step (the old to is never deleted first);
// raises EFileError naming to.
void RenameFile(const QString& from, const QString& to);
// Removes the name path (a link itself, never what it leads to); a name
// that is not there is no error.  Raises EFileError.
void RemoveFile(const QString& path);

// The name beside target under which its new contents are built
// (".~new.Lake - Data.bds#" for "Lake - Data.bds"): hidden, like the
// project's lock, and no name a user or a project gives a table or a
// project, so that a file left there by a program killed half-way is never
// taken for one.  The next write of target clears it.
QString ScratchPath(const QString& target);

// Creates path as a new, empty file open for writing, made here and now: a
// leftover of that name (the scratch file of an interrupted rewrite, or a
// link somebody put there) is removed first and never written through.
// Raises EFileError with the system's reason.
void CreateScratchFile(QFile& file, const QString& path);

// Hands the bytes just written at offset to the system for writing back
// now, so that the flush to the disk that completes the file has little
// left to do.  Only a hint: what it cannot do the flush does.
void StartWriteBack(QFileDevice& file, qint64 offset, qint64 size);

// Copies up to size bytes of from at inAt to to at outAt inside the kernel,
// one step (a write); both offsets move by what it copied.  Answers the
// bytes copied, or -1 with errno set.
qint64 CopyInKernel(QFileDevice& from, qint64& inAt, QFileDevice& to, qint64& outAt, qint64 size);
