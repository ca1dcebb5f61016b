#include "queries/FieldSlotMemo.h"

#include <algorithm>
#include <cstring>

#include "core/nodes/ModelInterfaces.h"
#include "core/store/KIVBinaryDataSet.h"

void TFieldSlotMemo::Reset(IMxDBTable* table)
{
    m_slots.clear();
    m_bytes.clear();
    m_dataset = table ? table->GetDataset() : nullptr;
    if (!m_dataset || !m_dataset->Active())
        return;
    const int count = m_dataset->FieldCount();
    m_slots.resize(static_cast<size_t>(count) + 1);
    size_t offset = 0;
    int widest = 0;
    for (int fieldNo = 1; fieldNo <= count; ++fieldNo) {
        const TFieldDef& def = m_dataset->FieldDef(fieldNo);
        if (def.InternalCalc || def.Synthetic || def.DataSize <= 0)
            continue;
        IMxDBColumn* column = table->GetColumnByFieldNo(fieldNo);
        if (column && (column->IsCalculated() || column->HasExpression()))
            continue;
        // The texts come from the column (FieldGetText) or from the store.
        IFieldTextHandler* handler = m_dataset->FieldTextHandler(fieldNo);
        if (handler && handler != dynamic_cast<IFieldTextHandler*>(column))
            continue;
        Slot& slot = m_slots[static_cast<size_t>(fieldNo)];
        slot.size = def.DataSize;
        slot.offset = offset;
        // Slots of up to 8 bytes take 8, zero-padded, compared as one number.
        offset += std::max(sizeof(quint64), static_cast<size_t>(def.DataSize));
        widest = std::max(widest, def.DataSize);
    }
    m_bytes.assign(offset, 0);
    m_scratch.assign(static_cast<size_t>(widest), 0);
}

bool TFieldSlotMemo::Unchanged(int fieldNo)
{
    if (!Comparable(fieldNo))
        return false;
    Slot& slot = m_slots[static_cast<size_t>(fieldNo)];
    // A table changed since Reset compares nothing (and never copies more
    // than the scratch holds).
    const auto size = static_cast<size_t>(slot.size);
    if (fieldNo > m_dataset->FieldCount() || m_dataset->FieldDef(fieldNo).DataSize != slot.size) {
        slot.known = false;
        return false;
    }
    char* remembered = m_bytes.data() + slot.offset;
    // Most slots are numbers of up to 8 bytes: read into one, compared as
    // one, and copied only when changed.
    if (size <= sizeof(quint64)) {
        quint64 before = 0, now = 0;
        if (!m_dataset->GetFieldData(fieldNo, &now)) {
            slot.known = false;
            return false;
        }
        std::memcpy(&before, remembered, sizeof before);
        if (slot.known && before == now)
            return true;
        std::memcpy(remembered, &now, sizeof now);
        slot.known = true;
        return false;
    }
    if (!m_dataset->GetFieldData(fieldNo, m_scratch.data())) {
        slot.known = false;
        return false;
    }
    if (slot.known && std::memcmp(remembered, m_scratch.data(), size) == 0)
        return true;
    std::memcpy(remembered, m_scratch.data(), size);
    slot.known = true;
    return false;
}

std::string_view TFieldSlotMemo::Bytes(int fieldNo) const
{
    if (!Comparable(fieldNo))
        return {};
    const Slot& slot = m_slots[static_cast<size_t>(fieldNo)];
    return {m_bytes.data() + slot.offset, static_cast<size_t>(slot.size)};
}
