#pragma once

#include <QString>

namespace pavrel {

class PavrelEngine;
class TGrafUtil;
struct PlotState;

// The decimals of the class-bound labels: 0 for a whole width, 1 for other
// widths of 1 or more, below 1 one more than the position of the first
// significant digit (0.5 gives 2, 0.05 gives 3).
int ClassLabelDecimals(double width);
// Every how many bounds a label stands: each below 16 classes, else every
// classes div 10 + max(decimals, 1)-th.
int ClassLabelStep(int classes, int decimals);

// The title of a histogram view of the slot (kinds 1 to 6).
QString HistogramViewTitle(PavrelEngine& engine, int kind, int slot);

// The largest class value over the shown classes: plus the SE with the box
// plot, plus t x SE with intervals (over classes with positive value and
// SE).
double MaxOfClassMeans(PavrelEngine& engine, const double* values, bool box, bool intervals);

// Draws the histogram view of a kind (1 bootstrap, 2 delta, 3 frequency,
// 4 to 6 by row variable) for the slot the view was prepared for, from the
// work arrays and classes the engine prepared.  Nothing is drawn for a
// group with fewer than two values.
void DrawHistogram(TGrafUtil& g, PavrelEngine& engine, PlotState& state, int kind, int slot);

}  // namespace pavrel
