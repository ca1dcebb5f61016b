#pragma once

#include <QFont>
#include <QString>

namespace pavrel {

// The switches of the group plot (the plot window's " Options ").
struct GroupPlotOptions
{
    bool Arithmetic = true, Pennington = false, AritBoot = false, PennBoot = false;
    bool Box = true, Intervals = true, NumberLabels = false, StatLabels = false;
    bool Grid = false, VerticalGrid = false, PlotLegend = true, GroupLegend = true;
    bool VerticalNames = false;
    int RightMargin = 0;
    int First = 0, Last = 0;  // shown slots First + 1 .. Last
    bool RecomputeY = true;   // the Y maximum is taken again at the next drawing
    double YMax = 0;          // the maximum the axis top is made from
};

// The switches of the histogram views (the plot window's "-Options ").
struct HistogramOptions
{
    bool Panel = true, Relative = false, NumberLabels = false, PercentLabels = false;
    bool Grid = false, Outliers = false, Box = false, Intervals = false, MeanLabels = false;
    bool SpreadLabels = false;  // "&SE or" / "CV Display": one spread label
    bool CVDisplay = false;     // the spread label is the CV, not the SE
    bool ClassMeans = false;    // the view shows class means (kinds 4 to 6)
    int RightMargin = 0;
};

// What the plot window shows and how: the shared plot font, both option
// sets, and the view it was prepared for.
struct PlotState
{
    QFont PlotFont;
    GroupPlotOptions Group;
    HistogramOptions Histogram;
    // The group a histogram view was prepared for: redraws, titles and
    // entries stay with it whatever the main window selects meanwhile.
    int ViewSlot = 0;
    bool DeltaCommand = false;  // the view was started by the delta command
    bool Cancelled = false;     // a dialog of the view was cancelled
    QString InfoText;           // what the info panel says about the view shown
};

}  // namespace pavrel
