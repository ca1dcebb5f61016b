/*
 * Remembers the stored bytes of record fields, so that a caller can skip work when the same bytes
 * come again. TFieldSlotMemo keeps the last bytes of each field it can compare: Reset lays out the
 * slots, and each comparison that finds a difference takes the new bytes. TFieldAnswerMemo keeps
 * yes/no answers by the stored value of one field: after a miss in Find the caller works out the
 * answer and hands it to Take, which files it under the key Find read.
 */
#include "queries/FieldSlotMemo.h"

#include <algorithm>
#include <cstring>

#include "core/nodes/ModelInterfaces.h"
#include "core/store/KIVBinaryDataSet.h"

// Takes the furthest end, so the definitions may come in any order: fields of 4 bytes at 0 and 8
// bytes at 8 give 16. Without stored fields the result is 0.
size_t RecordBytesEnd(const KIVBinaryDataSet& dataset)
{
    size_t end = 0;
    for (const TFieldDef& def : dataset.FieldDefs()) {
        if (!def.InternalCalc && !def.Synthetic && def.DataSize > 0)
            end = std::max(end, static_cast<size_t>(def.Offset) + static_cast<size_t>(def.DataSize));
    }
    return end;
}

void TFieldSlotMemo::Reset(IMxDBTable* table)
{
    m_slots.clear();
    m_bytes.clear();
    m_dataset = table ? table->GetDataset() : nullptr;
    if (!m_dataset || !m_dataset->Active())
        return;
    const int count = m_dataset->FieldCount();
    // Field numbers start at 1, so slot 0 stays unused.
    m_slots.resize(static_cast<size_t>(count) + 1);
    size_t offset = 0;
    for (int fieldNo = 1; fieldNo <= count; ++fieldNo) {
        const TFieldDef& def = m_dataset->FieldDef(fieldNo);
        if (def.InternalCalc || def.Synthetic || def.DataSize <= 0)
            continue;
        IMxDBColumn* column = table->GetColumnByFieldNo(fieldNo);
        if (column && (column->IsCalculated() || column->HasExpression()))
            continue;
        // The texts come from the column (FieldGetText) or from the store.
        IFieldTextHandler* handler = m_dataset->FieldTextHandler(fieldNo);
        // Another handler may make the text from more than the field's bytes, so equal bytes would
        // not prove equal texts.
        if (handler && handler != dynamic_cast<IFieldTextHandler*>(column))
            continue;
        // Sizes 4, 20 and 8 get offsets 0, 8 and 28, in 36 bytes altogether; an offset need not be
        // a multiple of 8.
        Slot& slot = m_slots[static_cast<size_t>(fieldNo)];
        slot.size = def.DataSize;
        slot.offset = offset;
        slot.recordOffset = static_cast<size_t>(def.Offset);
        // Slots of up to 8 bytes take 8, zero-padded, compared as one number.
        offset += std::max(sizeof(quint64), static_cast<size_t>(def.DataSize));
    }
    m_bytes.assign(offset, 0);
}

bool TFieldSlotMemo::Unchanged(int fieldNo)
{
    return Unchanged(fieldNo, m_dataset ? m_dataset->CurrentRecordBytes() : nullptr);
}

// Asking also takes the bytes: a second call with the same record returns true. The field number
// must have a slot, as the index is not checked here.
bool TFieldSlotMemo::unchangedWide(int fieldNo, const std::uint8_t* record)
{
    Slot& slot = m_slots[static_cast<size_t>(fieldNo)];
    const auto size = static_cast<size_t>(slot.size);
    if (!record || fieldNo > m_dataset->FieldCount()) {
        slot.known = false;
        return false;
    }
    const TFieldDef& def = m_dataset->FieldDef(fieldNo);
    // After a change of layout the remembered bytes may belong to another place, so they are
    // forgotten.
    if (def.DataSize != slot.size || static_cast<size_t>(def.Offset) != slot.recordOffset) {
        slot.known = false;
        return false;
    }
    char* remembered = m_bytes.data() + slot.offset;
    const std::uint8_t* now = record + slot.recordOffset;
    // Known comes first because the buffer starts zeroed: a first record holding zeros would
    // otherwise pass as unchanged.
    if (slot.known && std::memcmp(remembered, now, size) == 0)
        return true;
    std::memcpy(remembered, now, size);
    slot.known = true;
    return false;
}

// The view shows the remembered bytes, without padding, and ends with the next Reset; a later
// comparison may overwrite what it shows.
std::string_view TFieldSlotMemo::Bytes(int fieldNo) const
{
    if (!Comparable(fieldNo))
        return {};
    const Slot& slot = m_slots[static_cast<size_t>(fieldNo)];
    return {m_bytes.data() + slot.offset, static_cast<size_t>(slot.size)};
}

void TFieldAnswerMemo::Clear()
{
    m_dataset = nullptr;
    m_fieldNo = 0;
    m_size = 0;
    m_keyRead = false;
    m_lastKnown = false;
    m_answers.Clear();
    m_wide.clear();
}

// A temporary slot memo decides whether the field qualifies, so both memos follow the same rules.
void TFieldAnswerMemo::Reset(IMxDBTable* table, int fieldNo)
{
    Clear();
    TFieldSlotMemo fieldSlots;
    fieldSlots.Reset(table);
    if (!fieldSlots.Comparable(fieldNo))
        return;
    m_dataset = table->GetDataset();
    const TFieldDef& def = m_dataset->FieldDef(fieldNo);
    m_fieldNo = fieldNo;
    m_size = def.DataSize;
    m_offset = static_cast<size_t>(def.Offset);
}

// False leaves the answer untouched and means either an unknown value or an unreadable key;
// m_keyRead tells Take which.
bool TFieldAnswerMemo::Find(const std::uint8_t* record, bool& answer)
{
    m_keyRead = false;
    if (!On() || !record)
        return false;
    // A table changed since Reset answers nothing.
    if (m_fieldNo > m_dataset->FieldCount())
        return false;
    const TFieldDef& def = m_dataset->FieldDef(m_fieldNo);
    if (def.DataSize != m_size || static_cast<size_t>(def.Offset) != m_offset)
        return false;
    const std::uint8_t* bytes = record + m_offset;
    const auto size = static_cast<size_t>(m_size);
    m_keyRead = true;
    // A 12-byte field gives its first 8 bytes and its padded last 4; a 4-byte field gives its
    // number and 0.
    if (size <= 2 * sizeof(quint64)) {
        m_key[0] = PaddedSlotNumber(bytes, std::min(size, sizeof(quint64)));
        m_key[1] = size > sizeof(quint64) ? PaddedSlotNumber(bytes + sizeof(quint64), size - sizeof(quint64)) : 0;
        if (m_lastKnown && m_key[0] == m_lastKey[0] && m_key[1] == m_lastKey[1]) {
            answer = m_lastAnswer;
            return true;
        }
        const bool* found = m_answers.Find(m_key[0], m_key[1]);
        if (!found)
            return false;
        answer = *found;
    } else {
        m_wideKey.assign(reinterpret_cast<const char*>(bytes), size);
        if (m_lastKnown && m_wideKey == m_lastWideKey) {
            answer = m_lastAnswer;
            return true;
        }
        const auto found = m_wide.find(m_wideKey);
        if (found == m_wide.end())
            return false;
        answer = found->second;
        m_lastWideKey = m_wideKey;
    }
    m_lastKey[0] = m_key[0];
    m_lastKey[1] = m_key[1];
    m_lastKnown = true;
    m_lastAnswer = answer;
    return true;
}

// Belongs right after the Find that missed, since another Find replaces the key. The key is used
// once.
void TFieldAnswerMemo::Take(bool answer)
{
    if (!m_keyRead)
        return;
    m_keyRead = false;
    if (static_cast<size_t>(m_size) <= 2 * sizeof(quint64)) {
        // A full table takes no more values, but the answer is still remembered below as the last
        // one, so a run of equal values is still answered.
        if (m_answers.Size() < kLimit)
            m_answers.Insert(m_key[0], m_key[1], answer);
    } else {
        if (m_wide.size() < kLimit)
            m_wide.emplace(m_wideKey, answer);
        m_lastWideKey = m_wideKey;
    }
    m_lastKey[0] = m_key[0];
    m_lastKey[1] = m_key[1];
    m_lastKnown = true;
    m_lastAnswer = answer;
}
