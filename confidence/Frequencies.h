#pragma once

#include <array>

#include "confidence/PavrelEngine.h"

namespace pavrel {

// The log view of a group: its values inside the limits, sorted, become
// ln(x + 1), or with delta ln(x) for x > 0 (zeros stay 0 and are left out
// of the view from FirstPositive on).  Sets LogValuesMean, LogValuesSE, the
// range and the title and draws the histogram of kind 2; with at most one
// value in the view it only traces that it gave up.  n is the group's N.
void LogFrequencies(PavrelEngine& engine, int slot, int n, bool delta);

// The classes of a histogram: NClasses classes Width wide from Start to
// End, which lie Range apart.
struct ClassLayout
{
    double Start = 0, End = 0;
    int NClasses = 0;
    double Width = 0, Range = 0;
};
// The class layout of the values from start to end.  Without
// fixedInterval: the nClasses classes share the range, width = range /
// nClasses.  With it: the classes are interval wide, start at the multiple
// of the whole width at or below start and end at the first multiple at or
// above end; the width doubles until at most 200 classes remain.
ClassLayout FrequencyClasses(bool fixedInterval, double start, double end, int nClasses,
                             double interval);

// Classes the sorted classBy[first - 1 .. last - 1] (first counts from 1)
// into Histogram().ClassCount, and sums the parallel values into ClassSum:
// countOnly counts (and keeps in ClassSE the first row variable of the
// last value of a class); otherwise ClassSum becomes the class mean and
// ClassSE, with sumSquares, the SE of the class mean (else the first row
// variable).  The layout comes from FrequencyClasses over ClassStart and
// ClassEnd; Statistics().Sum[slot] becomes the sum of the class means.
void CountFrequencies(PavrelEngine& engine, int slot, int first, int last, bool sumSquares,
                      bool countOnly, const double* rowVariables, const double* values,
                      const double* classBy);

// The counts of the sorted source[first - 1 .. last - 1] (the bootstrap
// estimates) by class, with the layout of the histogram classes.
std::array<double, kMaxClasses> CountClassValues(HistogramClasses& classes, int first, int last,
                                                 const double* source);

// Prepares and draws a distribution by the row variables: kind 4 the
// selected group classed by the second row variable (width 50; values
// whose sample unit has none are left out), kind 5 the second row
// variable itself (slot 0, width 50, counts), kind 6 the group classed by
// the first row variable (one class per whole value of its span, at most
// 200).
void PhysicalDistribution(PavrelEngine& engine, int kind, int slot);

}  // namespace pavrel
