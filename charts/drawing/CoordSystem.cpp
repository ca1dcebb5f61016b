/*
 * Draws one data series through one pair of plot axes, in a local frame whose coordinates are
 * positions along those axes. The constructor picks the axes, the frame's direction and the growth
 * parameters; DrawPass then draws one layer per call, going to the excluded regions, the trend
 * curves or the point loop in DrawSeries. The passes share state kept in the object: the points
 * are read once, and their values, elements and outside answers are remembered for the later
 * passes. DrawPass checks the axes, the series and the meta-series, and the drawing methods behind
 * it use them on the strength of that check.
 */
#include "charts/drawing/CoordSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <QPainter>

#include "charts/table/AnalysisServices.h"
#include "charts/diagrams/Chart.h"
#include "charts/axes/ChartAxis.h"
#include "charts/base/IGraphLayout.h"
#include "charts/drawing/IntervalAxis.h"
#include "charts/series/MetaSeries.h"
#include "charts/axes/Series.h"
#include "charts/trends/SeriesRegion.h"
#include "charts/trends/Trend.h"
#include "charts/trends/TrendInstance.h"
#include "charts/drawing/ValueAxis.h"
#include "core/base/LocaleSettings.h"
#include "core/base/MissingValue.h"
#include "core/numerics/Growth.h"
#include "core/numerics/KivMath.h"
#include "core/numerics/Round.h"
#include "core/text/DateTime.h"

namespace {

// The trend function types the drawing treats apart.
constexpr int kLinearTrend = 0;
// These numbers are compared with GetFunctionType and handed to SetFunctionType, so they have to
// match the trend's own numbering. The spline is set for the edges of a confidence band, the
// moving average for the residual bars.
constexpr int kSplineTrend = 5;
constexpr int kMovingAverageTrend = 9;
// The analysis variable kind of lengths.
constexpr int kLengthVarKind = 15;

const QString kGrowthNotice =
    QStringLiteral("von Bertalanffy growth parameters are missing or inncorrect in the analysis properties");

// Null for a null meta-series, and also when its axis is not an MxChartAxis, so callers test the
// result before they use it.
MxChartAxis* AxisOfMeta(const AMxMetaSeries* meta)
{
    return meta ? dynamic_cast<MxChartAxis*>(meta->GetAxis()) : nullptr;
}

// Puts a trend's function type back when the drawing of an instance ends,
// also when it raises.
class TrendTypeGuard
{
public:
    // The type is read before the owner of the guard changes it. A null trend is allowed: the
    // guard then does nothing, and Type() answers 0, which is also the linear type, so DrawBar
    // tests the trend itself and not the type.
    explicit TrendTypeGuard(MxTrend* trend) : m_trend(trend), m_type(trend ? trend->GetFunctionType() : 0) {}
    ~TrendTypeGuard()
    {
        if (m_trend)
            m_trend->SetFunctionType(m_type);
    }
    TrendTypeGuard(const TrendTypeGuard&) = delete;
    TrendTypeGuard& operator=(const TrendTypeGuard&) = delete;
    // The type from before the guard, not the current one: DrawBar asks it after it has already
    // set the moving average.
    int Type() const { return m_type; }

private:
    MxTrend* m_trend;
    int m_type;
};

// Puts a category series' series index back after a multiple-Y sub-chart.
class SeriesIndexGuard
{
public:
    // The old index is read in the initializer list, before the body sets the new one; read later,
    // the destructor would put the sub-chart's index back instead of the original.
    SeriesIndexGuard(MxSeries* series, int index) : m_series(series), m_index(series ? series->GetSeriesIndex() : 0)
    {
        if (m_series)
            m_series->SetSeriesIndex(index);
    }
    ~SeriesIndexGuard()
    {
        if (m_series)
            m_series->SetSeriesIndex(m_index);
    }
    SeriesIndexGuard(const SeriesIndexGuard&) = delete;
    SeriesIndexGuard& operator=(const SeriesIndexGuard&) = delete;

private:
    MxSeries* m_series;
    int m_index;
};

// Lends the drawing object another layout for one figure.
class LayoutGuard
{
public:
    // The object's own layout is kept before the borrowed one is set. The object is held by
    // reference and must outlive the guard, which the guards here meet by standing in one of its
    // methods.
    LayoutGuard(MxDirectedGraphObject& object, IGraphLayout* layout) : m_object(object), m_layout(object.Layout())
    {
        m_object.SetLayout(layout);
    }
    ~LayoutGuard() { m_object.SetLayout(m_layout); }
    LayoutGuard(const LayoutGuard&) = delete;
    LayoutGuard& operator=(const LayoutGuard&) = delete;

private:
    MxDirectedGraphObject& m_object;
    IGraphLayout* m_layout;
};

// A value with the decimals and the 1000 separator of a chart axis, at
// most 15 significant digits, in the user's locale.
QString AxisNumber(MxChartAxis* axis, double value, int decimals)
{
    if (std::isnan(value))
        return QString();
    // The trip through 15 significant digits drops the noise of binary fractions:
    // 0.30000000000000004 becomes 0.3 before it is written with the axis' decimals.
    const double shown = QString::number(value, 'g', 15).toDouble();
    QLocale locale = LocaleSettings::current().locale;
    // Without an axis the number is written without group separators, as the deviation texts are.
    locale.setNumberOptions(axis && axis->GetThousandSep() ? QLocale::DefaultNumberOptions
                                                           : QLocale::OmitGroupSeparator);
    // Decimals outside 0 to 20 are pulled into that range, so an axis setting of -1 writes a whole
    // number.
    return locale.toString(shown, 'f', std::clamp(decimals, 0, 20));
}

double DecimalYearOf(double dayNumber)
{
    // A missing or infinite date stays NaN here and so never reaches the calendar functions.
    return std::isfinite(dayNumber) ? DecimalYear(DayNumberToDate(dayNumber)) : kNaN;
}

// The day number of a decimal year (the inverse of DecimalYearOf).
double DayNumberOfDecimalYear(double year)
{
    // Years outside 1 to below 10000 give NaN, which the callers treat as a limit that is not
    // drawn. The test also keeps the conversion to int in range and avoids year 0, which QDate
    // does not have.
    if (!std::isfinite(year) || year < 1 || year >= 10000)
        return kNaN;
    const int whole = static_cast<int>(std::floor(year));
    const double first = DateToDayNumber(ToDateTimeValue(QDate(whole, 1, 1)));
    const double next = DateToDayNumber(ToDateTimeValue(QDate(whole + 1, 1, 1)));
    // The fraction is spread over the real length of its year: 2023.5 lies 182.5 days after 1
    // January 2023, 2024.5 lies 183 days after 1 January 2024. A fixed 365 days would drift in
    // leap years.
    return first + (year - whole) * (next - first);
}

// The segment (x1, y1)-(x2, y2) cut to the band 0 <= y <= Height; false
// when nothing of it lies inside.
bool ClipToHeight(double& x1, double& y1, double& x2, double& y2, double height)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return false;
    // Moves the end (xa, ya) along the segment onto the bound. With height 50 the segment (0,
    // -10)-(100, 90) has its first end cut to (10, 0) and its second, measured from the new first
    // end, to (60, 50).
    auto cut = [&](double& xa, double& ya, double xb, double yb, double bound) {
        xa = xa + (xb - xa) * (bound - ya) / (yb - ya);
        ya = bound;
    };
    // Segments wholly below or wholly above go first. After this test an end beyond a bound has
    // its partner on the other side or on the bound itself, so the division in cut is never by
    // zero.
    if ((y1 < 0 && y2 < 0) || (y1 > height && y2 > height))
        return false;
    if (y1 < 0)
        cut(x1, y1, x2, y2, 0);
    else if (y1 > height)
        cut(x1, y1, x2, y2, height);
    if (y2 < 0)
        cut(x2, y2, x1, y1, 0);
    else if (y2 > height)
        cut(x2, y2, x1, y1, height);
    return true;
}

}  // namespace

MxCoordSystem::MxCoordSystem(IMxCoordSystemPlot* plot, int xAxisIndex, int yAxisIndex, MxSeries* series,
                             double extraValue)
    : MxDirectedGraphObject(plot ? plot->GetPlotScale() : 1.0, 0, true, QPointF(0, 0), nullptr),
      m_plot(plot),
      m_series(series),
      m_extraValue(extraValue)
{
    // A null plot leaves both axes unset, and DrawPass then skips the series. Later uses of m_plot
    // test it again for the same reason.
    if (plot) {
        m_xAxis = plot->GetPlotAxis(xAxisIndex);
        m_yAxis = plot->GetPlotAxis(yAxisIndex);
    }
    if (MxChart* chart = GetChart()) {
        IMxChartAnalysis* analysis = chart->GetChartAnalysis();
        // Without growth parameters in the analysis m_growth keeps its initial values; DrawsGrowth
        // asks the same question before a growth curve is drawn.
        if (analysis && analysis->HasGrowthParameters()) {
            const MxGrowthParameters p = analysis->GetGrowthParameters();
            m_growth.Linf = p.Linf;
            m_growth.K = p.K;
            m_growth.StartLength = p.StartLength;
            m_growth.C = p.C;
            m_growth.WP = p.WP;
            m_growth.T0 = p.T0;
            // The start sample is used as an index into the categories by CohortBirthTime, hence
            // the rounding to a whole number.
            m_growth.StartSample = RoundInt(p.StartSample);
            m_growth.Seasonal = p.Seasonal;
            m_growth.UseT0 = p.UseT0;
            // Kept because DrawSeries compares the x of an age axis with exactly this value to
            // find lengths that have no age.
            m_growth.LifeSpan = VBGFLifeSpan(p.Linf, p.K);
        }
    }
    // The base class was given a null layout, so without a meta-series that offers one the layout
    // stays null. The text methods test for that before they ask for colours or pens.
    if (auto* selection = dynamic_cast<IMxChartSelection*>(GetMetaSeries()))
        SetLayout(selection->GetLayout());
    if (!m_xAxis || !m_yAxis || !m_xAxis->GetChartAxis() || !m_yAxis->GetChartAxis())
        return;
    // The local frame runs along X with +y along Y; axes that are not
    // perpendicular fall back to an upright frame.
    const int dx = ((m_xAxis->GetChartAxis()->GetDirection() % 4) + 4) % 4;
    // The remainder of a negative number is negative in C++, so -1 % 4 is -1; adding 4 and taking
    // the remainder again turns it into 3 and keeps both directions within 0 to 3.
    const int dy = ((m_yAxis->GetChartAxis()->GetDirection() % 4) + 4) % 4;
    // Directions count quarter turns. X at 0 with Y at 1 gives an upright frame, X at 0 with Y at
    // 3 a mirrored one; X at 3 with Y at 0 is upright again, as (3 + 1) % 4 is 0.
    if (dy == (dx + 1) % 4) {
        SetDirection(dx);
        SetYUp(true);
    } else if (dy == (dx + 3) % 4) {
        SetDirection(dx);
        SetYUp(false);
    } else {
        SetDirection(0);
        SetYUp(true);
    }
    SetOrigin(m_xAxis->Origin());
}

AMxMetaSeries* MxCoordSystem::GetMetaSeries() const
{
    return m_series ? m_series->GetMetaSeries() : nullptr;
}

MxChart* MxCoordSystem::GetChart() const
{
    return m_series ? OwnerMxChart(m_series->GetAxis()) : nullptr;
}

// --- questions about the series ---------------------------------------------------------

bool MxCoordSystem::IsBandInstance(int instance) const
{
    AMxMetaSeries* meta = GetMetaSeries();
    // With the band shown, instance 0 is the trend itself and the later ones are the band's edges.
    // Without it the later instances are fits at further weight powers and count as ordinary
    // curves.
    return meta && meta->GetShowCIBand() && instance > 0;
}

// Says whether a trend or limit curve may pass through this point. While the excluded regions are
// shown, a curve is interrupted inside them; a NaN value is not a point of a curve in either case.
bool MxCoordSystem::IsTrendPoint(const MxTrend* trend, double x, double y) const
{
    if (std::isnan(y))
        return false;
    AMxMetaSeries* meta = GetMetaSeries();
    return !(trend && meta && meta->GetShowExcludedRegions() && trend->IsExcludedPoint(x, y));
}

bool MxCoordSystem::IsInverted(double y) const
{
    AMxMetaSeries* meta = GetMetaSeries();
    // The limit itself is not inverted, only values below it, and a NaN value compares false and
    // so is not inverted either.
    return meta && meta->GetApplyInvert() && meta->GetInvertLimit() > y;
}

// Such a series has its bubbles drawn in the bar pass by DrawBar, and DrawSeries suppresses its
// ordinary markers, so that a point does not appear twice. The test on the Y axis restricts this
// to series drawn against the second Y scale.
bool MxCoordSystem::IsZBubbleSeries() const
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxChart* chart = GetChart();
    return meta && chart && meta->GetScatterPlot() && meta->GetBubblePlot()
           && chart->GetPlotType() == PlotType::CategoryMultipleY && m_plot && m_yAxis
           && m_yAxis == m_plot->GetPlotAxis(ChartAxisIndex::SecondY);
}

// Where this holds, a zero counts as no value: the line and marker passes treat it as missing and
// DrawBar leaves out bars of no height. On a logarithmic axis a zero has no position at all.
bool MxCoordSystem::SkipsZeros() const
{
    MxChartAxis* axis = AxisOfMeta(GetMetaSeries());
    MxChart* chart = GetChart();
    const int type = chart ? chart->GetPlotType() : PlotType::CategorySingleY;
    return (axis && axis->GetLogTransform()) || type == PlotType::ScatterSingleY
           || type == PlotType::ScatterDoubleY || type == PlotType::ScatterMultipleY
           || (m_series && !m_series->IsPlotted());
}

bool MxCoordSystem::IsAgeLength() const
{
    MxChart* chart = GetChart();
    IMxChartAnalysis* analysis = chart ? chart->GetChartAnalysis() : nullptr;
    MxChartAxis* axis = AxisOfMeta(GetMetaSeries());
    // The chart is used without a test of its own because an analysis can only have come from a
    // chart that is there.
    return analysis && axis && chart->GetConvertToAge()
           && analysis->AxisHoldsVarKind(axis->GetAxisIndex(), kLengthVarKind);
}

bool MxCoordSystem::DrawsGrowth() const
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxChart* chart = GetChart();
    IMxChartAnalysis* analysis = chart ? chart->GetChartAnalysis() : nullptr;
    return meta && meta->GetPlotVBGF() && analysis && analysis->HasGrowthParameters();
}

// The first answer that fits wins: selected, then excluded from the trend, then outlier, then
// plain marker. A point that is both selected and an outlier is therefore drawn as selected.
int MxCoordSystem::GetPointElement(double x, double y, double n) const
{
    AMxMetaSeries* meta = GetMetaSeries();
    if (!meta)
        return kGeMarker;
    if (meta->GetUseSelectionRegion() && meta->GetSelectionRegion() && meta->GetSelectionRegion()->Selects(x, y))
        return kGeSelectedData;
    MxTrend* trend = meta->GetTrend();
    // Too few observations exclude a point just as a filter region does. An unknown N is NaN,
    // compares false and does not exclude it.
    if (trend && (trend->IsExcludedPoint(x, y) || n < trend->GetMinObservations()))
        return kGeDataExcludedFromTrend;
    // Outliers are judged by the first trend instance alone, so this test for an empty list has to
    // come before front() below.
    if (!meta->GetShowOutliers() || !m_series || m_series->GetTrendInstances().empty())
        return kGeMarker;
    // The trend was fitted on decimal years where X holds dates.
    const bool dates = m_xAxis && m_xAxis->GetChartAxis() && m_xAxis->GetChartAxis()->IsDateAxis();
    return m_series->GetTrendInstances().front()->IsOutlier(dates ? DecimalYearOf(x) : x, y) ? kGeMarkerOutlier
                                                                                              : kGeMarker;
}

// --- passes ---------------------------------------------------------------------------

void MxCoordSystem::DrawPass(QPainter& canvas, int pass, int index)
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxChartAxis* xAxis = m_xAxis ? m_xAxis->GetChartAxis() : nullptr;
    MxChartAxis* yAxis = m_yAxis ? m_yAxis->GetChartAxis() : nullptr;
    const bool skipped = !xAxis || !yAxis || !xAxis->HasValidRange() || !yAxis->HasValidRange()
                         || !yAxis->IsContinuous() || !meta || !m_series || !m_series->IsShown();
    // A skipped series 0 moves the mark to 1, and a skipped series 1 moves it on to 2, which works
    // when the systems are visited in rising index. In a later pass 0 no longer equals the mark,
    // so it does not move twice.
    if (skipped) {
        // The category texts go to the first series that is drawn.
        if (m_plot && index == m_plot->GetCategoryTextSeries())
            m_plot->SetCategoryTextSeries(index + 1);
        return;
    }
    switch (pass) {
    case CoordPass::Regions:
        DrawRegions(canvas);
        return;
    case CoordPass::Bands:
        // This run fills the bands and draws the curves too. The marker pass calls DrawTrends
        // again without the fills, which puts the curves over the bars and markers drawn in
        // between.
        if (meta->GetShowCIBand() || meta->GetShowTrendCI())
            DrawTrends(canvas, true);
        return;
    default:
        break;
    }
    // The range test relies on the pass numbers from Bars to Texts lying next to each other, and
    // keeps an unknown pass away from the point loop.
    if (pass < CoordPass::Bars || pass > CoordPass::Texts)
        return;
    bool drew = false;
    DrawSeries(canvas, pass, index, drew);
    // DrawSeries reports in the bar pass whether the series has a point to show, even when it
    // draws no bars. A series without values therefore gets no zero lines.
    if (pass == CoordPass::Bars && drew) {
        if (yAxis->GetZeroLine())
            DrawZeroLine(canvas, m_yAxis, false, m_xAxis->GetLength());
        if (xAxis->GetZeroLine())
            DrawZeroLine(canvas, m_xAxis, true, m_yAxis->GetLength());
    }
    if (pass == CoordPass::Markers)
        DrawTrends(canvas, false);
}

void MxCoordSystem::DrawRegions(QPainter& canvas)
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxTrend* trend = meta ? meta->GetTrend() : nullptr;
    // Regions are painted only when the trend really filters by them and the meta-series shows
    // them; filter regions kept but switched off leave no trace.
    if (!trend || !trend->GetUseTrendFilter() || !meta->GetShowExcludedRegions())
        return;
    MxChartAxis* xAxis = m_xAxis->GetChartAxis();
    MxSeries* categories = xAxis->GetCategoryMxSeries();
    for (const auto& region : trend->GetFilterRegions()) {
        if (!region)
            continue;
        double left = 0;
        double right = 0;
        if (xAxis->IsContinuous()) {
            left = m_xAxis->ValueToPos(region->GetXFrom());
            right = m_xAxis->ValueToPos(region->GetXTo());
        } else if (categories) {
            // On a category axis a region's X limits are category numbers, while GetValue wants an
            // index from 0. With a first index of 10, an X limit of 12 is the category at index 2.
            const int first = categories->GetFirstIndex();
            const int from = static_cast<int>(std::trunc(region->GetXFrom())) - first;
            const int to = static_cast<int>(std::trunc(region->GetXTo())) - first;
            // Base of the first category and Top of the last: the region covers its end categories
            // in full and does not stop at their centres.
            left = m_xAxis->ValueToPos(categories->GetValue(from, SeriesValue::Base, nullptr, true));
            right = m_xAxis->ValueToPos(categories->GetValue(to, SeriesValue::Top, nullptr, true));
        } else {
            continue;
        }
        const double bottom = m_yAxis->ValueToPos(region->GetYFrom());
        const double top = m_yAxis->ValueToPos(region->GetYTo());
        // A region that selects its inside is the box itself. Otherwise the excluded part is what
        // lies around the box, so the whole plot rectangle is handed over together with it.
        if (region->GetSelectInside()) {
            DrawBoxXY(canvas, kGeRegionExcludedFromTrend, false, left, bottom, right, top);
        } else {
            const QRectF plot(QPointF(0, 0), QPointF(m_xAxis->GetLength() - 1, m_yAxis->GetLength()));
            FillBetween(canvas, kGeRegionExcludedFromTrend, plot, QRectF(QPointF(left, bottom), QPointF(right, top)));
        }
    }
}

void MxCoordSystem::DrawZeroLine(QPainter& canvas, MxValueAxis* axis, bool vertical, double length)
{
    if (!axis)
        return;
    MxChart* chart = GetChart();
    // In a multiple-Y chart the horizontal zero line is drawn even when the scale starts at zero.
    const bool always = !vertical && chart && chart->IsMultipleY();
    // With a minimum of 0 the line would fall on the plot's edge, so a scale has to reach below
    // zero to get one. The negated form also returns for a NaN minimum.
    if (!(axis->GetMin() < 0) && !always)
        return;
    const double p = axis->ValueToPos(0);
    // The line is drawn as an axis figure and takes its style from the drawn axis' layout, not
    // from the series'. The guard gives the series' layout back when the method returns.
    LayoutGuard borrowed(*this, axis->Layout());
    if (vertical)
        DrawLine(canvas, kGeAxis, p, 0, p, length);
    else
        DrawLine(canvas, kGeAxis, 0, p, length, p);
}

void MxCoordSystem::DrawMarkerLine(QPainter& canvas, int, double, double, double fromX, double fromY, double toX,
                                   double toY)
{
    DrawLine(canvas, kGeMarkerLine, fromX, fromY, toX, toY);
}

// Asks the meta-series on the first whisker of a pass and answers from the copy after that.
// DrawSeries resets it at the start of its run, so a changed setting takes effect with the next
// pass.
inline const MxCoordSystem::WhiskerLookup& MxCoordSystem::LookUpWhiskers()
{
    if (!m_whiskerLookup) {
        const AMxMetaSeries* meta = GetMetaSeries();
        m_whiskerLookup = WhiskerLookup{meta && meta->GetUpperLimitOnly(), meta && meta->GetBarPlot()};
    }
    return *m_whiskerLookup;
}

void MxCoordSystem::DrawWhisker(QPainter& canvas, int element, double at, double value, double below, double above,
                                double cap, bool vertical)
{
    // Nothing either way draws nothing, upper limits only or not.
    if (std::isnan(above) || std::isnan(below) || (below == 0 && above == 0))
        return;
    // The first test looks at both sides before the lower one is dropped. With below 2 and above
    // 0, upper limits only leaves nothing to draw, and the second test below catches that.
    if (LookUpWhiskers().upperLimitOnly)
        below = 0;
    if (below == 0 && above == 0)
        return;
    MxValueAxis* axis = vertical ? m_yAxis : m_xAxis;
    // The ends are mapped as values, not as lengths added to a position, so they stay right where
    // the axis is not linear: value 10 with 2 below and 3 above runs from the position of 8 to
    // that of 13.
    const double from = axis->ValueToPos(value - below);
    const double to = axis->ValueToPos(value + above);
    DrawWhiskerLines(canvas, element, at, from, to, cap, below > 0, above > 0, vertical);
}

// Draws a box where it has a width and a Y interval, and falls back to whiskers otherwise: a
// vertical one for bar plots or zero width, a horizontal one when there is no interval in Y. Xs
// and Ys come in as values, the cap's half width as a length.
void MxCoordSystem::DrawErrorBox(QPainter& canvas, int element, double x, double y, double xBelow, double xAbove,
                                 double yBelow, double yAbove, double capHalfWidth, bool hasWidth)
{
    double q = capHalfWidth;
    if (!hasWidth)
        q = m_xAxis->DeltaToLength(xBelow);
    const double minCap = 5 * Scale();
    const double px = m_xAxis->ValueToPos(x);
    if (q == 0 || LookUpWhiskers().barPlot) {
        // The minimum cap stands first on purpose: std::max answers its first argument when the
        // second is NaN, so an unknown width still gives a readable cap.
        DrawWhisker(canvas, element, px, y, yBelow, yAbove, std::max(minCap, q), true);
        return;
    }
    if (std::isnan(yBelow) || std::isnan(yAbove) || std::isnan(q))
        return;
    if (yAbove != 0 || yBelow != 0) {
        const double bottom = m_yAxis->ValueToPos(y - yBelow);
        const double top = m_yAxis->ValueToPos(y + yAbove);
        if (q != 0 && bottom != top)
            DrawBoxXY(canvas, element, false, px - q, bottom, px + q, top);
        // The line at the value itself divides the box, so it is drawn only where the box reaches
        // both ways; with one side of zero it would lie on the box's edge.
        if (yAbove > 0 && yBelow > 0) {
            const double py = m_yAxis->ValueToPos(y);
            DrawLine(canvas, element, px - q, py, px + q, py);
        }
        if (!hasWidth && xBelow > 0 && xAbove > 0)
            DrawLine(canvas, element, px, bottom, px, top);
        return;
    }
    // No interval in Y but one in X: the whisker lies along the X axis at the height of the point.
    DrawWhisker(canvas, element, m_yAxis->ValueToPos(y), x, xBelow, xAbove, std::max(minCap, q), false);
}

// Tests the text's room against the points of the series: the room starts at the anchor, reaches w
// along the writing and h to either side. It walks the whole series for one text, so the cost of a
// text pass grows with the square of the number of points.
bool MxCoordSystem::TextCollides(double anchorX, double anchorY, double w, double h, bool vertical) const
{
    MxSeries* categories = m_xAxis->GetChartAxis()->GetCategoryMxSeries();
    AMxMetaSeries* meta = GetMetaSeries();
    if (!categories)
        return false;
    const int count = categories->GetCount();
    // Within a drawing the points were read already.
    const bool read = m_pointsRead && static_cast<int>(m_points.size()) == count;
    for (int i = 0; i < count; ++i) {
        const double x = read ? m_points[static_cast<std::size_t>(i)].x
                              : categories->GetValue(i, SeriesValue::Plotted, meta, true);
        const double y = read ? m_points[static_cast<std::size_t>(i)].y
                              : m_series->GetValue(i, SeriesValue::Plotted, meta, true);
        const double px = m_xAxis->ValueToPos(x);
        const double py = m_yAxis->ValueToPos(y);
        if (std::isnan(px) || std::isnan(py))
            continue;
        // For vertical text the roles of X and Y change places, so the test below stays the same.
        // With w 60 and h 10, a point 30 along and 4 across collides; one at 0 along, such as the
        // text's own point, does not.
        const double dx = vertical ? py - anchorY : px - anchorX;
        const double dy = vertical ? px - anchorX : py - anchorY;
        if (dx > 0 && dx < w && std::fabs(dy) < h)
            return true;
    }
    return false;
}

// --- points ---------------------------------------------------------------------------

// The right edge of the last smoothed area bar with a value, and whether a
// gap followed it.
struct MxCoordSystem::AreaEdge
{
    bool valid = false;
    // Set by DrawBar when it passes a bar without a value, and cleared by the next bar that has
    // one.
    bool gap = false;
    double right = 0;
    // The two Y positions on the right side of the last bar, from RightEdge and NeighbourRight. A
    // bridge over a gap joins them to the two left positions of the next bar.
    double h5 = 0;
    double h7 = 0;
};

void MxCoordSystem::DrawSeries(QPainter& canvas, int pass, int index, bool& drew)
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxChart* chart = GetChart();
    MxChartAxis* xAxis = m_xAxis->GetChartAxis();
    MxSeries* categories = xAxis->GetCategoryMxSeries();
    if (!meta || !chart || !categories)
        return;
    // A multiple-Y sub-chart reads its categories at its own series index.
    std::optional<SeriesIndexGuard> indexGuard;
    // The guard sits in an optional outside the condition, so the changed index lasts until the
    // method returns and not just to the end of this statement.
    if (chart->GetPlotType() == PlotType::ScatterMultipleY)
        indexGuard.emplace(categories, m_series->GetSeriesIndex());

    MxTrend* trend = meta->GetTrend();
    const bool ageLength = IsAgeLength();
    const bool skipsZeros = SkipsZeros();
    const bool smoothed = meta->GetSmoothedAreaBars();
    const bool interpolatedAreas = smoothed && meta->GetInterpolateAreaBars();
    const bool bubbles = IsZBubbleSeries();
    // Bubbles are drawn by DrawBar, so they keep the bar pass going even for a meta-series without
    // a bar plot.
    const bool barsDrawn = meta->GetBarPlot() || bubbles;
    // What the meta-series and trend answer does not change within a pass:
    // asked once, not for every point.
    const bool restructured = meta->GetRestructured();
    const bool hidesExcluded = !meta->GetShowExcludedPoints();
    const bool dropsZeros = trend && trend->GetExcludeZeroY();
    const bool interpolatesLines = meta->GetInterpolateLines();
    const bool linePlot = meta->GetLinePlot();
    const bool linesBetweenExcluded = meta->GetLineBetweenExcluded();
    const bool markersDrawn = meta->GetScatterPlot() && !bubbles;
    const bool yDeviation = meta->GetShowYDeviation();
    const bool xContinuous = xAxis->IsContinuous();
    const bool seBoxes = meta->GetShowSEInterval();
    const bool sdWhiskers = meta->GetShowSDInterval();
    const bool ciWhiskers = meta->GetShowCI();
    const bool crossBars = meta->GetIntervalCrossBars();
    // A pass asks the meta-series about whiskers anew.
    m_whiskerLookup.reset();
    // The line pass joins a point to the last one drawn. This flag says whether there is such a
    // point, and previous holds its position.
    bool lineStarted = false;
    QPointF previous;
    AreaEdge lastEdge;
    int running = 0;
    // The arrays asked for belong to the chart's drawing they were kept in.
    if (const quint64 generation = chart->GetDrawnGeneration(); generation != m_drawnGeneration) {
        // Clearing also resets the marks that say an array was asked for, so DrawnValue asks the
        // series anew and values of an earlier drawing are not mixed with new ones.
        m_drawnArrays = {};
        m_drawnGeneration = generation;
    }
    // A point's text holds its N, its X and Y, its deviation from the trend
    // or its category's number or label; a series that shows none of them
    // writes no point text.
    if (pass == CoordPass::Texts && !meta->GetShowSampleSize() && !meta->GetShowXY() && !yDeviation
        && !chart->GetShowCategoriesLegend()) {
        // The total does not depend on the point texts, so it is written before the early return.
        DrawTotals(canvas);
        return;
    }
    ReadPoints(categories);
    const int count = static_cast<int>(m_points.size());
    // The figures of the points go to the painter in runs of one style;
    // texts are placed one by one.
    std::optional<FigureBatchScope> batch;
    if (pass != CoordPass::Texts)
        batch.emplace(*this, canvas);
    // The interval pass reads the whiskers' arrays of the series and its
    // categories straight; only the kinds it draws are asked for.
    std::array<std::array<const double*, SeriesValue::IntervalEnd + 1>, 2> rows{};
    if (pass == CoordPass::Intervals) {
        // First index 0 is the categories, 1 the series. Kinds that are not asked for, and series
        // that keep no array, leave a null row; the reader below then goes back to DrawnValue for
        // the single point.
        auto rowsOf = [&](int below, int above) {
            for (int kind : {below, above}) {
                rows[0][static_cast<std::size_t>(kind)] = DrawnRow(categories, kind, count);
                rows[1][static_cast<std::size_t>(kind)] = DrawnRow(m_series, kind, count);
            }
        };
        rows[0][SeriesValue::Raw] = DrawnRow(categories, SeriesValue::Raw, count);
        if (seBoxes)
            rowsOf(SeriesValue::SELow, SeriesValue::SEHigh);
        if (sdWhiskers)
            rowsOf(SeriesValue::SDLow, SeriesValue::SDHigh);
        if (ciWhiskers)
            rowsOf(SeriesValue::CILow, SeriesValue::CIHigh);
    }
    for (int i = 0; i < count; ++i) {
        double x = m_points[i].x;
        const double y = m_points[i].y;
        const double n = m_points[i].n;
        // Lengths beyond 98 % of Linf have no age of their own.
        if (ageLength && x == m_growth.LifeSpan)
            x = kNaN;
        // Bars and lines go on with an unknown x because a missing y must still break the line or
        // mark a gap there. The other passes need a position, and a point without an age is left
        // out of every pass.
        if (std::isnan(x) && ((pass != CoordPass::Bars && pass != CoordPass::Lines) || ageLength))
            continue;
        // A skipped zero counts as missing for lines and markers. The bar pass still receives it,
        // and DrawBar decides by the bar's height.
        const bool missing = std::isnan(y)
                             || (y == 0 && skipsZeros && (pass == CoordPass::Lines || pass == CoordPass::Markers));
        if (missing) {
            // Ending the line leaves a gap. With interpolation it stays open, so values at points
            // 1 and 3 are joined straight across a missing point 2.
            if (pass == CoordPass::Lines && !interpolatesLines)
                lineStarted = false;
            if (pass != CoordPass::Bars || !interpolatedAreas)
                continue;
        }
        drew = true;
        // Without bars or bubbles the bar pass only tells whether a point
        // was drawn at all.
        if (pass == CoordPass::Bars && !barsDrawn)
            break;
        const int element = PointElement(i, x, y, n);
        bool visible = true;
        // A restructured series plots something other than the values tested here, so its points
        // are not held against the axes or the exclusion settings.
        if (!restructured) {
            if (element == kGeDataExcludedFromTrend && hidesExcluded)
                visible = false;
            else if (missing)
                // A gap of an interpolated area has no value to lie outside
                // the Y axis; it only needs its category on the X axis.
                visible = !xContinuous || (x >= xAxis->GetMin() && x <= xAxis->GetMax());
            else if (pass == CoordPass::Bars)
                // A bar beyond the Y limits is drawn and cut at the plot box
                // by the chart area painted over it; only its category must
                // lie on the X axis.
                visible = !m_series->IsOutsideXAxis(i) && !(y == 0 && dropsZeros);
            else
                visible = !IsOutside(i) && !(y == 0 && dropsZeros);
        }
        switch (pass) {
        case CoordPass::Bars:
            if (visible)
                DrawBar(canvas, i, x, y, element, missing, lastEdge);
            break;
        case CoordPass::Intervals: {
            // A single observation has no spread, so it gets no interval; an N that is not known
            // is given the benefit of the doubt.
            if (!visible || !(n > 1 || std::isnan(n)))
                break;
            const int box = element == kGeDataExcludedFromTrend ? kGeDataExcludedFromTrend : kGeStdErrorBox;
            auto value = [&](MxSeries* s, int kind) {
                const double* row = rows[s == m_series ? 1 : 0][static_cast<std::size_t>(kind)];
                return row ? row[i] : DrawnValue(s, i, kind);
            };
            const double w = value(categories, SeriesValue::Raw);
            // A quarter of the class width to either side: a class 2 wide gives 0.5 each way, so
            // the box covers half of it. Without a width the 5 units serve the whiskers' caps
            // alone, because DrawErrorBox then takes its width from the X interval.
            double q = w <= 0 ? 5 * Scale() : m_xAxis->DeltaToLength(w / 4);
            if (seBoxes)
                DrawErrorBox(canvas, box, x, y, value(categories, SeriesValue::SELow),
                             value(categories, SeriesValue::SEHigh), value(m_series, SeriesValue::SELow),
                             value(m_series, SeriesValue::SEHigh), q, w > 0);
            if (!sdWhiskers && !ciWhiskers)
                break;
            // This comes after the error boxes, which need q as their half width. From here on q
            // is just the length of the cross bars, and 0 leaves plain whiskers.
            if (!crossBars)
                q = 0;
            const double px = m_xAxis->ValueToPos(x);
            const double py = m_yAxis->ValueToPos(y);
            // Both directions are drawn: the limits of the series along Y at the point's x, and
            // those of its categories along X at the point's y. A side without an interval draws
            // nothing.
            auto whiskers = [&](int element, int below, int above) {
                DrawWhisker(canvas, element, px, y, value(m_series, below), value(m_series, above), q, true);
                DrawWhisker(canvas, element, py, x, value(categories, below), value(categories, above), q, false);
            };
            if (sdWhiskers)
                whiskers(kGeStandardDevLimits, SeriesValue::SDLow, SeriesValue::SDHigh);
            if (ciWhiskers)
                whiskers(kGeConfidenceLimits, SeriesValue::CILow, SeriesValue::CIHigh);
            break;
        }
        case CoordPass::Lines: {
            // A point left out here does not end the line. With the middle of three points
            // excluded, the next segment runs from the first straight to the third.
            if (!linePlot || !visible || (element == kGeDataExcludedFromTrend && !linesBetweenExcluded))
                break;
            const QPointF here(m_xAxis->ValueToPos(x), m_yAxis->ValueToPos(y));
            if (!std::isfinite(here.x()) || !std::isfinite(here.y()))
                break;
            if (lineStarted)
                DrawMarkerLine(canvas, i, x, y, previous.x(), previous.y(), here.x(), here.y());
            previous = here;
            lineStarted = true;
            break;
        }
        case CoordPass::Markers:
            if (visible && markersDrawn)
                DrawMarker(canvas, element, IsInverted(y), false, 0, m_xAxis->ValueToPos(x),
                           m_yAxis->ValueToPos(y));
            break;
        case CoordPass::Texts:
            // A point that is hidden or outside the axes still gets its text when deviations from
            // the trend are shown.
            if (visible || yDeviation)
                DrawPointText(canvas, i, x, y, n, index, running);
            break;
        default:
            break;
        }
    }
    if (pass == CoordPass::Texts)
        DrawTotals(canvas);
}

// Runs once for the object; the passes after the first work on the same points, and so do
// TextCollides, PointElement and IsOutside.
void MxCoordSystem::ReadPoints(MxSeries* categories)
{
    if (m_pointsRead)
        return;
    const int count = std::max(0, categories->GetCount());
    m_points.clear();
    m_points.reserve(static_cast<std::size_t>(count));
    const double* xs = DrawnRow(categories, SeriesValue::Plotted, count);
    const double* ys = DrawnRow(m_series, SeriesValue::Plotted, count);
    const double* ns = DrawnRow(m_series, SeriesValue::Count, count);
    // A null row means that the series gave no array long enough, and the value is then fetched
    // point by point. The last two fields start as "not asked": -1 for the outside test and
    // kElementNotAsked for the element.
    for (int i = 0; i < count; ++i)
        m_points.push_back({xs ? xs[i] : DrawnValue(categories, i, SeriesValue::Plotted),
                            ys ? ys[i] : DrawnValue(m_series, i, SeriesValue::Plotted),
                            ns ? ns[i] : DrawnValue(m_series, i, SeriesValue::Count), -1, kElementNotAsked});
    m_pointsRead = true;
}

double MxCoordSystem::DrawnValue(MxSeries* series, int i, int kind, bool whole)
{
    static_assert(std::tuple_size_v<decltype(m_drawnArrays)::value_type> == SeriesValue::IntervalEnd + 1);
    // Three sets of arrays: 0 for the categories, 1 for the series, 2 for values asked without the
    // meta-series. They are kept apart because the same kind can have another value when the
    // meta-series takes part.
    DrawnArray& array = m_drawnArrays[whole ? 2 : series == m_series ? 1 : 0][static_cast<std::size_t>(kind)];
    if (array.values && i >= 0 && static_cast<std::size_t>(i) < array.values->size())
        return (*array.values)[static_cast<std::size_t>(i)];
    AMxMetaSeries* meta = whole ? nullptr : GetMetaSeries();
    // The mark is set even when no array comes back, so a series that keeps none is asked once and
    // its points then go through GetValue. An index beyond the array takes the same way.
    if (!array.asked) {
        MxSeries* categories = m_xAxis->GetChartAxis()->GetCategoryMxSeries();
        array.values = series->DrawnValues(kind, meta, true, categories ? std::max(0, categories->GetCount()) : 0);
        array.asked = true;
        if (array.values && i >= 0 && static_cast<std::size_t>(i) < array.values->size())
            return (*array.values)[static_cast<std::size_t>(i)];
    }
    return series->GetValue(i, kind, meta, true);
}

const double* MxCoordSystem::DrawnRow(MxSeries* series, int kind, int count)
{
    if (count <= 0)
        return nullptr;
    // Called for its side effect: it has the array fetched if it was not asked for yet, and the
    // value itself is dropped.
    DrawnValue(series, 0, kind);
    const DrawnArray& array = m_drawnArrays[series == m_series ? 1 : 0][static_cast<std::size_t>(kind)];
    // A row is handed out only when it holds at least count values, so callers may index it up to
    // count without a test. The pointer is good as long as m_drawnArrays keeps the array.
    return array.values && array.values->size() >= static_cast<std::size_t>(count) ? array.values->data() : nullptr;
}

int MxCoordSystem::PointElement(int i, double x, double y, double n)
{
    PointValues& point = m_points[static_cast<std::size_t>(i)];
    if (point.element != kElementNotAsked)
        return point.element;
    const int element = GetPointElement(x, y, n);
    // The answer is kept unless the meta-series is restructured: DrawBar recalculates the trends
    // of such a series and can change their settings between two points, which can change who is
    // an outlier.
    AMxMetaSeries* meta = GetMetaSeries();
    if (!meta || !meta->GetRestructured())
        point.element = element;
    return element;
}

bool MxCoordSystem::IsOutside(int i)
{
    PointValues& point = m_points[static_cast<std::size_t>(i)];
    if (point.outside < 0) {
        if (!m_outside) {
            // The series' own axis places it, as IsOutsideAxes asks it.
            MxChartAxis* axis = m_series->GetAxis();
            // A series without an axis is handled like one on a category axis: its points are
            // judged by their Y value alone.
            const bool continuous = axis && axis->IsContinuous();
            m_outside = OutsideLookup{m_series->GetAxesLimits(), continuous ? axis->GetCategoryMxSeries() : nullptr,
                                      !continuous};
        }
        // On a continuous axis x is read without the meta-series and both limits are tested. The
        // last case is a continuous axis without categories, where the series answers for itself.
        // The result is stored as 0 or 1, so a point is tested once for the later passes.
        if (m_outside->categories)
            point.outside = m_outside->limits.Outside(
                DrawnValue(m_outside->categories, i, SeriesValue::Plotted, true), point.y);
        else if (m_outside->categoryAxis)
            // Categories are never outside: only the value can be.
            point.outside = m_outside->limits.OutsideY(point.y);
        else
            point.outside = m_series->IsOutsideAxes(i, point.y);
    }
    return point.outside == 1;
}

void MxCoordSystem::DrawBar(QPainter& canvas, int i, double x, double y, int element, bool missing, AreaEdge& last)
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxSeries* categories = m_xAxis->GetChartAxis()->GetCategoryMxSeries();
    const bool bubble = IsZBubbleSeries();
    // The bubble sits on the zero line of its category and its size follows the absolute value, so
    // 5 and -5 look equally large; the inverted look can tell them apart when the meta-series sets
    // a limit.
    if (bubble && !missing)
        DrawMarker(canvas, element, IsInverted(y), true, m_yAxis->DeltaToLengthByAxis(std::fabs(y)),
                   m_xAxis->ValueToPos(x), m_yAxis->ValueToPos(0));
    if (!meta->GetBarPlot())
        return;
    // Selected and excluded bars keep their own look even without a value. Of the rest, a bar with
    // no value is drawn as interpolated.
    const int figure = element == kGeSelectedData || element == kGeDataExcludedFromTrend ? element
                       : std::isnan(y)                                                    ? kGeBarInterpolated
                                                                                          : kGeBar;
    const double left = m_xAxis->ValueToPos(DrawnValue(categories, i, SeriesValue::Base));
    const double right = m_xAxis->ValueToPos(DrawnValue(categories, i, SeriesValue::Top));
    const double bottom = m_yAxis->ValueToPos(DrawnValue(m_series, i, SeriesValue::Base));
    double top = m_yAxis->ValueToPos(DrawnValue(m_series, i, SeriesValue::Top));
    double invertBy = y;

    if (meta->GetRestructured() && !m_series->GetTrendInstances().empty()) {
        // Residuals against a moving average of order 4 (centring and order
        // keep their new values; the function type comes back).
        if (i == 0)
            m_series->CalculateTrends(false);
        // Asked again because the recalculation just above may have left the series without a
        // trend instance.
        if (!m_series->GetTrendInstances().empty()) {
            MxTrendInstance* instance = m_series->GetTrendInstances().front().get();
            auto* trend = dynamic_cast<MxTrend*>(instance->GetTrend());
            // The guard lives to the end of this block, so the evaluation below still sees the
            // moving average, and the trend has its own function type back before the bar is
            // drawn.
            TrendTypeGuard typeGuard(trend);
            if (trend) {
                trend->SetFunctionType(kMovingAverageTrend);
                if (typeGuard.Type() != kMovingAverageTrend) {
                    trend->SetCenterMovingAverage(true);
                    trend->SetPolynomialOrder(4);
                }
            }
            const double expected = instance->EvaluateScaled(x);
            const double value = m_series->GetValue(i, SeriesValue::Top, meta, true);
            // The bar shows the relative distance from the moving average: 12 against an expected
            // 10 gives 0.2, and 8 gives -0.2. An expected value of 0 has no ratio and gives NaN.
            invertBy = expected != 0 ? value / expected - 1 : kNaN;
            top = m_yAxis->ValueToPos(invertBy);
        }
        // IsInverted answers true only with this setting on, and the plain bar below is inverted
        // by its residual, not by its value.
        if (!meta->GetSmoothedAreaBars())
            meta->SetApplyInvert(true);
    }

    if (!meta->GetSmoothedAreaBars()) {
        // Where zeros are skipped, a bar without height is left out; elsewhere it is drawn and
        // shows as a flat line.
        if (bottom == top && SkipsZeros())
            return;
        DrawBoxXY(canvas, figure, IsInverted(invertBy), left, bottom, right, top, IsOutlinedBar(figure, left, right));
        return;
    }

    auto height = [&](int kind) {
        // Edges without a value, or below the start of the Y axis, are placed on the axis, so the
        // polygons below get finite corners there.
        const double h = m_yAxis->ValueToPos(m_series->GetValue(i, kind, meta, true));
        return std::isnan(h) || h < 0 ? 0.0 : h;
    };
    const double h4 = height(SeriesValue::LeftEdge);
    const double h5 = height(SeriesValue::RightEdge);
    const double h6 = height(SeriesValue::NeighbourLeft);
    const double h7 = height(SeriesValue::NeighbourRight);
    const double centre = m_xAxis->ValueToPos(x);
    const bool interpolates = meta->GetInterpolateAreaBars();
    if (!missing) {
        // When all six heights coincide there is nothing to draw, but the edge is still noted: the
        // bar has a value, and a later bridge has to start from it.
        if (bottom == top && top == h4 && h4 == h5 && h5 == h6 && h6 == h7 && SkipsZeros()) {
            last = {true, false, right, h5, h7};
            return;
        }
        // A run of gaps is bridged from the last bar before it to this one.
        if (interpolates && last.valid && last.gap && m_xAxis->GetChartAxis()->IsContinuous())
            DrawPolygon(canvas, kGeBarInterpolated, false,
                        {{last.right, last.h7}, {last.right, last.h5}, {left, h4}, {left, h6}});
        // The outline goes from h6 to h4 on the left, to the top at the centre, from h5 to h7 on
        // the right and closes through the bottom at the centre. The edge heights let neighbouring
        // bars meet without a step.
        DrawPolygon(canvas, figure, IsInverted(y),
                    {{left, h6}, {left, h4}, {centre, top}, {right, h5}, {right, h7}, {centre, bottom}});
        last = {true, false, right, h5, h7};
        return;
    }
    // Only interpolated areas get this far without a value, as DrawSeries passes over other
    // missing points. The mark tells the next bar with a value that there is a run to bridge.
    last.gap = true;
    QList<QPointF> polygon;
    const int count = m_series->GetCount();
    auto hasValue = [&](int j) {
        return j >= 0 && j < count && !std::isnan(m_series->GetValue(j, SeriesValue::Plotted, meta, true));
    };
    // With no height of its own, the bar draws just the half that faces a neighbour with a value:
    // a value on the left alone gives the three points of the left half, values on both sides give
    // the full outline, and none leaves the polygon empty.
    const bool flat = top == bottom;
    if (!flat || (interpolates && i > 0 && hasValue(i - 1)))
        polygon << QPointF(left, h6) << QPointF(left, h4) << QPointF(centre, top);
    if (!flat || (interpolates && i < count - 1 && hasValue(i + 1)))
        polygon << QPointF(right, h5) << QPointF(right, h7) << QPointF(centre, bottom);
    if (polygon.size() >= 3)
        DrawPolygon(canvas, figure, IsInverted(y), polygon);
}

bool MxCoordSystem::IsOutlinedBar(int element, double left, double right) const
{
    if (!std::isfinite(left) || !std::isfinite(right))
        return true;
    // Measured in device units after rounding, since that is what the painter fills; the absolute
    // value serves axes that run the other way. A bar narrower than this multiple of its outline
    // would be little more than outline.
    const int width = std::abs(DeviceOf(right, true) - DeviceOf(left, true));
    return width >= kOutlinedBarWidth * OutlineWidth(element);
}

// --- texts ----------------------------------------------------------------------------

void MxCoordSystem::DrawPointText(QPainter& canvas, int i, double x, double y, double n, int index, int& running)
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxChart* chart = GetChart();
    MxTrend* trend = meta->GetTrend();
    const int plotType = chart->GetPlotType();
    IGraphLayout* layout = Layout();
    if (!layout)
        return;

    QStringList parts;
    if (meta->GetShowSampleSize() && !std::isnan(n))
        parts << QString::number(Round(n));
    if (meta->GetShowXY()) {
        MxChartAxis* xAxis = m_xAxis->GetChartAxis();
        MxChartAxis* yAxis = m_yAxis->GetChartAxis();
        parts << AxisNumber(xAxis, x, xAxis->GetDecimals()) + QStringLiteral(" : ")
                     + AxisNumber(yAxis, y, yAxis->GetDecimals());
    }
    bool deviation = false;
    if (meta->GetShowYDeviation() && !m_series->GetTrendInstances().empty()
        && !(y == 0 && trend && trend->GetExcludeZeroY())) {
        const bool dates = m_xAxis->GetChartAxis()->IsDateAxis();
        // The deviation is trend minus value: a point at 12 where the trend gives 10 is marked -2.
        // Dates are turned into decimal years first, the unit the trend was fitted in.
        const double d = m_series->GetTrendInstances().front()->EvaluateScaled(dates ? DecimalYearOf(x) : x) - y;
        if (std::isfinite(d)) {
            const double magnitude = std::fabs(d);
            // Deviations below 1 get decimals that suit their size, while 0 and larger ones are
            // written whole, so 3.7 appears as 4.
            parts << AxisNumber(nullptr, d, magnitude > 0 && magnitude < 1 ? DecimalsOfMagnitude(magnitude) : 0);
            deviation = true;
        }
    }
    QString text = parts.join(QLatin1Char(' '));

    const bool categoryTexts = chart->GetShowCategoriesLegend()
                               && (meta->GetBarPlot() || meta->GetLinePlot() || meta->GetScatterPlot()
                                   || meta->GetShowSEInterval() || meta->GetShowCI());
    if (categoryTexts) {
        // With category texts the figures collected so far move into brackets behind the category:
        // the third point written, with the figure 12, reads "3 (12)".
        const QString suffix = text.isEmpty() ? QString() : QStringLiteral(" (") + text + QStringLiteral(")");
        text = suffix;
        // The number counts the points that get a text here, so it can lag behind i when points
        // are missing or hidden. In other chart types one series alone writes the category names,
        // so that several series do not repeat them.
        if (plotType == PlotType::ScatterSingleY)
            text = QString::number(++running) + suffix;
        else if (chart->GetCategoryAsObjectText() && m_plot && index == m_plot->GetCategoryTextSeries())
            text = m_plot->CategoryLegendText(i) + suffix;
    }
    if (text.isEmpty())
        return;

    // The anchor: the top of the highest whisker shown.
    double reach = 0;
    auto reachOf = [&](bool shown, int kind) {
        if (!shown)
            return;
        const double v = m_series->GetValue(i, kind, meta, true);
        if (!std::isnan(v))
            reach = std::max(reach, v);
    };
    reachOf(meta->GetShowSEInterval(), SeriesValue::SEHigh);
    reachOf(meta->GetShowSDInterval(), SeriesValue::SDHigh);
    reachOf(meta->GetShowCI(), SeriesValue::CIHigh);
    // The reach is added to the value before it is mapped: y 10 with a standard error of 1 and a
    // confidence limit of 2.5 puts the anchor at 12.5. Without whiskers the anchor is the point
    // itself.
    double anchorY = m_yAxis->ValueToPos(y + reach);
    double anchorX = m_xAxis->ValueToPos(x);
    const bool xVertical = m_xAxis->GetChartAxis()->GetDirection() % 2 == 1;
    bool vertical = chart->GetVerticalObjectText() || meta->GetVerticalText();

    // Placement.
    const double scale = Scale();
    const double g = 2 * ScaledLineWidth(kGeObjectText) + (layout->GetPenStyle(kGeObjectText) != kPenStyleNone ? 2 : 0);
    if (meta->GetScatterPlot()) {
        // The text clears the marker as well as the whiskers.
        const double markerTop = m_yAxis->ValueToPos(y) + std::ceil(layout->GetRadius(kGeMarker) * scale);
        anchorY = std::max(anchorY, markerTop);
    }
    const double o = 3 * scale + g;
    // Along a vertical X axis text is written horizontally, whatever the settings ask for. This
    // stands before the fitting and measuring below, which depend on the direction.
    if (xVertical)
        vertical = false;
    MxChartAxis* xAxis = m_xAxis->GetChartAxis();
    // Where the categories have widths to scale, the text is fitted to its category's slot first,
    // so the width measured below is that of the text really drawn.
    if (xAxis->GetScaleCategories()) {
        if (auto* drawn = dynamic_cast<MxIntervalAxis*>(m_xAxis)) {
            const double slot = m_xAxis->DeltaToLength(
                m_xAxis->GetChartAxis()->GetCategoryMxSeries()->GetValue(i, SeriesValue::Raw, meta, true));
            text = drawn->FitText(canvas, kGeObjectText, text, slot, vertical);
        }
    }
    const bool beside = plotType == PlotType::ScatterSingleY && !vertical && !xVertical;
    const double width = TextWidth(canvas, kGeObjectText, text);
    const double w = 1.2 * width;
    const double h = 0.8 * TextHeight(canvas, kGeObjectText, QStringLiteral("|"));
    // Text that sits beside its point grows downwards from its anchor.
    const double outwards = beside ? -1 : 1;
    // The anchors are captured by reference, so a second call tests the moved position and not the
    // first one.
    auto collides = [&]() { return TextCollides(anchorX, anchorY, w, h, vertical); };
    if ((plotType == PlotType::ScatterSingleY || plotType == PlotType::ScatterDoubleY)
        && (chart->GetCategoryAsObjectText() || chart->GetShowCategoriesLegend()) && collides()) {
        // The text first moves across its writing by h and back by half its width. If it still
        // collides it goes twice as far the other way: with h 10 an anchor at 100 goes to 110 and
        // then to 90. That place is taken without another test.
        if (!vertical) {
            anchorY += outwards * h;
            anchorX -= w / 2;
        } else {
            anchorY -= outwards * w / 2;
            anchorX -= h;
        }
        if (collides()) {
            if (!vertical)
                anchorY -= outwards * 2 * h;
            else
                anchorX += 2 * h;
        }
    }
    double tx = anchorX;
    double ty = anchorY + o;
    // The text is centred on tx, so half its width is added to make it start just right of the
    // point and not run over it.
    if (beside) {
        ty = anchorY - o + g;
        tx = anchorX + o + width / 2;
    }
    if (deviation && !vertical)
        tx += std::max(2, RoundInt(m_plot ? m_plot->GetViewZoom() : 1.0));
    // A text without a frame takes the plot area's colour as background, so it covers lines behind
    // it without showing as a patch; a framed one keeps its own fill.
    const TColor back = layout->GetPenStyle(kGeObjectText) == kPenStyleNone && chart->GetLayout()
                            ? chart->GetLayout()->GetFillColor(kGePlotArea)
                            : layout->GetFillColor(kGeObjectText);
    DrawText(canvas, kGeObjectText, vertical ? -90 : 0, back, true, GraphAlign::Top, GraphAlign::Center, vertical,
             text, tx, ty);
}

void MxCoordSystem::DrawTotals(QPainter& canvas)
{
    AMxMetaSeries* meta = GetMetaSeries();
    // The comparison is written so that a NaN total is left out as well as zero and negative ones.
    if (!meta->GetShowTotals() || !(m_series->GetTotal() > 0) || !Layout())
        return;
    // The format of the second Y axis; charts without one take their Y
    // axis'.
    MxValueAxis* formatAxis = m_plot ? m_plot->GetPlotAxis(ChartAxisIndex::SecondY) : nullptr;
    MxChartAxis* source = formatAxis && formatAxis->GetChartAxis() ? formatAxis->GetChartAxis()
                                                                    : m_yAxis->GetChartAxis();
    const QString text = AxisNumber(source, m_series->GetTotal(), source->GetDecimals());
    const double scale = Scale();
    const double width = TextWidth(canvas, kGeObjectText, text);
    const double height = TextHeight(canvas, kGeObjectText, text);
    MxChartAxis* metaAxis = AxisOfMeta(meta);
    const bool horizontalMeta = metaAxis && metaAxis->GetDirection() % 2 == 0;
    // When the total with a fifth of slack is longer than the Y axis, it is turned upright: a text
    // 100 wide needs 120 and does not fit an axis of 110.
    const bool vertical = horizontalMeta && 1.2 * width > m_yAxis->GetLength();
    const bool xVertical = m_xAxis->GetChartAxis()->GetDirection() % 2 == 1;
    const double d = !vertical && xVertical ? width + 5 * scale : height + 5;
    DrawText(canvas, kGeObjectText, vertical ? -90 : 0, Layout()->GetFillColor(kGeObjectText), true,
             GraphAlign::Bottom, GraphAlign::Right, vertical, text, m_xAxis->GetLength() - 5 * scale, d);
}

// --- trends and growth curves -----------------------------------------------------------

double MxCoordSystem::CohortBirthTime() const
{
    MxSeries* categories = m_xAxis ? m_xAxis->GetChartAxis()->GetCategoryMxSeries() : nullptr;
    MxSeries* lengths = m_yAxis ? m_yAxis->GetChartAxis()->GetCategoryMxSeries() : nullptr;
    if (!categories)
        return kNaN;
    // The start sample is an index into the categories; its date becomes a decimal year because
    // the growth functions reckon in years.
    const double t = DecimalYearOf(categories->GetValue(m_growth.StartSample, SeriesValue::Plotted, nullptr, true));
    // Half a length class is added to the start length, to go from the start of the class to its
    // middle. An unknown class width adds nothing.
    const double halfWidth = lengths ? 0.5 * lengths->GetValue(0, SeriesValue::Raw, nullptr, true) : 0;
    // Without seasonal growth both seasonal terms are zero, whatever the parameter set holds.
    const double c = m_growth.Seasonal ? m_growth.C : 0;
    const double wp = m_growth.Seasonal ? m_growth.WP : 0;
    return VBGFT0(m_growth.StartLength + (std::isnan(halfWidth) ? 0 : halfWidth), t, m_growth.Linf, m_growth.K, c,
                  wp);
}

QList<double> MxCoordSystem::CohortBirths(double f0, double k, double yearMax)
{
    QList<double> births;
    // K is a divisor below, and the negated test turns away zero, negative and NaN alike; the
    // caller then draws no curves.
    if (!std::isfinite(f0) || !(k > 0) || !std::isfinite(yearMax))
        return births;
    // The time at which a cohort born at F0 reaches 95 % of Linf.
    const double a = f0 - std::log(1 - 0.95) / k;
    // With f0 2000.3 and K 0.5 the 95 % mark lies about 5.99 years later, at 2006.29; n is 2006 -
    // 2000 + 1 = 7, and the loop from 0 to n gives eight entries, one for each year step back from
    // yearMax.
    const std::int64_t n = Round(a) - static_cast<std::int64_t>(std::trunc(f0)) + 1;
    // A damaged parameter set must not make the drawing loop for minutes.
    if (n < 0 || n > 10000)
        return births;
    double f = f0 - (yearMax + 1);
    double year = yearMax + 1;
    for (std::int64_t j = 0; j <= n; ++j) {
        year -= 1;
        f = f - std::trunc(f) + year;
        births << f;
    }
    return births;
}

void MxCoordSystem::NoteMissingGrowth()
{
    MxChart* chart = GetChart();
    if (!chart)
        return;
    // The state the notice was given for: which meta-series plot growth
    // curves, and the analysis' growth parameters.
    QString state;
    bool plotsGrowth = false;
    for (int axisIndex : {ChartAxisIndex::Y, ChartAxisIndex::SecondY})
        if (AMxChartAxis* axis = chart->GetAxis(axisIndex))
            for (AMxMetaSeries* meta : axis->GetSeriesList()) {
                // A meta-series is identified by its address, so adding, removing or switching one
                // changes the state and lets the notice come up again.
                state += QStringLiteral("%1:%2,").arg(reinterpret_cast<quintptr>(meta)).arg(meta->GetPlotVBGF());
                plotsGrowth = plotsGrowth || meta->GetPlotVBGF();
            }
    bool missing = false;
    if (IMxChartAnalysis* analysis = chart->GetChartAnalysis()) {
        const MxGrowthParameters p = analysis->GetGrowthParameters();
        // 17 significant digits tell any two different doubles apart, so even the smallest change
        // of a parameter gives a new state.
        state += QStringLiteral("|%1|%2 %3 %4 %5 %6 %7 %8 %9 %10")
                     .arg(analysis->HasGrowthParameters())
                     .arg(p.Linf, 0, 'g', 17)
                     .arg(p.K, 0, 'g', 17)
                     .arg(p.StartLength, 0, 'g', 17)
                     .arg(p.StartSample, 0, 'g', 17)
                     .arg(p.C, 0, 'g', 17)
                     .arg(p.WP, 0, 'g', 17)
                     .arg(p.T0, 0, 'g', 17)
                     .arg(p.Seasonal)
                     .arg(p.UseT0);
        missing = !analysis->HasGrowthParameters();
    } else {
        state += QStringLiteral("|none");
        missing = true;
    }
    // ClaimNotice stands first so that the chart gets the state even when nothing is missing;
    // placed later, && would skip the call in those cases.
    if (chart->ClaimNotice(state) && missing && plotsGrowth && m_plot)
        m_plot->AddNotice(kGrowthNotice);
}

void MxCoordSystem::DrawTrends(QPainter& canvas, bool bandsOnly)
{
    // Comes before the test for a trend, so the notice also appears for a meta-series that asks
    // for growth curves but has no trend.
    NoteMissingGrowth();
    AMxMetaSeries* meta = GetMetaSeries();
    MxTrend* trend = meta ? meta->GetTrend() : nullptr;
    if (!trend || !m_series)
        return;
    const bool growth = DrawsGrowth();
    const int instances = static_cast<int>(m_series->GetTrendInstances().size());
    // With the band there are three instances, the trend and its two edges; otherwise one for each
    // weight power, so powers from 0 to 2 give 0 to 2 as well. The loop also stops at the
    // instances that really exist.
    const int last = meta->GetShowCIBand() ? 2 : trend->GetMaxWeightPower() - trend->GetMinWeightPower();
    for (int m = 0; m <= last && m < instances; ++m)
        DrawTrendInstance(canvas, m, bandsOnly, growth);
    if (meta->GetShowTrend() && trend->GetMinWeightPower() < trend->GetMaxWeightPower())
        DrawWeightPowerLabels(canvas);
}

void MxCoordSystem::DrawTrendInstance(QPainter& canvas, int m, bool bandsOnly, bool growth)
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxTrend* trend = meta->GetTrend();
    MxChart* chart = GetChart();
    const auto& list = m_series->GetTrendInstances();
    MxTrendInstance* instance = list[static_cast<std::size_t>(m)].get();
    MxTrendInstance* upperEdge = list.size() > 2 ? list[2].get() : nullptr;
    // The guard puts the function type back on every way out, so an edge drawn as a spline does
    // not change how the next instance is drawn.
    TrendTypeGuard typeGuard(trend);
    // The band's edges follow splines through the points' limits.
    if (IsBandInstance(m))
        trend->SetFunctionType(kSplineTrend);
    if (!instance->HasEnoughPoints())
        return;

    MxChartAxis* xAxis = m_xAxis->GetChartAxis();
    const bool dates = xAxis->IsDateAxis();
    // The band is filled while instance 1 is walked, with instance 2 evaluated at the same steps;
    // without that second edge there is nothing to fill up to.
    const bool fillsBand = bandsOnly && m == 1 && upperEdge;
    const bool showCurve = meta->GetShowTrend() || IsBandInstance(m) || growth;
    const bool limits = m == 0 && meta->GetShowTrendCI();
    const bool outliers = meta->GetShowOutliers() && !IsBandInstance(m);
    const bool outliersInY = trend->GetOutlierDirection();
    const int type = trend->GetFunctionType();
    // A growth curve is bent even when the trend's type is linear, so it is drawn step by step and
    // not as one segment.
    const bool straight = type == kLinearTrend && !growth;
    // The step count is a divisor in the loop, so it is kept at 1 or more.
    const int steps = std::max(1, trend->GetDrawSteps());
    const double xMin = m_xAxis->GetMin();
    const double xMax = m_xAxis->GetMax();
    const double yMin = m_yAxis->GetMin();
    const double yMax = m_yAxis->GetMax();
    const double xLength = m_xAxis->GetLength();
    const double yLength = m_yAxis->GetLength();

    // A centred moving average is drawn at the middle of its window.
    double shift = 0;
    if (type == kMovingAverageTrend && trend->GetCenterMovingAverage()) {
        const int order = trend->GetPolynomialOrder();
        // Half a window back, in categories: order 5 gives 2 and order 4 gives 1.5. The line below
        // turns this into axis units: 1.5 of 12 categories on an axis 24 long is a shift of 3.
        shift = order % 2 == 1 ? std::floor(order / 2.0) : order / 2.0 - 0.5;
        MxSeries* categories = xAxis->GetCategoryMxSeries();
        if (categories && xAxis->GetCategoryCount() > 0)
            shift = shift / xAxis->GetCategoryCount() * (xMax - xMin);
    }

    // An ordinary trend runs through the loop once with this placeholder. Growth on a date axis
    // replaces the list with one birth per cohort, and an empty list then draws no curve.
    QList<double> births{kNaN};
    double c = 0;
    double wp = 0;
    double halfClass = 0;
    if (growth && dates) {
        MxSeries* categories = xAxis->GetCategoryMxSeries();
        double f0 = kNaN;
        // With a given T0 the first birth lies in the year before that of the category at index 1:
        // a date of 2003.4 and a T0 of 0.25 give 2002.25. Otherwise the birth is reckoned back
        // from the start sample.
        if (m_growth.UseT0 && categories)
            f0 = std::trunc(DecimalYearOf(categories->GetValue(1, SeriesValue::Plotted, nullptr, true)))
                 + m_growth.T0 - 1;
        else
            f0 = CohortBirthTime();
        births = CohortBirths(f0, m_growth.K, std::ceil(DecimalYearOf(xMax)));
        if (m_growth.Seasonal) {
            c = m_growth.C;
            wp = m_growth.WP;
        }
        if (MxSeries* lengths = m_yAxis->GetChartAxis()->GetCategoryMxSeries()) {
            halfClass = 0.5 * lengths->GetValue(0, SeriesValue::Raw, nullptr, true);
            if (std::isnan(halfClass))
                halfClass = 0;
        }
    }

    for (double birth : births) {
        struct Step
        {
            bool valid = false;
            double px = 0, py = 0, pu = 0;
            double lower = 0, upper = 0;    // confidence limits, Y positions
            double oLower = 0, oUpper = 0;  // outlier limits
            double sweep = 0;               // the sweep's Y position
            bool lowerIn = false, upperIn = false, oLowerIn = false, oUpperIn = false;
        };
        // Starts out invalid, so the first step within range only sets the start of the curve; a
        // segment needs two steps.
        Step previous;
        QPointF first;
        QPointF lastPoint;
        bool haveFirst = false;
        for (int s = 0; s <= steps; ++s) {
            const double x = xMin + static_cast<double>(s) / steps * (xMax - xMin);
            const double xt = dates ? DecimalYearOf(x) : x;
            const double v = yMin + static_cast<double>(s) / steps * (yMax - yMin);
            // Without extrapolation, steps outside the fitted x range are left out. The range is
            // in trend units, so it is compared with xt and not with x.
            if (!trend->GetExtrapolate() && instance->GetPointCount() > 0
                && (xt < instance->GetMinX() || xt > instance->GetMaxX()))
                continue;
            Step here;
            here.valid = true;
            here.px = m_xAxis->ValueToPos(x);
            // The shift moves the curve to the left; positions that would fall before the axis are
            // held at its start.
            if (shift != 0)
                here.px = std::max(m_xAxis->ValueToPos(xMin), m_xAxis->ValueToPos(x - shift));
            double y = kNaN;
            if (showCurve) {
                // The length comes from the cohort's birth time. On an age chart it is turned back
                // into an age: the birth time that gives this length at time 0 lies before 0, and
                // its negative is the age.
                if (growth && dates) {
                    y = VBGFLength(xt, m_growth.Linf, m_growth.K, birth, c, wp) + halfClass;
                    if (chart->GetConvertToAge())
                        y = -VBGFT0(y, 0, m_growth.Linf, m_growth.K, c, wp);
                } else {
                    y = instance->EvaluateScaled(xt);
                }
                here.py = m_yAxis->ValueToPos(y);
                if (std::isnan(here.py) && type == kMovingAverageTrend)
                    here.py = 0;
                if (fillsBand)
                    here.pu = m_yAxis->ValueToPos(upperEdge->EvaluateScaled(xt));
            }
            double lowerValue = kNaN;
            double upperValue = kNaN;
            if (limits) {
                lowerValue = instance->ConfidenceLimit(false, xt);
                upperValue = instance->ConfidenceLimit(true, xt);
                here.lower = m_yAxis->ValueToPos(lowerValue);
                here.upper = m_yAxis->ValueToPos(upperValue);
                // A NaN position fails both comparisons, so a limit that cannot be computed counts
                // as outside and its segments are left out.
                here.lowerIn = here.lower >= 0 && here.lower <= yLength && IsTrendPoint(trend, x, lowerValue);
                here.upperIn = here.upper >= 0 && here.upper <= yLength && IsTrendPoint(trend, x, upperValue);
            }
            if (outliers) {
                // Outliers are measured either along Y, giving limits of y for each x, or along X.
                // In the second case the walk goes up the Y axis, and the limits are x positions
                // at the height of sweep.
                if (outliersInY) {
                    const double lo = instance->OutlierLimit(false, xt);
                    const double hi = instance->OutlierLimit(true, xt);
                    here.oLower = m_yAxis->ValueToPos(lo);
                    here.oUpper = m_yAxis->ValueToPos(hi);
                    here.oLowerIn = here.oLower >= 0 && here.oLower <= yLength && IsTrendPoint(trend, x, lo);
                    here.oUpperIn = here.oUpper >= 0 && here.oUpper <= yLength && IsTrendPoint(trend, x, hi);
                } else {
                    // Limit curves of x over y, swept along the Y axis.
                    auto xOf = [&](double limit) { return dates ? DayNumberOfDecimalYear(limit) : limit; };
                    const double lo = xOf(instance->OutlierLimit(false, v));
                    const double hi = xOf(instance->OutlierLimit(true, v));
                    here.sweep = m_yAxis->ValueToPos(v);
                    here.oLower = m_xAxis->ValueToPos(lo);
                    here.oUpper = m_xAxis->ValueToPos(hi);
                    here.oLowerIn = here.oLower >= 0 && here.oLower <= xLength && IsTrendPoint(trend, lo, v);
                    here.oUpperIn = here.oUpper >= 0 && here.oUpper <= xLength && IsTrendPoint(trend, hi, v);
                }
            }

            if (showCurve) {
                // A straight trend is not drawn here; its first and last step are noted, and one
                // segment is drawn after the loop.
                if (straight) {
                    if (!haveFirst)
                        first = QPointF(here.px, here.py);
                    haveFirst = true;
                    lastPoint = QPointF(here.px, here.py);
                } else if (previous.valid && previous.py >= 0 && here.py <= yLength && IsTrendPoint(trend, x, y)) {
                    // The strip between two steps is filled before the line, so the edge stays
                    // visible on top of it. Its corners are the two points of this edge and the
                    // two of the upper one.
                    if (fillsBand)
                        DrawPolygon(canvas, kGeConfidenceBand, false,
                                    {{previous.px, previous.py}, {here.px, here.py}, {here.px, here.pu},
                                     {previous.px, previous.pu}});
                    DrawLine(canvas, kGeTrendLine, previous.px, previous.py, here.px, here.py);
                }
            }
            if (limits && previous.valid) {
                bool drawn = false;
                if (previous.lowerIn && here.lowerIn) {
                    DrawLine(canvas, kGeConfidenceLimits, previous.px, previous.lower, here.px, here.lower);
                    drawn = true;
                }
                if (previous.upperIn && here.upperIn) {
                    DrawLine(canvas, kGeConfidenceLimits, previous.px, previous.upper, here.px, here.upper);
                    drawn = true;
                }
                // One visible limit is enough to fill the strip between both, so the band does not
                // end where just one of its edges leaves the plot.
                if (drawn && bandsOnly)
                    DrawPolygon(canvas, kGeConfidenceBand, false,
                                {{previous.px, previous.lower}, {here.px, here.lower}, {here.px, here.upper},
                                 {previous.px, previous.upper}});
            }
            if (outliers && previous.valid) {
                for (bool upper : {false, true}) {
                    const bool wasIn = upper ? previous.oUpperIn : previous.oLowerIn;
                    const bool isIn = upper ? here.oUpperIn : here.oLowerIn;
                    if (!wasIn || !isIn)
                        continue;
                    const double a = upper ? previous.oUpper : previous.oLower;
                    const double b = upper ? here.oUpper : here.oLower;
                    if (outliersInY)
                        DrawLine(canvas, kGeConfidenceLimits, previous.px, a, here.px, b);
                    else
                        DrawLine(canvas, kGeConfidenceLimits, a, previous.sweep, b, here.sweep);
                }
            }
            previous = here;
        }
        // A straight line is one segment from the first step to the last,
        // cut to the plot's height so that it keeps to the plot box.
        if (straight && meta->GetShowTrend() && haveFirst && first != lastPoint) {
            // Copies, because ClipToHeight moves the ends it is given.
            double x1 = first.x(), y1 = first.y(), x2 = lastPoint.x(), y2 = lastPoint.y();
            if (ClipToHeight(x1, y1, x2, y2, yLength))
                DrawLine(canvas, kGeTrendLine, x1, y1, x2, y2);
        }
    }
}

void MxCoordSystem::DrawWeightPowerLabels(QPainter& canvas)
{
    AMxMetaSeries* meta = GetMetaSeries();
    MxTrend* trend = meta->GetTrend();
    const auto& list = m_series->GetTrendInstances();
    const bool dates = m_xAxis->GetChartAxis()->IsDateAxis();
    const double xMin = m_xAxis->GetMin();
    const double xMax = m_xAxis->GetMax();
    const double yMin = m_yAxis->GetMin();
    const double yMax = m_yAxis->GetMax();
    const int last = meta->GetShowCIBand() ? 2 : trend->GetMaxWeightPower() - trend->GetMinWeightPower();
    for (int m = 0; m <= last && m < static_cast<int>(list.size()); ++m) {
        // The edges of a confidence band have no weight power to name.
        if (IsBandInstance(m))
            continue;
        MxTrendInstance* instance = list[static_cast<std::size_t>(m)].get();
        // Trend units: decimal years on a date axis.
        double xt = xMin + (m + 5) * 0.05 * (xMax - xMin);
        // From here on xt is in trend units, as EvaluateScaled needs it. The labels start at
        // different places, 25 %, 30 % and 35 % along the axis for the first three instances, so
        // that curves close together do not stack their labels.
        if (dates)
            xt = DecimalYearOf(xt);
        if (instance->EvaluateScaled(xt) < yMin)
            xt = instance->Evaluate(yMin + (m + 1) * 0.05 * (yMax - yMin));
        if (instance->EvaluateScaled(xt) > yMax)
            xt = instance->Evaluate(yMax - (m + 1) * 0.05 * (yMax - yMin));
        // The axis places day numbers, so the decimal year is turned back for the X position,
        // while the Y position is still evaluated at xt.
        const double x = dates ? DayNumberOfDecimalYear(xt) : xt;
        DrawText(canvas, kGeObjectText, 0, Layout() ? Layout()->GetFillColor(kGeObjectText) : 0, true,
                 GraphAlign::Center, GraphAlign::Center, false,
                 QString::number(trend->GetMinWeightPower() + m), m_xAxis->ValueToPos(x),
                 m_yAxis->ValueToPos(instance->EvaluateScaled(xt)));
    }
}
