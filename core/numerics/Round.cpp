/*
 * Throws EConvertError on both paths, giving NaN its own message and quoting any other value.
 */
#include "core/numerics/Round.h"

#include <cmath>

#include "core/base/Error.h"

void RaiseNotRoundable(double value)
{
    if (std::isnan(value))
        throw EConvertError("Invalid floating point operation: cannot round NaN");
    throw EConvertError(QStringLiteral("Value %1 is out of the integer range").arg(value));
}
