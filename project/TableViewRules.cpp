/*
 * Computes column masks and Enter's next position from plain numbers.
 */
#include "project/TableViewRules.h"

#include <algorithm>

namespace {

qint64 FieldBit(int fieldNo)
{
    // Adding 32 keeps the shift non-negative: field -1 gives bit 31.
    return qint64(1) << (((fieldNo % 32) + 32) % 32);
}

}  // namespace

qint64 ShowFieldInMask(qint64 mask, int fieldNo)
{
    return mask | FieldBit(fieldNo);
}

qint64 HideFieldInMask(qint64 mask, int fieldNo)
{
    return (mask & qint64(0xFFFFFFFF)) & ~FieldBit(fieldNo);
}

TEnterStep EnterStep(int selected, int count)
{
    TEnterStep step;
    if (count <= 0)
        return step;
    step.NextRecord = selected + 1 == count;
    // From 3 of 4, 4 % 4 = 0 is raised to 1.
    step.Column = std::min(std::max((selected + 1) % count, 1), count - 1);
    return step;
}
