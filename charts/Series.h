#pragma once

#include <QObject>
#include <QStringList>

#include "charts/ChartInterfaces.h"

// A data series of a chart: the points one meta-series shows on one page
// (owned by the meta-series), or the categories of a category axis (owned
// by the chart, then without a meta-series).  The chart builds them from
// its meta-series; trends, regions, the meta-series and the control pane
// ask them what is declared here.
class AMxSeries : public QObject, public IMxCategorySeries
{
public:
    using QObject::QObject;

    // The number of visible points (0 for an empty category series).
    virtual int GetCount() const = 0;
    // The label of category Index (what lists of categories show).
    virtual QString GetCategoryLabel(int index) const = 0;
    // Some point took a missing (or zero) x from the X meta-series, as the
    // last totals and range calculation found.
    virtual bool HasMissingX() const = 0;
    // Some point has no plotted value (set together with HasMissingX).
    virtual bool HasUnplottedX() const = 0;
    // Refills the series' trend instances from its usable points, one per
    // weight power of the meta-series' trend (three for the 95 % band),
    // and fits them when Fit is set.
    virtual void CalculateTrends(bool fit) = 0;
    // One line per category of the axis: the number (a leading blank
    // below 10), ": ", the page label and " - " when there is one, and the
    // category label.
    virtual void GetLegendText(QStringList& lines) const = 0;
};
