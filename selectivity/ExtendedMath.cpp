/*
 * Turns a NaN or infinity into the exception ending the run.
 */
#include "selectivity/ExtendedMath.h"

void ThrowNonFinite(Extended x)
{
    throw EFloatingPointError(std::isnan(x) ? fpmsg::kInvalid : fpmsg::kOverflow);
}
