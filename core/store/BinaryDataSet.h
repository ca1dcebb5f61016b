#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QDate>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTime>
#include <QVariant>

#include "core/files/BlockWriter.h"
#include "core/files/FileLock.h"
#include "core/store/BinaryTableFile.h"

class QRandomGenerator;

// What a field's text is for the grids, data entry and exports: the column
// bound to the field converts and calculates it.  Both act on the data
// set's current record (the row being drawn, or the direct cursor's).
class IFieldTextHandler
{
public:
    virtual ~IFieldTextHandler() = default;
    virtual QString FieldGetText(int fieldNo) = 0;
    virtual void FieldSetText(int fieldNo, const QString& text) = 0;
};

class TBinaryDataSet;

// Appends many records at once: text and DOS imports, exports into a new
// table, any block of records a program adds in one go.  While a
// TBulkAppend lives, the records Post adds (insert and append state) and
// DirectPost writes at or after the end go into a memory block of about
// 1 MB that is written in one write when full and at Commit, so memory
// stays flat whatever the number of records.  Counts and reads include the
// records not yet written.  Records that were in the table before the
// block (edits, deletions, DirectPost at an older record) are still written
// at once.
//
// The block is all or nothing, like a transaction: a failed write (the
// disk is full) cuts the table back to its length before the block, with
// nothing left buffered, and raises the error with the system's reason;
// the Post or Commit that met it raises, and so does every later append
// and the Commit of that block.  A TBulkAppend that ends without Commit
// (an import that stops on an error) cuts the table back the same way.
//
//     TBulkAppend bulk(dataSet);
//     while (source.next()) {
//         dataSet.Append();
//         dataSet.SetValue(field, value);  // ... every field
//         dataSet.Post();                  // into the block
//     }
//     bulk.Commit();                       // the rest, or the error
//
// An import that keeps the records it wrote before a failure commits
// every so often (say every 10,000 records) and opens a new TBulkAppend.
// An export into a file that may already exist builds the new table beside
// it (a TFileReplacement), appends, commits, closes it and puts it in
// the target's place, so that a failed export leaves the old file.
// Rewrites of the whole table (sorting, shuffling, column changes, direct
// inserts and deletes) are refused while a block is open; closing the data
// set drops the records not committed.  A record posted from an entry grid
// or form outside a TBulkAppend is written at once, as always.
class TBulkAppend
{
public:
    explicit TBulkAppend(TBinaryDataSet& dataSet);
    ~TBulkAppend();
    TBulkAppend(const TBulkAppend&) = delete;
    TBulkAppend& operator=(const TBulkAppend&) = delete;

    // Writes the records still in memory and ends the block.  Raises the
    // error of a failed write, with the table as it was before the block.
    void Commit();

private:
    TBinaryDataSet& m_dataSet;
    bool m_open = true;
};

// The size of the memory blocks through which a sort or a shuffle moves the
// records into their new order: a range of records larger than one block
// is first spread over the blocks of the new file and then put in order
// block by block, so memory stays bounded whatever the size of the table.
// Tests make the block small while one of these lives, so that a small
// table takes the path of a large one.
class ScopedPermuteBlock
{
public:
    explicit ScopedPermuteBlock(qint64 bytes);
    ~ScopedPermuteBlock();
    ScopedPermuteBlock(const ScopedPermuteBlock&) = delete;
    ScopedPermuteBlock& operator=(const ScopedPermuteBlock&) = delete;

private:
    qint64 m_previous;
};

// The data set over one binary table file: field definitions, a cursor
// with browse, edit and insert states, field access by field number,
// direct mode, sorting, shuffling and structural rebuilds.
//
// Field numbers count the field definitions from 1; a data set WithRecNo
// shows a leading read-only integer field "Rec No" that is not in the file
// and holds the record number.  Record indexes are 0-based, record numbers
// 1-based.  A record marked deleted (status -1) is counted and read like a
// live one until a rebuild drops it.
//
// Every operation that rewrites the whole file writes a new file beside the
// table and renames it over the table only when complete, so a failure
// leaves the table as it was.
class TBinaryDataSet : public QObject
{
    Q_OBJECT

public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class GetMode { Current, Next, Prior };
    enum class GetResult { Ok, Bof, Eof, Error };

    TBinaryDataSet(QObject* owner, bool withRecNo);
    ~TBinaryDataSet() override;

    QString FileName;
    // Read only as asked; a file without write permission opens read only
    // too, and every change then raises "Cannot write file ..." with the
    // system's reason.
    bool ReadOnly = false;
    bool WithRecNo() const { return m_withRecNo; }
    // The file is held (TFileLock) from the moment the data set opens it
    // for writing until it opens another file, opens this one read-only or
    // is destroyed: no other program writes it meanwhile, nor acts on what
    // lies beside it, and a rewrite hands the hold to the new file.  A
    // close keeps the hold, so that a close and open around a copy loses
    // the table to nobody.  Set by the owner of a project's table.
    bool HoldsFile = false;
    // Holds FileName now (for the owner that clears what an interrupted
    // rewrite left before it opens the table); false when another program
    // holds it, FileHold().Holder() naming it.  True without a hold unless
    // HoldsFile is set and the data set is for writing.
    bool HoldFile();
    const TFileLock& FileHold() const { return m_hold; }
    // Notes in the hold's holder file what is being done with the table
    // (TFileLock::Note); nothing while the file is not held.
    void NoteActivity(const QString& activity) { m_hold.Note(activity); }

    // Field definitions: set by the owner before CreateTable; replaced by
    // the file's descriptors on open; cleared on close.
    void ClearFieldDefs();
    void AddFieldDef(const QString& name, int dataType, int size = 0, int precision = 0,
                     bool internalCalc = false);
    const QList<TFieldDef>& FieldDefs() const { return m_fieldDefs; }
    int FieldCount() const { return static_cast<int>(m_fieldDefs.size()); }
    const TFieldDef& FieldDef(int fieldNo) const
    {
        if (fieldNo < 1 || fieldNo > m_fieldDefs.size()) [[unlikely]]
            RaiseFieldIndexOutOfRange(fieldNo);
        return m_fieldDefs[fieldNo - 1];
    }
    // The field number of the field of that name (case-insensitive); 0
    // when none.
    int FindField(const QString& name) const;
    // The editors' layout of a field's text (TFieldDef::EditMask); nothing
    // outside the fields.
    void SetFieldEditMask(int fieldNo, const QString& mask);

    // Creates an empty file for the current field definitions and opens it.
    // Over an existing file asks "File <path> already exists. Replace?";
    // No leaves the data set closed and the file as it was.  An existing
    // file another program holds is refused with the Open's error.
    void CreateTable();
    void Open();
    void Close();
    bool Active() const { return m_state != State::Inactive; }
    // The message every operation that needs an open data set raises while
    // it is closed (empty: the store's own).
    void SetClosedReason(const QString& text) { m_closedReason = text; }
    const QString& ClosedReason() const { return m_closedReason; }
    State DataSetState() const { return m_state; }
    // Writes the header at offset 0 of the open file (nothing when closed).
    void WriteHeader();

    // Records.
    qint64 RecordCount() const;
    qint64 CurrentIndex() const { return m_currentIndex; }
    // The store's fetch primitives: First puts the index before the first
    // record (-1), Last after the last (max(0, count)).
    void InternalFirst();
    void InternalLast();
    GetResult GetRecord(GetMode mode, bool check);

    // Cursor movements; Eof and Bof as a framework data set reports them.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    // Record number: the direct cursor + 1 in direct mode, else
    // max(1, current index + 1).
    int RecNo() const
    {
        if (DirectMode())
            return static_cast<int>(m_directCursor + 1);
        return static_cast<int>(std::max<qint64>(1, m_currentIndex + 1));
    }
    void SetRecNo(int recNo);

    // Bookmarks are 0-based record indexes.
    std::optional<std::int32_t> GetBookmark() const;
    void GotoBookmark(std::int32_t bookmark);
    static int CompareBookmarks(std::optional<std::int32_t> a, std::optional<std::int32_t> b);

    // Editing.
    void Edit();
    void Insert();
    void Append();
    // Edit writes in place; insert and append always add after the last
    // record.
    void Post();
    void Cancel();
    // Marks the current record deleted (status -1) in the file.
    void Delete();
    // A field of the record being edited or inserted was set since Edit or
    // Insert (a data-aware grid drops an appended record nobody typed in).
    bool Modified() const { return m_modified; }
    // Re-reads the current record after the file changed.
    virtual void Resync();

    // Field data of the current buffer by field number.  GetFieldData
    // copies the slot (false when there is no current record); field 1 of
    // a data set WithRecNo is the record number.  SetFieldData ignores
    // "Rec No"; a null value makes a Boolean False and leaves others.
    bool GetFieldData(int fieldNo, void* dest) const;
    void SetFieldData(int fieldNo, const void* src);
    // The current record's bytes as GetFieldData reads them, field by
    // field at their TFieldDef::Offset, without a copy: a walk that looks
    // at many fields of each record asks once per record.  Nullptr when
    // there is no current record; valid until the cursor moves or the
    // record changes.  "Rec No" has no bytes here.
    const std::uint8_t* CurrentRecordBytes() const { return hasFieldData() ? GetCurrentBuffer() : nullptr; }
    // The same bytes to write in direct mode: a caller that builds many
    // records puts each field's stored bytes at its offset as SetFieldData
    // would, without a call per field.  Nullptr outside direct mode.
    std::uint8_t* DirectRecordBytes() { return DirectMode() && Active() ? GetCurrentBuffer() : nullptr; }

    // Typed access.  Dates and times are also given as date-time values
    // (days since 30 December 1899, the fraction the time of day).
    QVariant GetValue(int fieldNo) const;
    void SetValue(int fieldNo, const QVariant& value);
    double GetAsFloat(int fieldNo) const;
    void SetAsFloat(int fieldNo, double value);
    // The field's text as the user edits it: locale dates and numbers,
    // "True"/"False".
    QString GetEditText(int fieldNo) const;
    // Parses text as GetEditText writes it; raises EConvertError.
    void SetEditText(int fieldNo, const QString& text);
    // The status word of the current buffer.
    std::int32_t CurrentStatus() const;

    // The text handler of a field (nullptr removes it).  Handlers are
    // dropped when the data set opens or closes, since field numbers may
    // change; a handler that is a QObject is held weakly.
    void SetFieldTextHandler(int fieldNo, IFieldTextHandler* handler);
    IFieldTextHandler* FieldTextHandler(int fieldNo) const;
    // The field's text through its handler, else its edit text.
    QString GetFieldText(int fieldNo);
    // Stores text through the field's handler, else as its edit text.
    void SetFieldText(int fieldNo, const QString& text);

    // Direct mode: a cursor and a buffer of the caller's own.
    void SetDirectMode(bool on);
    bool DirectMode() const { return m_direct != Direct::Off; }
    void DirectGoto(qint64 index);
    void SetDirectCursor(qint64 index);
    void DirectFirst() { DirectGoto(0); }
    void DirectLast() { DirectGoto(RecordCount() - 1); }
    void DirectNext();
    bool DirectEof() const { return m_directCursor == RecordCount(); }
    qint64 DirectCursor() const { return m_directCursor; }
    void DirectPost();
    // Marks the record at the cursor deleted: the direct buffer takes the
    // status word of a deleted record, and so does the record as every read
    // sees it.  The marked records go when direct mode ends, all in the one
    // rewrite of the pack; the marks of records otherwise as stored are kept
    // in memory until then (a bit per record), so that marking costs no
    // write of its own.  A pack that fails or is killed leaves the table as
    // it was before them.  A record whose bytes were changed in the buffer
    // is written at once, its change with it.
    void DirectMarkDeleted();
    // Removes n records from the cursor on; n > count - cursor raises
    // "DirectDeleteRecords: Invalid record count", n <= 0 does nothing.
    void DirectDeleteRecords(qint64 n);
    // Removes the records at the positions (0-based, any order, repeats
    // ignored) in one rewrite of the file; the cursor stays on its record
    // (or the one after it when that record went).  A position out of
    // range raises "DirectDeleteRecords: Invalid record count" and leaves
    // the file as it was.
    void DirectDeleteRecordsAt(QList<qint64> positions);
    // Inserts n zero-filled live records before the cursor.
    void DirectInsertRecords(qint64 n);
    // Writes the table anew in one pass: fill writes the whole new file
    // (header, descriptors and records, as it likes from in, the table as
    // it is) and the new file is renamed over the table when complete; the
    // cursor stays at its index.  A fill that raises leaves the table as it
    // was.  The current record's bytes (CurrentRecordBytes) stay the
    // caller's to build records in while fill runs.
    void DirectRewrite(const std::function<void(TBlockWriter& out, QFile& in)>& fill);
    bool HasMarks() const { return m_hasMarks; }
    qint64 MarkLow() const { return m_markLow; }
    qint64 MarkHigh() const { return m_markHigh; }

    // Sorts the records numbered first..last by the fields (numbers), then
    // goes to the first record.  Tick, when given, is called after every
    // few tens of thousands of records read or written, so that a window
    // can show that the sort goes on and take a Cancel: whatever Tick
    // raises ends the sort with the table as it was, and goes on up.
    void SortRecords(const QList<int>& fields, bool ascending, int first, int last,
                     const std::function<void()>& tick = {});
    // Puts the records in random order, then goes to the first record.
    // Without a generator one seeded from the clock is used.
    void Shuffle(QRandomGenerator* generator = nullptr);

    // Structure changes through a rebuild; index counts the field
    // definitions from 0 (minus 1 WithRecNo); index = descriptor count
    // appends.  UseDefault fills an integer slot with each record's
    // 1-based position in the old file.  Deleted records are dropped.
    void AddColumn(int index, const QString& name, int fieldType, int size, bool useDefault,
                   bool internalCalc);
    void DeleteColumn(int index);

    // The layout of the open file.
    const TableLayout& Layout() const { return m_file.layout(); }

signals:
    // Records changed (post, delete, sort, rebuild, direct changes ...),
    // or SetRecNo made another record current.
    void recordsChanged();
    // The data set opened, closed or its fields changed.
    void structureChanged();
    // Insert began or a pending record was cancelled (a grid shows the
    // record being appended as an extra row).
    void editStateChanged();
    // The cursor moved (First, Last, Next, Prior, MoveBy, SetRecNo,
    // GotoBookmark; not in direct mode): a form that follows the current
    // record, or the end state (Eof), listens.
    void afterScroll();

protected:
    // The buffer that field access reads and writes: the temporary buffer
    // while one is set, the direct buffer in direct mode, else the active
    // buffer.
    std::uint8_t* GetCurrentBuffer() const
    {
        if (m_tempBuffer)
            return m_tempBuffer;
        if (DirectMode())
            return const_cast<std::uint8_t*>(m_directBuffer.data());
        return const_cast<std::uint8_t*>(m_activeBuffer.data());
    }
    void SetTemporaryBuffer(std::uint8_t* buffer) { m_tempBuffer = buffer; }
    std::uint8_t* TemporaryBuffer() const { return m_tempBuffer; }
    // Reads record index into buffer (a buffer of RecordSize() bytes).
    void ReadRecordInto(qint64 index, std::uint8_t* buffer);
    // The stored bytes of records first..first+count-1, a stretch at a time
    // (see BinaryTableFile::visitRecords).
    void VisitRecords(qint64 first, qint64 count, const BinaryTableFile::RecordVisitor& visit)
    {
        m_file.visitRecords(first, count, visit);
    }
    int RecordSize() const { return m_file.layout().recordSize; }
    // Makes index the current record (no fetch); used while examining.
    void SetCurrentIndex(qint64 index) { m_currentIndex = index; }

    // Hooks of the wrapper.
    virtual void AfterOpen() {}
    virtual void DataChanged();

private:
    friend class DataRebuilder;
    friend class TBulkAppend;
    enum class Direct { Off, On, Switching };

    void openFile();
    [[noreturn]] void raiseHeld() const;
    void closeFile();
    void requireActive() const;
    void requireWritable() const;
    bool isRecNoField(int fieldNo) const { return m_withRecNo && fieldNo == 1; }
    [[noreturn]] static void RaiseFieldIndexOutOfRange(int fieldNo);
    std::uint8_t* slotOf(const TFieldDef& def) const { return GetCurrentBuffer() + def.Offset; }
    bool hasCurrentRecord() const;
    bool hasFieldData() const
    {
        return Active() && (DirectMode() || m_tempBuffer || m_currentIndex >= 0 || m_state == State::Insert);
    }
    void fetchCurrent();
    void checkBrowseMode();
    void clampCurrentIndex();
    void afterStructureChange();
    void packDeleted();
    // Raises while records are being appended in bulk: a rewrite would
    // write them before their block is committed.
    void requireNoBulkAppend() const;
    // After the records of a bulk append were dropped: the cursors back on
    // records that exist.  Never raises.
    void afterBulkRollback() noexcept;
    // Rewrites the file through the given filler and reopens it.
    void rewriteFile(const std::function<void(TBlockWriter& out, QFile& in)>& fill);
    // The same with the new file to write as the filler likes.
    void replaceFile(const std::function<void(QFile& out, QFile& in)>& fill);
    // Rewrites the records firstIndex.. in the order given (order[k] is the
    // offset from firstIndex of the record that goes k-th), through memory
    // blocks of a bounded size whatever the size of the table.
    void writePermuted(std::span<const std::int32_t> order, qint64 firstIndex,
                       const std::function<void()>& tick = {});
    void reopenAfterRebuild(qint64 currentIndex);
    // Adds (addAt >= 0) or deletes (deleteAt >= 0) a column by rebuilding the
    // file; direct mode is left as it was when the rebuild fails.
    void runColumnRebuild(int addAt, int deleteAt, bool useDefault, const TFieldDef& def);

    struct HandlerEntry
    {
        IFieldTextHandler* handler = nullptr;
        QPointer<QObject> guard;
        bool guarded = false;
    };

    bool m_withRecNo;
    QString m_closedReason;
    // Why the open file may not be written (its write protection); empty
    // when it may.
    QString m_protection;
    TFileLock m_hold;
    std::vector<HandlerEntry> m_textHandlers;  // index: field number
    BinaryTableFile m_file;
    QList<TFieldDef> m_fieldDefs;
    State m_state = State::Inactive;
    qint64 m_currentIndex = -1;
    bool m_eof = true;
    bool m_bof = true;
    std::vector<std::uint8_t> m_activeBuffer;
    std::vector<std::uint8_t> m_savedBuffer;  // for Cancel
    std::uint8_t* m_tempBuffer = nullptr;
    bool m_modified = false;

    Direct m_direct = Direct::Off;
    qint64 m_directCursor = 0;
    std::vector<std::uint8_t> m_directBuffer;
    bool m_hasMarks = false;
    qint64 m_markLow = 0;
    qint64 m_markHigh = 0;
    bool m_structureChanged = false;
    bool m_recordsWritten = false;  // by DirectPost or DirectMarkDeleted
};

// Copies a table file into a new one record by record, reading and writing
// a block of records at a time (used for packing and column changes).
// Execute checks the file name, the file and that it is still the one the
// data set opened, writes base.new from the table through the virtual
// steps and renames it over the table; on failure the table is untouched
// and base.new removed.  Records marked deleted in direct mode go like
// those whose status word says so, whether or not the mark is in the file
// yet.  It ends with direct mode off and the data set
// open.
class DataRebuilder
{
public:
    explicit DataRebuilder(TBinaryDataSet& dataSet) : m_dataSet(dataSet) {}
    virtual ~DataRebuilder() = default;

    virtual void WriteDescriptors(TBlockWriter& out, const QByteArray& oldDescriptors);
    virtual void WriteHeader(TBlockWriter& out);
    virtual void WriteRecord(TBlockWriter& out, std::vector<std::uint8_t>& record);
    virtual bool KeepRecord(const std::vector<std::uint8_t>& record) const;
    virtual void Execute();

protected:
    TBinaryDataSet& m_dataSet;
    std::int32_t m_oldRecordSize = 0;
    std::int32_t m_oldFieldCount = 0;
    std::int32_t m_oldOffset0 = 0;
    QList<TFieldDef> m_oldFields;
    // Counts the records read after the unchanged prefix, from 1.
    qint64 m_recordCounter = 0;
};

// Inserts or removes one stored field while rebuilding.
class DataColumnRebuilder : public DataRebuilder
{
public:
    DataColumnRebuilder(TBinaryDataSet& dataSet, int insertIndex, int removeIndex,
                        bool useDefault, const TFieldDef& newField);

    void WriteDescriptors(TBlockWriter& out, const QByteArray& oldDescriptors) override;
    void WriteHeader(TBlockWriter& out) override;
    void WriteRecord(TBlockWriter& out, std::vector<std::uint8_t>& record) override;

private:
    int m_insertIndex;
    int m_removeIndex;
    bool m_useDefault;
    TFieldDef m_newField;
    std::int32_t m_newFieldCount = 0;
    std::int32_t m_newOffset0 = 0;
    std::int32_t m_newRecordSize = 0;
    int m_insertOffset = 0;
    int m_removeOffset = 0;
    int m_removeSize = 0;
    std::vector<std::uint8_t> m_newRecord;
};
