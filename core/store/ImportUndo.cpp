#include "core/store/ImportUndo.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include "core/base/Error.h"
#include "core/files/BlockWriter.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileLock.h"
#include "core/files/FileReplacement.h"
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

const QByteArray kUndoMagic = QByteArrayLiteral("Morvex2 import undo\n");
// The bytes of the table before a length mark that the mark's digest covers.
constexpr qint64 kDigestSpan = 64 * 1024;
constexpr qsizetype kDigestSize = 32;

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

void AppendInt64(QByteArray& bytes, qint64 value)
{
    char raw[8];
    qToLittleEndian<qint64>(value, raw);
    bytes.append(raw, 8);
}

// What tells this table file from every other file of its name and fields
// (another project's table, a copy of it): the moment the file system made
// it, where the file system keeps one, else the file's number there.  Both
// stay while the table is written in place, as an import and its undoing
// write it.  Empty when the file cannot be asked.
QByteArray FileIdentity(const QString& path)
{
    struct statx status = {};
    if (::statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_INO | STATX_BTIME, &status) != 0)
        return {};
    QByteArray identity;
    if (status.stx_mask & STATX_BTIME) {
        identity.append('B');
        AppendInt64(identity, status.stx_btime.tv_sec);
        AppendInt64(identity, status.stx_btime.tv_nsec);
    } else {
        identity.append('I');
        AppendInt64(identity, static_cast<qint64>(status.stx_ino));
        AppendInt64(identity, 0);
    }
    return identity;
}

// The table at path as an import's copy or mark names it: the tag and what
// checking one needs.
struct TableNow
{
    QString path;
    QByteArray tag;  // empty when the table's header cannot be read
    QByteArray header;
    TableLayout layout;
    qint64 size = 0;
};

TableNow ReadTableNow(const QString& tablePath)
{
    TableNow now;
    now.path = tablePath;
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly))
        return now;
    QByteArray header;
    try {
        now.layout = ReadLayout(table, tablePath);
        header.resize(now.layout.offset0);
        if (!table.seek(0))
            return now;
        ReadExactly(table, header.data(), header.size());
    } catch (const MxException&) {
        return now;
    }
    const QByteArray identity = FileIdentity(tablePath);
    if (identity.isEmpty())
        return now;
    now.size = table.size();
    now.header = header;
    const QByteArray name = QFileInfo(tablePath).fileName().toUtf8();
    QByteArray tag = kUndoMagic;
    char count[4];
    qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(name.size()), count);
    tag.append(count, 4).append(name);
    qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(header.size()), count);
    tag.append(count, 4).append(header);
    now.tag = tag + identity;
    return now;
}

// A digest of the records just before length in the table: what an append
// leaves as it was.  Two tables of one file name, fields and identity
// (a file number the system gave again) still differ in it unless their
// records there are the same.  Empty when the table cannot be read there.
QByteArray TableDigest(const QString& tablePath, const TableLayout& layout, qint64 length)
{
    const qint64 end = layout.offset0 + (length - layout.offset0) / layout.recordSize * layout.recordSize;
    const qint64 begin = std::max<qint64>(layout.offset0, end - kDigestSpan / layout.recordSize * layout.recordSize);
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadOnly) || !table.seek(begin))
        return {};
    QByteArray bytes(static_cast<qsizetype>(end - begin), Qt::Uninitialized);
    try {
        ReadExactly(table, bytes.data(), bytes.size());
    } catch (const MxException&) {
        return {};
    }
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

// The length of the table before the import that the copy or mark at path
// names, when it is this table's: it begins with the table's tag (its name,
// header and identity now), the length is one a table of that header has
// and the table holds at least, and the file is as long as it must be; a
// mark's digest is the table's before that length, a copy begins with the
// table's header.  -1 for any other file.
qint64 UndoLength(const QString& path, const TableNow& table, TImportUndo::Kind kind)
{
    if (table.tag.isEmpty() || !PlainFile(path))
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(table.tag.size()) != table.tag)
        return -1;
    const qint64 tagged = table.tag.size();
    const bool copy = kind == TImportUndo::Kind::Copy;
    // A mark: the tag, the digest, the length; a copy: the tag, the length,
    // the table's bytes.
    const QByteArray digest = copy ? QByteArray() : file.read(kDigestSize);
    char raw[8];
    if (file.read(raw, 8) != 8)
        return -1;
    const qint64 length = qFromLittleEndian<qint64>(raw);
    if (length < table.layout.offset0 || length > table.size)
        return -1;
    if (!copy) {
        if (file.size() != tagged + kDigestSize + 8)
            return -1;
        return digest == TableDigest(table.path, table.layout, length) ? length : -1;
    }
    if (file.size() != tagged + 8 + length)
        return -1;
    // The header the copy holds is the one the tag names.
    return file.read(table.layout.offset0) == table.header ? length : -1;
}

// Writes the table as the copy holds it, in place: the table keeps its
// identity, so that should this be cut short the copy still names the
// table and the next open does it again.
void RestoreFromCopy(const QString& tablePath, const QString& copy, qint64 at, qint64 length)
{
    QFile in(copy);
    if (!in.open(QIODevice::ReadOnly))
        RaiseFileError(in);
    QFile table(tablePath);
    if (!table.open(QIODevice::ReadWrite))
        RaiseFileError(table);
    TBlockWriter writer(table);
    CopyRange(in, at, length, writer);
    writer.flush();
    FlushFile(table);
    if (!table.resize(length))
        RaiseFileError(table);
    SyncFileToDisk(table);
}

}  // namespace

LeftoverFiles RecoverLeftovers(const TFileLock& hold)
{
    LeftoverFiles result;
    if (!hold.Held())
        return result;
    const QString tablePath = hold.Path();
    const QString copy = TImportUndo::MarkPath(tablePath, TImportUndo::Kind::Copy);
    const QString mark = TImportUndo::MarkPath(tablePath, TImportUndo::Kind::LengthMark);
    // The table is whole while its scratch file was never renamed over it;
    // an import's copy or mark still under its scratch name never began.
    for (const QString& target : {tablePath, copy, mark}) {
        if (const QString scratch = ScratchPath(target); Present(scratch)) {
            RemoveFile(scratch);
            result.removed << scratch;
            // Whose new table it was the holder before this one noted.
            if (target != tablePath || hold.Interrupted() == QLatin1String(kImportActivity))
                result.undone = LeftoverFiles::Undone::Import;
            else if (result.undone == LeftoverFiles::Undone::Nothing)
                result.undone = LeftoverFiles::Undone::Change;
        }
    }
    const bool copyThere = Present(copy);
    const bool markThere = Present(mark);
    if (!copyThere && !markThere)
        return result;
    const TableNow changed = ReadTableNow(tablePath);
    const qint64 copied = copyThere ? UndoLength(copy, changed, TImportUndo::Kind::Copy) : -1;
    if (copied >= 0) {
        RestoreFromCopy(tablePath, copy, changed.tag.size() + 8, copied);
        RemoveFile(copy);
        result.rolledBackFrom = copy;
    } else if (copyThere) {
        result.strays << copy;
    }
    // After a copy the table is as it was before the import: a mark of the
    // same import beside it names it so and has nothing left to undo.
    const TableNow table = ReadTableNow(tablePath);
    const qint64 marked = markThere ? UndoLength(mark, table, TImportUndo::Kind::LengthMark) : -1;
    if (marked >= 0) {
        // An append only lengthens the table: it is cut back to the length
        // the mark names.
        if (marked < table.size) {
            QFile file(tablePath);
            if (!file.open(QIODevice::ReadWrite) || !file.resize(marked))
                RaiseFileError(file);
            SyncFileToDisk(file);
        }
        RemoveFile(mark);
        if (result.rolledBackFrom.isEmpty())
            result.rolledBackFrom = mark;
    } else if (markThere) {
        result.strays << mark;
    }
    if (!result.rolledBackFrom.isEmpty()) {
        result.undone = LeftoverFiles::Undone::Import;
        try {
            SyncFolderToDisk(QFileInfo(tablePath).absolutePath());
        } catch (const MxException&) {
        }
    }
    return result;
}

QString TImportUndo::MarkPath(const QString& tablePath, Kind kind)
{
    return SiblingPath(tablePath, kind == Kind::Copy ? QStringLiteral(".imp") : QStringLiteral(".len"));
}

QByteArray TImportUndo::UndoTag(const QString& tablePath)
{
    return ReadTableNow(tablePath).tag;
}

TImportUndo::TImportUndo(const QString& tablePath, Kind kind)
    : m_table(tablePath), m_mark(MarkPath(tablePath, kind))
{
    const TableNow table = ReadTableNow(tablePath);
    if (table.tag.isEmpty()) {
        QFile file(tablePath);
        if (!file.open(QIODevice::ReadOnly))
            RaiseFileError(file);
        throw EBinaryDataSetError(QStringLiteral("Open: Table file is damaged: ") + tablePath);
    }
    const qint64 length = table.size;
    // Made under a scratch name and renamed into place when complete: a
    // half-written copy or mark is never taken for one.
    ReplaceFile(m_mark, [&](QFile& out) {
        QByteArray head = table.tag;
        if (kind == Kind::LengthMark) {
            const QByteArray digest = TableDigest(tablePath, table.layout, length);
            if (digest.isEmpty())
                throw EBinaryDataSetError(QStringLiteral("Open: Table file is damaged: ") + tablePath);
            head += digest;
        }
        AppendInt64(head, length);
        WriteAll(out, head);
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
