#pragma once

#include <QList>
#include <QString>

class MxChartAxis;

// What the "Axis" page of a chart axis edits, read from its controls.  The
// page fills it and calls ApplyAxisPage; the rules live here so they run
// without widgets.
struct MxAxisPageValues
{
    int gap = 0;
    int angle = 0;
    bool defaultMin = true;
    bool defaultMax = true;
    // The category lists (not continuous axes); -1 without a choice.
    int minIndex = -1;
    int maxIndex = -1;
    // The edits (continuous axes): a number in the local separator, or a
    // date on a date axis.
    QString minText;
    QString maxText;
    bool defaultDecimals = true;
    int decimals = 0;
    bool thousandSep = false;
    // The interval spins and the default box take effect only while their
    // controls are enabled.
    bool intervalSpinsEnabled = false;
    int majorCount = 0;
    int minorPerMajor = 0;
    bool defaultIntervalsEnabled = false;
    bool defaultIntervals = true;
    bool scaleCategories = false;
    bool showIntervalValues = false;
    bool showZeroIntervalValues = false;
    int intervalValuesPos = 0;
    int majorTickLength = 0;
    int majorTickAlign = 0;
    int minorTickAlign = 0;
    bool defaultLabel = true;
    QString labelText;
    int labelPos = 1;
    int crossIndex = 0;
    // The chosen direction; -1 keeps the axis' own.
    int direction = -1;
};

// Writes the page into the edited axis and the axis of the same index of
// every chart linked to its chart, then keeps each chart's axes at right
// angles.  Every limit of every axis is read first: an unreadable date
// raises "'<text>' is not a valid date" before anything is written; an
// unreadable number counts 0.
void ApplyAxisPage(const MxAxisPageValues& values, MxChartAxis& edited);
// Raises what ApplyAxisPage would refuse, writing nothing (the property
// dialog checks every page before it applies any).
void CheckAxisPage(const MxAxisPageValues& values, MxChartAxis& edited);

// The axes Apply writes: the edited one first, then the linked charts'.
QList<MxChartAxis*> AxisPageAxes(MxChartAxis& edited);

// A limit as the page shows it: the date on a date axis (empty for NaN),
// B^x on a log-scaled axis with as many decimals as 1 / B^x has integer
// digits (none for x >= 0), else x with the axis' decimals, in the local
// decimal separator; either with more decimals where the limit needs them
// to read back as itself (1.25 on an axis of no decimals shows "1.25",
// never "1", which the next OK would store).  A missing limit (NaN, the
// no-data sentinels) shows nothing.
QString AxisLimitText(MxChartAxis& axis, double x);

// "Use 1000 separator" is offered when exactly one holds: the axis is
// axis 2 of a multiple-Y category chart; or it is no date axis and its
// larger limit exceeds 999 or it is log-scaled.
bool AxisThousandSepEnabled(MxChartAxis& axis);
// The interval gap is offered for axis 0 of a multiple-Y category chart
// and for the X axis of the category charts.
bool AxisGapEnabled(MxChartAxis& axis);
// The directions the page offers, in code order: a scale axis turns across
// the X axis, the X axis any way, axis 2 that is no scale axis along it.
QList<int> AxisDirectionChoices(MxChartAxis& axis);
