#include "project/ProjectLock.h"

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

QString HostName()
{
    char name[256] = {};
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
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        return QString::fromLocal8Bit(found->pw_name);
    const QString user = qEnvironmentVariable("USER");
    return user.isEmpty() ? QString::number(uid) : user;
}

// The lock file's lines: user, computer, process id, time taken.
struct LockOwner
{
    QString user;
    QString host;
    qint64 pid = 0;
    QString since;

    static LockOwner Read(const QString& path)
    {
        LockOwner owner;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return owner;
        const QStringList lines = QString::fromUtf8(file.read(4096)).split(QLatin1Char('\n'));
        if (lines.size() < 4)
            return owner;
        owner.user = lines[0];
        owner.host = lines[1];
        owner.pid = lines[2].toLongLong();
        owner.since = lines[3];
        return owner;
    }

    // A lock nobody can hold any more: it names no process, or a process
    // of this computer that is gone.
    bool Stale() const
    {
        if (pid <= 0)
            return true;
        // This program's own lock (a project closed without its release, or
        // saved under its own name) is taken over.
        if (host == HostName() && pid == ::getpid())
            return true;
        return host == HostName() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
    }

    QString Text() const
    {
        return user + QStringLiteral(" on ") + host + QStringLiteral(" (process ") + QString::number(pid) +
               QStringLiteral(") since ") + since;
    }
};

}  // namespace

TProjectLock::TProjectLock(const QString& projectFile) : m_path(LockPath(projectFile)) {}

TProjectLock::~TProjectLock()
{
    Release();
}

QString TProjectLock::LockPath(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    return QDir(info.absolutePath()).filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'));
}

bool TProjectLock::create()
{
    const QByteArray native = QFile::encodeName(m_path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const QByteArray text = (UserName() + QLatin1Char('\n') + HostName() + QLatin1Char('\n') +
                             QString::number(::getpid()) + QLatin1Char('\n') +
                             QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char('\n'))
                                .toUtf8();
    const bool written = ::write(fd, text.constData(), static_cast<size_t>(text.size())) == text.size();
    ::close(fd);
    if (!written) {
        ::unlink(native.constData());
        return false;
    }
    m_held = true;
    return true;
}

bool TProjectLock::Acquire()
{
    if (m_held)
        return true;
    m_holder.clear();
    // Twice at most: a stale lock is removed and the file made anew; should
    // another program win that race, it holds the lock.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (create())
            return true;
        if (errno != EEXIST && errno != ELOOP)
            return true;
        const LockOwner owner = LockOwner::Read(m_path);
        if (!owner.Stale()) {
            m_holder = owner.Text();
            return false;
        }
        ::unlink(QFile::encodeName(m_path).constData());
    }
    m_holder = LockOwner::Read(m_path).Text();
    return false;
}

void TProjectLock::Release() noexcept
{
    if (!m_held)
        return;
    m_held = false;
    ::unlink(QFile::encodeName(m_path).constData());
}
