#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include <QObject>
#include <QStringList>

#include "charts/base/ChartObjects.h"

class AMxMetaSeries;
class AMxChartSettings;
class MxChartAxis;
class MxTrendInstance;

// The values a point of a series is asked for (GetValue's kinds).  A
// category series answers kinds 0..3 with category positions.
namespace SeriesValue {
enum : int {
    Raw = 0,         // the value; the category width of a category series
    Base = 1,        // bar base; category start
    Top = 2,         // bar top; category end
    Plotted = 3,     // plotted value; category centre
    LeftEdge = 4,    // area-bar edge heights
    RightEdge = 5,
    NeighbourLeft = 6,  // the stacked neighbour's edges
    NeighbourRight = 7,
    SELow = 8,
    SEHigh = 9,
    SDLow = 10,
    SDHigh = 11,
    CILow = 12,
    CIHigh = 13,
    Count = 14,      // number of observations N
    Text = 15,       // the value a point's text shows
    IntervalStart = 16,  // the point's time interval, day numbers
    IntervalEnd = 17,
};
}

// The data series of a chart: the points one meta-series shows along the
// chart's X axis (or along Y axis 0 in a multiple-Y chart), or, without a
// meta-series, the categories of a category axis.  It turns the raw values
// a subclass gives (GetDataValue) into what is plotted: stacks, split
// slots, whiskers, percentages, logs, scaled values and ages.
//
//   class MySeries : public MxSeries {          // raw kinds 0, 10/11, 14..17
//       using MxSeries::MxSeries;
//       double GetDataValue(int i, int kind, AMxMetaSeries* m) const override;
//   };
//   chart->CreateSeries(...) returns one; the chart calls CalcTotalsAndRange.
class MxSeries : public AMxSeries
{
public:
    MxSeries(QObject* owner, MxChartAxis* axis, AMxMetaSeries* metaSeries, int seriesIndex);
    ~MxSeries() override;

    int GetCount() const override { return m_lastIndex - m_firstIndex + 1; }
    QString GetCategoryLabel(int) const override { return QString(); }
    virtual QString GetCategoryKey(int) const { return QString(); }
    virtual QString GetPageLabel(int) const { return QString(); }
    double GetMinValue();
    double GetMaxValue();
    int GetFirstIndex() const { return m_firstIndex; }
    int GetLastIndex() const { return m_lastIndex; }
    AMxMetaSeries* GetMetaSeries() const { return m_metaSeries; }
    int GetSeriesIndex() const { return m_seriesIndex; }
    MxChartAxis* GetAxis() const { return m_axis; }
    // False when a zero value means the point is not plotted.
    virtual bool IsPlotted() const { return true; }
    bool GetSpansIntervals() const { return m_spansIntervals; }
    int GetFirstStart() const { return m_firstStart; }
    int GetLastEnd() const { return m_lastEnd; }
    const std::vector<std::unique_ptr<MxTrendInstance>>& GetTrendInstances() const { return m_trendInstances; }
    double GetStackedTotal() const { return m_stackedTotal; }
    double GetTotal() const { return m_total; }
    bool HasMissingPoints() const { return m_hasMissingPoints; }
    bool HasUnplottedPoints() const { return m_hasUnplottedPoints; }
    bool HasMissingX() const override { return m_hasMissingPoints; }
    bool HasUnplottedX() const override { return m_hasUnplottedPoints; }
    void SetSeriesIndex(int index) { m_seriesIndex = index; }
    // Moves the first point: every kept value moves with it.
    void SetFirstIndex(int index);
    void SetLastIndex(int index) { m_lastIndex = index; }

    // The extreme of the plotted values with the whiskers' reach; 0 without
    // points, NaN when no point has a value.
    double CalcMinMax(bool max);
    // The value of a kind at point Index, asked for Meta (a category
    // position for that meta-series' split slot; none for the whole
    // category), transformed for display when Transform is set.
    double GetValue(int index, int kind, AMxMetaSeries* meta, bool transform) const;
    // IMxCategorySeries: the untransformed value.
    double GetValue(int index, int kind) const override { return GetValue(index, kind, nullptr, false); }
    // What GetValue(i, Kind, Meta, Transform) gives at the points 0 ..
    // Count - 1, worked out in one sweep while the chart's drawn values are
    // open (one drawing) and kept until they close; none while they are
    // closed or for a kind beyond the point's values.  A category series
    // keeps one array for all meta-series at the same split place and gap.
    const std::vector<double>* DrawnValues(int kind, AMxMetaSeries* meta, bool transform, int count) const;
    // Frees what DrawnValues kept (the chart closes its drawn values).
    void DropDrawnValues() const;
    // The point lies outside the axes' ranges (a NaN coordinate counts).
    bool IsOutsideAxes(int index) const;
    // The same with the point's plotted value (kind 3, transformed, for the
    // meta-series) already at hand.
    bool IsOutsideAxes(int index, double plotted) const;
    // And with the category's centre (kind 3 of the category series,
    // transformed, for no meta-series) at hand as well.
    bool IsOutsideAxes(double centre, double plotted) const;
    // Only the X half of IsOutsideAxes: on a continuous X axis the
    // category's centre is missing or outside the axis' range.
    bool IsOutsideXAxis(int index) const;
    // The ranges IsOutsideAxes(centre, plotted) holds the point against,
    // looked up once for the points of a drawing (its axes stay put).
    struct AxesLimits
    {
        bool continuousX = false;  // the series' axis is continuous
        double xMin = 0;
        double xMax = 0;
        bool metaAxis = false;  // the meta-series has an axis
        double yMin = 0;
        double yMax = 0;

        bool OutsideX(double centre) const
        {
            return continuousX && (std::isnan(centre) || centre < xMin || centre > xMax);
        }
        bool OutsideY(double plotted) const
        {
            return metaAxis && (std::isnan(plotted) || plotted < yMin || plotted > yMax);
        }
        // IsOutsideAxes(Centre, Plotted).
        bool Outside(double centre, double plotted) const { return OutsideX(centre) || OutsideY(plotted); }
    };
    AxesLimits GetAxesLimits() const;
    virtual void CalcTotalsAndRange();
    void ResetMinMax();
    void CalculateTrends(bool fit) override;
    void GetLegendText(QStringList& lines) const override;
    virtual std::unique_ptr<MxTrendInstance> CreateTrendInstance(AMxMetaSeries* meta, int weightPower);
    // The raw value of a kind; the base answers the derived kinds.
    virtual double GetDataValue(int index, int kind, AMxMetaSeries* meta) const;
    // GetDataValue(i, Kind, Meta) at the points 0 .. Count - 1 into Out,
    // in one call: a drawing reads a whole kind so, and a subclass that
    // holds a kind's values together hands them over at once.
    virtual void GetDataValues(int kind, AMxMetaSeries* meta, int count, double* out) const;
    // Whether GetDataValue gives Kind at every point just as
    // MxSeries::GetDataValue works it out from the series' other kinds (a
    // data series' base and top, the plotted value, the standard error and
    // confidence whiskers).  A drawing then works such a kind out over the
    // arrays of the kinds it is made of instead of asking point by point.
    // A subclass that answers one of these kinds itself must say false for
    // it, as the base does for all.
    virtual bool GivesKindAsBase(int) const { return false; }

    bool IsCategorySeries() const { return m_metaSeries == nullptr; }
    // A meta-series with "Show series" on and a caption other than "NA".
    bool IsShown() const;
    // The value at a gap of a smoothed area bar, between the neighbours
    // with values (Side 1 left edge, 2 right edge, 3 centre).
    double InterpolateValue(int index, int side) const;
    // Age, percentage, log and scale in that order.
    double TransformValue(int index, int kind, bool transform, double value) const;
    // Whether Meta shows bars, intervals or sample sizes beside Other on a
    // parallel axis, so that it takes a slot of a split category.
    static bool TakesSplitSlot(const AMxMetaSeries* meta, const AMxMetaSeries* other);
    // The number of split slots beside Meta and Meta's own slot (1 and 0
    // without "Split series" on this series' axis).
    int GetSplitCount(const AMxMetaSeries* meta) const;
    int GetSplitSlot(const AMxMetaSeries* meta) const;
    bool ShowsSE() const;
    bool ShowsSD() const;
    bool ShowsCI() const;

protected:
    AMxChartSettings* GetChart() const;

private:
    // Answers that hold while the chart's cache bracket is open (one
    // drawing), so that a drawing does not work them out again for every
    // point of every pass: whether the series is shown, its stack
    // neighbour, its stacked tops, and the split slot and count of the
    // meta-series that ask a category series.
    struct SplitPlace
    {
        const AMxMetaSeries* meta;
        int slot;
        int count;
    };
    struct DrawingMemo
    {
        quint64 generation = 0;
        int shown = -1;
        bool metaAxisKnown = false;
        MxChartAxis* metaAxis = nullptr;
        bool neighbourKnown = false;
        MxSeries* neighbour = nullptr;
        std::vector<double> tops;
        std::vector<bool> topKnown;
        std::vector<SplitPlace> splits;
    };
    // The memo of the open bracket; none outside one.
    DrawingMemo* Memo() const;
    const SplitPlace& SplitPlaceOf(DrawingMemo& memo, const AMxMetaSeries* meta) const;
    bool IsShownUncached() const;
    // The axis of the meta-series; none for a category series.
    MxChartAxis* OwnMetaAxis() const;
    // The series of the stacked neighbour on the meta-series' axis; none at
    // the bottom of the stack or without stacking.
    MxSeries* StackNeighbour() const;
    MxSeries* FindStackNeighbour() const;
    // Kind 2: the base plus the value (0 for a gap on a stacked axis).
    double TopValue(int index, AMxMetaSeries* meta) const;
    double LogOf(double value) const;
    // The kept arrays of the open drawing; DrawnTable.Entry holds those of
    // one meta-series (or split place) at one series index.
    struct DrawnTable;
    struct DrawnEntry;
    DrawnEntry& DrawnEntryFor(DrawnTable& table, AMxMetaSeries* meta) const;
    // The untransformed array of Kind, after the arrays its values are
    // made of, so that the sweep reads those instead of asking again.
    const std::vector<double>& PlainDrawnValues(DrawnEntry& entry, int kind, AMxMetaSeries* meta, int count) const;
    // GetDataValue's own working of a derived kind over the arrays of the
    // kinds it is made of, into Values; false when the subclass answers the
    // kind itself or a needed array is not kept.
    bool DerivedDrawnValues(const DrawnEntry& entry, int kind, int count, std::vector<double>& values) const;
    // The share of a category's width from its start to its plotted centre.
    double CentreShare() const;
    // A kept untransformed value; none when no array holds it.
    const double* KeptValue(int index, int kind, const AMxMetaSeries* meta) const;
    // TransformValue over the first Count values of Plain into Values, the
    // questions it asks of the chart and axes answered once; false when it
    // leaves every value as it is (nothing is then copied).
    bool TransformAll(int kind, const std::vector<double>& plain, int count, std::vector<double>& values) const;
    // The halves of IsOutsideAxes: the category's centre on a continuous X
    // axis, the plotted value on the meta-series' axis.
    bool IsOutsideXRange(double centre) const;
    bool IsOutsideYRange(double plotted) const;
    // The point lies beyond a limit the user fixed. Which points a trend
    // fits depends on these alone, never on where the automatic limits were
    // rounded to.
    bool IsOutsideFixedLimits(double centre, double plotted) const;
    double AgeOf(int index, double value) const;
    // GetValue(i, Raw, own meta-series, false) of a data series at the
    // points 0 .. Count - 1, from one GetDataValues.
    void OwnRawValues(int count, std::vector<double>& values) const;
    double CalcMultipleYMinMax(bool max);
    bool IsMultipleYCategorySeries() const;
    template <class Predicate>
    bool AnyMetaSeriesShows(Predicate shows) const;

    MxChartAxis* m_axis;
    AMxMetaSeries* m_metaSeries;
    int m_seriesIndex;
    bool m_spansIntervals = false;
    int m_firstStart = 9999;
    int m_lastEnd = 0;
    mutable bool m_logEnabled = true;
    std::vector<double> m_categoryStarts;
    double m_stackedTotal = 0;
    double m_total = 0;
    double m_minValue;
    double m_maxValue;
    std::vector<std::unique_ptr<MxTrendInstance>> m_trendInstances;
    bool m_hasMissingPoints = false;
    bool m_hasUnplottedPoints = false;
    int m_firstIndex = 0;
    int m_lastIndex = -1;
    mutable DrawingMemo m_memo;
    mutable std::unique_ptr<DrawnTable> m_drawn;
    // The arrays of the drawings before, emptied: the next drawing fills
    // them again instead of taking new memory for every array.
    mutable std::vector<std::vector<double>> m_spareArrays;
    // Frees what DrawnValues kept, its arrays kept as spares.
    void ReleaseDrawn() const;
    // A spare array of Count values (their old contents), or a new one.
    std::vector<double> SpareArray(int count) const;
    void KeepSpare(std::vector<double>&& array) const;
};
