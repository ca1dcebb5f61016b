#pragma once

#include <QtGlobal>

#include "charts/base/ChartObjects.h"

class IMxChartAnalysis;
class MxSeries;

// What the chart axes and data series ask of the chart node that owns
// them, beyond what every chart answers: its analysis, the category
// series, the settings an axis offers on its own pages, and the numbers
// under which the series keep answers while a drawing is open.  The chart
// node (MxChart) is its one implementation; a stand-in chart that is not
// one gives the axes none.
class AMxChartSettings : public IChart
{
public:
    // The analysis whose table the chart shows; none for a plain chart.
    virtual IMxChartAnalysis* GetChartAnalysis() const = 0;
    virtual bool GetConvertToAge() const = 0;
    virtual MxSeries* GetXCategorySeries() const = 0;
    virtual MxSeries* GetYCategorySeries() const = 0;
    // Both Y axes show percentages from the same minimum in opposite
    // directions (a double-Y plot drawn as a mirror).
    virtual bool HasMirroredYAxes() const = 0;

    virtual bool GetZCentered() const = 0;
    virtual void SetZCentered(bool v) = 0;
    virtual bool GetShowCategoriesLegend() const = 0;
    virtual void SetShowCategoriesLegend(bool v) = 0;
    virtual bool GetCategoryAsObjectText() const = 0;
    virtual void SetCategoryAsObjectText(bool v) = 0;
    virtual bool GetVerticalObjectText() const = 0;
    virtual void SetVerticalObjectText(bool v) = 0;
    virtual bool GetShowZScaleLegend() const = 0;
    virtual void SetShowZScaleLegend(bool v) = 0;

    // While a cache bracket is open the series keep the answers that cannot
    // change before it closes (split slots, stack neighbours, stacked tops)
    // under this number; every bracket and every rebuild of the series
    // starts a new one.  0 outside the brackets: nothing is kept.  Asked
    // for every value drawn, so not virtual.
    quint64 GetCacheGeneration() const { return m_cacheDepth > 0 && !m_buildingSeries ? m_cacheGeneration : 0; }
    // While a drawn-values bracket is open the series keep the values the
    // drawing reads (MxSeries::DrawnValues) under this number; 0 while no
    // bracket is open or the series are built.
    quint64 GetDrawnGeneration() const { return m_drawnDepth > 0 && !m_buildingSeries ? m_drawnGeneration : 0; }
    // While the chart builds its series, a number of its own (0 otherwise):
    // the axes, their series ids and the analysis' table stay as they are
    // until it ends; only each series' own first index and category starts
    // move.
    quint64 GetBuildGeneration() const { return m_buildingSeries ? m_cacheGeneration : 0; }

protected:
    int m_cacheDepth = 0;
    quint64 m_cacheGeneration = 1;
    bool m_buildingSeries = false;
    int m_drawnDepth = 0;
    quint64 m_drawnGeneration = 1;
};
