/*
 * Rounds numbers up or down, to integers or grid points.
 */
#include "core/KivMath.h"

#include <cmath>

double FloorOrCeil(bool roundUp, double x)
{
    return roundUp ? std::ceil(x) : std::floor(x);
}

double RoundToStep(bool roundUp, double x, double origin, double step)
{
    // With origin 2 and step 5, 18 becomes 17 rounding down and 22 rounding up.
    return origin + step * FloorOrCeil(roundUp, (x - origin) / step);
}
