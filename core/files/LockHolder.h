#pragma once

#include <QByteArray>
#include <QString>

// Who holds a lock on a file, as the lock's holder file beside it records
// it: one line each for the user, the computer, the process id, the time
// the lock was taken and, while something is under way, what the holder
// is doing with the file.  Written by the holder, read by another
// program that finds the file held, or the lock left behind by a program
// that ended without releasing it.
struct TLockHolder
{
    QString user;
    QString host;
    qint64 pid = 0;
    QString since;
    QString activity;

    // This process, from now.
    static TLockHolder Me();
    // The holder a holder file names; pid 0 when it names nobody.
    static TLockHolder Read(const QString& path);
    QByteArray Lines() const;

    // A lock nobody can hold any more: it names no process, or a process
    // of this computer that is gone, or this very process.
    bool Stale() const;
    // As the user reads it: "<user> on <computer> (process <pid>) since
    // <time>".
    QString Text() const;
};

// Makes the holder file at path anew for holder, exclusively and never
// through a link somebody put there; answers its descriptor, open for
// writing, or -1 with errno set (EEXIST: a file is there).
int CreateHolderFile(const QString& path, const TLockHolder& holder);

// The lock-file way of holding (office programs keep one): the holder file
// at path is made for holder unless a holder that is not stale has one
// there; a stale one is replaced, twice at most, should another program
// win that race.
struct TTakenHolderFile
{
    int fd = -1;           // the file made, open for writing; -1: none
    bool refused = false;  // a live holder has the file: found names it
    TLockHolder found;     // the holder found there (a stale one too)
};
TTakenHolderFile TakeHolderFile(const QString& path, const TLockHolder& holder);
