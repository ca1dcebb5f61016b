#include "core/files/FileLayer.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>

#include "core/base/Error.h"
#include "core/files/FileError.h"
#include "core/files/FileLayerFaults.h"
#include "core/files/FileUtils.h"

namespace {

// The injected full disk: bytes that still fit, and writes that still
// succeed before the failing one; -1 for no limit.
struct WriteFault
{
    qint64 bytesLeft = -1;
    int writesLeft = -1;
};

WriteFault g_writeFault;
bool g_readFault = false;
// The crash point of a test: the step that kills the process (0: none),
// and the steps taken so far.
qint64 g_crashAt = 0;
qint64 g_steps = 0;
IFileStepWatcher* g_watcher = nullptr;
bool g_noFileLocks = false;

// Counts a step and shows it to the watcher; true when the process is to
// die at it.
bool StepDue(FileStep step, const QString& path, const QString& to = QString())
{
    if (g_watcher)
        g_watcher->Step(step, path, to);
    ++g_steps;
    return g_crashAt > 0 && g_steps == g_crashAt;
}

[[noreturn]] void Crash()
{
    std::raise(SIGKILL);
    std::abort();
}

// One write through the file layer.  Under an injected fault it fails as a
// full disk does: the bytes that still fit are written, the rest is not and
// errno says why.
qint64 WriteThrough(QFileDevice& file, const char* data, qint64 size)
{
    // A crash in the middle of a write leaves half of it on the disk.
    if (StepDue(FileStep::Write, file.fileName())) {
        file.write(data, size / 2);
        Crash();
    }
    WriteFault& fault = g_writeFault;
    if (fault.writesLeft == 0)
        fault = WriteFault{size / 2, -1};
    else if (fault.writesLeft > 0)
        --fault.writesLeft;
    if (fault.bytesLeft < 0)
        return file.write(data, size);
    if (size <= fault.bytesLeft) {
        fault.bytesLeft -= size;
        return file.write(data, size);
    }
    const qint64 fits = fault.bytesLeft;
    fault.bytesLeft = 0;
    const qint64 written = fits > 0 ? file.write(data, fits) : 0;
    errno = ENOSPC;
    return written;
}

// fsync through any descriptor of a file flushes the file's own data; that
// of a folder, the names in it.
void SyncPath(const QString& path, int openFlags)
{
    const int fd = ::open(QFile::encodeName(path).constData(), openFlags | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw EFileError(path, SystemErrorReason(error));
    }
    ::close(fd);
}

}  // namespace

ScopedWriteFault::ScopedWriteFault(qint64 bytes)
{
    g_writeFault = WriteFault{bytes, -1};
}

ScopedWriteFault::ScopedWriteFault(FailingWrite write)
{
    g_writeFault = WriteFault{-1, std::max(0, write.n - 1)};
}

ScopedWriteFault::~ScopedWriteFault()
{
    g_writeFault = WriteFault();
}

bool ScopedWriteFault::Active()
{
    return g_writeFault.writesLeft >= 0 || g_writeFault.bytesLeft >= 0;
}

ScopedReadFault::ScopedReadFault()
{
    g_readFault = true;
}

ScopedReadFault::~ScopedReadFault()
{
    g_readFault = false;
}

bool ScopedReadFault::Active()
{
    return g_readFault;
}

ScopedCrashPoint::ScopedCrashPoint(qint64 n)
{
    g_crashAt = n;
    g_steps = 0;
}

ScopedCrashPoint::~ScopedCrashPoint()
{
    g_crashAt = 0;
}

qint64 ScopedCrashPoint::Steps()
{
    return g_steps;
}

ScopedNoFileLocks::ScopedNoFileLocks()
{
    g_noFileLocks = true;
}

ScopedNoFileLocks::~ScopedNoFileLocks()
{
    g_noFileLocks = false;
}

bool ScopedNoFileLocks::Active()
{
    return g_noFileLocks;
}

ScopedFileStepWatcher::ScopedFileStepWatcher(IFileStepWatcher& watcher) : m_previous(g_watcher)
{
    g_watcher = &watcher;
}

ScopedFileStepWatcher::~ScopedFileStepWatcher()
{
    g_watcher = m_previous;
}

void FileLayerStep(FileStep step, const QString& path, const QString& to)
{
    if (StepDue(step, path, to))
        Crash();
}

void WriteAll(QFileDevice& file, const char* data, qint64 size)
{
    if (WriteThrough(file, data, size) != size)
        RaiseFileError(file);
}

void ReadExactly(QFileDevice& file, char* data, qint64 size)
{
    if (g_readFault)
        RaiseFileError(file, EIO);
    const qint64 got = file.read(data, size);
    if (got < 0)
        RaiseFileError(file);
    if (got != size)
        throw MxException(file.fileName() + QStringLiteral(": Read beyond end of file"));
}

void FlushFile(QFileDevice& file)
{
    FileLayerStep(FileStep::Flush, file.fileName());
    if (!file.flush())
        RaiseFileError(file);
}

void SyncFileToDisk(QFileDevice& file)
{
    FileLayerStep(FileStep::SyncFile, file.fileName());
    // fsync sets errno only; Qt knows nothing of it.
    if (::fsync(file.handle()) != 0)
        throw EFileError(file.fileName(), SystemErrorReason(errno));
}

void SyncFileToDisk(const QString& path)
{
    FileLayerStep(FileStep::SyncFile, path);
    SyncPath(path, O_RDONLY);
}

void SyncFolderToDisk(const QString& folder)
{
    FileLayerStep(FileStep::SyncFolder, folder);
    SyncPath(folder, O_RDONLY | O_DIRECTORY);
}

void RenameFile(const QString& from, const QString& to)
{
    FileLayerStep(FileStep::Rename, from, to);
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw EFileError(to, SystemErrorReason(errno));
}

void RemoveFile(const QString& path)
{
    FileLayerStep(FileStep::Remove, path);
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw EFileError(path, SystemErrorReason(errno));
}

QString ScratchPath(const QString& target)
{
    const QFileInfo info(target);
    const QString name = QStringLiteral(".~new.") + info.fileName() + QLatin1Char('#');
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : target.left(slash + 1) + name;
}

void CreateScratchFile(QFile& file, const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    // unlink removes a link itself, never what it points to; the exclusive
    // create then refuses whatever name appeared meanwhile.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        throw EFileError(path, SystemErrorReason(errno));
    file.setFileName(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        RaiseFileError(file);
}

void StartWriteBack(QFileDevice& file, qint64 offset, qint64 size)
{
    if (const int fd = file.handle(); fd >= 0 && size > 0)
        ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

qint64 CopyInKernel(QFileDevice& from, qint64& inAt, QFileDevice& to, qint64& outAt, qint64 size)
{
    // A crash in the middle of a copy leaves half of it on the disk, as
    // one of a write does.
    const bool crash = StepDue(FileStep::Write, to.fileName());
    loff_t in = inAt;
    loff_t out = outAt;
    const ssize_t n =
        ::copy_file_range(from.handle(), &in, to.handle(), &out, static_cast<size_t>(crash ? size / 2 : size), 0);
    if (crash)
        Crash();
    if (n > 0) {
        inAt = in;
        outAt = out;
    }
    return n;
}
