#pragma once

#include <bitset>

#include <QList>
#include <initializer_list>

#include <QString>

// The options of charts and of their parts, one number each.  Members 0..19
// belong to chart axes, 20..50 to series, 52..61 to charts, 62..65 to
// diagrams, 51 and 66..69 to analysis charts; 70..72 are unused (empty
// caption).  The numbers are stored in project files: never reorder.
enum MxChartOption : unsigned char {
    coShowAxis = 0,
    coContinuous,
    coAxisLine,
    coMajorGrid,
    coIntervalGrid,
    coAxisLabel,
    coTickText,
    coRotateTickText,
    coMinorTicks,
    coMajorTicks,
    coSplitSeries = 10,
    coStackSeries,
    coReverseStackOrder,
    coLogTransformation,
    coLogScaledAxis,
    coPowerOf10Ticks,
    coPercentageDisplay,
    coTimeIntervals,
    coShowZScaleLegend,
    coZeroLine,
    coShowSeries = 20,
    coShowLegend,
    coStandardErrorInterval,
    coStandardDeviationInterval,
    coConfidenceInterval95,
    coConfidenceBand95,
    coIntervalCrossBars,
    coUpperLimitOnly,
    coShowSampleSize,
    coShowXYValues,
    coShowYDeviation = 30,
    coVerticalText,
    coBarPlot,
    coSmoothedAreaBars,
    coInterpolateAreaBars,
    coLinePlot,
    coInterpolateLines,
    coScatterPlot,
    coBubblePlot,
    coTrendCurve,
    coExtrapolateTrend = 40,
    coShowTrendLegend,
    coFixedTrendLegendPosition,
    coTrendConfidenceInterval,
    coShowExcludedDataPoints,
    coLineBetweenExcludedDataPoints,
    coShowExcludedRegions,
    coShowOutliers,
    coShowTotals,
    coElefanRestructure,
    coPlotVbgf = 50,
    coAllPages,
    coShowChartTitle,
    coShowSeriesLegend,
    coDefaultSeriesLegendPosition,
    coShowXCategoriesLegend,
    coCategoryAsObjectText,
    coVerticalObjectText,
    coShowMeanLegend,
    coDefaultMeanLegendPosition,
    coZAxisCenteredInXGroup = 60,
    coConvertToAge,
    coShowTitle,
    coShowSubtitle1,
    coShowSubtitle2,
    coShowDiagramLegend,
    coUseBAsExponent,
    coShow50Percentile,
    coShow25And75Percentiles,
    coShowHorizontalPercentileLine,
    coUnused70 = 70,
    coUnused71,
    coUnused72,
};

constexpr int ChartOptionCount = 73;

// The caption of an option; empty for 70..72 and for numbers outside 0..72.
QString ChartOptionCaption(int option);

// A set of chart options.
class MxChartOptionSet
{
public:
    MxChartOptionSet() = default;
    MxChartOptionSet(std::initializer_list<MxChartOption> options)
    {
        for (MxChartOption o : options)
            include(o);
    }

    bool contains(MxChartOption option) const { return m_bits.test(option); }
    void include(MxChartOption option) { m_bits.set(option); }
    void exclude(MxChartOption option) { m_bits.reset(option); }
    void set(MxChartOption option, bool on) { m_bits.set(option, on); }
    bool isEmpty() const { return m_bits.none(); }
    int count() const { return static_cast<int>(m_bits.count()); }

    MxChartOptionSet& operator+=(const MxChartOptionSet& other)
    {
        m_bits |= other.m_bits;
        return *this;
    }
    MxChartOptionSet& operator-=(const MxChartOptionSet& other)
    {
        m_bits &= ~other.m_bits;
        return *this;
    }
    MxChartOptionSet& operator*=(const MxChartOptionSet& other)
    {
        m_bits &= other.m_bits;
        return *this;
    }
    friend MxChartOptionSet operator+(MxChartOptionSet a, const MxChartOptionSet& b) { return a += b; }
    friend MxChartOptionSet operator-(MxChartOptionSet a, const MxChartOptionSet& b) { return a -= b; }
    friend MxChartOptionSet operator*(MxChartOptionSet a, const MxChartOptionSet& b) { return a *= b; }
    friend bool operator==(const MxChartOptionSet& a, const MxChartOptionSet& b) = default;

private:
    std::bitset<ChartOptionCount> m_bits;
};

// The number of members of the set.
int CountChartOptions(const MxChartOptionSet& set);
// The members in ascending order.
QList<int> ChartOptionMembers(const MxChartOptionSet& set);
// The member that is the n-th (from 0) in ascending order; 255 when the set
// has fewer members (or n is negative).
int NthChartOption(int n, const MxChartOptionSet& set);
