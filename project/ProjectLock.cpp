/*
 * Marks a project as open through a file beside it, which Acquire makes and Release or the
 * destructor removes.
 */
#include "project/ProjectLock.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/files/LockHolder.h"

TProjectLock::TProjectLock(const QString& projectFile) : m_path(LockPath(projectFile)) {}

TProjectLock::~TProjectLock()
{
    Release();
}

QString TProjectLock::LockPath(const QString& projectFile)
{
    const QFileInfo info(projectFile);
    // The absolute folder keeps the path valid if the working directory changes later.
    return QDir(info.absolutePath()).filePath(QStringLiteral(".~lock.") + info.fileName() + QLatin1Char('#'));
}

bool TProjectLock::Acquire()
{
    if (m_held)
        return true;
    m_holder.clear();
    const TTakenHolderFile taken = TakeHolderFile(m_path, TLockHolder::Me());
    if (taken.refused) {
        m_holder = taken.found.Text();
        return false;
    }
    // A folder where no lock file can be made is only read.
    if (taken.fd >= 0) {
        ::close(taken.fd);
        // Set just when a file was made, so Release does not unlink one after a lockless success.
        m_held = true;
    }
    return true;
}

void TProjectLock::Release() noexcept
{
    if (!m_held)
        return;
    m_held = false;
    ::unlink(QFile::encodeName(m_path).constData());
}
