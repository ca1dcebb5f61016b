#include "core/store/BinaryTableFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <csignal>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QtEndian>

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

// Counts a step; true when the process is to die at it.
bool CrashDue()
{
    ++g_steps;
    return g_crashAt > 0 && g_steps == g_crashAt;
}

[[noreturn]] void Crash()
{
    std::raise(SIGKILL);
    std::abort();
}

// One write through the store's file layer.  Under an injected fault it fails
// as a full disk does: the bytes that still fit are written, the rest is not
// and errno says why.
qint64 WriteThrough(QFileDevice& file, const char* data, qint64 size)
{
    // A crash in the middle of a write leaves half of it on the disk.
    if (CrashDue()) {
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

[[noreturn]] void Damaged(const QString& path)
{
    throw EBinaryDataSetError(QStringLiteral("Open: Table file is damaged: ") + path);
}

void PutInt32(char* p, std::int32_t v)
{
    qToLittleEndian<std::int32_t>(v, p);
}

std::int32_t GetInt32(const char* p)
{
    return qFromLittleEndian<std::int32_t>(p);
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

void FileLayerStep()
{
    if (CrashDue())
        Crash();
}

ScopedReadFault::ScopedReadFault()
{
    g_readFault = true;
}

ScopedReadFault::~ScopedReadFault()
{
    g_readFault = false;
}

void RaiseFileError(const QFileDevice& file, int errnum)
{
    throw EFileError(file.fileName(), FileErrorReason(file, errnum));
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

qint64 FieldDataSize(int dataType, int size, bool internalCalc)
{
    if (internalCalc)
        return 0;
    switch (dataType) {
    case ftString:
    case ftRawText: return static_cast<qint64>(size) + 4;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftDate:
    case ftTime: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime: return 8;
    case ftRawBytes: return size;
    default: throw EBinaryDataSetError("InitFieldsDefs: Unsupported field type");
    }
}

QByteArray ToSingleByte(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bytes.resize(ToSingleByte(text, bytes.data(), bytes.size()));
    return bytes;
}

qsizetype ToSingleByte(QStringView text, char* dest, qsizetype max)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size() && n < max; ++i) {
        const char16_t c = text[i].unicode();
        // A surrogate pair is one character, beyond the single bytes.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        dest[n++] = c < 256 ? static_cast<char>(c) : '?';
    }
    return n;
}

qsizetype SingleByteLength(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return n;
}

void CheckFieldName(const QString& name)
{
    if (ToSingleByte(name).size() > kMaxFieldNameLength)
        throw EBinaryDataSetError(QStringLiteral("Field name is longer than 27 characters: ") + name);
}

QByteArray EncodeHeader(std::int32_t recordSize, std::int32_t fieldCount, std::int32_t offset0)
{
    QByteArray h(kHeaderSize, '\0');
    PutInt32(h.data(), recordSize);
    PutInt32(h.data() + 4, fieldCount);
    PutInt32(h.data() + 8, offset0);
    return h;
}

QByteArray EncodeDescriptor(const TFieldDef& def)
{
    QByteArray d(kDescriptorSize, '\0');
    const QByteArray name = ToSingleByte(def.Name).left(kMaxFieldNameLength);
    std::memcpy(d.data(), name.constData(), static_cast<size_t>(name.size()));
    d[28] = static_cast<char>(def.DataType);
    PutInt32(d.data() + 29, def.DataSize);
    PutInt32(d.data() + 33, def.Size);
    PutInt32(d.data() + 37, def.Precision);
    d[41] = def.InternalCalc ? 1 : 0;
    return d;
}

TFieldDef DecodeDescriptor(const char* bytes)
{
    TFieldDef def;
    const char* end = static_cast<const char*>(std::memchr(bytes, 0, 28));
    def.Name = QString::fromLatin1(bytes, end ? end - bytes : 28);
    def.DataType = static_cast<std::uint8_t>(bytes[28]);
    def.DataSize = GetInt32(bytes + 29);
    def.Size = GetInt32(bytes + 33);
    def.Precision = GetInt32(bytes + 37);
    def.InternalCalc = bytes[41] == 1;
    if (def.InternalCalc)
        def.ReadOnly = true;
    return def;
}

TableLayout TableLayout::ForDefinitions(const QList<TFieldDef>& defs)
{
    TableLayout layout;
    qint64 offset = 4;
    for (TFieldDef def : defs) {
        CheckFieldName(def.Name);
        const qint64 dataSize = FieldDataSize(def.DataType, def.Size, def.InternalCalc);
        if (def.Size < 0 || dataSize < 0 || dataSize > std::numeric_limits<std::int32_t>::max())
            throw EBinaryDataSetError(QStringLiteral("Invalid field size: ") + def.Name);
        def.DataSize = static_cast<int>(dataSize);
        def.Offset = static_cast<int>(offset);
        offset += def.DataSize;
        if (offset > kMaxRecordSize)
            throw EBinaryDataSetError(QStringLiteral("Record too large"));
        layout.fields.append(def);
    }
    layout.recordSize = static_cast<std::int32_t>(offset);
    layout.fieldCount = static_cast<std::int32_t>(defs.size());
    layout.offset0 = kHeaderSize + kDescriptorSize * layout.fieldCount;
    return layout;
}

QByteArray TableLayout::encodeHeaderAndDescriptors() const
{
    QByteArray bytes = EncodeHeader(recordSize, fieldCount, offset0);
    for (const TFieldDef& def : fields)
        bytes += EncodeDescriptor(def);
    return bytes;
}

TableLayout ReadLayout(QFileDevice& file, const QString& path)
{
    const qint64 size = file.size();
    if (size < kHeaderSize)
        Damaged(path);
    char header[kHeaderSize];
    if (!file.seek(0))
        RaiseFileError(file);
    ReadExactly(file, header, kHeaderSize);
    const std::int32_t headerRecordSize = GetInt32(header);
    const std::int32_t fieldCount = GetInt32(header + 4);
    const std::int32_t headerOffset0 = GetInt32(header + 8);
    // The descriptors must be in the file before their block is read, so a
    // damaged count never sizes an allocation.
    const qint64 descriptorsEnd = kHeaderSize + static_cast<qint64>(kDescriptorSize) * fieldCount;
    if (fieldCount < 0 || descriptorsEnd > size)
        Damaged(path);
    if (fieldCount == 0 && headerOffset0 != kHeaderSize)
        Damaged(path);
    TableLayout layout;
    layout.fieldCount = fieldCount;
    layout.offset0 = static_cast<std::int32_t>(descriptorsEnd);
    QByteArray block(static_cast<qsizetype>(descriptorsEnd - kHeaderSize), Qt::Uninitialized);
    ReadExactly(file, block.data(), block.size());
    // The slots follow the status word in descriptor order.
    qint64 offset = 4;
    for (int k = 0; k < fieldCount; ++k) {
        TFieldDef def = DecodeDescriptor(block.constData() + k * kDescriptorSize);
        if (def.Size < 0 && !def.InternalCalc)
            Damaged(path);
        const qint64 dataSize = FieldDataSize(def.DataType, def.Size, def.InternalCalc);
        if (offset + dataSize > kMaxRecordSize)
            Damaged(path);
        def.DataSize = static_cast<int>(dataSize);
        def.Offset = static_cast<int>(offset);
        offset += dataSize;
        layout.fields.append(def);
    }
    // The header's record size slices the records on disk; one that
    // disagrees with the descriptors would read every record wrongly and a
    // rebuild would write that reading back.
    if (headerRecordSize != offset)
        Damaged(path);
    layout.recordSize = headerRecordSize;
    return layout;
}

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

QString ScratchPath(const QString& target)
{
    const QFileInfo info(target);
    const QString name = QStringLiteral(".~new.") + info.fileName() + QLatin1Char('#');
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? name : target.left(slash + 1) + name;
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

void RemoveFile(const QString& path)
{
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        throw MxException(path + QStringLiteral(": ") + SystemErrorReason(errno));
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

namespace {

// fsync through any descriptor of a file flushes the file's own data; that
// of a folder, the names in it.
void SyncToDisk(const QString& path, int openFlags)
{
    FileLayerStep();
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

void SyncFileToDisk(const QString& path)
{
    SyncToDisk(path, O_RDONLY);
}

void SyncFolderToDisk(const QString& folder)
{
    SyncToDisk(folder, O_RDONLY | O_DIRECTORY);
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
    PutInt32(count, static_cast<std::int32_t>(name.size()));
    tag.append(count, 4).append(name);
    PutInt32(count, static_cast<std::int32_t>(header.size()));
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
        Damaged(tablePath);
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
    Drop();
    FileLayerStep();
}

void TImportUndo::Drop() noexcept
{
    if (m_mark.isEmpty())
        return;
    ::unlink(QFile::encodeName(m_mark).constData());
    m_mark.clear();
}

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
    m_file.close();
    ::unlink(QFile::encodeName(m_scratch).constData());
}

void TFileReplacement::Finish()
{
    if (m_finished)
        return;
    if (m_file.isOpen()) {
        if (!m_file.flush())
            RaiseFileError(m_file);
        FileLayerStep();
        // fsync and rename set errno only; Qt knows nothing of them.
        if (::fsync(m_file.handle()) != 0)
            throw EFileError(m_scratch, SystemErrorReason(errno));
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
    FileLayerStep();
    // rename replaces the target in one step; the old file is never
    // deleted first.
    if (std::rename(QFile::encodeName(m_scratch).constData(), QFile::encodeName(m_target).constData()) != 0)
        throw EFileError(m_target, SystemErrorReason(errno));
    m_committed = true;
    FileLayerStep();
}

void ReplaceFile(const QString& target, const std::function<void(QFile&)>& fill)
{
    TFileReplacement replacement(target);
    fill(replacement.file());
    replacement.Commit();
}

TBlockWriter::TBlockWriter(QFileDevice& out, bool startWriteBack)
    : m_out(out), m_startWriteBack(startWriteBack), m_block(new char[kBulkBlock])
{
}

void StartWriteBack(QFileDevice& file, qint64 offset, qint64 size)
{
    if (const int fd = file.handle(); fd >= 0 && size > 0)
        ::sync_file_range(fd, offset, size, SYNC_FILE_RANGE_WRITE);
}

qint64 TBlockWriter::copyInKernel(QFile& in, qint64 offset, qint64 size)
{
    // An injected fault is a failure of the plain writes and reads: the
    // plain route meets it where the test put it.
    const int from = in.handle();
    const int to = m_out.handle();
    if (from < 0 || to < 0 || g_readFault || g_writeFault.writesLeft >= 0 || g_writeFault.bytesLeft >= 0)
        return 0;
    flush();
    if (!m_out.flush())
        RaiseFileError(m_out);
    loff_t inAt = offset;
    loff_t outAt = m_out.pos();
    qint64 done = 0;
    while (done < size) {
        const qint64 want = std::min(size - done, kBulkBlock);
        // A crash in the middle of a copy leaves half of it on the disk, as
        // one of a write does.
        const bool crash = CrashDue();
        const ssize_t n = ::copy_file_range(from, &inAt, to, &outAt, static_cast<size_t>(crash ? want / 2 : want), 0);
        if (crash)
            Crash();
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && done == 0 && (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL))
            return 0;  // refused here: the plain route copies it all
        if (n < 0)
            RaiseFileError(m_out);
        if (n == 0)
            break;  // the source is shorter: the plain route tells
        done += n;
        if (m_startWriteBack && n >= kBulkBlock / 2)
            StartWriteBack(m_out, outAt - n, n);
    }
    // The file's own position follows what the kernel wrote.
    if (!m_out.seek(outAt))
        RaiseFileError(m_out);
    return done;
}

void CopyRange(QFile& in, qint64 offset, qint64 size, TBlockWriter& out)
{
    if (size <= 0)
        return;
    // Inside the kernel where it copies between these files; what it does
    // not copy goes a block at a time through memory.
    const qint64 copied = out.copyInKernel(in, offset, size);
    offset += copied;
    size -= copied;
    // Either way in stands after the range, where the plain copy leaves it.
    if (!in.seek(offset))
        RaiseFileError(in);
    QByteArray chunk;
    while (size > 0) {
        const qint64 n = std::min(size, kBulkBlock);
        chunk.resize(static_cast<qsizetype>(n));
        ReadExactly(in, chunk.data(), n);
        out.append(chunk);
        size -= n;
    }
}

void TBlockWriter::writeOut(const char* data, qint64 size)
{
    WriteAll(m_out, data, size);
    // The flush to the disk that completes the file then waits for little
    // more than the last block.
    if (m_startWriteBack && size >= kBulkBlock / 2)
        StartWriteBack(m_out, m_out.pos() - size, size);
}

void TBlockWriter::append(const void* data, qint64 size)
{
    const char* bytes = static_cast<const char*>(data);
    if (m_used + size > kBulkBlock)
        flush();
    if (size >= kBulkBlock) {
        writeOut(bytes, size);
        return;
    }
    std::memcpy(m_block.get() + m_used, bytes, static_cast<size_t>(size));
    m_used += size;
}

void TBlockWriter::appendZeros(qint64 size)
{
    while (size > 0) {
        if (m_used == kBulkBlock)
            flush();
        const qint64 n = std::min(size, kBulkBlock - m_used);
        std::memset(m_block.get() + m_used, 0, static_cast<size_t>(n));
        m_used += n;
        size -= n;
    }
}

void TBlockWriter::flush()
{
    if (m_used == 0)
        return;
    const qint64 n = m_used;
    m_used = 0;
    writeOut(m_block.get(), n);
}

void TRecordMarks::Set(qint64 index)
{
    const auto word = static_cast<size_t>(index >> 6);
    if (word >= m_words.size())
        m_words.resize(word + 1);
    const std::uint64_t bit = std::uint64_t(1) << (index & 63);
    if ((m_words[word] & bit) == 0) {
        m_words[word] |= bit;
        ++m_count;
    }
}

void TRecordMarks::Clear(qint64 index)
{
    if (!Test(index))
        return;
    m_words[static_cast<size_t>(index >> 6)] &= ~(std::uint64_t(1) << (index & 63));
    --m_count;
}

qint64 TRecordMarks::Next(qint64 from) const
{
    if (m_count == 0)
        return -1;
    from = std::max<qint64>(0, from);
    auto word = static_cast<size_t>(from >> 6);
    if (word >= m_words.size())
        return -1;
    std::uint64_t bits = m_words[word] & (~std::uint64_t(0) << (from & 63));
    while (bits == 0) {
        if (++word == m_words.size())
            return -1;
        bits = m_words[word];
    }
    return static_cast<qint64>(word) * 64 + std::countr_zero(bits);
}

void BinaryTableFile::open(const QString& path, bool readOnly)
{
    close();
    if (!QFileInfo(path).isFile())
        throw EBinaryDataSetError("Open: Table file not found");
    m_file.setFileName(path);
    if (!m_file.open((readOnly ? QIODevice::ReadOnly : QIODevice::ReadWrite) | QIODevice::Unbuffered))
        RaiseFileError(m_file);
    try {
        m_layout = ReadLayout(m_file, path);
    } catch (...) {
        m_file.close();
        throw;
    }
    m_path = path;
    m_readOnly = readOnly;
    m_size = m_file.size();
    m_diskSize = m_size;
    m_cacheCount = 0;
    // Record numbers and bookmarks are 32-bit: a table of more records is
    // no table this system wrote (a damaged file, or one made to crash it).
    if (recordCount() > std::numeric_limits<std::int32_t>::max()) {
        close();
        Damaged(path);
    }
    struct stat status = {};
    if (::fstat(m_file.handle(), &status) == 0) {
        m_device = static_cast<quint64>(status.st_dev);
        m_inode = static_cast<quint64>(status.st_ino);
    }
    m_header = EncodeHeader(m_layout.recordSize, m_layout.fieldCount, m_layout.offset0);
    if (!m_file.seek(0))
        RaiseFileError(m_file);
    ReadExactly(m_file, m_header.data(), kHeaderSize);
}

void BinaryTableFile::checkUnchanged() const
{
    const auto changed = [this](const QString& how) {
        throw EBinaryDataSetError(QStringLiteral("The table file ") + m_path + QStringLiteral(" ") + how +
                                  QStringLiteral(" by another program while the project was open; "
                                                 "nothing was written. Close the project and open it again."));
    };
    struct stat own = {};
    struct stat named = {};
    if (::fstat(m_file.handle(), &own) != 0)
        RaiseFileError(m_file);
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0)
        changed(QStringLiteral("was deleted or moved"));
    if (static_cast<quint64>(own.st_dev) != m_device || static_cast<quint64>(own.st_ino) != m_inode ||
        named.st_dev != own.st_dev || named.st_ino != own.st_ino || own.st_nlink == 0)
        changed(QStringLiteral("was replaced"));
    if (own.st_size != m_diskSize)
        changed(QStringLiteral("changed its size"));
    char header[kHeaderSize];
    if (::pread(m_file.handle(), header, kHeaderSize, 0) != kHeaderSize ||
        std::memcmp(header, m_header.constData(), kHeaderSize) != 0)
        changed(QStringLiteral("was rewritten"));
}

void BinaryTableFile::close()
{
    rollbackAppendBlock();
    // A data set writes its marks or hands them to its pack before it closes
    // the file; these are those of one destroyed in direct mode.  Should
    // they fail to go in, their records stay in the table as they were.
    try {
        writeMarks();
    } catch (...) {
    }
    m_marks = TRecordMarks();
    if (m_file.isOpen())
        m_file.close();
    m_layout = TableLayout();
    m_size = 0;
    m_diskSize = 0;
    m_cacheCount = 0;
    m_cache.clear();
}

qint64 BinaryTableFile::fileSize() const
{
    return m_file.isOpen() ? m_size : 0;
}

qint64 BinaryTableFile::recordCount() const
{
    if (!m_file.isOpen())
        return 0;
    const qint64 bytes = m_size - m_layout.offset0;
    return bytes > 0 ? bytes / m_layout.recordSize : 0;
}

const char* BinaryTableFile::readAhead(qint64 index)
{
    const qint64 recordSize = m_layout.recordSize;
    if (index < m_cacheFirst || index >= m_cacheFirst + m_cacheCount) {
        // Read a block of records from index on; sequential walks then
        // cost one read per block.
        const qint64 count = diskRecordCount();
        if (index < 0 || index >= count)
            throw MxException(m_path + QStringLiteral(": Read beyond end of file"));
        const qint64 n = std::min(count - index, std::max<qint64>(1, kReadBlock / recordSize));
        m_cache.resize(static_cast<qsizetype>(n * recordSize));
        m_cacheCount = 0;
        try {
            if (!m_file.seek(recordOffset(index)))
                RaiseFileError(m_file);
            ReadExactly(m_file, m_cache.data(), m_cache.size());
        } catch (const MxException&) {
            // A file another program cut short says so.
            checkUnchanged();
            throw;
        }
        m_cacheFirst = index;
        m_cacheCount = n;
    }
    return m_cache.constData() + (index - m_cacheFirst) * recordSize;
}

void BinaryTableFile::readRecord(qint64 index, std::uint8_t* dest)
{
    const qint64 recordSize = m_layout.recordSize;
    if (m_block == Block::Open && index >= m_blockFirst && index < recordCount()) {
        std::memcpy(dest, m_blockRecords.data() + (index - m_blockFirst) * recordSize,
                    static_cast<size_t>(recordSize));
        return;
    }
    std::memcpy(dest, readAhead(index), static_cast<size_t>(recordSize));
    if (m_marks.Test(index))
        qToLittleEndian<std::int32_t>(kStatusDeleted, dest);
}

void BinaryTableFile::visitRecords(qint64 first, qint64 count, const RecordVisitor& visit)
{
    // The records are read as the file holds them.
    writeMarks();
    const qint64 recordSize = m_layout.recordSize;
    const qint64 end = first + count;
    if (first < 0 || count < 0 || end > recordCount())
        throw MxException(m_path + QStringLiteral(": Read beyond end of file"));
    const qint64 onDisk = std::min(end, diskRecordCount());
    const qint64 perWindow = std::max<qint64>(1, kMapWindow / recordSize);
    const qint64 page = ::sysconf(_SC_PAGESIZE);
    qint64 i = first;
    // A map reaches only what the file holds now: a file another program
    // cut short is read the plain way, which says so.
    struct stat status = {};
    bool mapped = !g_readFault && ::fstat(m_file.handle(), &status) == 0 && status.st_size >= recordOffset(onDisk);
    while (mapped && i < onDisk) {
        const qint64 n = std::min(onDisk - i, perWindow);
        const qint64 offset = recordOffset(i);
        const qint64 start = offset / page * page;
        const size_t length = static_cast<size_t>(offset - start + n * recordSize);
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, m_file.handle(), start);
        if (map == MAP_FAILED) {
            mapped = false;
            break;
        }
        struct Unmap
        {
            void* map;
            size_t length;
            ~Unmap() { ::munmap(map, length); }
        } unmap{map, length};
        visit(static_cast<const std::uint8_t*>(map) + (offset - start), n);
        i += n;
    }
    if (i < onDisk) {
        const qint64 perRead = std::max<qint64>(1, kBulkBlock / recordSize);
        std::vector<std::uint8_t> block(static_cast<size_t>(std::min(perRead, onDisk - i) * recordSize));
        while (i < onDisk) {
            const qint64 n = std::min(onDisk - i, perRead);
            try {
                if (!m_file.seek(recordOffset(i)))
                    RaiseFileError(m_file);
                ReadExactly(m_file, reinterpret_cast<char*>(block.data()), n * recordSize);
            } catch (const MxException&) {
                // A file another program cut short says so.
                checkUnchanged();
                throw;
            }
            visit(block.data(), n);
            i += n;
        }
    }
    if (i < end)
        visit(m_blockRecords.data() + (i - m_blockFirst) * recordSize, end - i);
}

void BinaryTableFile::writeRecord(qint64 index, const std::uint8_t* src)
{
    if (m_block == Block::Open && index >= m_blockFirst) {
        bufferRecord(index, src);
        return;
    }
    // A failed block keeps the table as it was before it until it ends.
    if (m_block == Block::Failed && index >= recordCount())
        throw MxException(m_blockError);
    writeThrough(index, src);
    // The record written has the status it was given.
    m_marks.Clear(index);
}

void BinaryTableFile::markDeleted(qint64 index, const std::uint8_t* record)
{
    const qint64 recordSize = m_layout.recordSize;
    if (index >= 0 && index < diskRecordCount() && recordSize > 4 &&
        std::memcmp(readAhead(index) + 4, record + 4, static_cast<size_t>(recordSize - 4)) == 0) {
        m_marks.Set(index);
        return;
    }
    writeRecord(index, record);
}

void BinaryTableFile::writeMarks()
{
    if (m_marks.Empty())
        return;
    checkUnchanged();
    // The records read ahead keep the status they had in the file.
    m_cacheCount = 0;
    char deleted[4];
    qToLittleEndian<std::int32_t>(kStatusDeleted, deleted);
    for (qint64 index = m_marks.Next(0); index >= 0; index = m_marks.Next(index + 1)) {
        if (!m_file.seek(recordOffset(index)))
            RaiseFileError(m_file);
        WriteAll(m_file, deleted, sizeof deleted);
        m_marks.Clear(index);
    }
}

void BinaryTableFile::writeThrough(qint64 index, const std::uint8_t* src)
{
    checkUnchanged();
    const qint64 offset = recordOffset(index);
    const qint64 end = offset + m_layout.recordSize;
    // Records written one after the other (an import into its block) need
    // no seek between them.
    if (m_file.pos() != offset && !m_file.seek(offset))
        RaiseFileError(m_file);
    try {
        WriteAll(m_file, reinterpret_cast<const char*>(src), m_layout.recordSize);
    } catch (...) {
        // The record may be partly on disk; the table ends where it ended
        // before, and the next record goes after the last good one.  Should
        // the cut fail too, the partial tail is no whole record: it is not
        // counted and the next append writes over it.
        m_cacheCount = 0;
        if (end > m_size)
            m_file.resize(m_size);
        m_diskSize = m_file.size();
        throw;
    }
    m_size = std::max(m_size, end);
    m_diskSize = std::max(m_diskSize, end);
    if (index >= m_cacheFirst && index < m_cacheFirst + m_cacheCount)
        std::memcpy(m_cache.data() + (index - m_cacheFirst) * m_layout.recordSize, src,
                    static_cast<size_t>(m_layout.recordSize));
}

void BinaryTableFile::bufferRecord(qint64 index, const std::uint8_t* src)
{
    const size_t recordSize = static_cast<size_t>(m_layout.recordSize);
    const size_t at = static_cast<size_t>(index - m_blockFirst) * recordSize;
    if (at + recordSize > m_blockRecords.size())
        m_blockRecords.resize(at + recordSize);
    std::memcpy(m_blockRecords.data() + at, src, recordSize);
    m_size = std::max(m_size, recordOffset(index + 1));
    if (static_cast<qint64>(m_blockRecords.size()) + m_layout.recordSize > kBulkBlock)
        writeBlock();
}

void BinaryTableFile::writeBlock()
{
    if (m_blockRecords.empty())
        return;
    const qint64 bytes = static_cast<qint64>(m_blockRecords.size());
    checkUnchanged();
    if (!m_file.seek(recordOffset(m_blockFirst)) ||
        WriteThrough(m_file, reinterpret_cast<const char*>(m_blockRecords.data()), bytes) != bytes) {
        // The reason first: the cut may set errno and the file's error anew.
        m_blockError = m_file.fileName() + QStringLiteral(": ") + FileErrorReason(m_file, errno);
        cutBlock();
        m_block = Block::Failed;
        throw MxException(m_blockError);
    }
    m_diskSize = std::max(m_diskSize, recordOffset(m_blockFirst) + bytes);
    m_blockFirst += bytes / m_layout.recordSize;
    m_blockRecords.clear();
}

void BinaryTableFile::cutBlock() noexcept
{
    m_blockRecords.clear();
    m_cacheCount = 0;
    if (m_file.size() == m_blockStartSize || m_file.resize(m_blockStartSize))
        m_size = m_blockStartSize;
    else
        m_size = m_file.size();
    m_diskSize = m_size;
}

void BinaryTableFile::beginAppendBlock()
{
    if (!m_file.isOpen() || m_readOnly)
        throw EBinaryDataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    if (m_block != Block::None)
        throw EBinaryDataSetError(QStringLiteral("Records are already being appended"));
    checkUnchanged();
    m_block = Block::Open;
    m_blockStartSize = m_size;
    m_blockFirst = recordCount();
    m_blockRecords.reserve(static_cast<size_t>(kBulkBlock));
    m_blockError.clear();
}

void BinaryTableFile::commitAppendBlock()
{
    if (m_block == Block::Failed) {
        const QString error = m_blockError;
        rollbackAppendBlock();
        throw MxException(error);
    }
    if (m_block == Block::None)
        return;
    writeBlock();
    m_block = Block::None;
    std::vector<std::uint8_t>().swap(m_blockRecords);
}

void BinaryTableFile::rollbackAppendBlock() noexcept
{
    if (m_block == Block::Open)
        cutBlock();
    m_block = Block::None;
    m_blockError.clear();
    std::vector<std::uint8_t>().swap(m_blockRecords);
}

void BinaryTableFile::writeHeader()
{
    if (!m_file.isOpen())
        return;
    checkUnchanged();
    if (!m_file.seek(0))
        RaiseFileError(m_file);
    const QByteArray header = EncodeHeader(m_layout.recordSize, m_layout.fieldCount, m_layout.offset0);
    WriteAll(m_file, header);
    m_header = header;
}
