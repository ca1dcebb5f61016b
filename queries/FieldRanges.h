#pragma once

#include <cstdint>
#include <memory>

#include <QString>

class IMxDBTable;
class IMxQuery;

// The smallest and largest value of one field met during a data walk.
class AMxFieldRangeEntry
{
public:
    virtual ~AMxFieldRangeEntry() = default;
    virtual QString GetMin() const = 0;
    virtual QString GetMax() const = 0;
    virtual QString GetRangeText() = 0;
    virtual QString GetDisplayText(bool withRestriction) = 0;
    virtual void SetMin(const QString& text) = 0;
    virtual void SetMax(const QString& text) = 0;
    virtual bool IsRestricted() = 0;
};

// One range entry per field of a table, widened record by record by a data
// spooler; the query tells which fields it restricts.
class AMxFieldRanges
{
public:
    virtual ~AMxFieldRanges() = default;
    virtual IMxQuery* GetQuery() const = 0;
    // Entry Index (field number Index + 1); nullptr outside the list.
    virtual AMxFieldRangeEntry* GetEntry(int index) const = 0;
    virtual int GetEntryCount() const = 0;
    virtual void SetQuery(IMxQuery* query) = 0;
    // Widens the entries of the fields in Mask (bit n = field n) with the
    // table's current record.
    virtual void AddRecord(std::int32_t mask) = 0;
    // One empty entry per field of the table.
    virtual void Reset() = 0;
};

// The ranges a data spooler keeps over Table; nullptr while the system has
// no field ranges (the spooler then keeps none).
std::unique_ptr<AMxFieldRanges> CreateFieldRanges(IMxDBTable* table);
