#pragma once

#include <memory>

#include <QList>

#include "queries/RecordsSpooler.h"

class MxDBTable;

// A request to sort a table's records, filled by the sort page: the fields
// to sort by (numbers, most significant first), the direction, the page's
// "Sort with index" (records with equal keys keep their former order; the
// table's sort keeps it either way), and the range of records (From, To
// of a records walk that marks the range in the table's view while it
// lives, from the current record at first).
struct TSortInfo
{
    explicit TSortInfo(MxDBTable& table);
    ~TSortInfo();
    TSortInfo(const TSortInfo&) = delete;
    TSortInfo& operator=(const TSortInfo&) = delete;

    MxDBTable& Table;
    QList<int> Fields;
    bool Ascending = true;
    bool WithIndex = true;
    std::unique_ptr<MxRecordsSpooler> Range;
};
