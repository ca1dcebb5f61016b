#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "charts/drawing/DirectedGraphObject.h"
#include "charts/axes/Series.h"

class AMxMetaSeries;
class MxChart;
class MxChartAxis;
class MxTrend;
class MxTrendInstance;
class MxValueAxis;
class QPainter;

// The drawing passes of a coordinate system.  The plot runs Regions and
// Bands for every series, then the grids, then Bars, Intervals and Lines,
// then paints the chart area over everything outside the plot box (which
// cuts the first passes at the box), then Markers and Texts; the trend
// curves follow the Markers pass.
namespace CoordPass {
enum : int { Regions = 0, Bands = 1, Bars = 2, Intervals = 3, Lines = 4, Markers = 5, Texts = 6 };
}

// What a coordinate system needs of the plot that owns it.  The chart plot
// implements it; tests use a small fake.
class IMxCoordSystemPlot
{
public:
    virtual ~IMxCoordSystemPlot() = default;
    // Drawn axis 0 (Y), 1 (X) or 2 (second Y or the Z scale); none when
    // the plot has no such axis.
    virtual MxValueAxis* GetPlotAxis(int index) const = 0;
    // The object scale of the drawing.
    virtual double GetPlotScale() const = 0;
    // The index of the coordinate system whose point texts show the
    // category texts: the first one that is drawn.  Skipped systems move it
    // on.
    virtual int GetCategoryTextSeries() const = 0;
    virtual void SetCategoryTextSeries(int index) = 0;
    // The text of category Index in the categories legend.
    virtual QString CategoryLegendText(int index) = 0;
    // The zoom of the view that shows the drawing (1 without a view).
    virtual double GetViewZoom() const = 0;
    // A notice the drawing has for the user.  The caller of the drawing
    // shows it after painting has ended; nothing opens a box while a
    // picture is painted.
    virtual void AddNotice(const QString& text) = 0;
};

// The von Bertalanffy growth parameters a coordinate system copies from
// the chart's analysis (all 0 when it has none).
struct MxCoordGrowth
{
    double Linf = 0;
    double K = 0;
    double StartLength = 0;
    double C = 0;
    double WP = 0;
    double T0 = 0;
    double LifeSpan = 0;
    int StartSample = 0;
    bool Seasonal = false;
    bool UseT0 = false;
};

// Draws one data series of a chart against a pair of drawn axes: regions,
// bars and smoothed area bars, bubbles, error boxes and whiskers, lines,
// markers, point texts, totals, zero lines, trend curves with their bands
// and limits, and growth curves.  The local frame runs along the X axis
// with +y along the Y axis, so positions are the axes' ValueToPos.
//
//   auto system = chart->CreateCoordSystem(&plot, 1, 0, series, kNaN);
//   system->SetOrigin(xAxis->Origin());
//   for (int pass = CoordPass::Regions; pass <= CoordPass::Texts; ++pass)
//       system->DrawPass(painter, pass, index);   // the plot interleaves series
//
// Subclasses (analysis and selectivity charts) override the virtual
// operations to draw points of their own.
class MxCoordSystem : public MxDirectedGraphObject
{
public:
    // Takes the drawn axes XAxisIndex and YAxisIndex of the plot; Extra is
    // what the plot passes (NaN, or the category position of a multiple-Y
    // sub-chart), kept for subclasses.
    MxCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex, int yAxisIndex, MxSeries* series,
                  double extraValue);
    ~MxCoordSystem() override = default;

    IMxCoordSystemPlot* GetPlot() const { return m_plot; }
    MxValueAxis* GetXAxis() const { return m_xAxis; }
    MxValueAxis* GetYAxis() const { return m_yAxis; }
    MxSeries* GetSeries() const { return m_series; }
    AMxMetaSeries* GetMetaSeries() const;
    MxChart* GetChart() const;
    double GetExtraValue() const { return m_extraValue; }
    const MxCoordGrowth& GetGrowth() const { return m_growth; }

    // One layer of the series (CoordPass); Index is the system's place in
    // the plot's list.
    virtual void DrawPass(QPainter& canvas, int pass, int index);
    // The trend's filter regions, when the meta-series shows them.
    virtual void DrawRegions(QPainter& canvas);
    // A line of element 26 through the axis' 0 across Length.
    virtual void DrawZeroLine(QPainter& canvas, MxValueAxis* axis, bool vertical, double length);
    // One layer of the points; Drew becomes true when a point was drawn.
    virtual void DrawSeries(QPainter& canvas, int pass, int index, bool& drew);
    // Trend curves, limits, weight-power labels and growth curves; the band
    // fill only with BandsOnly.
    virtual void DrawTrends(QPainter& canvas, bool bandsOnly);
    // A line of element 30 in drawing positions; the point's index and
    // values are for subclasses.
    virtual void DrawMarkerLine(QPainter& canvas, int index, double xValue, double yValue, double fromX,
                                double fromY, double toX, double toY);
    // The element a point is drawn with: 16 marker, 17 selected, 18
    // excluded from the trend, 19 outlier.
    virtual int GetPointElement(double x, double y, double n) const;

    // Standard-error box (or whisker for bars and points without width).
    void DrawErrorBox(QPainter& canvas, int element, double x, double y, double xBelow, double xAbove,
                      double yBelow, double yAbove, double capHalfWidth, bool hasWidth);
    // A whisker from Value - Below to Value + Above at At (positions on the
    // Y axis when Vertical), with cross bars of half-width Cap.
    void DrawWhisker(QPainter& canvas, int element, double at, double value, double below, double above,
                     double cap, bool vertical);
    // Some point of the series lies within (0 < dx < W, |dy| < H) of the
    // anchor (positions; for vertical text dx runs along Y).
    bool TextCollides(double anchorX, double anchorY, double w, double h, bool vertical) const;

    // Instance I draws an edge of the 95 % confidence band.
    bool IsBandInstance(int instance) const;
    // False for a NaN Y and for points the trend excludes while the
    // meta-series shows excluded regions.
    bool IsTrendPoint(const MxTrend* trend, double x, double y) const;
    // The meta-series inverts colours and its invert limit is above Y.
    bool IsInverted(double y) const;
    bool IsZBubbleSeries() const;
    // Zero values count as missing.
    bool SkipsZeros() const;
    // An age chart whose meta-series' axis holds lengths.
    bool IsAgeLength() const;
    // The birth time of the cohort whose growth curve passes the start
    // length at the start sample (decimal years).
    double CohortBirthTime() const;
    // The growth curves are drawn: "Plot VBGF" with growth parameters.
    bool DrawsGrowth() const;
    // The birth times of the cohorts drawn on a date axis whose last year
    // is YearMax: from the year before YearMax + 1 down to the cohort
    // born at F0, which reaches 95 % of Linf within the axis (N + 1 births;
    // a fraction of F0 repeats the first birth).
    static QList<double> CohortBirths(double f0, double k, double yearMax);

private:
    // Pass 2: a bar, a smoothed area bar or a bubble of point I.
    struct AreaEdge;
    void DrawBar(QPainter& canvas, int i, double x, double y, int element, bool missing, AreaEdge& last);
    // A bar from Left to Right (positions on the X axis) is drawn with its
    // outline when it is at least kOutlinedBarWidth outlines wide: on a
    // narrower bar the outlines hide the fill (thousands of bars side by
    // side would draw as one dark mass).
    static constexpr int kOutlinedBarWidth = 4;
    bool IsOutlinedBar(int element, double left, double right) const;
    // Pass 6: the text of point I.
    void DrawPointText(QPainter& canvas, int i, double x, double y, double n, int index, int& running);
    // Pass 6: the series' total in the corner of the plot.
    void DrawTotals(QPainter& canvas);
    // Pass 1 and after pass 5: the curves of one trend instance.
    void DrawTrendInstance(QPainter& canvas, int m, bool bandsOnly, bool growth);
    void DrawWeightPowerLabels(QPainter& canvas);
    // Records the growth notice once per state of the chart's "Plot VBGF"
    // options and growth parameters.
    void NoteMissingGrowth();

private:
    // The values of point I of the drawn series, read once per drawing (the
    // system lives for one drawing) and used by every pass.
    struct PointValues
    {
        double x;
        double y;
        double n;
        int outside;  // IsOutsideAxes: -1 not asked yet
        int element;  // GetPointElement: kElementNotAsked not asked yet
    };
    static constexpr int kElementNotAsked = -1;
    void ReadPoints(MxSeries* categories);
    bool IsOutside(int i);
    // GetPointElement of point I, asked once per drawing where the passes
    // cannot change the answer (a restructured series refills its trend
    // instances in the bar pass).
    int PointElement(int i, double x, double y, double n);
    // Value Kind of point I of the drawn series or its categories, as
    // GetValue gives it transformed for the meta-series (for no
    // meta-series with Whole: the category's own position): from the
    // arrays the series keep for the drawing (asked once per kind), or
    // asked point by point outside a chart's drawing.
    double DrawnValue(MxSeries* series, int i, int kind, bool whole = false);
    // The whole array DrawnValue reads Kind from for the Count points of
    // the drawn series or its categories; none outside a chart's drawing
    // or where no array holds every point (DrawnValue then asks).
    const double* DrawnRow(MxSeries* series, int kind, int count);

    IMxCoordSystemPlot* m_plot;
    MxValueAxis* m_xAxis = nullptr;
    MxValueAxis* m_yAxis = nullptr;
    MxSeries* m_series;
    double m_extraValue;
    MxCoordGrowth m_growth;
    std::vector<PointValues> m_points;
    bool m_pointsRead = false;
    // What IsOutside asks of the series and its axes, looked up at its
    // first question of the drawing: the limits, the categories of a
    // continuous axis (none: a category axis or none to ask).
    struct OutsideLookup
    {
        MxSeries::AxesLimits limits;
        MxSeries* categories;
        bool categoryAxis;
    };
    std::optional<OutsideLookup> m_outside;
    // What DrawErrorBox and DrawWhisker ask of the meta-series, at their
    // first question in a pass.
    struct WhiskerLookup
    {
        bool upperLimitOnly;
        bool barPlot;
    };
    std::optional<WhiskerLookup> m_whiskerLookup;
    const WhiskerLookup& LookUpWhiskers();
    struct DrawnArray
    {
        bool asked = false;
        const std::vector<double>* values = nullptr;
    };
    // [0] the categories, [1] the drawn series, [2] the categories for no
    // meta-series; by value kind.
    std::array<std::array<DrawnArray, 18>, 3> m_drawnArrays;
    quint64 m_drawnGeneration = 0;
};
