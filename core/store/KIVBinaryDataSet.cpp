/*
 * Answers a grid's questions about any row of a binary table: its edit texts, its mark, its group
 * shading and the group field that changed there. Shading comes in two steps: a pass over the
 * records notes the shade of each stretch's first row, then single stretches are worked out row by
 * row and kept in a small ring. Texts and marks are read by making the row current for a moment
 * and putting the old position back. The shading, the key masks and the row buffer describe the
 * records as last read, so DataChanged must run whenever records, fields or grouping change.
 */
#include "core/store/KIVBinaryDataSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/store/BinaryFieldValues.h"
#include "core/base/BusyCursor.h"
#include "core/base/MessageService.h"
#include "core/text/DateTime.h"
#include "core/text/StrUtils.h"

KIVBinaryDataSet::KIVBinaryDataSet(QObject* owner, IDatasetValidator* validator, bool withRecNo)
    : IKIVDataSet(owner, withRecNo), m_validator(validator)
{
}

KIVBinaryDataSet::~KIVBinaryDataSet()
{
    m_groupFields.clear();
    SetTemporaryBuffer(nullptr);
    m_validator = nullptr;
}

void KIVBinaryDataSet::AfterOpen()
{
    if (m_validator)
        m_validator->DatasetOpened();
}

// Drops what was derived from the records: the key masks (they hold field offsets), the shading
// and the buffered row. The base class is told last, so whatever it sets off finds no old values
// here.
void KIVBinaryDataSet::DataChanged()
{
    m_keyPrepared = false;
    forgetGroups();
    m_rowIndex = -1;
    IKIVDataSet::DataChanged();
}

// An error while resynchronising is shown to the user and goes no further, so callers cannot tell
// from this call that it failed. In direct mode nothing is done.
void KIVBinaryDataSet::Resync()
{
    if (DirectMode())
        return;
    try {
        IKIVDataSet::Resync();
    } catch (const std::exception& e) {
        ShowInformation(QString::fromUtf8(e.what()));
    }
}

// ------------------------------------------------------------- groups

void KIVBinaryDataSet::SetGroupDef(std::uint32_t mask, int count)
{
    m_groupFields = BitNumbers(mask, 1, count);
    DataChanged();
}

// Tells whether a field shows another value than in the record before. The tests run from cheap to
// dear: stored bytes, then the type, then the two texts. A field number out of range or a field
// without a slot value never starts a group.
bool KIVBinaryDataSet::groupFieldDiffers(int fieldNo, const std::uint8_t* record,
                                         const std::uint8_t* previous) const
{
    if (fieldNo < 1 || fieldNo > FieldCount())
        return false;
    const TFieldDef& def = FieldDef(fieldNo);
    // The record number is the record's own.
    if (def.Synthetic)
        return true;
    if (!HasSlotValue(def))
        return false;
    // The same stored bytes always show the same text.  Other bytes may
    // still show it (0 and -0, two numbers alike in their first 15 digits,
    // a year a century later, a time a day later, what follows the end of a
    // text): unless the type tells at once, those are compared as the grid
    // shows them.
    const std::uint8_t* slot = record + def.Offset;
    const std::uint8_t* previousSlot = previous + def.Offset;
    if (def.DataSize > 0 && std::memcmp(slot, previousSlot, static_cast<size_t>(def.DataSize)) == 0)
        return false;
    // The bytes are known to differ here, and for whole numbers that settles it.
    switch (def.DataType) {
    case ftSmallint:
    case ftInteger:
    case ftWord: return true;
    case ftFloat:
    case ftCurrency: {
        double a = 0;
        double b = 0;
        std::memcpy(&a, slot, sizeof a);
        std::memcpy(&b, previousSlot, sizeof b);
        // Catches 0 and -0, whose bytes differ. A NaN equals nothing, not even itself, so it
        // passes on to the text comparison.
        if (a == b)
            return false;
        // A relative gap above 1e-12 shows within 15 digits, so no text is needed: 100 and 100.5
        // differ at once, while 1 and 1 + 1e-13 are left to their texts.
        if (std::isfinite(a) && std::isfinite(b) &&
            std::fabs(a - b) > 1e-12 * std::max(std::fabs(a), std::fabs(b)))
            return true;
        break;
    }
    default: break;
    }
    return SlotEditText(def, slot) != SlotEditText(def, previousSlot);
}

// The first differing field in the order of m_groupFields, or -1 when the group goes on, as it
// does when no group fields are set.
int KIVBinaryDataSet::changedGroupField(const std::uint8_t* record, const std::uint8_t* previous) const
{
    for (int fieldNo : m_groupFields)
        if (groupFieldDiffers(fieldNo, record, previous))
            return fieldNo;
    return -1;
}

// Builds the masks that let groupKeyDiffers compare all key bytes in a few eight-byte words. It
// must have run before groupKeyDiffers is called; scanGroupsTo sees to that, and DataChanged makes
// it run again.
void KIVBinaryDataSet::prepareGroupKey()
{
    if (m_keyPrepared)
        return;
    m_keyWords.clear();
    m_keyAlwaysChanges = false;
    const int recordSize = std::max(0, RecordSize());
    std::vector<std::uint8_t> keyed(static_cast<size_t>(recordSize));
    for (int fieldNo : m_groupFields) {
        if (fieldNo < 1 || fieldNo > FieldCount())
            continue;
        const TFieldDef& def = FieldDef(fieldNo);
        if (def.Synthetic)
            m_keyAlwaysChanges = true;
        else if (HasSlotValue(def))
            std::fill_n(keyed.begin() + def.Offset, def.DataSize, std::uint8_t{0xff});
    }
    constexpr int kWord = sizeof(std::uint64_t);
    // A record shorter than one word cannot be read by words without running past its end, so its
    // fields are compared one by one.
    m_keyByField = recordSize < kWord;
    for (int at = 0; !m_keyByField && at < recordSize;) {
        if (!keyed[static_cast<size_t>(at)]) {
            ++at;
            continue;
        }
        // The last word of a record ends with the record.
        const int offset = std::min(at, recordSize - kWord);
        KeyWord word{offset, 0};
        std::memcpy(&word.mask, keyed.data() + offset, kWord);
        m_keyWords.push_back(word);
        at = offset + kWord;
    }
    m_keyPrepared = true;
}

// Word comparison is a quick way to say no. Differing bytes are no proof of a change, since they
// may show the same text, so changedGroupField has the last word.
bool KIVBinaryDataSet::groupKeyDiffers(const std::uint8_t* record, const std::uint8_t* previous) const
{
    if (m_keyAlwaysChanges)
        return true;
    if (!m_keyByField) {
        std::uint64_t differing = 0;
        for (const KeyWord& word : m_keyWords) {
            std::uint64_t a = 0;
            std::uint64_t b = 0;
            std::memcpy(&a, record + word.offset, sizeof a);
            std::memcpy(&b, previous + word.offset, sizeof b);
            differing |= (a ^ b) & word.mask;
        }
        // The same stored bytes always show the same texts.
        if (differing == 0)
            return false;
    }
    return changedGroupField(record, previous) >= 0;
}

// Shading starts at 1, so the first row of a fresh pass is odd. The kept stretches are voided too,
// because their shades belong to the pass being dropped.
void KIVBinaryDataSet::forgetGroups()
{
    m_firstStretch = 0;
    m_scanned = 0;
    m_scanOdd = 1;
    m_scanLast.clear();
    m_stretchOdd.clear();
    for (GroupStretch& stretch : m_stretches)
        stretch.first = -1;
}

// Makes the shade of the first row of index's stretch known. m_stretchOdd holds one shade per
// stretch without gaps, starting at m_firstStretch, and can grow at either end; m_scanned,
// m_scanOdd and m_scanLast let the downward pass resume where it stopped.
void KIVBinaryDataSet::scanGroupsTo(qint64 index)
{
    const qint64 stretch = index / kGroupStretch;
    const qint64 known = static_cast<qint64>(m_stretchOdd.size());
    if (known > 0 && stretch >= m_firstStretch && stretch < m_firstStretch + known)
        return;
    prepareGroupKey();
    if (known > 0 && stretch < m_firstStretch && m_firstStretch - stretch <= kGroupReach) {
        scanGroupsUpTo(stretch);
        return;
    }
    if (known == 0 || stretch < m_firstStretch || stretch - (m_firstStretch + known - 1) > kGroupReach) {
        // A jump far from the rows whose shading is known starts the
        // shading afresh where it lands (near the top, at the top), as
        // the rows of a freshly filled page: the jump compares a stretch
        // or two of records, not every record above it.
        forgetGroups();
        m_firstStretch = stretch <= kGroupReach ? 0 : stretch;
        m_scanned = m_firstStretch * kGroupStretch;
    }
    const qint64 origin = m_firstStretch * kGroupStretch;
    // One record past the stretch's first row is enough here; groupStretchOf works out the rest of
    // the stretch.
    const qint64 target = std::min(RecordCount(), stretch * kGroupStretch + 1);
    const qint64 recordSize = RecordSize();
    m_scanLast.resize(static_cast<size_t>(recordSize));
    try {
        VisitRecords(m_scanned, target - m_scanned, [&](const std::uint8_t* records, qint64 n) {
            qint64 at = m_scanned;
            std::uint8_t odd = m_scanOdd;
            for (qint64 r = 0; r < n; ++r, ++at) {
                const std::uint8_t* record = records + r * recordSize;
                const std::uint8_t* previous = r > 0 ? record - recordSize : m_scanLast.data();
                // The record at origin has nothing above it in this pass, and m_scanLast holds no
                // record yet, so it keeps the starting shade.
                if (at > origin && groupKeyDiffers(record, previous))
                    odd ^= 1;
                if (at % kGroupStretch == 0)
                    m_stretchOdd.push_back(odd);
            }
            // Records arrive in blocks: the last one is kept for comparison with the first of the
            // next block, or of a later pass.
            std::memcpy(m_scanLast.data(), records + (n - 1) * recordSize, static_cast<size_t>(recordSize));
            m_scanned = at;
            m_scanOdd = odd;
        });
    } catch (...) {
        // A pass cut short starts again.
        DataChanged();
        throw;
    }
}

// Adds the stretches from stretch up to the first known one. Shades are counted from a provisional
// 0 at the top and corrected once the known row is reached, so rows already shaded keep their
// shade. The state of the downward pass is left alone, as it belongs to the other end.
void KIVBinaryDataSet::scanGroupsUpTo(qint64 stretch)
{
    // The shading runs on upwards from the first known stretch: each
    // record's is the one below it, inverted where the key changes.
    const qint64 first = stretch * kGroupStretch;
    const qint64 known = m_firstStretch * kGroupStretch;
    const qint64 recordSize = RecordSize();
    std::vector<std::uint8_t> added(static_cast<size_t>(m_firstStretch - stretch));
    std::vector<std::uint8_t> last(static_cast<size_t>(recordSize));
    std::uint8_t odd = 0;
    qint64 at = first;
    try {
        // The extra record is the first row of the known stretch, where the two shadings meet. It
        // is compared but not stored again.
        VisitRecords(first, known - first + 1, [&](const std::uint8_t* records, qint64 n) {
            for (qint64 r = 0; r < n; ++r, ++at) {
                const std::uint8_t* record = records + r * recordSize;
                const std::uint8_t* previous = r > 0 ? record - recordSize : last.data();
                if (at > first && groupKeyDiffers(record, previous))
                    odd ^= 1;
                if (at < known && at % kGroupStretch == 0)
                    added[static_cast<size_t>((at - first) / kGroupStretch)] = odd;
            }
            std::memcpy(last.data(), records + (n - 1) * recordSize, static_cast<size_t>(recordSize));
        });
    } catch (...) {
        DataChanged();
        throw;
    }
    // Odd now holds the first known stretch's shading as seen from above.
    const std::uint8_t flip = odd ^ m_stretchOdd.front();
    for (std::uint8_t& value : added)
        value ^= flip;
    m_stretchOdd.insert(m_stretchOdd.begin(), added.begin(), added.end());
    m_firstStretch = stretch;
}

// Returns the shades and changed fields of index's whole stretch. The reference points into the
// ring and may be overwritten by a later call, so it must be used at once.
const KIVBinaryDataSet::GroupStretch& KIVBinaryDataSet::groupStretchOf(qint64 index)
{
    const qint64 first = index / kGroupStretch * kGroupStretch;
    // The size check matters for a stretch kept while it was the table's last, shorter one: an
    // index beyond its rows has it built again.
    for (const GroupStretch& known : m_stretches)
        if (known.first == first && index - first < static_cast<qint64>(known.odd.size()))
            return known;
    scanGroupsTo(index);
    GroupStretch& stretch = m_stretches[m_nextStretch];
    m_nextStretch = (m_nextStretch + 1) % kKeptStretches;
    // Marked unused until it is filled, so that a failed read leaves no half-built stretch to be
    // found later.
    stretch.first = -1;
    const qint64 count = std::min(RecordCount() - first, kGroupStretch);
    const qint64 recordSize = RecordSize();
    stretch.odd.resize(static_cast<size_t>(count));
    stretch.changed.resize(static_cast<size_t>(count));
    std::vector<std::uint8_t> previous(static_cast<size_t>(recordSize));
    // The row above the stretch is needed to tell which field changed at its first row.
    if (first > 0)
        ReadRecordInto(first - 1, previous.data());
    std::uint8_t odd = m_stretchOdd[static_cast<size_t>(first / kGroupStretch - m_firstStretch)];
    qint64 at = first;
    VisitRecords(first, count, [&](const std::uint8_t* records, qint64 n) {
        for (qint64 r = 0; r < n; ++r, ++at) {
            const std::uint8_t* record = records + r * recordSize;
            const std::uint8_t* above = r > 0 ? record - recordSize : previous.data();
            // -2 stands for the table's first record, which has no row above it, -1 for a row that
            // continues its group, and a positive number for the field that changed.
            std::int32_t changed = -2;
            if (at > 0) {
                changed = groupKeyDiffers(record, above) ? changedGroupField(record, above) : -1;
                // The first record's shading is the pass's.
                if (changed >= 0 && at > first)
                    odd ^= 1;
            }
            stretch.odd[static_cast<size_t>(at - first)] = odd;
            stretch.changed[static_cast<size_t>(at - first)] = changed;
        }
        std::memcpy(previous.data(), records + (n - 1) * recordSize, static_cast<size_t>(recordSize));
    });
    stretch.first = first;
    return stretch;
}

bool KIVBinaryDataSet::RecordInOddGroup(qint64 index)
{
    if (index < 0 || index >= RecordCount())
        return true;
    const GroupStretch& stretch = groupStretchOf(index);
    return stretch.odd[static_cast<size_t>(index - stretch.first)] != 0;
}

// An index outside the table gives -2, the same answer as the first record.
int KIVBinaryDataSet::RecordChangedGroupField(qint64 index)
{
    if (index < 0 || index >= RecordCount())
        return -2;
    const GroupStretch& stretch = groupStretchOf(index);
    return stretch.changed[static_cast<size_t>(index - stretch.first)];
}

// Runs read with index as the current record and buffer as the temporary one. The destructor puts
// both back after the result is formed, also when read throws, and calls may be nested since each
// restores what it found. The buffer must outlive the call; null is passed when the values wanted
// are those being edited.
template <class Read>
auto KIVBinaryDataSet::readAsCurrent(qint64 index, std::uint8_t* buffer, Read read)
{
    struct Restore
    {
        KIVBinaryDataSet& ds;
        qint64 index;
        std::uint8_t* buffer;
        ~Restore()
        {
            ds.SetCurrentIndex(index);
            ds.SetTemporaryBuffer(buffer);
        }
    } restore{*this, CurrentIndex(), TemporaryBuffer()};
    SetCurrentIndex(index);
    SetTemporaryBuffer(buffer);
    return read();
}

bool KIVBinaryDataSet::RecordIsMarked(qint64 index)
{
    if (!m_validator || index < 0 || index >= RecordCount())
        return false;
    std::vector<std::uint8_t> buffer(static_cast<size_t>(RecordSize()));
    ReadRecordInto(index, buffer.data());
    // The record is examined as the current one.
    return readAsCurrent(index, buffer.data(), [&] { return m_validator->IsRecordMarked(); });
}

// While no view window is set (a negative top index) every record counts as the top one.
bool KIVBinaryDataSet::RecordIsTop(qint64 index) const
{
    return m_topIndex < 0 || index == m_topIndex;
}

QString KIVBinaryDataSet::RecordEditText(qint64 index, int fieldNo)
{
    if (fieldNo < 1 || fieldNo > FieldCount())
        return QString();
    const TFieldDef& def = FieldDef(fieldNo);
    // Answered before the range check, so a row being appended shows its number too: with 10
    // records, index 10 gives 11.
    if (def.Synthetic)
        return QString::number(index + 1);
    // The record being edited shows its pending values, not those stored in the table.
    if (index == CurrentIndex() && DataSetState() == State::Edit && !DirectMode())
        return GetFieldText(fieldNo);
    if (Appending() && index == RecordCount())
        return readAsCurrent(index, nullptr, [&] { return GetFieldText(fieldNo); });
    if (index < 0 || index >= RecordCount())
        return QString();
    if (index != m_rowIndex) {
        m_rowBuffer.resize(static_cast<size_t>(RecordSize()));
        // Cleared before the read, so that a failed read cannot leave the buffer passing for the
        // former row.
        m_rowIndex = -1;
        ReadRecordInto(index, m_rowBuffer.data());
        m_rowIndex = index;
    }
    IFieldTextHandler* handler = FieldTextHandler(fieldNo);
    if (!handler)
        return SlotEditText(def, m_rowBuffer.data() + def.Offset);
    // The handler reads the row as the current record (a copy: it may ask
    // for other rows of this data set while it works).
    std::vector<std::uint8_t> row = m_rowBuffer;
    return readAsCurrent(index, row.data(), [&] { return handler->FieldGetText(fieldNo); });
}

bool KIVBinaryDataSet::Appending() const
{
    return DataSetState() == State::Insert && !DirectMode();
}

// Calls read with the row as the current record. When the data set is closed or the index is
// outside the table, read is not called at all, so callers must not count on it having run.
void KIVBinaryDataSet::ReadAsCurrent(qint64 index, const std::function<void()>& read)
{
    if (!Active())
        return;
    const bool pending = !DirectMode() && ((DataSetState() == State::Edit && index == CurrentIndex()) ||
                                           (Appending() && index == RecordCount()));
    if (pending) {
        // The pending values are in the active buffer.
        readAsCurrent(index, nullptr, read);
        return;
    }
    if (index < 0 || index >= RecordCount())
        return;
    if (index != m_rowIndex) {
        m_rowBuffer.resize(static_cast<size_t>(RecordSize()));
        m_rowIndex = -1;
        ReadRecordInto(index, m_rowBuffer.data());
        m_rowIndex = index;
    }
    // A copy: Read may ask for other rows of this data set.
    std::vector<std::uint8_t> row = m_rowBuffer;
    readAsCurrent(index, row.data(), read);
}

bool KIVBinaryDataSet::CurrentInOddGroup()
{
    return RecordInOddGroup(CurrentIndex());
}

int KIVBinaryDataSet::CurrentChangedGroupField()
{
    return RecordChangedGroupField(CurrentIndex());
}

// The record number counts from 1 and the top index from 0, hence the added 1.
bool KIVBinaryDataSet::CurrentIsTop()
{
    return m_topIndex < 0 || RecNo() == m_topIndex + 1;
}

bool KIVBinaryDataSet::CurrentIsMarked()
{
    return RecordIsMarked(CurrentIndex());
}

int KIVBinaryDataSet::GetBufferCount()
{
    return m_rowCount;
}

void KIVBinaryDataSet::SetViewWindow(qint64 topIndex, int rowCount)
{
    m_topIndex = topIndex;
    m_rowCount = std::max(1, rowCount);
}

// ---------------------------------------------------- sort, save, move

void KIVBinaryDataSet::Sort(const QList<int>& fields, bool ascending, int first, int last)
{
    Sort(fields, ascending, first, last, {});
}

void KIVBinaryDataSet::Sort(const QList<int>& fields, bool ascending, int first, int last,
                            const std::function<void()>& tick)
{
    BusyCursor hourglass;
    // Keeps the sorting flag and its signal paired, also when the sort throws. The flag is set
    // before each signal, so receivers find it up to date; being declared after the hourglass,
    // this ends before the cursor is put back.
    struct Running
    {
        KIVBinaryDataSet& ds;
        explicit Running(KIVBinaryDataSet& dataSet) : ds(dataSet)
        {
            ds.m_sorting = true;
            emit ds.sortRunning(true);
        }
        ~Running()
        {
            ds.m_sorting = false;
            emit ds.sortRunning(false);
        }
    } running(*this);
    SortRecords(fields, ascending, first, last, tick);
}

void KIVBinaryDataSet::Save()
{
    WriteHeader();
}

// Outside direct mode the move goes by way of the first record: from record 7 to record 3 it is
// -6, then +2.
void KIVBinaryDataSet::MoveTo(int recNo)
{
    if (DirectMode()) {
        SetRecNo(recNo);
        return;
    }
    MoveBy(1 - RecNo());
    MoveBy(recNo - 1);
}

// The width of a field in characters, chosen by its type. Dates and times take the length of their
// edit masks and so follow a change of those.
int FieldDisplayWidth(const TFieldDef& def)
{
    switch (def.DataType) {
    case ftSmallint: return 5;
    case ftInteger: return 9;
    case ftFloat: return 22;
    case ftDate: return static_cast<int>(DateEditMask().size());
    case ftTime: return static_cast<int>(LongTimeEditMask().size());
    // Otherwise the value's own size less its terminating byte: a string's
    // length.
    case ftString: return def.Size;
    default: return def.DataSize - 1;
    }
}
