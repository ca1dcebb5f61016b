#pragma once

#include <QString>

#include "core/files/LockHolder.h"

// A program's hold on a file it writes (a table file): a lock on the file
// itself, on its open file description, which the system lets go when the
// program ends, however it ends, so that the hold of a program that was
// killed never blocks; and a holder file beside it (".~lock.Lake -
// Data.bds#" for "Lake - Data.bds", as the project's lock names its own)
// that says who holds it, for another program to tell the user.  Any
// second hold on the file is refused: another program's, and another hold
// of this one, as a second project naming the file would take it.  On a
// file system without locks the holder file alone is the hold, judged as
// the project's lock is: a holder that is gone from this computer holds
// nothing.
//
//     TFileLock hold;
//     if (!hold.Acquire(path))
//         only read the file, saying hold.Holder() has it open for writing;
//     ... write it; a new file that takes its name keeps the hold
//     ... (TFileReplacement::Hold) ...
//     // the destructor, or Release, lets it go
class TFileLock
{
public:
    TFileLock() = default;
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // Holds the file at path, letting go of any other; false when the file
    // is held already, Holder() naming who holds it.  A file this hold
    // holds under path stays held.  A file that cannot be opened for
    // writing here is held by nobody: the answer is true, nothing is held.
    bool Acquire(const QString& path);
    void Release() noexcept;
    bool Held() const { return m_held; }
    const QString& Path() const { return m_path; }
    // Who holds the file, after a refused Acquire: "<user> on <computer>
    // (process <pid>) since <time>", or "another program" where the holder
    // file names nobody.
    const QString& Holder() const { return m_holder; }
    // What the program that held the file before this hold was doing with
    // it when it ended without letting it go (Note); empty when it let go,
    // or was doing nothing.
    const QString& Interrupted() const { return m_interrupted; }
    // Notes in the holder file what this program does with the file from
    // now on, until the next Note (an empty text: nothing): should the
    // program end half-way, the one that holds the file next can say what
    // was interrupted.
    void Note(const QString& activity);

    // A new file that is to take the file's name (a rewrite's scratch
    // file) is held too from Cover on, so that the new file is held the
    // moment it takes the name; Moved then keeps the hold on it alone.
    // Uncover lets go of a new file given up.  Nothing while no file is
    // held.
    void Cover(const QString& newFile);
    void Moved() noexcept;
    void Uncover() noexcept;

    static QString HolderPath(const QString& path);
    // Whether some hold has the file at path now (another program's, or
    // another hold of this one), asked without taking one.
    static bool IsHeld(const QString& path);

private:
    bool takeOver(const QString& holderPath);
    void writeHolder();

    QString m_path;
    bool m_held = false;
    // The held file, on which the lock lies (-1 on a file system without
    // locks), the new file that is to take its name, and the holder file
    // this hold wrote.
    int m_fd = -1;
    int m_coverFd = -1;
    int m_holderFd = -1;
    TLockHolder m_me;
    QString m_holder;
    QString m_interrupted;
};
