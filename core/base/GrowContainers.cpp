/*
 * Raises the two index failures of growdetail::Offset, which tests the upper limit before the
 * lower bound.
 */
#include "core/base/GrowContainers.h"

namespace growdetail {

void RaiseIndexOverflow()
{
    throw EOverflowError("Index overflow error!");
}

void RaiseBelowLowerBound(int index, int lowerBound)
{
    throw MxException(
        QStringLiteral("Index %1 is below the lower bound %2").arg(index).arg(lowerBound));
}

}  // namespace growdetail
