#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <cstring>

#include <QtGlobal>

#include "core/base/ShortKeyTable.h"
#include "core/store/KIVBinaryDataSet.h"

class IMxDBTable;

// Up to 8 stored bytes as one number, zero-padded as in memory (low
// bytes first): read in pieces of their own width, so that the number is
// never read back from a half-written one.
Q_ALWAYS_INLINE quint64 PaddedSlotNumber(const std::uint8_t* bytes, size_t size)
{
    if (size >= 8) {
        quint64 v = 0;
        std::memcpy(&v, bytes, 8);
        return v;
    }
    quint64 v = 0;
    size_t at = 0;
    if (size & 4) {
        quint32 part = 0;
        std::memcpy(&part, bytes, 4);
        v = part;
        at = 4;
    }
    if (size & 2) {
        quint16 part = 0;
        std::memcpy(&part, bytes + at, 2);
        v |= static_cast<quint64>(part) << (8 * at);
        at += 2;
    }
    if (size & 1)
        v |= static_cast<quint64>(bytes[at]) << (8 * at);
    return v;
}

// The bytes of one field of up to 16 as two numbers, zero-padded as
// PaddedSlotNumber pads them: read as whole words of 8 and masked where
// every record holds those words, else piece by piece.  A walk reads the
// same fields record after record.
struct TSlotWords
{
    size_t offset = 0;
    int size = 0;
    quint64 masks[2] = {0, 0};  // Masks[0] 0: piece by piece

    // RecordEnd: the bytes every record holds at least (RecordBytesEnd).
    void Set(size_t fieldOffset, int fieldSize, size_t recordEnd)
    {
        offset = fieldOffset;
        size = fieldSize;
        masks[0] = masks[1] = 0;
        const auto bytes = static_cast<size_t>(std::max(0, fieldSize));
        const size_t words = bytes > sizeof(quint64) ? 2 : 1;
        if (bytes == 0 || bytes > 2 * sizeof(quint64) || fieldOffset + words * sizeof(quint64) > recordEnd)
            return;
        const size_t first = std::min(bytes, sizeof(quint64));
        std::memset(&masks[0], 0xFF, first);
        std::memset(&masks[1], 0xFF, bytes - first);
    }
    Q_ALWAYS_INLINE void Read(const std::uint8_t* record, quint64& a, quint64& b) const
    {
        const std::uint8_t* bytes = record + offset;
        if (masks[0] != 0) {
            std::memcpy(&a, bytes, sizeof a);
            a &= masks[0];
            b = 0;
            // A second word only for a field of more than 8 bytes.
            if (masks[1] != 0) {
                std::memcpy(&b, bytes + sizeof a, sizeof b);
                b &= masks[1];
            }
            return;
        }
        const auto n = static_cast<size_t>(size);
        const size_t first = std::min(n, sizeof(quint64));
        a = PaddedSlotNumber(bytes, first);
        b = n > first ? PaddedSlotNumber(bytes + first, n - first) : 0;
    }
};

// The bytes every record of the data set holds at least: those of its
// stored fields.
size_t RecordBytesEnd(const KIVBinaryDataSet& dataset);

// The columns a walk found the fields' places in: the period of fixed
// columns (ScopedFixedColumns) and the data set's field list then.  What
// was worked out from those places holds while all three are the same.
struct TColumnsSeen
{
    std::uint64_t period = 0;  // 0: nothing worked out
    const TFieldDef* defs = nullptr;
    int fieldCount = 0;

    bool Holds(const KIVBinaryDataSet& dataset, std::uint64_t now) const
    {
        return now != 0 && now == period && dataset.FieldDefs().constData() == defs &&
               dataset.FieldCount() == fieldCount;
    }
    void Take(const KIVBinaryDataSet& dataset, std::uint64_t now)
    {
        period = now;
        defs = dataset.FieldDefs().constData();
        fieldCount = dataset.FieldCount();
    }
    void Forget() { period = 0; }
};

class TFieldSlotMemo
{
public:
    // Takes the table's fields as they are now and forgets every record.
    void Reset(IMxDBTable* table);
    // Whether the text of the field follows from its bytes.
    bool Comparable(int fieldNo) const
    {
        return fieldNo >= 1 && fieldNo < static_cast<int>(m_slots.size()) &&
               m_slots[static_cast<size_t>(fieldNo)].size > 0;
    }
    // True when the current record's bytes of the field equal those
    // remembered for it; the current bytes are remembered either way.
    // False for a field that is not comparable or not remembered yet.
    bool Unchanged(int fieldNo);
    // The same with the current record's bytes at hand (the data set's
    // CurrentRecordBytes, nullptr for none): a walk that asks for many
    // fields of a record takes them once.  Inline for the usual slot of up
    // to 8 bytes: a walk asks for every field of every record.
    bool Unchanged(int fieldNo, const std::uint8_t* record)
    {
        if (!Comparable(fieldNo))
            return false;
        Slot& slot = m_slots[static_cast<size_t>(fieldNo)];
        // A table changed since Reset compares nothing (and never reads
        // past the field's bytes).
        if (!record || fieldNo > m_dataset->FieldCount() || slot.size > 8)
            return unchangedWide(fieldNo, record);
        const TFieldDef& def = m_dataset->FieldDef(fieldNo);
        if (def.DataSize != slot.size || static_cast<size_t>(def.Offset) != slot.recordOffset)
            return unchangedWide(fieldNo, record);
        const std::uint8_t* now = record + slot.recordOffset;
        const quint64 current = PaddedSlotNumber(now, static_cast<size_t>(slot.size));
        if (slot.known && slot.number == current)
            return true;
        slot.number = current;
        std::memcpy(m_bytes.data() + slot.offset, now, static_cast<size_t>(slot.size));
        slot.known = true;
        return false;
    }
    // The current record's bytes of a comparable field, as remembered by
    // the last Unchanged of that field.
    std::string_view Bytes(int fieldNo) const;
    // Where a comparable field's bytes lay in the record at Reset.
    size_t RecordOffset(int fieldNo) const { return m_slots[static_cast<size_t>(fieldNo)].recordOffset; }

private:
    struct Slot
    {
        int size = 0;  // 0: not comparable
        size_t offset = 0;        // of the remembered bytes
        size_t recordOffset = 0;  // of the field's bytes in the record
        quint64 number = 0;       // the remembered bytes of up to 8, as PaddedSlotNumber
        bool known = false;
    };
    KIVBinaryDataSet* m_dataset = nullptr;
    std::vector<Slot> m_slots;  // by field number, [0] unused
    std::vector<char> m_bytes;

    // Unchanged for slots wider than 8 bytes and for a table changed
    // since Reset.
    bool unchangedWide(int fieldNo, const std::uint8_t* record);
};

// An answer that follows from one field's text alone (an empty catch, a
// known mesh), kept per stored bytes of the field for the records of one
// walk, during which the columns' settings stay as they are.  Off for a
// field whose text does not follow from its bytes (TFieldSlotMemo).
//
//     memo.Reset(table, fieldNo);            // at the walk's start
//     bool answer = false;
//     if (!memo.Find(record, answer))        // per record
//         memo.Take(answer = AskTheText());
class TFieldAnswerMemo
{
public:
    void Reset(IMxDBTable* table, int fieldNo);
    void Clear();
    bool On() const { return m_size > 0; }
    // The field whose bytes key the answers (0 while off).
    int FieldNo() const { return On() ? m_fieldNo : 0; }
    // True with the answer kept for the current record's bytes (Record:
    // the data set's CurrentRecordBytes); false when none is kept.
    bool Find(const std::uint8_t* record, bool& answer);
    // Keeps Answer for the bytes the last Find looked at, when it could
    // read them.
    void Take(bool answer);

private:
    static constexpr size_t kLimit = 1 << 14;
    KIVBinaryDataSet* m_dataset = nullptr;
    int m_fieldNo = 0;
    int m_size = 0;  // 0: off
    size_t m_offset = 0;
    // The bytes the last Find looked at: up to 16 as two numbers
    // (zero-padded), wider ones as a string.
    bool m_keyRead = false;
    quint64 m_key[2] = {0, 0};
    std::string m_wideKey;
    // The answer of the record before: records of a sample mostly repeat it.
    bool m_lastKnown = false;
    quint64 m_lastKey[2] = {0, 0};
    std::string m_lastWideKey;
    bool m_lastAnswer = false;
    // Keys of up to 16 bytes as two numbers, wider ones in a map.
    TShortKeyTable<bool> m_answers;
    std::unordered_map<std::string, bool> m_wide;
};
