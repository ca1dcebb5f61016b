#pragma once

#include <QList>

// Which report axes the series dialog offers variables of, and which axes
// get a class choice, from the chart's plot type and the table dimensions
// it shows: a fixed table of 51 rows.  Axes: 0 rows, 1 columns, 2 pages.
inline constexpr int kNoDimension = 255;

// The axes whose variables may be chosen: those of every matching row;
// with none and a second dimension, the pages axis.
QList<int> SeriesVariableAxes(int plotType, int xDim, int yDim, int plotAxis);
// The axes that get a class choice for a variable on VarAxis, in the order
// rows, columns, pages: those of the matching rows of that variable axis;
// with none and a second dimension, the pages axis unless the pages are
// on X.
QList<int> SeriesIndexAxes(int plotType, int xDim, int yDim, int plotAxis, int varAxis);

// The X dimensions of the rows of a plot type (double-Y types folded onto
// single-Y), and the Y dimensions of the rows of a plot type with that X
// dimension; each in the order 0, 1, 2, without kNoDimension.
QList<int> DimensionTableXDims(int plotType);
QList<int> DimensionTableYDims(int plotType, int xDim);

// What the chart type page passes for the plot axis a series is defined
// against: axis 0 of a multiple-Y chart is a single-Y chart of the same
// kind without a second dimension; axis 2 of a double-Y chart is axis 0.
struct MxSeriesDialogChoice
{
    int PlotType;
    int YDim;
    int PlotAxis;
};
MxSeriesDialogChoice AdjustSeriesDialogChoice(int plotType, int yDim, int plotAxis);
