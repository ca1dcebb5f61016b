#pragma once

#include <QString>

namespace pavrel {

class PavrelEngine;
class TGrafUtil;
struct GroupPlotOptions;
struct PlotState;

// Series bits of the group plot, drawn side by side in this order.
enum SeriesBit { SeriesArithmetic = 1, SeriesPennington = 2, SeriesAritBoot = 4, SeriesPennBoot = 8 };

int SetSeriesFlags(const GroupPlotOptions& options);

// One series' figures for a group.  Present is false for a bootstrap that
// has not run for the group: its slot stays empty.
struct SeriesValue
{
    bool Present = false;
    int Colour = 3;
    double Value = 0, Spread = 0, Lower = 0, Upper = 0, NumberLabel = 0;
};
// The next series still set in flags (bit order) for the slot; clears it.
SeriesValue NextSeriesValue(PavrelEngine& engine, int slot, int& flags);

// The largest mean (plus t x SE with intervals when mean and SE are
// positive) over the shown slots, of the arithmetic or Pennington values.
double MaxOfMeans(PavrelEngine& engine, bool pennington, bool intervals, int first, int last);

// The group plot's axis maximum: recomputed when asked, or the user's
// highest Y value v (kept as v - 1 when v >= 1 so the top comes back as v).
void SetUserYMax(GroupPlotOptions& options, double v);

// Draws the group plot of the shown groups.
void ShowGroupPlot(TGrafUtil& g, PavrelEngine& engine, PlotState& state);

}  // namespace pavrel
