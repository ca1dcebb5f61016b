#include "core/files/FileReplacement.h"

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>

#include "core/base/Error.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileLock.h"
#include "core/files/FileUtils.h"

TFileReplacement::TFileReplacement(const QString& target) : m_target(target), m_scratch(ScratchPath(target))
{
    // A folder at target's name is refused before anything is written, not
    // at the rename that ends the work.
    struct stat status = {};
    const bool exists = ::stat(QFile::encodeName(target).constData(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        throw EFileError(target, SystemErrorReason(EISDIR));
    CreateScratchFile(m_file, m_scratch);
    // The new file keeps the old one's permissions (a settings file only
    // its owner may read stays so).
    if (exists && S_ISREG(status.st_mode))
        ::fchmod(m_file.handle(), status.st_mode & 07777);
}

TFileReplacement::~TFileReplacement()
{
    if (m_committed)
        return;
    if (m_hold)
        m_hold->Uncover();
    m_file.close();
    ::unlink(QFile::encodeName(m_scratch).constData());
}

void TFileReplacement::Hold(TFileLock& hold)
{
    m_hold = &hold;
    hold.Cover(m_scratch);
}

void TFileReplacement::Finish()
{
    if (m_finished)
        return;
    if (m_file.isOpen()) {
        FlushFile(m_file);
        SyncFileToDisk(m_file);
        m_file.close();
    } else {
        // Written by another writer under the scratch name, and closed.
        SyncFileToDisk(m_scratch);
    }
    m_finished = true;
}

void TFileReplacement::Commit()
{
    Rename();
    // The new name on the disk too, so that a power loss does not bring the
    // old file back.  The file is complete and in place whatever this
    // answers: a file system that cannot flush a folder's names is no
    // reason to call the write failed.
    try {
        SyncFolderToDisk(QFileInfo(m_target).absolutePath());
    } catch (const MxException&) {
    }
}

void TFileReplacement::Rename()
{
    Finish();
    RenameFile(m_scratch, m_target);
    m_committed = true;
    if (m_hold)
        m_hold->Moved();
}

void ReplaceFile(const QString& target, const std::function<void(QFile&)>& fill, TFileLock* hold)
{
    TFileReplacement replacement(target);
    if (hold)
        replacement.Hold(*hold);
    fill(replacement.file());
    replacement.Commit();
}
