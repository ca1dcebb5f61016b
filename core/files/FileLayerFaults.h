#pragma once

#include <QString>

#include "core/files/FileLayer.h"

// Test seams of the file layer (FileLayer.h).  Each lives for a scope and
// leaves the layer as it found it.

// An injectable full disk.  Writes through the file layer then fail as the
// system fails them: what still fits is written, errno is ENOSPC and the
// error reads "No space left on device".  The disk stays full until the
// fault goes out of scope.
class ScopedWriteFault
{
public:
    // The n-th write from now (1: the next) is the first to fail.
    struct FailingWrite
    {
        int n;
    };

    // After `bytes` more bytes every write fails.
    explicit ScopedWriteFault(qint64 bytes);
    // Half the bytes of the n-th write still fit; every write after it fails.
    explicit ScopedWriteFault(FailingWrite write);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
    // Whether one lives now: a write that would pass the layer by (a copy
    // inside the kernel) takes the layer's way instead.
    static bool Active();
};

// Makes every read through the file layer fail while it lives.
class ScopedReadFault
{
public:
    ScopedReadFault();
    ~ScopedReadFault();
    ScopedReadFault(const ScopedReadFault&) = delete;
    ScopedReadFault& operator=(const ScopedReadFault&) = delete;
    // Whether one lives now: a read that would pass the layer by (a map
    // of the file) takes the layer's way instead.
    static bool Active();
};

// Crash points: the process kills itself (SIGKILL) at the n-th step from
// now on (a write, a flush, a flush to the disk, a rename, a removal), so
// that a test can stop a rewrite at a chosen, repeatable moment; a write
// killed so leaves half its bytes.  Steps counts every step taken while
// the scope lives; n = 0 only counts.
class ScopedCrashPoint
{
public:
    explicit ScopedCrashPoint(qint64 n);
    ~ScopedCrashPoint();
    ScopedCrashPoint(const ScopedCrashPoint&) = delete;
    ScopedCrashPoint& operator=(const ScopedCrashPoint&) = delete;
    static qint64 Steps();
};

// A file system without locks, while it lives: a TFileLock finds none and
// holds by its holder file alone.
class ScopedNoFileLocks
{
public:
    ScopedNoFileLocks();
    ~ScopedNoFileLocks();
    ScopedNoFileLocks(const ScopedNoFileLocks&) = delete;
    ScopedNoFileLocks& operator=(const ScopedNoFileLocks&) = delete;
    static bool Active();
};

// What watches the steps of the file layer, each just before it is taken.
class IFileStepWatcher
{
public:
    virtual ~IFileStepWatcher() = default;
    virtual void Step(FileStep step, const QString& path, const QString& to) = 0;
};

// Shows every step to watcher while it lives.
class ScopedFileStepWatcher
{
public:
    explicit ScopedFileStepWatcher(IFileStepWatcher& watcher);
    ~ScopedFileStepWatcher();
    ScopedFileStepWatcher(const ScopedFileStepWatcher&) = delete;
    ScopedFileStepWatcher& operator=(const ScopedFileStepWatcher&) = delete;

private:
    IFileStepWatcher* m_previous;
};
