#pragma once

// Small numeric helpers shared by the numerics, dates and axes.

// ceil(x) when roundUp, else floor(x).
double FloorOrCeil(bool roundUp, double x);
// origin + step * FloorOrCeil(roundUp, (x - origin) / step): snaps a value
// to a grid of steps.
double RoundToStep(bool roundUp, double x, double origin, double step);
