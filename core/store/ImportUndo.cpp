#include "core/store/ImportUndo.h"

#include <cerrno>
#include <cstdint>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "core/base/Error.h"
#include "core/files/BlockWriter.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileReplacement.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryTableFile.h"

QString SiblingPath(const QString& tablePath, const QString& ext)
{
    const QFileInfo info(tablePath);
    QString base = tablePath;
    if (!info.suffix().isEmpty())
        base.chop(info.suffix().size() + 1);
    QString result = base + ext;
    if (result == tablePath)
        result = tablePath + ext;
    return result;
}

namespace {

// Whether a file lies at path (a link too, dangling or not).
bool Present(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// A plain file, not a link: what an import's copy or mark is.
bool PlainFile(const QString& path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// The length an import's copy or mark names after tag, when the file at path
// begins with tag and is as long as it must be (the mark: the tag and the
// length; the copy: those and the table's bytes); -1 otherwise.
qint64 UndoLength(const QString& path, const QByteArray& tag, bool copy)
{
    if (tag.isEmpty() || !PlainFile(path))
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray head = file.read(tag.size() + 8);
    if (head.size() != tag.size() + 8 || !head.startsWith(tag))
        return -1;
    const qint64 length = qFromLittleEndian<qint64>(head.constData() + tag.size());
    const qint64 expected = tag.size() + 8 + (copy ? length : 0);
    return length >= kHeaderSize && file.size() == expected ? length : -1;
}

}  // namespace

LeftoverFiles RecoverLeftovers(const QString& tablePath)
{
    LeftoverFiles result;
    const QString copy = TImportUndo::MarkPath(tablePath, TImportUndo::Kind::Copy);
    const QString mark = TImportUndo::MarkPath(tablePath, TImportUndo::Kind::LengthMark);
    // The table is whole while its scratch file was never renamed over it;
    // an import's copy or mark still under its scratch name never began.
    for (const QString& target : {tablePath, copy, mark}) {
        if (const QString scratch = ScratchPath(target); Present(scratch)) {
            RemoveFile(scratch);
            result.removed << scratch;
        }
    }
    const bool copyThere = Present(copy);
    const bool markThere = Present(mark);
    if (!copyThere && !markThere)
        return result;
    const QByteArray tag = TImportUndo::UndoTag(tablePath);
    const qint64 size = QFileInfo(tablePath).size();
    const qint64 copied = copyThere ? UndoLength(copy, tag, true) : -1;
    const qint64 marked = markThere ? UndoLength(mark, tag, false) : -1;
    if (copied >= 0) {
        // The table is made again from the copy, through its own scratch
        // file: a kill on the way leaves the copy to do it at the next open.
        QFile in(copy);
        if (!in.open(QIODevice::ReadOnly))
            RaiseFileError(in);
        ReplaceFile(tablePath, [&](QFile& out) {
            TBlockWriter writer(out);
            CopyRange(in, tag.size() + 8, copied, writer);
            writer.flush();
        });
        in.close();
        // The copy holds the table as it was before the import: a mark of
        // the same import beside it has nothing left to undo.
        if (marked >= 0)
            RemoveFile(mark);
        else if (markThere)
            result.strays << mark;
        RemoveFile(copy);
        result.rolledBackFrom = copy;
        return result;
    }
    if (copyThere)
        result.strays << copy;
    if (!markThere)
        return result;
    // An append only lengthens the table: a mark that names no length the
    // table had before cannot be undone, and cutting by it would lose
    // records.
    if (marked < 0 || marked > size) {
        result.strays << mark;
        return result;
    }
    if (marked < size) {
        if (::truncate(QFile::encodeName(tablePath).constData(), marked) != 0)
            throw MxException(tablePath + QStringLiteral(": ") + SystemErrorReason(errno));
        SyncFileToDisk(tablePath);
    }
    RemoveFile(mark);
    result.rolledBackFrom = mark;
    return result;
}

QString TImportUndo::MarkPath(const QString& tablePath, Kind kind)
{
    return SiblingPath(tablePath, kind == Kind::Copy ? QStringLiteral(".imp") : QStringLiteral(".len"));
}

QByteArray TImportUndo::UndoTag(const QString& tablePath)
{
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly))
        return {};
    QByteArray header;
    try {
        const TableLayout layout = ReadLayout(table, tablePath);
        header.resize(layout.offset0);
        if (!table.seek(0))
            return {};
        ReadExactly(table, header.data(), header.size());
    } catch (const MxException&) {
        return {};
    }
    const QByteArray name = QFileInfo(tablePath).fileName().toUtf8();
    QByteArray tag("Morvex2 import undo\n");
    char count[4];
    qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(name.size()), count);
    tag.append(count, 4).append(name);
    qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(header.size()), count);
    tag.append(count, 4).append(header);
    return tag;
}

TImportUndo::TImportUndo(const QString& tablePath, Kind kind)
    : m_table(tablePath), m_mark(MarkPath(tablePath, kind))
{
    const QByteArray tag = UndoTag(tablePath);
    if (tag.isEmpty()) {
        QFile table(tablePath);
        if (!table.open(QIODevice::ReadOnly))
            RaiseFileError(table);
        throw EBinaryDataSetError(QStringLiteral("Open: Table file is damaged: ") + tablePath);
    }
    // Made under a scratch name and renamed into place when complete: a
    // half-written copy or mark is never taken for one.
    ReplaceFile(m_mark, [&](QFile& out) {
        const qint64 length = QFileInfo(tablePath).size();
        char bytes[8];
        qToLittleEndian<qint64>(length, bytes);
        WriteAll(out, tag + QByteArray(bytes, 8));
        if (kind == Kind::LengthMark)
            return;
        QFile in(tablePath);
        if (!in.open(QIODevice::ReadOnly))
            RaiseFileError(in);
        TBlockWriter writer(out);
        CopyRange(in, 0, length, writer);
        writer.flush();
    });
    try {
        // The mark's name must be on the disk before the table changes.
        SyncFolderToDisk(QFileInfo(tablePath).absolutePath());
    } catch (...) {
        Drop();
        throw;
    }
}

TImportUndo::~TImportUndo()
{
    Drop();
}

void TImportUndo::Commit()
{
    if (m_mark.isEmpty())
        return;
    // The records the table's length counts are on the disk before the mark
    // that would take them back goes.
    SyncFileToDisk(m_table);
    RemoveFile(std::exchange(m_mark, QString()));
    // Its removal is on the disk too: a power loss must not bring the mark
    // back to undo an import the user was told is complete.  A file system
    // that cannot flush a folder's names is no reason to call it failed.
    try {
        SyncFolderToDisk(QFileInfo(m_table).absolutePath());
    } catch (const MxException&) {
    }
}

void TImportUndo::Drop() noexcept
{
    if (m_mark.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_mark).constData());
    m_mark.clear();
}
