#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class IMxDBTable;
class KIVBinaryDataSet;

// The stored bytes of a table's fields in the record a walk looked at
// last.  A field whose text is made from its stored bytes alone (a stored
// field of a column without an expression, shown by its column or by the
// store) shows the same text as long as its bytes are the same, so a walk
// that only needs to know whether a text changed can skip making it.
// Fields whose text comes from elsewhere (calculated columns, the record
// number, a text handler other than the field's column) never count as
// unchanged.  Equal texts may still have different bytes (-0 and 0, what
// follows the end of a string): a changed field's text is to be compared.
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
    // The current record's bytes of a comparable field, as remembered by
    // the last Unchanged of that field.
    std::string_view Bytes(int fieldNo) const;

private:
    struct Slot
    {
        int size = 0;  // 0: not comparable
        size_t offset = 0;
        bool known = false;
    };
    KIVBinaryDataSet* m_dataset = nullptr;
    std::vector<Slot> m_slots;  // by field number, [0] unused
    std::vector<char> m_bytes;
    std::vector<char> m_scratch;
};
