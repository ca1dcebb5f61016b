#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "core/files/FileLayerFaults.h"

// The disk of one folder as a power loss leaves it, after the journal of
// a database engine's tests: a watcher of the file layer's steps that keeps
// what is on the disk for certain (each file's contents as of its last
// flush to the disk, the folder's names as of the folder's last flush) apart
// from what was only written.  At a simulated crash what was not flushed is
// dropped: a file keeps its last flushed contents (a new one, never
// flushed, is empty), and the folder its last flushed names.  The folder as
// it is when the journal starts counts as on the disk.
//
//     TFileJournal journal(folder);
//     ScopedFileStepWatcher watch(journal);
//     ... write ...
//     journal.Steps();        // "Write .~new.a#", "Flush .~new.a#", ...
//     journal.DiskBefore(n);  // the folder's files had the power failed
//                             // just before step n
class TFileJournal : public IFileStepWatcher
{
public:
    explicit TFileJournal(const QString& folder);

    void Step(FileStep step, const QString& path, const QString& to) override;

    // Each step taken: its kind and the names it concerns, inside the
    // folder by their file names ("Rename .~new.a# a", "SyncFolder .").
    const QStringList& Steps() const { return m_steps; }
    // The folder's files (name, contents), had the power failed just before
    // step n (from 1); Steps().size() + 1 is after the last one.
    QMap<QString, QByteArray> DiskBefore(qsizetype n) const;
    QMap<QString, QByteArray> DiskAfterLastStep() const { return DiskBefore(m_steps.size() + 1); }
    // Makes the folder what DiskBefore(n) says.
    void Crash(qsizetype n) const;

private:
    // A file by its identity on the disk.
    using FileId = QPair<quint64, quint64>;
    QString Name(const QString& path) const;
    QMap<QString, FileId> Listing() const;

    QString m_folder;
    QStringList m_steps;
    // The step at which each flush was taken (0: the journal's start), and
    // what it put on the disk.
    QList<QPair<qsizetype, QPair<FileId, QByteArray>>> m_flushedFiles;
    QList<QPair<qsizetype, QMap<QString, FileId>>> m_flushedNames;
};
