/*
 * Keeps a table in one file: a header, the field descriptors, then records of equal size that each
 * begin with a 32-bit status word. open derives the layout that record offsets rest on. Single
 * reads come from the append block in memory or the read-ahead cache, bulk visits from mapped
 * windows or large reads. Writes go straight to disk or gather between beginAppendBlock and
 * commitAppendBlock, and deletions can wait as marks until writeMarks. m_size includes buffered
 * records while m_diskSize is what the file should hold; the write paths call checkUnchanged,
 * which compares the latter, before they touch the file.
 */
#include "core/store/BinaryTableFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <QtEndian>

#include "core/files/BlockWriter.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileLayerFaults.h"

namespace {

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

// The result is 64-bit so that a size near the 32-bit limit plus 4 does not overflow. A string of
// size 20 takes 24 bytes, which leaves room for a closing zero. Internal-calc fields take no room
// in the record. A negative size is not caught here; both layout builders test for it.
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
    // One UTF-16 unit yields at most one byte, so text.size() bytes are enough; the resize then
    // drops what surrogate pairs saved.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    bytes.resize(ToSingleByte(text, bytes.data(), bytes.size()));
    return bytes;
}

// Stops after max bytes and returns the count written, without adding a closing zero. Characters
// from 256 on become a question mark, and so does a surrogate pair, whose first half is far above
// 255.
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

// Must pair surrogates exactly as ToSingleByte does. StoreString compares this count with the
// field size, and a lower count here would let a text through that is then cut.
qsizetype SingleByteLength(QStringView text)
{
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i, ++n) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return n;
}

// Counts the bytes the name will take on disk, where 28 are set aside for it.
void CheckFieldName(const QString& name)
{
    if (ToSingleByte(name).size() > kMaxFieldNameLength)
        throw EBinaryDataSetError(QStringLiteral("Field name is longer than 27 characters: ") + name);
}

// Three little-endian numbers at bytes 0, 4 and 8; what remains of the header is zero.
QByteArray EncodeHeader(std::int32_t recordSize, std::int32_t fieldCount, std::int32_t offset0)
{
    QByteArray h(kHeaderSize, '\0');
    PutInt32(h.data(), recordSize);
    PutInt32(h.data() + 4, fieldCount);
    PutInt32(h.data() + 8, offset0);
    return h;
}

// The numbers sit at the odd offsets 29, 33 and 37, so they are put in byte by byte and not
// through a struct, whose padding would move them. The zero fill ends the name.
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

// A name without a zero byte takes all 28 bytes. DataSize is only what the file claims; ReadLayout
// replaces it with the computed size. Only a flag byte of exactly 1 means internal-calc.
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

// Lays the slots out in the order given, after the 4 bytes of the status word. An ftInteger, an
// ftString of size 10 and an ftBoolean land at 4, 8 and 22 and make a record of 24 bytes.
TableLayout TableLayout::ForDefinitions(const QList<TFieldDef>& defs)
{
    TableLayout layout;
    qint64 offset = 4;
    for (TFieldDef def : defs) {
        CheckFieldName(def.Name);
        const qint64 dataSize = FieldDataSize(def.DataType, def.Size, def.InternalCalc);
        // Size needs its own test: a string of size -2 would have a data size of 2 and pass the
        // others.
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

// Reads the layout and trusts the descriptors only as far as they agree with the file size and the
// header. It leaves the file positioned after the descriptors.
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
    // The product was formed in 64 bits, so a huge count shows up here as an end beyond the file
    // instead of wrapping to a small one.
    if (fieldCount < 0 || descriptorsEnd > size)
        Damaged(path);
    // The stored offset is compared only for a table without fields; otherwise records are taken
    // to start right after the last descriptor.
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
        // An internal-calc field has no bytes in the record, so its size does no harm to the
        // offsets.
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

// Keeps 64 marks to a word: index 70 is bit 6 of word 1. The index must not be negative, which
// markDeleted checks. The count rises only for a new mark, because Next takes a count of 0 to mean
// there is nothing to find.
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
    // Without this test a second Clear would lower the count twice.
    if (!Test(index))
        return;
    m_words[static_cast<size_t>(index >> 6)] &= ~(std::uint64_t(1) << (index & 63));
    --m_count;
}

// Returns the first marked index at or after from, or -1.
qint64 TRecordMarks::Next(qint64 from) const
{
    if (m_count == 0)
        return -1;
    from = std::max<qint64>(0, from);
    auto word = static_cast<size_t>(from >> 6);
    if (word >= m_words.size())
        return -1;
    // Masks off the marks below from in its first word: for 70, bits 0 to 5 of word 1. Later words
    // are taken whole.
    std::uint64_t bits = m_words[word] & (~std::uint64_t(0) << (from & 63));
    while (bits == 0) {
        if (++word == m_words.size())
            return -1;
        bits = m_words[word];
    }
    return static_cast<qint64>(word) * 64 + std::countr_zero(bits);
}

// Closes the table open before, then sets up the layout, the sizes and the identity that
// checkUnchanged compares with.
void BinaryTableFile::open(const QString& path, bool readOnly)
{
    close();
    if (!QFileInfo(path).isFile())
        throw EBinaryDataSetError("Open: Table file not found");
    m_file.setFileName(path);
    // Unbuffered, because pread, mmap and fstat go to the handle directly and would miss bytes
    // held back in a Qt buffer.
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
    // Device and inode identify the file itself, whatever its name points to later.
    struct stat status = {};
    if (::fstat(m_file.handle(), &status) == 0) {
        m_device = static_cast<quint64>(status.st_dev);
        m_inode = static_cast<quint64>(status.st_ino);
    }
    // The encoded header only gives the buffer its size. The file's own bytes replace it, since
    // they may differ from the encoding in places ReadLayout does not check.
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
    // Looks at the open handle and at the path separately. A program that saves by renaming a new
    // file over the old one leaves the handle on the old inode, and only the path shows the
    // change.
    struct stat own = {};
    struct stat named = {};
    if (::fstat(m_file.handle(), &own) != 0)
        RaiseFileError(m_file);
    if (::stat(QFile::encodeName(m_path).constData(), &named) != 0)
        changed(QStringLiteral("was deleted or moved"));
    if (static_cast<quint64>(own.st_dev) != m_device || static_cast<quint64>(own.st_ino) != m_inode ||
        named.st_dev != own.st_dev || named.st_ino != own.st_ino || own.st_nlink == 0)
        changed(QStringLiteral("was replaced"));
    // Compared with m_diskSize, since m_size may count records that are still in memory.
    if (own.st_size != m_diskSize)
        changed(QStringLiteral("changed its size"));
    char header[kHeaderSize];
    // pread leaves the file position alone, which writeThrough relies on to skip its seek.
    if (::pread(m_file.handle(), header, kHeaderSize, 0) != kHeaderSize ||
        std::memcmp(header, m_header.constData(), kHeaderSize) != 0)
        changed(QStringLiteral("was rewritten"));
}

// An append block not yet committed is dropped first, then pending marks are written while the
// file is still open.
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
    // Marks that failed to go in must not reach the next table opened with this object.
    m_marks = TRecordMarks();
    if (m_file.isOpen())
        m_file.close();
    m_layout = TableLayout();
    m_size = 0;
    m_diskSize = 0;
    m_cacheCount = 0;
    m_cache.clear();
}

// Includes records buffered in an open append block.
qint64 BinaryTableFile::fileSize() const
{
    return m_file.isOpen() ? m_size : 0;
}

// The division ignores a partial record at the end: 50 bytes after the descriptors hold two
// records of 24. An open table has a record size of at least 4, so the divisor is never 0.
qint64 BinaryTableFile::recordCount() const
{
    if (!m_file.isOpen())
        return 0;
    const qint64 bytes = m_size - m_layout.offset0;
    return bytes > 0 ? bytes / m_layout.recordSize : 0;
}

// Returns a pointer into the cache, good only until the next call, which may refill it. Each miss
// loads from index onwards, so a walk backwards gains nothing from the cache.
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
        // Emptied before the read, so that a failure does not leave half-filled bytes counted as
        // records.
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
    // Records of the block that already went to disk lie below m_blockFirst and are read like the
    // others.
    if (m_block == Block::Open && index >= m_blockFirst && index < recordCount()) {
        std::memcpy(dest, m_blockRecords.data() + (index - m_blockFirst) * recordSize,
                    static_cast<size_t>(recordSize));
        return;
    }
    std::memcpy(dest, readAhead(index), static_cast<size_t>(recordSize));
    // The mark is applied to the caller's copy; the cache keeps the status found on disk.
    if (m_marks.Test(index))
        qToLittleEndian<std::int32_t>(kStatusDeleted, dest);
}

// Calls visit one or more times with consecutive runs of records in rising order; a count of 0
// makes no call. The pointer is good only during the call, as the window is unmapped or the buffer
// reused afterwards.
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
    bool mapped = !ScopedReadFault::Active() && ::fstat(m_file.handle(), &status) == 0 && status.st_size >= recordOffset(onDisk);
    while (mapped && i < onDisk) {
        const qint64 n = std::min(onDisk - i, perWindow);
        const qint64 offset = recordOffset(i);
        // mmap accepts only offsets on a page boundary. With pages of 4096, records at offset
        // 10000 are mapped from 8192, and the visitor gets the address 1808 bytes further on.
        const qint64 start = offset / page * page;
        const size_t length = static_cast<size_t>(offset - start + n * recordSize);
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_SHARED | MAP_POPULATE, m_file.handle(), start);
        // The index i stays where it is, so the plain reads below carry on with the first record
        // not yet visited.
        if (map == MAP_FAILED) {
            mapped = false;
            break;
        }
        // Unmaps the window also when visit throws.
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
    // What is left was never written and comes straight from the append block.
    if (i < end)
        visit(m_blockRecords.data() + (i - m_blockFirst) * recordSize, end - i);
}

// Sends records from m_blockFirst on to the open block and earlier ones to disk. After a failed
// block, existing records can still be written.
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

// When everything behind the status word equals the record on disk, a mark in memory is enough and
// no write is made. Otherwise, and for buffered records, the record is written whole with the
// status it carries.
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

// Writes only the 4-byte status of each marked record.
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
        // Cleared after its write, so that an exception leaves this mark and the remaining ones
        // pending.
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
        // Only an append is cut back. A failed overwrite inside the table leaves the length alone.
        if (end > m_size)
            m_file.resize(m_size);
        // Asks the file for its real size, as the cut may have failed; the next checkUnchanged
        // compares with this value.
        m_diskSize = m_file.size();
        throw;
    }
    m_size = std::max(m_size, end);
    m_diskSize = std::max(m_diskSize, end);
    // Keeps a cached copy equal to the file without reading it again.
    if (index >= m_cacheFirst && index < m_cacheFirst + m_cacheCount)
        std::memcpy(m_cache.data() + (index - m_cacheFirst) * m_layout.recordSize, src,
                    static_cast<size_t>(m_layout.recordSize));
}

// Raises m_size at once, so recordCount covers the record before it is on disk. A record of the
// block can be replaced while it is still buffered.
void BinaryTableFile::bufferRecord(qint64 index, const std::uint8_t* src)
{
    const size_t recordSize = static_cast<size_t>(m_layout.recordSize);
    const size_t at = static_cast<size_t>(index - m_blockFirst) * recordSize;
    if (at + recordSize > m_blockRecords.size())
        m_blockRecords.resize(at + recordSize);
    std::memcpy(m_blockRecords.data() + at, src, recordSize);
    m_size = std::max(m_size, recordOffset(index + 1));
    // Writes the block when one more record would go over kBulkBlock, so the reserved memory is
    // enough unless a single record is larger.
    if (static_cast<qint64>(m_blockRecords.size()) + m_layout.recordSize > kBulkBlock)
        writeBlock();
}

void BinaryTableFile::writeBlock()
{
    if (m_blockRecords.empty())
        return;
    const qint64 bytes = static_cast<qint64>(m_blockRecords.size());
    // Outside the try on purpose of state: if it throws, nothing was written, the block stays open
    // and can still be rolled back.
    checkUnchanged();
    try {
        if (!m_file.seek(recordOffset(m_blockFirst)))
            RaiseFileError(m_file);
        WriteAll(m_file, reinterpret_cast<const char*>(m_blockRecords.data()), bytes);
    } catch (const EFileError& e) {
        // The reason first: the cut may set errno and the file's error anew.
        m_blockError = e.message();
        cutBlock();
        m_block = Block::Failed;
        throw MxException(m_blockError);
    }
    m_diskSize = std::max(m_diskSize, recordOffset(m_blockFirst) + bytes);
    // From here on these records count as being on disk and the block begins after them. clear
    // keeps the memory for the next round.
    m_blockFirst += bytes / m_layout.recordSize;
    m_blockRecords.clear();
}

// Goes back to the size at beginAppendBlock, which also drops records of this block written by
// earlier writeBlock calls. If the file cannot be shortened, the sizes follow what is really
// there. The caller sets m_block.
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

// Blocks do not nest. The start size kept here is what a rollback returns to.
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
        // Copied, because the rollback clears m_blockError.
        const QString error = m_blockError;
        rollbackAppendBlock();
        throw MxException(error);
    }
    if (m_block == Block::None)
        return;
    // m_block changes only after this succeeds; after an exception it is Open or Failed, and a
    // rollback handles both.
    writeBlock();
    m_block = Block::None;
    // The swap frees the memory, which clear would keep.
    std::vector<std::uint8_t>().swap(m_blockRecords);
}

// A failed block was cut when it failed, so only an open one is cut here. With no block begun the
// file is left alone, which lets close call this each time.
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
    // Remembered only once written; checkUnchanged would otherwise take this object's own header
    // for a foreign change.
    m_header = header;
}
