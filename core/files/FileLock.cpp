/*
 * Holds a file against other programs by a lock on the whole file and a holder file beside it that
 * says who has it. Acquire tries the lock first and falls back to the holder file alone where no
 * locks are kept; Release gives up both. The lock belongs to the open file, not to its name, so
 * m_fd stays open while the file is held. For a replacement by rename, Cover goes before the
 * rename and Moved after it.
 */
#include "core/files/FileLock.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/files/FileLayerFaults.h"

namespace {

enum class LockAnswer { Locked, HeldElsewhere, NoLocks };

// A write lock over the whole file, however long it grows, on fd's open
// file description: every other description of the file is refused it,
// in this process too.
LockAnswer LockWholeFile(int fd)
{
    if (ScopedNoFileLocks::Active())
        return LockAnswer::NoLocks;
    // The zeroed struct matters: the F_OFD commands refuse a lock whose l_pid is not 0.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return LockAnswer::Locked;
    if (errno == EAGAIN || errno == EACCES)
        return LockAnswer::HeldElsewhere;
    // ENOLCK, EINVAL, EOPNOTSUPP, ENOSYS: the file system keeps no locks.
    return LockAnswer::NoLocks;
}

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

}  // namespace

TFileLock::~TFileLock()
{
    Release();
}

QString TFileLock::HolderPath(const QString& path)
{
    const QFileInfo info(path);
    return QDir(info.absolutePath()).filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'));
}

bool TFileLock::IsHeld(const QString& path)
{
    // A description of its own, so a lock this process holds through another one shows too, and
    // closing this one does not drop it.
    const int fd = ::open(Native(path).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    bool held = false;
    if (!ScopedNoFileLocks::Active() && ::fcntl(fd, F_OFD_GETLK, &lock) == 0) {
        // The system answers F_UNLCK when nothing stands in the way of the lock asked about.
        held = lock.l_type != F_UNLCK;
    } else {
        const TLockHolder holder = TLockHolder::Read(HolderPath(path));
        held = holder.pid > 0 && !holder.Stale();
    }
    ::close(fd);
    return held;
}

bool TFileLock::Acquire(const QString& path)
{
    if (m_held && m_path == path)
        return true;
    // Must come before m_path changes: Release finds the old holder file through it.
    Release();
    m_path = path;
    m_holder.clear();
    m_interrupted.clear();
    const QString holderPath = HolderPath(path);
    const int fd = ::open(Native(path).constData(), O_RDWR | O_CLOEXEC);
    // True here means that nobody refused the file, not that it is held: m_held stays false.
    if (fd < 0)
        return true;
    switch (LockWholeFile(fd)) {
    case LockAnswer::Locked:
        m_fd = fd;
        m_held = true;
        // A holder file there now is that of a program that ended holding
        // the file: it says what was interrupted.
        m_interrupted = TLockHolder::Read(holderPath).activity;
        ::unlink(Native(holderPath).constData());
        writeHolder();
        return true;
    case LockAnswer::HeldElsewhere: {
        ::close(fd);
        const TLockHolder holder = TLockHolder::Read(holderPath);
        // The lock alone decides; a holder file without a usable pid only costs the name.
        m_holder = holder.pid > 0 ? holder.Text() : QStringLiteral("another program");
        return false;
    }
    case LockAnswer::NoLocks: break;
    }
    ::close(fd);
    return takeOver(holderPath);
}

bool TFileLock::takeOver(const QString& holderPath)
{
    m_me = TLockHolder::Me();
    const TTakenHolderFile taken = TakeHolderFile(holderPath, m_me);
    if (taken.refused) {
        m_holder = taken.found.Text();
        return false;
    }
    m_interrupted = taken.found.activity;
    m_holderFd = taken.fd;
    // The holder file is the only claim here. m_fd stays -1, which makes Cover do nothing.
    m_held = taken.fd >= 0;
    return true;
}

void TFileLock::writeHolder()
{
    m_me = TLockHolder::Me();
    m_holderFd = CreateHolderFile(HolderPath(m_path), m_me);
}

void TFileLock::Note(const QString& activity)
{
    m_me.activity = activity;
    if (m_holderFd < 0)
        return;
    // Written over the old text first and cut afterwards, so the file is never empty in between:
    // 40 bytes over 60 leave a tail of 20 for ftruncate to drop.
    const QByteArray lines = m_me.Lines();
    if (::pwrite(m_holderFd, lines.constData(), static_cast<size_t>(lines.size()), 0) == lines.size())
        (void)::ftruncate(m_holderFd, lines.size());
}

void TFileLock::Release() noexcept
{
    if (m_held) {
        // The holder file goes while the file is still held: a program that
        // takes the file next writes its own.
        if (m_holderFd >= 0) {
            ::unlink(Native(HolderPath(m_path)).constData());
            ::close(m_holderFd);
        }
        Uncover();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    m_held = false;
    m_fd = -1;
    m_holderFd = -1;
}

void TFileLock::Cover(const QString& newFile)
{
    // A cover left from an earlier call is dropped first, so at most one is open.
    Uncover();
    if (!m_held || m_fd < 0)
        return;
    const int fd = ::open(Native(newFile).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    if (LockWholeFile(fd) != LockAnswer::Locked) {
        ::close(fd);
        return;
    }
    m_coverFd = fd;
}

void TFileLock::Moved() noexcept
{
    if (m_coverFd < 0)
        return;
    ::close(m_fd);
    // The new file was locked before the old descriptor closed, so no moment passes without a
    // lock.
    m_fd = m_coverFd;
    m_coverFd = -1;
}

void TFileLock::Uncover() noexcept
{
    if (m_coverFd >= 0)
        ::close(m_coverFd);
    m_coverFd = -1;
}
