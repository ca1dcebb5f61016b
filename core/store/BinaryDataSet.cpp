/*
 * The data set puts a cursor, an edit buffer and signals over a table file of fixed-size records.
 * In ordinary use Open reads the layout and the first record, moves fill m_activeBuffer through
 * GetRecord, and Edit or Insert keeps a copy that Cancel restores while Post writes the buffer
 * out. Direct mode has its own cursor and buffer for bulk work, and its pending deletions and the
 * reread of the current record are settled when it is switched off. Changes to the record width or
 * to the number of records in the middle go through a complete replacement file, after which the
 * table is opened anew.
 */
#include "core/store/BinaryDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QtEndian>

#include "core/files/BlockWriter.h"
#include "core/files/FileError.h"
#include "core/files/FileLayer.h"
#include "core/files/FileReplacement.h"
#include "core/files/FileUtils.h"
#include "core/store/BinaryFieldValues.h"
#include "core/text/FloatText.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MessageService.h"
#include "core/numerics/Round.h"

namespace {

// A slot's worth of bytes: on the stack for all but very wide text fields,
// since SetValue and kin run once per field of every record written.
class SlotBuffer
{
public:
    // Zeros, or a copy of from.
    explicit SlotBuffer(const TFieldDef& def, const std::uint8_t* from = nullptr)
        : m_size(static_cast<size_t>(std::max(0, def.DataSize)))
    {
        // The heap is used above 256 bytes; data() makes the same comparison, so the two must stay
        // in step.
        if (m_size > sizeof m_local)
            m_heap.resize(m_size);
        if (from && m_size > 0)
            std::memcpy(data(), from, m_size);
        else
            std::memset(data(), 0, m_size);
    }

    // Worked out from m_size on each call and not stored as a pointer, so a copied buffer refers
    // to its own bytes and not to those of its source.
    std::uint8_t* data() { return m_size > sizeof m_local ? m_heap.data() : m_local; }

private:
    size_t m_size;
    std::uint8_t m_local[256];
    std::vector<std::uint8_t> m_heap;
};

void SetStatus(std::uint8_t* record, std::int32_t status)
{
    // The status is the first four bytes of a record, little-endian on any machine. KeepRecord and
    // CurrentStatus read it back the same way.
    qToLittleEndian<std::int32_t>(status, record);
}

}  // namespace

TBinaryDataSet::TBinaryDataSet(QObject* owner, bool withRecNo)
    : QObject(owner), m_withRecNo(withRecNo)
{
}

TBinaryDataSet::~TBinaryDataSet()
{
    m_file.close();
}

// ---------------------------------------------------------------- fields

void TBinaryDataSet::ClearFieldDefs()
{
    m_fieldDefs.clear();
}

void TBinaryDataSet::SetFieldEditMask(int fieldNo, const QString& mask)
{
    // Field numbers start at 1 and count the synthetic record number field when there is one. A
    // number out of range is ignored here, while other setters raise.
    if (fieldNo >= 1 && fieldNo <= m_fieldDefs.size())
        m_fieldDefs[fieldNo - 1].EditMask = mask;
}

void TBinaryDataSet::AddFieldDef(const QString& name, int dataType, int size, int precision,
                                 bool internalCalc)
{
    // Collects a definition for CreateTable. The data size and offset are left unset, since the
    // layout works them out, and opening a table replaces the whole list.
    TFieldDef def;
    def.Name = name;
    def.DataType = dataType;
    def.Size = size;
    def.Precision = precision;
    def.InternalCalc = internalCalc;
    def.ReadOnly = internalCalc;
    m_fieldDefs.append(def);
}

void TBinaryDataSet::RaiseFieldIndexOutOfRange(int fieldNo)
{
    throw EBinaryDataSetError(QStringLiteral("Field index out of range: %1").arg(fieldNo));
}

int TBinaryDataSet::FindField(const QString& name) const
{
    // The result is a field number starting at 1, so 0 can mean "not found". Where names differ
    // only in case, the first one wins.
    for (int i = 0; i < m_fieldDefs.size(); ++i)
        if (m_fieldDefs.at(i).Name.compare(name, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

// ---------------------------------------------------------- open / close

void TBinaryDataSet::openFile()
{
    // Handlers are stored by field number, and the numbers may mean other columns after an
    // opening. Whoever installed them has to do so again, also after a rebuild, which comes
    // through here.
    m_textHandlers.clear();
    // A file the user protected is read, never written (not even by root,
    // whom the system would let through): every change says why.
    m_protection = ReadOnly ? QString() : WriteProtectionReason(FileName);
    // The hold is taken before the file is opened, so a table that another holder is writing is
    // reported before anything is read from it.
    if (!HoldFile())
        raiseHeld();
    m_file.open(FileName, ReadOnly || !m_protection.isEmpty());
    const TableLayout& layout = m_file.layout();
    m_fieldDefs.clear();
    // The record number becomes field 1 and shifts the fields of the file by one: the first stored
    // field is then number 2. AddColumn and DeleteColumn undo this shift when they turn an index
    // into a descriptor position.
    if (m_withRecNo) {
        TFieldDef recNo;
        recNo.Name = QStringLiteral("Rec No");
        recNo.DataType = ftInteger;
        recNo.ReadOnly = true;
        recNo.Synthetic = true;
        m_fieldDefs.append(recNo);
    }
    for (const TFieldDef& def : layout.fields)
        m_fieldDefs.append(def);
    // No record is read here. The buffer is zeros and the cursor stands before the first record
    // until the caller positions it, Open by First and a rebuild by Resync.
    m_activeBuffer.assign(static_cast<size_t>(std::max(0, layout.recordSize)), 0);
    m_savedBuffer.clear();
    m_state = State::Browse;
    m_currentIndex = -1;
}

void TBinaryDataSet::raiseHeld() const
{
    throw EBinaryDataSetError(QStringLiteral("The table file ") + FileName + QStringLiteral(" is open for writing by ") +
                              m_hold.Holder() + QLatin1Char('.'));
}

bool TBinaryDataSet::HoldFile()
{
    // A hold left from an earlier opening is given up when the data set no longer needs one. True
    // means that the opening may go on, with or without a hold.
    if (!HoldsFile || ReadOnly) {
        m_hold.Release();
        return true;
    }
    return m_hold.Acquire(FileName);
}

void TBinaryDataSet::closeFile()
{
    // The hold and the field definitions stay as they are. DataRebuilder relies on this: it closes
    // the table, still passes the hold on to the replacement, and reopens afterwards.
    m_file.close();
    m_state = State::Inactive;
    m_currentIndex = -1;
    m_eof = m_bof = true;
}

void TBinaryDataSet::Open()
{
    if (Active())
        return;
    openFile();
    First();
    DataChanged();
    AfterOpen();
    emit structureChanged();
}

void TBinaryDataSet::Close()
{
    if (!Active())
        return;
    // Closing drops a pending edit, whereas moving the cursor posts it.
    if (m_state == State::Edit || m_state == State::Insert)
        Cancel();
    // This has to happen while the file is still open, because leaving direct mode may rebuild the
    // table to drop the marked records.
    SetDirectMode(false);
    closeFile();
    m_textHandlers.clear();
    m_fieldDefs.clear();
    m_activeBuffer.clear();
    DataChanged();
    emit structureChanged();
}

void TBinaryDataSet::requireActive() const
{
    if (Active())
        return;
    if (!m_closedReason.isEmpty())
        throw EBinaryDataSetError(m_closedReason);
    throw EBinaryDataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TBinaryDataSet::requireWritable() const
{
    requireActive();
    if (ReadOnly)
        throw EBinaryDataSetError(QStringLiteral("Cannot modify a read-only dataset"));
    if (!m_protection.isEmpty())
        throw EBinaryDataSetError(QStringLiteral("Cannot write file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(FileName), m_protection));
}

void TBinaryDataSet::CreateTable()
{
    // The definitions are copied before Close, which empties m_fieldDefs. The synthetic record
    // number is left out since it has no place in the file. If the user declines the replacement,
    // the data set stays closed with these definitions.
    QList<TFieldDef> defs;
    for (const TFieldDef& def : m_fieldDefs)
        if (!def.Synthetic)
            defs.append(def);
    Close();
    m_fieldDefs = defs;
    const TableLayout layout = TableLayout::ForDefinitions(defs);
    if (QFileInfo::exists(FileName) &&
        AskQuestion(MsgKind::Confirmation,
                    QStringLiteral("File ") + FileName + QStringLiteral(" already exists. Replace?"),
                    MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    // A file another program writes is never replaced under it.
    if (QFileInfo::exists(FileName) && !HoldFile())
        raiseHeld();
    try {
        ReplaceFile(FileName, [&](QFile& out) { WriteAll(out, layout.encodeHeaderAndDescriptors()); }, &m_hold);
    } catch (...) {
        // After a failure the table that is still there is opened again. An error from that
        // opening is swallowed so that the caller gets the one that stopped the creation.
        if (QFileInfo(FileName).isFile()) {
            try {
                Open();
            } catch (...) {
            }
        }
        throw;
    }
    // Opening reads the definitions back from the new file, now with their offsets and sizes.
    Open();
}

void TBinaryDataSet::WriteHeader()
{
    if (m_file.isOpen() && !ReadOnly && m_protection.isEmpty())
        m_file.writeHeader();
}

// ---------------------------------------------------------------- cursor

qint64 TBinaryDataSet::RecordCount() const
{
    return m_file.recordCount();
}

void TBinaryDataSet::InternalFirst()
{
    // In ordinary mode the cursor goes one place before the first record, so that the following
    // GetMode::Next lands on index 0.
    if (DirectMode())
        m_directCursor = 0;
    else
        m_currentIndex = -1;
}

void TBinaryDataSet::InternalLast()
{
    // One place past the last record, so that GetMode::Prior lands on it: with 5 records the index
    // becomes 5 and the step leads to 4.
    if (DirectMode())
        m_directCursor = RecordCount();
    else
        m_currentIndex = std::max<qint64>(0, RecordCount());
}

TBinaryDataSet::GetResult TBinaryDataSet::GetRecord(GetMode mode, bool check)
{
    // Moves the cursor by at most one and reads the record if the move succeeded. At either end
    // the index and the buffer stay untouched, so the last good record remains current. An empty
    // table answers Eof in each mode, Prior included.
    const qint64 count = RecordCount();
    if (count <= 0)
        return GetResult::Eof;
    GetResult result = GetResult::Ok;
    switch (mode) {
    case GetMode::Current:
        if (m_currentIndex < 0 || m_currentIndex >= count)
            result = GetResult::Error;
        break;
    case GetMode::Next:
        if (m_currentIndex < count - 1)
            ++m_currentIndex;
        else
            result = GetResult::Eof;
        break;
    case GetMode::Prior:
        if (m_currentIndex > 0)
            --m_currentIndex;
        else
            result = GetResult::Bof;
        break;
    }
    if (result == GetResult::Ok)
        m_file.readRecord(m_currentIndex, m_activeBuffer.data());
    else if (result == GetResult::Error && check)
        throw EBinaryDataSetError("GetRecord: Invalid record");
    return result;
}

bool TBinaryDataSet::hasCurrentRecord() const
{
    return m_currentIndex >= 0 && m_currentIndex < RecordCount();
}

void TBinaryDataSet::checkBrowseMode()
{
    // Moving away from a record being edited saves it. If Post raises, the move does not take
    // place and the record stays in editing.
    if (m_state == State::Edit || m_state == State::Insert)
        Post();
}

void TBinaryDataSet::First()
{
    requireActive();
    checkBrowseMode();
    InternalFirst();
    if (DirectMode()) {
        DirectGoto(0);
        return;
    }
    if (GetRecord(GetMode::Next, false) == GetResult::Ok) {
        // The flag is set although a record is current, so a Prior directly after First moves
        // nothing. Next clears it.
        m_bof = true;
        m_eof = false;
    } else {
        m_currentIndex = -1;
        std::fill(m_activeBuffer.begin(), m_activeBuffer.end(), 0);
        m_bof = m_eof = true;
    }
    emit afterScroll();
}

void TBinaryDataSet::Last()
{
    requireActive();
    checkBrowseMode();
    InternalLast();
    if (DirectMode())
        return;
    if (GetRecord(GetMode::Prior, false) == GetResult::Ok) {
        m_eof = true;
        m_bof = false;
    } else {
        m_currentIndex = -1;
        m_bof = m_eof = true;
    }
    emit afterScroll();
}

void TBinaryDataSet::Next()
{
    MoveBy(1);
}

void TBinaryDataSet::Prior()
{
    MoveBy(-1);
}

int TBinaryDataSet::MoveBy(int distance)
{
    requireActive();
    checkBrowseMode();
    int moved = 0;
    // An end flag is set by the step that fails, not by reaching the last record, so a loop that
    // runs until the end still sees that record. With 3 records and the cursor on index 1,
    // MoveBy(5) goes to index 2, fails once, sets m_eof and returns 1. Moves backward return a
    // negative count.
    if (distance > 0) {
        m_bof = false;
        while (moved < distance && !m_eof) {
            if (GetRecord(GetMode::Next, false) == GetResult::Ok)
                ++moved;
            else
                m_eof = true;
        }
    } else if (distance < 0) {
        m_eof = false;
        while (moved > distance && !m_bof) {
            if (GetRecord(GetMode::Prior, false) == GetResult::Ok)
                --moved;
            else
                m_bof = true;
        }
    }
    emit afterScroll();
    return moved;
}

void TBinaryDataSet::SetRecNo(int recNo)
{
    // recNo starts at 1 and the cursor at 0. In direct mode DirectGoto clamps a number out of
    // range; below, such a number leaves the cursor where it was, and the current record is read
    // again.
    if (DirectMode()) {
        DirectGoto(static_cast<qint64>(recNo) - 1);
        return;
    }
    requireActive();
    checkBrowseMode();
    if (recNo >= 1 && recNo <= RecordCount())
        m_currentIndex = recNo - 1;
    // Only the cursor moves: the records, and what a data set knows of them
    // (its group shading), stay as they are.  The current record is read
    // and the views follow it.
    fetchCurrent();
    emit recordsChanged();
    emit afterScroll();
}

void TBinaryDataSet::clampCurrentIndex()
{
    const qint64 count = RecordCount();
    // An index past the end becomes that of the last record, and -1 when the table is empty.
    if (m_currentIndex >= count)
        m_currentIndex = std::min(count - 1, m_currentIndex);
}

void TBinaryDataSet::fetchCurrent()
{
    clampCurrentIndex();
    // With records present one of them is made current, so a cursor of -1 goes to the first. The
    // zeroed buffer and both end flags therefore stand for an empty table.
    if (m_currentIndex < 0 && RecordCount() > 0)
        m_currentIndex = 0;
    if (m_currentIndex >= 0) {
        m_file.readRecord(m_currentIndex, m_activeBuffer.data());
        m_eof = m_bof = false;
    } else {
        std::fill(m_activeBuffer.begin(), m_activeBuffer.end(), 0);
        m_eof = m_bof = true;
    }
}

void TBinaryDataSet::Resync()
{
    if (DirectMode() || !Active())
        return;
    // A pending edit is dropped, not posted: the state goes back to Browse and the buffer is
    // filled from the file again. Call checkBrowseMode first where the edit should be kept.
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    // Must come before the fetch, or the record could be served from data read before the change.
    m_file.dropReadAhead();
    fetchCurrent();
    DataChanged();
}

void TBinaryDataSet::DataChanged()
{
    emit recordsChanged();
}

// ------------------------------------------------------------- bookmarks

std::optional<std::int32_t> TBinaryDataSet::GetBookmark() const
{
    // A bookmark is the position counted from 0, not an identity, so it names another record once
    // earlier ones are removed. A record being inserted has no position yet and gives none.
    if (!Active() || !hasCurrentRecord() || m_state == State::Insert)
        return std::nullopt;
    return static_cast<std::int32_t>(m_currentIndex);
}

void TBinaryDataSet::GotoBookmark(std::int32_t bookmark)
{
    requireActive();
    // The range is checked before a pending edit is posted, so a bad bookmark leaves the edit as
    // it is.
    if (bookmark < 0 || bookmark >= RecordCount())
        throw EBinaryDataSetError(QStringLiteral("Bookmark %1 not found").arg(bookmark));
    checkBrowseMode();
    m_currentIndex = bookmark;
    fetchCurrent();
    emit afterScroll();
}

int TBinaryDataSet::CompareBookmarks(std::optional<std::int32_t> a, std::optional<std::int32_t> b)
{
    if (!a && !b)
        return 0;
    // A missing bookmark sorts after the present ones.
    if (!a)
        return 1;
    if (!b)
        return -1;
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

// --------------------------------------------------------------- editing

void TBinaryDataSet::Edit()
{
    requireWritable();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    // With no current record, as in an empty table, editing starts a new record instead.
    if (!hasCurrentRecord()) {
        Insert();
        return;
    }
    m_savedBuffer = m_activeBuffer;
    m_state = State::Edit;
    m_modified = false;
}

void TBinaryDataSet::Insert()
{
    requireWritable();
    // A pending edit is posted first, so m_savedBuffer below holds a stored record and not
    // half-made changes.
    checkBrowseMode();
    m_savedBuffer = m_activeBuffer;
    // The new record starts as zeros. The cursor does not move yet; Post chooses the place, which
    // is the end of the table, and this is why Append can simply call Insert.
    std::fill(m_activeBuffer.begin(), m_activeBuffer.end(), 0);
    m_state = State::Insert;
    m_modified = false;
    emit editStateChanged();
}

void TBinaryDataSet::Append()
{
    Insert();
}

void TBinaryDataSet::Post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    SetStatus(m_activeBuffer.data(), kStatusLive);
    const qint64 formerIndex = m_currentIndex;
    // Writing at the index equal to the record count adds a record. It is taken at this moment,
    // since the table may have grown since Insert.
    if (m_state == State::Insert)
        m_currentIndex = RecordCount();
    try {
        m_file.writeRecord(m_currentIndex, m_activeBuffer.data());
    } catch (...) {
        // The record stays being edited; the cursor stays where it was.
        m_currentIndex = formerIndex;
        clampCurrentIndex();
        throw;
    }
    m_state = State::Browse;
    m_modified = false;
    m_savedBuffer.clear();
    m_eof = m_bof = false;
    DataChanged();
}

void TBinaryDataSet::Cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (!m_savedBuffer.empty())
        m_activeBuffer = m_savedBuffer;
    m_savedBuffer.clear();
    m_state = State::Browse;
    m_modified = false;
    emit editStateChanged();
}

void TBinaryDataSet::Delete()
{
    requireWritable();
    // A record that was not yet written has nothing to delete in the file, so the insertion is
    // simply cancelled.
    if (m_state == State::Insert) {
        Cancel();
        return;
    }
    if (!hasCurrentRecord())
        throw EBinaryDataSetError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_state = State::Browse;
    // Deleting changes the status word and writes the record back in place. It keeps its position
    // and still counts until a rebuild drops it, so positions of later records do not shift here.
    SetStatus(m_activeBuffer.data(), kStatusDeleted);
    m_file.writeRecord(m_currentIndex, m_activeBuffer.data());
    Resync();
}

// ------------------------------------------------------------ field data

void TBinaryDataSet::ReadRecordInto(qint64 index, std::uint8_t* buffer)
{
    m_file.readRecord(index, buffer);
}

std::int32_t TBinaryDataSet::CurrentStatus() const
{
    return qFromLittleEndian<std::int32_t>(GetCurrentBuffer());
}

bool TBinaryDataSet::GetFieldData(int fieldNo, void* dest) const
{
    // Answers false for a bad number or when there is no record, where FieldDef would raise. dest
    // must have room for the data size of the field, or for four bytes in the case of the record
    // number.
    if (fieldNo < 1 || fieldNo > m_fieldDefs.size() || !hasFieldData())
        return false;
    if (isRecNoField(fieldNo)) {
        const std::int32_t recNo = RecNo();
        std::memcpy(dest, &recNo, sizeof recNo);
        return true;
    }
    const TFieldDef& def = m_fieldDefs.at(fieldNo - 1);
    std::memcpy(dest, slotOf(def), static_cast<size_t>(def.DataSize));
    return true;
}

void TBinaryDataSet::SetFieldData(int fieldNo, const void* src)
{
    requireActive();
    const TFieldDef& def = FieldDef(fieldNo);
    if (isRecNoField(fieldNo))
        return;
    // Raw bytes may be written in direct mode, into a temporary buffer, or while a record is
    // edited or inserted. SetValue, SetAsFloat and SetEditText all end here, so this one test
    // covers them.
    if (!DirectMode() && !m_tempBuffer && m_state != State::Edit && m_state != State::Insert)
        throw EBinaryDataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    std::uint8_t* slot = slotOf(def);
    if (!DirectMode() && !m_tempBuffer)
        m_modified = true;
    if (!src) {
        if (def.DataType == ftBoolean && !def.InternalCalc)
            std::memset(slot, 0, static_cast<size_t>(def.DataSize));
        return;
    }
    std::memcpy(slot, src, static_cast<size_t>(def.DataSize));
}

QVariant TBinaryDataSet::GetValue(int fieldNo) const
{
    const TFieldDef& def = FieldDef(fieldNo);
    if (!hasFieldData())
        return QVariant();
    if (isRecNoField(fieldNo))
        return RecNo();
    return SlotValue(def, slotOf(def));
}

void TBinaryDataSet::SetValue(int fieldNo, const QVariant& value)
{
    const TFieldDef& def = FieldDef(fieldNo);
    if (isRecNoField(fieldNo))
        return;
    // The value is converted in a copy of the slot, so a conversion that raises leaves the record
    // as it was. The copy starts from the present bytes, unlike in SetAsFloat and SetEditText,
    // which start from zeros.
    SlotBuffer slot(def, slotOf(def));
    SetSlotValue(def, slot.data(), value);
    SetFieldData(fieldNo, slot.data());
}

double TBinaryDataSet::GetAsFloat(int fieldNo) const
{
    const TFieldDef& def = FieldDef(fieldNo);
    // No record gives NaN, the same mark for a missing number that the statistics use, and not 0.
    if (!hasFieldData())
        return std::numeric_limits<double>::quiet_NaN();
    if (isRecNoField(fieldNo))
        return RecNo();
    return SlotAsFloat(def, slotOf(def));
}

void TBinaryDataSet::SetAsFloat(int fieldNo, double value)
{
    const TFieldDef& def = FieldDef(fieldNo);
    if (isRecNoField(fieldNo))
        return;
    SlotBuffer slot(def);
    SetSlotFloat(def, slot.data(), value);
    SetFieldData(fieldNo, slot.data());
}

QString TBinaryDataSet::GetEditText(int fieldNo) const
{
    const TFieldDef& def = FieldDef(fieldNo);
    if (!hasFieldData())
        return QString();
    if (isRecNoField(fieldNo))
        return QString::number(RecNo());
    return SlotEditText(def, slotOf(def));
}

void TBinaryDataSet::SetEditText(int fieldNo, const QString& text)
{
    const TFieldDef& def = FieldDef(fieldNo);
    if (isRecNoField(fieldNo))
        return;
    SlotBuffer slot(def);
    SetSlotEditText(def, slot.data(), text);
    SetFieldData(fieldNo, slot.data());
}

// ----------------------------------------------------------- text handlers

void TBinaryDataSet::SetFieldTextHandler(int fieldNo, IFieldTextHandler* handler)
{
    if (fieldNo < 1 || fieldNo > FieldCount())
        return;
    // The vector is indexed by the field number itself, so entry 0 stays unused and the size must
    // be at least fieldNo + 1.
    if (m_textHandlers.size() <= static_cast<size_t>(fieldNo))
        m_textHandlers.resize(static_cast<size_t>(fieldNo) + 1);
    HandlerEntry& entry = m_textHandlers[static_cast<size_t>(fieldNo)];
    entry.handler = handler;
    // A handler that is also a QObject is watched through guard, and FieldTextHandler stops
    // returning it once it is destroyed. Any other handler has to be removed by its owner, by
    // passing null, before it goes away.
    QObject* object = dynamic_cast<QObject*>(handler);
    entry.guard = object;
    entry.guarded = object != nullptr;
}

IFieldTextHandler* TBinaryDataSet::FieldTextHandler(int fieldNo) const
{
    if (fieldNo < 1 || static_cast<size_t>(fieldNo) >= m_textHandlers.size())
        return nullptr;
    const HandlerEntry& entry = m_textHandlers[static_cast<size_t>(fieldNo)];
    if (entry.guarded && !entry.guard)
        return nullptr;
    return entry.handler;
}

QString TBinaryDataSet::GetFieldText(int fieldNo)
{
    // An installed handler takes the place of the plain text. Inside FieldGetText, a handler that
    // wants the plain text should ask GetEditText; GetFieldText would call it again.
    if (IFieldTextHandler* handler = FieldTextHandler(fieldNo))
        return handler->FieldGetText(fieldNo);
    return GetEditText(fieldNo);
}

void TBinaryDataSet::SetFieldText(int fieldNo, const QString& text)
{
    if (IFieldTextHandler* handler = FieldTextHandler(fieldNo))
        handler->FieldSetText(fieldNo, text);
    else
        SetEditText(fieldNo, text);
}

// ----------------------------------------------------------- direct mode

void TBinaryDataSet::SetDirectMode(bool on)
{
    if (on) {
        // Switching it on twice keeps the cursor and the marks of the first time. A pending edit
        // is posted before the flags are reset.
        if (m_direct != Direct::Off)
            return;
        requireActive();
        checkBrowseMode();
        m_structureChanged = false;
        m_recordsWritten = false;
        m_hasMarks = false;
        m_directBuffer.assign(static_cast<size_t>(std::max(0, RecordSize())), 0);
        m_directCursor = 0;
        m_direct = Direct::On;
        return;
    }
    if (m_direct != Direct::On)
        return;
    if (m_recordsWritten)
        m_structureChanged = true;  // re-read the current record, drop caches
    m_recordsWritten = false;
    // While in this state a nested call returns at once in either direction. The rebuild below
    // reopens the table and emits signals, and code run from there could call this method again.
    m_direct = Direct::Switching;
    try {
        if (m_hasMarks)
            packDeleted();
    } catch (...) {
        // Even when packing fails the mode ends and the current record is read again, so the data
        // set does not stay stuck between the two modes.
        m_direct = Direct::Off;
        m_directBuffer.clear();
        afterStructureChange();
        throw;
    }
    m_direct = Direct::Off;
    m_directBuffer.clear();
    afterStructureChange();
}

void TBinaryDataSet::afterStructureChange()
{
    if (!m_structureChanged)
        return;
    // The flag is cleared first, so one change leads to one Resync. Rewrites made in direct mode
    // only set it, and the reread waits until the mode is off.
    m_structureChanged = false;
    clampCurrentIndex();
    if (Active() && !DirectMode())
        Resync();
}

void TBinaryDataSet::DirectGoto(qint64 index)
{
    if (!DirectMode())
        throw EBinaryDataSetError(QStringLiteral("Direct mode is off"));
    const qint64 count = RecordCount();
    // The cursor ranges from 0 to the record count, the last value being the place after the last
    // record. Nothing is read there and the buffer keeps its former bytes, so compare the cursor
    // with the count before using them.
    m_directCursor = std::max<qint64>(0, std::min(count, index));
    if (m_directCursor < count)
        m_file.readRecord(m_directCursor, m_directBuffer.data());
}

void TBinaryDataSet::SetDirectCursor(qint64 index)
{
    // Moves without reading, which suits a caller that fills the whole buffer itself and then
    // posts it.
    m_directCursor = std::max<qint64>(0, std::min(RecordCount(), index));
}

void TBinaryDataSet::DirectNext()
{
    DirectGoto(std::min(RecordCount(), m_directCursor + 1));
}

void TBinaryDataSet::DirectPost()
{
    if (!DirectMode())
        throw EBinaryDataSetError(QStringLiteral("Direct mode is off"));
    requireWritable();
    // The status is set to live, so posting also brings back a record that was marked deleted. The
    // cursor does not advance; at the record count the write adds a record.
    SetStatus(m_directBuffer.data(), kStatusLive);
    // Set before the write, so the current record is read again on leaving direct mode even if the
    // write fails halfway.
    m_recordsWritten = true;
    m_file.writeRecord(m_directCursor, m_directBuffer.data());
}

void TBinaryDataSet::DirectMarkDeleted()
{
    if (!DirectMode())
        throw EBinaryDataSetError(QStringLiteral("Direct mode is off"));
    requireWritable();
    SetStatus(m_directBuffer.data(), kStatusDeleted);
    m_recordsWritten = true;
    m_file.markDeleted(m_directCursor, m_directBuffer.data());
    // The marks are kept as a range: marking 7, 3 and 9 gives low 3 and high 9. packDeleted starts
    // at the low end, so the records before it can be copied in one go.
    if (!m_hasMarks) {
        m_markLow = m_markHigh = m_directCursor;
        m_hasMarks = true;
    } else {
        m_markLow = std::min(m_markLow, m_directCursor);
        m_markHigh = std::max(m_markHigh, m_directCursor);
    }
}

void TBinaryDataSet::requireNoBulkAppend() const
{
    if (m_file.inAppendBlock())
        throw EBinaryDataSetError(
            QStringLiteral("Cannot rewrite the table while records are being appended"));
}

void TBinaryDataSet::rewriteFile(const std::function<void(TBlockWriter& out, QFile& in)>& fill)
{
    replaceFile([&](QFile& out, QFile& in) {
        // The writer must be flushed within this callback, because ReplaceFile puts the new file
        // in place after it returns and bytes still buffered would be lost.
        TBlockWriter writer(out);
        fill(writer, in);
        writer.flush();
    });
}

void TBinaryDataSet::replaceFile(const std::function<void(QFile& out, QFile& in)>& fill)
{
    requireNoBulkAppend();
    // A rewrite copies the table as it is on disk, so a change made from elsewhere has to be
    // noticed before it is built into the new file.
    m_file.checkUnchanged();
    // The new file is made from the table as the file holds it.
    m_file.writeMarks();
    // The copy is read through a handle of its own. m_file stays open on the old table meanwhile,
    // so the record offsets and counts that the fill functions use still describe the source.
    QFile in(FileName);
    if (!in.open(QIODevice::ReadOnly))
        RaiseFileError(in);
    ReplaceFile(FileName, [&](QFile& out) { fill(out, in); }, &m_hold);
    in.close();
    // The open handle still reads the replaced file.
    m_file.open(FileName, ReadOnly);
}

void TBinaryDataSet::DirectDeleteRecords(qint64 n)
{
    if (!DirectMode())
        throw EBinaryDataSetError(QStringLiteral("Direct mode is off"));
    if (n <= 0)
        return;
    requireWritable();
    const qint64 count = RecordCount();
    const qint64 c = m_directCursor;
    if (n > count - c)
        throw EBinaryDataSetError("DirectDeleteRecords: Invalid record count");
    m_structureChanged = true;
    rewriteFile([&](TBlockWriter& out, QFile& in) {
        // The first range covers the header, the descriptors and the records before the cursor.
        // With 10 records, the cursor at 3 and n = 2, records 0 to 2 are copied and then 5 from
        // the offset of record 5. The cursor then stands on the former record 5.
        CopyRange(in, 0, m_file.recordOffset(c), out);
        CopyRange(in, m_file.recordOffset(c + n), (count - c - n) * RecordSize(), out);
    });
    DataChanged();
}

void TBinaryDataSet::DirectDeleteRecordsAt(QList<qint64> positions)
{
    if (!DirectMode())
        throw EBinaryDataSetError(QStringLiteral("Direct mode is off"));
    if (positions.isEmpty())
        return;
    requireWritable();
    // The copy loop walks the positions forward once. An unsorted or repeated one would never
    // match again and would keep the later ones from being removed. Sorting also lets the range
    // check look at the two ends alone.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    const qint64 count = RecordCount();
    if (positions.front() < 0 || positions.back() >= count)
        throw EBinaryDataSetError("DirectDeleteRecords: Invalid record count");
    const qint64 cursor = m_directCursor;
    m_structureChanged = true;
    rewriteFile([&](TBlockWriter& out, QFile& in) {
        // Leaves the input at the first record, from where the block reads go on in order.
        CopyRange(in, 0, m_file.recordOffset(0), out);
        // The records are read in order a block at a time, so a hit on
        // every tenth record costs no seek of its own.
        const qint64 size = RecordSize();
        const qint64 perBlock = std::max<qint64>(1, kBulkBlock / std::max<qint64>(1, size));
        QByteArray block;
        auto next = positions.cbegin();
        for (qint64 first = 0; first < count; first += perBlock) {
            const qint64 n = std::min(perBlock, count - first);
            block.resize(static_cast<qsizetype>(n * size));
            ReadExactly(in, block.data(), block.size());
            qint64 run = 0;  // first record of the pending run of kept ones
            for (qint64 i = 0; i < n; ++i) {
                // Kept records are written in runs, each ended by a hit. With 6 records in a block
                // and hits at 1 and 4, record 0 is written, then 2 and 3, and the append after the
                // loop writes 5. Adjacent hits give an empty run.
                if (next != positions.cend() && *next == first + i) {
                    out.append(block.constData() + run * size, (i - run) * size);
                    run = i + 1;
                    ++next;
                }
            }
            out.append(block.constData() + run * size, (n - run) * size);
        }
    });
    const qint64 removedBefore =
        std::lower_bound(positions.begin(), positions.end(), cursor) - positions.begin();
    // The cursor moves back by the number of records removed before it. With 2, 5 and 9 removed, a
    // cursor of 6 becomes 4. If its own record was removed, it lands on the next kept one.
    SetDirectCursor(cursor - removedBefore);
    clampCurrentIndex();
    DataChanged();
}

void TBinaryDataSet::DirectInsertRecords(qint64 n)
{
    if (!DirectMode())
        throw EBinaryDataSetError(QStringLiteral("Direct mode is off"));
    if (n <= 0)
        return;
    requireWritable();
    const qint64 count = RecordCount();
    const qint64 c = m_directCursor;
    m_structureChanged = true;
    rewriteFile([&](TBlockWriter& out, QFile& in) {
        // The new records go in before the cursor, which then stands on the first of them. They
        // are zeros throughout, the status word included, and are meant to be filled through the
        // direct buffer.
        CopyRange(in, 0, m_file.recordOffset(c), out);
        out.appendZeros(n * RecordSize());
        CopyRange(in, m_file.recordOffset(c), (count - c) * RecordSize(), out);
    });
    clampCurrentIndex();
    DataChanged();
}

void TBinaryDataSet::DirectRewrite(const std::function<void(TBlockWriter& out, QFile& in)>& fill)
{
    if (!DirectMode())
        throw EBinaryDataSetError(QStringLiteral("Direct mode is off"));
    requireWritable();
    m_structureChanged = true;
    // The new file starts empty, so fill has to write the header and the descriptors as well as
    // the records. in stands at the start of the old table.
    rewriteFile(fill);
    clampCurrentIndex();
    DataChanged();
}

void TBinaryDataSet::packDeleted()
{
    // The rebuilder takes the direct cursor as the number of leading records to copy without
    // testing them. No marks lie below m_markLow, so nothing marked slips through.
    m_directCursor = m_markLow;
    DataRebuilder rebuilder(*this);
    rebuilder.Execute();
    m_hasMarks = false;
    // The reopening has already used up this flag. It is set again so that SetDirectMode
    // resynchronises once direct mode is really off.
    m_structureChanged = true;
}

// ----------------------------------------------------------- bulk append

TBulkAppend::TBulkAppend(TBinaryDataSet& dataSet) : m_dataSet(dataSet)
{
    // Checked before the block begins, so a refusal leaves nothing to roll back.
    dataSet.requireWritable();
    dataSet.m_file.beginAppendBlock();
}

TBulkAppend::~TBulkAppend()
{
    // A block that goes out of scope without Commit, for instance through an exception, is undone.
    // Appended records therefore last only if Commit is reached and succeeds.
    if (!m_open)
        return;
    m_dataSet.m_file.rollbackAppendBlock();
    m_dataSet.afterBulkRollback();
}

void TBulkAppend::Commit()
{
    if (!m_open)
        return;
    // Cleared before the attempt: if the commit fails, the rollback is done in the handler below
    // and the destructor must not do it again.
    m_open = false;
    try {
        m_dataSet.m_file.commitAppendBlock();
    } catch (...) {
        m_dataSet.m_file.rollbackAppendBlock();
        m_dataSet.afterBulkRollback();
        throw;
    }
}

void TBinaryDataSet::afterBulkRollback() noexcept
{
    // Called from the destructor of TBulkAppend, possibly while another exception is on its way,
    // so nothing may escape from here.
    try {
        // The cursor may stand among the records that were just taken back.
        m_directCursor = std::min(m_directCursor, RecordCount());
        if (!Active() || DirectMode())
            return;
        if (m_state == State::Insert || m_state == State::Edit)
            Cancel();
        fetchCurrent();
        DataChanged();
    } catch (...) {
        // The table is as it was before the block; a record that cannot be
        // read now shows at the next move.
    }
}

// ------------------------------------------------------ shuffle, columns

void TBinaryDataSet::Shuffle(QRandomGenerator* generator)
{
    requireWritable();
    requireNoBulkAppend();
    checkBrowseMode();
    QRandomGenerator clock(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // A generator passed in with a known seed gives a repeatable order; without one the clock is
    // the seed.
    QRandomGenerator& random = generator ? *generator : clock;
    const qint64 n = RecordCount();
    // order holds record positions counted from 0, while the exchanges below use numbers from 1,
    // hence the - 1 in both indexes.
    std::vector<std::int32_t> order(static_cast<size_t>(n));
    for (qint64 i = 0; i < n; ++i)
        order[static_cast<size_t>(i)] = static_cast<std::int32_t>(i);
    // n + 1 exchanges of record numbers i and r drawn from 0..n; an
    // exchange with number 0 does nothing.
    for (qint64 i = 0; i <= n; ++i) {
        const qint64 r = static_cast<qint64>(random.bounded(static_cast<quint64>(n) + 1));
        if (i >= 1 && r >= 1)
            std::swap(order[static_cast<size_t>(i - 1)], order[static_cast<size_t>(r - 1)]);
    }
    writePermuted(order, 0);
    First();
}

void TBinaryDataSet::AddColumn(int index, const QString& name, int fieldType, int size,
                               bool useDefault, bool internalCalc)
{
    requireWritable();
    CheckFieldName(name);
    // Kept in 64 bits so that the sum with the record size cannot overflow before it is compared
    // with the limit.
    const qint64 dataSize = FieldDataSize(fieldType, size, internalCalc);
    if (size < 0 || Layout().recordSize + dataSize > kMaxRecordSize)
        throw EBinaryDataSetError(QStringLiteral("Invalid field size: ") + name);
    // index counts the columns as the data set shows them, starting at 0. With the record number
    // shown, index 1 means before the first stored field, and index 0 gives -1 and is refused. The
    // number of stored fields is allowed and adds the column at the end; DeleteColumn refuses it.
    const int descIndex = index - (m_withRecNo ? 1 : 0);
    if (descIndex < 0 || descIndex > Layout().fields.size())
        throw EBinaryDataSetError(QStringLiteral("AddColumn: Invalid column index"));
    TFieldDef def;
    def.Name = name;
    def.DataType = fieldType;
    def.Size = size;
    def.Precision = -1;
    def.InternalCalc = internalCalc;
    runColumnRebuild(descIndex, -1, useDefault, def);
}

void TBinaryDataSet::DeleteColumn(int index)
{
    requireWritable();
    const int descIndex = index - (m_withRecNo ? 1 : 0);
    if (descIndex < 0 || descIndex >= Layout().fields.size())
        throw EBinaryDataSetError(QStringLiteral("DeleteColumn: Invalid column index"));
    runColumnRebuild(-1, descIndex, false, TFieldDef());
}

void TBinaryDataSet::runColumnRebuild(int addAt, int deleteAt, bool useDefault, const TFieldDef& def)
{
    const bool wasDirect = DirectMode();
    SetDirectMode(true);
    // The rebuilder copies the records before this cursor unchanged. The width of a record changes
    // here, so each one has to pass through WriteRecord and the prefix must be 0.
    m_directCursor = 0;
    DataColumnRebuilder rebuilder(*this, addAt, deleteAt, useDefault, def);
    try {
        rebuilder.Execute();
    } catch (...) {
        // Direct mode can still be on if the rebuild failed before closing the table. It is
        // switched off only if it was switched on here, and not with marks pending, as that would
        // start another rebuild.
        if (!wasDirect && DirectMode() && !m_hasMarks)
            SetDirectMode(false);
        throw;
    }
}

// --------------------------------------------------------------- rebuild

void TBinaryDataSet::reopenAfterRebuild(qint64 currentIndex)
{
    m_hasMarks = false;
    // The direct buffer has the old record size, so the mode ends before the new layout is read. A
    // column rebuild therefore leaves direct mode off, even if it was on before.
    if (m_direct == Direct::On) {
        m_direct = Direct::Off;
        m_directBuffer.clear();
    }
    openFile();
    // openFile has reset the cursor, so the former index is put back now. The Resync that follows
    // clamps it if the table has become shorter.
    m_currentIndex = currentIndex;
    m_structureChanged = true;
    afterStructureChange();
    DataChanged();
    AfterOpen();
    emit structureChanged();
}

void DataRebuilder::WriteHeader(TBlockWriter& out)
{
    // Execute calls the three Write methods in a fixed order: header, descriptors, then one call
    // for each kept record. These versions reproduce the old layout, so a plain DataRebuilder just
    // drops records; DataColumnRebuilder overrides them to change the layout.
    out.append(EncodeHeader(m_oldRecordSize, m_oldFieldCount, m_oldOffset0));
}

void DataRebuilder::WriteDescriptors(TBlockWriter& out, const QByteArray& oldDescriptors)
{
    out.append(oldDescriptors);
}

void DataRebuilder::WriteRecord(TBlockWriter& out, std::vector<std::uint8_t>& record)
{
    out.append(record.data(), static_cast<qint64>(record.size()));
}

bool DataRebuilder::KeepRecord(const std::vector<std::uint8_t>& record) const
{
    // Any status other than live is dropped, which includes records deleted one at a time in
    // ordinary mode.
    return qFromLittleEndian<std::int32_t>(record.data()) == kStatusLive;
}

void DataRebuilder::Execute()
{
    TBinaryDataSet& ds = m_dataSet;
    const QString path = ds.FileName;
    if (path.isEmpty())
        throw EBinaryDataSetError("Table name not specified.");
    if (ds.m_file.isOpen())
        ds.m_file.checkUnchanged();
    if (!QFileInfo(path).isFile())
        throw EBinaryDataSetError(QStringLiteral("Table ") + path + QStringLiteral(" does not exist."));
    ds.requireNoBulkAppend();
    // Both positions are read before closeFile, which resets the current index to -1.
    const qint64 prefix = ds.m_directCursor;
    const qint64 currentIndex = ds.m_currentIndex;
    // The records marked in memory are dropped like those marked in the
    // file; the records copied unchanged are copied as the file holds them.
    // A rebuild that fails leaves the table as it was before those marks,
    // like the rest of its work.
    if (ds.m_file.isOpen() && ds.m_file.firstMark() >= 0 && ds.m_file.firstMark() < prefix)
        ds.m_file.writeMarks();
    TRecordMarks marks = ds.m_file.takeMarks();
    ds.closeFile();

    // Runs after success and after failure alike, because the table is closed by now and callers
    // expect it open again.
    auto finish = [&] { ds.reopenAfterRebuild(currentIndex); };
    try {
        // The table itself is the old copy: nothing writes into it, and the
        // new file replaces it only when complete, so a failure (a full
        // disk) or a crash leaves no half copy of it behind.
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly))
            RaiseFileError(old);
        const TableLayout layout = ReadLayout(old, path);
        m_oldRecordSize = layout.recordSize;
        m_oldFieldCount = layout.fieldCount;
        m_oldOffset0 = layout.offset0;
        m_oldFields = layout.fields;
        ReplaceFile(path, [&](QFile& file) {
            TBlockWriter out(file);
            WriteHeader(out);
            QByteArray descriptors(static_cast<qsizetype>(layout.offset0 - kHeaderSize), '\0');
            if (!old.seek(kHeaderSize))
                RaiseFileError(old);
            // A table without fields has no descriptors to read, and the empty array then tells
            // WriteDescriptors so.
            if (m_oldFieldCount > 0)
                ReadExactly(old, descriptors.data(), descriptors.size());
            else
                descriptors.clear();
            WriteDescriptors(out, descriptors);
            const qint64 recordSize = layout.recordSize;
            if (recordSize > 0) {
                // A partial tail record is dropped.
                const qint64 oldCount = std::max<qint64>(0, (old.size() - layout.offset0) / recordSize);
                // The prefix is limited to the records really in the file, in case it is shorter
                // than the cursor suggests.
                const qint64 copied = std::min(prefix, oldCount);
                CopyRange(old, layout.offset0, copied * recordSize, out);
                if (!old.seek(layout.offset0 + copied * recordSize))
                    RaiseFileError(old);
                // The old records are read a block at a time as well.
                const qint64 perBlock = std::max<qint64>(1, kBulkBlock / recordSize);
                QByteArray block;
                std::vector<std::uint8_t> record(static_cast<size_t>(recordSize));
                m_recordCounter = 0;
                for (qint64 left = oldCount - copied; left > 0;) {
                    const qint64 n = std::min(left, perBlock);
                    block.resize(static_cast<qsizetype>(n * recordSize));
                    ReadExactly(old, block.data(), block.size());
                    // The position in the old table of the first record in this block. With 250
                    // records, no prefix and 100 to a block, it is 0, 100 and 200, and the last
                    // block holds 50.
                    const qint64 first = oldCount - left;
                    for (qint64 k = 0; k < n; ++k) {
                        std::memcpy(record.data(), block.constData() + k * recordSize,
                                    static_cast<size_t>(recordSize));
                        // Counts the records read after the prefix, dropped ones included. With a
                        // prefix of 0 it equals the old record number, so the numbers that fill a
                        // new column can have gaps.
                        ++m_recordCounter;
                        // The marks are numbered by position in the old table, not by place in the
                        // block or in the new file.
                        if (!marks.Test(first + k) && KeepRecord(record))
                            WriteRecord(out, record);
                    }
                    left -= n;
                }
            }
            out.flush();
        }, &ds.m_hold);
        old.close();
    } catch (...) {
        try {
            // An error while reopening is swallowed so that the caller receives the failure of the
            // rebuild itself.
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
}

DataColumnRebuilder::DataColumnRebuilder(TBinaryDataSet& dataSet, int insertIndex,
                                         int removeIndex, bool useDefault,
                                         const TFieldDef& newField)
    : DataRebuilder(dataSet),
      m_insertIndex(insertIndex),
      m_removeIndex(removeIndex),
      m_useDefault(useDefault),
      m_newField(newField)
{
    // Computed here because the definition passed in has no data size yet, and the width of the
    // new record depends on it. One of the two indexes is expected to be -1: insertion applies
    // when m_insertIndex is 0 or more, removal otherwise.
    m_newField.DataSize =
        static_cast<int>(FieldDataSize(newField.DataType, newField.Size, newField.InternalCalc));
}

void DataColumnRebuilder::WriteHeader(TBlockWriter&)
{
    // Nothing is written yet. The header needs the new record size, which for a removal is known
    // once WriteDescriptors has found the field, so that method writes both parts. The count and
    // offset set here must be ready by then.
    m_newFieldCount = static_cast<std::int32_t>(m_oldFields.size()) + (m_insertIndex >= 0 ? 1 : -1);
    m_newOffset0 = kHeaderSize + kDescriptorSize * m_newFieldCount;
}

void DataColumnRebuilder::WriteDescriptors(TBlockWriter& out, const QByteArray& oldDescriptors)
{
    // Holds when the column is added after the last field, since no old field then has the insert
    // index.
    m_insertOffset = m_oldRecordSize;
    for (int k = 0; k < m_oldFields.size(); ++k) {
        const TFieldDef& f = m_oldFields.at(k);
        if (k == m_removeIndex) {
            m_removeOffset = f.Offset;
            m_removeSize = f.DataSize;
        }
        if (k == m_insertIndex)
            m_insertOffset = f.Offset;
    }
    m_newRecordSize = m_insertIndex >= 0 ? m_oldRecordSize + m_newField.DataSize
                                         : m_oldRecordSize - m_removeSize;
    QByteArray block = EncodeHeader(m_newRecordSize, m_newFieldCount, m_newOffset0);
    // The loop goes one past the last field so that an insertion at the end is met too. With
    // fields A, B and C, inserting at 1 gives A, new, B, C, and removing 1 gives A, C. The old
    // descriptors are copied byte for byte.
    for (int k = 0; k <= m_oldFields.size(); ++k) {
        if (k == m_insertIndex) {
            // The new descriptor carries no data size; it is computed on open.
            TFieldDef stored = m_newField;
            stored.DataSize = 0;
            block += EncodeDescriptor(stored);
        }
        if (k < m_oldFields.size() && k != m_removeIndex)
            block += oldDescriptors.mid(k * kDescriptorSize, kDescriptorSize);
    }
    out.append(block);
    m_newRecord.assign(static_cast<size_t>(m_newRecordSize), 0);
}

void DataColumnRebuilder::WriteRecord(TBlockWriter& out, std::vector<std::uint8_t>& record)
{
    std::uint8_t* dst = m_newRecord.data();
    const std::uint8_t* src = record.data();
    // With a 20-byte record, an insert offset of 8 and a width of 4, bytes 0 to 7 are copied, 8 to
    // 11 are new, and the old 8 to 19 move to 12 to 23. The status word lies before the fields and
    // is carried over with the first part.
    if (m_insertIndex >= 0) {
        const size_t before = static_cast<size_t>(m_insertOffset);
        const size_t width = static_cast<size_t>(m_newField.DataSize);
        std::memcpy(dst, src, before);
        std::memset(dst + before, 0, width);
        if (m_useDefault && width > 0) {
            std::uint8_t counter[4];
            qToLittleEndian<std::int32_t>(static_cast<std::int32_t>(m_recordCounter), counter);
            // A field narrower than four bytes gets the low bytes: 300 in two bytes is stored as
            // 44 and 1. In a wider field the rest stays zero.
            std::memcpy(dst + before, counter, std::min<size_t>(4, width));
        }
        std::memcpy(dst + before + width, src + before, record.size() - before);
    } else {
        const size_t before = static_cast<size_t>(m_removeOffset);
        const size_t width = static_cast<size_t>(m_removeSize);
        std::memcpy(dst, src, before);
        // Closes the gap: for a 20-byte record with 4 bytes removed at 8, the 8 bytes from 12 on
        // move to 8.
        std::memcpy(dst + before, src + before + width, record.size() - before - width);
    }
    DataRebuilder::WriteRecord(out, m_newRecord);
}
