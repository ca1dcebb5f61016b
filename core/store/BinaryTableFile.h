#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include "core/base/Error.h"

// The error of the binary table store.
class EBinaryDataSetError : public MxException
{
public:
    using MxException::MxException;
};

// Field type codes of table files.
enum BinaryFieldType : int {
    ftString = 1,
    ftSmallint = 2,  // 16-bit signed
    ftInteger = 3,   // 32-bit signed
    ftWord = 4,      // 16-bit unsigned
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftRawBytes = 8,  // accepted, slot as wide as its size, never interpreted
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftRawText = 29,  // accepted, sized like a string, never interpreted
    ftCalculated = 32,  // only with the internal-calc flag
};

// Whole numbers and floats (not booleans, dates or times).
inline bool IsNumericFieldType(int type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftFloat ||
           type == ftCurrency;
}

inline bool IsDateOrTimeFieldType(int type)
{
    return type == ftDate || type == ftTime || type == ftDateTime;
}

// A field definition, as stored in a descriptor plus what the store
// computes when it opens a file.
struct TFieldDef
{
    QString Name;
    int DataType = ftString;
    int Size = 0;        // length of a string field, else 0
    int Precision = 0;
    bool InternalCalc = false;  // no slot; the owner supplies the value
    bool ReadOnly = false;
    bool Synthetic = false;     // the leading "Rec No" of a data set WithRecNo
    int DataSize = 0;    // width of the slot (0 for internal-calc fields)
    int Offset = 0;      // slot offset in the record (status word at 0)
    // How an editor lays out the field's text ("99/99/9999;1; ", see
    // TranslateEditMask); empty for free text.  Not stored in the file: the
    // table sets it again whenever the data set opens.
    QString EditMask;
};

constexpr int kHeaderSize = 12;
constexpr int kDescriptorSize = 45;
constexpr int kMaxFieldNameLength = 27;
// The largest record the store handles, status word and slots.  Tables of
// this system have records of a few hundred bytes; the bound keeps a damaged
// header from making the store allocate gigabytes for one record.
constexpr std::int32_t kMaxRecordSize = 1 << 20;
constexpr std::int32_t kStatusLive = 0;
constexpr std::int32_t kStatusDeleted = -1;

// The slot width of a field; raises "InitFieldsDefs: Unsupported field type"
// for a stored field of an unknown type.
qint64 FieldDataSize(int dataType, int size, bool internalCalc);
// Raises "Field name is longer than 27 characters: " + name.
void CheckFieldName(const QString& name);
// Single-byte text: Latin-1, other characters as '?'.
QByteArray ToSingleByte(const QString& text);
// The same, at most max characters written to dest; answers how many.
qsizetype ToSingleByte(QStringView text, char* dest, qsizetype max);
// How many single bytes the text takes (a surrogate pair is one).
qsizetype SingleByteLength(QStringView text);

// The 12-byte header and the 45-byte descriptor, byte for byte.
QByteArray EncodeHeader(std::int32_t recordSize, std::int32_t fieldCount, std::int32_t offset0);
QByteArray EncodeDescriptor(const TFieldDef& def);
TFieldDef DecodeDescriptor(const char* bytes);

// The record layout of a file: the stored fields with computed slot sizes
// and offsets, record size and offset of record 0.
struct TableLayout
{
    std::int32_t recordSize = 0;
    std::int32_t fieldCount = 0;   // as in the header
    std::int32_t offset0 = 0;
    QList<TFieldDef> fields;

    // Layout of a new file for the given definitions (validated).
    static TableLayout ForDefinitions(const QList<TFieldDef>& defs);
    QByteArray encodeHeaderAndDescriptors() const;
};

// Records marked deleted that the file does not show so yet, a bit per
// record: marking every second record of a large table then costs no write
// per record, and the pack that follows drops them in its one pass.
class TRecordMarks
{
public:
    void Set(qint64 index);
    void Clear(qint64 index);
    bool Test(qint64 index) const
    {
        const auto word = static_cast<size_t>(index >> 6);
        return index >= 0 && word < m_words.size() && ((m_words[word] >> (index & 63)) & 1) != 0;
    }
    bool Empty() const { return m_count == 0; }
    // The lowest marked index from from on; -1 when there is none.
    qint64 Next(qint64 from) const;

private:
    std::vector<std::uint64_t> m_words;
    qint64 m_count = 0;
};

// One open table file: its layout and whole-record access with 64-bit
// offsets.
class BinaryTableFile
{
public:
    BinaryTableFile() = default;
    BinaryTableFile(const BinaryTableFile&) = delete;
    BinaryTableFile& operator=(const BinaryTableFile&) = delete;

    // Raises "Open: Table file not found", "Open: Table file is damaged: " +
    // path (also for a file of more records than a record number can
    // count), the unsupported-type error or the platform's error.
    void open(const QString& path, bool readOnly);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    const QString& path() const { return m_path; }
    bool readOnly() const { return m_readOnly; }

    const TableLayout& layout() const { return m_layout; }
    qint64 fileSize() const;
    // Whole records, deleted ones included; 0 when closed.
    qint64 recordCount() const;
    qint64 recordOffset(qint64 index) const
    {
        return m_layout.offset0 + index * static_cast<qint64>(m_layout.recordSize);
    }

    void readRecord(qint64 index, std::uint8_t* dest);
    // Hands the stored records first..first+count-1 to visit in stretches of
    // whole records, visit(records, n), each stretch valid only during its
    // call.  Records on disk are read through a read-only map of the file
    // where the system gives one, so that a pass over millions of records
    // copies nothing; those of an open append block come from the block.
    // Raises "Read beyond end of file" for records the file does not hold.
    // Marks held in memory (markDeleted) are written into the file first.
    using RecordVisitor = std::function<void(const std::uint8_t* records, qint64 n)>;
    void visitRecords(qint64 first, qint64 count, const RecordVisitor& visit);
    // Writes at index; index == recordCount() appends.  Outside an append
    // block every record goes to the system at once, and a write that fails
    // leaves the table as it was: a partly appended record is cut off again,
    // the record count stays and the error is raised.
    void writeRecord(qint64 index, const std::uint8_t* src);
    // Marks record index deleted, record holding its bytes with the status
    // word of a deleted record: as writeRecord(index, record) does, as far
    // as every read through this object and every rewrite of the table can
    // tell.  A record of the file whose bytes are as stored but for the
    // status word is marked in memory only, until writeMarks() or a pack
    // takes the marks; any other record is written at once.
    void markDeleted(qint64 index, const std::uint8_t* record);
    // Writes the marks held in memory into the file, each marked record's
    // status word, which leaves the file as writing each marked record would
    // have.  A write that fails raises; the marks not written stay.
    void writeMarks();
    // The lowest record marked in memory; -1 when none is.
    qint64 firstMark() const { return m_marks.Next(0); }
    // The marks held in memory, handed to a rewrite of the table that drops
    // their records; none are left here.
    TRecordMarks takeMarks() { return std::exchange(m_marks, TRecordMarks()); }

    // Append blocks.  Between beginAppendBlock() and commitAppendBlock() the
    // records written at or after the end of the table (appends, and
    // rewrites of records appended since) go into a memory block of
    // kBulkBlock bytes (BlockWriter.h), written in one write when it is full and at the
    // commit; counts and reads include them.  Records that were in the table
    // before are still written through.  A write of the block that fails cuts
    // the table back to its length at beginAppendBlock(), with nothing left
    // buffered, and raises the error with the system's reason; until the
    // block ends every further append, and the commit, raise that error
    // again, so the table stays as it was.  rollbackAppendBlock() cuts back
    // the same way and never raises; closing the file rolls back.
    void beginAppendBlock();
    void commitAppendBlock();
    void rollbackAppendBlock() noexcept;
    bool inAppendBlock() const { return m_block != Block::None; }
    // Forgets the records read ahead, so the next read goes to the file.
    void dropReadAhead() { m_cacheCount = 0; }
    // Rewrites the header from the layout.
    void writeHeader();
    // Raises unless the file is still the one this object opened, as this
    // object left it: the same file under its name, of the size its own
    // writes gave it, with the same header.  Every write checks it first,
    // so that a file another program deleted, cut or replaced while the
    // project was open is never written into.
    void checkUnchanged() const;

private:
    static constexpr qint64 kReadBlock = 64 * 1024;
    // The most of the file visitRecords maps at once: mapped pages count
    // as the program's memory while the map lasts.
    static constexpr qint64 kMapWindow = 8 << 20;
    enum class Block { None, Open, Failed };

    // Records on disk: those of an open append block not yet written are
    // not.
    qint64 diskRecordCount() const { return m_block == Block::Open ? m_blockFirst : recordCount(); }
    // The stored bytes of record index (one the disk holds), through the
    // block read ahead.
    const char* readAhead(qint64 index);
    void writeThrough(qint64 index, const std::uint8_t* src);
    void bufferRecord(qint64 index, const std::uint8_t* src);
    void writeBlock();
    // Cuts the table back to its length before the block; a cut the system
    // refuses leaves the count at what the file holds.
    void cutBlock() noexcept;

    // Opened unbuffered: a record goes to the system in one write, so a write
    // that fails leaves no bytes behind that a later flush would put at a
    // stale position.
    QFile m_file;
    QString m_path;
    bool m_readOnly = false;
    TableLayout m_layout;
    // The file's size, kept up to date by this object's own writes; a write
    // that fails leaves it as it was.
    qint64 m_size = 0;
    // What checkUnchanged() compares: the file's identity, the size on disk
    // (the records of an open append block not yet written are not there)
    // and the header as read at open.
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_diskSize = 0;
    QByteArray m_header;
    // A block of records read ahead.
    QByteArray m_cache;
    qint64 m_cacheFirst = 0;
    qint64 m_cacheCount = 0;
    TRecordMarks m_marks;
    // The append block: the file's size when it began, the index of its
    // first record not yet written, those records, and the error of a
    // failed write.
    Block m_block = Block::None;
    qint64 m_blockStartSize = 0;
    qint64 m_blockFirst = 0;
    std::vector<std::uint8_t> m_blockRecords;
    QString m_blockError;
};

// Reads the layout of an open file (used on open and by rebuilds).  The
// header is checked against the file's size and the descriptors before
// anything is allocated for it: a record size other than the status word plus
// the slots of the descriptors, a record larger than kMaxRecordSize, a field
// count the file cannot hold, a negative field size, or (without descriptors)
// a first-record offset other than right after the header raise "Open: Table
// file is damaged: " + path.  With descriptors the first record follows them,
// whatever the header's offset says.
TableLayout ReadLayout(QFileDevice& file, const QString& path);
