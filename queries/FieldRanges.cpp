#include "queries/FieldRanges.h"

std::unique_ptr<AMxFieldRanges> CreateFieldRanges(IMxDBTable* table)
{
    Q_UNUSED(table);
    return nullptr;
}
