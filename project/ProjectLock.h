#pragma once

#include <QString>

// The mark that one process has a project open for writing: a lock file
// beside the project file (".~lock.Lake.mx2#" for Lake.mx2), as office
// programs keep one, naming who holds it.  A second program that opens the
// project finds it and offers the project read-only; closing the project
// removes the file.  A lock left by a program that crashed (its process is
// gone from this computer), one of this very process, or one that names
// nobody, is stale and taken over.
//
//     TProjectLock lock(path);
//     if (!lock.Acquire())
//         ask whether to open read-only, naming lock.Holder();
//     ... the project is open ...
//     // the destructor (or Release) removes the file
class TProjectLock
{
public:
    explicit TProjectLock(const QString& projectFile);
    ~TProjectLock();
    TProjectLock(const TProjectLock&) = delete;
    TProjectLock& operator=(const TProjectLock&) = delete;

    // Takes the lock; false when another live process holds it.  A folder
    // where no lock can be made (a read-only medium) gives true without a
    // lock: nothing can be written there anyway.
    bool Acquire();
    void Release() noexcept;
    bool Held() const { return m_held; }
    // Who holds the lock, as the user reads it: "<user> on <computer>
    // (process <pid>) since <time>".
    const QString& Holder() const { return m_holder; }

    static QString LockPath(const QString& projectFile);

private:
    QString m_path;
    QString m_holder;
    bool m_held = false;
};
