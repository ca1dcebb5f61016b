/*
 * Builds a sort request that owns its range walk and borrows its table.
 */
#include "project/SortInfo.h"

#include "project/DBTable.h"

TSortInfo::TSortInfo(MxDBTable& table)
    : Table(table), Range(std::make_unique<MxRecordsSpooler>(nullptr, &table, 1))
{
}

TSortInfo::~TSortInfo() = default;
