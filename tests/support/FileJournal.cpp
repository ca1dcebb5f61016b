/*
 * Keeps two logs of flushes, each entry stamped with its step number: file contents by device and
 * inode, and folder listings that map names to those identities. DiskBefore joins them, taking the
 * last listing before step n and then the last contents flushed for each identity in it. Since
 * contents belong to the identity and not to the name, a rename carries them along but shows up
 * once the folder itself is flushed.
 */
#include "tests/support/FileJournal.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QByteArray Contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const char* StepName(FileStep step)
{
    switch (step) {
    case FileStep::Write: return "Write";
    case FileStep::Flush: return "Flush";
    case FileStep::SyncFile: return "SyncFile";
    case FileStep::Rename: return "Rename";
    case FileStep::SyncFolder: return "SyncFolder";
    case FileStep::Remove: return "Remove";
    }
    return "?";
}

}  // namespace

TFileJournal::TFileJournal(const QString& folder) : m_folder(QFileInfo(folder).canonicalFilePath())
{
    // Both logs open with the folder as found, stamped 0, so DiskBefore(1) already has a listing
    // and contents to return.
    const QMap<QString, FileId> names = Listing();
    m_flushedNames.append({0, names});
    for (auto it = names.begin(); it != names.end(); ++it)
        m_flushedFiles.append({0, {it.value(), Contents(QDir(m_folder).filePath(it.key()))}});
}

QString TFileJournal::Name(const QString& path) const
{
    // Resolves the parent folder and not the file, so a file that does not exist yet still gets
    // its short name. A path outside the folder comes back unchanged.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (QFileInfo(path).isDir() && QFileInfo(path).canonicalFilePath() == m_folder)
        return QStringLiteral(".");
    return folder == m_folder ? info.fileName() : path;
}

QMap<QString, TFileJournal::FileId> TFileJournal::Listing() const
{
    QMap<QString, FileId> names;
    for (const QString& name : QDir(m_folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        struct stat status = {};
        // lstat identifies the entry itself, not the target of a symbolic link. An entry that
        // cannot be read is left out.
        if (::lstat(QFile::encodeName(QDir(m_folder).filePath(name)).constData(), &status) == 0)
            names.insert(name, {static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)});
    }
    return names;
}

void TFileJournal::Step(FileStep step, const QString& path, const QString& to)
{
    QString text = QString::fromLatin1(StepName(step)) + QLatin1Char(' ') + Name(path);
    if (!to.isEmpty())
        text += QLatin1Char(' ') + Name(to);
    m_steps.append(text);
    // Counted after the append, so steps number from 1. A flush taken as step 2 is stamped 2:
    // DiskBefore(2) leaves it out and DiskBefore(3) has it.
    const qsizetype n = m_steps.size();
    // Taken just before the flush: what is there now is what it puts on
    // the disk.
    if (step == FileStep::SyncFile && Name(path) != path) {
        struct stat status = {};
        if (::stat(QFile::encodeName(path).constData(), &status) == 0)
            m_flushedFiles.append(
                {n, {{static_cast<quint64>(status.st_dev), static_cast<quint64>(status.st_ino)}, Contents(path)}});
    }
    if (step == FileStep::SyncFolder && Name(path) == QLatin1String("."))
        m_flushedNames.append({n, Listing()});
}

QMap<QString, QByteArray> TFileJournal::DiskBefore(qsizetype n) const
{
    // A step before n was taken; the one at n never was.
    QMap<QString, FileId> names;
    // Entries are in step order, so the last one that passes the test is the newest.
    for (const auto& [step, flushed] : m_flushedNames)
        if (step < n)
            names = flushed;
    QMap<QString, QByteArray> disk;
    for (auto it = names.begin(); it != names.end(); ++it) {
        QByteArray contents;
        // With no flush logged for this identity the contents stay empty, but the name is still
        // listed.
        for (const auto& [step, file] : m_flushedFiles)
            if (step < n && file.first == it.value())
                contents = file.second;
        disk.insert(it.key(), contents);
    }
    return disk;
}

void TFileJournal::Crash(qsizetype n) const
{
    QMap<QString, FileId> names;
    for (const auto& [step, flushed] : m_flushedNames)
        if (step < n)
            names = flushed;
    const QMap<QString, QByteArray> disk = DiskBefore(n);
    const QMap<QString, FileId> now = Listing();
    const QDir folder(m_folder);
    for (auto it = now.begin(); it != now.end(); ++it) {
        // Removes names the disk does not have and names that now lead to another file. After an
        // unflushed rename of .~new.a# over a, a has the new identity: it is removed here and made
        // again below with its old contents.
        if (names.value(it.key()) != it.value())
            QFile::remove(folder.filePath(it.key()));
    }
    // A file that is still the one the disk names keeps its identity, as
    // after a real power loss; the others are made anew.
    for (auto it = disk.begin(); it != disk.end(); ++it) {
        QFile file(folder.filePath(it.key()));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(it.value());
    }
}
