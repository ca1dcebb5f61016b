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

void KIVBinaryDataSet::DataChanged()
{
    m_oddGroup.clear();
    m_changedField.clear();
    m_lastRecord.clear();
    m_rowIndex = -1;
    IKIVDataSet::DataChanged();
}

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
        if (a == b)
            return false;
        if (std::isfinite(a) && std::isfinite(b) &&
            std::fabs(a - b) > 1e-12 * std::max(std::fabs(a), std::fabs(b)))
            return true;
        break;
    }
    default: break;
    }
    return SlotEditText(def, slot) != SlotEditText(def, previousSlot);
}

void KIVBinaryDataSet::computeGroupsUpTo(qint64 index)
{
    const qint64 count = RecordCount();
    if (index >= count)
        index = count - 1;
    if (static_cast<qint64>(m_oddGroup.size()) > index)
        return;
    const size_t recordSize = static_cast<size_t>(std::max(0, RecordSize()));
    std::vector<std::uint8_t> record(recordSize);
    m_lastRecord.resize(recordSize);
    const qint64 first = static_cast<qint64>(m_oddGroup.size());
    for (qint64 i = first; i <= index; ++i) {
        if (!m_groupFields.isEmpty())
            ReadRecordInto(i, record.data());
        std::int32_t changed = -2;
        std::uint8_t odd = 1;
        if (i > 0) {
            changed = -1;
            for (int fieldNo : m_groupFields) {
                if (groupFieldDiffers(fieldNo, record.data(), m_lastRecord.data())) {
                    changed = fieldNo;
                    break;
                }
            }
            odd = m_oddGroup.back();
            if (changed >= 0)
                odd = odd ? 0 : 1;
        }
        m_oddGroup.push_back(odd);
        m_changedField.push_back(changed);
        if (!m_groupFields.isEmpty())
            record.swap(m_lastRecord);
    }
}

bool KIVBinaryDataSet::RecordInOddGroup(qint64 index)
{
    if (index < 0 || index >= RecordCount())
        return true;
    computeGroupsUpTo(index);
    return m_oddGroup[static_cast<size_t>(index)] != 0;
}

int KIVBinaryDataSet::RecordChangedGroupField(qint64 index)
{
    if (index < 0 || index >= RecordCount())
        return -2;
    computeGroupsUpTo(index);
    return m_changedField[static_cast<size_t>(index)];
}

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

bool KIVBinaryDataSet::RecordIsTop(qint64 index) const
{
    return m_topIndex < 0 || index == m_topIndex;
}

QString KIVBinaryDataSet::RecordEditText(qint64 index, int fieldNo)
{
    if (fieldNo < 1 || fieldNo > FieldCount())
        return QString();
    const TFieldDef& def = FieldDef(fieldNo);
    if (def.Synthetic)
        return QString::number(index + 1);
    if (index == CurrentIndex() && DataSetState() == State::Edit && !DirectMode())
        return GetFieldText(fieldNo);
    if (Appending() && index == RecordCount())
        return readAsCurrent(index, nullptr, [&] { return GetFieldText(fieldNo); });
    if (index < 0 || index >= RecordCount())
        return QString();
    if (index != m_rowIndex) {
        m_rowBuffer.resize(static_cast<size_t>(RecordSize()));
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
    BusyCursor hourglass;
    SortRecords(fields, ascending, first, last);
}

void KIVBinaryDataSet::Save()
{
    WriteHeader();
}

void KIVBinaryDataSet::MoveTo(int recNo)
{
    if (DirectMode()) {
        SetRecNo(recNo);
        return;
    }
    MoveBy(1 - RecNo());
    MoveBy(recNo - 1);
}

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
