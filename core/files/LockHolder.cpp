/*
 * Writes, reads and judges the small file that names who has a file open. Taking it tries an
 * exclusive creation first; if a file is already there, its holder is read and judged, and a stale
 * one is removed before one more try. Lines and Read share one line order and must be changed
 * together. The computer's name is part of the judgement because a process id means something only
 * on its own computer.
 */
#include "core/files/LockHolder.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QStringList>

namespace {

QString HostName()
{
    char name[256] = {};
    // One byte is held back because a name that is cut short may come without its closing zero;
    // the cleared array then supplies it.
    if (::gethostname(name, sizeof name - 1) != 0)
        return QStringLiteral("this computer");
    return QString::fromLocal8Bit(name);
}

// The user's login name as the system's user database knows it (the
// environment may name nobody, as under a service or sudo); the numeric id
// only for a user the database does not list.
QString UserName()
{
    const uid_t uid = ::getuid();
    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> buffer{};
    // The call also answers 0 when the user is not listed, leaving found null. The entry's texts
    // lie in buffer, so the name is copied out before returning. USER is tried next, the number
    // last.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        return QString::fromLocal8Bit(found->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QString::number(uid) : user;
}

}  // namespace

TLockHolder TLockHolder::Me()
{
    TLockHolder me;
    me.user = UserName();
    me.host = HostName();
    me.pid = ::getpid();
    me.since = QDateTime::currentDateTime().toString(Qt::ISODate);
    return me;
}

TLockHolder TLockHolder::Read(const QString& path)
{
    TLockHolder holder;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return holder;
    const QStringList lines = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
    // Lines ends its text with a line break, so a complete file splits into at least five pieces,
    // the fifth empty when there is no activity. Fewer than four means a required line is missing,
    // and the holder stays at pid 0.
    if (lines.size() < 4)
        return holder;
    holder.user = lines[0];
    holder.host = lines[1];
    // Text that is not a number gives 0, which Stale takes as naming no process.
    holder.pid = lines[2].toLongLong();
    holder.since = lines[3];
    holder.activity = lines.value(4);
    return holder;
}

QByteArray TLockHolder::Lines() const
{
    QString text = user + QLatin1Char('\n') + host + QLatin1Char('\n') + QString::number(pid) + QLatin1Char('\n') +
                   since + QLatin1Char('\n');
    if (!activity.isEmpty())
        text += activity + QLatin1Char('\n');
    return text.toUtf8();
}

bool TLockHolder::Stale() const
{
    // Must come before kill, for which 0 and negative numbers mean process groups.
    if (pid <= 0)
        return true;
    // This program's own lock (a file closed without its release, or saved
    // under its own name) is taken over.
    if (host == HostName() && pid == ::getpid())
        return true;
    // Signal 0 delivers nothing and only asks whether the process exists. Only ESRCH means it is
    // gone; EPERM means it runs under another user and still holds. A holder on another computer
    // cannot be asked and counts as live.
    return host == HostName() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

QString TLockHolder::Text() const
{
    return user + QStringLiteral(" on ") + host + QStringLiteral(" (process ") + QString::number(pid) +
           QStringLiteral(") since ") + since;
}

int CreateHolderFile(const QString& path, const TLockHolder& holder)
{
    const QByteArray native = QFile::encodeName(path);
    // O_EXCL makes the check and the creation one step, so of two programs racing for the name
    // only one gets the file. O_CLOEXEC keeps the descriptor from programs started later.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    const QByteArray lines = holder.Lines();
    // A short write counts as a failure too, and the incomplete file is removed so that nobody
    // reads half a holder.
    if (::write(fd, lines.constData(), static_cast<size_t>(lines.size())) != lines.size()) {
        ::close(fd);
        ::unlink(native.constData());
        // Set last, since a short write sets no errno and close or unlink may change it. It also
        // differs from EEXIST, so TakeHolderFile does not look for another holder.
        errno = EIO;
        return -1;
    }
    return fd;
}

TTakenHolderFile TakeHolderFile(const QString& path, const TLockHolder& holder)
{
    TTakenHolderFile taken;
    for (int attempt = 0; attempt < 2; ++attempt) {
        taken.fd = CreateHolderFile(path, holder);
        // Any other error returns with no descriptor and refused still false, which tells a caller
        // that the file could not be made rather than that somebody holds it.
        if (taken.fd >= 0 || (errno != EEXIST && errno != ELOOP))
            return taken;
        taken.found = TLockHolder::Read(path);
        if (!taken.found.Stale()) {
            taken.refused = true;
            return taken;
        }
        ::unlink(QFile::encodeName(path).constData());
    }
    // Both tries found a stale file, so the answer is refused, with the holder read afresh.
    taken.found = TLockHolder::Read(path);
    taken.refused = true;
    return taken;
}
